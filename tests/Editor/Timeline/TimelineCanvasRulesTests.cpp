/*
 * Exercises the timeline canvas rules through plain calls, with no window or event loop. Expected
 * positions rest on one mapping from time to canvas x: 56 + time / duration × (width − 62), so 20
 * s over 1,000 pt gives 938 pt of span. Layout tests build a pane from a project and then ask what
 * a viewport meets. Pointer tests feed presses, hovers and drags to a pointer whose results land
 * in recorded lists and in the shared editor state, with time set by hand. Frame hold tests go
 * from typed text to a request and then to a store edit.
 */
#include <gtest/gtest.h>

#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Timeline/TimelineCanvasPointer.h"
#include "Vexelo/Editor/Timeline/TimelineFrameHold.h"
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"
#include "Vexelo/Editor/Timeline/TimelineRuler.h"
#include "Vexelo/Editor/Timeline/TimelineScrollerKnob.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Times = std::vector<double>;

// The end of the project gets its own tick only when it lies far enough past the last regular one.
// With step 2, 9.5 is 1.5 s past 8 and is added, while 8.3 is only 0.3 s past it and is dropped. A
// project shorter than one step still gets its end: step 5 over 3 s gives {3}. Time 0 never gets a
// tick.
TEST(TimelineRuler, TickTimesPerStep) {
    struct Case {
        double step, duration;
        Times times;
    };
    const Case cases[] = {
        {2, 10, {2, 4, 6, 8, 10}},
        {2, 9.5, {2, 4, 6, 8, 9.5}},
        {2, 8.3, {2, 4, 6, 8}},
        {2, 10.001, {2, 4, 6, 8, 10}},
        {5, 3, {3}},
        {2, 0, {}},
        {0, 10, {}},
        {2, std::numeric_limits<double>::infinity(), {}},
    };
    for (const Case& c : cases) {
        const Times got = timelineRulerTickTimes(c.step, c.duration);
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // the result's size.
        ASSERT_EQ(got.size(), c.times.size()) << c.step << " over " << c.duration;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.times[i], 1e-9);
    }
}

// The major step follows the seconds visible in the pane, not the project's length. At scale 4 the
// 988 pt pane shows 60 / 4 = 15 s and gets 2 s steps; at scale 12 it shows 5 s and gets 0.5 s
// steps.
TEST(TimelineRuler, StepsFollowTheVisibleSpan) {
    // 1,000 pt pane: usable 988. A minute at scale 1 shows all of it.
    struct Case {
        double scale, major, minor;
    };
    const Case cases[] = {{1, 5, 1.25}, {4, 2, 0.5}, {12, 0.5, 0.25}};
    for (const Case& c : cases) {
        // The arguments are the duration, the visible width and the full content width; the last
        // two together give the scale.
        const TimelineRulerTicks ticks = timelineRulerTicks(60, 988, c.scale * 988);
        EXPECT_DOUBLE_EQ(ticks.majorStep, c.major) << c.scale;
        EXPECT_DOUBLE_EQ(ticks.minorStep, c.minor) << c.scale;
    }
    // The minor step is no fixed fraction of the major one: a quarter of 5 and 2, half of 0.5, and
    // at 0.05 the same step, so nothing finer is drawn.
    EXPECT_DOUBLE_EQ(timelineMinorRulerStep(0.05), 0.05);
    EXPECT_DOUBLE_EQ(timelineMinorRulerStep(0.5), 0.25);

    // Ten seconds at scale 1: 1 s major steps; the 0.2 s minor list leaves out the whole seconds.
    const TimelineRulerTicks tenWide = timelineRulerTicks(10, 988, 988);
    EXPECT_DOUBLE_EQ(tenWide.majorStep, 1);
    // fmod compares exactly, so a whole second that is off by a rounding error would pass here.
    // The count below covers that: 50 fifths of a second less 10 whole seconds leaves 40.
    for (double t : tenWide.minorTimes) EXPECT_NE(std::fmod(t, 1.0), 0.0) << t;
    EXPECT_EQ(tenWide.minorTimes.size(), 40u);

    // A zero duration must yield empty lists rather than divide by it.
    const TimelineRulerTicks none = timelineRulerTicks(0, 988, 988);
    EXPECT_TRUE(none.majorTimes.empty());
    EXPECT_TRUE(none.minorTimes.empty());
}

