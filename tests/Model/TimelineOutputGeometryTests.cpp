/*
 * Checks the arithmetic that turns project settings into sizes and rectangles: output aspect,
 * render size, padded content, shadow, webcam picture and zoom region. Several tests change one
 * field at a time on the same object, so later steps depend on the state left by earlier ones. Two
 * vertical directions meet here: webcam frames measure y up from the bottom, while corner centres
 * measure it down from the top.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"

namespace vexelo {
namespace {

TEST(TimelineOutputGeometry, OutputAspectRatio) {
    struct Row {
        const char* name;
        TimelineOutputAspectPreset preset;
        double source;
        std::optional<int> w, h;
        double expected;
    };
    using P = TimelineOutputAspectPreset;
    // Ratios are held between 0.1 and 10: custom 1:20 is 0.05 and comes out as 0.1. A custom pair
    // with a zero or missing side forms no ratio, so the source's 1.5 is used.
    const Row rows[] = {
        {"source below range", P::source, 0.05, {}, {}, 0.1},
        {"source above range", P::source, 25, {}, {}, 10},
        {"16:9", P::ratio16x9, 1, {}, {}, 1.7777777777777777},
        {"9:16", P::ratio9x16, 1, {}, {}, 0.5625},
        {"custom 21:9", P::custom, 1, 21, 9, 2.3333333333333335},
        {"custom 1:20 clamps", P::custom, 1, 1, 20, 0.1},
        {"custom zero width falls back", P::custom, 1.5, 0, 9, 1.5},
        {"custom missing height falls back", P::custom, 1.5, 16, std::nullopt, 1.5},
    };
    for (const Row& r : rows) {
        TimelineProject p;
        p.outputAspectPreset = r.preset;
        p.sourceAspectRatio = r.source;
        p.customOutputAspectWidth = r.w;
        p.customOutputAspectHeight = r.h;
        EXPECT_DOUBLE_EQ(p.outputAspectRatio(), r.expected) << r.name;
    }
}

TEST(TimelineOutputGeometry, ExportRenderSize) {
    using R = TimelineExportResolutionPreset;
    TimelineProject p;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    p.exportSettings.resolutionPreset = R::aspect1080p;
    EXPECT_EQ(p.exportRenderSize(std::nullopt), (CanvasSize{1920, 1080}));
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio9x16;
    EXPECT_EQ(p.exportRenderSize(std::nullopt), (CanvasSize{1080, 1920}));
    // A fixed preset ignores the 9:16 aspect still set from above, whereas aspect1080p turned with
    // it.
    p.exportSettings.resolutionPreset = R::fixed1280x720;
    EXPECT_EQ(p.exportRenderSize(std::nullopt), (CanvasSize{1280, 720}));
    p.exportSettings.resolutionPreset = R::custom;
    // Width 10 is raised to 16. The absent height also becomes 16 and is not worked out from 9:16,
    // which would give about 17.8.
    p.exportSettings.customWidth = 10;
    EXPECT_EQ(p.exportRenderSize(std::nullopt), (CanvasSize{16, 16}));

    p.exportSettings.resolutionPreset = R::source;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    // The source ratio of 1.25 is narrower than 16:9, so the height of 800 stays and the width
    // grows to 800 * 16 / 9.
    CanvasSize s = p.exportRenderSize(CanvasSize{1000, 800});
    EXPECT_DOUBLE_EQ(s.width, 1422.2222222222222);
    EXPECT_DOUBLE_EQ(s.height, 800);
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio1x1;
    EXPECT_EQ(p.exportRenderSize(std::nullopt), (CanvasSize{1080, 1080}));
    // A source with a zero side counts as no source size.
    EXPECT_EQ(p.exportRenderSize(CanvasSize{0, 800}), (CanvasSize{1080, 1080}));
}

TEST(TimelineOutputGeometry, FitsAndFrames) {
    EXPECT_EQ(aspectFitSize(1920, 1080, 1), (CanvasSize{1080, 1080}));
    EXPECT_EQ(aspectFitSize(0.5, 0.5, 1), (CanvasSize{1, 1}));
    EXPECT_EQ(aspectFitSize(1000, 1000, 50), aspectFitSize(1000, 1000, 10));

    TimelineBackgroundSettings bg = TimelineBackgroundSettings::defaultValue();
    bg.isEnabled = true;
    bg.padding = 0.08;
    // 0.08 of the 1080 height is 86.4, which leaves 1080 - 2 * 86.4 = 907.2; at 16:9 that is
    // 1612.8 wide, centred with 153.6 on either side.
    CanvasRect f = bg.contentFrame(1920, 1080, 16.0 / 9.0);
    EXPECT_NEAR(f.x, 153.6, 1e-9);
    EXPECT_NEAR(f.y, 86.4, 1e-9);
    EXPECT_NEAR(f.width, 1612.8, 1e-9);
    EXPECT_NEAR(f.height, 907.2, 1e-9);
    bg.padding = 0.5;
    TimelineBackgroundSettings capped = bg;
    capped.padding = 0.24;
    EXPECT_EQ(bg.contentFrame(1920, 1080, 16.0 / 9.0), capped.contentFrame(1920, 1080, 16.0 / 9.0));
    bg.isEnabled = false;
    EXPECT_EQ(bg.contentFrame(1920, 1080, 16.0 / 9.0), (CanvasRect{0, 0, 1920, 1080}));

    bg.isEnabled = true;
    bg.shadowAngle = 90;
    bg.shadowDistance = 0.5;
    // An angle of 90 points straight right. The full distance is 64.8, or 0.06 of 1080, so 0.5
    // gives 32.4; distances outside 0 to 1 are held to that range.
    CanvasPoint o = bg.shadowOffset(1920, 1080);
    EXPECT_NEAR(o.x, 32.4, 1e-9);
    EXPECT_NEAR(o.y, 0, 1e-9);
    bg.shadowDistance = 2;
    CanvasPoint full = bg.shadowOffset(1920, 1080);
    EXPECT_NEAR(full.x, 64.8, 1e-9);
    bg.shadowDistance = -1;
    EXPECT_EQ(bg.shadowOffset(1920, 1080), (CanvasPoint{0, 0}));

    CanvasRect a{0, 0, 10, 10}, b{10, 20, 30, 40};
    EXPECT_EQ(interpolateRect(a, b, -1), a);
    EXPECT_EQ(interpolateRect(a, b, 2), b);
    EXPECT_EQ(interpolateRect(a, b, 0.5), (CanvasRect{5, 10, 20, 25}));
}

TEST(TimelineOutputGeometry, WebcamPictureInPicture) {
    WebcamCompositeState s;
    s.size = 0.2;
    s.shape = "circle";
    s.position = "bottomRight";
    // The width is 0.2 * 1920 = 384, and x is 1920 - 384 - 20 = 1516. A bottom corner has y = 20
    // because y grows upwards.
    EXPECT_EQ(s.pipFrame(1920, 1080), (CanvasRect{1516, 20, 384, 384}));
    s.shape = "roundedRect";
    EXPECT_DOUBLE_EQ(s.pipFrame(1920, 1080).height, 216);
    s.size = 0.01;
    // A size of 0.01 is raised to 0.08 of the canvas width.
    EXPECT_DOUBLE_EQ(s.pipFrame(1920, 1080).width, 153.6);
    s.isFullFrame = true;
    EXPECT_EQ(s.pipFrame(1920, 1080), (CanvasRect{0, 0, 1920, 1080}));

    CanvasPoint c = webcamCornerCenter(RecordingWebcamPosition::topLeft, 0.2, 16.0 / 9.0, 0.03);
    EXPECT_NEAR(c.x, 0.13, 1e-12);
    // The 0.03 margin is 0.03 * 16 / 9 = 0.0533 of the height; adding half the picture's height,
    // 0.1, gives 0.1533.
    EXPECT_NEAR(c.y, 0.15333333333333332, 1e-12);
    CanvasPoint tall = webcamCornerCenter(RecordingWebcamPosition::topLeft, 0.2, 9.0 / 16.0, 0.03);
    // On a tall canvas the size refers to the longer side: 0.2 of the height is 0.3556 of the
    // width.
    EXPECT_NEAR((tall.x - 0.03) * 2, 0.35555555555555557, 1e-12);

    EXPECT_EQ(webcamCornerRadius("circle", 50, CanvasRect{0, 0, 400, 400}), 100);
    EXPECT_EQ(webcamCornerRadius("roundedRect", 300, CanvasRect{0, 0, 400, 225}), 200);
    EXPECT_EQ(webcamCornerRadius("square", 50, CanvasRect{0, 0, 400, 400}), 0);
}

// A picture placed at a corner's centre and the same corner by name land on the same side.
TEST(TimelineOutputGeometry, CustomCentreAndNamedCornerAgree) {
    for (auto corner : allCases<RecordingWebcamPosition>()) {
        WebcamCompositeState named;
        named.size = 0.2;
        named.shape = "roundedRect";
        named.position = std::string(rawValue(corner));
        CanvasPoint centre = webcamCornerCenter(corner, 0.2, 16.0 / 9.0, 0.03);
        WebcamCompositeState custom = named;
        custom.customX = centre.x;
        custom.customY = centre.y;
        CanvasRect a = named.pipFrame(1920, 1080), b = custom.pipFrame(1920, 1080);
        // Only the sides are compared, since the distances differ: a named corner keeps 20 pixels
        // from the edge, the computed centre 0.03 of the width.
        bool namedTop = a.y + a.height / 2 > 540, customTop = b.y + b.height / 2 > 540;
        bool namedLeft = a.x + a.width / 2 < 960, customLeft = b.x + b.width / 2 < 960;
        EXPECT_EQ(namedTop, customTop) << rawValue(corner);
        EXPECT_EQ(namedLeft, customLeft) << rawValue(corner);
    }
}

TEST(TimelineOutputGeometry, ZoomRegionRect) {
    // Zoom 2 shows half of each side. Centred on 0.9 the window would start at 0.65 and run past
    // 1, so it moves back to 0.5; vertically, -0.15 becomes 0.
    EXPECT_EQ(zoomRegionRect(0.9, 0.1, 2), (TimelineNormalizedRect{0.5, 0, 0.5, 0.5}));
    // Zoom 20 would give 0.05, but the width stops at 0.08.
    EXPECT_DOUBLE_EQ(zoomRegionRect(0.5, 0.5, 20).width, 0.08);
    EXPECT_EQ(zoomRegionRect(0.5, 0.5, 0.5), (TimelineNormalizedRect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace vexelo
