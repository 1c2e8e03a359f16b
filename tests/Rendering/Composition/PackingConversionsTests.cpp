/*
 * Feeds hand-picked composite states to the packing functions and checks the float uniforms and
 * pixel lengths they return. The inputs are doubles that may be out of range, infinite or NaN, and
 * the expected values show how the conversions clamp, fall back or pad. The tests share only
 * stopAt, but within a test one state object is changed step by step, so later expectations rest
 * on the assignments above them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Rendering/Composition/FrameCompositorConfigPacking.h"

namespace vexelo {
namespace packing_conversions_tests {

using Float4 = FrameCompositorConfig::Float4;

// Red is mostly given the same value as the position, so a sorted result shows whether the colour
// moved with its stop.
TimelineGradientStop stopAt(double position, double red) {
    TimelineGradientStop stop;
    stop.position = position;
    stop.color = {red, 0, 0, 1};
    return stop;
}

TEST(PackingColorUniform, ComponentsClampedIntoZeroToOne) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(clampedColorUniform(1.4, -0.2, 0.5, 2), (Float4{1, 0, 0.5f, 1}));
    // Infinities land on the nearer bound, while NaN has none and is expected as 0.
    EXPECT_EQ(clampedColorUniform(inf, -inf, nan, 0.25), (Float4{1, 0, 0, 0.25f}));
}

TEST(PackingGradientStopUniforms, StopsKeptSortedAndPadded) {
    BackgroundCompositeState background;
    background.startColor = {0.1, 0, 0, 1};
    background.endColor = {0.9, 0, 0, 1};
    GradientStopUniforms u = gradientStopUniforms(background);
    EXPECT_EQ(u.count, 2) << "no custom stops";
    // The start and end colours take positions 0 and 1, and the three spare slots repeat the end
    // stop.
    EXPECT_EQ(u.positions, (std::array<float, 5>{0, 1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(u.colors[0][0], 0.1f);
    for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(u.colors[i][0], 0.9f) << i;

    // Seven stops for five slots: the cut comes before the sort, so 0.0 and 0.2 are dropped for
    // standing last in the list, although they would sort ahead of 0.9.
    background.gradientStops = {stopAt(0.9, 0.9), stopAt(0.1, 0.1), stopAt(0.5, 0.5),
                                stopAt(0.3, 0.3), stopAt(0.7, 0.7), stopAt(0.0, 0.0),
                                stopAt(0.2, 0.2)};
    u = gradientStopUniforms(background);
    EXPECT_EQ(u.count, 5);
    EXPECT_EQ(u.positions, (std::array<float, 5>{0.1f, 0.3f, 0.5f, 0.7f, 0.9f}))
        << "only the first five, sorted";
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(u.colors[i][0], u.positions[i]) << i;

    background.gradientStops = {stopAt(1.5, 0.4)};
    u = gradientStopUniforms(background);
    EXPECT_EQ(u.count, 2) << "one stop fills two slots";
    EXPECT_EQ(u.positions, (std::array<float, 5>{1, 1, 1, 1, 1})) << "1.5 placed at 1";
}

TEST(PackingProceduralWallpaperUniforms, FourColoursStyleAndSeed) {
    BackgroundCompositeState background;
    background.startColor = {0.3, 0.3, 0.3, 1};
    ProceduralWallpaperUniforms u = proceduralWallpaperUniforms(background);
    EXPECT_EQ(u.style, 0) << "no style";
    for (const Float4& c : u.colors) EXPECT_EQ(c, (Float4{0.3f, 0.3f, 0.3f, 1})) << "start colour";

    background.proceduralWallpaperStyle = TimelineProceduralWallpaperStyle::foldedPlanes;
    background.proceduralWallpaperSeed = 12.5;
    // Red runs from 0 to 0.5 in steps of 0.1, so the value in a slot tells which entry it came
    // from.
    for (int i = 0; i < 6; ++i) {
        background.proceduralWallpaperColors.push_back({i / 10.0, 0, 0, 1});
    }
    u = proceduralWallpaperUniforms(background);
    EXPECT_EQ(u.style, 3);
    EXPECT_EQ(u.seed, 12.5f);
    EXPECT_FLOAT_EQ(u.colors[3][0], 0.3f) << "the first four of six";

    // Only red 0 and 0.1 remain, so the fourth slot has to be filled from the second entry.
    background.proceduralWallpaperColors.resize(2);
    u = proceduralWallpaperUniforms(background);
    EXPECT_FLOAT_EQ(u.colors[3][0], 0.1f) << "the last repeated";
}

TEST(PackingWebcamShape, NamesAndCornerRadii) {
    EXPECT_EQ(normalizedWebcamShape("circle"), "circle");
    EXPECT_EQ(normalizedWebcamShape("square"), "square");
    // Matching is case sensitive, and an unknown or empty name falls back to the rounded
    // rectangle.
    EXPECT_EQ(normalizedWebcamShape("Circle"), "roundedRect");
    EXPECT_EQ(normalizedWebcamShape(""), "roundedRect");

    // The radius is raised to at least 8, scaled with the picture's width and capped at half that
    // width. At width 400 the scale is two: 20 gives 40, and 2 becomes 8 and then 16. At width 10,
    // 300 is cut to 5.
    const struct {
        const char* name;
        const char* shape;
        std::optional<CanvasRect> pip;
        double cornerRadius;
        float radius;
    } rows[] = {
        {"scaled with the width", "roundedRect", CanvasRect{0, 0, 400, 225}, 20, 40},
        {"raised to 8 first", "roundedRect", CanvasRect{0, 0, 400, 225}, 2, 16},
        {"at most half the width", "roundedRect", CanvasRect{0, 0, 10, 10}, 300, 5},
        {"no picture keeps the radius", "roundedRect", std::nullopt, 20, 20},
        {"a picture without width too", "roundedRect", CanvasRect{0, 0, 0, 0}, 20, 20},
        {"NaN counts as 8", "roundedRect", std::nullopt, std::numeric_limits<double>::quiet_NaN(),
         8},
        {"a circle has none", "circle", CanvasRect{0, 0, 400, 400}, 20, 0},
    };
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(webcamCornerRadiusPx(row.shape, row.pip, row.cornerRadius), row.radius)
            << row.name;
    }
}

TEST(PackingWebcamLengths, StrokeShadowAndBlurRadii) {
    WebcamCompositeState state;
    state.strokeWidth = 0.02;
    state.shadowRadius = -0.1;
    const CanvasRect pip{0, 0, 400, 225};
    // The stroke is a fraction of the picture's width: 0.02 of 400 is 8.
    EXPECT_FLOAT_EQ(webcamStrokeWidthPx(pip, state), 8);
    EXPECT_EQ(webcamShadowRadiusPx(pip, state), 0) << "not above 0";
    EXPECT_EQ(webcamStrokeWidthPx(std::nullopt, state), 0) << "no picture";
    state.strokeWidth = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(webcamStrokeWidthPx(pip, state), 0);

    ClipTransitionState blur;
    blur.transition.kind = TimelineClipTransitionKind::blur;
    blur.transition.intensity = 0.5;
    blur.dip = 0.8;
    // The factors simply multiply, here to 14.4.
    EXPECT_FLOAT_EQ(transitionBlurRadius(blur, 2), 0.8f * 0.5f * 18 * 2);
    blur.transition.intensity = -1;
    EXPECT_EQ(transitionBlurRadius(blur, 2), 0) << "negative intensity";
    ClipTransitionState dissolve = blur;
    // The intensity is made positive again below, so the zero radius can only come from the kind.
    dissolve.transition.kind = TimelineClipTransitionKind::dissolve;
    dissolve.transition.intensity = 1;
    EXPECT_EQ(transitionBlurRadius(dissolve, 1), 0);
    EXPECT_EQ(transitionBlurRadius(std::nullopt, 1), 0);
}

}  // namespace packing_conversions_tests
}  // namespace vexelo
