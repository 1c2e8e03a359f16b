#pragma once

// Writes JSON text event by event, byte for byte as a package file prints the equivalent tree
// (two-space indentation, keys in ascending byte order), without building the tree.
//
//     JSONTextWriter w(text);
//     w.beginObject();
//     w.key("duration"), w.value(12.5);
//     w.key("tracks"), w.beginArray(), ..., w.endArray();
//     w.endObject();
//
// The keys of one object must come in ascending byte order, as the tree would sort them; a
// caller that cannot promise that sorts first. In the compact layout they come as written.
// Non-finite numbers and text that is not UTF-8 fail with EncodingError naming where they stand
// ("a.Index 2.b"). After a failure the writer and the text written so far are of no further use.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

// The session file has always held forward slashes escaped ("a\/b").
enum class JSONSlashStyle { plain, escaped };

// Package files are indented with their keys sorted. The agent wire sends each message as one
// compact line whose records keep their keys in the order their types list them.
enum class JSONTextLayout { indentedSortedKeys, compactListedKeys };

class JSONTextWriter {
public:
    struct Options {
        JSONSlashStyle slashes = JSONSlashStyle::plain;
        JSONTextLayout layout = JSONTextLayout::indentedSortedKeys;
        // A key out of order throws std::logic_error: a fault of the caller, not of its data.
        // One comparison per key; on by default in debug builds.
#ifdef NDEBUG
        bool checksKeyOrder = false;
#else
        bool checksKeyOrder = true;
#endif
    };

    static Options wireLine() {
        Options options;
        options.layout = JSONTextLayout::compactListedKeys;
        return options;
    }

    // Appends to `out`, which the caller may reserve ahead.
    explicit JSONTextWriter(std::string& out) : JSONTextWriter(out, Options{}) {}
    JSONTextWriter(std::string& out, Options options);

    // Hands the text on in chunks instead of keeping it whole (a large file then needs no
    // buffer of its size): `sink` gets the buffered text whenever a value starts with at least
    // `chunkBytes` buffered, and on flush(). `buffer` is emptied after each hand-over.
    using Sink = std::function<void(std::string_view)>;
    JSONTextWriter(std::string& buffer, Options options, Sink sink, std::size_t chunkBytes);

    // Hands what is buffered to the sink, if there is one; the caller's last call.
    void flush();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void null();
    void value(bool v);
    void value(double v);
    void value(std::string_view v);
    void value(const std::string& v) {
        value(std::string_view(v));
    }
    void value(const char* v) {
        value(std::string_view(v));
    }

    template <std::integral I>
    requires(!std::same_as<I, bool>) void value(I v) {
        if constexpr (std::is_signed_v<I>)
            writeInteger(static_cast<std::int64_t>(v));
        else
            writeInteger(static_cast<std::uint64_t>(v));
    }

    // A whole tree, written as it would print at this depth (its keys are sorted already).
    // Only an actual tree: nothing converts into one here by accident.
    template <class J>
    requires std::same_as<J, nlohmann::json>
    void value(const J& tree) {
        writeTree(tree);
    }

    // Whether a record writes its keys in the order its type lists them, not sorted.
    bool keepsListedKeyOrder() const {
        return m_compact;
    }

    // One complete value stands at the root and every container is closed.
    bool isComplete() const {
        return m_depth == 0 && m_rootWritten;
    }

private:
    struct Level {
        bool isObject = false;
        bool hasKey = false;  // an object's current key is in `key`
        std::uint32_t count = 0;
        std::string key;
    };

    void beforeValue();
    void open(bool isObject, char bracket);
    void close(bool isObject, char bracket);
    void writeKey(std::string_view name);
    void writeInteger(std::int64_t v);
    void writeInteger(std::uint64_t v);
    void writeString(std::string_view s);
    void writeIndent(std::size_t depth);
    void writeTree(const nlohmann::json& tree);
    void handOver();

    [[noreturn]] void failNonFinite() const;
    [[noreturn]] void failNotUTF8() const;
    [[noreturn]] void failKeyOrder(std::string_view name) const;
    std::string codingPathText(std::size_t depth) const;

    std::string& m_out;
    Options m_options;
    Sink m_sink;
    std::size_t m_chunkBytes = std::numeric_limits<std::size_t>::max();
    const unsigned char* m_escapeTable;
    // Levels past m_depth stay allocated so their key buffers are reused.
    std::vector<Level> m_levels;
    std::size_t m_depth = 0;
    bool m_rootWritten = false;
    bool m_compact = false;
};

}  // namespace vexelo
