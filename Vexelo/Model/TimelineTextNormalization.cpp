#include <string>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"

namespace vexelo {

namespace {

// The byte length of a whitespace or newline character at `i`, or 0. The characters are
// those of the Unicode separator categories plus U+0009…U+000D and U+0085.
std::size_t whitespaceLength(std::string_view s, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    std::size_t left = s.size() - i;
    if (c == 0xC2 && left >= 2 && (at(i + 1) == 0x85 || at(i + 1) == 0xA0)) return 2;
    if (left < 3) return 0;
    unsigned char c1 = at(i + 1), c2 = at(i + 2);
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
    if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF) &&
        c2 >= 0x80)
        return 3;                                         // U+2000…U+200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
    return 0;
}

// The byte length of a whitespace or newline character that ends at `end` (exclusive), or 0.
std::size_t trailingWhitespaceLength(std::string_view s, std::size_t end) {
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (end < n) break;
        if (whitespaceLength(s, end - n) == n) return n;
    }
    return 0;
}

}  // namespace

std::string_view trimmedWhitespaceAndNewlinesView(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        std::size_t n = whitespaceLength(s.substr(0, end), begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        std::size_t n = trailingWhitespaceLength(s.substr(0, end), end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

std::string trimmedWhitespaceAndNewlines(std::string_view s) {
    return std::string(trimmedWhitespaceAndNewlinesView(s));
}

}  // namespace vexelo
