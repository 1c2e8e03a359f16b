/*
 * Converts 8-bit planar pictures, with one chroma sample for each two-by-two block of pixels, to
 * opaque BGRA in 16-bit fixed-point arithmetic. planarToBGRAFactors prepares the multipliers once,
 * and convertRowSpan then picks the widest row routine the processor supports. The vector routines
 * and the scalar convertPairs do the same products, shifts and clamps, so a row can pass from one
 * to the other without a visible seam. Whole pictures and parts of single rows both go through
 * convertRowSpan and therefore agree byte for byte.
 */
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

#include <immintrin.h>

#include <algorithm>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

namespace {

std::uint8_t saturated(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Products keep the high half of a 16 × 16-bit multiplication, as the scaler's do.
int highProduct(int a, int b) {
    // Matches one lane of the vector mulhi instructions, including rounding towards minus
    // infinity: a product of -1 gives -1, not 0. Each product is therefore shifted on its own
    // before adding; summing first could change the last bit.
    return (static_cast<std::int16_t>(a) * b) >> 16;
}

std::uint32_t convertedPixel(int y, int u, int v, const PlanarToBGRAFactors& f) {
    // Samples are scaled by 8 and factors by 8192, which together make the 65536 that the shift
    // removes. For limited-range white, 235 * 8 - 128 = 1752, and 1752 * 9539 >> 16 = 255.
    const int luma = highProduct((y << 3) - f.lumaOffset, f.luma);
    // Chroma is centred on 128, which is 1024 after the scaling, so a neutral sample contributes
    // nothing to any colour.
    const int uc = (u << 3) - 1024;
    const int vc = (v << 3) - 1024;
    const int blue = luma + highProduct(uc, f.blueFromU);
    const int green = luma + highProduct(uc, f.greenFromU) + highProduct(vc, f.greenFromV);
    const int red = luma + highProduct(vc, f.redFromV);
    // On a little-endian machine this word lies in memory as B, G, R, A, with alpha fixed at 255.
    return std::uint32_t(saturated(blue)) | std::uint32_t(saturated(green)) << 8 |
           std::uint32_t(saturated(red)) << 16 | 0xFF000000u;
}

// The row's pixels from `x` on, one pair (one chroma sample) at a time.
void convertPairs(const std::uint8_t* ys, const std::uint8_t* us, const std::uint8_t* vs,
                  std::uint32_t* out, int x, int width, const PlanarToBGRAFactors& f) {
    // Only whole pairs are written: from x = 0 with width 5, pixels 0 to 3 are converted. The
    // start must be even, or the two pixels of a pair would take their chroma from different
    // samples.
    for (; x + 1 < width; x += 2) {
        out[x] = convertedPixel(ys[x], us[x / 2], vs[x / 2], f);
        out[x + 1] = convertedPixel(ys[x + 1], us[x / 2], vs[x / 2], f);
    }
}

#if defined(__x86_64__)
// The attribute lets these functions use wide instructions while the rest of the file is built for
// the baseline processor, so they may run only after a check of the processor's features.
#define VEXELO_PLANAR_WIDE __attribute__((target("avx512f,avx512bw")))
// Relies on variables named zero and top in the function that uses it.
#define VEXELO_CLAMP_BYTE(v) _mm512_min_epi16(_mm512_max_epi16((v), zero), top)

// One row, 64 pixels at a time; the rest one pair at a time.
VEXELO_PLANAR_WIDE void convertRowWide(const std::uint8_t* __restrict ys,
                                       const std::uint8_t* __restrict us,
                                       const std::uint8_t* __restrict vs,
                                       std::uint32_t* __restrict out, int width,
                                       const PlanarToBGRAFactors& f, bool streamed) {
    const __m512i luma = _mm512_set1_epi16(static_cast<short>(f.luma));
    const __m512i lumaOffset = _mm512_set1_epi16(static_cast<short>(f.lumaOffset));
    const __m512i redFromV = _mm512_set1_epi16(static_cast<short>(f.redFromV));
    const __m512i greenFromU = _mm512_set1_epi16(static_cast<short>(f.greenFromU));
    const __m512i greenFromV = _mm512_set1_epi16(static_cast<short>(f.greenFromV));
    const __m512i blueFromU = _mm512_set1_epi16(static_cast<short>(f.blueFromU));
    const __m512i chromaCentre = _mm512_set1_epi16(1024);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i top = _mm512_set1_epi16(255);
    // In a 16-bit lane this puts 255 into the high byte, so combining it with red gives the red
    // and alpha bytes of a pixel.
    const __m512i opaque = _mm512_set1_epi16(static_cast<short>(0xFF00));
    // Each chroma sample twice, for the first and the second 32 pixels of a block.
    const __m512i firstHalf =
        _mm512_set_epi16(15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5,
                         5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0);
    // Indices 16 to 31, again each twice, for pixels 32 to 63 of the block.
    const __m512i secondHalf = _mm512_add_epi16(firstHalf, _mm512_set1_epi16(16));
    // The per-lane interleave leaves pixels in lane order; these put them back in row order.
    const __m512i lowPixels = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i highPixels = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);

    int x = 0;
    for (; x + 64 <= width; x += 64) {
        // 32 chroma samples cover the 64 pixels of a block. Widened, scaled and centred they lie
        // between -1024 and 1016, well within a signed 16-bit lane.
        const __m512i u = _mm512_sub_epi16(
            _mm512_slli_epi16(_mm512_cvtepu8_epi16(
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(us + x / 2))),
                              3),
            chromaCentre);
        const __m512i v = _mm512_sub_epi16(
            _mm512_slli_epi16(_mm512_cvtepu8_epi16(
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vs + x / 2))),
                              3),
            chromaCentre);
        // The chroma products are made once per sample and duplicated afterwards, which halves the
        // multiplications compared with spreading the samples first.
        const __m512i blueChroma = _mm512_mulhi_epi16(u, blueFromU);
        const __m512i redChroma = _mm512_mulhi_epi16(v, redFromV);
        const __m512i greenChroma =
            _mm512_adds_epi16(_mm512_mulhi_epi16(u, greenFromU), _mm512_mulhi_epi16(v, greenFromV));
        for (int half = 0; half < 2; ++half) {
            const __m512i spread = half == 0 ? firstHalf : secondHalf;
            __m512i y = _mm512_cvtepu8_epi16(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + x + 32 * half)));
            y = _mm512_mulhi_epi16(_mm512_sub_epi16(_mm512_slli_epi16(y, 3), lumaOffset), luma);
            const __m512i b = VEXELO_CLAMP_BYTE(
                _mm512_adds_epi16(y, _mm512_permutexvar_epi16(spread, blueChroma)));
            const __m512i g = VEXELO_CLAMP_BYTE(
                _mm512_adds_epi16(y, _mm512_permutexvar_epi16(spread, greenChroma)));
            const __m512i r = VEXELO_CLAMP_BYTE(
                _mm512_adds_epi16(y, _mm512_permutexvar_epi16(spread, redChroma)));
            // Blue and green are already clamped to 0…255, so shifting green into the high byte
            // neither loses bits nor touches blue.
            const __m512i blueGreen = _mm512_or_si512(b, _mm512_slli_epi16(g, 8));
            const __m512i redAlpha = _mm512_or_si512(r, opaque);
            // Interleaving the blue-green words with the red-alpha words forms whole pixels, but
            // within each 128-bit lane: low starts with pixels 0 to 3 and high with 4 to 7.
            const __m512i low = _mm512_unpacklo_epi16(blueGreen, redAlpha);
            const __m512i high = _mm512_unpackhi_epi16(blueGreen, redAlpha);
            const __m512i first16 = _mm512_permutex2var_epi64(low, lowPixels, high);
            const __m512i second16 = _mm512_permutex2var_epi64(low, highPixels, high);
            // Streaming stores fault on addresses that are not 64-byte aligned. A block of 64
            // pixels is 256 bytes, so an aligned row start keeps every store aligned.
            if (streamed) {
                _mm512_stream_si512(reinterpret_cast<__m512i*>(out + x + 32 * half), first16);
                _mm512_stream_si512(reinterpret_cast<__m512i*>(out + x + 32 * half + 16), second16);
            } else {
                _mm512_storeu_si512(out + x + 32 * half, first16);
                _mm512_storeu_si512(out + x + 32 * half + 16, second16);
            }
        }
    }
    // At width 80 the loop above converts 64 pixels and this call the remaining 16.
    convertPairs(ys, us, vs, out, x, width, f);
}
#undef VEXELO_CLAMP_BYTE

