/*
 * Renders the same annotation at different output sizes and checks that it takes up the same share
 * of the frame each time. Both tests go through drawnExtent, which renders one annotation at time
 * 1, inside the default 0 to 10 second span, and turns the bounds of its visible pixels into
 * fractions of the frame. The first test compares a small and a large render of five text kinds.
 * The second compares the box the renderer measures with the box it draws. The Qt application has
 * to exist before either renders text.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <string>

#include "OverlayTestSupport.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace vexelo {
namespace annotation_output_size_tests {

using namespace overlay_test_support;
using Anchor = TimelineAnnotationAnchor;

struct Extent {
    double width = 0;
    double height = 0;
};

// The drawn pixels of the annotation, as fractions of the output frame.
Extent drawnExtent(const TimelineAnnotation& annotation, double width, double height) {
    // The empty second list means no visual assets, so the pixels found below belong to this
    // annotation alone.
    const std::optional<PixelBuffer> buffer =
        AnnotationRenderer::renderOverlay({annotation}, {}, 1, width, height);
    // A missing buffer becomes a zero extent. Two failed renders would then compare as equal, so a
    // caller must check that at least one extent is above zero.
    if (!buffer) return {};
    // A threshold of 1 also counts faint antialiased edge pixels, which the default of 128 would
    // drop, making the box look smaller.
    const QRect bounds = alphaBounds(*buffer, 1);
    return {bounds.width() / width, bounds.height() / height};
}

TEST(AnnotationOutputSize, EveryTextKindTakesTheSameShareOfFramesOfAnySize) {
    ensureOverlayTestApplication();
    CalloutStyle callout;
    callout.text = "Note";
    callout.fontSize = 18;
    callout.fontWeight = TimelineAnnotationFontWeight::semibold;
    callout.textColor = rgba(1, 1, 1);
    callout.backgroundColor = rgba(0.1, 0.1, 0.1);
    callout.backgroundOpacity = 0.9;
    callout.cornerRadius = 10;
    callout.arrowTargetX = 0.5;
    callout.arrowTargetY = 0.5;
    callout.lineWidth = 0;
    TitleCardStyle title;
    title.text = "Setting up the project";
    title.fontSize = 20;
    title.fontWeight = TimelineAnnotationFontWeight::bold;
    title.textColor = rgba(1, 1, 1);
    title.backgroundColor = rgba(0, 0, 0);
    title.backgroundOpacity = 0.8;
    title.cornerRadius = 12;
    title.paddingH = 12;
    title.paddingV = 6;
    LowerThirdStyle lowerThird;
    lowerThird.title = "Ada Lovelace";
    lowerThird.subtitle = "Engineer";
    lowerThird.titleFontSize = 16;
    lowerThird.subtitleFontSize = 12;
    lowerThird.textColor = rgba(1, 1, 1);
    lowerThird.backgroundColor = rgba(0, 0, 0);
    lowerThird.backgroundOpacity = 0.8;
    lowerThird.accentColor = rgba(0.2, 0.5, 1);
    CodeSnippetStyle code;
    // The line break gives two lines of code, so the height comparison also covers line spacing.
    code.code = "let total = items.reduce(0, +)\nprint(total)";
    code.fontSize = 14;
    code.textColor = rgba(1, 1, 1);
    code.backgroundColor = rgba(0.1, 0.1, 0.15);
    code.backgroundOpacity = 1;
    code.cornerRadius = 8;
    code.paddingH = 16;
    code.paddingV = 12;
    StepCounterStyle step;
    step.stepNumber = 3;
    step.label = "Open settings";
    step.numberFontSize = 20;
    step.fontSize = 14;
    step.textColor = rgba(1, 1, 1);
    step.accentColor = rgba(1, 0.3, 0.2);
    const struct {
        const char* name;
        TimelineAnnotationKind kind;
    } kinds[] = {{"callout", {callout}},
                 {"title card", {title}},
                 {"lower third", {lowerThird}},
                 {"code snippet", {code}},
                 {"step counter", {step}}};
    // A preview's picture and a 4K export.
    const struct {
        double width;
        double height;
    } small{960, 540}, large{3840, 2160};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Off the arrow's target, so the pointer line stays out of the box's extent.
        const TimelineAnnotation annotation = placedAnnotation(kind.kind, 0.3, 0.3, Anchor::center);
        const Extent atSmall = drawnExtent(annotation, small.width, small.height);
        const Extent atLarge = drawnExtent(annotation, large.width, large.height);
        // At 3840 pixels, 0.02 is about 77 pixels. This stops the comparison from passing when
        // neither size drew anything.
        ASSERT_GT(atLarge.width, 0.02);
        // Within two pixels of the small frame, and 3% for the text's rounding to whole pixels.
        EXPECT_NEAR(atSmall.width, atLarge.width, 2 / small.width + 0.03 * atLarge.width);
        EXPECT_NEAR(atSmall.height, atLarge.height, 2 / small.height + 0.03 * atLarge.height);
    }
}

TEST(AnnotationOutputSize, TheMeasuredBoxIsTheDrawnBoxAtEverySize) {
    ensureOverlayTestApplication();
    TitleCardStyle title;
    title.text = "Welcome";
    title.fontSize = 40;
    title.textColor = rgba(1, 1, 1);
    title.backgroundColor = rgba(1, 0, 0);
    // The opaque background fills the box, so the drawn bounds show the edges of the card and not
    // just those of its text.
    title.backgroundOpacity = 1;
    title.paddingH = 20;
    title.paddingV = 10;
    const TimelineAnnotation annotation = placedAnnotation({title}, 0.5, 0.5, Anchor::center);
    for (double width : {640.0, 1280.0, 3840.0}) {
        SCOPED_TRACE(width);
        // Keeps each frame at 16:9: 640 gives 360, 1280 gives 720 and 3840 gives 2160.
        const double height = width * 9 / 16;
        const QRectF box = AnnotationRenderer::annotationBox(annotation, width, height);
        const Extent drawn = drawnExtent(annotation, width, height);
        // Two pixels of the frame under test, so the allowed fraction shrinks from about 0.0031 at
        // 640 to 0.0005 at 3840. No share is added for text rounding, because both boxes are taken
        // at the same size.
        EXPECT_NEAR(box.width() / width, drawn.width, 2 / width);
        EXPECT_NEAR(box.height() / height, drawn.height, 2 / height);
    }
}

}  // namespace annotation_output_size_tests
}  // namespace vexelo
