#include "Vexelo/Rendering/Compositor/EncoderPicture.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define VEXELO_ENCODER_EIGHT_LANES 1
#endif

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

// Built for AVX2 and AVX-512 too; the loader picks the build the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VEXELO_ENCODER_ROW_LOOPS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VEXELO_ENCODER_ROW_LOOPS
#endif

namespace vexelo {

namespace {

// libswscale's BT.601 video-range coefficients at 15 bits, and its two roundings: first to its
// 14-bit intermediate, then to 8 bits. Chroma sums two pixels, hence a bit more of each shift.
constexpr int lumaFromRed = 8414, lumaFromGreen = 16519, lumaFromBlue = 3208;
constexpr int cbFromRed = -4865, cbFromGreen = -9528, cbFromBlue = 14392;
constexpr int crFromRed = 14392, crFromGreen = -12061, crFromBlue = -2332;
constexpr int lumaOffset = (16 << 15) + (1 << 8);
constexpr int chromaOffset = (256 << 15) + (1 << 9);
// The second rounding folded into the first: ((v >> 9) + 32) >> 6 is (v + (32 << 9)) >> 15 for
// every integer v, as adding a whole number commutes with the floor. One shift instead of two.
constexpr int lumaRounding = lumaOffset + (32 << 9);
constexpr int chromaRounding = chromaOffset + (32 << 10);

// Every sum stays within the 8-bit range (16…235, 16…240): no clamp is needed.
inline int lumaOf(int r, int g, int b) {
    return (lumaFromRed * r + lumaFromGreen * g + lumaFromBlue * b + lumaRounding) >> 15;
}

inline int chromaOf(int r, int g, int b, int fromRed, int fromGreen, int fromBlue) {
    return (fromRed * r + fromGreen * g + fromBlue * b + chromaRounding) >> 16;
}

inline std::uint32_t pixelAt(const std::uint8_t* row, int x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + std::size_t(x) * 4, sizeof pixel);
    return pixel;
}

VEXELO_ENCODER_ROW_LOOPS void lumaRow(const std::uint8_t* __restrict row, int width,
                                      std::uint8_t* __restrict luma) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixelAt(row, x);
        luma[x] = std::uint8_t(lumaOf(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)));
    }
}

struct ChromaPair {
    int cb;
    int cr;
};

// Cb and Cr of column pair x of a row.
inline ChromaPair chromaAt(const std::uint8_t* row, int x) {
    const std::uint32_t p0 = pixelAt(row, 2 * x), p1 = pixelAt(row, 2 * x + 1);
    const int b = int(p0 & 0xFF) + int(p1 & 0xFF);
    const int g = int((p0 >> 8) & 0xFF) + int((p1 >> 8) & 0xFF);
    const int r = int((p0 >> 16) & 0xFF) + int((p1 >> 16) & 0xFF);
    return {chromaOf(r, g, b, cbFromRed, cbFromGreen, cbFromBlue),
            chromaOf(r, g, b, crFromRed, crFromGreen, crFromBlue)};
}

VEXELO_ENCODER_ROW_LOOPS void interleavedChromaRow(const std::uint8_t* __restrict row, int pairs,
                                                   std::uint8_t* __restrict out) {
    for (int x = 0; x < pairs; ++x) {
        const ChromaPair c = chromaAt(row, x);
        // One store a pair, Cb first in memory.
        const std::uint16_t both = std::uint16_t(c.cb | c.cr << 8);
        std::memcpy(out + std::size_t(x) * 2, &both, sizeof both);
    }
}

VEXELO_ENCODER_ROW_LOOPS void planarChromaRow(const std::uint8_t* __restrict row, int pairs,
                                              std::uint8_t* __restrict cb,
                                              std::uint8_t* __restrict cr) {
    for (int x = 0; x < pairs; ++x) {
        const ChromaPair c = chromaAt(row, x);
        cb[x] = std::uint8_t(c.cb);
        cr[x] = std::uint8_t(c.cr);
    }
}

#if defined(VEXELO_ENCODER_EIGHT_LANES)
// The row loops with 16-bit products summed in pairs (the processor's multiply-add), where the
// generic build multiplies 32-bit lanes: the same integers, several times fewer instructions.