// The helpers carry the same target as their caller, since a function can be forced inline only
// where its instruction set is available.
#define VEXELO_PLANAR_EIGHT_LANES __attribute__((target("avx2"), always_inline)) inline
#define VEXELO_CLAMP_BYTE(v) _mm256_min_epi16(_mm256_max_epi16((v), zero), top)

// Sixteen chroma samples as 8 × (sample − 128), in 16-bit lanes.
VEXELO_PLANAR_EIGHT_LANES __m256i centredChroma(const std::uint8_t* samples) {
    const __m256i wide =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
    return _mm256_sub_epi16(_mm256_slli_epi16(wide, 3), _mm256_set1_epi16(1024));
}

// Sixteen chroma terms with their quarters reordered, so that duplicating each term within the
// 128-bit halves (spreadTerms) gives the first 16 pixels' terms from the low words and the next
// 16 pixels' from the high ones.
VEXELO_PLANAR_EIGHT_LANES __m256i termsForPairs(__m256i terms) {
    // Moves the quarters into the order 0, 2, 1, 3, so the lower half holds terms 0-3 and 8-11 and
    // the upper half 4-7 and 12-15. Duplicating the low words then gives terms 0 to 7 in row
    // order, and the high words 8 to 15.
    return _mm256_permute4x64_epi64(terms, _MM_SHUFFLE(3, 1, 2, 0));
}

