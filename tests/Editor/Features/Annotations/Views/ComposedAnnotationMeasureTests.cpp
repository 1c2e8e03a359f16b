/*
 * Checks that a ComposedAnnotationMeasure keeps the sizes it has worked out and still answers
 * correctly once the text, style, canvas or pixel ratio changes. An Ask carries the inputs of one
 * question; measured puts it to a measure that may already hold answers, while freshly puts it to
 * a new one for comparison. The pixel ratio is state of the measure, not an argument, so a test
 * sets it before asking. measuredCount tells a kept answer from a new layout, which the sizes
 * alone cannot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/Views/ComposedAnnotationMeasure.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace vexelo {
namespace composed_measure_tests {

// Each call draws a new random id, while a copied card keeps its id; the tests use copies to ask
// about the same annotation with other content.
TimelineAnnotation titleCard(const std::string& text) {
    TimelineAnnotation card;
    card.id = Uuid::random();
    card.kind.value = TitleCardStyle{.text = text,
                                     .fontSize = 48,
                                     .textColor = {1, 1, 1, 1},
                                     .backgroundColor = {0, 0, 0, 1},
                                     .backgroundOpacity = 1,
                                     .cornerRadius = 4,
                                     .paddingH = 24,
                                     .paddingV = 12};
    card.endTime = 5;
    return card;
}

// Works only on a title card: std::get throws std::bad_variant_access when the kind holds another
// style.
TitleCardStyle& style(TimelineAnnotation& annotation) {
    return std::get<TitleCardStyle>(annotation.kind.value);
}

struct Ask {
    TimelineAnnotation annotation;
    double width = 1280;
    double height = 720;
    double ratio = 1;
};

// The ratio is not passed on here; a caller that changes it must call setPixelRatio first.
CanvasSize measured(const ComposedAnnotationMeasure& measure, const Ask& ask) {
    return measure.annotationContentSize(ask.annotation, ask.width, ask.height);
}

// A measure that has never seen the annotation: what a kept size must agree with.
CanvasSize freshly(const Ask& ask) {
    ComposedAnnotationMeasure fresh;
    fresh.setPixelRatio(ask.ratio);
    return measured(fresh, ask);
}

TEST(ComposedAnnotationMeasure, AKeptSizeIsMeasuredAgainWhenWhatItCameFromChanges) {
    ensureViewsTestApplication();
    const Ask first{titleCard("Moved")};
    struct Case {
        const char* name;
        std::function<void(Ask&)> change;
        // A denser picture draws the same text in as many points, give or take the hinting.
        bool resizes = true;
    };
    // Both canvas cases keep the 16:9 shape of 1280 × 720, so only the scale differs: 1.5 for 1920
    // × 1080 and 0.5 for 640 × 360.
    const std::vector<Case> cases = {
        {"a longer text", [](Ask& a) { style(a.annotation).text = "Moved a long way across"; }},
        {"a second line", [](Ask& a) { style(a.annotation).text = "Moved\nand back"; }},
        {"a larger font", [](Ask& a) { style(a.annotation).fontSize = 96; }},
        {"wider padding", [](Ask& a) { style(a.annotation).paddingH = 80; }},
        {"a wider canvas (its scale)", [](Ask& a) { a.width = 1920, a.height = 1080; }},
        {"a narrower canvas", [](Ask& a) { a.width = 640, a.height = 360; }},
        {"a denser picture", [](Ask& a) { a.ratio = 2; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposedAnnotationMeasure measure;
        const CanvasSize before = measured(measure, first);
        // Rules out an empty size, which would let the comparisons below match without any text
        // measured.
        ASSERT_GT(before.width, 0);
        ASSERT_EQ(measured(measure, first), before);
        EXPECT_EQ(measure.measuredCount(), 1) << "asking again lays the text out again";

        Ask changed = first;
        c.change(changed);
        measure.setPixelRatio(changed.ratio);
        const CanvasSize after = measured(measure, changed);
        EXPECT_EQ(after, freshly(changed));
        if (c.resizes) {
            EXPECT_NE(after, before) << "the kept size was answered after the change";
        }
        // One layout for the first question and one for the changed one. The denser picture relies
        // on this check, as its size may stay equal.
        EXPECT_EQ(measure.measuredCount(), 2);

        // And back: the first answer again, not the changed one.
        measure.setPixelRatio(first.ratio);
        EXPECT_EQ(measured(measure, first), before);
    }
}

TEST(ComposedAnnotationMeasure, EachAnnotationKeepsItsOwnSize) {
    ensureViewsTestApplication();
    ComposedAnnotationMeasure measure;
    const Ask shortCard{titleCard("Hi")};
    const Ask longCard{titleCard("A much longer title")};
    const CanvasSize a = measured(measure, shortCard);
    const CanvasSize b = measured(measure, longCard);
    EXPECT_LT(a.width, b.width);
    // Asking in turns would expose a measure that keeps just the latest size: six more questions
    // must leave the count at 2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(measured(measure, shortCard), a);
        EXPECT_EQ(measured(measure, longCard), b);
    }
    EXPECT_EQ(measure.measuredCount(), 2);

    // The same card moved keeps its size; a spotlight measures empty.
    Ask moved = shortCard;
    moved.annotation.position.x = 0.9;
    EXPECT_EQ(measured(measure, moved), a);
    Ask spotlight = shortCard;
    spotlight.annotation.kind.value = SpotlightStyle{};
    EXPECT_EQ(measured(measure, spotlight), CanvasSize{});
}

// The preview's outline follows the export: on a small preview picture an annotation takes the
// share of the frame it takes in a 4K export.
TEST(ComposedAnnotationMeasure, ThePreviewsBoxTakesTheExportsShareOfTheFrame) {
    ensureViewsTestApplication();
    TimelineAnnotation card = titleCard("Setting up");
    style(card).fontSize = 20;
    style(card).paddingH = 12;
    style(card).paddingV = 6;
    ComposedAnnotationMeasure preview;
    // 640 × 360 points drawn at 1.5 pixels a point: a 960-pixel picture.
    preview.setPixelRatio(1.5);
    const CanvasSize shown = preview.annotationContentSize(card, 640, 360);
    const QRectF exported = AnnotationRenderer::annotationBox(card, 3840, 2160);
    ASSERT_GT(exported.width(), 0);
    // The allowed error is 3% of the export's own share: a box 20% of the frame wide may come out
    // between 19.4% and 20.6% in the preview.
    EXPECT_NEAR(shown.width / 640, exported.width() / 3840, 0.03 * exported.width() / 3840);
    EXPECT_NEAR(shown.height / 360, exported.height() / 2160, 0.03 * exported.height() / 2160);
}

}  // namespace composed_measure_tests
}  // namespace vexelo