TEST(TimelineRuler, LabelsThinFormatAndStayInside) {
    // A minute at scale 1: labels every 5 s, about 77 pt apart, all kept.
    const TimelineRulerTicks ticks = timelineRulerTicks(60, 988, 988);
    EXPECT_EQ(timelineRulerLabelTimes(ticks.majorTimes, 60, 988).size(), 12u);
    // Squeezed into 300 pt they come 20 pt apart: every third is kept.
    const Times kept = timelineRulerLabelTimes(ticks.majorTimes, 60, 300);
    // 300 pt leaves 238 pt for 60 s, so 5 s take 19.8 pt. Two ticks make 39.7 pt, short of the 48
    // pt a label needs; three make 59.5 pt. Counting starts from the first tick, hence 5, 20, 35,
    // 50.
    EXPECT_EQ(kept, (Times{5, 20, 35, 50}));
    // The end, 0.4 s past the last whole second and 49 pt beyond its tick, gets a tick but
    // not a second "0:20".
    const double wide = 2.55 * 988;
    const TimelineRulerTicks shortEnd = timelineRulerTicks(20.4, 988, wide);
    ASSERT_DOUBLE_EQ(shortEnd.majorStep, 1);
    ASSERT_DOUBLE_EQ(shortEnd.majorTimes.back(), 20.4);
    // Spacing alone does not remove the end label: 0.4 s is about 48.2 pt here, just over the 48
    // pt minimum.
    EXPECT_EQ(timelineRulerLabelTimes(shortEnd.majorTimes, 20.4, wide).back(), 20.4);
    // Passing the major step lets the thinning drop an end that lies less than a step after the
    // previous label, since with whole-second text both would read the same.
    const Times endLabels =
        timelineRulerLabelTimes(shortEnd.majorTimes, 20.4, wide, shortEnd.majorStep);
    EXPECT_DOUBLE_EQ(endLabels.back(), 20);
    EXPECT_EQ(endLabels.size(), 20u);

    // A step below one second selects seconds with one decimal; larger steps select m:ss, or
    // h:mm:ss from an hour on. Rounding comes before the split into fields, so 59.6 becomes "1:00"
    // and not "0:60". Negative times show as zero.
    const std::tuple<double, double, const char*> texts[] = {
        {12.34, 0.5, "12.3s"}, {0.5, 0.5, "0.5s"}, {65, 5, "1:05"},
        {3725, 5, "1:02:05"},  {-3, 5, "0:00"},    {59.6, 1, "1:00"},
    };
    for (const auto& [t, step, text] : texts) EXPECT_EQ(formatRulerTime(t, step), text) << t;

    // A label is 48 pt wide and centred on its tick, then kept inside the ruler: 500 − 24 = 476,
    // 990 − 24 = 966 is pulled back to 1000 − 48 = 952, and 10 − 24 is raised to 0.
    EXPECT_DOUBLE_EQ(timelineRulerLabelX(990, 1000), 952);
    EXPECT_DOUBLE_EQ(timelineRulerLabelX(10, 1000), 0);
    EXPECT_DOUBLE_EQ(timelineRulerLabelX(500, 1000), 476);
}