VEXELO_PLANAR_EIGHT_LANES __m256i spreadTerms(__m256i terms, int half) {
    return half == 0 ? _mm256_unpacklo_epi16(terms, terms) : _mm256_unpackhi_epi16(terms, terms);
}

// convertRowWide for processors with eight-lane but not sixteen-lane registers: 32 pixels at a
// time, with the same products, additions and saturation, so the same bytes.
__attribute__((target("avx2"))) void convertRowEightLanes(const std::uint8_t* __restrict ys,
                                                          const std::uint8_t* __restrict us,
                                                          const std::uint8_t* __restrict vs,
                                                          std::uint32_t* __restrict out, int width,
                                                          const PlanarToBGRAFactors& f,
                                                          bool streamed) {
    const __m256i luma = _mm256_set1_epi16(static_cast<short>(f.luma));
    const __m256i lumaOffset = _mm256_set1_epi16(static_cast<short>(f.lumaOffset));
    const __m256i redFromV = _mm256_set1_epi16(static_cast<short>(f.redFromV));
    const __m256i greenFromU = _mm256_set1_epi16(static_cast<short>(f.greenFromU));
    const __m256i greenFromV = _mm256_set1_epi16(static_cast<short>(f.greenFromV));
    const __m256i blueFromU = _mm256_set1_epi16(static_cast<short>(f.blueFromU));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(255);
    const __m256i opaque = _mm256_set1_epi16(static_cast<short>(0xFF00));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i u = centredChroma(us + x / 2);
        const __m256i v = centredChroma(vs + x / 2);
        // Reordered once here, because both halves of the block below draw their terms from the
        // same register.
        const __m256i blueChroma = termsForPairs(_mm256_mulhi_epi16(u, blueFromU));
        const __m256i redChroma = termsForPairs(_mm256_mulhi_epi16(v, redFromV));
        const __m256i greenChroma = termsForPairs(_mm256_adds_epi16(
            _mm256_mulhi_epi16(u, greenFromU), _mm256_mulhi_epi16(v, greenFromV)));
        for (int half = 0; half < 2; ++half) {
            __m256i y = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + x + 16 * half)));
            y = _mm256_mulhi_epi16(_mm256_sub_epi16(_mm256_slli_epi16(y, 3), lumaOffset), luma);
            const __m256i b =
                VEXELO_CLAMP_BYTE(_mm256_adds_epi16(y, spreadTerms(blueChroma, half)));
            const __m256i g =
                VEXELO_CLAMP_BYTE(_mm256_adds_epi16(y, spreadTerms(greenChroma, half)));
            const __m256i r = VEXELO_CLAMP_BYTE(_mm256_adds_epi16(y, spreadTerms(redChroma, half)));
            const __m256i blueGreen = _mm256_or_si256(b, _mm256_slli_epi16(g, 8));
            const __m256i redAlpha = _mm256_or_si256(r, opaque);
            // Pixels 0-3 and 8-11, then 4-7 and 12-15.
            const __m256i low = _mm256_unpacklo_epi16(blueGreen, redAlpha);
            const __m256i high = _mm256_unpackhi_epi16(blueGreen, redAlpha);
            // 0x20 joins the lower halves, pixels 0-3 and 4-7; 0x31 joins the upper ones, 8-11 and
            // 12-15.
            const __m256i first8 = _mm256_permute2x128_si256(low, high, 0x20);
            const __m256i second8 = _mm256_permute2x128_si256(low, high, 0x31);
            auto* target = reinterpret_cast<__m256i*>(out + x + 16 * half);
            if (streamed) {
                _mm256_stream_si256(target, first8);
                _mm256_stream_si256(target + 1, second8);
            } else {
                _mm256_storeu_si256(target, first8);
                _mm256_storeu_si256(target + 1, second8);
            }
        }
    }
    convertPairs(ys, us, vs, out, x, width, f);
}
#undef VEXELO_CLAMP_BYTE

