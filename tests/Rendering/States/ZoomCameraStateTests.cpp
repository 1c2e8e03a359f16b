/*
 * Follows the zoom camera through time: which segment is active, how far its ramp has come and
 * which region is framed. cameraAt() picks the active segment and passes it on to the evaluation,
 * as the ramp tests need both. Expected regions are mixes of two rectangles, from the whole
 * picture to the target or, in a glide, from one segment's region to the next. The last tests
 * cover how close neighbours are joined by a glide while distant ones zoom out between them.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/ZoomCameraState.h"

namespace vexelo {
namespace zoom_camera_state_tests {

void expectRect(const TimelineNormalizedRect& got, const TimelineNormalizedRect& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);
    EXPECT_NEAR(got.width, expected.width, 1e-9);
    EXPECT_NEAR(got.height, expected.height, 1e-9);
}

// The factor is not limited to 1, so it can also describe a region beyond b. From the whole
// picture to {0.25, 0.25, 0.5, 0.5}, 0.5 gives {0.125, 0.125, 0.75, 0.75}.
TimelineNormalizedRect mixed(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b,
                             double e) {
    return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.width + (b.width - a.width) * e,
            a.height + (b.height - a.height) * e};
}

// Output and source share one shape, so regions are framed as stored.
TimelineProject project(double transitionDuration) {
    TimelineProject p;
    p.duration = 20;
    p.sourceAspectRatio = 16.0 / 9.0;
    p.zoomSettings.transitionDuration = transitionDuration;
    return p;
}

// With the linear default, progress is elapsed time over ramp length, so expected values can be
// worked out by hand.
TimelineZoomSegment segment(double start, double end, TimelineNormalizedRect region,
                            TimelineZoomCurve curve = TimelineZoomCurve::linear) {
    TimelineZoomSegment s;
    s.id = Uuid::random();
    s.start = start;
    s.end = end;
    s.region = region;
    s.curve = curve;
    return s;
}

// When no segment covers t the empty result is passed on as it is: a moment in a gap may still
// belong to a glide.
ZoomCameraState cameraAt(const TimelineProject& p, double t) {
    return zoomCameraState(p, activeZoomSegment(p, t), t);
}

constexpr TimelineNormalizedRect whole{0, 0, 1, 1};

TEST(ZoomCameraState, LaterStoredOfOverlappingSegmentsIsActive) {
    TimelineProject p = project(0.5);
    const TimelineZoomSegment inner = segment(2, 4, {0, 0, 0.5, 0.5});
    const TimelineZoomSegment outer = segment(1, 5, {0.5, 0.5, 0.5, 0.5});
    p.zoomSegments = {outer, inner};
    // Both cover 3 and the last stored wins, while at 4.5 only outer is left. The end at 5 is
    // still inside.
    EXPECT_EQ(activeZoomSegment(p, 3)->id, inner.id);
    EXPECT_EQ(activeZoomSegment(p, 4.5)->id, outer.id);
    EXPECT_EQ(activeZoomSegment(p, 5)->id, outer.id);
    EXPECT_FALSE(activeZoomSegment(p, 5.01));
    // Stored out of start order: still the one stored last.
    p.zoomSegments = {inner, outer};
    EXPECT_EQ(activeZoomSegment(p, 3)->id, outer.id);
}

TEST(ZoomCameraState, HoldInOutRampsInHoldsAndRampsOut) {
    TimelineProject p = project(0.5);
    const TimelineNormalizedRect target{0.25, 0.25, 0.5, 0.5};
    // A width of 0.5 has ramp factor 1, so the ramps run from 2 to 2.5 and from 3.5 to 4.
    p.zoomSegments = {segment(2, 4, target)};
    struct Row {
        const char* name;
        double t;
        double progress;
    };
    const Row rows[] = {
        {"start", 2, 0},   {"ramping in", 2.25, 0.5},  {"ramp in done", 2.5, 1},
        {"holding", 3, 1}, {"ramping out", 3.75, 0.5}, {"end", 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ZoomCameraState state = cameraAt(p, row.t);
        // At 2 and 4 the progress is 0 but the segment is active, unlike the default state just
        // outside it.
        EXPECT_TRUE(state.isZooming);
        EXPECT_NEAR(state.zoomProgress, row.progress, 1e-9);
        expectRect(state.targetRegion, target);
        expectRect(state.currentRegion, mixed(whole, target, row.progress));
    }
    EXPECT_EQ(cameraAt(p, 1.9), ZoomCameraState{});
    EXPECT_EQ(cameraAt(p, 4.1), ZoomCameraState{});
}

TEST(ZoomCameraState, DeeperZoomsRampLonger) {
    const TimelineProject p = project(0.5);
    struct Row {
        const char* name;
        double width;
        const char* source;
        // The rows fit the number of doublings, |log2(width)|, held between 0.5 and 2: a width of
        // 0.25 gives 2, 0.9 gives about 0.15 and is raised to 0.5, and 5 gives about 2.3 and is
        // lowered to 2. For an agent beat the slight zoom keeps the full base ramp.
        double factor;
    };
    const Row rows[] = {
        {"2x", 0.5, "manual", 1},
        {"4x", 0.25, "manual", 2},
        {"8x is held to 4x", 0.125, "manual", 2},
        {"below the smallest", 0.05, "manual", 2},
        {"slight", 0.9, "manual", 0.5},
        {"slight agent beat", 0.9, "agentBeat", 1},
        {"zoomed out", 5, "manual", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineZoomSegment s = segment(0, 10, {0, 0, row.width, row.width});
        s.source = row.source;
        EXPECT_NEAR(zoomDepthRampFactor(s), row.factor, 1e-9);
        // Half of the 10 s segment is 5 s, so the cap on the ramp does not show in these rows.
        EXPECT_NEAR(scaledZoomRamp(s, p), row.factor * 0.5, 1e-9);
    }
    // Doubled, then capped at half the segment.
    EXPECT_NEAR(scaledZoomRamp(segment(0, 1.5, {0, 0, 0.25, 0.25}), p), 0.75, 1e-9);
}

TEST(ZoomCameraState, FourTimesZoomRampsOverTwiceTheTime) {
    TimelineProject p = project(0.5);
    const TimelineNormalizedRect target{0.25, 0.25, 0.25, 0.25};
    // A width of 0.25 doubles the 0.5 s ramp to 1 s, so zooming in ends at 1 and zooming out
    // begins at 5.
    p.zoomSegments = {segment(0, 6, target)};
    EXPECT_NEAR(cameraAt(p, 0.5).zoomProgress, 0.5, 1e-9);
    EXPECT_NEAR(cameraAt(p, 5).zoomProgress, 1, 1e-9);
    EXPECT_NEAR(cameraAt(p, 5.5).zoomProgress, 0.5, 1e-9);
}

TEST(ZoomCameraState, PushInZoomsOverTheWholeSegment) {
    TimelineProject p = project(0.5);
    const TimelineNormalizedRect target{0.5, 0.5, 0.5, 0.5};
    TimelineZoomSegment s = segment(0, 4, target);
    // There is no hold and no ramp out: at 4 the progress is 1, where the default style would be
    // back at 0.
    s.rampStyle = TimelineZoomRampStyle::pushIn;
    p.zoomSegments = {s};
    for (double t : {0.0, 1.0, 2.0, 3.5, 4.0}) {
        SCOPED_TRACE(t);
        const ZoomCameraState state = cameraAt(p, t);
        EXPECT_TRUE(state.isZooming);
        EXPECT_NEAR(state.zoomProgress, t / 4, 1e-9);
        expectRect(state.currentRegion, mixed(whole, target, t / 4));
        expectRect(state.targetRegion, target);
    }
}

TEST(ZoomCameraState, SpringOvershootsTheTarget) {
    TimelineProject p = project(0.5);
    const TimelineNormalizedRect target{0.25, 0.25, 0.5, 0.5};
    p.zoomSegments = {segment(0, 4, target, TimelineZoomCurve::spring)};
    // At 0.8 of the ramp the spring is past 1. The region follows it, so it is narrower than the
    // target until the ramp ends exactly on it.
    const ZoomCameraState state = cameraAt(p, 0.4);
    EXPECT_GT(state.zoomProgress, 1);
    EXPECT_LT(state.currentRegion.width, target.width);
    EXPECT_NEAR(cameraAt(p, 0.5).zoomProgress, 1, 1e-9);
}

TEST(ZoomCameraState, TargetStandsStillWhileZoomingInAndOut) {
    TimelineProject p = project(0.5);
    TimelineZoomSegment s = segment(0, 4, {0, 0, 0.5, 0.5});
    // Cuts to the other corner at 0.3 s (inside the ramp in) and back at 3.7 s (inside the ramp
    // out): the camera frames what it will show once the ramp is over.
    s.cameraPath = {
        TimelineZoomCameraPathTarget{Uuid::random(), 0.3, {0.5, 0.5, 0.5, 0.5}, -1, std::nullopt},
        TimelineZoomCameraPathTarget{Uuid::random(), 3.7, {0, 0.5, 0.5, 0.5}, -1, std::nullopt},
    };
    p.zoomSegments = {s};
    // The ramp in ends at 0.5, after the first cut, so at 0.1 the target is already the corner the
    // path reaches at 0.3.
    expectRect(cameraAt(p, 0.1).targetRegion, {0.5, 0.5, 0.5, 0.5});
    expectRect(cameraAt(p, 2).targetRegion, {0.5, 0.5, 0.5, 0.5});
    expectRect(cameraAt(p, 3.6).targetRegion, {0.5, 0.5, 0.5, 0.5});
    // The ramp out begins at 3.5 and keeps the target of that moment, so the cut at 3.7 has no
    // effect at 3.8.
    expectRect(cameraAt(p, 3.8).targetRegion, {0.5, 0.5, 0.5, 0.5});
}

TEST(ZoomCameraState, ShortGapsAreCrossedWithoutZoomingOut) {
    TimelineProject p = project(0.3);
    const TimelineNormalizedRect first{0, 0, 0.5, 0.5};
    const TimelineNormalizedRect second{0.5, 0.5, 0.5, 0.5};
    p.zoomSegments = {segment(1, 3, first), segment(3.2, 5, second)};
    // One glide from 2.7 (the first's ramp out) to 3.5 (the second's ramp in), whichever of the
    // three rules answers: leaving, in the gap or entering.
    for (double t : {2.8, 2.95, 3.1, 3.3, 3.45}) {
        SCOPED_TRACE(t);
        const ZoomCameraState state = cameraAt(p, t);
        // The glide lasts 0.3 + 0.2 + 0.3 = 0.8 s and is eased in and out, although both segments
        // have a linear curve.
        const double u = (t - 2.7) / 0.8;
        EXPECT_TRUE(state.isZooming);
        EXPECT_EQ(state.zoomProgress, 1);
        expectRect(state.currentRegion, mixed(first, second, u * u * (3 - 2 * u)));
        // During a glide the target moves along with the current region and is the same rectangle,
        // not the region of either segment.
        EXPECT_EQ(state.targetRegion, state.currentRegion);
    }
    expectRect(cameraAt(p, 3.1).currentRegion, {0.25, 0.25, 0.5, 0.5});
}

TEST(ZoomCameraState, LongGapsZoomOut) {
    TimelineProject p = project(0.3);
    p.zoomSegments = {segment(1, 3, {0, 0, 0.5, 0.5}), segment(3.7, 5, {0.5, 0.5, 0.5, 0.5})};
    // The gap is 0.7 s here instead of 0.2 s, so its middle shows the whole picture.
    EXPECT_EQ(cameraAt(p, 3.35), ZoomCameraState{});
    // The ramp out runs from 2.7 to 3, so at 2.9 a third of it is left. At 3.8 a third of the ramp
    // in is over.
    EXPECT_NEAR(cameraAt(p, 2.9).zoomProgress, 1.0 / 3, 1e-9);
    EXPECT_NEAR(cameraAt(p, 3.8).zoomProgress, 1.0 / 3, 1e-9);
    EXPECT_FALSE(zoomGapGlide(p, 3.35));
}

TEST(ZoomCameraState, GlidesFindTheirNeighbours) {
    const TimelineProject base = project(0.3);
    const TimelineZoomSegment a = segment(1, 3, {0, 0, 0.5, 0.5});
    const TimelineZoomSegment b = segment(3.2, 5, {0.5, 0.5, 0.5, 0.5});
    TimelineProject p = base;
    // Stored in reverse, so neighbours must be found by their times and not by their places in the
    // list.
    p.zoomSegments = {b, a};
    const std::optional<ZoomGlide> into = previousZoomGlide(b, p);
    ASSERT_TRUE(into);
    // Both directions describe the same span, 3 − 0.3 to 3.2 + 0.3, and differ only in the region,
    // which is that of the other segment.
    EXPECT_EQ(*into, (ZoomGlide{2.7, 3.5, a.region}));
    const std::optional<ZoomGlide> out = nextZoomGlide(a, p);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (ZoomGlide{2.7, 3.5, b.region}));
    EXPECT_FALSE(previousZoomGlide(a, p));
    EXPECT_FALSE(nextZoomGlide(b, p));
    // Touching segments glide too.
    TimelineZoomSegment touching = b;
    touching.start = 3;
    p.zoomSegments = {a, touching};
    EXPECT_TRUE(previousZoomGlide(touching, p));
}

}  // namespace zoom_camera_state_tests
}  // namespace vexelo
