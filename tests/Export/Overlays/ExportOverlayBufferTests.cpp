/*
 * Renders annotations, pictures, keystrokes and the watermark into small frames and probes the
 * pixels. Overlay tests build a project, render it at one time and compare the drawn bounds with
 * the expected layout and with the area the renderer reports. A missing buffer means that nothing
 * shows at that time. Watermark tests draw straight onto an opaque black frame instead, so any lit
 * pixel belongs to the watermark. The fixtures start the Qt application first, since text drawing
 * needs its fonts.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>

#include "ExportOverlaysTestSupport.h"
#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"
#include "Vexelo/Export/Overlays/TimelineKeyboardOverlayLayout.h"
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

namespace vexelo {
namespace export_overlay_buffer_tests {

using namespace export_overlays_test_support;
using TimelineExporter::CachedVisualAssetImage;
using TimelineExporter::drawWatermark;
using TimelineExporter::renderOverlayBuffer;
using Images = TimelineExporter::VisualAssetImages;

constexpr int frameWidth = 640;
constexpr int frameHeight = 360;

// A red box of 80 × 40 reference pixels centred on the frame, shown from `start` to `end`.
TimelineAnnotation redBox(double start, double end) {
    // The size comes from the padding on both sides: 2 * 40 across and 2 * 20 down. Pure opaque
    // red is what isRed looks for.
    TitleCardStyle style;
    style.fontSize = 20;
    style.backgroundColor = {1, 0, 0, 1};
    style.backgroundOpacity = 1;
    style.paddingH = 40;
    style.paddingV = 20;
    TimelineAnnotation a;
    a.kind = {style};
    a.position = {0.5, 0.5, TimelineAnnotationAnchor::center};
    a.startTime = start;
    a.endTime = end;
    return a;
}

QImage solid(QColor colour) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TimelineVisualAsset placed(Uuid assetID, TimelineNormalizedRect frame) {
    TimelineVisualAsset asset;
    asset.id = Uuid::random();
    asset.assetID = assetID;
    asset.startTime = 0;
    asset.endTime = 10;
    asset.frame = frame;
    return asset;
}

TimelineProject projectWithAnnotation(double start, double end) {
    TimelineProject project;
    project.annotations = TimelineAnnotationLane({redBox(start, end)});
    return project;
}

// Replaces whatever keystrokes the project had with one at `t`, and turns the overlay on at full
// opacity so that its pixels are easy to find.
void showKeystroke(TimelineProject& project, double t) {
    project.keystrokeEvents =
        RecordedLane<TimelineKeystrokeEvent>({keystroke(t, "\u2318S", 1, true)});
    project.keyboardOverlaySettings.isEnabled = true;
    project.keyboardOverlaySettings.opacity = 1;
}

bool isRed(const Bgra& p) {
    return p.r > 200 && p.g < 30 && p.b < 30 && p.a > 200;
}

// Any alpha counts, so bounds found with this include faint, smoothed edges.
bool drawnPixel(const Bgra& p) {
    return p.a > 0;
}

// The keystroke container as rows of the top-down frame.
QRectF keystrokeContainer(const TimelineProject& project, double time, bool subtitleVisible) {
    const auto presentation = TimelineKeyboardOverlayPresentation::evaluate(project, time);
    const CanvasRect c = TimelineKeyboardOverlayLayout::make(*presentation, subtitleVisible,
                                                             frameWidth, frameHeight, 1)
                             .containerRect;
    // The layout measures y upwards from the bottom edge, while buffer rows count down from the
    // top. A container with y 28 therefore ends at row 360 - 28 = 332.
    return QRectF(c.x, frameHeight - c.y - c.height, c.width, c.height);
}

class ExportOverlayBufferTest : public ::testing::Test {
protected:
    void SetUp() override { ensureExportOverlaysTestApplication(); }

    // Passes no canvas, so each call draws on a buffer of its own. The kept canvas test uses this
    // as its reference.
    std::optional<PixelBuffer> render(const TimelineProject& project, bool overlaysVisible,
                                      double time, bool burnsInSubtitles = false,
                                      CanvasRect* drawn = nullptr, const Images& images = {}) {
        return renderOverlayBuffer(project, images, overlaysVisible, burnsInSubtitles, frameWidth,
                                   frameHeight, time, drawn);
    }
};

TEST_F(ExportOverlayBufferTest, NothingShowingGivesNoBuffer) {
    TimelineProject project = projectWithAnnotation(1, 3);
    EXPECT_FALSE(render(project, true, 0.5));
    // The annotation is active at 2, so here it is the hidden overlays flag that leaves nothing to
    // draw.
    EXPECT_FALSE(render(project, false, 2));
    // The overlay on, but its last key long gone.
    showKeystroke(project, 0);
    EXPECT_FALSE(render(project, false, 2));
}

TEST_F(ExportOverlayBufferTest, AnnotationsShowFromStartToEndInclusive) {
    const TimelineProject project = projectWithAnnotation(1, 3);
    for (const double t : {1.0, 2.0, 3.0}) {
        CanvasRect drawn;
        const auto buffer = render(project, true, t, false, &drawn);
        ASSERT_TRUE(buffer) << t;
        EXPECT_TRUE(isRed(pixelAt(*buffer, frameWidth / 2, frameHeight / 2))) << t;
        const QRect red = boundsOf(*buffer, isRed);
        // The reported area may be larger than the drawing but must not cut any of it off.
        EXPECT_TRUE(QRectF(drawn.x, drawn.y, drawn.width, drawn.height).contains(QRectF(red)));
    }
    EXPECT_FALSE(render(project, true, 3.0001));
    EXPECT_FALSE(render(projectWithAnnotation(2.5, 3), true, 2));
}

TEST_F(ExportOverlayBufferTest, OnlyTheKeystrokeOverlayDrawsOnAClearBuffer) {
    TimelineProject project;
    showKeystroke(project, 1);
    CanvasRect drawn;
    const auto buffer = render(project, true, 1.2, false, &drawn);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), frameWidth);
    EXPECT_EQ(buffer->height(), frameHeight);
    const QRect all = boundsOf(*buffer, drawnPixel);
    const QRectF container = keystrokeContainer(project, 1.2, false);
    EXPECT_NEAR(all.left(), container.left(), 1);
    // QRect::right() and bottom() name the last pixel inside, so 1 is added to compare them with
    // the container's outer edges.
    EXPECT_NEAR(all.right() + 1, container.right(), 1);
    EXPECT_NEAR(all.top(), container.top(), 1);
    EXPECT_NEAR(all.bottom() + 1, container.bottom(), 1);
    EXPECT_TRUE(QRectF(drawn.x, drawn.y, drawn.width, drawn.height).contains(QRectF(all)));
    // Keeps the reported area tight: reporting the whole 640-pixel width would satisfy the
    // containment check above but fail here.
    EXPECT_LT(drawn.width, container.width() + 4);
}

// Runs a sequence of unlike frames through one canvas and compares each with a fresh render, byte
// for byte. Pixels left over from an earlier step, or a change the canvas failed to notice, would
// show up as a difference.
TEST_F(ExportOverlayBufferTest, AKeptCanvasDrawsEachFrameAsAFreshBufferWould) {
    TimelineProject both = projectWithAnnotation(0, 10);
    showKeystroke(both, 1);
    TimelineProject corner = projectWithAnnotation(0, 10);
    TimelineAnnotation moved = corner.annotations[0];
    moved.position = {0.15, 0.2, TimelineAnnotationAnchor::center};
    corner.annotations = TimelineAnnotationLane({moved});
    // The same place, another colour: nothing but the pixels tells it from `corner`.
    TimelineProject recoloured = corner;
    TimelineAnnotation blue = moved;
    std::get<TitleCardStyle>(blue.kind.value).backgroundColor = {0, 0, 1, 1};
    recoloured.annotations = TimelineAnnotationLane({blue});
    TimelineProject fading = projectWithAnnotation(1, 10);
    TimelineAnnotation faded = fading.annotations[0];
    // The entrance runs from 1 to 2, so 1.3 and 1.6 fall inside the fade and need different pixels
    // although the project is the same, while 2.5 and 3.5 come after it.
    faded.entranceAnimation = {TimelineAnnotationAnimationKind::fade, 1.0};
    fading.annotations = TimelineAnnotationLane({faded});
    TimelineProject otherKey = both;
    otherKey.keystrokeEvents =
        RecordedLane<TimelineKeystrokeEvent>({keystroke(1, "\u2318Z", 6, true)});
    TimelineProject keysOnly;
    showKeystroke(keysOnly, 1);
    const TimelineProject nothing;
    struct Step {
        const char* name;
        // A reference, so the projects above must outlive the table.
        const TimelineProject& project;
        double time;
    };
    // The order matters, because each step starts from what the previous one left on the canvas: a
    // change of key, place or colour, an overlay that goes away, an empty frame and the return
    // from it.
    const Step steps[] = {
        {"annotation and keys", both, 1.2}, {"the same again", both, 1.3},
        {"another key", otherKey, 1.3},     {"annotation elsewhere", corner, 1.2},
        {"recoloured", recoloured, 1.2},    {"keys only", keysOnly, 1.2},
        {"nothing showing", nothing, 1.2},  {"keys only after nothing", keysOnly, 1.2},
        {"annotation again", both, 1.2},    {"fading in", fading, 1.3},
        {"further in", fading, 1.6},        {"settled", fading, 2.5},
        {"settled later", fading, 3.5},
    };
    // Declared outside the loop so that its contents carry over from step to step.
    TimelineExporter::ExportOverlayCanvas canvas;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        CanvasRect keptDrawn, freshDrawn;
        const auto kept = renderOverlayBuffer(step.project, {}, true, false, frameWidth,
                                              frameHeight, step.time, &keptDrawn, &canvas);
        const auto fresh = render(step.project, true, step.time, false, &freshDrawn);
        ASSERT_EQ(kept.has_value(), fresh.has_value());
        // The step with nothing showing has no pixels to compare; both renders agreeing on that
        // was checked just above.
        if (!fresh) continue;
        EXPECT_TRUE(sameBytes(*kept, *fresh));
        EXPECT_EQ(keptDrawn, freshDrawn);
    }

    // A buffer still held elsewhere is never drawn over.
    const auto held =
        renderOverlayBuffer(both, {}, true, false, frameWidth, frameHeight, 1.2, nullptr, &canvas);
    ASSERT_TRUE(held);
    // A clone is needed here: comparing the held buffer with itself would pass whatever was drawn
    // into it.
    const PixelBuffer before = held->clone();
    // Draws a different picture on the same canvas while `held` is still alive, which has to leave
    // the held pixels as they were.
    renderOverlayBuffer(corner, {}, true, false, frameWidth, frameHeight, 1.2, nullptr, &canvas);
    EXPECT_TRUE(sameBytes(*held, before));
}

TEST_F(ExportOverlayBufferTest, AHiddenOverlaysTrackStillShowsKeystrokes) {
    TimelineProject project = projectWithAnnotation(0, 5);
    showKeystroke(project, 1);
    const auto hidden = render(project, false, 1.2);
    ASSERT_TRUE(hidden);
    // The flag removes the red box but not the keystroke, so something is still drawn.
    EXPECT_TRUE(boundsOf(*hidden, isRed).isNull());
    EXPECT_FALSE(boundsOf(*hidden, drawnPixel).isNull());

    const auto shown = render(project, true, 1.2);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(isRed(pixelAt(*shown, frameWidth / 2, frameHeight / 2)));
    // The keystroke overlay lies over the annotations' buffer.
    const QRectF container = keystrokeContainer(project, 1.2, false);
    EXPECT_EQ(pixelAt(*shown, static_cast<int>(container.center().x()),
                      static_cast<int>(container.top()) + 4),
              pixelAt(*hidden, static_cast<int>(container.center().x()),
                      static_cast<int>(container.top()) + 4));
}

TEST_F(ExportOverlayBufferTest, AssetsWithoutADecodedPictureAreLeftOut) {
    const Uuid decoded = Uuid::random();
    const Uuid missing = Uuid::random();
    TimelineProject project;
    project.visualAssets = TimelineVisualAssetLane(
        {placed(decoded, {0, 0, 0.25, 0.25}), placed(missing, {0.5, 0.5, 0.25, 0.25})});
    const Images images = {{decoded, CachedVisualAssetImage{solid(Qt::blue), 1}}};
    const auto buffer = render(project, true, 1, false, nullptr, images);
    ASSERT_TRUE(buffer);
    // A quarter of 640 × 360 is 160 × 90, so (80, 45) is the middle of the first picture. Bgra
    // lists blue first, which makes this value opaque blue.
    EXPECT_EQ(pixelAt(*buffer, 80, 45), (Bgra{255, 0, 0, 255}));
    // The asset without a picture would start at x = 320, so nothing may be drawn from there on.
    EXPECT_TRUE(boundsOf(*buffer, drawnPixel).right() < frameWidth / 2);

    // With no picture at all nothing is active.
    project.visualAssets = TimelineVisualAssetLane({placed(missing, {0, 0, 1, 1})});
    EXPECT_FALSE(render(project, true, 1, false, nullptr, images));
}

TEST_F(ExportOverlayBufferTest, ABurntInCaptionLiftsABottomKeystrokeOverlay) {
    TimelineProject project;
    showKeystroke(project, 1);
    project.subtitleSegments = TimelineSubtitleLane({{Uuid::random(), 0.5, 2, "Caption"}});
    // Gives the row just below the last drawn one, which is the container's bottom edge. A missing
    // buffer gives -1, so the comparison fails as well instead of reading an empty optional.
    const auto containerTop = [&](bool burnsIn, double time) {
        const auto buffer = render(project, false, time, burnsIn);
        EXPECT_TRUE(buffer);
        return buffer ? boundsOf(*buffer, drawnPixel).bottom() + 1 : -1;
    };
    // Bottom edge: max(28, 0.07 H) without a caption, max(64, 0.17 H) above one.
    EXPECT_NEAR(frameHeight - containerTop(false, 1.2), 28, 1);
    // The lowest drawn pixel is the keystroke container's, so the caption takes up room here
    // without being drawn into this buffer.
    EXPECT_NEAR(frameHeight - containerTop(true, 1.2), 64, 1);
    // This caption starts at 1.3, so at 1.2 it must not lift the overlay yet, even with burning in
    // turned on.
    project.subtitleSegments = TimelineSubtitleLane({{Uuid::random(), 1.3, 2, "Later"}});
    EXPECT_NEAR(frameHeight - containerTop(true, 1.2), 28, 1);
}

// The scale is the shorter side divided by 720 and never below 1: 1080 / 720 = 1.5 in either
// orientation, while 360 / 720 = 0.5 is raised to 1. An empty 0 × 0 frame also gives 1.
TEST(ExportOverlayBaseScaleTest, FollowsTheShorterSideFromSevenHundredTwenty) {
    const struct {
        int width, height;
        double scale;
    } rows[] = {{1280, 720, 1}, {1920, 1080, 1.5}, {3840, 2160, 3}, {1080, 1920, 1.5},
                {640, 360, 1},  {1, 1, 1},         {0, 0, 1}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(TimelineExporter::keyboardOverlayBaseScale(row.width, row.height),
                         row.scale)
            << row.width << "x" << row.height;
}

class WatermarkTest : public ::testing::Test {
protected:
    void SetUp() override { ensureExportOverlaysTestApplication(); }

    static PixelBuffer drawn(const TimelineWatermarkSettings& settings, int width = 1920,
                             int height = 1080) {
        PixelBuffer frame(width, height);
        fill(frame, {0, 0, 0, 255});
        // The picture is a 20 × 20 square, but the last argument, 2, sets the drawn shape to 2:1.
        drawWatermark(frame, settings, solid(Qt::white), width, height, 2);
        return frame;
    }
};

TEST_F(WatermarkTest, OpacityAndSwitchDecideWhetherItDraws) {
    TimelineWatermarkSettings settings;
    settings.isEnabled = true;
    settings.frame = {0.1, 0.1, 0.2, 0.1};
    const auto isLit = [](const Bgra& p) { return p.r > 0; };

    // An opacity this close to zero counts as off, and so does NaN below.
    settings.opacity = 0.0005;
    EXPECT_TRUE(boundsOf(drawn(settings), isLit).isNull());
    settings.opacity = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(boundsOf(drawn(settings), isLit).isNull());
    // An opacity that would draw, so the blank result comes from the switch alone.
    settings.opacity = 1.5;
    settings.isEnabled = false;
    EXPECT_TRUE(boundsOf(drawn(settings), isLit).isNull());

    settings.isEnabled = true;
    const PixelBuffer full = drawn(settings);
    // The box covers x 192 to 576 and y 108 to 216, so this is its centre. The opacity is still
    // 1.5 and acts as 1, giving full white.
    EXPECT_EQ(pixelAt(full, 384, 162), (Bgra{255, 255, 255, 255}));
    settings.opacity = 0.5;
    // Half of white over black is 127.5, hence the tolerance of 1.
    EXPECT_NEAR(pixelAt(drawn(settings), 384, 162).r, 128, 1);
}

// The area it reports holds every pixel it drew; nothing drawn, nothing reported.
TEST_F(WatermarkTest, TheReportedAreaHoldsEveryPixelDrawn) {
    TimelineWatermarkSettings settings;
    settings.isEnabled = true;
    settings.opacity = 0.7;
    // The second box falls on fractional pixels, and the third runs past the right and bottom
    // edges, since 0.9 + 0.3 = 1.2.
    for (const TimelineNormalizedRect box : {TimelineNormalizedRect{0.1, 0.1, 0.2, 0.1},
                                             TimelineNormalizedRect{0.71, 0.83, 0.25, 0.13},
                                             TimelineNormalizedRect{0.9, 0.9, 0.3, 0.3}}) {
        settings.frame = box;
        PixelBuffer frame(640, 360);
        fill(frame, {0, 0, 0, 255});
        const CanvasRect reported = drawWatermark(frame, settings, solid(Qt::white), 640, 360, 2);
        const QRect lit = boundsOf(frame, [](const Bgra& p) { return p.r > 0; });
        ASSERT_FALSE(lit.isNull());
        EXPECT_LE(reported.x, lit.left());
        EXPECT_LE(reported.y, lit.top());
        EXPECT_GE(reported.x + reported.width, lit.right() + 1);
        EXPECT_GE(reported.y + reported.height, lit.bottom() + 1);
        // The reported area has to stay under a quarter of the frame, so reporting the whole frame
        // would not pass.
        EXPECT_LT(reported.width * reported.height, 640 * 360 / 4.0);
    }
    settings.isEnabled = false;
    PixelBuffer frame(64, 36);
    const CanvasRect none = drawWatermark(frame, settings, solid(Qt::white), 64, 36, 2);
    // An empty area is one without a positive width or height; its position doesn't matter.
    EXPECT_FALSE(none.width > 0 && none.height > 0);
}

TEST_F(WatermarkTest, TheFrameIsMeasuredFromTheTopEdge) {
    TimelineWatermarkSettings settings;
    settings.isEnabled = true;
    settings.opacity = 1;
    // A 2:1 picture in a frame of 0.2 × 0.1 of 1920 × 1080 (384 × 108 pixels) is narrower than
    // the frame, so it fills the frame's height and is centred across it.
    settings.frame = {0.6, 0.05, 0.2, 0.1};
    const QRect lit = boundsOf(drawn(settings), [](const Bgra& p) { return p.r > 128; });
    // 0.05 * 1080 = 54 from the top, and 108 rows more end at 162. Measured from the bottom edge,
    // the top row would be 918.
    EXPECT_EQ(lit.top(), 54);
    EXPECT_EQ(lit.bottom() + 1, 162);
    // The height of 108 times the ratio 2 gives 216, centred at 0.6 + 0.2 / 2 = 0.7 of the width.
    EXPECT_EQ(lit.width(), 216);
    EXPECT_NEAR((lit.left() + lit.right() + 1) / 2.0, 0.7 * 1920, 1);

    // A NaN in the box makes the whole watermark disappear instead of being drawn at some odd
    // place.
    settings.frame = {std::numeric_limits<double>::quiet_NaN(), 0, 0.2, 0.1};
    EXPECT_TRUE(boundsOf(drawn(settings), [](const Bgra& p) { return p.r > 0; }).isNull());
}

}  // namespace export_overlay_buffer_tests
}  // namespace vexelo
