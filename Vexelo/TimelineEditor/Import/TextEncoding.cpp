/*
 * Turns a run of 16-bit units into UTF-8 in one pass, giving up at the first surrogate that cannot
 * be paired.
 */
#include "Vexelo/TimelineEditor/Import/TextEncoding.h"

#include <cstdint>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

std::optional<std::string> utf8FromUTF16(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    bool bigEndian = true;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) bigEndian = false;
    }
    // Needs i + 1 to lie inside the bytes; the even length checked above and the steps of two
    // guarantee it.
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return std::nullopt;
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra step below keeps the low half from being read again as a lone one.
            appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            appendUTF8(out, unit);
        }
    }
    return out;
}

}  // namespace vexelo
