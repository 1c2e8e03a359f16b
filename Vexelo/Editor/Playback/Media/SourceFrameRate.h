#pragma once

// The real average frame rate of a movie's first ten seconds, from the presentation times of its
// video packets as the file stores them, without decoding a frame.

#include <filesystem>
#include <optional>

namespace vexelo {

// None for a file that cannot be read, without a video stream or with fewer than two frames.
std::optional<double> measureSourceFrameRate(const std::filesystem::path& file);

}  // namespace vexelo
