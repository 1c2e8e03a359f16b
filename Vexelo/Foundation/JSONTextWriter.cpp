#include "Vexelo/Foundation/JSONTextWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

// What a byte of a string needs: nothing, an escape, or the UTF-8 check of its sequence.
enum ByteKind : unsigned char { passes = 0, escaped = 1, multiByte = 2 };

constexpr std::array<unsigned char, 256> escapeTable(bool escapesSlash) {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if (c < 0x20 || c == '"' || c == '\\' || (escapesSlash && c == '/'))
            table[c] = escaped;
        else if (c >= 0x80)
            table[c] = multiByte;
    }
    return table;
}

constexpr auto plainTable = escapeTable(false);
constexpr auto slashTable = escapeTable(true);

void appendEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out.append("\\\"", 2);
            return;
        case '\\':
            out.append("\\\\", 2);
            return;
        case '/':
            out.append("\\/", 2);
            return;
        case '\b':
            out.append("\\b", 2);
            return;
        case '\t':
            out.append("\\t", 2);
            return;
        case '\n':
            out.append("\\n", 2);
            return;
        case '\f':
            out.append("\\f", 2);
            return;
        case '\r':
            out.append("\\r", 2);
            return;
        default: {
            constexpr char hex[] = "0123456789abcdef";
            const char text[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(text, 6);
        }
    }
}

// Whether none of 8 bytes needs more than copying: no control byte, quote, backslash, byte of a
// multi-byte sequence, nor (when escaped) slash. Each test may not say which byte, but never
// misses one, so a word it passes can be copied whole.
bool allBytesPass(std::uint64_t w, bool escapesSlash) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto hasZeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    std::uint64_t flagged = w & highs;
    flagged |= (w - ones * 0x20) & ~w & highs;
    flagged |= hasZeroByte(w ^ (ones * '"'));
    flagged |= hasZeroByte(w ^ (ones * '\\'));
    if (escapesSlash) flagged |= hasZeroByte(w ^ (ones * '/'));
    return flagged == 0;
}

constexpr char spaces[] =
    "                                                                "
    "                                                                ";

}  // namespace

JSONTextWriter::JSONTextWriter(std::string& out, Options options)
    : m_out(out),
      m_options(options),
      m_escapeTable(options.slashes == JSONSlashStyle::escaped ? slashTable.data()
                                                               : plainTable.data()),
      m_compact(options.layout == JSONTextLayout::compactListedKeys) {
    m_levels.reserve(16);
}

JSONTextWriter::JSONTextWriter(std::string& buffer, Options options, Sink sink,
                               std::size_t chunkBytes)
    : JSONTextWriter(buffer, options) {
    m_sink = std::move(sink);
    if (m_sink) m_chunkBytes = chunkBytes;
}

void JSONTextWriter::handOver() {
    m_sink(std::string_view(m_out));
    m_out.clear();
}

void JSONTextWriter::flush() {
    if (m_sink && !m_out.empty()) handOver();
}

void JSONTextWriter::writeIndent(std::size_t depth) {
    constexpr std::size_t chunk = sizeof spaces - 1;
    std::size_t n = depth * 2;
    for (; n > chunk; n -= chunk) m_out.append(spaces, chunk);
    m_out.append(spaces, n);
}

void JSONTextWriter::beforeValue() {
    // Without a sink the threshold is never reached.
    if (m_out.size() >= m_chunkBytes) handOver();
    if (m_depth == 0) {
        assert(!m_rootWritten && "one value at the root");
        m_rootWritten = true;
        return;
    }
    Level& level = m_levels[m_depth - 1];
    if (level.isObject) {
        // The key wrote the member's lead-in.
        assert(level.hasKey && level.count > 0 && "a member's value follows its key");
        return;
    }
    if (m_compact) {
        if (level.count > 0) m_out.push_back(',');
    } else {
        if (level.count == 0)
            m_out.push_back('\n');
        else
            m_out.append(",\n", 2);
        writeIndent(m_depth);
    }
    ++level.count;
}

