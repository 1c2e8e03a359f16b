/*
 * Converts a picture two rows at a time, so that the four pixels behind each Cb, Cr pair are at
 * hand together. Where SSE2 is compiled in, sixteen columns go through the vector path at once,
 * and the scalar loop finishes the columns left over; elsewhere the scalar loop does the whole
 * row. Both paths use the same weights, the same high-half products and the same final shift by 6,
 * so a pixel's result does not depend on which one handled it. A change to a weight, an offset or
 * a shift therefore has to keep both in step.
 */
#include "Vexelo/Capture/Engine/CaptureFrameConversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexelo {

namespace capture_frame_conversion_detail {

// The matrix's weights in fixed point, so that each product, taken as the high half of a 16-bit
// multiplication (as the vector code does), keeps 6 fractional bits. Luma: value × 256 times
// weight × 16384; chroma: a 2×2 block's sum × 32 (its mean × 128) times weight × 32768.
constexpr int lumaR = 4207;  // 0.299 × 219 / 255
// The luma weights add up to 14071, which takes white to 235: the products of 255 << 8 are 4190,
// 8227 and 1597, and (14014 + 1056) >> 6 is 235. Black leaves only the offset, 1056 >> 6, which is
// 16.
constexpr int lumaG = 8260;  // 0.587 × 219 / 255
constexpr int lumaB = 1604;  // 0.114 × 219 / 255
// The Cb weights cancel to 0 and the Cr weights to -1, so a grey block stays at 128.
constexpr int cbR = -4857;
constexpr int cbG = -9535;
constexpr int cbB = 14392;  // 0.5 × 224 / 255
constexpr int crR = 14392;
constexpr int crG = -12052;
constexpr int crB = -2341;
// Black's level (and the neutral chroma), plus a half for the rounding, in the same fixed point.
constexpr int lumaOffset = 16 * 64 + 32;
constexpr int chromaOffset = 128 * 64 + 32;

// Luma values reach 255 << 8 = 65280, too large for a signed 16-bit lane, hence the unsigned
// product.
inline int highHalfUnsigned(int value, int weight) {
    return int((unsigned(value) * unsigned(weight)) >> 16);
}

// The shift rounds a negative product down, not toward zero, just as _mm_mulhi_epi16 does.
inline int highHalfSigned(int value, int weight) {
    return (value * weight) >> 16;
}

inline std::uint8_t lumaOf(const std::uint8_t* pixel) {
    return std::uint8_t((highHalfUnsigned(pixel[2] << 8, lumaR) +
                         highHalfUnsigned(pixel[1] << 8, lumaG) +
                         highHalfUnsigned(pixel[0] << 8, lumaB) + lumaOffset) >>
                        6);
}

// Columns [from, width) of a pair of rows, two at a time.
void convertColumns(const std::uint8_t* top, const std::uint8_t* bottom, int from, int width,
                    std::uint8_t* lumaTop, std::uint8_t* lumaBottom, std::uint8_t* chroma) {
    // `from` and `width` must be even: each pass reads and writes columns x and x + 1. The chroma
    // row has half as many pairs of two bytes, so the same x is also the offset of the block's Cb,
    // with Cr after it.
    for (int x = from; x < width; x += 2) {
        const std::uint8_t* a = top + std::size_t(x) * 4;
        const std::uint8_t* c = bottom + std::size_t(x) * 4;
        lumaTop[x] = lumaOf(a);
        lumaTop[x + 1] = lumaOf(a + 4);
        lumaBottom[x] = lumaOf(c);
        lumaBottom[x + 1] = lumaOf(c + 4);
        // Four bytes add up to at most 1020, and 1020 × 32 = 32640 still fits a signed 16-bit
        // lane; one more bit of shift would not.
        const int b = (a[0] + a[4] + c[0] + c[4]) << 5;
        const int g = (a[1] + a[5] + c[1] + c[5]) << 5;
        const int r = (a[2] + a[6] + c[2] + c[6]) << 5;
        chroma[x] = std::uint8_t((highHalfSigned(r, cbR) + highHalfSigned(g, cbG) +
                                  highHalfSigned(b, cbB) + chromaOffset) >>
                                 6);
        chroma[x + 1] = std::uint8_t((highHalfSigned(r, crR) + highHalfSigned(g, crG) +
                                      highHalfSigned(b, crB) + chromaOffset) >>
                                     6);
    }
}

#if defined(__SSE2__)

// Eight pixels' blue, green and red as 16-bit lanes.
struct EightPixels {
    __m128i b, g, r;
};

// Reads 32 bytes with no alignment needed. The mask drops the neighbouring bytes, the unused
// fourth one included, and since what remains is at most 255 the signed pack cannot saturate.
inline EightPixels splitEight(const std::uint8_t* pixels) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
    const __m128i mask = _mm_set1_epi32(0xFF);
    const auto channel = [&](int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(low, shift), mask),
                               _mm_and_si128(_mm_srli_epi32(high, shift), mask));
    };
    return {channel(0), channel(8), channel(16)};
}