// The minimum distance is inclusive: exactly 48 pt is enough. Input order does not matter and the
// result comes out ascending. With zero duration no tick has a place of its own, so only the first
// survives.
TEST(TimelineRuler, LabelsKeepFortyEightPointsBetweenThem) {
    // 1,000 s over 1,062 pt: one point a second after the 56 pt inset.
    struct Case {
        double duration;
        Times ticks;
        Times kept;
    };
    const Case cases[] = {
        {1000, {0, 30, 60, 90, 120}, {0, 60, 120}},  // 30 pt apart: every second tick
        {1000, {96, 0, 48}, {0, 48, 96}},            // 48 pt apart, unsorted: every tick
        {1000, {}, {}},
        {0, {0, 5, 10}, {0}},  // a project of no length: one label
    };
    for (const Case& c : cases)
        EXPECT_EQ(timelineRulerLabelTimes(c.ticks, c.duration, 1062), c.kept) << c.duration;
    EXPECT_EQ(formatRulerTime(2.5, 0.5), "2.5s");
    // Half a second rounds up, which here carries into the minutes.
    EXPECT_EQ(formatRulerTime(59.5, 5), "1:00");
    EXPECT_EQ(formatRulerTime(3600, 5), "1:00:00");
    // A tick 5 pt from the right end keeps its label inside: at width − 48.
    EXPECT_DOUBLE_EQ(timelineRulerLabelX(995, 1000), 952);
}

TimelineTrack paneTrack(std::string id, TimelineTrackKind kind) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.isVisible = true;
    return t;
}

// Usable width is the pane less 12 pt. The content scales with the zoom, but the canvas never gets
// narrower than the usable width, and the content height never less than the pane's.
TEST(TimelinePaneLayout, WidthsHeightsAndRows) {
    TimelineProject project;
    project.duration = 60;
    project.tracks = {paneTrack("z", TimelineTrackKind::zoom),
                      paneTrack("s", TimelineTrackKind::screencast)};
    TimelinePaneLayout pane = makeTimelinePaneLayout(project, 1, 1000, 300);
    EXPECT_DOUBLE_EQ(pane.usableWidth, 988);
    EXPECT_DOUBLE_EQ(pane.contentWidth, 988);
    EXPECT_DOUBLE_EQ(pane.canvasWidth, 988);
    EXPECT_DOUBLE_EQ(pane.contentHeight, 300);
    ASSERT_EQ(pane.rows.size(), 2u);
    // Rows are not in project order: the screencast track is listed second but laid out first.
    EXPECT_EQ(pane.rows[0].track.id, "s");
    EXPECT_DOUBLE_EQ(pane.rows[0].top, 26);
    // 26 pt of ruler, one 40 pt row and a 4 pt gap.
    EXPECT_DOUBLE_EQ(pane.rows[1].top, 26 + 40 + 4);
    EXPECT_TRUE(pane.rows[0].isClipTrack);
    EXPECT_FALSE(pane.rows[1].isClipTrack);

    pane = makeTimelinePaneLayout(project, 0.5, 1000, 300);
    EXPECT_DOUBLE_EQ(pane.contentWidth, 494);
    EXPECT_DOUBLE_EQ(pane.canvasWidth, 988);
    // Out-of-range scales are clamped.
    EXPECT_DOUBLE_EQ(makeTimelinePaneLayout(project, 0.01, 1000, 300).contentWidth, 247);
    // The scale is held to 0.25…12, so 0.01 gives 988 / 4 = 247.
    EXPECT_DOUBLE_EQ(makeTimelinePaneLayout(project, 100, 1000, 300).contentWidth, 12 * 988);

    project.tracks.clear();
    for (int i = 0; i < 10; ++i)
        project.tracks.push_back(paneTrack("s" + std::to_string(i), TimelineTrackKind::screencast));
    // Ten rows outgrow the 300 pt pane: 26 + 10 × 40 + 9 × 4 = 462.
    EXPECT_DOUBLE_EQ(makeTimelinePaneLayout(project, 1, 1000, 300).contentHeight, 462);

    // An empty project maps every time to the label column.
    project.duration = 0;
    pane = makeTimelinePaneLayout(project, 1, 1000, 300);
    // With no duration the mapping returns 0, not the 56 pt where time 0 normally sits, and the
    // inverse returns 0 as well.
    EXPECT_DOUBLE_EQ(pane.canvasX(30), 0);
    EXPECT_DOUBLE_EQ(pane.timeAtCanvasX(500), 0);
}

