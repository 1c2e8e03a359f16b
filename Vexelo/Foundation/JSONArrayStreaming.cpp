#include "Vexelo/Foundation/JSONArrayStreaming.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

JSONArrayStream::~JSONArrayStream() = default;

void JSONArrayStream::begin() {
    clear();
    m_streamed = true;
}

void JSONArrayStream::discard() {
    clear();
    m_streamed = false;
}

namespace {

// Builds one value from parser events as the parser's own tree builder does: a key given twice
// in an object keeps its last value.
class JSONTreeBuilder {
public:
    void start(JSON& target) {
        m_target = &target;
        m_open.clear();
    }
    bool building() const { return !m_open.empty(); }

    // Adds a value; true when it completes the target.
    template <class V>
    bool add(V&& value) {
        place(std::forward<V>(value));
        return m_open.empty();
    }
    void open(JSON::value_t type) { m_open.push_back(place(type)); }
    void key(std::string& name) {
        m_member = &m_open.back()->get_ref<JSON::object_t&>()[std::move(name)];
    }
    // True when the closed container is the target itself.
    bool close() {
        m_open.pop_back();
        return m_open.empty();
    }

private:
    template <class V>
    JSON* place(V&& value) {
        if (m_open.empty()) {
            *m_target = JSON(std::forward<V>(value));
            return m_target;
        }
        JSON& container = *m_open.back();
        if (container.is_array()) {
            auto& elements = container.get_ref<JSON::array_t&>();
            elements.emplace_back(std::forward<V>(value));
            return &elements.back();
        }
        *m_member = JSON(std::forward<V>(value));
        return m_member;
    }

    JSON* m_target = nullptr;
    JSON* m_member = nullptr;
    std::vector<JSON*> m_open;
};

// Parser events for a root object: members whose value is an array named by a stream go to it
// element by element, every other member is built into `rest`.
class StreamingArraysHandler {
public:
    explicit StreamingArraysHandler(std::span<JSONArrayStream* const> streams)
        : m_streams(streams) {}

    JSON rest;
    bool complete() const { return m_place == Place::done; }

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(JSON::number_integer_t v) { return value(v); }
    bool number_unsigned(JSON::number_unsigned_t v) { return value(v); }
    bool number_float(JSON::number_float_t v, const std::string&) { return value(v); }
    bool string(std::string& v) { return value(std::move(v)); }
    bool binary(JSON::binary_t&) { return false; }  // JSON text holds none

    bool start_object(std::size_t) {
        if (m_place == Place::start) {
            rest = JSON::object();
            m_place = Place::root;
            return true;
        }
        return open(JSON::value_t::object);
    }
    bool key(std::string& name) {
        if (m_builder.building()) {
            m_builder.key(name);
            return true;
        }
        // A member of the root: a repeated key replaces its earlier value, wherever that went.
        auto& members = rest.get_ref<JSON::object_t&>();
        members.erase(name);
        m_pendingStream = nullptr;
        for (JSONArrayStream* stream : m_streams)
            if (stream->key() == name) m_pendingStream = stream;
        m_pendingMember = &members[std::move(name)];
        return true;
    }
    bool end_object() {
        if (m_builder.building()) return closed();
        m_place = Place::done;
        return true;
    }
    bool start_array(std::size_t) {
        if (m_place == Place::start) return false;
        if (m_place == Place::root && !m_builder.building() && m_pendingStream) {
            m_pendingStream->begin();
            *m_pendingMember = JSON::array();
            m_stream = m_pendingStream;
            m_index = 0;
            m_place = Place::streamedArray;
            return true;
        }
        return open(JSON::value_t::array);
    }
    bool end_array() {
        if (m_builder.building()) return closed();
        m_place = Place::root;
        m_stream = nullptr;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    enum class Place { start, root, streamedArray, done };

    // Starts a value where the parser is: a member of the root or an element of a stream.
    void startValue() {
        if (m_place == Place::streamedArray) {
            m_element = JSON();
            m_builder.start(m_element);
        } else {
            if (m_pendingStream) m_pendingStream->discard();
            m_builder.start(*m_pendingMember);
        }
    }

    template <class V>
    bool value(V&& v) {
        if (m_place == Place::start) return false;  // the root is no object
        if (!m_builder.building()) startValue();
        return m_builder.add(std::forward<V>(v)) ? finished() : true;
    }
    bool open(JSON::value_t type) {
        if (!m_builder.building()) startValue();
        m_builder.open(type);
        return true;
    }
    bool closed() { return m_builder.close() ? finished() : true; }

    // A value is complete: an element goes to its stream, a member stays in `rest`.
    bool finished() {
        if (m_place != Place::streamedArray) return true;
        static const JSON array = JSON::array();
        const JSONReader root(rest);
        const JSONReader member = root.child(array, m_stream->key());
        try {
            m_stream->element(member.element(m_element, m_index++));
        } catch (const DecodingError&) {
            return false;
        }
        return true;
    }

    std::span<JSONArrayStream* const> m_streams;
    Place m_place = Place::start;
    JSONTreeBuilder m_builder;
    JSON* m_pendingMember = nullptr;
    JSONArrayStream* m_pendingStream = nullptr;
    JSONArrayStream* m_stream = nullptr;
    JSON m_element;
    int m_index = 0;
};

// Parser events for text as nlohmann's parser would send them, several times faster, for the
// text our writers write. Whatever it is not sure of (an escape of a code point, text that is not
// UTF-8, a number that no double holds, any syntax error) it leaves to nlohmann's parser, which
// gives the same events and knows the errors.
template <class Handler>
class PlainJSONEvents {
public:
    enum class Outcome { parsed, refused, unsure };

