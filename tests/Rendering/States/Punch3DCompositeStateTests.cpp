/*
 * Evaluates the composite state of a timeline at single moments and compares rotation, scale,
 * perspective, lateral offset and envelope with worked numbers. punch() builds a segment with
 * round values, and at() puts a list of them into a fresh project, so no test depends on another.
 * Tilts ramp in over the entry, hold and ramp out over the exit; parallax uses one envelope for
 * the whole segment. Tests that read in the hold, where the envelope is 1, can compare full angles
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/Punch3DCompositeState.h"

namespace vexelo {
namespace punch3d_composite_state_tests {

using Style = TimelinePunch3DStyle;

// Intensity 1 gives the full 25 degrees. The two 0.5 s ramps leave a hold in any segment longer
// than 1 s: 10 to 12 holds from 10.5 to 11.5.
TimelinePunch3DSegment punch(double start, double end, Style style,
                             TimelineInterpolation interpolation = TimelineInterpolation::linear) {
    TimelinePunch3DSegment s;
    s.id = Uuid::random();
    s.start = start;
    s.end = end;
    s.style = style;
    s.intensity = 1;
    s.entryDuration = 0.5;
    s.exitDuration = 0.5;
    s.perspective = 1200;
    s.lateralOffset = 0.1;
    s.interpolation = interpolation;
    return s;
}

// The list reaches the project in the caller's order, which decides between segments with equal
// starts.
Punch3DCompositeState at(std::vector<TimelinePunch3DSegment> segments, double t) {
    TimelineProject project;
    project.punch3DSegments = std::move(segments);
    return Punch3DCompositeState::evaluate(project, t);
}

TEST(Punch3DCompositeState, NoCoveringPunchGivesTheRestingState) {
    // 0.9 and 3.1 lie just outside the segment. NaN compares false with every number, so a check
    // that only rejects "before start" or "after end" would let it through.
    for (double t : {0.9, 3.1, std::nan("")}) {
        const auto state = at({punch(1, 3, Style::tiltLeft)}, t);
        EXPECT_EQ(state, Punch3DCompositeState{}) << t;
        EXPECT_EQ(state.perspective, 1500);
        EXPECT_EQ(state.scale, 1);
    }
}

TEST(Punch3DCompositeState, TiltRampsInHoldsAndRampsOut) {
    const struct {
        // At 10.25 half of the entry is over, so the envelope is 0.5: 25 · 0.5 = 12.5 degrees and
        // 1 + 0.04 · 0.5 = 1.02.
        double t, rotateY, scale;
    } rows[] = {{10, 0, 1},       {10.25, 12.5, 1.02}, {10.5, 25, 1.04}, {11, 25, 1.04},
                {11.5, 25, 1.04}, {11.75, 12.5, 1.02}, {12, 0, 1}};
    for (const auto& row : rows) {
        const auto state = at({punch(10, 12, Style::tiltRight)}, row.t);
        SCOPED_TRACE(row.t);
        // Both ends belong to the segment: at 10 and 12 the state is active although nothing is
        // turned or scaled yet.
        EXPECT_TRUE(state.isActive);
        EXPECT_NEAR(state.rotateYDeg, row.rotateY, 1e-9);
        EXPECT_NEAR(state.scale, row.scale, 1e-12);
        EXPECT_EQ(state.rotateXDeg, 0);
        EXPECT_EQ(state.rotateZDeg, 0);
        // Perspective does not follow the envelope; it is the segment's 1200 even where the
        // envelope is 0.
        EXPECT_EQ(state.perspective, 1200);
        EXPECT_NEAR(state.lateralOffset, 0.1 * state.envelope, 1e-12);
    }
}

TEST(Punch3DCompositeState, EachTiltTurnsAboutItsAxis) {
    const struct {
        Style style;
        double x, y;
    } rows[] = {{Style::tiltLeft, 0, -25},
                {Style::tiltRight, 0, 25},
                {Style::tiltTop, 25, 0},
                {Style::tiltBottom, -25, 0}};
    for (const auto& row : rows) {
        const auto state = at({punch(0, 2, row.style)}, 1);
        EXPECT_EQ(state.rotateXDeg, row.x);
        EXPECT_EQ(state.rotateYDeg, row.y);
    }
}

TEST(Punch3DCompositeState, LaterStartWinsAndEqualStartsGoToTheLaterStored) {
    auto left = punch(0, 4, Style::tiltLeft);
    auto top = punch(1, 3, Style::tiltTop);
    // Stored out of start order: the later start still wins.
    EXPECT_EQ(at({top, left}, 2).rotateXDeg, 25);
    EXPECT_EQ(at({left, top}, 2).rotateXDeg, 25);
    // Top and bottom both start at 1, so only the stored order separates them and the last one
    // wins.
    auto bottom = punch(1, 3, Style::tiltBottom);
    EXPECT_EQ(at({left, top, bottom}, 2).rotateXDeg, -25);
    EXPECT_EQ(at({left, bottom, top}, 2).rotateXDeg, 25);
}

TEST(Punch3DCompositeState, EntryLongerThanTheSegmentLeavesNoExit) {
    auto s = punch(0, 2, Style::tiltRight);
    // The entry is cut to the segment's 2 s, so the envelope is t / 2: 0.5 at 1 and 0.95 at 1.9.
    // No time is left for an exit, and the end stays at 1.
    s.entryDuration = 5;
    EXPECT_NEAR(at({s}, 1).envelope, 0.5, 1e-12);
    EXPECT_NEAR(at({s}, 1.9).envelope, 0.95, 1e-12);
    EXPECT_EQ(at({s}, 2).envelope, 1);
}

TEST(Punch3DCompositeState, InterpolationShapesTheEnvelope) {
    const struct {
        TimelineInterpolation interpolation;
        // The quarter second is halfway through the 0.5 s entry, where linear and eased ramps
        // agree; only the check at 0.1 below tells them apart.
        double atStart, quarter;
    } rows[] = {{TimelineInterpolation::hold, 0, 1},
                {TimelineInterpolation::linear, 0, 0.5},
                {TimelineInterpolation::easeInOut, 0, 0.5}};
    for (const auto& row : rows) {
        EXPECT_EQ(at({punch(0, 2, Style::tiltTop, row.interpolation)}, 0).envelope, row.atStart);
        EXPECT_NEAR(at({punch(0, 2, Style::tiltTop, row.interpolation)}, 0.25).envelope,
                    row.quarter, 1e-12);
    }
    // Hold is 0 exactly at the start and jumps to 1 at any later moment.
    EXPECT_EQ(at({punch(0, 2, Style::tiltTop, TimelineInterpolation::hold)}, 1e-6).envelope, 1);
    // 0.1 of 0.5 s is u = 0.2, and 3u² − 2u³ = 0.12 − 0.016 = 0.104.
    EXPECT_NEAR(at({punch(0, 2, Style::tiltTop, TimelineInterpolation::easeInOut)}, 0.1).envelope,
                0.104, 1e-12);
}

TEST(Punch3DCompositeState, ParallaxSwaysOncePerSegmentUnderAWholeSegmentEnvelope) {
    // The 0.5 s ramps play no part here: the envelope is t / 4, so it reaches 1 only at the end.
    auto s = punch(0, 4, Style::parallax);
    auto quarter = at({s}, 1);  // k = 0.25, φ = π/2
    EXPECT_NEAR(quarter.envelope, 0.25, 1e-12);
    EXPECT_NEAR(quarter.rotateYDeg, 0.7 * 25 * 0.25, 1e-9);
    EXPECT_NEAR(quarter.rotateXDeg, 0, 1e-9);
    auto half = at({s}, 2);  // φ = π
    EXPECT_NEAR(half.rotateXDeg, -0.35 * 25 * 0.5, 1e-9);
    EXPECT_NEAR(half.rotateYDeg, 0, 1e-9);
    // φ = 2π, so the cosine is back at 1 and the pitch is 0.35 · 25 = 8.75 degrees.
    auto end = at({s}, 4);
    EXPECT_EQ(end.envelope, 1);
    EXPECT_NEAR(end.rotateXDeg, 0.35 * 25, 1e-9);

    // With start equal to end there is no length to divide by; the envelope must be 0 and not NaN.
    auto instant = punch(3, 3, Style::parallax);
    auto still = at({instant}, 3);
    EXPECT_TRUE(still.isActive);
    EXPECT_EQ(still.envelope, 0);
}

TEST(Punch3DCompositeState, IntensityAndLateralOffsetAreLimited) {
    auto s = punch(0, 2, Style::tiltLeft);
    // Intensity 2 counts as 1, and an offset of 0.6 is held to 0.25 on either side of zero.
    s.intensity = 2;
    s.lateralOffset = 0.6;
    auto state = at({s}, 1);
    EXPECT_EQ(state.rotateYDeg, -25);
    EXPECT_EQ(state.lateralOffset, 0.25);
    s.lateralOffset = -0.6;
    // A NaN intensity counts as 0 and stops the rotation, but not the offset: −0.25 at envelope
    // 0.5 gives −0.125.
    s.intensity = NAN;
    state = at({s}, 0.25);
    EXPECT_EQ(state.rotateYDeg, 0);
    EXPECT_NEAR(state.lateralOffset, -0.125, 1e-12);
}

}  // namespace punch3d_composite_state_tests
}  // namespace vexelo
