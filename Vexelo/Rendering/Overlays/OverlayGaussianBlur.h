#pragma once

// Gaussian blur of a premultiplied BGRA picture in place. Pixels outside the picture count as
// transparent, so blur that would spread past an edge is cut off there.

#include <cstddef>
#include <cstdint>

namespace vexelo {

// `radius` is the standard deviation in pixels; a radius not above 0 (or NaN) changes nothing.
// Only the area around the picture's non-transparent pixels is worked on.
void blurPremultipliedBGRA(std::uint8_t* pixels, int width, int height, std::size_t bytesPerRow,
                           double radius);

}  // namespace vexelo