    PlainJSONEvents(std::string_view text, Handler& handler)
        : m_at(text.data()), m_end(text.data() + text.size()), m_handler(handler) {}

    Outcome parse() {
        const Outcome outcome = value(0);
        if (outcome != Outcome::parsed) return outcome;
        skipSpace();
        return m_at == m_end ? Outcome::parsed : Outcome::unsure;
    }

private:
    static constexpr int maximumDepth = 256;

    static Outcome ok(bool handled) { return handled ? Outcome::parsed : Outcome::refused; }

    void skipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    bool next(char c) {
        skipSpace();
        if (m_at == m_end || *m_at != c) return false;
        ++m_at;
        return true;
    }
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() ||
            std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    Outcome value(int depth) {
        skipSpace();
        if (m_at == m_end || depth > maximumDepth) return Outcome::unsure;
        switch (*m_at) {
            case '{':
                ++m_at;
                return object(depth);
            case '[':
                ++m_at;
                return array(depth);
            case '"':
                ++m_at;
                if (!string()) return Outcome::unsure;
                return ok(m_handler.string(m_text));
            case 't':
                return literal("true") ? ok(m_handler.boolean(true)) : Outcome::unsure;
            case 'f':
                return literal("false") ? ok(m_handler.boolean(false)) : Outcome::unsure;
            case 'n':
                return literal("null") ? ok(m_handler.null()) : Outcome::unsure;
            default:
                return number();
        }
    }

    Outcome object(int depth) {
        if (!m_handler.start_object(static_cast<std::size_t>(-1))) return Outcome::refused;
        if (next('}')) return ok(m_handler.end_object());
        do {
            if (!next('"') || !string()) return Outcome::unsure;
            if (!m_handler.key(m_text)) return Outcome::refused;
            if (!next(':')) return Outcome::unsure;
            if (const Outcome member = value(depth + 1); member != Outcome::parsed) return member;
        } while (next(','));
        return next('}') ? ok(m_handler.end_object()) : Outcome::unsure;
    }

    Outcome array(int depth) {
        if (!m_handler.start_array(static_cast<std::size_t>(-1))) return Outcome::refused;
        if (next(']')) return ok(m_handler.end_array());
        do {
            if (const Outcome element = value(depth + 1); element != Outcome::parsed)
                return element;
        } while (next(','));
        return next(']') ? ok(m_handler.end_array()) : Outcome::unsure;
    }

