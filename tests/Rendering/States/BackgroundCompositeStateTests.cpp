/*
 * Checks how BackgroundCompositeState::evaluate turns a project's background settings and a time
 * in seconds into the values for one frame. Each test starts from settingsIn, changes the fields
 * it is about, wraps the result with projectWith and compares the evaluated state. Together they
 * fix which mode supplies the colours, when wallpaper parameters are passed on, how the animation
 * phase loops and how out-of-range or non-finite numbers are brought into range. Nothing is shared
 * between tests, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/BackgroundCompositeState.h"

namespace vexelo {
namespace background_composite_state_tests {

using Mode = TimelineBackgroundMode;

TimelineProject projectWith(const TimelineBackgroundSettings& settings) {
    TimelineProject project;
    project.backgroundSettings = settings;
    return project;
}

// Gives the solid colour, the gradient ends and the stops different colours, so a test can tell
// which of them a result came from.
TimelineBackgroundSettings settingsIn(Mode mode) {
    TimelineBackgroundSettings s = TimelineBackgroundSettings::defaultValue();
    s.mode = mode;
    s.solidColor = {0.1, 0.2, 0.3, 1};
    s.gradientStart = {1, 0, 0, 1};
    s.gradientEnd = {0, 0, 1, 1};
    // Stored out of order on purpose: the outer stops by position are 0.2 (green) and 0.9
    // (yellow), while the last one stored is 0.5 (cyan). Code that took the first and last stored
    // stops would report the wrong end colour.
    s.gradientStops = {{Uuid::random(), {0, 1, 0, 1}, 0.2},
                       {Uuid::random(), {1, 1, 0, 1}, 0.9},
                       {Uuid::random(), {0, 1, 1, 1}, 0.5}};
    return s;
}

// Both gradient modes take their key colours from the outermost stops, not from gradientStart and
// gradientEnd. Image and wallpaper report those two fields instead, and the stops are passed on in
// every mode listed.
TEST(BackgroundCompositeState, KeyColoursFollowTheMode) {
    const struct {
        const char* name;
        Mode mode;
        Mode reported;
        TimelineRGBAColor start, end;
    } rows[] = {
        {"gradient uses the outer stops",
         Mode::gradient,
         Mode::gradient,
         {0, 1, 0, 1},
         {1, 1, 0, 1}},
        {"animated gradient keeps its mode and the outer stops",
         Mode::animatedGradient,
         Mode::animatedGradient,
         {0, 1, 0, 1},
         {1, 1, 0, 1}},
        {"colour repeats the solid colour",
         Mode::color,
         Mode::color,
         {0.1, 0.2, 0.3, 1},
         {0.1, 0.2, 0.3, 1}},
        {"image keeps the gradient ends", Mode::image, Mode::image, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {"wallpaper keeps the gradient ends",
         Mode::wallpaper,
         Mode::wallpaper,
         {1, 0, 0, 1},
         {0, 0, 1, 1}},
    };
    for (const auto& row : rows) {
        auto s = settingsIn(row.mode);
        // Set for every row, to show that the wallpaper's flag does not start an animation in the
        // other modes.
        s.proceduralWallpaperAnimated = true;
        const auto state = BackgroundCompositeState::evaluate(projectWith(s), 10);
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(state.isEnabled);
        EXPECT_EQ(state.mode, row.reported);
        EXPECT_EQ(state.startColor, row.start);
        EXPECT_EQ(state.endColor, row.end);
        EXPECT_EQ(state.gradientStops.size(), 3u);
        // Only a wallpaper and the animated gradient (at 10 s, a whole cycle) animate.
        if (row.mode != Mode::wallpaper) {
            EXPECT_EQ(state.animationPhase, 0);
        }
    }
}

// The preset id alone decides here, since every row stores the same style, seed, colours and
// animation flag. "custom" and the empty id count as procedural.
TEST(BackgroundCompositeState, OnlyProceduralWallpapersCarryTheirParameters) {
    const struct {
        const char* id;
        bool procedural;
    } rows[] = {{"minimal-sky-mesh", true}, {"minimal-coral-blobs", true},
                {"custom", true},           {"", true},
                {"abstract-ripple", false}, {"nature-forest-fog", false}};
    for (const auto& row : rows) {
        auto s = settingsIn(Mode::wallpaper);
        s.wallpaperPresetID = row.id;
        s.proceduralWallpaperStyle = TimelineProceduralWallpaperStyle::wavyBands;
        s.proceduralWallpaperSeed = 37;
        // A single colour with components outside 0 to 1 tests two rules at once: clamping, where
        // 2 becomes 1 and -1 becomes 0, and filling the list up to four entries by repetition.
        s.proceduralWallpaperColors = {{2, 0.5, -1, 1}};
        s.proceduralWallpaperAnimated = true;
        const auto state = BackgroundCompositeState::evaluate(projectWith(s), 22.5);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(state.wallpaperPresetID, row.id);
        if (row.procedural) {
            EXPECT_EQ(state.proceduralWallpaperStyle, TimelineProceduralWallpaperStyle::wavyBands);
            EXPECT_EQ(state.proceduralWallpaperSeed, 37);
            ASSERT_EQ(state.proceduralWallpaperColors.size(), 4u);
            EXPECT_EQ(state.proceduralWallpaperColors[0], (TimelineRGBAColor{1, 0.5, 0, 1}));
            EXPECT_EQ(state.proceduralWallpaperColors[3], state.proceduralWallpaperColors[0]);
            EXPECT_TRUE(state.proceduralWallpaperAnimated);
            // 22.5 s is half of the 45 s loop at the default speed.
            EXPECT_DOUBLE_EQ(state.animationPhase, 0.5);
        } else {
            // For the other presets the stored parameters are dropped, not passed through, so the
            // style is empty and the phase stays 0 although animation was requested.
            EXPECT_FALSE(state.proceduralWallpaperStyle);
            EXPECT_EQ(state.proceduralWallpaperSeed, 0);
            EXPECT_TRUE(state.proceduralWallpaperColors.empty());
            EXPECT_FALSE(state.proceduralWallpaperAnimated);
            EXPECT_EQ(state.animationPhase, 0);
        }
    }
}

// The phase is the fractional part of t * speed / 45, with speed held to 0.1 to 2 and NaN read as
// 1. Speed 5 at 11.25 s counts as 2, giving 22.5 / 45 = 0.5; speed 0 counts as 0.1, so 225 s gives
// the same. Negative time wraps upwards, -0.25 to 0.75, and infinite time gives 0.
TEST(BackgroundCompositeState, PhaseLoopsEvery45SecondsOverTheClampedSpeed) {
    const struct {
        double speed, t, phase, usedSpeed;
    } rows[] = {
        {1, 0, 0, 1},         {1, 22.5, 0.5, 1},   {1, 45, 0, 1},         {2, 11.25, 0.5, 2},
        {2, 22.5, 0, 2},      {5, 11.25, 0.5, 2},  {0, 225, 0.5, 0.1},    {NAN, 22.5, 0.5, 1},
        {1, -11.25, 0.75, 1}, {1, INFINITY, 0, 1}, {1, 90 + 4.5, 0.1, 1},
    };
    for (const auto& row : rows) {
        auto s = settingsIn(Mode::wallpaper);
        s.proceduralWallpaperAnimated = true;
        s.proceduralWallpaperAnimationSpeed = row.speed;
        const auto state = BackgroundCompositeState::evaluate(projectWith(s), row.t);
        SCOPED_TRACE(testing::Message() << "speed " << row.speed << " t " << row.t);
        // Taking the whole loops off 94.5 / 45 = 2.1 leaves a rounding error, hence the tolerance.
        // The speed below is compared exactly.
        EXPECT_NEAR(state.animationPhase, row.phase, 1e-12);
        EXPECT_EQ(state.proceduralWallpaperAnimationSpeed, row.usedSpeed);
    }
    auto still = settingsIn(Mode::wallpaper);
    still.proceduralWallpaperAnimated = false;
    EXPECT_EQ(BackgroundCompositeState::evaluate(projectWith(still), 22.5).animationPhase, 0);
}

// The cycle is 10 s whatever the wallpaper speed: 12.5 s gives 0.25, and -2.5 s wraps to 0.75.
// Infinite and NaN times give 0, so no non-finite phase comes out.
TEST(BackgroundCompositeState, AnimatedGradientPhaseIsTheTimeInItsTenSecondCycle) {
    const struct {
        double t, phase;
    } rows[] = {{0, 0},       {2.5, 0.25},   {12.5, 0.25}, {9.75, 0.975},
                {-2.5, 0.75}, {INFINITY, 0}, {NAN, 0}};
    for (const auto& row : rows) {
        auto s = settingsIn(Mode::animatedGradient);
        // The wallpaper's loop and speed play no part.
        s.proceduralWallpaperAnimated = true;
        s.proceduralWallpaperAnimationSpeed = 2;
        SCOPED_TRACE(testing::Message() << "t " << row.t);
        EXPECT_NEAR(BackgroundCompositeState::evaluate(projectWith(s), row.t).animationPhase,
                    row.phase, 1e-12);
    }
    // An enabled background would be at phase 0.25 here; disabling it holds the phase at 0.
    auto off = settingsIn(Mode::animatedGradient);
    off.isEnabled = false;
    EXPECT_EQ(BackgroundCompositeState::evaluate(projectWith(off), 2.5).animationPhase, 0);
}

// Angles wrap into one turn, so -90 becomes 270 and 720 becomes 0, whereas the other amounts are
// cut off at their limits. Non-finite angles become 0.
TEST(BackgroundCompositeState, GeometryAndFrameAmountsAreClamped) {
    const struct {
        double angle, angleOut;
    } angles[] = {{-90, 270}, {720, 0}, {359.5, 359.5}, {NAN, 0}, {-INFINITY, 0}};
    for (const auto& row : angles) {
        auto s = settingsIn(Mode::gradient);
        s.gradientAngle = row.angle;
        EXPECT_EQ(BackgroundCompositeState::evaluate(projectWith(s), 0).gradientAngle, row.angleOut)
            << row.angle;
    }

    auto s = settingsIn(Mode::gradient);
    s.gradientRadialCenterX = -0.2;
    s.gradientRadialCenterY = 1.7;
    s.padding = 0.5;
    s.cornerRadius = 0.3;
    s.blur = -1;
    // A NaN fails every comparison, so an ordinary clamp would let it through; it has to come out
    // as 0.
    s.shadow = NAN;
    const auto state = BackgroundCompositeState::evaluate(projectWith(s), 0);
    EXPECT_EQ(state.gradientRadialCenterX, 0);
    EXPECT_EQ(state.gradientRadialCenterY, 1);
    EXPECT_EQ(state.padding, 0.24);
    EXPECT_EQ(state.cornerRadius, 0.2);
    EXPECT_EQ(state.blur, 0);
    EXPECT_EQ(state.shadow, 0);
}

// Disabling overrides the stored wallpaper mode with opaque black and removes image, wallpaper
// parameters and frame. The settings still pass through their usual clamping and sorting.
TEST(BackgroundCompositeState, DisabledBackgroundIsBlackWithNoFrameButKeepsItsGradient) {
    auto s = settingsIn(Mode::wallpaper);
    s.isEnabled = false;
    s.gradientType = TimelineGradientType::radial;
    s.gradientAngle = -45;
    s.gradientRadialInverted = true;
    s.imageAssetPath = "media/bg.png";
    s.proceduralWallpaperAnimated = true;
    s.proceduralWallpaperAnimationSpeed = 9;
    // All four frame amounts are non-zero and within their limits, so the zero total below comes
    // from disabling and not from clamping.
    s.padding = 0.1;
    s.cornerRadius = 0.1;
    s.blur = 0.5;
    s.shadow = 0.5;
    const auto state = BackgroundCompositeState::evaluate(projectWith(s), 10);
    EXPECT_FALSE(state.isEnabled);
    EXPECT_EQ(state.mode, Mode::color);
    EXPECT_EQ(state.startColor, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(state.endColor, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_FALSE(state.imageAssetPath);
    EXPECT_FALSE(state.proceduralWallpaperStyle);
    EXPECT_TRUE(state.proceduralWallpaperColors.empty());
    EXPECT_FALSE(state.proceduralWallpaperAnimated);
    EXPECT_EQ(state.animationPhase, 0);
    EXPECT_EQ(state.padding + state.cornerRadius + state.blur + state.shadow, 0);
    // What is kept for when it is turned back on.
    EXPECT_EQ(state.gradientType, TimelineGradientType::radial);
    // -45 wrapped into one turn is 315.
    EXPECT_EQ(state.gradientAngle, 315);
    EXPECT_TRUE(state.gradientRadialInverted);
    EXPECT_EQ(state.gradientStops.size(), 3u);
    EXPECT_EQ(state.gradientStops.front().position, 0.2);  // sorted
    // settingsIn does not set a preset, so this is the id from defaultValue().
    EXPECT_EQ(state.wallpaperPresetID, "minimal-sky-mesh");
    // The stored 9 is held to the upper limit of 2 even while the background is off.
    EXPECT_EQ(state.proceduralWallpaperAnimationSpeed, 2);
}

}  // namespace background_composite_state_tests
}  // namespace vexelo
