/*
 * Exercises renderOverlay end to end: annotations and visual assets go in with a time and an
 * output size, and the tests probe single pixels or drawn bounds of the buffer that comes back.
 * The cases cover when a buffer is made at all, its size, the reported drawn rectangle, the
 * stacking order, and how animations and spotlights change the picture. Plain coloured boxes and
 * solid images are used so that expected positions and colours can be worked out by hand. Most
 * tests pick a time at which linear easing makes the animation's progress a simple fraction.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>

#include "OverlayTestSupport.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace vexelo {
namespace annotation_renderer_tests {

using namespace overlay_test_support;
using AnnotationRenderer::renderOverlay;
using AnnotationRenderer::VisualAssetRenderable;
using Anchor = TimelineAnnotationAnchor;
using Kind = TimelineAnnotationAnimationKind;

// Makes the shared Qt application before each test; repeated calls reuse the first one.
class AnnotationRendererTest : public ::testing::Test {
protected:
    void SetUp() override { ensureOverlayTestApplication(); }
};

// An opaque box of 80 × 40 pixels at 1920 wide, centred on (x, y).
TimelineAnnotation box(TimelineRGBAColor colour, double x, double y, std::int64_t zOrder = 0,
                       double start = 0, double end = 10) {
    // The card has no text, so its size comes from the padding alone: 2 × 40 by 2 × 20. Its
    // corners are rounded, so probes should stay away from them.
    return placedAnnotation({emptyTitleCard(colour, 40, 20)}, x, y, Anchor::center, start, end,
                            zOrder);
}

// Makes an asset from a filled image. The frame is in fractions of the output and sets where the
// picture goes, while the image's own size matters here through its aspect ratio.
VisualAssetRenderable solidAsset(QColor colour, int width, int height, TimelineNormalizedRect frame,
                                 std::int64_t zOrder = 0, double start = 0, double end = 10) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    VisualAssetRenderable renderable;
    renderable.asset.frame = frame;
    renderable.asset.zOrder = zOrder;
    renderable.asset.startTime = start;
    renderable.asset.endTime = end;
    renderable.image = image;
    // The cast comes before the division; with integers a 50 × 100 image would give 0 and not 0.5.
    renderable.aspectRatio = static_cast<double>(width) / height;
    return renderable;
}

// Linear easing makes progress equal to elapsed time over duration, which the expected values in
// the tests below depend on.
TimelineAnnotationAnimation linear(Kind kind, double duration) {
    TimelineAnnotationAnimation a;
    a.kind = kind;
    a.duration = duration;
    a.easing = TimelineAnnotationEasing::linear;
    return a;
}

TEST_F(AnnotationRendererTest, NothingActiveOrNoPixelsMakesNoBuffer) {
    // The annotation runs from 2 to 4 and the asset from 5 to 6, which leaves a gap between them
    // in which neither is active.
    const std::vector<TimelineAnnotation> annotations = {box(rgba(1, 0, 0), 0.5, 0.5, 0, 2, 4)};
    const std::vector<VisualAssetRenderable> assets = {
        solidAsset(Qt::blue, 10, 10, {0, 0, 1, 1}, 0, 5, 6)};
    EXPECT_FALSE(renderOverlay({}, {}, 3, 1920, 1080));
    // 1.9 falls before both elements and 4.5 falls in the gap, so neither time has anything to
    // draw.
    EXPECT_FALSE(renderOverlay(annotations, assets, 1.9, 1920, 1080));
    EXPECT_FALSE(renderOverlay(annotations, assets, 4.5, 1920, 1080));
    // The annotation is active at time 3, so only the size can prevent a buffer here: a width of
    // 0.9 holds no whole pixel, and the height below is not a number.
    EXPECT_FALSE(renderOverlay(annotations, assets, 3, 0.9, 1080));
    EXPECT_FALSE(renderOverlay(annotations, assets, 3, 1920, std::nan("")));
    // Both ends are inclusive.
    EXPECT_TRUE(renderOverlay(annotations, assets, 4, 1920, 1080));
    // Time 6 is the asset's last moment, with the annotation long over, so an asset alone is
    // enough to make a buffer.
    EXPECT_TRUE(renderOverlay(annotations, assets, 6, 1920, 1080));
}

TEST_F(AnnotationRendererTest, BufferHasTheTruncatedOutputSize) {
    // Both sizes have fractions of a half or more, so rounding to nearest would show up as 642
    // wide.
    auto buffer = renderOverlay({box(rgba(1, 0, 0), 0.5, 0.5)}, {}, 1, 641.9, 360.5);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), 641);
    EXPECT_EQ(buffer->height(), 360);
}

TEST_F(AnnotationRendererTest, AnAnnotationFadedOutAtItsEndLeavesATransparentBuffer) {
    TimelineAnnotation faded = box(rgba(1, 0, 0), 0.5, 0.5, 0, 0, 5);
    // A one-second exit on an element ending at 5 runs from 4 to 5, so the fade is complete at the
    // time rendered below.
    faded.exitAnimation = linear(Kind::fade, 1);
    auto buffer = renderOverlay({faded}, {}, 5, 640, 360);
    // The end time still counts as active, so a buffer is expected even though nothing in it is
    // visible. Callers can't take a buffer as proof of visible pixels.
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(isAllTransparent(*buffer));
}

// The smallest rectangle outside which every byte is zero, found pixel by pixel.
CanvasRect bruteDrawnBounds(const PixelBuffer& buffer) {
    // Left and top start at their largest and right and bottom at zero, so the first drawn pixel
    // sets all four. Right and bottom are exclusive, one past the last drawn pixel.
    int left = buffer.width(), top = buffer.height(), right = 0, bottom = 0;
    for (int y = 0; y < buffer.height(); ++y) {
        for (int x = 0; x < buffer.width(); ++x) {
            const std::uint8_t* p = buffer.row(y) + x * 4;
            // Tests all four bytes, so a pixel with colour but no alpha counts as drawn as well.
            if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    // Any drawn pixel makes right at least 1, so 0 means none was found. Without this return the
    // width and height would come out negative.
    if (right == 0) return {};
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
            static_cast<double>(bottom - top)};
}

TEST_F(AnnotationRendererTest, DrawnRectangleIsTheBoundsOfTheDrawnPixels) {
    TimelineAnnotation faded = box(rgba(1, 0, 0), 0.5, 0.5, 0, 0, 5);
    faded.exitAnimation = linear(Kind::fade, 1);
    struct Case {
        const char* name;
        std::vector<TimelineAnnotation> annotations;
        std::vector<VisualAssetRenderable> assets;
        double time;
    };
    const std::vector<Case> cases = {
        {"one box", {box(rgba(1, 0, 0), 0.3, 0.2)}, {}, 1},
        {"two boxes apart", {box(rgba(1, 0, 0), 0.1, 0.8), box(rgba(0, 0, 1), 0.9, 0.1)}, {}, 1},
        {"asset at the frame's edges", {}, {solidAsset(Qt::blue, 50, 50, {0, 0, 1, 1})}, 1},
        {"box and asset",
         {box(rgba(0, 1, 0), 0.7, 0.6)},
         {solidAsset(Qt::red, 20, 10, {0.05, 0.1, 0.2, 0.1})},
         1},
    };
    for (const Case& row : cases) {
        // Starts from an impossible rectangle, so a render that never writes its result can't pass
        // by accident.
        CanvasRect drawn{-1, -1, -1, -1};
        auto buffer = renderOverlay(row.annotations, row.assets, row.time, 640, 360, &drawn);
        ASSERT_TRUE(buffer) << row.name;
        const CanvasRect expected = bruteDrawnBounds(*buffer);
        // Keeps a case from passing with an empty picture and an equally empty rectangle.
        EXPECT_GT(expected.width, 0) << row.name;
        EXPECT_EQ(drawn, expected) << row.name << ": " << drawn.x << ", " << drawn.y << ", "
                                   << drawn.width << ", " << drawn.height;
    }

    // The rectangle must be overwritten with an empty one when the only element has faded out, not
    // left at its old value.
    CanvasRect drawn{-1, -1, -1, -1};
    ASSERT_TRUE(renderOverlay({faded}, {}, 5, 640, 360, &drawn));
    EXPECT_EQ(drawn, CanvasRect{}) << "nothing visible was drawn";
}

TEST_F(AnnotationRendererTest, LayerOrderIsZOrderThenStartTimeThenAnnotationsFirst) {
    struct Row {
        const char* name;
        std::vector<TimelineAnnotation> annotations;
        std::vector<VisualAssetRenderable> assets;
        int expectedRed;  // red is on top when 255, green or blue when 0
    };
    // On a 1920 × 1080 frame this is x 864…1056 and y 486…594. A square picture fitted in its
    // middle still covers the pixel at (960, 540) that is probed below.
    const TimelineNormalizedRect overlap{0.45, 0.45, 0.1, 0.1};
    const Row rows[] = {
        {"higher zOrder on top, whatever the input order",
         {box(rgba(1, 0, 0), 0.5, 0.5, 2), box(rgba(0, 1, 0), 0.5, 0.5, 1)},
         {},
         255},
        {"equal zOrder: the later start on top",
         {box(rgba(1, 0, 0), 0.5, 0.5, 0, 1), box(rgba(0, 1, 0), 0.5, 0.5, 0, 0)},
         {},
         255},
        {"full tie: input order",
         {box(rgba(0, 1, 0), 0.5, 0.5), box(rgba(1, 0, 0), 0.5, 0.5)},
         {},
         255},
        {"full tie with an asset: the asset over the annotation",
         {box(rgba(1, 0, 0), 0.5, 0.5)},
         {solidAsset(Qt::blue, 10, 10, overlap)},
         0},
        {"an annotation above an asset by zOrder",
         {box(rgba(1, 0, 0), 0.5, 0.5, 1)},
         {solidAsset(Qt::blue, 10, 10, overlap)},
         255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto buffer = renderOverlay(row.annotations, row.assets, 1, 1920, 1080);
        ASSERT_TRUE(buffer);
        // Each element is centred on this pixel, so its red value tells which one was drawn last.
        EXPECT_EQ(pixelAt(*buffer, 960, 540).r, row.expectedRed);
        // An empty pixel would also have red 0, so alpha is checked to show that the asset really
        // is there in the row expecting 0.
        EXPECT_EQ(pixelAt(*buffer, 960, 540).a, 255);
    }
}

TEST_F(AnnotationRendererTest, VisualAssetIsFittedIntoItsFrame) {
    // A 2:1 picture in a square frame of a square output spans the frame's width, centred
    // vertically: x 250…750, y 375…625.
    auto buffer =
        renderOverlay({}, {solidAsset(Qt::blue, 200, 100, {0.25, 0.25, 0.5, 0.5})}, 1, 1000, 1000);
    ASSERT_TRUE(buffer);
    const QRect bounds = alphaBounds(*buffer);
    EXPECT_NEAR(bounds.left(), 250, 1);
    // QRect's right edge is the last pixel inside it, so a span ending at 750 gives 749. The
    // bottom edge works the same way.
    EXPECT_NEAR(bounds.right(), 749, 1);
    EXPECT_NEAR(bounds.top(), 375, 1);
    EXPECT_NEAR(bounds.bottom(), 624, 1);
    EXPECT_EQ(pixelAt(*buffer, 500, 500).b, 255);
}

TEST_F(AnnotationRendererTest, AnimationMovesFadesAndScalesTheElement) {
    // Half-way through a slide from one full width to the right: 960 pixels right of its place.
    TimelineAnnotation sliding = box(rgba(1, 0, 0), 0.25, 0.5);
    // The box rests at 0.25 × 1920 = 480. The expected shift at half progress is a further 480,
    // equal to 0.5 × 0.5 × 1920: slide offset, remaining progress and frame width.
    sliding.entranceAnimation = linear(Kind::slide, 1);
    sliding.entranceAnimation.slideDirection = TimelineAnimationSlideDirection::left;
    sliding.entranceAnimation.slideOffset = 0.5;
    auto slid = renderOverlay({sliding}, {}, 0.5, 1920, 1080);
    ASSERT_TRUE(slid);
    EXPECT_NEAR(alphaBounds(*slid).center().x(), 480 + 480, 1);

    TimelineAnnotation fading = box(rgba(1, 0, 0), 0.5, 0.5);
    fading.entranceAnimation = linear(Kind::fade, 1);
    auto faded = renderOverlay({fading}, {}, 0.25, 1920, 1080);
    ASSERT_TRUE(faded);
    // A quarter of the way through a linear fade, alpha is 0.25 × 255, about 64.
    EXPECT_NEAR(pixelAt(*faded, 960, 540).a, 64, 2);

    // A scale entrance at 0.5 halves the box about its anchor point.
    TimelineAnnotation scaling = box(rgba(1, 0, 0), 0.5, 0.5);
    // With this anchor the box's top left corner sits at (960, 540). Scaling must leave that
    // corner in place while 80 × 40 becomes 40 × 20; scaling about the centre would move it.
    scaling.position.anchor = Anchor::topLeft;
    scaling.entranceAnimation = linear(Kind::scale, 1);
    auto scaled = renderOverlay({scaling}, {}, 0.5, 1920, 1080);
    ASSERT_TRUE(scaled);
    const QRect bounds = alphaBounds(*scaled, 1);
    EXPECT_NEAR(bounds.left(), 960, 1);
    EXPECT_NEAR(bounds.top(), 540, 1);
    EXPECT_NEAR(bounds.width(), 40, 1);
    EXPECT_NEAR(bounds.height(), 20, 1);

    // A visual asset scales about its centre.
    VisualAssetRenderable asset = solidAsset(Qt::blue, 100, 100, {0.4, 0.4, 0.2, 0.2});
    asset.asset.entranceAnimation = linear(Kind::scale, 1);
    auto assetScaled = renderOverlay({}, {asset}, 0.5, 1000, 1000);
    ASSERT_TRUE(assetScaled);
    const QRect assetBounds = alphaBounds(*assetScaled, 1);
    // The frame covers 400…600. Halved about its centre at 500, the picture covers 450…550;
    // scaling about the corner would leave its left edge at 400.
    EXPECT_NEAR(assetBounds.left(), 450, 1);
    EXPECT_NEAR(assetBounds.width(), 100, 1);
}

TEST_F(AnnotationRendererTest, BlurSpreadsTheElementOnlyWhileItsRadiusIsAboveHalfAPixel) {
    // The 80 × 40 box spans x 920…1000; blur spreads it past that edge.
    TimelineAnnotation blurred = box(rgba(1, 0, 0), 0.5, 0.5);
    blurred.entranceAnimation = linear(Kind::blur, 1);
    auto early = renderOverlay({blurred}, {}, 0.5, 1920, 1080);  // radius 4
    ASSERT_TRUE(early);
    // This pixel lies just outside the sharp box, so any alpha here has come from the blur.
    EXPECT_GT(pixelAt(*early, 1004, 540).a, 0);
    // Just inside the edge, the blur mixes in empty pixels, so alpha drops below that of the
    // centre.
    EXPECT_LT(pixelAt(*early, 998, 540).a, pixelAt(*early, 960, 540).a);
    auto late = renderOverlay({blurred}, {}, 0.95, 1920, 1080);  // radius 0.4: drawn sharp
    ASSERT_TRUE(late);
    // The same outside pixel stays empty once the radius is too small to blur.
    EXPECT_EQ(pixelAt(*late, 1004, 540).a, 0);

    VisualAssetRenderable asset = solidAsset(Qt::blue, 100, 100, {0.4, 0.4, 0.2, 0.2});
    asset.asset.entranceAnimation = linear(Kind::blur, 1);
    auto assetEarly = renderOverlay({}, {asset}, 0.5, 1000, 1000);
    ASSERT_TRUE(assetEarly);
    // The picture's top edge is at y 400. A pixel 4 above it receives some colour, while one 20
    // above lies past the blur's reach.
    EXPECT_GT(pixelAt(*assetEarly, 500, 396).b, 0);
    EXPECT_EQ(pixelAt(*assetEarly, 500, 380).a, 0);
}

TEST_F(AnnotationRendererTest, SpotlightAboveAnAssetErasesItInsideItsHole) {
    SpotlightStyle style;
    style.dimColor = rgba(0, 0, 0);
    style.dimOpacity = 0.5;
    style.width = 0.2;
    style.height = 0.2;
    // Builds the same spotlight at a chosen layer, so the cases differ only in whether it lies
    // above or below the asset at zOrder 1.
    const auto spotlight = [&](std::int64_t zOrder) {
        return placedAnnotation({style}, 0.5, 0.5, Anchor::center, 0, 10, zOrder);
    };
    const VisualAssetRenderable asset = solidAsset(Qt::blue, 10, 10, {0, 0, 1, 1}, 1);
    auto above = renderOverlay({spotlight(2)}, {asset}, 1, 1000, 1000);
    ASSERT_TRUE(above);
    // The asset is opaque here, so zero alpha means the spotlight removed it as well as leaving
    // its own dimming out.
    EXPECT_EQ(pixelAt(*above, 500, 500).a, 0);
    // Outside the hole, half-opaque black over an opaque asset stays opaque, and only the colour
    // gets darker.
    EXPECT_EQ(pixelAt(*above, 100, 100).a, 255);
    EXPECT_LT(pixelAt(*above, 100, 100).b, 255);  // dimmed

    auto below = renderOverlay({spotlight(0)}, {asset}, 1, 1000, 1000);
    ASSERT_TRUE(below);
    // A spotlight underneath is finished before the asset is drawn, so the full-frame asset covers
    // both the hole and the dimmed area.
    EXPECT_EQ(pixelAt(*below, 500, 500).b, 255);
    EXPECT_EQ(pixelAt(*below, 100, 100).b, 255);

    // Blurred, the spotlight clears its hole only in its own picture: the asset shows there.
    TimelineAnnotation blurring = spotlight(2);
    blurring.entranceAnimation = linear(Kind::blur, 1);
    blurring.entranceAnimation.easing = TimelineAnnotationEasing::linear;
    // Half-way through the blur the spotlight is composed separately and then laid over the asset.
    // That is why the centre stays blue here, when the sharp spotlight at the same layer erased
    // it.
    auto blurred = renderOverlay({blurring}, {asset}, 0.5, 1000, 1000);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(pixelAt(*blurred, 500, 500).b, 255);
}

}  // namespace annotation_renderer_tests
}  // namespace vexelo