// The factors for b, g, r, a as 16-bit values, in pairs for the multiply-add: b·fb + g·fg and
// r·fr + a·0.
__attribute__((target("avx2"), always_inline)) inline __m256i pairFactors(int fromBlue,
                                                                          int fromGreen,
                                                                          int fromRed) {
    return _mm256_set1_epi64x(std::int64_t(std::uint16_t(fromBlue)) |
                              std::int64_t(std::uint16_t(fromGreen)) << 16 |
                              std::int64_t(std::uint16_t(fromRed)) << 32);
}

// The bytes of eight levels given as pixels 0-3 | 4-7 of `first` and 8-11 | 12-15 of `second`,
// in order.
__attribute__((target("avx2"), always_inline)) inline __m128i orderedBytes(__m256i first,
                                                                           __m256i second) {
    // Words of 0-3, 8-11 | 4-7, 12-15, then bytes; the four-byte groups put in order.
    const __m256i words = _mm256_packs_epi32(first, second);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0)));
}

// Lumas of pixels x + 8·half … x + 8·half + 7.
__attribute__((target("avx2"), always_inline)) inline __m256i eightLumas(const std::uint8_t* row,
                                                                         int x) {
    const __m256i factors = pairFactors(lumaFromBlue, lumaFromGreen, lumaFromRed);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pixels =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + std::size_t(x) * 4));
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7: their pairs summed, in order.
    const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), factors);
    const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), factors);
    return _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_hadd_epi32(low, high), _mm256_set1_epi32(lumaRounding)), 15);
}

__attribute__((target("avx2"))) int lumaRowEight(const std::uint8_t* __restrict row, int width,
                                                 std::uint8_t* __restrict luma) {
    int x = 0;
    for (; x + 16 <= width; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x),
                         orderedBytes(eightLumas(row, x), eightLumas(row, x + 8)));
    return x;
}

// Cb or Cr of the column pairs whose channel sums are given (pairs 0, 1 | 2, 3 in `first`, 4, 5
// | 6, 7 in `second`), as pairs 0, 1, 4, 5 | 2, 3, 6, 7.
__attribute__((target("avx2"), always_inline)) inline __m256i chromaLevels(__m256i first,
                                                                           __m256i second,
                                                                           __m256i factors) {
    const __m256i v = _mm256_add_epi32(
        _mm256_hadd_epi32(_mm256_madd_epi16(first, factors), _mm256_madd_epi16(second, factors)),
        _mm256_set1_epi32(chromaRounding));
    return _mm256_srai_epi32(v, 16);
}

// The b, g, r, a sums of column pairs p … p + 3 (p, p + 1 | p + 2, p + 3), as 16-bit values.
__attribute__((target("avx2"), always_inline)) inline __m256i pairSums(const std::uint8_t* row,
                                                                       int p) {
    // Each pair's two pixels side by side channel by channel, then added.
    const __m256i byChannel =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                         7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i pixels =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + std::size_t(2 * p) * 4));
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(pixels, byChannel), _mm256_set1_epi8(1));
}

// Cb, Cr of column pairs p … p + 7 of a row, interleaved.
__attribute__((target("avx2"), always_inline)) inline __m128i eightChromaPairs(
    const std::uint8_t* row, int p) {
    const __m256i first = pairSums(row, p);
    const __m256i second = pairSums(row, p + 4);
    const __m256i cb = chromaLevels(first, second, pairFactors(cbFromBlue, cbFromGreen, cbFromRed));
    const __m256i cr = chromaLevels(first, second, pairFactors(crFromBlue, crFromGreen, crFromRed));
    // Cb, Cr of pairs 0, 1 | 2, 3 and of 4, 5 | 6, 7.
    return orderedBytes(_mm256_unpacklo_epi32(cb, cr), _mm256_unpackhi_epi32(cb, cr));
}

__attribute__((target("avx2"))) int interleavedChromaRowEight(const std::uint8_t* __restrict row,
                                                              int pairs,
                                                              std::uint8_t* __restrict out) {
    int p = 0;
    for (; p + 8 <= pairs; p += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(p) * 2),
                         eightChromaPairs(row, p));
    return p;
}

