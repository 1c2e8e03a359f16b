/*
 * Checks how background and webcam settings are turned into the numbers the frame compositor works
 * with, and how the canvas for a blur transition is drawn. Colours, gradient stops and wallpaper
 * settings become fixed-size float arrays, so the tests dwell on clamping, on too many or too few
 * entries and on how spare slots are filled. The webcam tests cover shape names and corner radii.
 * The canvas tests draw a plain red picture and probe single pixels around the content rectangle's
 * edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Vexelo/Export/Compositing/TimelineExporterCompositingInputs.h"

namespace vexelo {
namespace compositing_inputs_tests {

using namespace TimelineExporter;
using Float4 = FrameCompositorConfig::Float4;

TimelineGradientStop stopAt(double position, double red) {
    TimelineGradientStop stop;
    stop.position = position;
    stop.color = {red, 0, 0, 1};
    return stop;
}

// Infinities go to the nearer bound and NaN to 0. NaN needs its own handling, since std::clamp
// would hand it back unchanged.
TEST(ExportColorUniform, ComponentsClampedIntoZeroToOne) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(clampedColorUniform(1.4, -0.2, 0.5, 2), (Float4{1, 0, 0.5f, 1}));
    EXPECT_EQ(simdColor(inf, -inf, nan, 0.25), (Float4{1, 0, 0, 0.25f}));
}

TEST(ExportGradientStopUniforms, StopsKeptSortedAndPadded) {
    BackgroundCompositeState background;
    background.startColor = {0.1, 0, 0, 1};
    background.endColor = {0.9, 0, 0, 1};
    // Start and end colours take slots 0 and 1. The three spare slots repeat the last stop, both
    // its position 1 and its colour.
    GradientStopUniforms u = gradientStopUniforms(background);
    EXPECT_EQ(u.count, 2) << "no custom stops";
    EXPECT_EQ(u.positions, (std::array<float, 5>{0, 1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(u.colors[0][0], 0.1f);
    for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(u.colors[i][0], 0.9f) << i;

    // Each stop's red equals its position, so a colour parted from its position while sorting
    // would show. The cut to five comes before the sort: the first five stored are 0.9, 0.1, 0.5,
    // 0.3 and 0.7, whereas sorting first would have kept 0.0 and 0.2.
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

TEST(ExportProceduralWallpaperUniforms, FourColoursStyleAndSeed) {
    BackgroundCompositeState background;
    background.startColor = {0.3, 0.3, 0.3, 1};
    ProceduralWallpaperUniforms u = proceduralWallpaperUniforms(background);
    EXPECT_EQ(u.style, 0) << "no style";
    // Without wallpaper colours every slot falls back to the start colour.
    for (const Float4& c : u.colors) EXPECT_EQ(c, (Float4{0.3f, 0.3f, 0.3f, 1})) << "start colour";

    background.proceduralWallpaperStyle = TimelineProceduralWallpaperStyle::foldedPlanes;
    background.proceduralWallpaperSeed = 12.5;
    for (int i = 0; i < 6; ++i) {
        background.proceduralWallpaperColors.push_back({i / 10.0, 0, 0, 1});
    }
    u = proceduralWallpaperUniforms(background);
    EXPECT_EQ(u.style, 3);
    EXPECT_EQ(u.seed, 12.5f);
    EXPECT_FLOAT_EQ(u.colors[3][0], 0.3f) << "the first four of six";

    // Reds 0.0 and 0.1 remain, so the last one, 0.1, also fills slots 2 and 3.
    background.proceduralWallpaperColors.resize(2);
    u = proceduralWallpaperUniforms(background);
    EXPECT_FLOAT_EQ(u.colors[3][0], 0.1f) << "the last repeated";
}

TEST(ExportWebcamShape, NamesAndCornerRadii) {
    EXPECT_EQ(normalizedWebcamShape("circle"), "circle");
    EXPECT_EQ(normalizedWebcamShape("square"), "square");
    // Names are matched with their case; a name that is not recognised, the empty one included,
    // becomes roundedRect.
    EXPECT_EQ(normalizedWebcamShape("Circle"), "roundedRect");
    EXPECT_EQ(normalizedWebcamShape(""), "roundedRect");

    // A width of 400 doubles the radius, so 20 gives 40. The minimum of 8 applies before scaling:
    // 2 is raised to 8 and then doubled to 16. The cap applies after it: 300 at width 10 is held
    // to 5. Without a usable width the radius is not scaled.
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
        EXPECT_FLOAT_EQ(webcamCornerRadius(row.shape, row.pip, row.cornerRadius), row.radius)
            << row.name;
    }
}

// Opaque red, premultiplied BGRA.
PixelBuffer redPicture(int width, int height) {
    PixelBuffer picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x + 0] = 0;
            row[4 * x + 1] = 0;
            row[4 * x + 2] = 255;
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

// Alpha is the last of a pixel's four bytes.
int alphaAt(const PixelBuffer& picture, int x, int y) {
    return picture.row(y)[4 * x + 3];
}

TEST(ExportBlurTransitionCanvas, SourceDrawnIntoTheContentRectThenBlurred) {
    const PixelBuffer source = redPicture(64, 32);
    // Covers x 50 to 150 and y 20 to 70 of the 200 by 100 canvas, so (100, 45) is its centre.
    const CanvasRect content{50, 20, 100, 50};

    const auto sharp = makeBlurTransitionCanvas(source, 200, 100, content, 0, 0);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->width(), 200);
    EXPECT_EQ(sharp->height(), 100);
    // The canvas owns its pixels, so drawing and blurring leave the source picture untouched.
    EXPECT_FALSE(sharp->sharesPixelsWith(source));
    EXPECT_EQ(alphaAt(*sharp, 100, 45), 255) << "inside";
    EXPECT_EQ(sharp->row(45)[4 * 100 + 2], 255) << "red scaled up";
    // This also pins the origin: counted from the bottom, the content would cover rows 30 to 80
    // and this pixel would be empty.
    EXPECT_EQ(alphaAt(*sharp, 51, 21), 255) << "square corner";
    EXPECT_EQ(alphaAt(*sharp, 45, 45), 0) << "left of the content";
    EXPECT_EQ(alphaAt(*sharp, 100, 15), 0) << "above the content: top-left origin";

    const auto rounded = makeBlurTransitionCanvas(source, 200, 100, content, 20, 0);
    ASSERT_TRUE(rounded);
    // The corner's arc is centred on (70, 40). The pixel lies 19 from it in both directions, about
    // 27 away and so beyond the radius of 20.
    EXPECT_EQ(alphaAt(*rounded, 51, 21), 0) << "clipped by the rounded corner";
    EXPECT_EQ(alphaAt(*rounded, 100, 45), 255);

    const auto blurred = makeBlurTransitionCanvas(source, 200, 100, content, 0, 6);
    ASSERT_TRUE(blurred);
    // x = 47 lies three pixels left of the content and is empty without blur. The centre is at
    // least 25 pixels from every edge, so it stays almost opaque.
    EXPECT_GT(alphaAt(*blurred, 47, 45), 0) << "spread past the edge";
    EXPECT_LT(alphaAt(*blurred, 50, 45), 255) << "edge softened";
    EXPECT_GT(alphaAt(*blurred, 100, 45), 250) << "the middle stays";
    EXPECT_EQ(alphaAt(*blurred, 0, 0), 0) << "far away";
}

TEST(ExportBlurTransitionCanvas, NothingWithoutAPicture) {
    const PixelBuffer source = redPicture(8, 8);
    // A zero canvas size or an empty source gives no canvas at all, whereas non-finite geometry
    // still gives one of the requested size.
    EXPECT_FALSE(makeBlurTransitionCanvas(source, 0, 10, {0, 0, 8, 8}, 0, 2));
    EXPECT_FALSE(makeBlurTransitionCanvas(PixelBuffer(), 10, 10, {0, 0, 8, 8}, 0, 2));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto odd = makeBlurTransitionCanvas(source, 16, 16, {nan, 0, 8, 8}, nan, nan);
    ASSERT_TRUE(odd) << "non-finite geometry draws nothing rather than failing";
    EXPECT_EQ(odd->width(), 16);
}

}  // namespace compositing_inputs_tests
}  // namespace vexelo
