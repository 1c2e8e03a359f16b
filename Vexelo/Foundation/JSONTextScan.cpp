#include "Vexelo/Foundation/JSONTextScan.h"

#include <nlohmann/json.hpp>

namespace vexelo {

namespace {

bool isJSONWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skippedWhitespace(std::string_view text, std::size_t at) {
    while (at < text.size() && isJSONWhitespace(text[at])) ++at;
    return at;
}

// Past the closing quote of the string whose opening quote is at `at`; npos when it does not end.
std::size_t pastString(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

// Past the value that starts at `at`; npos when the text ends first. Nested values are walked
// with a counter, not by recursion.
std::size_t pastValue(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::string_view::npos;
    const char first = text[at];
    if (first == '"') return pastString(text, at);
    if (first != '{' && first != '[') {
        std::size_t i = at;
        while (i < text.size() && !isJSONWhitespace(text[i]) && text[i] != ',' && text[i] != '}' &&
               text[i] != ']')
            ++i;
        // A number or word cut by the end of the text is not known to be complete.
        return i < text.size() && i > at ? i : std::string_view::npos;
    }
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = pastString(text, i);
            if (i == std::string_view::npos) return i;
            --i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return i + 1;
        }
    }
    return std::string_view::npos;
}

bool keyEquals(std::string_view quoted, std::string_view key) {
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    if (inner.find('\\') == std::string_view::npos) return inner == key;
    const auto decoded = nlohmann::json::parse(quoted, nullptr, /*allow_exceptions=*/false);
    return decoded.is_string() && decoded.get_ref<const std::string&>() == key;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a \uXXXX escape whose backslash is at `at`; negative when there is none.
long escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace

bool jsonNestingExceeds(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::optional<std::string> withLoneSurrogateEscapesReplaced(std::string_view text) {
    std::optional<std::string> out;
    std::size_t copied = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            continue;
        }
        if (c == '"') {
            inString = false;
            continue;
        }
        if (c != '\\') continue;
        const long unit = escapedUnit(text, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            // Any other escape is two characters or a \u escape of six; the parser judges it.
            ++i;
            continue;
        }
        if (unit <= 0xDBFF) {
            const long next = escapedUnit(text, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 11;
                continue;
            }
        }
        if (!out) out.emplace();
        out->append(text, copied, i - copied);
        out->append("\\uFFFD");
        copied = i + 6;
        i += 5;
    }
    if (out) out->append(text, copied);
    return out;
}

JSONLeadingMember jsonLeadingObjectMember(std::string_view text, std::string_view key) {
    std::size_t at = skippedWhitespace(text, 0);
    if (at >= text.size() || text[at] != '{') return {};
    at = skippedWhitespace(text, at + 1);
    while (at < text.size() && text[at] == '"') {
        const std::size_t keyEnd = pastString(text, at);
        if (keyEnd == std::string_view::npos) return {};
        const std::string_view quotedKey = text.substr(at, keyEnd - at);
        at = skippedWhitespace(text, keyEnd);
        if (at >= text.size() || text[at] != ':') return {};
        const bool found = keyEquals(quotedKey, key);
        const std::size_t valueStart = skippedWhitespace(text, at + 1);
        const std::size_t valueEnd = pastValue(text, valueStart);
        if (valueEnd == std::string_view::npos) return {found, std::nullopt};
        if (found) return {true, text.substr(valueStart, valueEnd - valueStart)};
        at = skippedWhitespace(text, valueEnd);
        if (at >= text.size() || text[at] != ',') return {};
        at = skippedWhitespace(text, at + 1);
    }
    return {};
}

}  // namespace vexelo
