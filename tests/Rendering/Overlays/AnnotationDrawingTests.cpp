/*
 * Renders single annotations through AnnotationRenderer and checks the pixels: where the drawn box
 * lies, and which colour and alpha sit at chosen points. A test fills in a style, places it by
 * fractions of the frame's size and an anchor, and reads the buffer back with alphaBounds and
 * pixelAt. In the default 1920 × 1080 frame, paddings and font sizes equal pixels; other widths
 * scale them by width / 1920. Text, lines and backgrounds often get different pure colours, so
 * that one channel tells them apart.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

#include "OverlayTestSupport.h"
#include "Vexelo/Rendering/Overlays/AnnotationDrawing.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace vexelo {
namespace annotation_drawing_tests {

using namespace overlay_test_support;
using Anchor = TimelineAnnotationAnchor;

class AnnotationDrawing : public ::testing::Test {
protected:
    void SetUp() override { ensureOverlayTestApplication(); }

    // A missing overlay is recorded as a failure, and a 1 × 1 buffer is returned so that the empty
    // optional is not read.
    static PixelBuffer render(const TimelineAnnotation& annotation, double width = 1920,
                              double height = 1080) {
        std::optional<PixelBuffer> buffer =
            AnnotationRenderer::renderOverlay({annotation}, {}, 1, width, height);
        EXPECT_TRUE(buffer.has_value());
        return buffer ? *buffer : PixelBuffer(1, 1);
    }

    static PixelBuffer renderCentred(TimelineAnnotationKind kind, double width = 1920,
                                     double height = 1080) {
        return render(placedAnnotation(std::move(kind), 0.5, 0.5, Anchor::center), width, height);
    }

    // Line heights as the drawing measures them, on a device like the overlay's.
    static double lineHeight(const QFont& font) {
        // 2835 dots per metre is 72 dots per inch, where one point is one pixel. Measuring against
        // such a device keeps the screen's own resolution out of the expected heights.
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(2835);
        device.setDotsPerMeterY(2835);
        QFontMetricsF metrics(font, &device);
        return metrics.ascent() + metrics.descent();
    }
};

// One pixel of slack on each value takes in boxes whose edges fall inside a pixel, such as one
// 26.67 pixels wide.
void expectBox(const QRect& bounds, double left, double top, double width, double height) {
    EXPECT_NEAR(bounds.left(), left, 1);
    EXPECT_NEAR(bounds.top(), top, 1);
    EXPECT_NEAR(bounds.width(), width, 1);
    EXPECT_NEAR(bounds.height(), height, 1);
}

TEST_F(AnnotationDrawing, TitleCardPaddingFollowsTheOverlayScaleAtEveryWidth) {
    struct Row {
        const char* name;
        double width;
        double paddingH;
        double paddingV;
        double boxWidth;
        double boxHeight;
    };
    // With no text the box is just twice the padding, scaled by width / 1920. At 1280 that is 20 ×
    // 2/3 = 13.33 by 8 × 2/3 = 5.33, so a minimum padding in pixels would show up in the last row.
    const Row rows[] = {
        {"reference width", 1920, 40, 20, 80, 40},
        {"4K doubles", 3840, 40, 20, 160, 80},
        {"a third at 640", 640, 40, 20, 80.0 / 3, 40.0 / 3},
        {"no floor in pixels at 1280", 1280, 10, 4, 40.0 / 3, 16.0 / 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double height = row.width * 9 / 16;
        PixelBuffer buffer = renderCentred(
            {emptyTitleCard(rgba(1, 0, 0), row.paddingH, row.paddingV)}, row.width, height);
        expectBox(alphaBounds(buffer), row.width / 2 - row.boxWidth / 2,
                  height / 2 - row.boxHeight / 2, row.boxWidth, row.boxHeight);
    }
}

TEST_F(AnnotationDrawing, AnchorNamesThePointOfTheBoxOnThePosition) {
    struct Row {
        Anchor anchor;
        double ux;
        double uy;
    };
    const Row rows[] = {
        {Anchor::topLeft, 0, 0},    {Anchor::top, 0.5, 0},      {Anchor::topRight, 1, 0},
        {Anchor::left, 0, 0.5},     {Anchor::center, 0.5, 0.5}, {Anchor::right, 1, 0.5},
        {Anchor::bottomLeft, 0, 1}, {Anchor::bottom, 0.5, 1},   {Anchor::bottomRight, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.anchor));
        PixelBuffer buffer = render(
            placedAnnotation({emptyTitleCard(rgba(1, 0, 0), 40, 20)}, 0.25, 0.5, row.anchor));
        // The position is (0.25 × 1920, 0.5 × 1080) = (480, 540), and the box moves back from it
        // by the anchor's share of its size: topRight puts the left edge at 480 - 80 = 400 and the
        // top at 540.
        expectBox(alphaBounds(buffer), 480 - row.ux * 80, 540 - row.uy * 40, 80, 40);
    }
    // In the bottom-right corner of the frame.
    PixelBuffer corner = render(
        placedAnnotation({emptyTitleCard(rgba(1, 0, 0), 40, 20)}, 1, 1, Anchor::bottomRight));
    expectBox(alphaBounds(corner), 1840, 1040, 80, 40);
}

TEST_F(AnnotationDrawing, TitleCardFillsItsBackgroundAtItsOpacityAndDrawsItsText) {
    TitleCardStyle style = emptyTitleCard(rgba(1, 0, 0), 20, 10);
    style.backgroundOpacity = 0.5;
    style.text = "Release notes";
    style.textColor = rgba(0, 1, 0);
    style.fontSize = 40;
    PixelBuffer buffer = renderCentred({style});
    const QRect box = alphaBounds(buffer, 100);
    EXPECT_GT(box.width(), 2 * 20 + 100);
    // Two vertical paddings of 10 plus one line of text.
    EXPECT_NEAR(box.height(),
                20 + lineHeight(AnnotationRenderer::makeFont("", style.fontWeight, 40)), 1);
    // Padding: background only, premultiplied red at half opacity.
    const Pixel padding = pixelAt(buffer, box.left() + 10, box.center().y());
    // 0.5 × 255 = 127.5, and red is multiplied by alpha, so both read about 128. Ten pixels in is
    // half of the horizontal padding, clear of any glyph.
    EXPECT_NEAR(padding.r, 128, 2);
    EXPECT_NEAR(padding.a, 128, 2);
    EXPECT_EQ(padding.g, 0);
    // The background has no green, so strong green can only come from the glyphs. The low bar of
    // 50 pixels leaves room for differences in font and smoothing.
    int green = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) green += pixelAt(buffer, x, y).g > 200;
    EXPECT_GT(green, 50);
}

TEST_F(AnnotationDrawing, LowerThirdAccentBarAndSubtitle) {
    LowerThirdStyle style;
    style.title = "Ada Lovelace";
    style.fontFamily = "DejaVu Sans";
    style.titleFontSize = 32;
    style.subtitleFontSize = 20;
    style.textColor = rgba(1, 1, 1);
    style.accentColor = rgba(0, 0, 1);
    style.backgroundColor = rgba(1, 0, 0);
    style.backgroundOpacity = 1;
    const double titleHeight = lineHeight(
        AnnotationRenderer::makeFont(style.fontFamily, style.fontWeight, style.titleFontSize));
    // The subtitle is expected in regular weight whatever weight the title has, so the two heights
    // are measured with separate fonts.
    const double subtitleHeight = lineHeight(AnnotationRenderer::makeFont(
        style.fontFamily, TimelineAnnotationFontWeight::regular, style.subtitleFontSize));

    const PixelBuffer plain = render(placedAnnotation({style}, 0.1, 0.8, Anchor::topLeft));
    const QRect plainBox = alphaBounds(plain);
    EXPECT_NEAR(plainBox.left(), 192, 1);
    EXPECT_NEAR(plainBox.top(), 864, 1);
    EXPECT_NEAR(plainBox.height(), 20 + titleHeight, 1);

    style.subtitle = "Analyst";
    const PixelBuffer withSubtitle = render(placedAnnotation({style}, 0.1, 0.8, Anchor::topLeft));
    const QRect box = alphaBounds(withSubtitle);
    // 20 pixels of vertical padding in all, the two lines, and 3 pixels between them. Without a
    // subtitle, as above, neither its line nor the gap is added.
    EXPECT_NEAR(box.height(), 20 + titleHeight + 3 + subtitleHeight, 1);

    // The 4-pixel bar on the left edge, inset 4 pixels top and bottom; the gap after it.
    const Pixel bar = pixelAt(withSubtitle, box.left() + 2, box.center().y());
    EXPECT_EQ(bar.b, 255);
    EXPECT_EQ(bar.r, 0);
    const Pixel aboveBar = pixelAt(withSubtitle, box.left() + 2, box.top() + 2);
    EXPECT_EQ(aboveBar.b, 0);
    const Pixel gap = pixelAt(withSubtitle, box.left() + 8, box.center().y());
    EXPECT_EQ(gap.r, 255);
    EXPECT_EQ(gap.b, 0);
}

TEST_F(AnnotationDrawing, CalloutPointerRunsFromTheBoxOutlineToItsTarget) {
    CalloutStyle style;
    style.fontSize = 20;
    style.textColor = rgba(1, 1, 1);
    style.backgroundColor = rgba(1, 0, 0);
    style.backgroundOpacity = 1;
    style.arrowTargetX = 0.8;
    style.arrowTargetY = 0.5;
    style.lineWidth = 6;
    style.lineColor = rgba(0, 0, 1);
    PixelBuffer opaque = render(placedAnnotation({style}, 0.3, 0.5, Anchor::center));
    // The line runs along y 540 from the box around x 576 to the target at 0.8 × 1920 = 1536. It
    // is 6 pixels wide, so y 552 is well off it, and x 1530 and 1545 lie just before and just past
    // its end.
    EXPECT_EQ(pixelAt(opaque, 1200, 540).b, 255);
    EXPECT_EQ(pixelAt(opaque, 1200, 552).a, 0);
    EXPECT_EQ(pixelAt(opaque, 1530, 540).b, 255);
    EXPECT_EQ(pixelAt(opaque, 1545, 540).a, 0);  // no arrow head past the target
    // Without text the box is 2 × 12 pixels square around (576, 540); the line starts at its
    // outline, so a translucent box shows no line through it either.
    const QPoint insideBox(586, 540);
    // The box spans x 564 to 588 and y 528 to 552. This point is two pixels inside its right edge
    // and on the pointer's path, where a line begun at the centre and drawn over the box would
    // show.
    EXPECT_EQ(pixelAt(opaque, insideBox.x(), insideBox.y()).r, 255);
    EXPECT_EQ(pixelAt(opaque, insideBox.x(), insideBox.y()).b, 0);
    EXPECT_EQ(pixelAt(opaque, 576, 530).r, 255);
    EXPECT_EQ(pixelAt(opaque, 576, 555).a, 0);
    style.backgroundOpacity = 0.5;
    PixelBuffer translucent = render(placedAnnotation({style}, 0.3, 0.5, Anchor::center));
    EXPECT_EQ(pixelAt(translucent, insideBox.x(), insideBox.y()).b, 0);
    EXPECT_EQ(pixelAt(translucent, 576, 540).b, 0);
    EXPECT_EQ(pixelAt(translucent, 592, 540).b, 255);
    EXPECT_EQ(pixelAt(translucent, 1200, 540).b, 255);

    // With text under a translucent box, the line stays off every pixel of the box.
    style.text = "Look here";
    style.textColor = rgba(1, 1, 0);
    const TimelineAnnotation labelled = placedAnnotation({style}, 0.3, 0.5, Anchor::center);
    // The text's width depends on the font, so the box is asked for instead of worked out by hand.
    const QRectF box = AnnotationRenderer::annotationBox(labelled, 1920, 1080);
    const PixelBuffer withText = render(labelled);
    // Yellow text on red has no blue, so blue here could only be the line. The outermost pixels
    // are left out because they may be partly covered.
    for (int x = int(box.left()) + 1; x < int(box.right()) - 1; ++x)
        EXPECT_LT(pixelAt(withText, x, 540).b, 40) << x;
    EXPECT_EQ(pixelAt(withText, int(box.right()) + 4, 540).b, 255);
}

TEST_F(AnnotationDrawing, CodeSnippetKeepsItsOwnLinesUnwrappedAndShowsAtMostFive) {
    CodeSnippetStyle style;
    style.fontFamily = "DejaVu Sans Mono";
    style.fontSize = 20;
    style.textColor = rgba(1, 1, 1);
    style.backgroundColor = rgba(0.1, 0.1, 0.1);
    style.backgroundOpacity = 1;
    style.paddingH = 16;
    style.paddingV = 10;
    // A long line is not wrapped: the box takes the line's whole width.
    std::string longLine;
    for (int i = 0; i < 20; ++i) longLine += "token ";
    style.code = "a = 1";
    const QRect oneLine = alphaBounds(renderCentred({style}));
    style.code = longLine;
    const QRect wide = alphaBounds(renderCentred({style}));
    EXPECT_GT(wide.width(), 600 + 2 * 16);
    EXPECT_NEAR(wide.height(), oneLine.height(), 1);

    // No newline follows the last line, and the single digit holds for counts up to 9. The lines
    // are equally long, so five and eight can be compared by width.
    auto lines = [](int count) {
        std::string code;
        for (int i = 0; i < count; ++i)
            code += (i ? "\n" : "") + std::string("line ") + char('1' + i);
        return code;
    };
    style.code = lines(2);
    const QRect two = alphaBounds(renderCentred({style}));
    style.code = lines(5);
    const QRect five = alphaBounds(renderCentred({style}));
    style.code = lines(8);
    const QRect eight = alphaBounds(renderCentred({style}));
    // Taking off the 2 × 10 pixels of padding leaves the text's height, about twice that of one
    // line. Five lines must then beat two by more than two further lines, a loose bound for the
    // three that are added.
    EXPECT_NEAR(two.height() - 20, 2 * (oneLine.height() - 20), 6);
    EXPECT_GT(five.height(), two.height() + 2 * (oneLine.height() - 20));
    // Eight lines are cut to five.
    EXPECT_EQ(eight.height(), five.height());
    EXPECT_EQ(eight.width(), five.width());
}

TEST_F(AnnotationDrawing, TitleCardsAndCalloutsDrawTheirOwnLineBreaksUpToTwoLines) {
    TitleCardStyle title;
    title.fontSize = 40;
    title.textColor = rgba(1, 1, 1);
    title.backgroundColor = rgba(0, 0, 0);
    title.backgroundOpacity = 1;
    CalloutStyle callout;
    callout.fontSize = 30;
    callout.textColor = rgba(1, 1, 1);
    callout.backgroundColor = rgba(0, 0, 0);
    callout.backgroundOpacity = 1;
    // Without a line width no pointer is drawn, so the alpha bounds are those of the box alone.
    callout.lineWidth = 0;
    auto boxOf = [&](const std::string& text, bool isTitle) {
        if (isTitle) {
            title.text = text;
            return alphaBounds(renderCentred({title}));
        }
        callout.text = text;
        return alphaBounds(renderCentred({callout}));
    };
    for (bool isTitle : {true, false}) {
        SCOPED_TRACE(isTitle ? "title card" : "callout");
        const QRect one = boxOf("Build and run", isTitle);
        const QRect joined = boxOf("Build and run then ship it", isTitle);
        const QRect broken = boxOf("Build and run\nthen ship it", isTitle);
        const QRect three = boxOf("Build and run\nthen ship it\nand more", isTitle);
        // The break makes a second line: as wide as the wider line, not the joined text.
        EXPECT_LT(broken.width(), joined.width() - 20);
        EXPECT_GT(broken.height(), one.height() + 20);
        // A third line is not shown.
        EXPECT_EQ(three.height(), broken.height());
        EXPECT_EQ(three.width(), broken.width());
    }
}

TEST_F(AnnotationDrawing, StepCounterIsACircleWithItsNumberInWhite) {
    StepCounterStyle style;
    style.stepNumber = 12;
    style.numberFontSize = 28;
    style.fontSize = 18;
    style.textColor = rgba(1, 1, 1);
    style.accentColor = rgba(0, 0, 1);
    style.backgroundColor = rgba(1, 0, 0);  // takes no part
    style.backgroundOpacity = 1;
    PixelBuffer buffer = renderCentred({style});
    const QRect circle = alphaBounds(buffer);
    EXPECT_NEAR(circle.width(), circle.height(), 1);
    EXPECT_GT(circle.width(), 20 + 28 * 0.6);
    EXPECT_NEAR(circle.center().x(), 960, 1);
    EXPECT_NEAR(circle.center().y(), 540, 1);
    // Round, not square: the bounding square's corner is empty.
    EXPECT_EQ(pixelAt(buffer, circle.left() + 1, circle.top() + 1).a, 0);
    // Four pixels in at mid-height is inside the disc but short of the number. Red here would mean
    // that the background colour had been used.
    const Pixel rim = pixelAt(buffer, circle.left() + 4, circle.center().y());
    EXPECT_EQ(rim.b, 255);
    EXPECT_EQ(rim.r, 0);
    int white = 0;
    for (int y = circle.top(); y <= circle.bottom(); ++y)
        for (int x = circle.left(); x <= circle.right(); ++x) {
            const Pixel p = pixelAt(buffer, x, y);
            white += p.r > 200 && p.g > 200;
        }
    EXPECT_GT(white, 20);

    // A label adds its height and the gap under the circle.
    style.label = "Open settings";
    const QRect group = alphaBounds(renderCentred({style}), 1);
    EXPECT_GT(group.height(), circle.height() + 4);
    // The circle and its label are centred as one group, so the circle itself moves up to make
    // room.
    EXPECT_NEAR(group.center().y(), 540, 1);
}

class SpotlightDrawing : public AnnotationDrawing {
protected:
    // Each call gives a fresh style, which a test alters for its own case. Width and height are
    // fractions of the frame: 480 × 270 pixels at 1920 × 1080.
    static SpotlightStyle spotlight() {
        SpotlightStyle style;
        style.shape = TimelineSpotlightShape::roundedRect;
        style.dimColor = rgba(0, 0, 0);
        style.dimOpacity = 0.6;
        style.width = 0.25;
        style.height = 0.25;
        return style;
    }
};

TEST_F(SpotlightDrawing, DimsTheFrameAndClearsItsHole) {
    // The hole spans x 720…1200, y 405…675.
    PixelBuffer hard = renderCentred({spotlight()});
    // Outside the hole the alpha is 0.6 × 255 = 153. x 715 and 725 stand five pixels on either
    // side of the edge at 720, so without feathering the change is complete between them.
    EXPECT_EQ(pixelAt(hard, 100, 100).a, 153);
    EXPECT_EQ(pixelAt(hard, 715, 540).a, 153);
    EXPECT_EQ(pixelAt(hard, 725, 540).a, 0);
    EXPECT_EQ(pixelAt(hard, 960, 540).a, 0);

    SpotlightStyle feathered = spotlight();
    feathered.feather = 0.05;
    PixelBuffer soft = renderCentred({feathered});
    EXPECT_GT(pixelAt(soft, 725, 540).a, 0);
    EXPECT_EQ(pixelAt(soft, 960, 540).a, 0);
    EXPECT_EQ(pixelAt(soft, 100, 100).a, 153);

    SpotlightStyle undimmed = feathered;
    undimmed.dimOpacity = 0;
    // `render` still demands an overlay here, so zero opacity has to give an empty picture, not a
    // missing one.
    EXPECT_TRUE(isAllTransparent(renderCentred({undimmed})));
}

TEST_F(SpotlightDrawing, HoleShapes) {
    // On a square frame a square hole of corner radius 0.5 is a circle, like the ellipse.
    SpotlightStyle circle = spotlight();
    circle.cornerRadius = 0.5;
    SpotlightStyle ellipse = spotlight();
    ellipse.shape = TimelineSpotlightShape::ellipse;
    for (const SpotlightStyle& style : {circle, ellipse}) {
        // The hole spans 375 to 625 both ways. (380, 500) is 120 pixels from the centre, inside
        // the radius of 125, while (380, 380) is 120 × √2 ≈ 170 away.
        PixelBuffer buffer = renderCentred({style}, 1000, 1000);
        EXPECT_EQ(pixelAt(buffer, 500, 500).a, 0);
        EXPECT_EQ(pixelAt(buffer, 380, 500).a, 0);
        EXPECT_EQ(pixelAt(buffer, 380, 380).a, 153);  // inside the square, outside the circle
    }
    SpotlightStyle square = spotlight();
    // With the default corner radius the same point is clear, which shows that the rounding above
    // caused the dimming there.
    EXPECT_EQ(pixelAt(renderCentred({square}, 1000, 1000), 380, 380).a, 0);
}

TEST_F(SpotlightDrawing, OutlineStrokesTheHoleEdge) {
    SpotlightStyle style = spotlight();
    style.strokeEnabled = true;
    style.strokeColor = rgba(1, 1, 0);
    style.strokeOpacity = 1;
    style.strokeWidth = 0.01;  // 10.8 pixels
    PixelBuffer buffer = renderCentred({style});
    const Pixel edge = pixelAt(buffer, 720, 540);
    EXPECT_EQ(edge.r, 255);
    EXPECT_EQ(edge.g, 255);
    // A 10.8-pixel stroke centred on x 720 ends near 725, and one drawn wholly inside would end
    // near 731, so x 740 is open hole either way.
    EXPECT_EQ(pixelAt(buffer, 740, 540).a, 0);
    style.strokeOpacity = 0;
    // The black dimming has no green, so green at the edge could only be the outline.
    EXPECT_EQ(pixelAt(renderCentred({style}), 720, 540).g, 0);
}

}  // namespace annotation_drawing_tests
}  // namespace vexelo
