// Where the preview card draws the source, the area and the webcam overlay.

#include <gtest/gtest.h>

#include "Vexelo/App/RecordingSetup/RecordingPreviewGeometry.h"

namespace vexelo {
namespace recordingpreviewgeometrytests {

// Checks the geometry of the recording preview: the content rectangle fitted into the card, the
// webcam overlay's size and centre, dragging, and the outline of a selected area. The expected
// numbers follow from a 500 x 280 card in which the content is centred. Each step builds on the
// one before: the source's ratio gives the content, the content's width gives the overlay size,
// and the two together limit where the centre may lie. This helper compares rectangles to within
// 0.001 because the table values are rounded to three decimals.
void expectRect(const CaptureSourceRect& actual, const CaptureSourceRect& expected,
                const char* name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << name;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << name;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << name;
}

TEST(RecordingPreviewGeometry, ContentRectKeepsTheSourcesRatioInsideTheCard) {
    struct Row {
        const char* name;
        std::optional<CaptureSourceRect> source;
        CaptureSourceRect content;
    };
    // The ratio is held between 1:2 and 3:1, then fitted and centred. 4:3 fills the height, 280 *
    // 4 / 3 = 373.333 wide, which leaves (500 - 373.333) / 2 = 63.333 at each side. 32:9 becomes
    // 3, so the width fills and the height is 500 / 3 = 166.667. A source with zero height takes
    // the 16/9 default, which avoids a division by zero.
    const Row rows[] = {
        {"no source: 16/9", std::nullopt, {1.111, 0, 497.778, 280}},
        {"4:3", CaptureSourceRect{0, 0, 1024, 768}, {63.333, 0, 373.333, 280}},
        {"9:16 window", CaptureSourceRect{0, 0, 720, 1280}, {171.25, 0, 157.5, 280}},
        {"32:9 clamped to 3", CaptureSourceRect{0, 0, 3200, 900}, {0, 56.667, 500, 166.667}},
        {"tall beyond 1:2 clamped", CaptureSourceRect{0, 0, 100, 1000}, {180, 0, 140, 280}},
        {"no height: 16/9", CaptureSourceRect{0, 0, 800, 0}, {1.111, 0, 497.778, 280}},
    };
    for (const Row& row : rows) {
        const RecordingPreviewGeometry g(row.source, RecordingConfig{});
        expectRect(g.contentRect(), row.content, row.name);
    }
    // The static function has a lower floor of its own, 0.1, apart from the 1:2 limit seen in the
    // table.
    expectRect(RecordingPreviewGeometry::previewContentRect(0.01),
               RecordingPreviewGeometry::previewContentRect(0.1), "below the floor counts as 0.1");
}

TEST(RecordingPreviewGeometry, OverlaySizeIsAShareOfTheContentWithin48And300) {
    RecordingConfig config;
    // 0.2 of the 497.778 wide content is 99.556, inside the limits.
    config.webcamSize = 0.2;
    EXPECT_NEAR(RecordingPreviewGeometry(std::nullopt, config).webcamOverlaySize(), 99.556, 1e-3);
    // 0.05 of 157.5 is 7.875, which is raised to 48.
    config.webcamSize = 0.05;
    EXPECT_EQ(
        RecordingPreviewGeometry(CaptureSourceRect{0, 0, 720, 1280}, config).webcamOverlaySize(),
        48);
    // 0.9 of 497.778 is 448, which is cut to 300.
    config.webcamSize = 0.9;
    EXPECT_EQ(RecordingPreviewGeometry(std::nullopt, config).webcamOverlaySize(), 300);
}

TEST(RecordingPreviewGeometry, CornerCentresByShape) {
    struct Row {
        const char* name;
        RecordingConfig::WebcamShape shape;
        RecordingConfig::WebcamPosition position;
        double x, y;
    };
    using S = RecordingConfig::WebcamShape;
    using P = RecordingConfig::WebcamPosition;
    // The overlay sits flush in its corner, so the centre is half its size from the edges: 1.111 +
    // 497.778 - 49.778 = 449.111. A circle and a square are as high as they are wide, but the
    // rounded rectangle is 16:9, 99.556 * 9 / 16 = 56 high, which puts its centre 28 from the top
    // or bottom.
    const Row rows[] = {
        {"rounded bottom right", S::roundedRect, P::bottomRight, 449.111, 252},
        {"circle bottom right", S::circle, P::bottomRight, 449.111, 230.222},
        {"square top left", S::square, P::topLeft, 50.889, 49.778},
        {"rounded top right", S::roundedRect, P::topRight, 449.111, 28},
        {"circle bottom left", S::circle, P::bottomLeft, 50.889, 230.222},
    };
    for (const Row& row : rows) {
        RecordingConfig config;
        config.webcamSize = 0.2;
        config.webcamShape = row.shape;
        config.webcamPosition = row.position;
        const RecordingPreviewPoint centre =
            RecordingPreviewGeometry(std::nullopt, config).webcamOverlayCenter();
        EXPECT_NEAR(centre.x, row.x, 1e-3) << row.name;
        EXPECT_NEAR(centre.y, row.y, 1e-3) << row.name;
    }
}

TEST(RecordingPreviewGeometry, StoredFractionsWinOnlyWhenBothAreSet) {
    RecordingConfig config;
    config.webcamSize = 0.2;
    config.webcamShape = RecordingConfig::WebcamShape::circle;
    config.webcamPositionX = 0.5;
    const RecordingPreviewGeometry corner(std::nullopt, config);
    EXPECT_NEAR(corner.webcamOverlayCenter().x, 449.111, 1e-3) << "one fraction: the corner";
    // Fractions are relative to the content, not the card: 1.111 + 0.5 * 497.778 = 250.
    config.webcamPositionY = 0.5;
    const RecordingPreviewGeometry stored(std::nullopt, config);
    EXPECT_NEAR(stored.webcamOverlayCenter().x, 250, 1e-3);
    EXPECT_NEAR(stored.webcamOverlayCenter().y, 140, 1e-3);
}

TEST(RecordingPreviewGeometry, DragStoresTheClampedCentreAndDoesNothingInFullFrame) {
    RecordingConfig config;
    config.webcamSize = 0.2;
    config.webcamShape = RecordingConfig::WebcamShape::square;
    const RecordingPreviewGeometry g(std::nullopt, config);
    const double s = g.webcamOverlaySize();
    const CaptureSourceRect& f = g.contentRect();
    // Far beyond the bottom right: the overlay stays inside, flush in the corner.
    const auto far = g.moveWebcamOverlay({2000, 2000});
    ASSERT_TRUE(far);
    // The result is a fraction of the content, the same form as webcamPositionX and
    // webcamPositionY. Here it is 1 - 49.778 / 497.778 = 0.9.
    EXPECT_NEAR(far->x, 1 - s / 2 / f.width, 1e-9);
    EXPECT_NEAR(far->y, 1 - s / 2 / f.height, 1e-9);
    const auto inside = g.moveWebcamOverlay({250, 140});
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->x, 0.5, 1e-9);
    EXPECT_NEAR(inside->y, 0.5, 1e-9);
    const auto before = g.moveWebcamOverlay({-50, -50});
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->x, s / 2 / f.width, 1e-9);

