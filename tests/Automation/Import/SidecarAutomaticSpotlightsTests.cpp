/*
 * Checks how clicks on small page elements become dimming spotlights on the timeline. The tests
 * follow the stages in order: the style computed from a region's size, the filter that turns one
 * browser event into a keyed candidate, the placement of a selected region on the canvas, and the
 * whole run from a sidecar to finished annotations. The first three stages are fed hand-made
 * input, while the last one joins them. Candidate regions are fractions of the recorded frame, but
 * annotation positions and sizes are fractions of the output canvas.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ImportActivityFixtures.h"
#include "Vexelo/Automation/Import/SidecarAutomaticSpotlights.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::SidecarAutomaticSpotlightsTests {
namespace {

using namespace ImportActivityFixtures;

// A 16:9 recording shown whole on a 16:9 canvas: canvas fractions equal frame fractions.
TimelineProject plainProject() {
    TimelineProject project;
    project.sourceAspectRatio = 16.0 / 9.0;
    project.outputAspectPreset = TimelineOutputAspectPreset::source;
    project.backgroundSettings.isEnabled = false;
    return project;
}

// std::get throws when the annotation is not a spotlight, which fails the test. The reference
// points into the annotation, so the annotation must outlive it.
const SpotlightStyle& styleOf(const TimelineAnnotation& annotation) {
    return std::get<SpotlightStyle>(annotation.kind.value);
}

TEST(SidecarAutomaticSpotlights, StyleDimsSmallTargetsMore) {
    const SpotlightStyle tiny = SidecarResolver::spotlightStyle(0.001, 0.001);
    EXPECT_DOUBLE_EQ(tiny.dimOpacity, 0.42);
    EXPECT_DOUBLE_EQ(tiny.cornerRadius, 0.04);
    // Here the feather is wider than the 0.001 sides themselves, so at this size it is not a
    // fraction of the side.
    EXPECT_DOUBLE_EQ(tiny.feather, 0.0015);
    const SpotlightStyle large = SidecarResolver::spotlightStyle(0.2, 0.2);
    EXPECT_NEAR(large.dimOpacity, 0.30, 1e-12);
    EXPECT_NEAR(large.cornerRadius, 0.13, 1e-12);
    EXPECT_DOUBLE_EQ(large.feather, 0.04);
    EXPECT_EQ(large.width, 0.2);
    EXPECT_FALSE(large.strokeEnabled);
    EXPECT_EQ(large.strokeOpacity, 0);
    EXPECT_EQ(large.shape, SpotlightStyle::defaultValue().shape);
    EXPECT_EQ(large.dimColor, SpotlightStyle::defaultValue().dimColor);
    EXPECT_EQ(large.strokeWidth, SpotlightStyle::defaultValue().strokeWidth);
    // Halfway: d = 0.5 at w × h = 0.016.
    const SpotlightStyle middle = SidecarResolver::spotlightStyle(0.16, 0.1);
    // The dim opacity runs linearly between the two ends above: 0.42 − 0.5 × (0.42 − 0.30) = 0.36.
    EXPECT_NEAR(middle.dimOpacity, 0.36, 1e-12);
    // The feather scales with the shorter side, 0.1 here. Its factor also grows with the area:
    // 0.175 halfway, against 0.04 / 0.2 = 0.2 for the large target.
    EXPECT_NEAR(middle.feather, 0.1 * 0.175, 1e-12);
}

TEST(SidecarAutomaticSpotlights, OnlySmallNonSensitiveClickedElementsAreCandidates) {
    const auto frame = std::optional<RectPayload>(wholeScreenFrame());
    const auto button = SidecarResolver::highlightCandidate(
        buttonClick(2.0, RectPayload{0.4, 0.4, 0.1, 0.05}), frame);
    ASSERT_TRUE(button);
    // The key joins page, role and label with the rectangle counted in steps of 0.05: 0.4 / 0.05 =
    // 8 for x and y, 0.1 / 0.05 = 2 and 0.05 / 0.05 = 1 for the size.
    EXPECT_EQ(button->targetKey, "https://example.com|/checkout|button|Save|8|8|2|1");
    EXPECT_DOUBLE_EQ(button->t, 2.0);
    EXPECT_FLOAT_EQ(button->confidence, 0.65f);
    EXPECT_EQ(button->rect, (TimelineNormalizedRect{0.4, 0.4, 0.1, 0.05}));

    // The tag stands in for a missing role; labels and pages may be missing.
    auto link =
        browserEvent("click", 2.0, elementWith("a", std::nullopt, RectPayload{0.1, 0.1, 0.1, 0.1}));
    link.page.reset();
    EXPECT_EQ(SidecarResolver::highlightCandidate(link, frame)->targetKey, "||a||2|2|2|2");

    struct Case {
        const char* name;
        BrowserRecordedEventPayload event;
    };
    auto passwordField = buttonClick(2.0, RectPayload{0.4, 0.4, 0.1, 0.05}, "Password");
    auto flagged = buttonClick(2.0, RectPayload{0.4, 0.4, 0.1, 0.05});
    flagged.element->privacyFlags = std::vector<std::string>{"sensitive"};
    // browserEventRect still answers an event without a viewport, with an enlarged rough
    // rectangle, so the refusal has to come from the candidate filter.
    auto noViewport = buttonClick(2.0, RectPayload{0.4, 0.4, 0.1, 0.05});
    noViewport.viewport.reset();
    auto multiLine = browserEvent("selection", 2.0, std::nullopt);
    multiLine.selection = BrowserSelectionPayload{RectPayload{0.1, 0.1, 0.1, 0.1}, std::nullopt,
                                                  std::nullopt, std::nullopt, 1};
    const std::vector<Case> cases = {
        {"a link covering 0.05 of the frame", buttonClick(2.0, RectPayload{0.1, 0.1, 0.25, 0.2})},
        {"a click into a password field", passwordField},
        {"a click the browser marks sensitive", flagged},
        {"a viewport that cannot be placed", noViewport},
        {"a selection, even of one line", multiLine},
        {"a slice under 0.001", buttonClick(2.0, RectPayload{0.4, 0.4, 0.1, 0.0009})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SidecarResolver::highlightCandidate(c.event, frame));
    }
}

TEST(SidecarAutomaticSpotlights, AnnotationIsPlacedThroughTheContentFrame) {
    HighlightPlanner::Selection selection{1.65, 2.45, {0.4, 0.4, 0.1, 0.05}, "key", 0.7f};
    const auto annotation = SidecarResolver::spotlightAnnotation(selection, plainProject());
    ASSERT_TRUE(annotation);
    const SpotlightStyle& style = styleOf(*annotation);
    // Margins 0.25 × w and 0.35 × h on each side.
    EXPECT_NEAR(style.width, 0.15, 1e-12);
    EXPECT_NEAR(style.height, 0.085, 1e-12);
    EXPECT_NEAR(annotation->position.x, 0.45, 1e-12);
    EXPECT_NEAR(annotation->position.y, 0.425, 1e-12);
    EXPECT_EQ(annotation->position.anchor, TimelineAnnotationAnchor::center);
    EXPECT_DOUBLE_EQ(annotation->startTime, 1.65);
    EXPECT_DOUBLE_EQ(annotation->endTime, 2.45);
    EXPECT_EQ(annotation->zOrder, 40);
    EXPECT_EQ(annotation->entranceAnimation.kind, TimelineAnnotationAnimationKind::fade);
    EXPECT_DOUBLE_EQ(annotation->entranceAnimation.duration, 0.12);
    EXPECT_DOUBLE_EQ(annotation->exitAnimation.duration, 0.16);
    EXPECT_EQ(annotation->exitAnimation.easing, TimelineAnnotationEasing::easeOut);
    EXPECT_EQ(annotation->generationProvenance,
              (TimelineAnnotationGenerationProvenance{6, "key", false}));

    // On a square canvas the 16:9 picture is letterboxed: 1080 × 607.5 from y = 236.25.
    TimelineProject square = plainProject();
    square.outputAspectPreset = TimelineOutputAspectPreset::ratio1x1;
    const auto boxed = SidecarResolver::spotlightAnnotation(selection, square);
    ASSERT_TRUE(boxed);
    EXPECT_NEAR(boxed->position.x, 0.45, 1e-12);
    // The centre 0.425 is a fraction of the picture, so it is scaled to 607.5 and moved down by
    // the bar before dividing by the canvas height, which gives about 0.458.
    EXPECT_NEAR(boxed->position.y, (236.25 + 607.5 * 0.425) / 1080, 1e-12);
    EXPECT_NEAR(styleOf(*boxed).height, 607.5 * 0.085 / 1080, 1e-12);

    // A region reaching past the frame's corner keeps its position inside the canvas.
    HighlightPlanner::Selection corner{1, 2, {0.98, 0.98, 0.1, 0.1}, "c", 0.7f};
    const auto cornered = SidecarResolver::spotlightAnnotation(corner, plainProject());
    ASSERT_TRUE(cornered);
    // The region's centre would be 0.98 + 0.05 = 1.03, which is held at the canvas edge.
    EXPECT_EQ(cornered->position.x, 1.0);
    EXPECT_EQ(cornered->position.y, 1.0);
}

TEST(SidecarAutomaticSpotlights, RecordingToSpotlights) {
    RecordingTelemetrySidecar sidecar;
    sidecar.captureScreenFrame = wholeScreenFrame();
    TimelineProject project = plainProject();
    EXPECT_TRUE(SidecarResolver::automaticSpotlights(sidecar, {}, project, 10).empty());

    sidecar.browserEvents = std::vector<BrowserRecordedEventPayload>{
        buttonClick(2.0, RectPayload{0.4, 0.4, 0.1, 0.05}),
        buttonClick(4.0, RectPayload{0.6, 0.4, 0.1, 0.05}, "Cancel"),
        buttonClick(6.0, RectPayload{0.4, 0.6, 0.1, 0.05}, "Password"),
        buttonClick(8.0, RectPayload{0.2, 0.2, 0.1, 0.05}, "Next"),
    };
    auto spotlights = SidecarResolver::automaticSpotlights(sidecar, {}, project, 10);
    // The click at 6.0 goes into the password field and yields nothing; the other three each give
    // a spotlight that starts 0.35 before its click.
    ASSERT_EQ(spotlights.size(), 3u);
    EXPECT_DOUBLE_EQ(spotlights[0].startTime, 1.65);
    EXPECT_DOUBLE_EQ(spotlights[1].startTime, 3.65);
    EXPECT_DOUBLE_EQ(spotlights[2].startTime, 7.65);
    EXPECT_NE(spotlights[0].id, spotlights[1].id);

    // A scroll event and a browser scroll stop, and an automatic zoom, take one each.
    sidecar.scrollEvents = std::vector<ScrollEventPayload>{scrollAt(5.0)};
    sidecar.browserEvents->push_back(browserEvent("scrollStop", 8.5, std::nullopt));
    TimelineZoomSegment zoom;
    zoom.start = 1.0;
    zoom.end = 2.5;
    spotlights = SidecarResolver::automaticSpotlights(sidecar, {zoom}, project, 10);
    // The zoom from 1.0 to 2.5 overlaps the spotlight of the click at 2.0, the scroll at 5.0 rules
    // out the click at 4.0, and the scroll stop at 8.5 rules out the click at 8.0.
    EXPECT_TRUE(spotlights.empty());
    sidecar.scrollEvents.reset();
    spotlights = SidecarResolver::automaticSpotlights(sidecar, {}, project, 10);
    // The scroll stop at 8.5 is still in the browser events, so the click at 8.0 stays out while
    // those at 2.0 and 4.0 return.
    ASSERT_EQ(spotlights.size(), 2u);
    EXPECT_EQ(spotlights[1].generationProvenance->targetKey,
              "https://example.com|/checkout|button|Cancel|12|8|2|1");
}

}  // namespace
}  // namespace vexelo::SidecarAutomaticSpotlightsTests
