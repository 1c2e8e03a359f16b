#pragma once

// Reads a written movie back with FFmpeg's libraries, in the test's process: its streams in file
// order, with codec, size, packet count, duration and, when asked, the frames that decode. A
// prober process per look cost a few tenths of a CPU second of dynamic linking alone.

#include <filesystem>
#include <string>
#include <vector>

namespace vexelo::test {

struct ProbedMovieStream {
    // "video", "audio", ...
    std::string codecType;
    // FFmpeg's codec name ("h264", "hevc", "aac").
    std::string codecName;
    int width = 0;
    int height = 0;
    long packets = 0;
    // Frames the decoder gave, with `decodeFrames` only.
    long frames = 0;
    // Seconds; zero where the file does not say.
    double duration = 0;
    double startTime = 0;
};

// Nothing when the file cannot be opened.
std::vector<ProbedMovieStream> probeMovieStreams(const std::filesystem::path& movie,
                                                 bool decodeFrames = false);

// The container's duration in seconds; zero when unknown or unreadable.
double probeMovieDuration(const std::filesystem::path& movie);

// The first channel of the movie's `audioIndex`-th audio stream (0 the first), as it decodes.
struct DecodedMovieAudio {
    int sampleRate = 0;
    std::vector<float> samples;
};
DecodedMovieAudio decodeMovieAudio(const std::filesystem::path& movie, int audioIndex);

}  // namespace vexelo::test
