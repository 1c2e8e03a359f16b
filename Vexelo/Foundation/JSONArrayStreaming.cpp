#include "Vexelo/Foundation/JSONArrayStreaming.h"

#include <string>

#include "Vexelo/Foundation/Coding.h"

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

}  // namespace

std::optional<JSON> parseJSONTextStreamingArrays(std::string_view text,
                                                 std::span<JSONArrayStream* const> streams) {
    StreamingArraysHandler handler(streams);
    if (!JSON::sax_parse(text.begin(), text.end(), &handler) || !handler.complete())
        return std::nullopt;
    return std::move(handler.rest);
}

}  // namespace vexelo
