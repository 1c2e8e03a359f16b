#pragma once

// The encoder picture's arithmetic (EncoderPicture.h) on pixels held in registers, for the
// compositor's stores that write the picture straight from the levels they make, without BGRA
// bytes in between. Private to the compositor's files.

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define VEXELO_ENCODER_EIGHT_LANES 1
#endif

namespace vexelo::encoder_lanes {

// libswscale's BT.601 video-range coefficients at 15 bits, and its two roundings: first to its
// 14-bit intermediate, then to 8 bits. Chroma sums two pixels, hence a bit more of each shift.
inline constexpr int lumaFromRed = 8414, lumaFromGreen = 16519, lumaFromBlue = 3208;
inline constexpr int cbFromRed = -4865, cbFromGreen = -9528, cbFromBlue = 14392;
inline constexpr int crFromRed = 14392, crFromGreen = -12061, crFromBlue = -2332;
inline constexpr int lumaOffset = (16 << 15) + (1 << 8);
inline constexpr int chromaOffset = (256 << 15) + (1 << 9);
// The second rounding folded into the first: ((v >> 9) + 32) >> 6 is (v + (32 << 9)) >> 15 for
// every integer v, as adding a whole number commutes with the floor. One shift instead of two.
inline constexpr int lumaRounding = lumaOffset + (32 << 9);
inline constexpr int chromaRounding = chromaOffset + (32 << 10);

#if defined(VEXELO_ENCODER_EIGHT_LANES)
// 16-bit products summed in pairs (the processor's multiply-add): the same integers as the
// column-by-column arithmetic, several times fewer instructions.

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

// The lumas of eight BGRA pixels, in order.
__attribute__((target("avx2"), always_inline)) inline __m256i lumasOf(__m256i pixels) {
    const __m256i factors = pairFactors(lumaFromBlue, lumaFromGreen, lumaFromRed);
    const __m256i zero = _mm256_setzero_si256();
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7: their pairs summed, in order.
    const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), factors);
    const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), factors);
    return _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_hadd_epi32(low, high), _mm256_set1_epi32(lumaRounding)), 15);
}

// The b, g, r, a sums of the four pixel pairs of eight BGRA pixels (pairs 0, 1 | 2, 3), as
// 16-bit values.
__attribute__((target("avx2"), always_inline)) inline __m256i pairSumsOf(__m256i pixels) {
    // Each pair's two pixels side by side channel by channel, then added.
    const __m256i byChannel =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                         7, 8, 12, 9, 13, 10, 14, 11, 15);
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(pixels, byChannel), _mm256_set1_epi8(1));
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

// Cb, Cr of the eight pixel pairs of sixteen BGRA pixels (`first` holds pixels 0-7, `second`
// 8-15), interleaved.
__attribute__((target("avx2"), always_inline)) inline __m128i interleavedChromaOf(__m256i first,
                                                                                  __m256i second) {
    const __m256i a = pairSumsOf(first);
    const __m256i b = pairSumsOf(second);
    const __m256i cb = chromaLevels(a, b, pairFactors(cbFromBlue, cbFromGreen, cbFromRed));
    const __m256i cr = chromaLevels(a, b, pairFactors(crFromBlue, crFromGreen, crFromRed));
    // Cb, Cr of pairs 0, 1 | 2, 3 and of 4, 5 | 6, 7.
    return orderedBytes(_mm256_unpacklo_epi32(cb, cr), _mm256_unpackhi_epi32(cb, cr));
}

// Sixteen BGRA pixels (`first` holds pixels 0-7, `second` 8-15) into sixteen luma bytes and,
// where `chroma` is given (a pair's lower row), their eight interleaved chroma pairs.
__attribute__((target("avx2"), always_inline)) inline void writeSixteen(__m256i first,
                                                                        __m256i second,
                                                                        std::uint8_t* luma,
                                                                        std::uint8_t* chroma) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(luma),
                     orderedBytes(lumasOf(first), lumasOf(second)));
    if (chroma)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chroma), interleavedChromaOf(first, second));
}
#endif

}  // namespace vexelo::encoder_lanes
