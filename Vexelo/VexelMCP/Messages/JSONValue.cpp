/*
 * Converts between JSON text, the nlohmann library's tree and JSONValue, and compares values by
 * meaning rather than by bytes. Reading checks the nesting depth, replaces lone surrogate escapes,
 * lets the library parse and then copies its tree recursively. Writing walks the value and appends
 * to one shared string, using the library just to quote text. Numbers are doubles throughout, so
 * integer and fractional spellings of one number become the same value.
 */
#include "Vexelo/VexelMCP/Messages/JSONValue.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Vexelo/Foundation/JSONTextScan.h"

namespace vexelo {

namespace {

JSONValue fromLibraryValue(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            return JSONValue();
        case nlohmann::json::value_t::boolean:
            return JSONValue(value.get<bool>());
        case nlohmann::json::value_t::number_integer:
            // Whole numbers beyond 2^53 can lose their last digits here: 9007199254740993 becomes
            // 9007199254740992.
            return JSONValue(static_cast<double>(value.get<std::int64_t>()));
        case nlohmann::json::value_t::number_unsigned:
            return JSONValue(static_cast<double>(value.get<std::uint64_t>()));
        case nlohmann::json::value_t::number_float:
            return JSONValue(value.get<double>());
        case nlohmann::json::value_t::string:
            return JSONValue(value.get<std::string>());
        case nlohmann::json::value_t::array: {
            JSONValue::Array elements;
            elements.reserve(value.size());
            for (const auto& element : value) elements.push_back(fromLibraryValue(element));
            return JSONValue(std::move(elements));
        }
        case nlohmann::json::value_t::object: {
            JSONValue::Object members;
            for (auto it = value.begin(); it != value.end(); ++it)
                members[it.key()] = fromLibraryValue(*it);
            return JSONValue(std::move(members));
        }
        case nlohmann::json::value_t::binary:
            break;
    }
    return JSONValue();
}

void appendQuoted(std::string& out, const std::string& text) {
    // The replace handler writes invalid UTF-8 as U+FFFD, where the default handler would throw.
    // Other non-ASCII text stays unescaped, while control characters are escaped, so a newline
    // inside a string cannot break a one-line message.
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::optional<double> JSONValue::asNumber() const {
    // No conversion between kinds takes place: the string "5" or the value true yields nothing.
    if (const double* number = std::get_if<double>(&m_value)) return *number;
    return std::nullopt;
}

std::optional<bool> JSONValue::asBool() const {
    if (const bool* truth = std::get_if<bool>(&m_value)) return *truth;
    return std::nullopt;
}

const JSONValue* JSONValue::member(std::string_view key) const {
    const Object* members = asObject();
    if (!members) return nullptr;
    // The pointer returned below refers into this value's own map, so it lasts no longer than that
    // member does.
    auto found = members->find(std::string(key));
    return found == members->end() ? nullptr : &found->second;
}

JSONValue JSONValue::parse(std::string_view text) {
    // The conversion below and every walk over a value recurse per level.
    if (jsonNestingExceeds(text))
        throw JSONReadError("The JSON text nests deeper than " +
                            std::to_string(maximumJSONNestingDepth) + " levels.");
    // Text sliced by UTF-16 code units (as JavaScript slices a title) may end half an emoji in.
    const std::optional<std::string> repaired = withLoneSurrogateEscapesReplaced(text);
    // The view points into repaired when a replacement was made, so that string has to live until
    // parsing ends.
    const std::string_view readable = repaired ? std::string_view(*repaired) : text;
    try {
        return fromLibraryValue(nlohmann::json::parse(readable.begin(), readable.end()));
    } catch (const nlohmann::json::exception& error) {
        // Library exceptions are translated, so callers can catch JSONReadError without knowing
        // the library.
        throw JSONReadError(error.what());
    }
}

std::string JSONValue::compactText() const {
    std::string out;
    appendCompactText(out);
    return out;
}

// Appends in place, so nested values need no temporary strings. If a number deep inside is not
// finite, the exception leaves the part already written in out.
void JSONValue::appendCompactText(std::string& out) const {
    switch (kind()) {
        case Kind::string:
            appendQuoted(out, std::get<std::string>(m_value));
            return;
        case Kind::number: {
            const double number = std::get<double>(m_value);
            if (!std::isfinite(number))
                throw JSONWriteError("Unable to write a number that is not finite.");
            char buffer[32];
            std::to_chars_result written;
            // Up to 2^53 whole doubles are written as integers: 3.0 gives 3 and -0.0 gives 0.
            // Others take the shortest form that reads back exactly, such as 0.5 or 1e+300. The
            // bound also keeps the integer cast within range.
            if (number == std::trunc(number) && std::fabs(number) <= 9007199254740992.0)
                written = std::to_chars(buffer, buffer + sizeof buffer,
                                        static_cast<std::int64_t>(number));
            else
                written = std::to_chars(buffer, buffer + sizeof buffer, number);
            out.append(buffer, written.ptr);
            return;
        }
        case Kind::boolean:
            out += std::get<bool>(m_value) ? "true" : "false";
            return;
        case Kind::object: {
            out += '{';
            bool first = true;
            // The map iterates in key order, so equal objects with the same key bytes give the
            // same text however they were filled.
            for (const auto& [key, value] : std::get<Object>(m_value)) {
                if (!first) out += ',';
                first = false;
                appendQuoted(out, key);
                out += ':';
                value.appendCompactText(out);
            }
            out += '}';
            return;
        }
        case Kind::array: {
            out += '[';
            bool first = true;
            for (const auto& element : std::get<Array>(m_value)) {
                if (!first) out += ',';
                first = false;
                element.appendCompactText(out);
            }
            out += ']';
            return;
        }
        case Kind::null:
            out += "null";
            return;
    }
}

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Normalization leaves ASCII unchanged, so two different ASCII texts cannot match. One ASCII
    // side is not enough to decide: the Kelvin sign U+212A normalizes to a plain K.
    if (isASCII(a) && isASCII(b)) return false;
    const auto form = QString::NormalizationForm_C;
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())).normalized(form) ==
           QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())).normalized(form);
}

