#include "Vexelo/Export/Pipeline/TimelineExportRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Beyond any real project; keeps every later product inside an int64.
constexpr double longestExportSeconds = 366.0 * 24 * 3600;

double timescale600(double seconds) {
    return std::round(std::clamp(seconds, -longestExportSeconds, longestExportSeconds) * 600) / 600;
}

// The pictures of the frames in flight stay within this; the writer's queue comes on top. Each
// picture more is memory paged in for the first time, which costs far more CPU than drawing
// into it (a 4K frame's worth takes tens of milliseconds on a virtual machine): large frames get
// fewer workers, each splitting its frame over more threads.
constexpr double framesInFlightBudgetBytes = 400.0 * 1024 * 1024;
// Each frame in flight holds its output, its screen frame and its overlay.
constexpr double picturesPerFrameInFlight = 3;

// What the frames decoded ahead, those queued for the encoder, and those inside the encoder (one
// per frame thread and per frame of look-ahead) each may hold. Small frames reach the counts'
// ceilings long before.
constexpr double heldFramesBudgetBytes = 400.0 * 1024 * 1024;
constexpr double encoderFramesBudgetBytes = 1200.0 * 1024 * 1024;
// Beyond its pictures the encoder keeps about this many more bytes a pixel for each frame it
// holds (half-pel planes, the look-ahead's smaller copies).
constexpr double encoderBytesPerPixel = 4;

int heldCount(double budget, double bytes, int lowest, int highest) {
    return int(
        std::clamp(std::floor(budget / std::max(bytes, 1.0)), double(lowest), double(highest)));
}

}  // namespace

ExportDrawingPlan exportDrawingPlan(int width, int height, int hardwareThreads) {
    const int cores = std::max(1, hardwareThreads);
    const double frameBytes = 4.0 * std::max(2, width) * std::max(2, height);
    const int affordable = int(
        std::clamp(framesInFlightBudgetBytes / (picturesPerFrameInFlight * frameBytes), 1.0, 64.0));
    ExportDrawingPlan plan;
    // The encoder takes about half of the machine; the drawing shares the rest out by frames,
    // which scales better than splitting one frame's rows ever finer.
    plan.workers = std::clamp(cores / 2, 1, std::min(4, std::max(1, affordable - 2)));
    plan.threadsPerWorker = std::max(1, cores / (2 * plan.workers));
    // Two more than the workers, so the next frames' inputs are ready when a worker frees up.
    plan.framesInFlight = std::clamp(plan.workers + 2, 1, affordable);
    return plan;
}

double exportRangeDuration(double inPoint, double outPoint) {
    if (!std::isfinite(inPoint) || !std::isfinite(outPoint)) return 0;
    return std::max(0.0, timescale600(outPoint) - timescale600(inPoint));
}

std::optional<std::string> emptyExportRangeMessage(double inPoint, double outPoint) {
    if (exportRangeDuration(inPoint, outPoint) > 0) return std::nullopt;
    const auto seconds = [](double value) {
        if (!std::isfinite(value)) return std::string("no time");
        char text[32];
        std::snprintf(text, sizeof text, "%.2f s", value);
        return std::string(text);
    };
    return "Nothing to export: the range ends at " + seconds(outPoint) +
           ", which is not after its start at " + seconds(inPoint) +
           ". Move the end of the range past its start, then export again.";
}

std::int64_t exportFrameCount(double rangeDuration, int frameRate) {
    if (!std::isfinite(rangeDuration) || rangeDuration <= 0 || frameRate <= 0) return 1;
    const double frames = std::ceil(std::min(rangeDuration, longestExportSeconds) * frameRate);
    return std::max<std::int64_t>(1, std::int64_t(frames));
}

std::int64_t exportBitRate(TimelineExportCodec codec, TimelineExportQuality quality, int frameRate,
                           int width, int height) {
    const double bitsPerPixel = codec == TimelineExportCodec::hevc ? 0.085 : 0.12;
    double factor = 1.0;
    switch (quality) {
        case TimelineExportQuality::low:
            factor = 0.75;
            break;
        case TimelineExportQuality::medium:
            factor = 1.0;
            break;
        case TimelineExportQuality::high:
            factor = 1.35;
            break;
    }
    const double pixels = std::max(1.0, double(width) * double(height));
    const double rate = (bitsPerPixel * factor) * (double(frameRate) * pixels);
    return std::max<std::int64_t>(2'000'000, std::int64_t(rate));
}

ExportFrameTimes exportFrameTimes(std::int64_t frameIndex, int frameRate, double rangeStart,
                                  double rangeDuration) {
    const double fps = double(std::max(1, frameRate));
    return ExportFrameTimes{rangeStart + std::min(rangeDuration, double(frameIndex) / fps),
                            rangeStart + std::min(rangeDuration, (double(frameIndex) + 0.5) / fps)};
}

bool exportNeedsWebcamProcessor(const TimelineProject& project) {
    if (project.webcamBackgroundMode == TimelineWebcamBackgroundMode::removed ||
        project.webcamBackgroundMode == TimelineWebcamBackgroundMode::blurred)
        return true;
    const TimelineWebcamColorCorrectionSettings& c = project.webcamColorCorrectionSettings;
    return c.brightness != 0 || c.contrast != 1 || c.saturation != 1 || c.temperature != 0;
}