// At scale 12 the content is 11,856 pt wide, about 3.28 pt a second, so a 988 pt viewport covers
// some 302 s. Of the 3,600 one-second clips only about that many may come back, which the limit of
// 400 checks.
TEST(TimelinePaneLayout, VisiblePartHoldsOnlyWhatTheViewportMeets) {
    TimelineProject project;
    project.duration = 3600;
    project.tracks = {paneTrack("s", TimelineTrackKind::screencast),
                      paneTrack("a", TimelineTrackKind::audio)};
    for (int i = 0; i < 3600; ++i) {
        TimelineTrackClip clip;
        clip.trackID = i % 2 ? "s" : "a";
        clip.start = i;
        clip.end = i + 1;
        project.trackClips.push_back(clip);
    }
    // A long clip that starts early and reaches into the viewport must be found too.
    TimelineTrackClip longClip;
    longClip.trackID = "a";
    longClip.start = 0.5;
    longClip.end = 1900;
    project.trackClips.push_back(longClip);

    const TimelinePaneLayout pane = makeTimelinePaneLayout(project, 12, 1000, 300);
    // Built after the last clip is added, because visible clips refer to theirs by position in
    // project.trackClips.
    const TimelineClipIndex index(project);
    // Puts 1800 s right at the edge of the 56 pt label column. The viewport then runs from about
    // 1783 s to 2084 s; the bounds checked below leave some margin on both sides.
    const double scrollX = pane.canvasX(1800) - 56;
    const TimelineVisibleLayout visible =
        visibleTimelineLayout(pane, project, index, scrollX, 0, 988, 300);
    EXPECT_GT(visible.fromTime, 1760);
    EXPECT_LT(visible.toTime, 2120);
    EXPECT_EQ(visible.rowBegin, 0u);
    EXPECT_EQ(visible.rowEnd, 2u);
    bool sawLong = false;
    for (const TimelineVisibleClip& c : visible.clips) {
        const TimelineTrackClip& clip = project.trackClips[c.clipIndex];
        EXPECT_GE(clip.end, visible.fromTime);
        EXPECT_LE(clip.start, visible.toTime);
        sawLong = sawLong || clip.end == 1900;
    }
    EXPECT_TRUE(sawLong);
    EXPECT_LT(visible.clips.size(), 400u);
    // majorBegin and majorEnd form a half-open range into the pane's own tick list.
    for (std::size_t i = visible.majorBegin; i < visible.majorEnd; ++i) {
        EXPECT_GE(pane.ticks.majorTimes[i], visible.fromTime);
        EXPECT_LE(pane.ticks.majorTimes[i], visible.toTime);
    }
    // Labels keep the places the whole ruler's thinning gives them.
    const Times all = timelineRulerLabelTimes(pane.ticks.majorTimes, 3600, pane.contentWidth);
    // Compared exactly on purpose: visible labels must be the very values of the full list.
    // Thinning afresh from the first visible tick would choose other labels as the view scrolls,
    // and they would jump.
    for (double t : visible.labelTimes) EXPECT_NE(std::find(all.begin(), all.end(), t), all.end());
    EXPECT_FALSE(visible.labelTimes.empty());
}

// Member order matters: the pointer is built from the state, the interaction and the ports, so it
// comes last. The ports capture this and the pointer keeps addresses of members, so a fixture has
// to stay where it was built and must not be copied.
struct PointerFixture {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineEditorState state;
    TimelineCanvasInteraction interaction;
    TimelinePaneLayout pane;
    // Each entry is the forced flag and the time. Taps and the end of a drag are forced; the steps
    // during a drag are not.
    std::vector<std::pair<bool, double>> scrubs;
    std::vector<std::string> itemEvents;
    // Seconds, advanced only by the tests, so throttling can be checked without waiting.
    double clock = 0;
    TimelineCanvasPointer pointer{state, interaction, ports(false)};

