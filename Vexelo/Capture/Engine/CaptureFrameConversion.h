#pragma once

// The screen's 32-bit pixels into the encoder's NV12 rows in one pass, for frames that are not
// scaled: the grab's picture is read once, straight from the shared memory, and every 2×2 block
// gives its chroma from all four of its pixels. BT.601 video range, the matrix the movie is
// tagged with.

#include <cstdint>

namespace vexelo {

// `source` holds `height` rows of `width` pixels, bytes B, G, R, x; `width` and `height` are
// even and at least 2. Writes `height` rows of `width` luma bytes and `height / 2` rows of
// `width` interleaved Cb, Cr bytes.
void convertBGRXToNV12(const std::uint8_t* source, int sourceBytesPerRow, int width, int height,
                       std::uint8_t* luma, int lumaBytesPerRow, std::uint8_t* chroma,
                       int chromaBytesPerRow);

}  // namespace vexelo