// Lane by lane the same sum as lumaOf. With the offset it reaches at most 15070, so the 16-bit
// additions do not wrap.
inline __m128i lumaOfEight(const EightPixels& p) {
    __m128i y = _mm_mulhi_epu16(_mm_slli_epi16(p.r, 8), _mm_set1_epi16(lumaR));
    y = _mm_add_epi16(y, _mm_mulhi_epu16(_mm_slli_epi16(p.g, 8), _mm_set1_epi16(lumaG)));
    y = _mm_add_epi16(y, _mm_mulhi_epu16(_mm_slli_epi16(p.b, 8), _mm_set1_epi16(lumaB)));
    return _mm_srli_epi16(_mm_add_epi16(y, _mm_set1_epi16(lumaOffset)), 6);
}

// The 2×2 sums of sixteen columns of two rows, × 32, as eight 16-bit lanes.
inline __m128i blockSums(__m128i top0, __m128i bottom0, __m128i top1, __m128i bottom1) {
    // Multiplying by ones makes madd add neighbouring lanes: the rows are added first, then
    // columns 0 and 1, 2 and 3, and so on, giving one 32-bit sum for each block.
    const __m128i ones = _mm_set1_epi16(1);
    return _mm_slli_epi16(_mm_packs_epi32(_mm_madd_epi16(_mm_add_epi16(top0, bottom0), ones),
                                          _mm_madd_epi16(_mm_add_epi16(top1, bottom1), ones)),
                          5);
}

// The running sum may be negative, but once the offset is in it is at least 1055, so the logical
// shift at the end is correct and the result stays within 16…240.
inline __m128i chromaOfBlocks(__m128i b, __m128i g, __m128i r, int weightR, int weightG,
                              int weightB) {
    __m128i c = _mm_mulhi_epi16(r, _mm_set1_epi16(std::int16_t(weightR)));
    c = _mm_add_epi16(c, _mm_mulhi_epi16(g, _mm_set1_epi16(std::int16_t(weightG))));
    c = _mm_add_epi16(c, _mm_mulhi_epi16(b, _mm_set1_epi16(std::int16_t(weightB))));
    return _mm_srli_epi16(_mm_add_epi16(c, _mm_set1_epi16(chromaOffset)), 6);
}

// Sixteen columns of a pair of rows.
inline void convertSixteen(const std::uint8_t* top, const std::uint8_t* bottom,
                           std::uint8_t* lumaTop, std::uint8_t* lumaBottom, std::uint8_t* chroma) {
    const EightPixels t0 = splitEight(top);
    const EightPixels t1 = splitEight(top + 32);
    const EightPixels b0 = splitEight(bottom);
    const EightPixels b1 = splitEight(bottom + 32);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lumaTop),
                     _mm_packus_epi16(lumaOfEight(t0), lumaOfEight(t1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lumaBottom),
                     _mm_packus_epi16(lumaOfEight(b0), lumaOfEight(b1)));
    const __m128i b = blockSums(t0.b, b0.b, t1.b, b1.b);
    const __m128i g = blockSums(t0.g, b0.g, t1.g, b1.g);
    const __m128i r = blockSums(t0.r, b0.r, t1.r, b1.r);
    // Eight Cb then eight Cr bytes, interleaved.
    const __m128i both = _mm_packus_epi16(chromaOfBlocks(b, g, r, cbR, cbG, cbB),
                                          chromaOfBlocks(b, g, r, crR, crG, crB));
    // Moving the upper eight bytes down puts the Cr values beside the Cb values, and the unpack
    // then yields Cb0, Cr0, Cb1, Cr1 and so on.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chroma),
                     _mm_unpacklo_epi8(both, _mm_srli_si128(both, 8)));
}

#endif

}  // namespace capture_frame_conversion_detail

void convertBGRXToNV12(const std::uint8_t* source, int sourceBytesPerRow, int width, int height,
                       std::uint8_t* luma, int lumaBytesPerRow, std::uint8_t* chroma,
                       int chromaBytesPerRow) {
    using namespace capture_frame_conversion_detail;
    for (int y = 0; y + 1 < height; y += 2) {
        // Widening y before the multiplication keeps the offset of a large picture from
        // overflowing an int.
        const std::uint8_t* top = source + std::size_t(y) * sourceBytesPerRow;
        const std::uint8_t* bottom = top + sourceBytesPerRow;
        std::uint8_t* lumaTop = luma + std::size_t(y) * lumaBytesPerRow;
        std::uint8_t* lumaBottom = lumaTop + lumaBytesPerRow;
        std::uint8_t* chromaRow = chroma + std::size_t(y / 2) * chromaBytesPerRow;
        int x = 0;
#if defined(__SSE2__)
        // A width of 1366 takes 85 vector steps up to column 1360 and leaves six columns to
        // convertColumns.
        for (; x + 16 <= width; x += 16)
            convertSixteen(top + std::size_t(x) * 4, bottom + std::size_t(x) * 4, lumaTop + x,
                           lumaBottom + x, chromaRow + x);
#endif
        convertColumns(top, bottom, x, width, lumaTop, lumaBottom, chromaRow);
    }
}

}  // namespace vexelo