    // After the opening quote; the text goes to m_text.
    bool string() {
        m_text.clear();
        bool ascii = true;
        for (;;) {
            const char* start = m_at;
            while (m_at != m_end && *m_at != '"' && *m_at != '\\') {
                const auto byte = static_cast<unsigned char>(*m_at);
                if (byte < 0x20) return false;
                ascii &= byte < 0x80;
                ++m_at;
            }
            m_text.append(start, m_at);
            if (m_at == m_end) return false;
            if (*m_at++ == '"') break;
            if (m_at == m_end) return false;
            switch (*m_at++) {
                case '"':
                    m_text += '"';
                    break;
                case '\\':
                    m_text += '\\';
                    break;
                case '/':
                    m_text += '/';
                    break;
                case 'b':
                    m_text += '\b';
                    break;
                case 'f':
                    m_text += '\f';
                    break;
                case 'n':
                    m_text += '\n';
                    break;
                case 'r':
                    m_text += '\r';
                    break;
                case 't':
                    m_text += '\t';
                    break;
                default:
                    return false;  // \u and anything else
            }
        }
        return ascii || isValidUTF8(m_text);
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; whole numbers are unsigned unless negative,
    // and those beyond 64 bits are doubles, as the parser makes them.
    Outcome number() {
        const char* start = m_at;
        auto digits = [&] {
            const char* first = m_at;
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9') ++m_at;
            return m_at != first;
        };
        const bool negative = m_at != m_end && *m_at == '-';
        if (negative) ++m_at;
        if (m_at == m_end) return Outcome::unsure;
        if (*m_at == '0')
            ++m_at;
        else if (!digits())
            return Outcome::unsure;
        bool whole = true;
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            if (!digits()) return Outcome::unsure;
            whole = false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
            if (!digits()) return Outcome::unsure;
            whole = false;
        }
        if (whole) {
            if (negative) {
                std::int64_t v = 0;
                if (std::from_chars(start, m_at, v).ec == std::errc())
                    return ok(m_handler.number_integer(v));
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(start, m_at, v).ec == std::errc())
                    return ok(m_handler.number_unsigned(v));
            }
        }
        double v = 0;
        const auto [end, ec] = std::from_chars(start, m_at, v);
        if (ec != std::errc() || end != m_at || !std::isfinite(v)) return Outcome::unsure;
        return ok(m_handler.number_float(v, m_noText));
    }

    const char* m_at;
    const char* m_end;
    Handler& m_handler;
    std::string m_text;
    const std::string m_noText;
};

// Events into one tree.
class JSONTreeHandler {
public:
    JSON tree;

    JSONTreeHandler() { m_builder.start(tree); }
    bool null() { return m_builder.add(nullptr), true; }
    bool boolean(bool v) { return m_builder.add(v), true; }
    bool number_integer(JSON::number_integer_t v) { return m_builder.add(v), true; }
    bool number_unsigned(JSON::number_unsigned_t v) { return m_builder.add(v), true; }
    bool number_float(JSON::number_float_t v, const std::string&) { return m_builder.add(v), true; }
    bool string(std::string& v) { return m_builder.add(std::move(v)), true; }
    bool start_object(std::size_t) { return m_builder.open(JSON::value_t::object), true; }
    bool key(std::string& name) { return m_builder.key(name), true; }
    bool end_object() { return m_builder.close(), true; }
    bool start_array(std::size_t) { return m_builder.open(JSON::value_t::array), true; }
    bool end_array() { return m_builder.close(), true; }

private:
    JSONTreeBuilder m_builder;
};

}  // namespace

std::optional<JSON> parsePlainJSONText(std::string_view text) {
    JSONTreeHandler handler;
    if (PlainJSONEvents(text, handler).parse() != PlainJSONEvents<JSONTreeHandler>::Outcome::parsed)
        return std::nullopt;
    return std::move(handler.tree);
}

std::optional<JSON> parseJSONTextStreamingArrays(std::string_view text,
                                                 std::span<JSONArrayStream* const> streams) {
    {
        StreamingArraysHandler handler(streams);
        using Outcome = PlainJSONEvents<StreamingArraysHandler>::Outcome;
        switch (PlainJSONEvents(text, handler).parse()) {
            case Outcome::parsed:
                if (handler.complete()) return std::move(handler.rest);
                return std::nullopt;
            case Outcome::refused:
                return std::nullopt;
            case Outcome::unsure:
                break;
        }
    }
    for (JSONArrayStream* stream : streams) stream->discard();
    StreamingArraysHandler handler(streams);
    if (!JSON::sax_parse(text.begin(), text.end(), &handler) || !handler.complete())
        return std::nullopt;
    return std::move(handler.rest);
}

}  // namespace vexelo
