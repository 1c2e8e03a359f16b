#include "Vexelo/Foundation/JSONSpans.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

JSONSyntaxError::JSONSyntaxError(const std::string& what, std::size_t line, std::size_t column)
    : std::runtime_error(fmt::format("{} at line {}, column {}", what, line, column)),
      line(line),
      column(column) {}

namespace {

class JSONSpanScanner {
public:
    JSONSpanScanner(std::string_view text, std::size_t at, std::size_t maximumDepth)
        : m_text(text), m_at(at), m_maximumDepth(maximumDepth) {}

    std::size_t at() const { return m_at; }

    void skipBlanks() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++m_at;
        }
    }

    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    [[noreturn]] void fail(std::string_view what) const { fail(what, m_at); }

    [[noreturn]] void fail(std::string_view what, std::size_t at) const {
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < at && i < m_text.size(); ++i)
            if (m_text[i] == '\n') ++line, lineStart = i + 1;
        throw JSONSyntaxError(std::string(what), line, at - lineStart + 1);
    }

    void expect(char c) {
        if (peek() != c) unexpected();
        ++m_at;
    }

    [[noreturn]] void unexpected() const {
        if (atEnd()) fail("unexpected end of text");
        const unsigned char c = static_cast<unsigned char>(peek());
        if (c >= 0x20 && c < 0x7f) fail(fmt::format("unexpected \"{}\"", char(c)));
        fail(fmt::format("unexpected byte 0x{:02x}", c));
    }

    JSONValueSpan value(std::size_t depth) {
        skipBlanks();
        const std::size_t begin = m_at;
        switch (peek()) {
            case '{':
                container(depth, '}');
                return {JSONSpanKind::object, begin, m_at};
            case '[':
                container(depth, ']');
                return {JSONSpanKind::array, begin, m_at};
            case '"':
                string(nullptr);
                return {JSONSpanKind::string, begin, m_at};
            case 't':
                literal("true");
                return {JSONSpanKind::boolean, begin, m_at};
            case 'f':
                literal("false");
                return {JSONSpanKind::boolean, begin, m_at};
            case 'n':
                literal("null");
                return {JSONSpanKind::null, begin, m_at};
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                    number();
                    return {JSONSpanKind::number, begin, m_at};
                }
                unexpected();
        }
    }

    // After the opening quote of a member's key, or of a value.
    void string(std::string* decoded) {
        expect('"');
        while (true) {
            const std::size_t run = plainRun();
            if (decoded) decoded->append(m_text.substr(m_at, run));
            m_at += run;
            if (atEnd()) fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return;
            }
            if (c < 0x20) fail("control character in a string");
            if (c == '\\') {
                ++m_at;
                escape(decoded);
                continue;
            }
            if (c < 0x80) {
                if (decoded) decoded->push_back(char(c));
                ++m_at;
                continue;
            }
            const auto scalar = decodeUTF8Scalar(m_text, m_at);
            if (!scalar) fail("text that is not UTF-8");
            if (decoded) decoded->append(m_text.substr(m_at, scalar->length));
            m_at += scalar->length;
        }
    }

    // An object's members, listed into `found` when it is given.
    void members(std::size_t depth, std::vector<JSONMemberSpan>* found) {
        expect('{');
        skipBlanks();
        if (peek() == '}') {
            ++m_at;
            return;
        }
        while (true) {
            skipBlanks();
            JSONMemberSpan member;
            member.keyBegin = m_at;
            if (peek() != '"') unexpected();
            string(found ? &member.name : nullptr);
            skipBlanks();
            expect(':');
            member.value = value(depth + 1);
            if (found) found->push_back(std::move(member));
            skipBlanks();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            expect('}');
            return;
        }
    }

    // Where the top-level object's members go, when asked for.
    std::vector<JSONMemberSpan>* topMembers = nullptr;

