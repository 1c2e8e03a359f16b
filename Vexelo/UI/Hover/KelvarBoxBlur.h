#pragma once

// The box pass the soft shadows are blurred with, over a plane of pixels of `channels` bytes
// each (premultiplied channels blur alike, each byte on its own).

#include <cstddef>
#include <cstdint>

namespace vexelo {

// Replaces each pixel, in place, with the mean (rounded down) of the 2 * half + 1 pixels around
// it along its row (or its column when `alongColumns`), pixels outside the plane counting as
// clear.
void kelvarBoxBlurPass(std::uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                       int channels, int half, bool alongColumns);

}  // namespace vexelo
