/*
 * Checks the welcome hero's timeline and the mock screen drawn around it by calling plain
 * functions with fixed numbers, with no window or event loop. A frame's time goes through
 * heroPhase to a phase on a 9 s loop, and heroValues turns that phase into zoom, pointer, reticle,
 * ping and vignette. The later tests cover the still frame, the reticle's corner marks, and the
 * token tint, glow and blink helpers. The tests share no mutable state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/App/Onboarding/WelcomeHeroAnimation.h"

namespace vexelo {
namespace welcomeheroanimationtests {

// Wide enough to absorb the 1e-7 by which some phases below stop short of a segment's end.
constexpr double tolerance = 1e-4;

// Exact equality, so outside the loop heroValues must return the default values themselves, not
// results computed close to them.
bool isRest(const HeroAnimationValues& v) {
    return v == HeroAnimationValues{};
}

TEST(WelcomeHeroTimeline, KeyMomentsOfTheLoop) {
    struct Row {
        const char* name;
        double phase;
        double scale;
        double pointerX;
        double pointerY;
        double reticle;
        double ping;
        double vignette;
        HeroTarget target;
    };
    // A boundary phase belongs to the segment it starts: 4.4999999 still has target A, 4.5 already
    // has B. That is why segment ends are sampled just below the boundary. At 1.38 the focus is
    // 0.18 s old, so ping and vignette are 0.18 / 0.45 = 0.4 and the spring gives a zoom of about
    // 1.56.
    const Row rows[] = {
        {"starts at rest", 0, 1, 0.5, 0.55, 0, 0, 0, HeroTarget::targetA},
        {"the zoom starts from exactly 1", 1.2, 1, 0.17, 0.755, 0, 0, 0, HeroTarget::targetA},
        {"reticle shown after 0.18", 1.38,
         1.0 + 0.72 * std::clamp(1 - std::cos(2 * M_PI * 0.18 / 1.1) * std::exp(-5.2 * 0.18 / 1.1),
                                 0.0, 1.0),
         0.17, 0.755, 1, 0.4, 0.4, HeroTarget::targetA},
        {"ring finished 0.45 in", 1.65, 1.72, 0.17, 0.755, 1, 1, 1, HeroTarget::targetA},
        {"hold begins at 1.72 without smoothing", 2.3, 1.72, 0.17, 0.755, 1, 0, 1,
         HeroTarget::targetA},
        {"hold ends pushed to 1.77", 3.6999999, 1.77, 0.17, 0.755, 1, 0, 1, HeroTarget::targetA},
        {"release ends unzoomed", 4.4999999, 1, 0.17, 0.755, 0, 0, 0, HeroTarget::targetA},
        {"travel to B heads for B", 4.5, 1, 0.17, 0.755, 0, 0, 0, HeroTarget::targetB},
        {"focus B starts on B", 5.1, 1, 0.785, 0.515, 0, 0, 0, HeroTarget::targetB},
        {"the return ends where the loop starts", 8.9999999, 1, 0.5, 0.55, 0, 0, 0,
         HeroTarget::targetB},
        {"past the loop: rest", 9, 1, 0.5, 0.55, 0, 0, 0, HeroTarget::targetA},
        {"before the loop: rest", -0.5, 1, 0.5, 0.55, 0, 0, 0, HeroTarget::targetA},
    };
    for (const Row& row : rows) {
        const HeroAnimationValues v = heroValues(row.phase);
        EXPECT_NEAR(v.scale, row.scale, 1e-3) << row.name;
        EXPECT_NEAR(v.pointerX, row.pointerX, tolerance) << row.name;
        EXPECT_NEAR(v.pointerY, row.pointerY, tolerance) << row.name;
        EXPECT_NEAR(v.reticleOpacity, row.reticle, tolerance) << row.name;
        EXPECT_NEAR(v.clickPing, row.ping, tolerance) << row.name;
        EXPECT_NEAR(v.vignette, row.vignette, tolerance) << row.name;
        EXPECT_EQ(v.activeTarget, row.target) << row.name;
        // The table has no column for reticleSettle, so here it is checked only for being finite.
        EXPECT_TRUE(std::isfinite(v.scale) && std::isfinite(v.reticleSettle)) << row.name;
    }
    EXPECT_TRUE(isRest(heroValues(-0.5)));
    EXPECT_TRUE(isRest(heroValues(9)));
}

TEST(WelcomeHeroTimeline, TheSpringOvershootsAndTheReticleRingsDown) {
    // The end of a focus segment: s is about 0.9945, so the zoom is about 1.716.
    EXPECT_NEAR(heroValues(2.2999999).scale, 1.716, 1e-3);
    double highest = 0;
    // The cosine is negative from about 1.475 to 2.025, where the unclamped spring would pass 1.
    // The clamp makes that stretch flat, so steps of 0.01 meet the maximum exactly.
    for (double p = 1.2; p < 2.3; p += 0.01) highest = std::max(highest, heroValues(p).scale);
    EXPECT_NEAR(highest, 1.72, 1e-9) << "the spring's overshoot is held at 1.72";
    EXPECT_NEAR(heroValues(1.2).reticleSettle, 1.12, 1e-9);
    // At 0.42 s in, the cosine is -1 and the decay about 0.0045, which leaves the settle just
    // under 1, at about 0.99946.
    EXPECT_NEAR(heroValues(1.2 + 0.42).reticleSettle,
                1 + 0.12 * std::cos(3 * M_PI) * std::exp(-5.4), 1e-9);
    EXPECT_EQ(heroValues(2.5).reticleSettle, 1);
}

TEST(WelcomeHeroTimeline, PhaseOfAFrame) {
    EXPECT_NEAR(heroPhase(4.5, 9), 4.5, 1e-12);
    EXPECT_NEAR(heroPhase(13.5, 9), 4.5, 1e-12) << "the loop repeats";
    EXPECT_NEAR(heroPhase(9, 18), 4.5, 1e-12) << "a loop of 18 s runs every segment at half speed";
    // The length is raised to 0.1 s, which also avoids dividing by zero: 0.05 / 0.1 * 9 = 4.5.
    EXPECT_NEAR(heroPhase(0.05, 0), 4.5, 1e-9) << "no loop shorter than 0.1 s";
    EXPECT_NEAR(heroPhase(0.05, -3), 4.5, 1e-9);
    // Negative time must not wrap; -1 would otherwise become phase 8, in the middle of the loop.
    EXPECT_LT(heroPhase(-1, 9), 0) << "a frame before the start shows the rest frame";
    EXPECT_TRUE(isRest(heroValues(heroPhase(-1, 9))));
}

TEST(WelcomeHeroTimeline, TheStillFrameIsZoomedOnTheButton) {
    const HeroAnimationValues still = staticHeroValues();
    // The still has a zoom of its own, deeper than the 1.77 that the loop's hold on A reaches.
    EXPECT_EQ(still.scale, 1.85);
    EXPECT_EQ(still.anchorX, 0.17);
    EXPECT_EQ(still.anchorY, 0.755);
    EXPECT_EQ(still.pointerX, 0.17);
    EXPECT_EQ(still.reticleOpacity, 1);
    EXPECT_EQ(still.vignette, 1);
    EXPECT_EQ(still.clickPing, 0);
    EXPECT_EQ(still.activeTarget, HeroTarget::targetA);
}

TEST(WelcomeHeroTimeline, ReticleCornerMarksAreShortAndPointAtTheirCorners) {
    const double m = 40;
    // With m = 40 the marks run between 10.8 and 11.2 from a corner, so each is 0.4 long.
    const auto segments = reticleCornerSegments(100, 40, 0.27 * m, 0.28 * m);
    for (const HeroSegment& s : segments) {
        EXPECT_NEAR(std::hypot(s.x1 - s.x0, s.y1 - s.y0), 0.01 * m, 1e-9);
        // Each lies on an edge of the rectangle inset by 1.
        EXPECT_TRUE(s.x0 == 1 || s.x0 == 99 || s.y0 == 1 || s.y0 == 39);
    }
    // Top-left: from R to L off the corner, so it runs toward the corner.
    EXPECT_EQ(segments[0], (HeroSegment{1 + 0.28 * m, 1, 1 + 0.27 * m, 1}));
    // The last mark runs down the right edge from y = 27.8 to 28.2, toward the bottom-right
    // corner.
    EXPECT_EQ(segments[7], (HeroSegment{99, 39 - 0.28 * m, 99, 39 - 0.27 * m}));
}

TEST(MockRecordingScreen, FocusTintsOnlyTheTargetLinesFirstToken) {
    struct Row {
        const char* name;
        int position;
        bool lineIsTarget;
        HeroTarget active;
        bool highlighted;
    };
    const Row rows[] = {
        {"first token of line 14 on B", 0, true, HeroTarget::targetB, true},
        {"first token of line 14 while on A", 0, true, HeroTarget::targetA, false},
        {"second token of line 14", 1, true, HeroTarget::targetB, false},
        {"first token of another line", 0, false, HeroTarget::targetB, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isCodeTokenHighlighted(row.position, row.lineIsTarget, row.active),
                  row.highlighted)
            << row.name;
    EXPECT_EQ(codeTokenTint(true, 0), 0) << "no tint while the pointer travels";
    // Below the cap the tint is weaker than the amount passed in, and an amount of 2 is held at 1.
    EXPECT_NEAR(codeTokenTint(true, 0.5), 0.36, 1e-12);
    EXPECT_EQ(codeTokenTint(true, 2), 1);
    EXPECT_EQ(codeTokenTint(false, 1), 0);

    int targets = 0;
    for (const CodeLineRow& row : codeLineRows()) targets += row.isTarget;
    EXPECT_EQ(targets, 1);
    EXPECT_TRUE(codeLineRows()[2].isTarget);
    EXPECT_EQ(codeLineRows()[2].lineNumber, 14);
    EXPECT_EQ(codeLineRows()[0].lineNumber, 12);
    EXPECT_EQ(codeLineRows()[6].lineNumber, 18);
}

TEST(MockRecordingScreen, GlowsBlinkAndPulse) {
    EXPECT_EQ(callToActionGlowOpacity(true, 0), 0) << "on the button, unfocused";
    EXPECT_EQ(callToActionGlowOpacity(false, 0), 0.1) << "on the code";
    EXPECT_NEAR(callToActionGlowOpacity(true, 1), 0.38, 1e-12);
    // The caret has two levels and drops to 0.06 after 0.53 s, by 0.55 s at the latest.
    EXPECT_EQ(codeCaretBlink(0.53), 1);
    EXPECT_EQ(codeCaretBlink(0.55), 0.06);
    EXPECT_EQ(codeCaretBlink(900.2), 1) << "taken from the clock, the same for every caret";
    EXPECT_NEAR(recordingDotOpacity(0), 0.35, 1e-12);
    EXPECT_NEAR(recordingDotOpacity(1), 1, 1e-12);
}

}  // namespace welcomeheroanimationtests
}  // namespace vexelo