void JSONTextWriter::open(bool isObject, char bracket) {
    beforeValue();
    m_out.push_back(bracket);
    if (m_levels.size() == m_depth) m_levels.emplace_back();
    Level& level = m_levels[m_depth++];
    level.isObject = isObject;
    level.hasKey = false;
    level.count = 0;
}

void JSONTextWriter::close(bool isObject, char bracket) {
    assert(m_depth > 0 && m_levels[m_depth - 1].isObject == isObject && "matching close");
    (void)isObject;
    const Level& level = m_levels[m_depth - 1];
    // Empty containers stay on one line: "{}" and "[]".
    if (level.count > 0 && !m_compact) {
        m_out.push_back('\n');
        writeIndent(m_depth - 1);
    }
    m_out.push_back(bracket);
    --m_depth;
}

void JSONTextWriter::beginObject() {
    open(true, '{');
}
void JSONTextWriter::endObject() {
    close(true, '}');
}
void JSONTextWriter::beginArray() {
    open(false, '[');
}
void JSONTextWriter::endArray() {
    close(false, ']');
}

void JSONTextWriter::key(std::string_view name) {
    assert(m_depth > 0 && m_levels[m_depth - 1].isObject && "a key stands in an object");
    const Level& level = m_levels[m_depth - 1];
    if (m_options.checksKeyOrder && !m_compact && level.count > 0 &&
        !(std::string_view(level.key) < name))
        failKeyOrder(name);
    writeKey(name);
}

void JSONTextWriter::writeKey(std::string_view name) {
    Level& level = m_levels[m_depth - 1];
    if (m_compact) {
        if (level.count > 0) m_out.push_back(',');
        level.hasKey = false;
        writeString(name);
        m_out.push_back(':');
        level.key.assign(name);
        level.hasKey = true;
        ++level.count;
        return;
    }
    if (level.count == 0)
        m_out.push_back('\n');
    else
        m_out.append(",\n", 2);
    // A key that fails names the object that holds it.
    level.hasKey = false;
    // A short key that needs no escape goes out with its indentation in one piece.
    char piece[96];
    const std::size_t indent = m_depth * 2;
    std::uint64_t word = 0x6161616161616161ull;
    if (name.size() <= 8 && indent + name.size() + 4 <= sizeof piece &&
        (std::memcpy(&word, name.data(), name.size()),
         allBytesPass(word, m_escapeTable == slashTable.data()))) {
        std::memset(piece, ' ', indent);
        char* p = piece + indent;
        *p++ = '"';
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        std::memcpy(p, "\": ", 3);
        m_out.append(piece, std::size_t(p + 3 - piece));
    } else {
        writeIndent(m_depth);
        writeString(name);
        m_out.append(": ", 2);
    }
    level.key.assign(name);
    level.hasKey = true;
    ++level.count;
}

void JSONTextWriter::null() {
    beforeValue();
    m_out.append("null", 4);
}

void JSONTextWriter::value(bool v) {
    beforeValue();
    if (v)
        m_out.append("true", 4);
    else
        m_out.append("false", 5);
}

void JSONTextWriter::writeInteger(std::int64_t v) {
    beforeValue();
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    m_out.append(buf, std::size_t(end - buf));
}

void JSONTextWriter::writeInteger(std::uint64_t v) {
    beforeValue();
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    m_out.append(buf, std::size_t(end - buf));
}

void JSONTextWriter::value(double v) {
    beforeValue();
    if (!std::isfinite(v)) failNonFinite();
    // The tree printer's own shortest-digits routine: another shortest form (std::to_chars)
    // picks different digits for about one double in a thousand.
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, std::size_t(end - buf));
}

void JSONTextWriter::value(std::string_view v) {
    beforeValue();
    writeString(v);
}