double exportOutputAspect(const TimelineProject& project, double sourceWidth, double sourceHeight) {
    if (project.outputAspectPreset == TimelineOutputAspectPreset::source) {
        const double aspect = sourceHeight > 1 ? sourceWidth / sourceHeight : sourceWidth;
        return std::isfinite(aspect) ? std::max(aspect, 0.1) : 0.1;
    }
    return project.outputAspectRatio();
}

ExportHeldFrames exportHeldFrames(int width, int height, double sourceWidth, double sourceHeight,
                                  int hardwareThreads) {
    const double pixels = double(std::max(2, width)) * double(std::max(2, height));
    const double sourcePixels =
        std::isfinite(sourceWidth * sourceHeight) && sourceWidth * sourceHeight > 0
            ? sourceWidth * sourceHeight
            : pixels;
    ExportHeldFrames held;
    // Decoded screen frames are 4:2:0 pictures, the encoder's too.
    held.screenFramesAhead = heldCount(heldFramesBudgetBytes, 1.5 * sourcePixels, 1, 4);
    held.writerQueuedFrames = heldCount(heldFramesBudgetBytes, 1.5 * pixels, 2, 3);
    const int encoderFrames =
        heldCount(encoderFramesBudgetBytes, encoderBytesPerPixel * pixels, 1, 1000);
    // Up to 4K the frames the encoder chooses to hold fit the budget: its own choice stands.
    if (encoderFrames >= 24) return held;
    held.encoderThreads = std::clamp(encoderFrames / 2, 1, std::max(1, hardwareThreads));
    held.encoderLookahead = std::clamp(encoderFrames - held.encoderThreads, 1, 10);
    return held;
}

std::optional<std::string> exportFrameSizeRefusal(TimelineExportCodec codec, double sourceWidth,
                                                  double sourceHeight,
                                                  std::optional<ExportMovieSize> movie) {
    const int largest = TimelineExporter::maximumExportPixelSide;
    const char* encoder = codec == TimelineExportCodec::hevc ? "HEVC" : "H.264";
    const auto pixels = [](double w, double h) { return fmt::format("{:.0f} × {:.0f}", w, h); };
    if (!(sourceWidth <= largest && sourceHeight <= largest))
        return fmt::format(
            "The recording is {} pixels, more than the {} encoder takes (at most {} on each "
            "side). Export a recording of at most that size.",
            pixels(sourceWidth, sourceHeight), encoder, largest);
    if (!movie)
        return fmt::format(
            "The movie would be larger than the {} encoder takes (at most {} pixels on each "
            "side). Choose a smaller resolution.",
            encoder, largest);
    return std::nullopt;
}

std::optional<ExportMovieSize> exportMovieSize(const TimelineProject& project,
                                               const TimelineExportSettings& settings,
                                               double sourceWidth, double sourceHeight) {
    const double aspect = exportOutputAspect(project, sourceWidth, sourceHeight);
    const CanvasSize output =
        TimelineExporter::outputSize(settings, sourceWidth, sourceHeight, aspect);
    const std::optional<int> width = TimelineExporter::evenPixelCount(output.width);
    const std::optional<int> height = TimelineExporter::evenPixelCount(output.height);
    if (!width || !height) return std::nullopt;
    return ExportMovieSize{*width, *height};
}

namespace {

// Bytes a second of the sound pass's files: 48 kHz, two channels of 32-bit floats.
constexpr double mixBytesPerSecond = 48000.0 * 2 * 4;
// The mix, the track being mixed and the WAV file the mix is rendered into.
constexpr int mixFiles = 3;
// The movie's sound, generously: AAC of two channels.
constexpr double movieSoundBitRate = 256'000;

std::uint64_t boundedBytes(double bytes) {
    // Past this any disk is too small; the figure only has to stay finite and comparable.
    constexpr double most = 1e18;
    return bytes > 0 ? std::uint64_t(std::min(bytes, most)) : 0;
}

std::string byteText(std::uint64_t bytes) {
    const double value = double(bytes);
    if (value >= 1e12) return fmt::format("{:.1f} TB", value / 1e12);
    if (value >= 1e9) return fmt::format("{:.1f} GB", value / 1e9);
    if (value >= 1e6) return fmt::format("{:.1f} MB", value / 1e6);
    return fmt::format("{:.0f} KB", std::ceil(value / 1e3));
}

}  // namespace

ExportDiskUse exportDiskUse(double rangeDuration, bool withSound, std::int64_t videoBitRate) {
    // NaN is no time; an endless range needs more than any disk.
    const double seconds = rangeDuration > 0 ? rangeDuration : 0;
    ExportDiskUse use;
    if (withSound) use.temporaryBytes = boundedBytes(mixFiles * mixBytesPerSecond * seconds);
    const double bitRate =
        double(std::max<std::int64_t>(0, videoBitRate)) + (withSound ? movieSoundBitRate : 0);
    use.movieBytes = boundedBytes(bitRate / 8 * seconds);
    return use;
}

std::optional<std::string> exportFreeSpaceRefusal(std::uint64_t needed, std::uint64_t available,
                                                  const std::filesystem::path& folder) {
    if (needed <= available) return std::nullopt;
    return fmt::format(
        "The export needs about {} of free space in \"{}\" for the movie and its working files, "
        "but only {} is free. Free some space, or export a shorter range.",
        byteText(needed), folder.string(), byteText(available));
}

}  // namespace vexelo
