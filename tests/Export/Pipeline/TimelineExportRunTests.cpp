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

TEST(TimelineExportRun, OnlyNonNeutralCameraSettingsNeedTheProcessor) {
    TimelineProject project;
    EXPECT_FALSE(exportNeedsWebcamProcessor(project));
    project.webcamColorCorrectionSettings.saturation = 1.2;
    EXPECT_TRUE(exportNeedsWebcamProcessor(project));
    project.webcamColorCorrectionSettings = {};
    project.webcamBackgroundMode = TimelineWebcamBackgroundMode::blurred;
    EXPECT_TRUE(exportNeedsWebcamProcessor(project));
}

}  // namespace
}  // namespace vexelo
