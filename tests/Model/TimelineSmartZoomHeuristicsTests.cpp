/*
 * Pins the numbers by which recorded activity becomes a zoom framing. The first test feeds
 * signals, regions and events straight to the zoom calculation; the region tests go through a
 * whole project, which adds the choice of activity near the queried time and the placing of the
 * rectangle. A factor shows up there as a region with side 1 / factor, so a changed weight can
 * break tests of both kinds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSmartZoomHeuristics.h"

namespace vexelo {
namespace {

using H = TimelineSmartZoomHeuristics;
using Signals = std::vector<H::ActivitySignal>;

// The defaults put a signal mid-frame at time 5, so a case spells out only what it varies.
H::ActivitySignal signal(std::string source, double t = 5, double x = 0.5, double y = 0.5) {
    return {t, x, y, 1, std::move(source)};
}

// Both end lines count: 10 to 12 is a three-line selection, 10 to 59 a fifty-line one.
IDERecordedEventPayload focusedSelection(std::int64_t from, std::int64_t to) {
    IDERecordedEventPayload e;
    e.t = 5;
    e.type = "selection";
    e.isFocused = true;
    e.selectedStartLine = from;
    e.selectedEndLine = to;
    return e;
}

TEST(TimelineSmartZoomHeuristics, ZoomFactorFromSignalsSelectionsSpreadAndWindow) {
    struct Row {
        const char* name;
        Signals signals;
        std::vector<IDERecordedEventPayload> events;
        double window;
        double expected;
    };
    // Two clicks on one spot reach 2.35 + 0.18 + 0.12 = 2.65, while clicks in opposite corners
    // lose 0.7 and end at 1.65. Windows of 15.5 and 60 both give 1.9, which shows that the
    // long-window loss has stopped growing.
    const Row rows[] = {
        {"nothing at all", {}, {}, 2.4, 2.0},
        {"one signal gets no tightness or short-window bonus",
         {signal("ideSelection")},
         {},
         2.4,
         2.65},
        {"two clicks on one spot",
         {signal("click", 4), signal("click", 5)},
         {},
         2.4,
         2.35 + 0.18 + 0.12},
        {"loose browser signals stop at 1.75",
         {signal("browserClick", 4), signal("browserCursor", 5)},
         {},
         2.4,
         1.75},
        {"scroll and page signals are capped at 1.35",
         {signal("browserScroll", 4), signal("browserPage", 5)},
         {},
         2.4,
         1.35},
        {"a focused 3-line selection", {signal("cursor")}, {focusedSelection(10, 12)}, 2.4, 2.75},
        {"a focused 50-line selection", {signal("cursor")}, {focusedSelection(10, 59)}, 2.4, 2.0},
        {"a long window loses up to 0.45", {signal("click")}, {}, 15.5, 2.35 - 0.45},
        {"a very long window loses no more", {signal("click")}, {}, 60, 2.35 - 0.45},
        {"scattered activity zooms out",
         {signal("click", 4, 0, 0), signal("click", 5, 1, 1)},
         {},
         5,
         2.35 - 0.7},
        {"unknown sources weigh 2.0", {signal("typing")}, {}, 2.4, 2.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(H::zoomFactor(r.signals, {}, r.events, r.window), r.expected, 1e-12) << r.name;
    // Weighted regions pull the factor toward their own zoom.
    EXPECT_NEAR(H::zoomFactor({}, {{{0, 0, 0.4, 0.4}, 1}}, {}, 2.4), 0.3 * 2 + 0.7 * 2.5, 1e-12);
    // A side of 0.4 stands for a zoom of 1 / 0.4 = 2.5. A side of 0.01 would stand for 100 and
    // blend to 0.6 + 70 = 70.6, so this case holds the upper limit of 3.0.
    EXPECT_NEAR(H::zoomFactor({}, {{{0, 0, 0.01, 0.01}, 1}}, {}, 2.4), 3.0, 1e-12);
}

TEST(TimelineSmartZoomHeuristics, RegionWithoutActivityIsACentredHalfFrame) {
    TimelineProject p;
    p.duration = 10;
    const H::Framing framing = H::region(p, 5, 2.4);
    EXPECT_EQ(framing.zoomFactor, 2.0);
    EXPECT_EQ(framing.focus, (CanvasPoint{0.5, 0.5}));
    EXPECT_EQ(framing.region, (TimelineNormalizedRect{0.25, 0.25, 0.5, 0.5}));
}

TEST(TimelineSmartZoomHeuristics, RegionFollowsTheActivityInsideTheWindowOnly) {
    TimelineProject p;
    p.duration = 10;
    p.activityPoints = {TimelineActivityPoint{Uuid(), 4.5, 0.8, 0.7, 1, "click"},
                        TimelineActivityPoint{Uuid(), 5.5, 0.8, 0.7, 1, "click"},
                        // Outside 3.8 - 0.35 … 6.2 + 0.35: ignored.
                        TimelineActivityPoint{Uuid(), 7, 0.0, 0.0, 50, "click"}};
    const H::Framing framing = H::region(p, 5, 2.4);
    EXPECT_NEAR(framing.zoomFactor, 2.65, 1e-12);
    // The side is about 0.377, so the region ends near 0.989 across and 0.889 down. It fits inside
    // the frame and can stay exactly centred on the clicks.
    const double side = 1 / 2.65;
    EXPECT_NEAR(framing.region.width, side, 1e-12);
    EXPECT_NEAR(framing.region.x, 0.8 - side / 2, 1e-12);
    EXPECT_NEAR(framing.region.y, 0.7 - side / 2, 1e-12);
    EXPECT_NEAR(framing.focus.x, 0.8, 1e-12);
}

TEST(TimelineSmartZoomHeuristics, CodeContextKeepsTheLeftMarginInView) {
    TimelineProject p;
    p.duration = 10;
    p.activityPoints = {TimelineActivityPoint{Uuid(), 5, 0.3, 0.5, 1, "cursor"}};
    IDERecordedEventPayload editor;
    editor.t = 5;
    editor.type = "cursorMove";
    editor.isFocused = true;
    editor.language = "Swift";
    p.ideEvents = {editor};
    const H::Framing framing = H::region(p, 5, 2.4);
    // The focus lies right of the cursor by 0.18 of the region's side: 0.3 + 0.18 / 1.75 is about
    // 0.403.
    const double k = 1 / 1.75;
    EXPECT_NEAR(framing.focus.x, 0.3 + 0.18 * k, 1e-12);
    EXPECT_TRUE(H::isCodeContext({signal("ideFile")}, {}));
    EXPECT_TRUE(H::isCodeContext({signal("click")}, {editor}));
    // Only the focus flag changes, so a click counts as code context through the focused editor
    // event alone.
    editor.isFocused = false;
    EXPECT_FALSE(H::isCodeContext({signal("click")}, {editor}));
}

TEST(TimelineSmartZoomHeuristics, RegionTakesTheOutputShape) {
    // A 9:16 output from a 16:9 recording: the region is about 0.32 times as wide as high.
    TimelineProject p;
    p.duration = 10;
    p.sourceAspectRatio = 16.0 / 9.0;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio9x16;
    const H::Framing framing = H::region(p, 5, 2.4);
    EXPECT_NEAR(framing.region.height, 0.5, 1e-12);
    // Width and height are fractions of the source frame, so the output ratio is divided by the
    // source ratio: 0.5625 / 1.778 is about 0.316, a width near 0.158 for a height of 0.5.
    EXPECT_NEAR(framing.region.width / framing.region.height, 0.5625 / (16.0 / 9.0), 1e-12);
    EXPECT_NEAR(framing.focus.x, 0.5, 1e-12);
}

TEST(TimelineSmartZoomHeuristics, NearestSignalPrefersTheEarliestOnTies) {
    // At 5, "a" and "b" are both 1 away and the earlier one wins; at 6.6, "c" is 0.4 away and "b"
    // 0.6.
    const Signals signals = {signal("a", 4), signal("b", 6), signal("c", 7)};
    EXPECT_EQ(H::nearestSignal(signals, 5)->source, "a");
    EXPECT_EQ(H::nearestSignal(signals, 6.6)->source, "c");
    EXPECT_FALSE(H::nearestSignal({}, 5));
}

}  // namespace
}  // namespace vexelo
