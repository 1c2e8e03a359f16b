#include <gtest/gtest.h>

#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineZoomCamera.h"

namespace vexelo {
namespace {

void expectRect(const TimelineNormalizedRect& got, const TimelineNormalizedRect& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);
    EXPECT_NEAR(got.width, expected.width, 1e-9);
    EXPECT_NEAR(got.height, expected.height, 1e-9);
}

TimelineProject projectOf(double duration) {
    TimelineProject p;
    p.duration = duration;
    p.sourceAspectRatio = 16.0 / 9.0;
    return p;
}

TimelineZoomSegment segmentOf(double start, double end, TimelineNormalizedRect region) {
    TimelineZoomSegment s;
    s.start = start;
    s.end = end;
    s.region = region;
    return s;
}

TEST(TimelineZoomCamera, FittingKeepsTheCentreAndTakesTheOutputShape) {
    TimelineProject p = projectOf(10);
    expectRect(fittedZoomRegion({0.25, 0.25, 0.5, 0.5}, p), {0.25, 0.25, 0.5, 0.5});
    // 9:16 over 16:9: the stored height governs.
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio9x16;
    const double width = 0.5 * 0.5625 / (16.0 / 9.0);
    expectRect(fittedZoomRegion({0.25, 0.25, 0.5, 0.5}, p), {0.5 - width / 2, 0.25, width, 0.5});
    // 16:9 over 4:3: the width governs.
    p = projectOf(10);
    p.sourceAspectRatio = 4.0 / 3.0;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    expectRect(fittedZoomRegion({0.2, 0.2, 0.6, 0.3}, p), {0.2, 0.125, 0.6, 0.45});
    // A width below 0.08 is raised first; a fitted height below it is raised in place.
    expectRect(fittedZoomRegion({0.5, 0.5, 0.01, 0.5}, p), {0.5, 0.72, 0.08, 0.08});
}

TEST(TimelineZoomCamera, CameraKeyframesEaseIntoTheirRegions) {
    const TimelineProject p = projectOf(10);
    TimelineZoomSegment s = segmentOf(2, 8, {0, 0, 0.5, 0.5});
    s.cameraPath = {
        // 0.5 s after the start without an ease: eases over the whole 0.5 s.
        TimelineZoomCameraPathTarget{
            Uuid(), 2.5, {0.5, 0.5, 0.5, 0.5}, std::nullopt, TimelineZoomCurve::linear},
        // 2 s after the previous one: eases over its last 0.9 s.
        TimelineZoomCameraPathTarget{
            Uuid(), 4.5, {0.5, 0, 0.5, 0.5}, std::nullopt, TimelineZoomCurve::linear},
        // A negative ease is a cut at its time.
        TimelineZoomCameraPathTarget{Uuid(), 6, {0, 0.5, 0.5, 0.5}, -1, std::nullopt},
    };
    expectRect(zoomSegmentCameraRegion(s, p, 2), {0, 0, 0.5, 0.5});
    expectRect(zoomSegmentCameraRegion(s, p, 2.25), {0.25, 0.25, 0.5, 0.5});
    expectRect(zoomSegmentCameraRegion(s, p, 3.6), {0.5, 0.5, 0.5, 0.5});
    expectRect(zoomSegmentCameraRegion(s, p, 4.05), {0.5, 0.25, 0.5, 0.5});
    expectRect(zoomSegmentCameraRegion(s, p, 5.99), {0.5, 0, 0.5, 0.5});
    expectRect(zoomSegmentCameraRegion(s, p, 6), {0, 0.5, 0.5, 0.5});
    expectRect(zoomSegmentCameraRegion(s, p, 7.5), {0, 0.5, 0.5, 0.5});
}

TEST(TimelineZoomCamera, ManualCentreMovesTheRegion) {
    const TimelineProject p = projectOf(10);
    TimelineZoomSegment s = segmentOf(0, 6, {0, 0, 0.5, 0.5});
    s.manualCenterX = 0.6;
    s.manualCenterY = 0.9;
    expectRect(zoomSegmentCameraRegion(s, p, 3), {0.35, 0.5, 0.5, 0.5});
    // Only one coordinate: no manual framing.
    s.manualCenterY.reset();
    expectRect(zoomSegmentCameraRegion(s, p, 3), {0, 0, 0.5, 0.5});
}

TEST(TimelineZoomCamera, LongSegmentsFollowActivityBetweenTheirRamps) {
    TimelineProject p = projectOf(10);
    p.zoomSettings.transitionDuration = 0.5;
    // Two stays: at (0.3, 0.3) over 1…2 and at (0.7, 0.7) over 3…4.
    auto at = [](double t, double x) { return TimelineActivityPoint{Uuid(), t, x, x, 1, "click"}; };
    p.activityPoints = {at(1, 0.3), at(2, 0.3), at(3, 0.7), at(4, 0.7)};
    const TimelineZoomSegment s = segmentOf(0, 5, {0.25, 0.25, 0.5, 0.5});

    // Inside the ramps the camera does not follow.
    EXPECT_FALSE(zoomFollowsActivity(s, p, 0.25));
    EXPECT_TRUE(zoomFollowsActivity(s, p, 1.5));
    expectRect(zoomSegmentCameraRegion(s, p, 1.5), {0.05, 0.05, 0.5, 0.5});
    // Half way through the glide from the first stay to the second (at 2.5).
    expectRect(zoomSegmentCameraRegion(s, p, 2.5), {0.25, 0.25, 0.5, 0.5});
    expectRect(zoomSegmentCameraRegion(s, p, 3.5), {0.45, 0.45, 0.5, 0.5});

    // A browser event with an element inside the segment pins the frame.
    BrowserRecordedEventPayload pinned;
    pinned.t = 2;
    pinned.element = BrowserElementSnapshotPayload{};
    p.browserEvents = {pinned};
    EXPECT_FALSE(zoomFollowsActivity(s, p, 1.5));
    expectRect(zoomSegmentCameraRegion(s, p, 1.5), {0.25, 0.25, 0.5, 0.5});

    // Segments shorter than 3 s never follow.
    p.browserEvents = {};
    EXPECT_FALSE(zoomFollowsActivity(segmentOf(0, 2.9, {0.25, 0.25, 0.5, 0.5}), p, 1.5));
}

TEST(TimelineZoomCamera, CurvesStartAtZeroEndAtOneAndSpringOvershoots) {
    for (TimelineZoomCurve curve :
         {TimelineZoomCurve::smooth, TimelineZoomCurve::snappy, TimelineZoomCurve::gentle,
          TimelineZoomCurve::linear, TimelineZoomCurve::spring}) {
        EXPECT_NEAR(zoomCurveProgress(curve, -1), 0, 1e-9);
        EXPECT_NEAR(zoomCurveProgress(curve, 2), 1, 1e-9);
    }
    EXPECT_DOUBLE_EQ(zoomCurveProgress(TimelineZoomCurve::smooth, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(zoomCurveProgress(TimelineZoomCurve::snappy, 0.5), 1 - 1.0 / 32);
    EXPECT_GT(zoomCurveProgress(TimelineZoomCurve::spring, 0.8), 1);
}

}  // namespace
}  // namespace vexelo
