#pragma once

// What a movie holds: its length, its video streams with their stored size and its audio
// streams' names.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

struct MediaVideoStreamInfo {
    // Coded size as stored, before any rotation or pixel aspect the file asks for.
    int width = 0;
    int height = 0;
    // The average rate the stream states; none when it states none.
    std::optional<double> nominalFrameRate;
    // Degrees the picture is turned counter-clockwise for display (its display matrix); 0
    // without one.
    double rotationDegrees = 0;
};

struct MediaFileInfo {
    // Seconds, as the header states them; none when the file does not say.
    std::optional<double> duration;
    // Seconds from the movie's start to where its last sample ends, over its sound and picture
    // tracks, read from the sample index and the last packets, never from a stated duration.
    // Filled only by a probe that reads the samples' ends; none when no track holds a sample.
    std::optional<double> samplesEnd;
    // The same over the picture's tracks alone; none when no picture track holds a sample.
    std::optional<double> pictureSamplesEnd;
    // Cover pictures are not video streams.
    std::vector<MediaVideoStreamInfo> videoStreams;
    std::size_t audioStreamCount = 0;
    // Per audio stream in order, its handler name; empty when it has none.
    std::vector<std::string> audioStreamNames;
};

// How much of a file the probe reads: its header, or the ends of its samples as well (the
// length of a movie whose header may lie, as one left by a recording that never stopped).
enum class MediaProbeReach { header, samplesEnd };

// Throws MediaFileError when the file cannot be opened or its streams cannot be read.
MediaFileInfo probeMediaFile(const std::filesystem::path& file,
                             MediaProbeReach reach = MediaProbeReach::header);

}  // namespace vexelo