bool eightLanes() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The rows with the wide loops where the processor has them, the rest column by column.
void writeLumaRow(const std::uint8_t* row, int width, std::uint8_t* luma) {
    int x = 0;
#if defined(VEXELO_ENCODER_EIGHT_LANES)
    if (eightLanes()) x = lumaRowEight(row, width, luma);
#endif
    lumaRow(row + std::size_t(x) * 4, width - x, luma + x);
}

void writeInterleavedChromaRow(const std::uint8_t* row, int pairs, std::uint8_t* out) {
    int p = 0;
#if defined(VEXELO_ENCODER_EIGHT_LANES)
    if (eightLanes()) p = interleavedChromaRowEight(row, pairs, out);
#endif
    interleavedChromaRow(row + std::size_t(p) * 8, pairs - p, out + std::size_t(p) * 2);
}

}  // namespace

bool EncoderPicture::isUsable() const {
    if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0) return false;
    const int planeCount = layout == EncoderPictureLayout::nv12 ? 2 : 3;
    for (int p = 0; p < planeCount; ++p)
        if (!planes[p] || bytesPerRow[p] < (p == 0 || planeCount == 2 ? width : width / 2))
            return false;
    return true;
}

bool EncoderPicture::fits(const PixelBuffer& frame) const {
    return isUsable() && !frame.isEmpty() && frame.width() == width && frame.height() == height;
}

void writeEncoderRows(const std::uint8_t* bgra, std::size_t bgraBytesPerRow,
                      const EncoderPicture& picture, int firstRow, int endRow) {
    if (!bgra || !picture.isUsable()) return;
    const int first = std::clamp(firstRow, 0, picture.height) & ~1;
    writeEncoderRowsFrom(bgra + std::size_t(first) * bgraBytesPerRow, bgraBytesPerRow, picture,
                         first, endRow);
}

void writeEncoderRowsFrom(const std::uint8_t* rows, std::size_t bgraBytesPerRow,
                          const EncoderPicture& picture, int firstRow, int endRow,
                          const EncoderKeptBytes& kept) {
    const bool nv12 = picture.layout == EncoderPictureLayout::nv12;
    if (!rows || !picture.isUsable() || firstRow % 2 != 0 || (kept.spans && !nv12)) return;
    const int first = std::clamp(firstRow, 0, picture.height);
    const int end = std::min((std::max(endRow, 0) + 1) & ~1, picture.height);
    for (int y = first; y < end; ++y) {
        const std::uint8_t* bgra = rows + std::size_t(y - first) * bgraBytesPerRow;
        std::uint8_t* luma = picture.planes[0] + std::size_t(y) * picture.bytesPerRow[0];
        // Chroma from each pair's lower row.
        const bool lower = y % 2 != 0;
        const std::size_t chromaRowIndex = std::size_t(y / 2);
        std::uint8_t* cb = picture.planes[1] + chromaRowIndex * picture.bytesPerRow[1];
        std::uint8_t* cr =
            nv12 ? nullptr : picture.planes[2] + chromaRowIndex * picture.bytesPerRow[2];
        const auto convert = [&](int from, int to) {
            if (from >= to) return;
            const std::uint8_t* pixels = bgra + std::size_t(from) * 4;
            writeLumaRow(pixels, to - from, luma + from);
            if (!lower) return;
            if (nv12)
                writeInterleavedChromaRow(pixels, (to - from) / 2, cb + from);
            else
                planarChromaRow(pixels, (to - from) / 2, cb + from / 2, cr + from / 2);
        };
        int from = 0;
        if (kept.spans)
            for (const EncoderKeptSpan& span : kept.spans[y - first]) {
                convert(from, span.first);
                const std::size_t length = std::size_t(span.end - span.first);
                std::memcpy(luma + span.first, kept.luma + span.kept, length);
                if (lower) std::memcpy(cb + span.first, kept.chroma + span.kept, length);
                from = span.end;
            }
        convert(from, picture.width);
    }
}

void encoderLuma(const std::uint8_t* bgra, int width, std::uint8_t* luma) {
    if (width > 0) writeLumaRow(bgra, width, luma);
}

void encoderInterleavedChroma(const std::uint8_t* bgra, int pairs, std::uint8_t* chroma) {
    if (pairs > 0) writeInterleavedChromaRow(bgra, pairs, chroma);
}

}  // namespace vexelo
