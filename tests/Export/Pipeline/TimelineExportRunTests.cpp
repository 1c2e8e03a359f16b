#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(TimelineExportRun, FrameCountCoversTheRangeAtLeastOnce) {
    struct Case {
        const char* name;
        double in, out;
        int fps;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"empty range", 3, 3, 30, 1},
        {"10 s at 30", 2, 12, 30, 300},
        {"0.01 s at 24", 0, 0.01, 24, 1},
        {"1/600 rounding", 0, 1.0004, 60, 60},
        {"reversed range", 5, 2, 30, 1},
        {"NaN out point", 0, nan, 30, 1},
        {"infinite out point", 0, inf, 60, 1},
        {"huge range stays countable", -1e300, 1e300, 60, std::int64_t(366.0 * 24 * 3600 * 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportFrameCount(exportRangeDuration(c.in, c.out), c.fps), c.frames);
    }
}

TEST(TimelineExportRun, BitRateFollowsCodecQualityRateAndPixels) {
    EXPECT_EQ(
        exportBitRate(TimelineExportCodec::h264, TimelineExportQuality::medium, 30, 1920, 1080),
        7'464'960);
    EXPECT_EQ(exportBitRate(TimelineExportCodec::hevc, TimelineExportQuality::high, 60, 3840, 2160),
              57'106'944);
    EXPECT_EQ(exportBitRate(TimelineExportCodec::h264, TimelineExportQuality::low, 24, 640, 360),
              2'000'000);
}

TEST(TimelineExportRun, FrameTimesNeverPassTheRangeEnd) {
    const ExportFrameTimes first = exportFrameTimes(0, 30, 5, 10);
    EXPECT_DOUBLE_EQ(first.t0, 5);
    EXPECT_DOUBLE_EQ(first.tMid, 5 + 0.5 / 30);
    // A 0.01 s range at 24 fps: the middle of its only frame is clamped to the end.
    const ExportFrameTimes only = exportFrameTimes(0, 24, 1, 0.01);
    EXPECT_DOUBLE_EQ(only.tMid, 1.01);
    // 9.975 s at 30 fps is 300 frames; the middle of the last lies past the end.
    ASSERT_EQ(exportFrameCount(9.975, 30), 300);
    const ExportFrameTimes last = exportFrameTimes(299, 30, 0, 9.975);
    EXPECT_DOUBLE_EQ(last.t0, 299.0 / 30);
    EXPECT_DOUBLE_EQ(last.tMid, 9.975);
}