    // Without items the trim and drag ports stay empty, and every press belongs to the canvas.
    TimelineCanvasPointer::Ports ports(bool withItems) {
        TimelineCanvasPointer::Ports p;
        p.scrubPlayhead = [this](bool forced, double t) { scrubs.emplace_back(forced, t); };
        p.now = [this] { return clock; };
        if (withItems) {
            // The phase is not recorded, so one gesture may log the same text more than once.
            p.trimItem = [this](const std::string& id, TimelineItemEdge edge, double,
                                TimelineCanvasPointer::Phase) {
                itemEvents.push_back("trim " + id +
                                     (edge == TimelineItemEdge::leading ? " start" : " end"));
            };
            p.dragItem = [this](const std::string& id, double, double,
                                TimelineCanvasPointer::Phase) {
                itemEvents.push_back("move " + id);
            };
        }
        return p;
    }

    PointerFixture() {
        // 20 s over 1,000 pt: 938 pt of span after the 56 pt inset.
        pane = makeTimelinePaneLayout(fixture.project, 1, 1012, 300);
        pointer.setPane(&pane, &fixture.project);
    }
};

TEST(TimelineCanvasPointer, TapsSeekOutsideTheHeaderColumnOnly) {
    PointerFixture f;
    f.pointer.press(30, 100);
    f.pointer.release(30, 100);
    EXPECT_TRUE(f.scrubs.empty());
    f.pointer.press(70, 100);
    f.pointer.release(70, 100);
    ASSERT_EQ(f.scrubs.size(), 1u);
    EXPECT_TRUE(f.scrubs[0].first);
    EXPECT_NEAR(f.scrubs[0].second, 14.0 / 938 * 20, 1e-9);

    // The header column stays at the left of the viewport while the canvas scrolls, so it now
    // covers canvas x from 200 to 256: 250 is ignored and 260 seeks.
    f.interaction.scrollX = 200;
    f.pointer.handleCanvasTap(250);
    EXPECT_EQ(f.scrubs.size(), 1u);
    f.pointer.handleCanvasTap(260);
    EXPECT_EQ(f.scrubs.size(), 2u);
}

// Once a drag has begun, the header column no longer blocks it: x = 20 clamps to time 0 and x =
// 5000 to the end at 20 s. Releasing repeats the last time as a forced scrub, so the final
// position cannot be lost to throttling.
TEST(TimelineCanvasPointer, DragsScrubAndClampToTheProject) {
    PointerFixture f;
    f.pointer.press(300, 100);
    f.pointer.move(304, 100);  // under 8 pt: not yet a drag
    EXPECT_TRUE(f.scrubs.empty());
    f.pointer.move(5000, 100);
    f.pointer.move(20, 100);
    f.pointer.release(20, 100);
    ASSERT_EQ(f.scrubs.size(), 3u);
    EXPECT_EQ(f.scrubs[0], std::make_pair(false, 20.0));
    EXPECT_EQ(f.scrubs[1], std::make_pair(false, 0.0));
    EXPECT_EQ(f.scrubs[2], std::make_pair(true, 0.0));
}

