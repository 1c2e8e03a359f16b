/*
 * Checks how clicks and hovers on the empty parts of timeline lanes are resolved: which gap lies
 * under a point, whether an item covers it, and what a tap then selects, clears, adds or closes.
 * The fixture wraps a project in a store and passes it, with an editor state, to the functions
 * under test; their effects are read back through the store's project and undo stack. Many
 * expected numbers rest on the screen track, whose clips leave 8 to 10 s open. Two helpers keep
 * state between calls: a gap index that must follow edits, and a hover cursor that must balance
 * its pushes and pops.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/LaneGaps.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace lane_gaps_tests {

using Item = TimelineSelectionItem;

// The editor fixture's 20 s over a 262 pt lane: x(t) = 56 + 10 t; no scroll, so x < 56 lies
// under the pinned header.
LanePoint at(double t, double laneHeight = 20, double y = 8) {
    // at(9) gives x = 146. The default y of 8 also suits a 40 pt screen lane: it is above the band
    // that starts at 22.4, so at(9, 40) reaches the clip gap and not a cursor-visibility gap.
    return {262, laneHeight, 56 + 10 * t, y, 0};
}

TimelineTrack trackOf(const TimelineProject& p, const std::string& id) {
    for (const TimelineTrack& t : p.tracks)
        if (t.id == id) return t;
    // ADD_FAILURE marks the test as failed without leaving it. The ASSERT macros return without a
    // value, so they can't be used in a function that returns a track; the empty track lets the
    // caller run on.
    ADD_FAILURE() << "no track " << id;
    return {};
}

class LaneGapsTest : public testing::Test {
protected:
    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        // The punch track must be in the project before the store is built from it, because the
        // tests look tracks up through the store.
        fixture.project.tracks.push_back(
            fixtures::fixtureTrack("punch", TimelineTrackKind::punch3D));
        store = std::make_unique<TimelineEditorStore>(fixture.project);
    }
    // Returns a copy, so a track taken before an edit keeps its old values, while project() shows
    // the store's present state.
    TimelineTrack track(const std::string& id) const { return trackOf(store->project(), id); }
    const TimelineProject& project() const { return store->project(); }

    fixtures::EditorFixture fixture;
    std::unique_ptr<TimelineEditorStore> store;
    TimelineEditorState state;
};

TEST_F(LaneGapsTest, TheGapUnderThePointerComesFromTheTracksLane) {
    struct Case {
        const char* track;
        double t;
        double y;
        std::optional<TimelineGapSelection> gap;
    };
    using L = TimelineGapLane;
    // At t = 3 one point of height decides: y = 23 is in the bottom band and finds the
    // cursor-visibility gap 0 to 6, while y = 22 is above it and meets a clip. At t = 9, y = 30 is
    // in the band too, but no cursor-visibility gap is found there, so the search falls back to
    // the clip gap 8 to 10. The space before a first segment is a gap, as in the punch lane from 0
    // to 13.
    const Case cases[] = {
        {"screen", 9, 10, TimelineGapSelection{L::clip, "screen", 8, 10}},
        {"screen", 8, 10, TimelineGapSelection{L::clip, "screen", 8, 10}},  // ends included
        {"screen", 7.5, 10, std::nullopt},                                  // on a clip
        // The bottom band (from y = 22.4 of 40) looks for a cursor-visibility gap first.
        {"screen", 3, 23, TimelineGapSelection{L::cursorVisibilitySegment, std::nullopt, 0, 6}},
        {"screen", 3, 22, std::nullopt},
        {"screen", 9, 30, TimelineGapSelection{L::clip, "screen", 8, 10}},
        {"zoom", 8, 8, TimelineGapSelection{L::zoomSegment, std::nullopt, 6, 12}},
        {"zoom", 18, 8, std::nullopt},  // after the last segment: no gap
        {"punch", 5, 8, TimelineGapSelection{L::punch3DSegment, std::nullopt, 0, 13}},
        {"subtitles", 5, 8, TimelineGapSelection{L::subtitleSegment, std::nullopt, 3, 9}},
        {"webcam_layout", 10, 8, TimelineGapSelection{L::webcamLayoutSegment, std::nullopt, 5, 14}},
        {"overlays", 10, 8, std::nullopt},  // lanes without gaps
        {"redactions", 8, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        const TimelineTrack t = track(c.track);
        const double h = t.kind == TimelineTrackKind::screencast ? 40 : 20;
        EXPECT_EQ(gapUnderPointer(project(), t, c.t, c.y, h), c.gap) << c.track << " " << c.t;
    }
}

TEST_F(LaneGapsTest, ItemsCoverTheirLaneAndDetectedRedactionsCountAsEmpty) {
    struct Case {
        const char* track;
        double t;
        double y;
        bool item;
    };
    // At 9 s the screen lane is empty while the microphone lane has an item, so the answer depends
    // on the track asked about. Overlays are covered at 5 and 12 s and open at 10 s, the spot the
    // tap test below uses as empty space without a gap.
    const Case cases[] = {
        {"screen", 4, 10, true},      {"screen", 9, 10, false},   {"screen", 7, 30, true},
        {"microphone", 9, 10, true},  {"zoom", 4, 8, true},       {"zoom", 8, 8, false},
        {"punch", 14, 8, true},       {"overlays", 5, 8, true},   {"overlays", 12, 8, true},
        {"overlays", 10, 8, false},   {"redactions", 6, 8, true}, {"redactions", 11, 8, true},
        {"redactions", 14, 8, false}, {"subtitles", 10, 8, true}, {"webcam_layout", 3, 8, true},
        {"agent", 12, 8, false},
    };
    for (const Case& c : cases) {
        const TimelineTrack t = track(c.track);
        const double h = t.kind == TimelineTrackKind::screencast ? 40 : 20;
        EXPECT_EQ(laneHasItemAt(project(), t, c.t, c.y, h), c.item) << c.track << " " << c.t;
    }
}

TEST_F(LaneGapsTest, ASelectionAPlainClickCanClearLeavesTransitionsAndEventsOut) {
    // Works on a copy, so the store's project keeps no selection and can serve as the fresh start
    // for q.
    TimelineProject p = project();
    EXPECT_FALSE(hasTimelineSelection(p));
    p.selectedClipTransitionID = fixtures::fixtureID(77);
    p.selectedZoomKeyframeID = fixture.zoomKeyframe;
    p.selectedIDEEventSignature = "edit";
    EXPECT_FALSE(hasTimelineSelection(p));
    p.selectedCursorVisibilitySegmentID = fixture.cursorVisibility;
    EXPECT_TRUE(hasTimelineSelection(p));
    TimelineProject q = project();
    q.selectedTimelineItems = {Item::gap({TimelineGapLane::clip, "screen", 8, 10})};
    EXPECT_TRUE(hasTimelineSelection(q));
}

TEST_F(LaneGapsTest, AltOrCtrlOnAGapSelectsItAndAPlainClickClears) {
    const TimelineTrack screen = track("screen");
    const Item gap = Item::gap({TimelineGapLane::clip, "screen", 8, 10});
    // A lane height of 40 with y = 8 puts this point in the upper part of the screen lane, where
    // the clip gap is found.
    const LanePoint onGap = at(9, 40);
    // A plain click on a gap with nothing selected does nothing.
    handleLaneBackgroundTap(*store, state, screen, onGap, {});
    EXPECT_TRUE(project().selectedTimelineItems.empty());

    handleLaneBackgroundTap(*store, state, screen, onGap, {.alt = true});
    EXPECT_EQ(project().selectedTimelineItems, (TimelineSelectionSet{gap}));
    EXPECT_EQ(state.timelineSelectionAnchor, gap);
    // Ctrl toggles the gap within the selection: once per click.
    store->apply(TimelineEditOperation::SelectClip{fixture.webcamClip});
    // SelectClip has replaced the gap that Alt selected, so this first toggle adds the gap beside
    // the webcam clip, and the same click again takes it out.
    handleLaneBackgroundTap(*store, state, screen, onGap, {.ctrl = true});
    EXPECT_TRUE(project().selectedTimelineItems.count(gap));
    EXPECT_TRUE(project().selectedTimelineItems.count(Item::clip(fixture.webcamClip)));
    handleLaneBackgroundTap(*store, state, screen, onGap, {.ctrl = true});
    EXPECT_FALSE(project().selectedTimelineItems.count(gap));

    // A plain click on empty space clears the selection and the anchor; on an item it does
    // not.
    handleLaneBackgroundTap(*store, state, screen, at(4, 40), {});
    // 4 s is on a screen clip, so even a plain click leaves the webcam clip selected.
    EXPECT_TRUE(hasTimelineSelection(project()));
    handleLaneBackgroundTap(*store, state, track("overlays"), at(10), {});
    // The selection is kept in the project and the anchor in the editor state, so clearing has to
    // reach both.
    EXPECT_FALSE(hasTimelineSelection(project()));
    EXPECT_FALSE(state.timelineSelectionAnchor);
    // Modifiers on empty space without a gap change nothing; nor does a click under the header.
    store->apply(TimelineEditOperation::SelectClip{fixture.webcamClip});
    handleLaneBackgroundTap(*store, state, track("overlays"), at(10), {.alt = true});
    handleLaneBackgroundTap(*store, state, track("overlays"), at(10), {.shift = true});
    handleLaneBackgroundTap(*store, state, screen, {262, 40, 50, 10, 0}, {});
    // One selected clip checks three calls at once. The last is a plain click, which would clear
    // the selection if x = 50 were not left of the header's edge at 56.
    EXPECT_EQ(project().selectedClipID, fixture.webcamClip);
    // Nor does any click outside the select tool.
    state.interactionMode = TimelineInteractionMode::blade;
    handleLaneBackgroundTap(*store, state, screen, onGap, {.alt = true});
    EXPECT_EQ(project().selectedClipID, fixture.webcamClip);
    // Selecting, toggling and clearing record no undo steps.
    EXPECT_TRUE(store->undoStack().empty());
}

TEST_F(LaneGapsTest, EmptyZoomAndPunchLaneSpaceAddsASegmentUnlessTheClickSelectsOrClears) {
    const TimelineTrack zoom = track("zoom");
    const std::size_t zooms = project().zoomSegments.size();
    // With a selection, the first plain click only clears it; the second adds.
    store->apply(TimelineEditOperation::SelectClip{fixture.screenClipA});
    handleSegmentLaneBackgroundClick(*store, state, zoom, at(9), {});
    EXPECT_FALSE(hasTimelineSelection(project()));
    // 9 s is in the zoom gap from 6 to 12, where a segment could be added, but clearing uses up
    // this click.
    EXPECT_EQ(project().zoomSegments.size(), zooms);
    handleSegmentLaneBackgroundClick(*store, state, zoom, at(9), {});
    ASSERT_EQ(project().zoomSegments.size(), zooms + 1);
    // The click handler's result gives no segment to look at, so the new one is recognised by
    // covering 9 s and having the source "manual".
    bool addedAtNine = false;
    for (const auto& s : project().zoomSegments)
        if (s.start <= 9 && 9 <= s.end && s.source == "manual") addedAtNine = true;
    EXPECT_TRUE(addedAtNine);

    // Alt on a gap selects it and adds nothing; Alt after the last segment (no gap) and Shift
    // anywhere add.
    store->undo();
    // The undo before this removes the segment added at 9 s; left in place, it would stand inside
    // the gap being clicked and keep the count one too high.
    handleSegmentLaneBackgroundClick(*store, state, zoom, at(8), {.alt = true});
    EXPECT_EQ(project().zoomSegments.size(), zooms);
    EXPECT_EQ(project().selectedTimelineItems.size(), 1u);
    // The gap from the previous click is still selected, yet this click adds at once: clearing
    // first applies to plain clicks.
    handleSegmentLaneBackgroundClick(*store, state, zoom, at(18), {.alt = true});
    EXPECT_EQ(project().zoomSegments.size(), zooms + 1);
    handleSegmentLaneBackgroundClick(*store, state, zoom, at(9), {.shift = true});
    EXPECT_EQ(project().zoomSegments.size(), zooms + 2);
    // Under the header nothing happens.
    handleSegmentLaneBackgroundClick(*store, state, zoom, {262, 20, 55, 8, 0}, {});
    EXPECT_EQ(project().zoomSegments.size(), zooms + 2);

    // Anything still selected from the clicks above would make the plain click on the punch lane
    // clear it and add nothing.
    store->apply(TimelineEditOperation::ClearTimelineSelection{});
    const std::size_t punches = project().punch3DSegments.size();
    handleSegmentLaneBackgroundClick(*store, state, track("punch"), at(4), {});
    ASSERT_EQ(project().punch3DSegments.size(), punches + 1);
    bool tiltRight = false;
    // The fixture's own punch segment is left out, so a match must be the segment just added.
    for (const auto& s : project().punch3DSegments)
        if (s.id != fixture.punch && s.style == TimelinePunch3DStyle::tiltRight) tiltRight = true;
    EXPECT_TRUE(tiltRight);
}

TEST(LaneBackgroundRoute, OneClickReachesOneHandler) {
    struct Case {
        TimelineTrackKind kind;
        bool ownClicks;
        LaneBackgroundRoute route;
    };
    using K = TimelineTrackKind;
    using R = LaneBackgroundRoute;
    // The flag switches the background handler off for zoom, punch and webcam layout lanes, but
    // overlays and redactions keep backgroundTap when it is true, and the ide lane gets no handler
    // even when it is false. Since one route comes back, a click can't both run the plain tap and
    // add a segment.
    const Case cases[] = {
        {K::screencast, false, R::backgroundTap},
        {K::audio, false, R::backgroundTap},
        {K::zoom, false, R::segmentAdd},
        {K::punch3D, false, R::segmentAdd},
        {K::zoom, true, R::none},
        {K::punch3D, true, R::none},
        {K::webcamLayout, true, R::none},
        {K::webcamLayout, false, R::backgroundTap},
        {K::overlays, true, R::backgroundTap},
        {K::redactions, true, R::backgroundTap},
        {K::ide, false, R::none},
        {K::subtitles, false, R::backgroundTap},
    };
    for (const Case& c : cases)
        EXPECT_EQ(laneBackgroundRoute(c.kind, c.ownClicks), c.route) << int(c.kind);
}

TEST_F(LaneGapsTest, RippleDeleteGapClosesItAsOneUndoStep) {
    const TimelineGapSelection gap{TimelineGapLane::clip, "screen", 8, 10};
    rippleDeleteGap(*store, gap);
    const auto screen = fixtures::clipsOfTrack(project(), "screen");
    ASSERT_EQ(screen.size(), 2u);
    // Closing the 2 s gap moves the second clip from 10–20 s to 8–18 s; its length stays 10 s.
    EXPECT_DOUBLE_EQ(screen[1].start, 8);
    EXPECT_DOUBLE_EQ(screen[1].end, 18);
    EXPECT_EQ(store->undoStack().size(), 1u);
    store->undo();
    EXPECT_DOUBLE_EQ(fixtures::clipsOfTrack(project(), "screen")[1].start, 10);
    // A gap that is no longer there changes nothing.
    rippleDeleteGap(*store, {TimelineGapLane::clip, "screen", 8.5, 10});
    // After the undo the gap is 8 to 10 again, so a start of 8.5 matches no gap. The empty stack
    // below shows that such a call records no step either.
    EXPECT_DOUBLE_EQ(fixtures::clipsOfTrack(project(), "screen")[1].start, 10);
    EXPECT_EQ(store->undoStack().size(), 0u);
}

TEST_F(LaneGapsTest, TheGapIndexReadsTheLanesAgainAfterAnEdit) {
    LaneGapIndex index;
    const TimelineTrack screen = track("screen");
    // These lookups make the index read the screen and zoom lanes before the edit, so an answer
    // kept from here would fail the check after it.
    EXPECT_EQ(index.gapUnderPointer(project(), screen, 9, 10, 40),
              (TimelineGapSelection{TimelineGapLane::clip, "screen", 8, 10}));
    EXPECT_EQ(index.gapUnderPointer(project(), track("zoom"), 1, 10, 20),
              (TimelineGapSelection{TimelineGapLane::zoomSegment, std::nullopt, 0, 2}));
    EXPECT_FALSE(index.gapUnderPointer(project(), screen, 12, 10, 40));
    rippleDeleteGap(*store, {TimelineGapLane::clip, "screen", 8, 10});
    // The second clip now starts at 8, so 9 s is on an item. The track passed in is still the copy
    // from before the edit; the change reaches the index through project().
    EXPECT_FALSE(index.gapUnderPointer(project(), screen, 9, 10, 40));
}

TEST_F(LaneGapsTest, TheGapCursorIsPushedOnceAndPoppedOnce) {
    int pushes = 0, pops = 0;
    {
        // The inner scope destroys the cursor before the final counts are read, so the pop from
        // its destructor is included.
        LaneGapCursor cursor([&] { ++pushes; }, [&] { ++pops; });
        const TimelineTrack screen = track("screen");
        // Three moves inside the same gap give one push, because pushing happens on entering a gap
        // and not on each move.
        for (double t : {8.5, 9.0, 9.5}) cursor.update(project(), state, screen, at(t, 40), false);
        EXPECT_EQ(pushes, 1);
        EXPECT_TRUE(cursor.isPushed());
        cursor.update(project(), state, screen, at(4, 40), false);  // on a clip
        cursor.update(project(), state, screen, at(4, 40), false);
        EXPECT_EQ(pops, 1);
        cursor.update(project(), state, screen, at(9, 40), false);
        cursor.update(project(), state, screen, {262, 40, 40, 10, 0}, false);  // the header
        EXPECT_EQ(pushes, 2);
        EXPECT_EQ(pops, 2);
        cursor.update(project(), state, screen, at(9, 40), false);
        cursor.update(project(), state, screen, at(9, 40), true);  // the hover ended
        // The point was still over the gap; the last argument, true, ends the hover and pops
        // regardless of position.
        EXPECT_EQ(pops, 3);
        cursor.update(project(), state, screen, at(9, 40), false);
    }
    // Going away with the cursor pushed pops it.
    EXPECT_EQ(pushes, 4);
    // The pushes come from entering at 8.5 s and three times at 9 s. The pops come from the clip,
    // the header, the ended hover and the destructor.
    EXPECT_EQ(pops, 4);
}

}  // namespace lane_gaps_tests
}  // namespace vexelo