bool operator==(const JSONValue& a, const JSONValue& b) {
    // Values of different kinds are unequal, so 1 does not equal true or "1". The dereferences
    // below rely on this check, because each accessor yields nothing for another kind.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case JSONValue::Kind::string:
            return canonicallyEquivalent(*a.asString(), *b.asString());
        case JSONValue::Kind::number:
            return *a.asNumber() == *b.asNumber();
        case JSONValue::Kind::boolean:
            return *a.asBool() == *b.asBool();
        case JSONValue::Kind::null:
            return true;
        case JSONValue::Kind::array:
            return *a.asArray() == *b.asArray();
        case JSONValue::Kind::object: {
            const auto& left = *a.asObject();
            const auto& right = *b.asObject();
            if (left.size() != right.size()) return false;
            for (const auto& [key, value] : left) {
                auto found = right.find(key);
                // The map finds keys by their bytes, so "é" as one code point misses an "e"
                // followed by U+0301. The slower scan runs just for a non-ASCII key that was not
                // found directly.
                if (found == right.end() && !isASCII(key)) {
                    for (auto candidate = right.begin(); candidate != right.end(); ++candidate)
                        if (canonicallyEquivalent(candidate->first, key)) {
                            found = candidate;
                            break;
                        }
                }
                if (found == right.end() || !(found->second == value)) return false;
            }
            return true;
        }
    }
    return false;
}

// The result is meant for messages, not for JSON output: 30 becomes "30.0", whereas compactText
// writes 30.
std::string renderedNumber(double number) {
    char buffer[40];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string text(buffer, written.ptr);
    // An exponent already marks the text as a floating-point number, so 1e300 stays "1e+300".
    // Infinities and NaN get no suffix.
    if (std::isfinite(number) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace vexelo