TEST(TimelineCanvasPointer, OtherToolsAndItemDragsKeepThePlayhead) {
    const TimelineInteractionMode modes[] = {TimelineInteractionMode::blade,
                                             TimelineInteractionMode::drawRedaction,
                                             TimelineInteractionMode::drawTextReplacement};
    for (TimelineInteractionMode mode : modes) {
        PointerFixture f;
        f.state.interactionMode = mode;
        f.pointer.handleCanvasTap(500);
        f.pointer.handleCanvasDrag(500, true);
        EXPECT_TRUE(f.scrubs.empty());
        // The blade is left out because its hover sets the cut preview instead of the hover
        // preview.
        if (mode != TimelineInteractionMode::blade) {
            f.pointer.handleCanvasHover(500);
            EXPECT_TRUE(f.state.hoverPreviewTime.has_value());
        }
    }
    PointerFixture f;
    f.state.activeDragClipID = Uuid::random();
    f.pointer.handleCanvasTap(500);
    f.pointer.handleCanvasDrag(500, true);
    f.pointer.handleCanvasHover(500);
    EXPECT_TRUE(f.scrubs.empty());
    EXPECT_FALSE(f.state.hoverPreviewTime);
    // Cleared first, so that the lane item flag is shown to block the tap on its own.
    f.state.activeDragClipID.reset();
    f.interaction.isLaneItemDragging = true;
    f.pointer.handleCanvasTap(500);
    EXPECT_TRUE(f.scrubs.empty());
}

TEST(TimelineCanvasPointer, HoverPreviewIsThrottledAndIgnoredWhilePlaying) {
    PointerFixture f;
    f.pointer.handleCanvasHover(525);
    ASSERT_TRUE(f.state.hoverPreviewTime);
    EXPECT_NEAR(*f.state.hoverPreviewTime, 10, 1e-9);
    f.clock = 0.01;
    f.pointer.handleCanvasHover(994);
    EXPECT_NEAR(*f.state.hoverPreviewTime, 10, 1e-9);  // too soon
    f.clock = 0.05;
    f.pointer.handleCanvasHover(994);
    EXPECT_NEAR(*f.state.hoverPreviewTime, 20, 1e-9);
    // During playback even leaving the canvas is ignored, so the old preview stays, but a drag
    // still scrubs.
    f.state.isPlaying = true;
    f.pointer.handleCanvasHover(std::nullopt);
    EXPECT_TRUE(f.state.hoverPreviewTime);
    f.pointer.handleCanvasDrag(525, true);
    EXPECT_EQ(f.scrubs.size(), 1u);
    f.state.isPlaying = false;
    // The clock has not moved since the last accepted hover: clearing the preview is not
    // throttled.
    f.pointer.handleCanvasHover(std::nullopt);
    EXPECT_FALSE(f.state.hoverPreviewTime);
}

TEST(TimelineCanvasPointer, BladeHoverShowsWhetherACutFits) {
    PointerFixture f;
    f.state.interactionMode = TimelineInteractionMode::blade;
    auto xOf = [&](double t) { return f.pane.canvasX(t); };
    struct Case {
        double t;
        bool allowed;
    };
    // Screen clips 0…8 and 10…20, zoom segments 2…6 and 12…16, mic 0…20, music 2…6.
    const Case cases[] = {{8.2, false}, {10.2, false}, {12.05, false}, {9.0, true}, {17.0, true}};
    // The clock stays at 0 through all five hovers, yet each one updates the cut preview, so it is
    // not throttled as the hover preview is. The time is set even where the cut is refused; only
    // the flag differs. The refused times lie within 0.2 s of a boundary, the allowed ones a full
    // second away.
    for (const Case& c : cases) {
        f.pointer.handleCanvasHover(xOf(c.t));
        ASSERT_TRUE(f.state.cutPreviewTime);
        EXPECT_NEAR(*f.state.cutPreviewTime, c.t, 1e-9);
        EXPECT_EQ(f.state.cutPreviewIsAllowed, c.allowed) << c.t;
        EXPECT_FALSE(f.state.hoverPreviewTime);
    }
    // An item under the pointer owns the cut preview: leaving keeps it.
    f.state.cutPreviewIsOverTimelineItem = true;
    f.pointer.handleCanvasHover(std::nullopt);
    EXPECT_TRUE(f.state.cutPreviewTime);
    f.state.cutPreviewIsOverTimelineItem = false;
    f.pointer.handleCanvasHover(std::nullopt);
    EXPECT_FALSE(f.state.cutPreviewTime);
    EXPECT_FALSE(f.state.cutPreviewIsAllowed);
}

