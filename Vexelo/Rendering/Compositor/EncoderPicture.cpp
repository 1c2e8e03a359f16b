/*
 * Converts BGRA rows into 4:2:0 luma and chroma rows with integer arithmetic. writeEncoderRows
 * aligns the start to a row pair and passes on to writeEncoderRowsFrom, which walks the rows and,
 * within each, alternates between converting runs of columns and copying kept bytes. The row
 * writers beneath it let the AVX2 loops take whole blocks and give the remaining columns to the
 * plain loops, which must produce the same bytes. encoderLuma and encoderInterleavedChroma expose
 * those same row writers for single rows.
 */
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"

#include <algorithm>
#include <cstring>

#include "Vexelo/Rendering/Compositor/EncoderPictureLanes.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

// Built for AVX2 and AVX-512 too; the loader picks the build the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VEXELO_ENCODER_ROW_LOOPS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VEXELO_ENCODER_ROW_LOOPS
#endif

namespace vexelo {

namespace {

using namespace encoder_lanes;

// Every sum stays within the 8-bit range (16…235, 16…240): no clamp is needed.
inline int lumaOf(int r, int g, int b) {
    // White gives (28141 * 255 + 540928) >> 15 = 235 and black 540928 >> 15 = 16, the two ends of
    // the range.
    return (lumaFromRed * r + lumaFromGreen * g + lumaFromBlue * b + lumaRounding) >> 15;
}

// r, g and b are sums over two pixels (0 to 510), so the shift of 16 rather than 15 also takes
// their mean. The factors of each channel add up to -1, which leaves greys at 128.
inline int chromaOf(int r, int g, int b, int fromRed, int fromGreen, int fromBlue) {
    return (fromRed * r + fromGreen * g + fromBlue * b + chromaRounding) >> 16;
}

inline std::uint32_t pixelAt(const std::uint8_t* row, int x) {
    std::uint32_t pixel;
    // Copied because a row need not be aligned for 32-bit reads. The callers' shifts expect blue
    // in the lowest byte, as a little-endian load gives it.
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
        // Levels stay at or below 240, so neither overlaps the other's byte in the combined value.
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
// Lumas of pixels x … x + 7.
__attribute__((target("avx2"), always_inline)) inline __m256i eightLumas(const std::uint8_t* row,
                                                                         int x) {
    return lumasOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + std::size_t(x) * 4)));
}

// Returns how many columns were written, a multiple of 16, and leaves the rest to the caller: a
// width of 20 returns 16. Stopping at whole blocks keeps the loads and stores inside the row.
__attribute__((target("avx2"))) int lumaRowEight(const std::uint8_t* __restrict row, int width,
                                                 std::uint8_t* __restrict luma) {
    int x = 0;
    for (; x + 16 <= width; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x),
                         orderedBytes(eightLumas(row, x), eightLumas(row, x + 8)));
    return x;
}

// Cb, Cr of column pairs p … p + 7 of a row, interleaved.
__attribute__((target("avx2"), always_inline)) inline __m128i eightChromaPairs(
    const std::uint8_t* row, int p) {
    const std::uint8_t* pixels = row + std::size_t(2 * p) * 4;
    return interleavedChromaOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 32)));
}

// Counts in pairs, not pixels: each step reads 64 BGRA bytes and writes 16 chroma bytes, and the
// return value is the number of pairs done.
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
    // Asked once; the language makes this initialization thread-safe, so bands on several threads
    // may call it at the same time.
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
    // x is still 0 without AVX2, and the plain loop then takes the whole row.
    lumaRow(row + std::size_t(x) * 4, width - x, luma + x);
}

void writeInterleavedChromaRow(const std::uint8_t* row, int pairs, std::uint8_t* out) {
    int p = 0;
#if defined(VEXELO_ENCODER_EIGHT_LANES)
    if (eightLanes()) p = interleavedChromaRowEight(row, pairs, out);
#endif
    // A pair is 8 bytes of BGRA but 2 bytes of chroma, hence the different offsets.
    interleavedChromaRow(row + std::size_t(p) * 8, pairs - p, out + std::size_t(p) * 2);
}

}  // namespace

