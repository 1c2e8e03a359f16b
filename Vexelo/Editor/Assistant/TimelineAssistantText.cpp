/*
 * Provides small, locale-independent text helpers that work on UTF-8 bytes. Trimming and splitting
 * return views into the caller's text, which must outlive them, while replacing, lowercasing and
 * capitalizing build new strings. Both splitting functions ask the same helper for the byte length
 * of white space at a position, with zero meaning none.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo {

std::string_view assistantTrimmed(std::string_view text) {
    return trimmedWhitespaceAndNewlinesView(text);
}

std::string assistantLowercased(std::string_view text) {
    return lowercasedText(text);
}

std::vector<std::string_view> assistantWhitespacePieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        const std::size_t space = whitespaceOrNewlineLength(text, i);
        if (space == 0) {
            ++i;
            continue;
        }
        // At a second space in a row, or at leading space, `i` equals `start`, and this test keeps
        // an empty piece out.
        if (i > start) pieces.push_back(text.substr(start, i - start));
        i += space;
        start = i;
    }
    // Text that does not end in white space still has its last piece open here.
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

// White space after the first piece is kept: "  /title  Hi" gives "  Hi". Text with one piece or
// none gives an empty view.
std::string_view assistantTextAfterFirstPiece(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t space = whitespaceOrNewlineLength(text, i);
        if (space == 0) break;
        i += space;
    }
    while (i < text.size() && whitespaceOrNewlineLength(text, i) == 0) ++i;
    return text.substr(i);
}

std::optional<double> readAssistantDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars takes a minus sign but not a plus.
    if (text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would read as -5, since from_chars accepts the minus left
        // behind.
        if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Comes before the error checks because from_chars also reports where the number ended when it
    // is out of range, so "1e999x" is refused instead of becoming an infinity.
    if (end != text.data() + text.size()) return std::nullopt;
    // from_chars leaves `value` unchanged on this error, so the result has to be built from the
    // text itself.
    if (error == std::errc::result_out_of_range) {
        const bool negative = text.front() == '-';
        const std::size_t exponent = text.find_first_of("eE");
        const std::string_view whole = text.substr(0, std::min(text.find('.'), exponent));
        const bool tiny = exponent != std::string_view::npos
                              ? text.substr(exponent + 1).starts_with('-')
                              : whole.find_first_of("123456789") == std::string_view::npos;
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::string assistantReplacingAll(std::string_view text, std::string_view from,
                                  std::string_view to) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        // An empty `from` would match at the same place forever, so it counts as not found and the
        // text comes back unchanged. The search resumes after each match in the source, so a `to`
        // that contains `from` is not replaced again: "aaa" with "aa" to "b" gives "ba".
        const std::size_t at = from.empty() ? std::string_view::npos : text.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

bool assistantContains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string assistantCapitalized(std::string_view text) {
    std::string capitalized(text);
    // Bytes of a multi-byte UTF-8 character lie outside a to z, so a text opening with one is left
    // intact.
    if (!capitalized.empty() && capitalized[0] >= 'a' && capitalized[0] <= 'z')
        capitalized[0] = char(capitalized[0] - 'a' + 'A');
    return capitalized;
}

}  // namespace vexelo