TEST(TimelineCanvasPointer, EdgesWinOverBodiesAndBodiesOverTheCanvas) {
    PointerFixture f;
    f.pointer.setPorts(f.ports(true));
    // The numbers are the left, right, top and bottom edges; the presses at y = 50 fall inside.
    f.pointer.setItems({{"clip", 200, 400, 30, 70}});
    // 6 pt outside the start still trims; the middle moves; far off scrubs.
    const std::pair<double, const char*> presses[] = {{194, "trim clip start"},
                                                      {211, "trim clip start"},
                                                      {300, "move clip"},
                                                      {405, "trim clip end"},
                                                      {500, ""}};
    for (const auto& [x, expected] : presses) {
        f.itemEvents.clear();
        f.scrubs.clear();
        f.pointer.press(x, 50);
        f.pointer.release(x, 50);
        if (*expected) {
            // Stops here if nothing was logged, since front() on an empty vector is undefined.
            ASSERT_FALSE(f.itemEvents.empty()) << x;
            EXPECT_EQ(f.itemEvents.front(), expected) << x;
            EXPECT_TRUE(f.scrubs.empty());
        } else {
            EXPECT_TRUE(f.itemEvents.empty());
            EXPECT_EQ(f.scrubs.size(), 1u);
        }
    }
    // While an item is dragged the canvas neither scrubs nor previews.
    f.pointer.press(300, 50);
    // The press alone claims the gesture, before any movement, and the release gives it back.
    EXPECT_TRUE(f.interaction.isTimelineItemDragging);
    f.pointer.handleCanvasHover(600);
    f.pointer.handleCanvasDrag(600, false);
    f.pointer.release(320, 50);
    EXPECT_FALSE(f.interaction.isTimelineItemDragging);
    // The one scrub left is from the last press in the loop, at x = 500.
    EXPECT_EQ(f.scrubs.size(), 1u);
    EXPECT_TRUE(edgeZoneShowsResizeCursor(TimelineInteractionMode::select));
    EXPECT_FALSE(edgeZoneShowsResizeCursor(TimelineInteractionMode::blade));
}

// The last argument is the current time in seconds. The second call comes 0.01 s after the first
// and is dropped; the forced one passes only 0.001 s later.
TEST(TimelineCanvasPointer, ScrubbingThroughTheStoreMovesThePlayheadOutsideUndo) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineEditorStore store(fixture.project);
    TimelineCanvasInteraction interaction;
    scrubTimelinePlayhead(store, interaction, false, 3, 0);
    scrubTimelinePlayhead(store, interaction, false, 4, 0.01);  // throttled
    EXPECT_DOUBLE_EQ(store.project().playhead, 3);
    scrubTimelinePlayhead(store, interaction, true, 5, 0.011);
    EXPECT_DOUBLE_EQ(store.project().playhead, 5);
    EXPECT_TRUE(store.undoStack().empty());
}

// Comma or point may mark the decimals, and surrounding blanks are ignored, but the rest of the
// text must be a number. Positive values are held to 0.08…3600 s, so "0.01" is raised. Zero,
// negative and non-finite values are rejected instead of clamped.
TEST(TimelineFrameHold, DurationTextsAndPresetLabels) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1,5", 1.5},
        {"  2.25 \n", 2.25},
        {"0.01", 0.08},
        {"1e1", 10},
        {"+3", 3},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"1.5s", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e9", 3600},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parsedFrameHoldDuration(text), expected) << text;
    std::string labels;
    for (double preset : frameHoldPresets) {
        labels += frameHoldPresetLabel(preset) + " ";
        // Every preset's label must itself be accepted as typed text.
        EXPECT_TRUE(parsedFrameHoldDuration(frameHoldPresetLabel(preset)));
    }
    EXPECT_EQ(labels, "0.5 1 2 3 ");
}

