/*
 * Checks how a recorded browser event is turned into a rectangle of the captured frame, and from
 * there into a semantic target or an activity point. An event is first screened for sensitive
 * fields, then a rectangle is chosen from the selection, the element or its context, and that
 * rectangle is mapped from the viewport into the capture. Page-level clicks and slivers are
 * dropped on the way. Targets and activity points follow different rules, so one event can give
 * either without the other. Most tests use a whole-screen frame, so viewport fractions come out
 * unchanged and only the rule under test decides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportActivityFixtures.h"
#include "Vexelo/Automation/Import/SidecarBrowserTargets.h"

namespace vexelo::SidecarBrowserTargetsTests {
namespace {

using namespace ImportActivityFixtures;

void expectRectNear(const TimelineNormalizedRect& actual, const TimelineNormalizedRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.width, expected.width, 1e-12);
    EXPECT_NEAR(actual.height, expected.height, 1e-12);
}

// The rectangle and time are ones that pass the other filters, so in the table below only the
// type, the label and the flags decide the result.
BrowserRecordedEventPayload fieldEvent(std::string eventType, std::optional<std::string> inputType,
                                       std::optional<std::string> label) {
    auto element = elementWith("input", "textbox", RectPayload{0.2, 0.2, 0.3, 0.05});
    element.inputType = std::move(inputType);
    element.labelHint = std::move(label);
    return browserEvent(std::move(eventType), 2.0, element);
}

// The event type matters for labels: one that mentions email makes a focus sensitive but not a
// click, while one that mentions a password makes a click sensitive too. A password input type or
// a "sensitive" or "redacted" flag is enough by itself, whereas "formField" marks nothing.
TEST(SidecarBrowserTargets, SensitiveFieldsAreNeverFramed) {
    struct Case {
        const char* name;
        BrowserRecordedEventPayload event;
        bool sensitive;
    };
    auto flagged = [](std::vector<std::string> flags) {
        auto e = fieldEvent("click", "text", "Name");
        e.privacyFlags = std::move(flags);
        return e;
    };
    auto elementFlagged = [](std::vector<std::string> flags) {
        auto e = fieldEvent("selection", "text", "Name");
        e.element->privacyFlags = std::move(flags);
        return e;
    };
    const std::vector<Case> cases = {
        {"focus on a password input, any case", fieldEvent("focus", "PassWord", "Name"), true},
        {"input into a card number", fieldEvent("input", "cc-number", std::nullopt), true},
        {"focus on a field labelled Email", fieldEvent("focus", "text", "Your Email"), true},
        {"focus on a security code", fieldEvent("focus", "text", "Security Code"), true},
        {"focus on a plain field", fieldEvent("focus", "text", "Name"), false},
        {"a click on a field labelled email is no secret", fieldEvent("click", "text", "Email"),
         false},
        {"a click into a password input", fieldEvent("click", "password", "Secret"), true},
        {"a click into a field labelled like a password",
         fieldEvent("click", "text", "New Password"), true},
        {"a flag on the event", flagged({"sensitive"}), true},
        {"a flag on the element", elementFlagged({"formField", "redacted"}), true},
        {"only formField", flagged({"formField"}), false},
    };
    const auto frame = std::optional<RectPayload>(wholeScreenFrame());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SidecarResolver::isSensitiveBrowserEvent(c.event), c.sensitive);
        // A sensitive event has to be refused by all three functions, since a rectangle, a target
        // or an activity point could each lead a zoom to the field. The plain events prove that
        // the refusal is not general.
        EXPECT_EQ(SidecarResolver::browserEventRect(c.event, frame).has_value(), !c.sensitive);
        EXPECT_EQ(SidecarResolver::browserSemanticTarget(c.event, frame).has_value(), !c.sensitive);
        EXPECT_EQ(SidecarResolver::browserActivityPoint(c.event, frame).has_value(), !c.sensitive);
    }
}

TEST(SidecarBrowserTargets, TheRectangleComesFromTheSelectionContextOrTheElement) {
    const auto frame = std::optional<RectPayload>(wholeScreenFrame());
    const RectPayload words{0.3, 0.3, 0.1, 0.02};
    const RectPayload paragraph{0.1, 0.25, 0.8, 0.2};

    auto selection = browserEvent("selection", 2.0, elementWith("span", std::nullopt, words));
    // The bounds differ clearly, words inside a paragraph, so the result shows which one was
    // taken. The selection's context comes first, then the element's context if it is preferred,
    // and the selection's own bounds last.
    selection.selection = BrowserSelectionPayload{words, words, paragraph, std::nullopt, 1};
    expectRectNear(*SidecarResolver::browserEventRect(selection, frame), {0.1, 0.25, 0.8, 0.2});
    // Without context bounds a selection event is framed by the selection itself.
    selection.selection->contextBounds.reset();
    selection.element->contextVisibleBounds = paragraph;
    // ... unless the element prefers its context (a role-less span does).
    expectRectNear(*SidecarResolver::browserEventRect(selection, frame), {0.1, 0.25, 0.8, 0.2});
    selection.element.reset();
    expectRectNear(*SidecarResolver::browserEventRect(selection, frame), {0.3, 0.3, 0.1, 0.02});

    // A button inside a section keeps its own bounds; a role-less element takes its context.
    auto button = buttonClick(2.0, RectPayload{0.4, 0.4, 0.1, 0.05});
    button.element->contextVisibleBounds = paragraph;
    expectRectNear(*SidecarResolver::browserEventRect(button, frame), {0.4, 0.4, 0.1, 0.05});
    // With the role gone, nothing marks the element as a control any more, so the surrounding
    // paragraph is framed instead.
    button.element->semanticRole.reset();
    button.element->labelHint.reset();
    expectRectNear(*SidecarResolver::browserEventRect(button, frame), {0.1, 0.25, 0.8, 0.2});
}

TEST(SidecarBrowserTargets, ContextPreferenceByRoleAndTag) {
    struct Case {
        std::optional<std::string> tag;
        std::optional<std::string> role;
        bool prefers;
    };
    // A role, when present, outranks the tag: a "p" with the role of a button keeps its own
    // bounds, although a "p" with the role "note" does not. An empty role counts as none, case is
    // ignored in both, and a role such as "main" is enough without a tag.
    const std::vector<Case> cases = {
        {"p", "Button", false},   {"section", "link", false},  {"P", "note", true},
        {"h6", "heading", true},  {"div", std::nullopt, true}, {"div", "", true},
        {"div", "dialog", false}, {"div", "Document", true},   {std::nullopt, "main", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.value_or("-") + "/" + c.role.value_or("-"));
        EXPECT_EQ(SidecarResolver::prefersContextBounds(elementWith(c.tag, c.role, std::nullopt)),
                  c.prefers);
    }
    EXPECT_FALSE(SidecarResolver::prefersContextBounds(std::nullopt));
}

TEST(SidecarBrowserTargets, PageLevelClicksAndSlivers) {
    const auto frame = std::optional<RectPayload>(wholeScreenFrame());
    auto body =
        browserEvent("click", 2.0, elementWith("BODY", "button", RectPayload{0.1, 0.1, 0.2, 0.2}));
    // The tag alone decides here: the rectangle covers just 0.04 of the frame and the role is a
    // button's, yet a click on the body counts as one on the page.
    EXPECT_FALSE(SidecarResolver::browserEventRect(body, frame));
    auto bare =
        browserEvent("click", 2.0, elementWith("div", std::nullopt, RectPayload{0, 0, 0.9, 0.9}));
    bare.element->tagName = "canvas";  // not a block: its own bounds are used
    EXPECT_FALSE(SidecarResolver::browserEventRect(bare, frame));
    // The size stays at 0.9 × 0.9; the label alone turns the click from one on the page into one
    // on a named element.
    bare.element->labelHint = "Drawing";
    EXPECT_TRUE(SidecarResolver::browserEventRect(bare, frame));
    // The same large element is no page-level click when it is not a click.
    EXPECT_FALSE(SidecarResolver::isPageLevelClick(browserEvent("focus", 2.0, std::nullopt), 1, 1));
    EXPECT_TRUE(
        SidecarResolver::isPageLevelClick(browserEvent("click", 2.0, std::nullopt), 0.9, 0.9));

    // The height is 0.1 in both calls, so the width decides: 0.015 is dropped as a sliver and
    // 0.016 is kept.
    EXPECT_FALSE(SidecarResolver::browserEventRect(
        buttonClick(2, RectPayload{0.1, 0.1, 0.015, 0.1}), frame));
    EXPECT_TRUE(SidecarResolver::browserEventRect(buttonClick(2, RectPayload{0.1, 0.1, 0.016, 0.1}),
                                                  frame));
}

TEST(SidecarBrowserTargets, ViewportMappingIntoTheCapturedArea) {
    const RectPayload capture{100, 50, 1000, 500};
    BrowserViewportPayload viewport;
    viewport.width = 500;
    viewport.height = 400;
    viewport.screenX = 200;
    viewport.screenY = 100;
    viewport.outerHeight = 480;
    // The page content starts 80 points below the window's top, at y = 180.
    const auto mapped =
        SidecarResolver::mapViewportRect(viewport, capture, RectPayload{0.1, 0.2, 0.5, 0.25});
    ASSERT_TRUE(mapped);
    // Left: 200 + 0.1 × 500 = 250, and (250 − 100) / 1000 = 0.15. Top: 180 + 0.2 × 400 = 260, and
    // (260 − 50) / 500 = 0.42. The size is 250 / 1000 by 100 / 500. The viewport ends at y = 580,
    // below the capture's bottom at 550, so a partial overlap can still be mapped.
    expectRectNear(*mapped, {0.15, 0.42, 0.25, 0.2});

    auto offscreen = viewport;
    offscreen.screenX = 1000;  // a tenth of its width inside the capture: under a quarter
    EXPECT_FALSE(SidecarResolver::mapViewportRect(offscreen, capture, RectPayload{0, 0, 1, 1}));
    auto tall = viewport;
    // An outer height below the viewport's 400 would put the page content above the window's own
    // top, so such a geometry is refused.
    tall.outerHeight = 399;
    EXPECT_FALSE(SidecarResolver::mapViewportRect(tall, capture, RectPayload{0, 0, 1, 1}));
    auto partial = viewport;
    partial.screenY.reset();
    EXPECT_FALSE(SidecarResolver::mapViewportRect(partial, capture, RectPayload{0, 0, 1, 1}));
    EXPECT_FALSE(SidecarResolver::mapViewportRect(viewport, std::nullopt, RectPayload{0, 0, 1, 1}));
    // A rectangle without width is refused even though the viewport itself can be placed.
    EXPECT_FALSE(SidecarResolver::mapViewportRect(viewport, capture, RectPayload{0, 0, 0, 1}));

    // Unplaceable events are framed by the raw rectangle enlarged to at least 0.65 of the frame.
    auto event = buttonClick(2.0, RectPayload{0.5, 0.5, 0.1, 0.1});
    event.viewport = offscreen;
    // The rectangle grows from its top-left corner, not its centre, and is then pushed back
    // inside: 0.5 + 0.65 passes the edge, so the corner moves to 1 − 0.65 = 0.35. Growing around
    // the centre 0.55 would have given 0.225.
    expectRectNear(*SidecarResolver::browserEventRect(event, capture), {0.35, 0.35, 0.65, 0.65});
    event.viewport.reset();
    expectRectNear(*SidecarResolver::browserEventRect(event, capture), {0.35, 0.35, 0.65, 0.65});
}

TEST(SidecarBrowserTargets, SemanticTargetsCarryKeysWeightsAndStandaloneFocus) {
    const auto frame = std::optional<RectPayload>(wholeScreenFrame());
    auto oneLine = browserEvent("selection", 12.34, std::nullopt);
    oneLine.selection = BrowserSelectionPayload{RectPayload{0.25, 0.5, 0.3, 0.05}, std::nullopt,
                                                std::nullopt, std::nullopt, 1};
    oneLine.interactionWeight = 0.9;
    const auto target = SidecarResolver::browserSemanticTarget(oneLine, frame);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->source, "browserSelection");
    // The position part comes from the top-left corner, not the centre as in the dwell keys: 0.25
    // / 0.05 = 5 and 0.5 / 0.05 = 10. The time 12.34 becomes 123 tenths.
    EXPECT_EQ(target->targetKey, "browserSelection:5:10:123");
    EXPECT_DOUBLE_EQ(target->t, 12.34);
    EXPECT_DOUBLE_EQ(target->weight, 0.9);
    EXPECT_FALSE(target->allowsStandaloneFocus);
    oneLine.selection->lineCountEstimate.reset();
    // Only an estimate of a single line holds the selection back; when the estimate is missing, it
    // may stand alone.
    EXPECT_TRUE(SidecarResolver::browserSemanticTarget(oneLine, frame)->allowsStandaloneFocus);

    // A link covering 0.05 of the frame may stand alone; one covering 0.03 may not.
    auto link = browserEvent("click", 3.0,
                             elementWith("a", std::nullopt, RectPayload{0.1, 0.1, 0.25, 0.2}));
    link.element->labelHint = "Docs";
    EXPECT_TRUE(SidecarResolver::browserSemanticTarget(link, frame)->allowsStandaloneFocus);
    link.element->visibleBounds = RectPayload{0.1, 0.1, 0.15, 0.2};
    EXPECT_FALSE(SidecarResolver::browserSemanticTarget(link, frame)->allowsStandaloneFocus);

    // A scroll stop is activity, never a target; an event at 0.7 s is a target, never activity.
    auto scrollStop = browserEvent("scrollStop", 4.0,
                                   elementWith("div", "list", RectPayload{0.1, 0.1, 0.5, 0.5}));
    EXPECT_FALSE(SidecarResolver::browserSemanticTarget(scrollStop, frame));
    EXPECT_EQ(SidecarResolver::browserActivityPoint(scrollStop, frame)->source, "browserScroll");
    auto early = link;
    // Only the time differs from the link at 3.0, so the missing activity point is due to how
    // early the event comes.
    early.t = 0.7;
    EXPECT_TRUE(SidecarResolver::browserSemanticTarget(early, frame));
    EXPECT_FALSE(SidecarResolver::browserActivityPoint(early, frame));

    // Unknown event types are page events; targets keep the events' order.
    auto custom = browserEvent("hoverIntent", 5.0,
                               elementWith("main", std::nullopt, RectPayload{0, 0, 1, 0.5}));
    // The event at 5.0 is listed before the link at 3.0, so the result also shows that targets are
    // not sorted by time. The scroll stop between them is left out.
    const auto targets = SidecarResolver::browserSemanticTargets(
        std::vector<BrowserRecordedEventPayload>{custom, scrollStop, link}, frame);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].source, "browserPage");
    EXPECT_EQ(targets[0].targetKey, "browserPage:0:0:50");
    EXPECT_EQ(targets[1].source, "browserElement");
    EXPECT_TRUE(SidecarResolver::browserSemanticTargets(std::nullopt, frame).empty());
}

// The element's own visible bounds decide, not the sizes passed in: 0.04 × 0.05 = 0.002 is small
// even with 0.5 × 0.5 passed, and 0.05 × 0.05 = 0.0025 is not, even with 0.01 × 0.01. Without
// bounds or without an element the answer is no.
TEST(SidecarBrowserTargets, SmallTargets) {
    auto tiny =
        browserEvent("click", 2.0, elementWith("span", "menuitem", RectPayload{0, 0, 0.04, 0.05}));
    EXPECT_TRUE(SidecarResolver::isSmallBrowserTarget(tiny, 0.5, 0.5));
    tiny.element->visibleBounds = RectPayload{0, 0, 0.05, 0.05};
    EXPECT_FALSE(SidecarResolver::isSmallBrowserTarget(tiny, 0.01, 0.01));
    tiny.element->visibleBounds.reset();
    EXPECT_FALSE(SidecarResolver::isSmallBrowserTarget(tiny, 0.01, 0.01));
    EXPECT_FALSE(SidecarResolver::isSmallBrowserTarget(browserEvent("focus", 2.0, std::nullopt),
                                                       0.01, 0.01));
}

}  // namespace
}  // namespace vexelo::SidecarBrowserTargetsTests
