/*
 * Trims whitespace from both ends of UTF-8 text and returns a view into the caller's bytes, so the
 * result is valid only as long as they are. Both ends use the same decoder, and bytes it cannot
 * decode stop the trimming on that side and stay in the text.
 */
#include "Vexelo/TimelineEditor/TextTrimming.h"

#include <cstddef>
#include <optional>

namespace vexelo {

namespace {

struct DecodedCodePoint {
    char32_t value;
    std::size_t length;
};

// The code point that starts at `at`, or none for a byte sequence that is not valid UTF-8.
std::optional<DecodedCodePoint> decodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return DecodedCodePoint{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    return DecodedCodePoint{value, length};
}

// Trims the front first, and the back never passes `begin`, so text made up wholly of trimmed
// characters gives an empty view.
template <class Predicate>
std::string_view trimming(std::string_view text, Predicate isTrimmed) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto c = decodeAt(text, begin);
        if (!c || !isTrimmed(c->value)) break;
        begin += c->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Back up to the lead byte of the last code point (at most four bytes).
        std::size_t start = end - 1;
        // For "a" followed by U+3000 (0xE3 0x80 0x80), `end` is 4 and `start` backs up from 3 to
        // 1; the three bytes decode and `end` becomes 1.
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const auto c = decodeAt(text, start);
        // The code point must reach exactly to `end`. A space followed by a stray 0x80 decodes
        // with length 1, one byte short, so both stay.
        if (!c || start + c->length != end || !isTrimmed(c->value)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

// Line feed and carriage return are not in the set, so trimming stops at them. U+200B lies just
// past the range and is kept too.
bool isUnicodeWhitespace(char32_t c) {
    switch (c) {
        case 0x0009:
        case 0x0020:
        case 0x00A0:
        case 0x1680:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trimmingWhitespace(std::string_view text) {
    return trimming(text, isUnicodeWhitespace);
}

}  // namespace vexelo
