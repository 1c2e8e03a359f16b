#pragma once

// The JSON value of the MCP server: arguments, schemas, results and bridge answers. One numeric
// kind (a double); objects keep no member order. Equality treats canonically equivalent Unicode
// text as equal, in strings and object keys alike.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexelo {

// A text that is not JSON, or JSON of the wrong shape for the record being read.
class JSONReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be written as JSON (a number that is not finite).
class JSONWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JSONValue {
public:
    enum class Kind { string, number, boolean, object, array, null };
    using Object = std::map<std::string, JSONValue>;
    using Array = std::vector<JSONValue>;

    JSONValue() : m_value(nullptr) {}
    JSONValue(std::string text) : m_value(std::move(text)) {}
    JSONValue(const char* text) : m_value(std::string(text)) {}
    JSONValue(double number) : m_value(number) {}
    JSONValue(int number) : m_value(static_cast<double>(number)) {}
    JSONValue(bool truth) : m_value(truth) {}
    JSONValue(Object members) : m_value(std::move(members)) {}
    JSONValue(Array elements) : m_value(std::move(elements)) {}
    JSONValue(std::nullptr_t) : m_value(nullptr) {}

    static JSONValue emptyObject() { return JSONValue(Object{}); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }

    const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    std::optional<double> asNumber() const;
    std::optional<bool> asBool() const;
    const Object* asObject() const { return std::get_if<Object>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    Object* asObject() { return std::get_if<Object>(&m_value); }
    Array* asArray() { return std::get_if<Array>(&m_value); }

    // The member of an object by its exact key; nothing for a missing key or another kind.
    const JSONValue* member(std::string_view key) const;

    // Reads any JSON text nested at most maximumJSONNestingDepth deep; an escaped surrogate
    // without its partner reads as U+FFFD. Throws JSONReadError with the reader's own description.
    static JSONValue parse(std::string_view text);
    // One compact line; whole numbers up to 2^53 without a fraction. Throws JSONWriteError.
    std::string compactText() const;
    void appendCompactText(std::string& out) const;

    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    std::variant<std::string, double, bool, Object, Array, std::nullptr_t> m_value;
};

// Canonical equivalence of two UTF-8 texts (a precomposed letter equals its decomposed form).
bool canonicallyEquivalent(std::string_view a, std::string_view b);

// The shortest decimal that reads back to the same double, with one fractional digit on whole
// numbers (30.0, 0.5, -2.0): how numbers appear in the argument check's messages.
std::string renderedNumber(double number);

}  // namespace vexelo