bool EncoderPicture::isUsable() const {
    if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0) return false;
    const int planeCount = layout == EncoderPictureLayout::nv12 ? 2 : 3;
    // An interleaved chroma row needs as many bytes as the luma row, a planar one half: 1920
    // against 960 for a width of 1920. Negative strides fail here as well, which the std::size_t
    // casts of the row offsets depend on.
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
    // Checked before the clamp, whose bounds would be out of order for a negative height.
    if (!bgra || !picture.isUsable()) return;
    // Rounds down to the pair's upper row, and the source pointer moves with it: firstRow 5 starts
    // at row 4, so that row must be readable too.
    const int first = std::clamp(firstRow, 0, picture.height) & ~1;
    writeEncoderRowsFrom(bgra + std::size_t(first) * bgraBytesPerRow, bgraBytesPerRow, picture,
                         first, endRow);
}

void writeEncoderRowsFrom(const std::uint8_t* rows, std::size_t bgraBytesPerRow,
                          const EncoderPicture& picture, int firstRow, int endRow,
                          const EncoderKeptBytes& kept) {
    const bool nv12 = picture.layout == EncoderPictureLayout::nv12;
    // An odd start is refused rather than rounded, since `rows` holds nothing above firstRow.
    if (!rows || !picture.isUsable() || firstRow % 2 != 0 || (kept.spans && !nv12)) return;
    const int first = std::clamp(firstRow, 0, picture.height);
    // Rounds up to a whole pair, so an endRow of 7 also converts row 7. Ranges that meet on an
    // even row therefore write no row twice.
    const int end = std::min((std::max(endRow, 0) + 1) & ~1, picture.height);
    for (int y = first; y < end; ++y) {
        const std::uint8_t* bgra = rows + std::size_t(y - first) * bgraBytesPerRow;
        std::uint8_t* luma = picture.planes[0] + std::size_t(y) * picture.bytesPerRow[0];
        // Chroma from each pair's lower row.
        const bool lower = y % 2 != 0;
        // Rows 6 and 7 share chroma row 3, which is written when y is 7.
        const std::size_t chromaRowIndex = std::size_t(y / 2);
        std::uint8_t* cb = picture.planes[1] + chromaRowIndex * picture.bytesPerRow[1];
        // The third plane may be null for nv12, as isUsable does not check it there, so no address
        // is formed from it.
        std::uint8_t* cr =
            nv12 ? nullptr : picture.planes[2] + chromaRowIndex * picture.bytesPerRow[2];
        // Converts columns [from, to) of this row. `from` must be even so that the run starts on a
        // pixel pair; empty runs, as between touching spans, do nothing.
        const auto convert = [&](int from, int to) {
            if (from >= to) return;
            const std::uint8_t* pixels = bgra + std::size_t(from) * 4;
            writeLumaRow(pixels, to - from, luma + from);
            if (!lower) return;
            // Column 10 begins pair 5, which lies at bytes 10 and 11 of an interleaved row but at
            // byte 5 of each planar row.
            if (nv12)
                writeInterleavedChromaRow(pixels, (to - from) / 2, cb + from);
            else
                planarChromaRow(pixels, (to - from) / 2, cb + from / 2, cr + from / 2);
        };
        int from = 0;
        if (kept.spans)
            for (const EncoderKeptSpan& span : kept.spans[y - first]) {
                // Fills the gap before the span. With a width of 64 and one span [16, 32), columns
                // 0 to 16 are converted here, the span is copied, and the call after the loop
                // converts 32 to 64. This needs spans in order and without overlap.
                convert(from, span.first);
                from = span.end;
                // `from` has already moved past the span, so the next conversion does not
                // overwrite what was drawn there.
                if (span.written) continue;
                const std::size_t length = std::size_t(span.end - span.first);
                std::memcpy(luma + span.first, kept.luma + span.kept, length);
                // The same offset and length serve as for luma, because interleaved chroma also
                // takes one byte per column.
                if (lower) std::memcpy(cb + span.first, kept.chroma + span.kept, length);
            }
        convert(from, picture.width);
    }
}

void encoderLuma(const std::uint8_t* bgra, int width, std::uint8_t* luma) {
    if (width > 0) writeLumaRow(bgra, width, luma);
}

// Reads 2 * pairs pixels and writes 2 * pairs bytes. The caller picks the row, which must be a
// pair's lower one to match what writeEncoderRowsFrom produces.
void encoderInterleavedChroma(const std::uint8_t* bgra, int pairs, std::uint8_t* chroma) {
    if (pairs > 0) writeInterleavedChromaRow(bgra, pairs, chroma);
}

}  // namespace vexelo
