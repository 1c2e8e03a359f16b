/*
 * Checks how the synthetic pointer is worked out for a point in time: its position, its kind and
 * the full composite state. Small builders turn runs of samples into a lane, and the lane into a
 * project whose settings each test then adjusts. The position and kind functions are first called
 * on a bare lane; the later tests go through CursorCompositeState::evaluate, where clicks, idle
 * time, visibility segments and samples outside the capture come together. Sample times rise
 * within each lane, and expected values are worked out by hand from the timings and weights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/CursorCompositeState.h"

namespace vexelo {
namespace cursor_composite_state_tests {

using Kind = SyntheticCursorKind;

TimelineCursorSample sample(double t, double x, double y, Kind kind = Kind::arrow,
                            double activity = 1) {
    // The struct takes activity before kind, the reverse of the parameters above. Members not
    // listed, such as outsideCapture, keep their defaults.
    return {t, x, y, activity, kind};
}

// Samples every `step` seconds over [from, to] at a fixed point.
std::vector<TimelineCursorSample> steadySamples(double from, double to, double step, Kind kind,
                                                double activity = 1) {
    // Each time is computed from the index, not by adding up steps, so rounding errors do not pile
    // up. The 1e-9 keeps the last sample when its product lands just above `to`: 0 to 0.99 in
    // steps of 0.01 gives 100 samples.
    std::vector<TimelineCursorSample> out;
    for (int i = 0; from + i * step <= to + 1e-9; ++i)
        out.push_back(sample(from + i * step, 0.5, 0.5, kind, activity));
    return out;
}

std::vector<TimelineCursorSample> joined(std::vector<std::vector<TimelineCursorSample>> runs) {
    std::vector<TimelineCursorSample> out;
    // Runs are appended as given, without sorting, so callers must list them in time order.
    for (auto& run : runs) out.insert(out.end(), run.begin(), run.end());
    return out;
}

TimelineProject pointerProject(std::vector<TimelineCursorSample> samples) {
    TimelineProject p;
    // Longer than the latest time used in these tests, so the end of the project plays no part.
    p.duration = 20;
    p.cursorSamples = TimelineCursorSampleLane(std::move(samples));
    return p;
}

// At u = 0.5 the Catmull-Rom weights are -1, 9, 9, -1 over 16, so the first check is (-0.1 + 1.8 +
// 3.6 - 0.8) / 16 = 0.28125, where a straight line gives 0.3. In the first step 0.1 is used twice:
// (-0.1 + 0.9 + 1.8 - 0.4) / 16 = 0.1375, against 0.15 on the line.
TEST(CursorPosition, CloseSamplesCurveAndGapsAreStraight) {
    // x rises unevenly, so a curve through the neighbours differs from a straight line.
    const TimelineCursorSampleLane close(
        {sample(0, 0.1, 0.5), sample(0.1, 0.2, 0.5), sample(0.2, 0.4, 0.5), sample(0.3, 0.8, 0.5)});
    // Catmull-Rom at u = 0.5 between 0.2 and 0.4 with neighbours 0.1 and 0.8.
    EXPECT_NEAR(interpolatedCursorPosition(close, false, 0.15, 0).x, 0.28125, 1e-9);
    // First step: the first sample stands in for the one before it.
    EXPECT_NEAR(
        interpolatedCursorPosition(close, false, 0.05, 0).x,
        0.5 * (0.2 + 0.1 * 0.5 + (0.2 - 0.5 + 0.8 - 0.4) * 0.25 + (0.3 - 0.1 - 0.6 + 0.4) * 0.125),
        1e-9);
    // The curve passes through the samples themselves.
    EXPECT_NEAR(interpolatedCursorPosition(close, false, 0.1, 0).x, 0.2, 1e-9);

    // The same x values one second apart: halfway between 0.2 and 0.4 is now exactly 0.3, not the
    // 0.28125 of the curve.
    const TimelineCursorSampleLane apart(
        {sample(0, 0.1, 0.5), sample(1, 0.2, 0.5), sample(2, 0.4, 0.5), sample(3, 0.8, 0.5)});
    EXPECT_NEAR(interpolatedCursorPosition(apart, false, 1.5, 0).x, 0.3, 1e-9);

    // Outside the sampled range the nearest end sample holds, with smoothing on or off. An empty
    // lane has no end to hold, so it falls back to the centre of the frame.
    EXPECT_EQ(interpolatedCursorPosition(close, false, -1, 0), (CanvasPoint{0.1, 0.5}));
    EXPECT_EQ(interpolatedCursorPosition(close, true, -1, 0.5), (CanvasPoint{0.1, 0.5}));
    EXPECT_EQ(interpolatedCursorPosition(close, true, 9, 0.5), (CanvasPoint{0.8, 0.5}));
    EXPECT_EQ(interpolatedCursorPosition({}, false, 1, 0), (CanvasPoint{0.5, 0.5}));
}

TEST(CursorPosition, CurveStaysInTheFrame) {
    // Flat runs next to a jump make an unclamped curve overshoot. Between 0.2 and 0.3 both
    // neighbours are 0, giving (9 + 9) / 16 = 1.125 in the middle, and between 0 and 0.1 the
    // middle would be -1 / 16.
    const TimelineCursorSampleLane samples({sample(0, 0, 0), sample(0.1, 0, 0), sample(0.2, 1, 1),
                                            sample(0.3, 1, 1), sample(0.4, 0, 0)});
    for (double t = 0; t <= 0.4; t += 0.01) {
        const CanvasPoint p = interpolatedCursorPosition(samples, false, t, 0);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 1);
    }
}

TEST(CursorPosition, SmoothingTakesAGaussianMeanOverItsWindow) {
    // Amount 0.5: window ±0.405 s, σ = 0.2025 s. The samples at 0.59 and 1.41 lie outside.
    const TimelineCursorSampleLane samples({sample(0.59, 1, 1), sample(0.6, 0, 0),
                                            sample(1.0, 0, 0), sample(1.4, 1, 0),
                                            sample(1.41, 1, 1)});
    const double sigma = 0.2025;
    // Weight of a sample 0.4 s away, about 0.142; the one at 1.0 has weight 1. Of the three
    // samples in the window only the one at 1.4 has x = 1, so the mean is w / (1 + 2w), about
    // 0.111.
    const double w = std::exp(-(0.4 * 0.4) / (2 * sigma * sigma));
    const CanvasPoint p = interpolatedCursorPosition(samples, true, 1.0, 0.5);
    EXPECT_NEAR(p.x, w / (1 + 2 * w), 1e-9);
    // Only the two samples outside the window have y = 1, so any share of them would lift y above
    // 0.
    EXPECT_NEAR(p.y, 0, 1e-9);
    // The index names the last sample at or before the time: 2 is the one at 1.0, and for 0.8
    // below it is 1, the one at 0.6.
    const std::optional<CanvasPoint> direct = smoothedCursorPosition(samples, 2, 1.0, 0.5);
    ASSERT_TRUE(direct);
    EXPECT_EQ(*direct, p);
    // Amount 0 keeps a 0.06 s window: only the sample at 1.0 counts.
    EXPECT_EQ(smoothedCursorPosition(samples, 2, 1.0, 0), (CanvasPoint{0, 0}));
    // Nothing within 0.06 s of 0.8.
    EXPECT_FALSE(smoothedCursorPosition(samples, 1, 0.8, 0));
}

TEST(CursorKind, BriefKindsAreIgnoredWithSmoothing) {
    // An I-beam flickers for 0.05 s between two arrow runs.
    const TimelineCursorSampleLane flicker(joined({steadySamples(0, 0.99, 0.01, Kind::arrow),
                                                   steadySamples(1.0, 1.04, 0.01, Kind::ibeam),
                                                   steadySamples(1.05, 2, 0.01, Kind::arrow)}));
    EXPECT_EQ(debouncedCursorKind(flicker, true, 1.03), Kind::arrow);
    // The second arrow run is itself only 0.03 s old here, so falling back one run would land on
    // the I-beam. That run lasted too short a time as well, and the arrow has to win.
    EXPECT_EQ(debouncedCursorKind(flicker, true, 1.08), Kind::arrow);
    // Without smoothing the kind of the sample in force is taken as it is.
    EXPECT_EQ(debouncedCursorKind(flicker, false, 1.03), Kind::ibeam);

    // A lasting change shows once it has lasted 0.12 s.
    const TimelineCursorSampleLane change(joined(
        {steadySamples(0, 0.99, 0.01, Kind::arrow), steadySamples(1.0, 2, 0.01, Kind::ibeam)}));
    EXPECT_EQ(debouncedCursorKind(change, true, 1.05), Kind::arrow);
    EXPECT_EQ(debouncedCursorKind(change, true, 1.13), Kind::ibeam);

    // A change right at the start has nothing older to fall back on.
    const TimelineCursorSampleLane early(joined({steadySamples(0, 0.03, 0.01, Kind::pointingHand),
                                                 steadySamples(0.04, 1, 0.01, Kind::ibeam)}));
    // The I-beam is 0.02 s old and the hand before it lasted only 0.04 s, so neither reaches 0.12
    // s. The current kind is used then.
    EXPECT_EQ(debouncedCursorKind(early, true, 0.06), Kind::ibeam);

    // Before the first sample its kind holds; an empty lane gives the arrow.
    EXPECT_EQ(debouncedCursorKind(change, true, -1), Kind::arrow);
    EXPECT_EQ(debouncedCursorKind(change, false, -1), Kind::arrow);
    EXPECT_EQ(debouncedCursorKind({}, true, 1), Kind::arrow);
}

TEST(CursorCompositeState, ClickPulseAndPress) {
    TimelineProject p = pointerProject(steadySamples(9, 11, 0.05, Kind::arrow));
    // The click at 5 s is long over in every row, so the values come from the one at 10 s. At 9.99
    // that one is still ahead and must not count yet.
    p.clickEvents = {TimelineClickEvent{5, 0.5, 0.5}, TimelineClickEvent{10, 0.5, 0.5}};
    p.cursorSettings.cursorScale = 1.5;
    p.cursorSettings.clickPressScale = 0.8;
    struct Row {
        const char* name;
        double t;
        double press;
        double pulse;
    };
    const Row rows[] = {
        {"at the click", 10, 1, 1},         {"press half way", 10.08, 0.5, 1 - 0.08 / 0.55},
        {"pulse half way", 10.275, 0, 0.5}, {"both over", 10.6, 0, 0},
        {"before the click", 9.99, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CursorCompositeState s = CursorCompositeState::evaluate(p, row.t);
        EXPECT_TRUE(s.isVisible);
        EXPECT_NEAR(s.clickPressProgress, row.press, 1e-9);
        EXPECT_NEAR(s.clickProgress, row.pulse, 1e-9);
        // The press shrinks the pointer toward clickPressScale: 1.5 * 0.8 = 1.2 at the click, and
        // 1.5 * 0.9 = 1.35 half way through.
        EXPECT_NEAR(s.cursorScale, 1.5 * (1 - 0.2 * row.press), 1e-9);
    }

    p.cursorSettings.clickPulseEnabled = false;
    p.cursorSettings.clickPressEnabled = false;
    // At this time both effects were running in the rows above, so the zeros come from the
    // switches.
    const CursorCompositeState off = CursorCompositeState::evaluate(p, 10.08);
    EXPECT_EQ(off.clickProgress, 0);
    EXPECT_EQ(off.clickPressProgress, 0);
    EXPECT_EQ(off.cursorScale, 1.5);
    EXPECT_FALSE(off.clickPulseEnabled);
}

TEST(CursorCompositeState, HiddenWhenIdleOrBySegment) {
    // Still everywhere except a burst of activity at 3 s.
    std::vector<TimelineCursorSample> samples = steadySamples(0, 10, 0.5, Kind::arrow, 0);
    // Index 6 at 0.5 s per sample is the burst at 3 s.
    samples[6].activity = 1;
    TimelineProject p = pointerProject(samples);
    p.cursorSettings.hideWhenIdle = true;
    p.cursorSettings.idleTimeout = 2;
    // Activity counts in both directions: 4.9 is 1.9 s after the burst and 1.1 is 1.9 s before it,
    // both inside the timeout of 2 s. Exactly 2 s after it the pointer is already hidden.
    EXPECT_TRUE(CursorCompositeState::evaluate(p, 4.9).isVisible);
    EXPECT_TRUE(CursorCompositeState::evaluate(p, 1.1).isVisible);
    EXPECT_FALSE(CursorCompositeState::evaluate(p, 5).isVisible);
    EXPECT_FALSE(CursorCompositeState::evaluate(p, 0.9).isVisible);
    p.cursorSettings.hideWhenIdle = false;
    EXPECT_TRUE(CursorCompositeState::evaluate(p, 8).isVisible);

    p.clickEvents = {TimelineClickEvent{6, 0.5, 0.5}};
    p.cursorVisibilitySegments = {TimelineCursorVisibilitySegment{Uuid::random(), 5, 7, true},
                                  TimelineCursorVisibilitySegment{Uuid::random(), 6.1, 6.3, false}};
    // Only the hiding segment covers 6.05. The click is 0.05 s old, yet a hidden pointer reports
    // no pulse or press.
    const CursorCompositeState hidden = CursorCompositeState::evaluate(p, 6.05);
    EXPECT_FALSE(hidden.isVisible);
    EXPECT_EQ(hidden.clickProgress, 0);
    EXPECT_EQ(hidden.clickPressProgress, 0);
    // The later stored segment shows it again.
    const CursorCompositeState shownAgain = CursorCompositeState::evaluate(p, 6.2);
    EXPECT_TRUE(shownAgain.isVisible);
    EXPECT_NEAR(shownAgain.clickProgress, 1 - 0.2 / 0.55, 1e-9);

    // Turning the synthetic pointer off outranks the segment that shows it at 6.2.
    p.cursorSettings.syntheticCursorEnabled = false;
    EXPECT_FALSE(CursorCompositeState::evaluate(p, 6.2).isVisible);
    EXPECT_EQ(CursorCompositeState::evaluate(p, 6.2).clickProgress, 0);
}

// A pointer outside the recorded window is held at its edge by the samples, which say so: it is
// drawn from the first sample inside on, and not at all while the sample in force is outside.
TEST(CursorCompositeState, APointerOutsideTheRecordingIsNotDrawn) {
    std::vector<TimelineCursorSample> samples = steadySamples(0, 4, 0.1, Kind::arrow);
    // Both limits lie between two samples, so rounding in the sample times cannot move one across.
    // Samples up to 1.4 and from 3.1 on are outside.
    for (auto& s : samples)
        if (s.t < 1.45 || s.t > 3.05) {
            s.x = 1;
            s.outsideCapture = true;
        }
    TimelineProject p = pointerProject(samples);
    p.clickEvents = {TimelineClickEvent{1.0, 1, 0.5}, TimelineClickEvent{2.0, 0.5, 0.5}};
    // Smoothing averages over neighbours on both sides of the boundary, but visibility must still
    // follow the single sample in force: at 1.45 that is the outside one from 1.4, although 1.5 is
    // inside.
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing);
        p.cursorSettings.cursorSmoothingEnabled = smoothing;
        const struct {
            double t;
            bool drawn;
        } cases[] = {{0, false},  {1.0, false}, {1.45, false}, {1.5, true},
                     {2.0, true}, {3.0, true},  {3.15, false}, {9, false}};
        for (const auto& c : cases)
            EXPECT_EQ(CursorCompositeState::evaluate(p, c.t).isVisible, c.drawn) << c.t;
        // Each check is 0.05 s after a click; the first falls while the pointer is outside, so its
        // pulse is dropped.
        EXPECT_EQ(CursorCompositeState::evaluate(p, 1.05).clickProgress, 0);
        EXPECT_GT(CursorCompositeState::evaluate(p, 2.05).clickProgress, 0);
    }
}

TEST(CursorCompositeState, SettingsAreCopiedAndEmptyRecordingsDrawNothing) {
    TimelineProject p = pointerProject({sample(1, 0.25, 0.75, Kind::crosshair)});
    p.cursorSettings.ringEnabled = true;
    p.cursorSettings.ringRadius = 30;
    p.cursorSettings.ringWidth = 4;
    p.cursorSettings.ringColor = {0.1, 0.2, 0.3, 0.4};
    p.cursorSettings.clickPulseMaxRadius = 70;
    p.cursorSettings.clickPulseColor = {0.5, 0.6, 0.7, 0.8};
    // This is before the only sample, which then supplies position and kind.
    const CursorCompositeState s = CursorCompositeState::evaluate(p, 0.5);
    EXPECT_TRUE(s.isVisible);
    EXPECT_EQ(s.x, 0.25);
    EXPECT_EQ(s.y, 0.75);
    EXPECT_EQ(s.kind, Kind::crosshair);
    EXPECT_TRUE(s.ringEnabled);
    EXPECT_EQ(s.ringRadius, 30);
    EXPECT_EQ(s.ringWidth, 4);
    EXPECT_EQ(s.ringColor, p.cursorSettings.ringColor);
    EXPECT_TRUE(s.clickPulseEnabled);
    EXPECT_EQ(s.clickPulseMaxRadius, 70);

    p.cursorSamples = {};
    // With no samples only the scale and the two colours are taken from the settings; everything
    // else equals a default state, even though the ring was switched on above.
    CursorCompositeState none;
    none.cursorScale = p.cursorSettings.cursorScale;
    none.ringColor = p.cursorSettings.ringColor;
    none.clickPulseColor = p.cursorSettings.clickPulseColor;
    EXPECT_EQ(CursorCompositeState::evaluate(p, 0.5), none);
}

}  // namespace cursor_composite_state_tests
}  // namespace vexelo