    // The geometry is built anew from the changed config. In full frame the drag returns no value,
    // so there is no position to store.
    config.webcamFullFrame = true;
    EXPECT_FALSE(RecordingPreviewGeometry(std::nullopt, config).moveWebcamOverlay({250, 140}));
}

TEST(RecordingPreviewGeometry, AnOverlayLargerThanTheContentStaysAtItsTopLeft) {
    RecordingConfig config;
    config.webcamSize = 3;  // 300 points on a 157.5-point-wide content
    config.webcamShape = RecordingConfig::WebcamShape::square;
    const RecordingPreviewGeometry g(CaptureSourceRect{0, 0, 720, 1280}, config);
    const RecordingPreviewPoint centre = g.clampWebcamOverlayCenter({400, 400});
    // The limits cross here: the smallest centre is 171.25 + 150 = 321.25 and the largest 328.75 -
    // 150 = 178.75. The smallest must win, on the y axis too, where 300 exceeds the height of 280.
    // std::clamp must not be called with crossed limits.
    EXPECT_NEAR(centre.x, 171.25 + 150, 1e-9);
    EXPECT_NEAR(centre.y, 150, 1e-9);
}

TEST(RecordingPreviewGeometry, AreaHighlightScalesTheAreaIntoTheFittedSource) {
    // A 1600 x 900 display shown in a 500 x 281.25 layer: a quarter of it, top right.
    const CaptureSourceRect quarter = RecordingPreviewGeometry::areaHighlightRect(
        {800, 0, 800, 450}, {1600, 900}, {500, 281.25}, 16.0 / 9.0);
    expectRect(quarter, {250, 0, 250, 140.625}, "top-right quarter");
    // A tiny area still gets a 1 x 1 outline; a wider layer letterboxes at the sides.
    const CaptureSourceRect tiny = RecordingPreviewGeometry::areaHighlightRect(
        {0, 0, 0.1, 0.1}, {1600, 900}, {600, 281.25}, 16.0 / 9.0);
    expectRect(tiny, {50, 0, 1, 1}, "tiny, letterboxed");
}

}  // namespace recordingpreviewgeometrytests
}  // namespace vexelo
