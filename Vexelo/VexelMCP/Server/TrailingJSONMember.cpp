/*
 * Walks a JSON text from its last character towards its first, taking value, colon, name and comma
 * in that order until the wanted name turns up. BackwardScanner holds the one shared position, and
 * its methods move it down as they consume text. The views handed back point into the caller's
 * text, which must outlive them.
 */
#include "Vexelo/VexelMCP/Server/TrailingJSONMember.h"

namespace vexelo {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isScalarCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' || c == '.' ||
           c == 'E';
}

// Reading backwards: `end` is one past the last character still to read.
class BackwardScanner {
public:
    explicit BackwardScanner(std::string_view text) : m_text(text), m_end(text.size()) {}

    void skipBlanks() {
        while (m_end > 0 && isBlank(m_text[m_end - 1])) --m_end;
    }
    // Blanks before the character are consumed even when it does not match; the character itself
    // only when it does.
    bool take(char c) {
        skipBlanks();
        if (m_end == 0 || m_text[m_end - 1] != c) return false;
        --m_end;
        return true;
    }
    char peek() const { return m_end > 0 ? m_text[m_end - 1] : '\0'; }

    // A string whose closing quote is the last character; its whole text, quotes included. The
    // opening quote is the first one before it that no odd run of backslashes escapes.
    std::optional<std::string_view> string() {
        if (m_end == 0 || m_text[m_end - 1] != '"') return std::nullopt;
        const std::size_t close = m_end - 1;
        for (std::size_t at = close; at-- > 0;) {
            if (m_text[at] != '"') continue;
            std::size_t backslashes = 0;
            while (backslashes < at && m_text[at - 1 - backslashes] == '\\') ++backslashes;
            // In "a\"b" the inner quote has one backslash before it and is skipped; after two
            // backslashes, which stand for one literal backslash, a quote counts as real.
            if (backslashes % 2 != 0) continue;
            m_end = at;
            return m_text.substr(at, close - at + 1);
        }
        return std::nullopt;
    }

    std::optional<std::string_view> value() {
        skipBlanks();
        const std::size_t end = m_end;
        const char last = peek();
        if (last == '"') return string();
        if (last == '}' || last == ']') {
            std::size_t depth = 0;
            while (m_end > 0) {
                const char c = m_text[m_end - 1];
                // Strings are stepped over whole, so brackets inside them do not count: in ["]"]
                // the depth goes to 1 and back to 0, never 2.
                if (c == '"') {
                    if (!string()) return std::nullopt;
                    continue;
                }
                --m_end;
                if (c == '}' || c == ']') ++depth;
                if ((c == '{' || c == '[') && --depth == 0)
                    return m_text.substr(m_end, end - m_end);
            }
            return std::nullopt;
        }
        while (m_end > 0 && isScalarCharacter(m_text[m_end - 1])) --m_end;
        // Nothing was consumed, so there is no value here, as when the text begins in the middle
        // of a member.
        if (m_end == end) return std::nullopt;
        return m_text.substr(m_end, end - m_end);
    }

private:
    std::string_view m_text;
    std::size_t m_end;
};

}  // namespace

std::optional<std::string_view> jsonTrailingObjectMember(std::string_view text,
                                                         std::string_view key) {
    BackwardScanner scanner(text);
    if (!scanner.take('}')) return std::nullopt;
    scanner.skipBlanks();
    // An empty object has no members to read.
    if (scanner.peek() == '{') return std::nullopt;
    for (;;) {
        // With a repeated key the last occurrence wins, since it is met first.
        const std::optional<std::string_view> value = scanner.value();
        if (!value || !scanner.take(':')) return std::nullopt;
        scanner.skipBlanks();
        const std::optional<std::string_view> name = scanner.string();
        if (!name) return std::nullopt;
        // Keys are compared as written: ours have no escapes.
        if (name->substr(1, name->size() - 2) == key) return value;
        if (!scanner.take(',')) return std::nullopt;
    }
}

}  // namespace vexelo
