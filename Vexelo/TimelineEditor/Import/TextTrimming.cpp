/*
 * Narrows a view from both ends, one decoded code point at a time and without copying, so the
 * result stays valid only as long as the bytes passed in.
 */
#include "Vexelo/TimelineEditor/Import/TextTrimming.h"

#include <cstddef>
#include <optional>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

template <class Predicate>
std::string_view trimming(std::string_view text, Predicate isTrimmed) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto c = decodeUTF8Scalar(text, begin);
        if (!c || !isTrimmed(c->value)) break;
        begin += c->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Back up to the lead byte of the last code point (at most four bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const auto c = decodeUTF8Scalar(text, start);
        // The decoded length must reach exactly to end; otherwise the tail is a broken or stray
        // sequence and trimming stops there. For a trailing U+3000, bytes E3 80 80, start backs up
        // two bytes and all three go together.
        if (!c || start + c->length != end || !isTrimmed(c->value)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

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