// Both features are needed: the foundation set for the registers and 64-bit permutes, the
// byte-and-word set for arithmetic on 16-bit lanes. The answer is worked out once and kept.
bool sixteenLanes() {
    static const bool available =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return available;
}
#endif

// A 1920 × 1080 output takes about 8.3 million bytes and stays below this limit; 3840 × 2160 takes
// about 33 million and is streamed.
constexpr std::size_t streamedBytes = std::size_t(16) << 20;

// Pixels [x0, x1) of row y (x0 even) into `out`, which receives pixel x0.
void convertRowSpan(const PlanarPicture& picture, const PlanarToBGRAFactors& factors, int y, int x0,
                    int x1, std::uint32_t* out, bool streamed) {
    // Chroma planes have half the rows and half the columns, so rows 4 and 5 both read chroma row
    // 2. An odd x0 would shift the pairing of pixels and samples.
    const std::uint8_t* ys = picture.planes[0] + picture.strides[0] * y + x0;
    const std::uint8_t* us = picture.planes[1] + picture.strides[1] * (y / 2) + x0 / 2;
    const std::uint8_t* vs = picture.planes[2] + picture.strides[2] * (y / 2) + x0 / 2;
#if defined(__x86_64__)
    // The wider check comes first because planarConversionAvailable is also true on such
    // processors. Past it, that function can only mean the eight-lane instructions.
    if (sixteenLanes()) {
        convertRowWide(ys, us, vs, out, x1 - x0, factors, streamed);
        return;
    }
    if (planarConversionAvailable()) {
        convertRowEightLanes(ys, us, vs, out, x1 - x0, factors, streamed);
        return;
    }
#endif
    convertPairs(ys, us, vs, out, 0, x1 - x0, factors);
}

// The scaler's rounding of a 16.16 factor to 1/8192.
int factorOf(std::int64_t value) {
    // Adding 32768 before the shift rounds to nearest: 76309 becomes 9539 and 65536, a factor of
    // one, becomes 8192.
    return static_cast<int>((value * 8192 + 32768) >> 16);
}

}  // namespace

