#include "Vexelo/Rendering/Compositor/EncoderPicture.h"

#include <algorithm>
#include <cstring>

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

// Every sum stays within the 8-bit range (16…235, 16…240): no clamp is needed.
inline int lumaOf(int r, int g, int b) {
    return (((lumaFromRed * r + lumaFromGreen * g + lumaFromBlue * b + lumaOffset) >> 9) + 32) >> 6;
}

inline int chromaOf(int r, int g, int b, int fromRed, int fromGreen, int fromBlue) {
    return (((fromRed * r + fromGreen * g + fromBlue * b + chromaOffset) >> 10) + 32) >> 6;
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
                          const EncoderPicture& picture, int firstRow, int endRow) {
    if (!rows || !picture.isUsable() || firstRow % 2 != 0) return;
    const int first = std::clamp(firstRow, 0, picture.height);
    const int end = std::min((std::max(endRow, 0) + 1) & ~1, picture.height);
    const int pairs = picture.width / 2;
    for (int y = first; y < end; y += 2) {
        const std::uint8_t* upper = rows + std::size_t(y - first) * bgraBytesPerRow;
        const std::uint8_t* lower = upper + bgraBytesPerRow;
        lumaRow(upper, picture.width, picture.planes[0] + std::size_t(y) * picture.bytesPerRow[0]);
        lumaRow(lower, picture.width,
                picture.planes[0] + std::size_t(y + 1) * picture.bytesPerRow[0]);
        const std::size_t chromaRowIndex = std::size_t(y / 2);
        std::uint8_t* cb = picture.planes[1] + chromaRowIndex * picture.bytesPerRow[1];
        if (picture.layout == EncoderPictureLayout::nv12)
            interleavedChromaRow(lower, pairs, cb);
        else
            planarChromaRow(lower, pairs, cb,
                            picture.planes[2] + chromaRowIndex * picture.bytesPerRow[2]);
    }
}

}  // namespace vexelo