private:
    void container(std::size_t depth, char close) {
        if (depth >= m_maximumDepth) fail("values nested too deeply");
        if (close == '}') {
            members(depth, depth == 0 ? topMembers : nullptr);
            return;
        }
        expect('[');
        skipBlanks();
        if (peek() == ']') {
            ++m_at;
            return;
        }
        while (true) {
            value(depth + 1);
            skipBlanks();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            expect(']');
            return;
        }
    }

    void literal(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) unexpected();
        m_at += word.size();
    }

    // How many bytes from here need no look of their own inside a string: printable ASCII other
    // than the quote and the backslash. Eight at a time, as most of a file is such text.
    std::size_t plainRun() const {
        const char* p = m_text.data() + m_at;
        const std::size_t n = m_text.size() - m_at;
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            const std::uint64_t quote = w ^ (ones * '"');
            const std::uint64_t backslash = w ^ (ones * '\\');
            const std::uint64_t special = ((quote - ones) & ~quote) |
                                          ((backslash - ones) & ~backslash) |
                                          ((w - ones * 0x20) & ~w) | w;
            if (special & highs) break;
        }
        for (; i < n; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        }
        return i;
    }

    bool digit() const { return peek() >= '0' && peek() <= '9'; }

    void digits() {
        if (!digit()) unexpected();
        while (digit()) ++m_at;
    }

    void number() {
        if (peek() == '-') ++m_at;
        if (peek() == '0')
            ++m_at;
        else
            digits();
        if (peek() == '.') {
            ++m_at;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-') ++m_at;
            digits();
        }
    }

    unsigned hex4() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            unsigned digitValue = 0;
            if (c >= '0' && c <= '9')
                digitValue = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                digitValue = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digitValue = unsigned(c - 'A' + 10);
            else
                fail("bad \\u escape");
            value = value * 16 + digitValue;
            ++m_at;
        }
        return value;
    }

    void escape(std::string* decoded) {
        const char c = peek();
        const char* simple = nullptr;
        switch (c) {
            case '"':
                simple = "\"";
                break;
            case '\\':
                simple = "\\";
                break;
            case '/':
                simple = "/";
                break;
            case 'b':
                simple = "\b";
                break;
            case 'f':
                simple = "\f";
                break;
            case 'n':
                simple = "\n";
                break;
            case 'r':
                simple = "\r";
                break;
            case 't':
                simple = "\t";
                break;
            case 'u':
                break;
            default:
                fail("bad escape in a string");
        }
        ++m_at;
        if (simple) {
            if (decoded) decoded->append(simple);
            return;
        }
        unsigned unit = hex4();
        char32_t scalar = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && m_text.substr(m_at, 2) == "\\u") {
            const std::size_t back = m_at;
            m_at += 2;
            const unsigned low = hex4();
            if (low >= 0xDC00 && low <= 0xDFFF)
                scalar = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            else
                m_at = back;
        }
        // A lone surrogate is valid JSON; as a name it can only be compared, so U+FFFD will do.
        if (scalar >= 0xD800 && scalar <= 0xDFFF) scalar = 0xFFFD;
        if (decoded) appendUTF8(*decoded, scalar);
    }

    std::string_view m_text;
    std::size_t m_at;
    std::size_t m_maximumDepth;
};

}  // namespace

JSONValueSpan scanJSONDocument(std::string_view text, std::size_t maximumDepth,
                               std::vector<JSONMemberSpan>* topMembers) {
    JSONSpanScanner scanner(text, 0, maximumDepth);
    scanner.topMembers = topMembers;
    const JSONValueSpan span = scanner.value(0);
    scanner.skipBlanks();
    if (!scanner.atEnd()) scanner.fail("text after the value");
    return span;
}

std::vector<JSONMemberSpan> jsonObjectMembers(std::string_view text, const JSONValueSpan& object) {
    JSONSpanScanner scanner(text, object.begin, std::size_t(-1));
    std::vector<JSONMemberSpan> found;
    scanner.members(0, &found);
    return found;
}

std::string jsonStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += fmt::format("\\u{:04x}", unsigned(static_cast<unsigned char>(c)));
                else
                    out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace vexelo
