#pragma once

// The numbers an export fixes before its first frame: range, frame count, bit rate, the frame
// times and whether the camera needs processing. Pure, and safe for any project value: nothing
// non-finite or out of range reaches an integer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo {

struct TimelineProject;

// Seconds from inPoint to outPoint, each first rounded to 1/600 s. A range that ends before it
// starts, or is not finite, is empty (one frame).
double exportRangeDuration(double inPoint, double outPoint);

// Why an export of the range is refused: it holds no time (its end at or before its start, or
// not a number), where the movie would be one frame; none when the range is fine.
std::optional<std::string> emptyExportRangeMessage(double inPoint, double outPoint);

// max(1, ⌈duration × fps⌉); at most one frame a second for a year at 60 fps.
std::int64_t exportFrameCount(double rangeDuration, int frameRate);

// Average bit rate: (0.12 H.264 or 0.085 HEVC) × (0.75, 1 or 1.35) × fps × pixels, at least 2
// Mbit/s.
std::int64_t exportBitRate(TimelineExportCodec codec, TimelineExportQuality quality, int frameRate,
                           int width, int height);

struct ExportFrameTimes {
    // Everything but the clip transition is evaluated at t0.
    double t0 = 0;
    // The clip transition, its still and its side choice use the frame's middle.
    double tMid = 0;
};
ExportFrameTimes exportFrameTimes(std::int64_t frameIndex, int frameRate, double rangeStart,
                                  double rangeDuration);

// How an export spreads its drawing: frames drawn at once on workers, the threads each of them
// draws with (its own included), and the frames gathered and not yet handed to the writer.
struct ExportDrawingPlan {
    int workers = 1;
    int threadsPerWorker = 1;
    int framesInFlight = 1;
    bool operator==(const ExportDrawingPlan&) const = default;
};

// Enough frames at once to keep the encoder fed on `hardwareThreads`, with the pictures of the
// frames in flight (output, screen and overlay of each) kept within a fixed budget, so that an
// export's memory is flat in its length and bounded at large sizes. Sizes that are not positive
// count as the smallest frame.
ExportDrawingPlan exportDrawingPlan(int width, int height, int hardwareThreads);

// Removed or blurred backgrounds and any colour correction away from neutral need the camera
// processor; otherwise camera frames are used as read.
bool exportNeedsWebcamProcessor(const TimelineProject& project);

// The output aspect: the measured source's for the "source" preset, the project's otherwise.
double exportOutputAspect(const TimelineProject& project, double sourceWidth, double sourceHeight);

struct ExportMovieSize {
    int width = 2;
    int height = 2;
};
// The frame size of the movie an export of the project with `settings` writes from a recording
// of this upright size; none when a side is not finite or past what an export takes.
std::optional<ExportMovieSize> exportMovieSize(const TimelineProject& project,
                                               const TimelineExportSettings& settings,
                                               double sourceWidth, double sourceHeight);

// What an export holds besides the frames being drawn, each bounded in bytes so that a very large
// frame is held once or twice where a small one is held a few times: the screen frames decoded
// ahead of the drawing, the frames queued for the encoder, and the encoder's own threads and
// look-ahead, each of which keeps a picture of the movie's size (0: the encoder's choice).
struct ExportHeldFrames {
    int screenFramesAhead = 4;
    int writerQueuedFrames = 3;
    int encoderThreads = 0;
    int encoderLookahead = 0;
    bool operator==(const ExportHeldFrames&) const = default;
};
// For a movie of width × height from a recording of sourceWidth × sourceHeight on
// `hardwareThreads`.
ExportHeldFrames exportHeldFrames(int width, int height, double sourceWidth, double sourceHeight,
                                  int hardwareThreads);

// Why an export of a recording of this upright size into a movie of width × height (none: the
// size is past what the export takes) is refused before anything is opened: a side past what
// the encoder takes; none when it is taken.
std::optional<std::string> exportFrameSizeRefusal(TimelineExportCodec codec, double sourceWidth,
                                                  double sourceHeight,
                                                  std::optional<ExportMovieSize> movie);

// What an export writes before its movie is in place, in bytes: in the temporary folder the
// sound pass's mix and its two working files (each 48 kHz stereo 32-bit float over the whole
// range), and beside the target the movie, estimated from its bit rates. All of it follows the
// range's length, which is the project's; nothing when the export has no sound.
struct ExportDiskUse {
    std::uint64_t temporaryBytes = 0;
    std::uint64_t movieBytes = 0;
    bool operator==(const ExportDiskUse&) const = default;
};
ExportDiskUse exportDiskUse(double rangeDuration, bool withSound, std::int64_t videoBitRate);

// Why an export that needs `needed` bytes in `folder`, where `available` are free, is refused
// before it starts: the message names the space it needs; none when it fits.
std::optional<std::string> exportFreeSpaceRefusal(std::uint64_t needed, std::uint64_t available,
                                                  const std::filesystem::path& folder);

}  // namespace vexelo
