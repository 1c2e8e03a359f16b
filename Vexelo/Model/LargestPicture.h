#pragma once

// The largest picture a project takes in and draws.

#include <cstdint>

namespace vexelo {

// On each side and in all; a picture past them is refused at import and never decoded.
inline constexpr std::int64_t largestPictureSide = 16384;
inline constexpr std::int64_t largestPicturePixels = std::int64_t{8192} * 8192;

}  // namespace vexelo
