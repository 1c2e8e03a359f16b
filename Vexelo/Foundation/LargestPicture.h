#pragma once

// The largest picture a project takes in, decodes and draws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

// On each side and in all; a picture past them is refused at import and never decoded.
inline constexpr std::int64_t largestPictureSide = 16384;
inline constexpr std::int64_t largestPicturePixels = std::int64_t{8192} * 8192;

// Why the frames of the movie `name`, of width × height pixels as stored, are not decoded: each
// holds more than the largest picture, and a few of them would take gigabytes. Every reader of a
// movie's frames (the export, a frame snapshot, the preview, the scans and analyses) refuses with
// this; none when they are decoded.
std::optional<std::string> frameDecodeRefusal(std::string_view name, std::int64_t width,
                                              std::int64_t height);

}  // namespace vexelo