TEST(TimelineFrameHold, OnlyScreencastClipsThatAreNoHoldAskForOne) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    const TimelineProject& p = fixture.project;
    // Dereferences the search result unchecked, so the id must exist in the project. It returns a
    // copy, which lets the hold case below change its clip without touching the fixture.
    auto clip = [&](const Uuid& id) {
        return *std::find_if(p.trackClips.begin(), p.trackClips.end(),
                             [&](const TimelineTrackClip& c) { return c.id == id; });
    };
    const auto request = frameHoldRequestForClip(p, clip(fixture.screenClipB), 25);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->trackID, "screen");
    EXPECT_EQ(request->clipID, fixture.screenClipB);
    EXPECT_DOUBLE_EQ(request->time, 20);  // kept inside the clip
    EXPECT_FALSE(frameHoldRequestForClip(p, clip(fixture.webcamClip), 5));
    TimelineTrackClip hold = clip(fixture.screenClipA);
    hold.isHold = true;
    EXPECT_FALSE(frameHoldRequestForClip(p, hold, 5));

    TimelineEditorState state;
    // Text left from an earlier request must not carry over; a new request starts at "1.0".
    state.frameHoldDurationText = "7";
    requestFrameHold(state, *request);
    EXPECT_EQ(state.frameHoldDurationText, "1.0");
    EXPECT_EQ(state.frameHoldRequest, request);
}

TEST(TimelineFrameHold, ApplyInsertsOneHoldAndCancelChangesNothing) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineEditorStore store(fixture.project);
    const TimelineProject before = store.project();
    TimelineEditorState state;
    state.selectedInspectorTab = InspectorTab::camera;
    EXPECT_FALSE(applyFrameHold(store, state));

    state.frameHoldRequest = FrameHoldRequest{Uuid::random(), fixture.screenClipA, "screen", 4};
    // Text that does not parse leaves the request open, so the entry can be corrected. Neither
    // this failure nor the cancel changes the project or the inspector tab.
    state.frameHoldDurationText = "soon";
    EXPECT_FALSE(applyFrameHold(store, state));
    EXPECT_TRUE(state.frameHoldRequest);
    cancelFrameHold(state);
    EXPECT_FALSE(state.frameHoldRequest);
    EXPECT_TRUE(store.project() == before);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::camera);

    state.frameHoldRequest = FrameHoldRequest{Uuid::random(), fixture.screenClipA, "screen", 4};
    state.frameHoldDurationText = "1,5";
    ASSERT_TRUE(applyFrameHold(store, state));
    EXPECT_FALSE(state.frameHoldRequest);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::info);
    // The hold lengthens the project: 20 + 1.5 = 21.5 s, recorded as a single undo step.
    EXPECT_DOUBLE_EQ(store.project().duration, 21.5);
    EXPECT_EQ(store.undoStack().size(), 1u);
}

// The knob is at most 4 pt thick, centred across the bar, and loses 1 pt at each end along it. A
// 10 pt wide bar puts it at (10 − 4) / 2 = 3, while a 3 pt bar keeps its full width. The flag
// picks the vertical direction.
TEST(TimelineScrollerKnob, ThinCentredKnobInsetAlongTheBar) {
    using R = TimelineKnobRect;
    EXPECT_EQ(timelineScrollerKnobRect({0, 10, 10, 50}, true), (R{3, 11, 4, 48}));
    EXPECT_EQ(timelineScrollerKnobRect({0, 10, 3, 50}, true), (R{0, 11, 3, 48}));
    EXPECT_EQ(timelineScrollerKnobRect({20, 0, 80, 6}, false), (R{21, 1, 78, 4}));
    // A length of 1 pt less the two insets is negative, and the result must be empty rather than a
    // rectangle of negative size.
    EXPECT_TRUE(timelineScrollerKnobRect({0, 0, 6, 1}, true).isEmpty());
    EXPECT_TRUE(timelineScrollerKnobRect({0, 0, 0, 10}, true).isEmpty());
}

}  // namespace
}  // namespace vexelo