// The matrix holds red from V, blue from U, then green from U and from V as amounts to subtract,
// hence the two negations. Its entries are used unchanged for limited range and scaled down for
// the other.
PlanarToBGRAFactors planarToBGRAFactors(const int inverseMatrix[4], PictureLevelRange range) {
    std::int64_t vToRed = inverseMatrix[0];
    std::int64_t uToBlue = inverseMatrix[1];
    std::int64_t uToGreen = -std::int64_t(inverseMatrix[2]);
    std::int64_t vToGreen = -std::int64_t(inverseMatrix[3]);
    std::int64_t luma = 1 << 16;
    int lumaOffset = 0;
    if (range == PictureLevelRange::limited) {
        // Stretches the 219 steps between 16 and 235 to 255, giving 76309 in 16.16. The offset is
        // black level 16 on the same scale of 8 as the samples.
        luma = luma * 255 / 219;
        lumaOffset = 16 << 3;
    } else {
        // Chroma that spans 255 steps instead of 224 needs smaller factors for the same colour:
        // 104597 becomes 91881. Luma keeps a factor of one and no offset.
        vToRed = vToRed * 224 / 255;
        uToBlue = uToBlue * 224 / 255;
        uToGreen = uToGreen * 224 / 255;
        vToGreen = vToGreen * 224 / 255;
    }
    return {factorOf(luma),     lumaOffset,         factorOf(vToRed),
            factorOf(uToGreen), factorOf(vToGreen), factorOf(uToBlue)};
}

// Tells whether a vector routine exists for this processor. The conversions do not require it:
// without one they go pair by pair.
bool planarConversionAvailable() {
#if defined(__x86_64__)
    static const bool available = sixteenLanes() || __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

// 1920 × 1080 passes, while 1366 × 768 fails because 1366 leaves 6 over 16. The conversion
// functions do not check this themselves.
bool planarConversionFits(int width, int height) {
    // The scaler's own vector loops cover these sizes; elsewhere its rounding differs.
    return width > 0 && height > 0 && width % 16 == 0 && height % 2 == 0;
}

void convertPlanarToBGRA(const PlanarPicture& picture, const PlanarToBGRAFactors& factors,
                         PixelBuffer& output) {
    // Only the area common to both pictures is converted, from the top left corner; the rest of a
    // larger output keeps its bytes.
    const int width = std::min(picture.width, output.width());
    const int height = std::min(picture.height, output.height());
    // A picture larger than the caches is written past them: its lines are not read in first,
    // and they would be evicted before anyone reads them anyway. The stores need rows on 64-byte
    // boundaries, which pixel buffers have.
    const bool streamed =
        output.bytesPerRow() * static_cast<std::size_t>(height) >= streamedBytes &&
        reinterpret_cast<std::uintptr_t>(output.data()) % 64 == 0 && output.bytesPerRow() % 64 == 0;
    for (int y = 0; y < height; ++y)
        convertRowSpan(picture, factors, y, 0, width,
                       reinterpret_cast<std::uint32_t*>(output.row(y)), streamed);
#if defined(__x86_64__)
    // Streamed stores are ordered with the ones that publish the picture to other threads.
    if (streamed && planarConversionAvailable()) _mm_sfence();
#endif
}

// Here row points to pixel 0 of the output row, not to the first converted pixel, and the range is
// widened to whole pairs: asking for pixels 3 to 6 (end 7) writes pixels 2 to 7.
void convertPlanarRowToBGRA(const PlanarPicture& picture, const PlanarToBGRAFactors& factors, int y,
                            int first, int end, std::uint8_t* row) {
    // Each pixel depends only on its own luma and its pair's chroma: any whole pairs of a row
    // convert to the bytes the whole picture gets.
    const int x0 = std::max(first, 0) & ~1;
    const int x1 = std::min((end + 1) & ~1, picture.width);
    // An empty range or a row outside the picture leaves the output untouched.
    if (x0 >= x1 || y < 0 || y >= picture.height) return;
    // Never streamed, since x0 may fall at an address that is not aligned for such stores, and no
    // fence follows here.
    convertRowSpan(picture, factors, y, x0, x1, reinterpret_cast<std::uint32_t*>(row) + x0, false);
}

}  // namespace vexelo