void JSONTextWriter::writeString(std::string_view s) {
    // Letters fill a short last word, so that short texts (most keys) are checked at once too.
    constexpr std::uint64_t letters = 0x6161616161616161ull;
    const char* text = s.data();
    const std::size_t size = s.size();
    const bool escapesSlash = m_escapeTable == slashTable.data();
    std::size_t run = 0;
    for (std::size_t i = 0; i < size;) {
        const std::size_t n = std::min<std::size_t>(8, size - i);
        std::uint64_t word = letters;
        std::memcpy(&word, text + i, n);
        if (allBytesPass(word, escapesSlash)) {
            i += n;
            continue;
        }
        // Byte by byte to the end of the word; a multi-byte sequence may run past it.
        for (const std::size_t stop = i + n; i < stop;) {
            const auto c = static_cast<unsigned char>(text[i]);
            switch (m_escapeTable[c]) {
                case passes:
                    ++i;
                    break;
                case multiByte: {
                    // Well-formed sequences pass through as they are; anything else fails.
                    const auto scalar = decodeUTF8Scalar(s, i);
                    if (!scalar) failNotUTF8();
                    i += scalar->length;
                    break;
                }
                default:
                    if (run == 0) m_out.push_back('"');
                    m_out.append(text + run, i - run);
                    appendEscape(m_out, c);
                    run = ++i;
            }
        }
    }
    if (run == 0) {
        // Nothing escaped: the whole text at once.
        m_out.push_back('"');
        m_out.append(text, size);
        m_out.push_back('"');
        return;
    }
    m_out.append(text + run, size - run);
    m_out.push_back('"');
}

void JSONTextWriter::writeTree(const JSON& tree) {
    switch (tree.type()) {
        case JSON::value_t::null:
            null();
            return;
        case JSON::value_t::boolean:
            value(tree.get<bool>());
            return;
        case JSON::value_t::number_integer:
            writeInteger(tree.get<std::int64_t>());
            return;
        case JSON::value_t::number_unsigned:
            writeInteger(tree.get<std::uint64_t>());
            return;
        case JSON::value_t::number_float:
            value(tree.get<double>());
            return;
        case JSON::value_t::string:
            value(tree.get_ref<const std::string&>());
            return;
        case JSON::value_t::object:
            beginObject();
            // The tree keeps its keys sorted.
            for (const auto& [name, member] : tree.get_ref<const JSON::object_t&>()) {
                writeKey(name);
                writeTree(member);
            }
            endObject();
            return;
        case JSON::value_t::array:
            beginArray();
            for (const JSON& element : tree.get_ref<const JSON::array_t&>()) writeTree(element);
            endArray();
            return;
        case JSON::value_t::binary:
        case JSON::value_t::discarded:
            beforeValue();
            throw EncodingError(
                fmt::format("Unable to encode binary data at \"{}\".", codingPathText(m_depth)));
    }
}

std::string JSONTextWriter::codingPathText(std::size_t depth) const {
    // The same form as the coding layer's paths: "a.Index 2.b", "." for the root.
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) {
        const Level& level = m_levels[i];
        if (!(level.isObject ? level.hasKey : level.count > 0)) continue;
        if (!path.empty()) path += '.';
        if (level.isObject)
            path += level.key;
        else
            fmt::format_to(std::back_inserter(path), "Index {}", level.count - 1);
    }
    return path.empty() ? "." : path;
}

void JSONTextWriter::failNonFinite() const {
    throw EncodingError(
        fmt::format("Unable to encode a non-finite number at \"{}\".", codingPathText(m_depth)));
}

void JSONTextWriter::failNotUTF8() const {
    throw EncodingError(fmt::format("Unable to encode text that is not valid UTF-8 at \"{}\".",
                                    codingPathText(m_depth)));
}

void JSONTextWriter::failKeyOrder(std::string_view name) const {
    throw std::logic_error(fmt::format("JSON key \"{}\" written after \"{}\" in \"{}\"", name,
                                       m_levels[m_depth - 1].key, codingPathText(m_depth - 1)));
}

}  // namespace vexelo