TEST(TimelineExportRun, DrawingPlanKeepsTheFramesInFlightWithinMemoryAndTheCoresShared) {
    struct Case {
        const char* name;
        int width, height, cores;
    };
    const Case cases[] = {
        {"1080p on 8 cores", 1920, 1080, 8}, {"4K on 8 cores", 3840, 2160, 8},
        {"8K on 64 cores", 7680, 4320, 64},  {"1080p on one core", 1920, 1080, 1},
        {"no size, no cores", 0, -5, 0},     {"tiny on 16 cores", 2, 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportDrawingPlan plan = exportDrawingPlan(c.width, c.height, c.cores);
        EXPECT_GE(plan.workers, 1);
        EXPECT_GE(plan.threadsPerWorker, 1);
        // A worker without a frame to draw would idle.
        EXPECT_GE(plan.framesInFlight, plan.workers);
        // Half of the machine is left to the encoder.
        EXPECT_LE(plan.workers * plan.threadsPerWorker, std::max(1, c.cores / 2));
        // Output, screen frame and overlay of each frame in flight within 400 MiB.
        const double frameBytes = 4.0 * std::max(2, c.width) * std::max(2, c.height);
        if (plan.framesInFlight > 1) {
            EXPECT_LE(plan.framesInFlight * 3 * frameBytes, 400.0 * 1024 * 1024);
        }
    }
    // Several frames at once where the machine and memory allow it.
    EXPECT_GT(exportDrawingPlan(1920, 1080, 8).workers, 1);
    EXPECT_GT(exportDrawingPlan(3840, 2160, 8).workers, 1);
    // A 4K frame is four 1080p ones: fewer frames at once, each drawn by more threads, and a
    // frame ready for each worker that frees up.
    const ExportDrawingPlan uhd = exportDrawingPlan(3840, 2160, 8);
    EXPECT_LT(uhd.framesInFlight, exportDrawingPlan(1920, 1080, 8).framesInFlight);
    EXPECT_GT(uhd.threadsPerWorker, 1);
    EXPECT_GE(uhd.framesInFlight, uhd.workers + 2);
}

TEST(TimelineExportRun, FramesHeldBesideTheDrawingAreBoundedInBytes) {
    struct Case {
        const char* name;
        int width, height;
        double sourceWidth, sourceHeight;
    };
    const Case cases[] = {
        {"1080p", 1920, 1080, 1920, 1080},
        {"4K", 3840, 2160, 3840, 2160},
        {"8K", 7680, 4320, 7680, 4320},
        {"16K-wide", 15360, 8640, 15360, 8640},
        {"1080p of a 16K-wide recording", 1920, 1080, 15360, 8640},
        {"largest", 16384, 16384, 16384, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportHeldFrames held =
            exportHeldFrames(c.width, c.height, c.sourceWidth, c.sourceHeight, 16);
        EXPECT_GE(held.screenFramesAhead, 1);
        EXPECT_GE(held.writerQueuedFrames, 2);
        // Past one frame each, the pictures held stay within their budget.
        const double decoded = 1.5 * c.sourceWidth * c.sourceHeight;
        const double encoded = 1.5 * double(c.width) * c.height;
        if (held.screenFramesAhead > 1) EXPECT_LE(held.screenFramesAhead * decoded, 400 << 20);
        if (held.writerQueuedFrames > 2) EXPECT_LE(held.writerQueuedFrames * encoded, 400 << 20);
        if (held.encoderThreads > 0) {
            EXPECT_GE(held.encoderLookahead, 1);
            if (held.encoderThreads + held.encoderLookahead > 2)
                EXPECT_LE((held.encoderThreads + held.encoderLookahead) * 4.0 * c.width * c.height,
                          1200.0 * 1024 * 1024);
        }
    }
    // Up to 4K the counts are what a fixed count gave, and the encoder chooses for itself.
    EXPECT_EQ(exportHeldFrames(1920, 1080, 1920, 1080, 16), (ExportHeldFrames{4, 3, 0, 0}));
    EXPECT_EQ(exportHeldFrames(3840, 2160, 3840, 2160, 16), (ExportHeldFrames{4, 3, 0, 0}));
    // A 16K-wide frame is held about once of each kind.
    const ExportHeldFrames huge = exportHeldFrames(15360, 8640, 15360, 8640, 16);
    EXPECT_EQ(huge.screenFramesAhead, 2);
    EXPECT_EQ(huge.writerQueuedFrames, 2);
    EXPECT_EQ(huge.encoderThreads, 1);
    EXPECT_EQ(huge.encoderLookahead, 1);
    // A large recording is read ahead less even when the movie is small.
    EXPECT_LT(exportHeldFrames(1920, 1080, 15360, 8640, 16).screenFramesAhead, 4);
}

TEST(TimelineExportRun, SizesPastTheEncoderAreRefusedWithTheirReason) {
    const ExportMovieSize movie{15360, 8640};
    EXPECT_FALSE(exportFrameSizeRefusal(TimelineExportCodec::h264, 15360, 8640, movie));
    EXPECT_FALSE(exportFrameSizeRefusal(TimelineExportCodec::hevc, 16384, 16384, movie));
    EXPECT_EQ(exportFrameSizeRefusal(TimelineExportCodec::h264, 20000, 10000, movie),
              "The recording is 20000 × 10000 pixels, more than the H.264 encoder takes (at most "
              "16384 on each side). Export a recording of at most that size.");
    EXPECT_TRUE(exportFrameSizeRefusal(TimelineExportCodec::hevc, std::nan(""), 100, movie));
    EXPECT_EQ(exportFrameSizeRefusal(TimelineExportCodec::hevc, 1920, 1080, std::nullopt),
              "The movie would be larger than the HEVC encoder takes (at most 16384 pixels on "
              "each side). Choose a smaller resolution.");
    // The export meets the rule before it opens anything.
    TimelineProject project;
    project.exportSettings.resolutionPreset = TimelineExportResolutionPreset::custom;
    project.exportSettings.customWidth = 20000;
    project.exportSettings.customHeight = 10000;
    EXPECT_FALSE(exportMovieSize(project, project.exportSettings, 1920, 1080));
}

TEST(TimelineExportRun, OnlyNonNeutralCameraSettingsNeedTheProcessor) {
    TimelineProject project;
    EXPECT_FALSE(exportNeedsWebcamProcessor(project));
    project.webcamColorCorrectionSettings.saturation = 1.2;
    EXPECT_TRUE(exportNeedsWebcamProcessor(project));
    project.webcamColorCorrectionSettings = {};
    project.webcamBackgroundMode = TimelineWebcamBackgroundMode::blurred;
    EXPECT_TRUE(exportNeedsWebcamProcessor(project));
}

// The sound pass keeps three files of 48 kHz stereo floats over the range; the movie takes its
// bit rates' worth. A length that is no number or past any disk still gives a finite figure.
TEST(TimelineExportRun, DiskUseFollowsTheRangeAndARefusalNamesTheSpaceNeeded) {
    const ExportDiskUse hour = exportDiskUse(3600, true, 8'000'000);
    EXPECT_EQ(hour.temporaryBytes, std::uint64_t(3) * 3600 * 48000 * 2 * 4);
    EXPECT_EQ(hour.movieBytes, std::uint64_t(3600) * (8'000'000 + 256'000) / 8);
    EXPECT_EQ(exportDiskUse(3600, false, 8'000'000),
              (ExportDiskUse{0, std::uint64_t(3600) * 1'000'000}));
    EXPECT_EQ(exportDiskUse(nan, true, 8'000'000), ExportDiskUse{});
    EXPECT_EQ(exportDiskUse(-5, true, 8'000'000), ExportDiskUse{});
    // The length a lying movie header once gave a project, and more.
    for (const double seconds : {2'147'483.647, 1e300, inf}) {
        const ExportDiskUse lie = exportDiskUse(seconds, true, 8'000'000);
        EXPECT_GT(lie.temporaryBytes, std::uint64_t(2) << 40) << seconds;
        EXPECT_LT(lie.temporaryBytes, std::numeric_limits<std::uint64_t>::max() / 4) << seconds;
    }

    EXPECT_FALSE(exportFreeSpaceRefusal(1000, 1000, "/tmp"));
    EXPECT_EQ(exportFreeSpaceRefusal(2'474'000'000'000, 68'100'000'000, "/tmp"),
              "The export needs about 2.5 TB of free space in \"/tmp\" for the movie and its "
              "working files, but only 68.1 GB is free. Free some space, or export a shorter "
              "range.");
    EXPECT_NE(exportFreeSpaceRefusal(5'500'000, 1'200, "/media/stick")->find("about 5.5 MB"),
              std::string::npos);
}

}  // namespace
}  // namespace vexelo
