#pragma once

// Tiny grey pictures of a movie at given times, for measuring how much the picture changes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vexelo {

struct MediaGreyFrame {
    int width = 0;
    int height = 0;
    // Row after row, one byte a pixel, no padding.
    std::vector<std::uint8_t> pixels;
};

// For each of `times` (seconds of the movie, any order), the frame of its first video stream that
// is shown then, turned as the stream asks and drawn over a grey picture of width × height; none
// before the first frame (less `tolerance`) and past the last one's end. The movie is decoded once
// from the front, never seeking back. Throws MediaFileError when it cannot be opened or has no
// video it can decode; frames it cannot decode part-way are missing.
std::vector<std::optional<MediaGreyFrame>> readGreyFramesAt(const std::filesystem::path& movie,
                                                            const std::vector<double>& times,
                                                            int width, int height,
                                                            double tolerance);

}  // namespace vexelo
