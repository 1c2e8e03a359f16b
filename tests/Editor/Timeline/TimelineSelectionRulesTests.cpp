/*
 * Checks how timeline items are turned into lane frames, how those frames decide a Shift range,
 * which selected items an action reaches, and how clicks and drags change the selection. It ends
 * with group moves: limiting the shift, ordering the edits and applying them as one undo step.
 * Most selection tests start from one shared project with known lanes and change it as they go.
 * The click tests run against a store and an editor state instead, where every click builds on the
 * selection and anchor left by the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelineGroupMove.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionFrames.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace selection_rules_tests {

using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using Item = TimelineSelectionItem;

// The number becomes the id through fixtureID, so a test names the same segment again by repeating
// the number. The builders below work the same way.
TimelineZoomSegment zoomAt(std::uint8_t n, double start, double end) {
    TimelineZoomSegment z;
    z.id = fixtureID(n);
    z.start = start;
    z.end = end;
    return z;
}

TimelineAnnotation annotationAt(std::uint8_t n, double start, double end) {
    TimelineAnnotation a;
    a.id = fixtureID(n);
    a.startTime = start;
    a.endTime = end;
    return a;
}

TimelineVisualAsset assetAt(std::uint8_t n, double start, double end) {
    TimelineVisualAsset v;
    v.id = fixtureID(n);
    v.startTime = start;
    v.endTime = end;
    return v;
}

TimelineSubtitleSegment subtitleAt(std::uint8_t n, double start, double end) {
    TimelineSubtitleSegment s;
    s.id = fixtureID(n);
    s.start = start;
    s.end = end;
    return s;
}

// The origin is a parameter because it decides whether the detection gets a frame: a manual one
// does, one found by ocr does not.
TimelineRedactionDetection redactionAt(std::uint8_t n, double start, double end,
                                       TimelineRedactionOrigin origin) {
    TimelineRedactionDetection r;
    r.id = fixtureID(n);
    r.start = start;
    r.end = end;
    r.origin = origin;
    return r;
}

// A transition stores no time of its own. Its place is the seam at the end of the leading clip, so
// it moves with that clip and has no place once the clip is gone.
TimelineClipTransition transitionAfter(std::uint8_t n, const Uuid& leading, double duration) {
    TimelineClipTransition t;
    t.id = fixtureID(n);
    t.leadingClipID = leading;
    t.duration = duration;
    return t;
}

TimelineSelectionSet setOf(std::initializer_list<Item> items) {
    return TimelineSelectionSet(items.begin(), items.end());
}

// A gap has no id here. Its lane, track, start and end describe it, so a test has to repeat the
// same values to mean the same gap.
TimelineSelectionItem gapOn(TimelineGapLane lane, std::optional<std::string> track, double start,
                            double end) {
    return Item::gap({lane, std::move(track), start, end});
}

// Lanes in order: 0 screen A (clips 1: 0-10, 2: 12-20), 1 screen B (clip 3: 2-9), 2 zoom
// (segments), 3 overlays, 4 subtitles. A hidden and a browser track take no lane.
TimelineProject laneProject() {
    // Tracks, clips and subtitles are stored out of display order on purpose of the checks: clip 2
    // comes before clip 1 and subtitle 30 before 31, so a result in order shows that the frames
    // were sorted.
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 30;
    p.tracks = {fixtureTrack("sub", TimelineTrackKind::subtitles),
                fixtureTrack("ov", TimelineTrackKind::overlays),
                fixtureTrack("screenB", TimelineTrackKind::screencast),
                fixtureTrack("browser", TimelineTrackKind::browser),
                fixtureTrack("zoom", TimelineTrackKind::zoom),
                fixtureTrack("screenA", TimelineTrackKind::screencast)};
    // Its clip 4 covers the whole 30 s, so it would turn up in the expected frames and in the
    // cross-lane ranges if hidden tracks counted as lanes.
    TimelineTrack hidden = fixtureTrack("audioHidden", TimelineTrackKind::audio);
    hidden.isVisible = false;
    p.tracks.push_back(hidden);
    p.trackClips = {fixtureClip(fixtureID(2), "screenA", 12, 20, 12, 20),
                    fixtureClip(fixtureID(1), "screenA", 0, 10, 0, 10),
                    fixtureClip(fixtureID(3), "screenB", 2, 9, 2, 9),
                    fixtureClip(fixtureID(4), "audioHidden", 0, 30, 0, 30)};
    // The two segments overlap from 6 to 7, so a window ending at 6 can take the first and leave
    // the second.
    p.zoomSegments.push_back(zoomAt(10, 5.5, 7));
    p.zoomSegments.push_back(zoomAt(11, 6, 8));
    p.annotations.push_back(annotationAt(20, 1, 3));
    p.subtitleSegments.push_back(subtitleAt(30, 4, 6));
    p.subtitleSegments.push_back(subtitleAt(31, 3, 4.5));
    return p;
}

struct FrameRow {
    Item item;
    std::int64_t lane;
    double start, end;
};

TEST(TimelineSelectionFrames, LanesInOrderSkipWhatHasNoRow) {
    TimelineProject p = laneProject();
    // With a duration of 0 the frame still gets a width: clip 1 ends at 10, and the frame runs
    // 0.001 to either side of it.
    p.clipTransitions.push_back(transitionAfter(40, fixtureID(1), 0));
    p.clipTransitions.push_back(transitionAfter(41, fixtureID(99), 1));  // leading clip gone
    // The order of this table matters as well: lanes from the top, and by start within a lane, so
    // clip 2 at 12 comes before the transition only because transitions follow the clips of their
    // lane.
    const std::vector<FrameRow> expected = {
        {Item::clip(fixtureID(1)), 0, 0, 10},
        {Item::clip(fixtureID(2)), 0, 12, 20},
        {Item::clipTransition(fixtureID(40)), 0, 9.999, 10.001},
        {Item::clip(fixtureID(3)), 1, 2, 9},
        // Every screen lane lists every transition again.
        {Item::clipTransition(fixtureID(40)), 1, 9.999, 10.001},
        {Item::zoomSegment(fixtureID(10)), 2, 5.5, 7},
        {Item::zoomSegment(fixtureID(11)), 2, 6, 8},
        {Item::annotation(fixtureID(20)), 3, 1, 3},
        {Item::subtitleSegment(fixtureID(31)), 4, 3, 4.5},
        {Item::subtitleSegment(fixtureID(30)), 4, 4, 6},
    };
    const std::vector<TimelineSelectionFrame> frames = timelineSelectionFrames(p);
    // Stops the test on a different count, so the loop below can't index past the end of the
    // expected rows.
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].item, expected[i].item);
        EXPECT_EQ(frames[i].laneIndex, expected[i].lane);
        EXPECT_NEAR(frames[i].start, expected[i].start, 1e-9);
        EXPECT_NEAR(frames[i].end, expected[i].end, 1e-9);
    }
}

TEST(TimelineSelectionFrames, WhichTracksAreLanes) {
    TimelineProject p;
    TimelineTrack layout = fixtureTrack("l", TimelineTrackKind::webcamLayout);
    TimelineTrack punch = fixtureTrack("p", TimelineTrackKind::punch3D);
    TimelineTrack keys = fixtureTrack("k", TimelineTrackKind::keystrokes);
    // A webcam layout track becomes a lane only once the project's webcamLayoutEnabled flag is
    // set, as the second check further down shows.
    EXPECT_FALSE(isRangeSelectableLane(p, layout));
    // A shown punch lane is a lane before its first punch.
    EXPECT_TRUE(isRangeSelectableLane(p, punch));
    EXPECT_FALSE(isRangeSelectableLane(p, fixtureTrack("b", TimelineTrackKind::browser)));
    EXPECT_TRUE(isRangeSelectableLane(p, keys));
    p.webcamLayoutEnabled = true;
    p.punch3DSegments.push_back(TimelinePunch3DSegment{});
    EXPECT_TRUE(isRangeSelectableLane(p, layout));
    EXPECT_TRUE(isRangeSelectableLane(p, punch));

    // A keystrokes lane holds no frames but shifts the lanes below it (same rank: by id).
    p.tracks = {fixtureTrack("b", TimelineTrackKind::unknown),
                fixtureTrack("a", TimelineTrackKind::keystrokes)};
    p.trackClips = {fixtureClip(fixtureID(1), "b", 0, 1, 0, 1)};
    const auto frames = timelineSelectionFrames(p);
    ASSERT_EQ(frames.size(), 1u);
    // Track a sorts before b and takes lane 0 without adding a frame, so the clip on b reports
    // lane 1.
    EXPECT_EQ(frames[0].laneIndex, 1);
}

TEST(TimelineSelectionFrames, MixedLanesOrderByStartThenKind) {
    TimelineProject p;
    // Both lanes are collapsed, and the calls below still return frames for them.
    p.overlaysLaneCollapsed = true;
    p.redactionsLaneCollapsed = true;
    // Starts that lie very close count as equal, and then the annotation goes first: 2.00005
    // against 2.00000 is such a tie. A difference of 0.001, as between 4.000 and 4.001, is enough
    // for the start to decide, so there the visual asset leads.
    p.visualAssets.push_back(assetAt(21, 2.00000, 3));
    p.annotations.push_back(annotationAt(20, 2.00005, 3));
    p.visualAssets.push_back(assetAt(23, 4.000, 5));
    p.annotations.push_back(annotationAt(22, 4.001, 5));
    const auto overlays = overlaysLaneSelectionFrames(p, 3);
    ASSERT_EQ(overlays.size(), 4u);
    EXPECT_EQ(overlays[0].item, Item::annotation(fixtureID(20)));
    EXPECT_EQ(overlays[1].item, Item::visualAsset(fixtureID(21)));
    EXPECT_EQ(overlays[2].item, Item::visualAsset(fixtureID(23)));
    EXPECT_EQ(overlays[3].item, Item::annotation(fixtureID(22)));

    p.redactionDetections.push_back(redactionAt(40, 1, 2, TimelineRedactionOrigin::ocr));
    p.redactionDetections.push_back(redactionAt(41, 3, 4, TimelineRedactionOrigin::manual));
    const auto redactions = redactionsLaneSelectionFrames(p, 4);
    ASSERT_EQ(redactions.size(), 1u);
    EXPECT_EQ(redactions[0].item, Item::redactionDetection(fixtureID(41)));
}

TEST(TimelineRangeSelection, SameLaneRanges) {
    TimelineProject p = laneProject();
    // Five zoom segments stored out of time order.
    p.zoomSegments = TimelineZoomSegmentLane{};
    // By start the order is 53, 51, 54, 52, 50. A range from 51 to 52 must therefore pick up 54 at
    // 4, although it is stored last.
    for (auto [n, start] : {std::pair{50, 8.0}, {51, 2.0}, {52, 6.0}, {53, 0.0}, {54, 4.0}})
        p.zoomSegments.push_back(zoomAt(std::uint8_t(n), start, start + 1));
    // Stored with the latest seam first. By seam the order is 41 at 9, 42 at 10 and 40 at 20, so a
    // range from 41 to 42 leaves 40 out.
    p.clipTransitions.push_back(transitionAfter(40, fixtureID(2), 0.5));  // seam at 20
    p.clipTransitions.push_back(transitionAfter(41, fixtureID(3), 0.5));  // seam at 9
    p.clipTransitions.push_back(transitionAfter(42, fixtureID(1), 0.5));  // seam at 10
    // The later cases pin the fallback: when the anchor is a gap, no longer exists or is a
    // boundary transition, only the clicked item is selected. The clip case has its anchor after
    // the clicked item, so a range also works backwards.
    struct Case {
        const char* name;
        Item anchor, clicked;
        TimelineSelectionSet expected;
    } cases[] = {
        {"second to fourth earliest", Item::zoomSegment(fixtureID(51)),
         Item::zoomSegment(fixtureID(52)),
         setOf({Item::zoomSegment(fixtureID(51)), Item::zoomSegment(fixtureID(54)),
                Item::zoomSegment(fixtureID(52))})},
        {"the anchor itself", Item::zoomSegment(fixtureID(54)), Item::zoomSegment(fixtureID(54)),
         setOf({Item::zoomSegment(fixtureID(54))})},
        {"clips of one track by start", Item::clip(fixtureID(2)), Item::clip(fixtureID(1)),
         setOf({Item::clip(fixtureID(1)), Item::clip(fixtureID(2))})},
        {"transitions across tracks by seam", Item::clipTransition(fixtureID(41)),
         Item::clipTransition(fixtureID(42)),
         setOf({Item::clipTransition(fixtureID(41)), Item::clipTransition(fixtureID(42))})},
        {"a gap after a gap", gapOn(TimelineGapLane::clip, "screenA", 10, 12),
         gapOn(TimelineGapLane::clip, "screenA", 20, 30),
         setOf({gapOn(TimelineGapLane::clip, "screenA", 20, 30)})},
        {"a deleted anchor", Item::zoomSegment(fixtureID(99)), Item::zoomSegment(fixtureID(52)),
         setOf({Item::zoomSegment(fixtureID(52))})},
        {"a boundary transition anchor",
         Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro),
         Item::zoomSegment(fixtureID(52)), setOf({Item::zoomSegment(fixtureID(52))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rangeSelection(p, c.anchor, c.clicked), c.expected);
    }
    // Clips on different tracks are not in one lane, so this helper gives no result and the
    // cross-lane rule has to decide.
    EXPECT_FALSE(sameLaneRangeSelection(p, Item::clip(fixtureID(1)), Item::clip(fixtureID(3))));
}

TEST(TimelineRangeSelection, WithoutAnAnchorTheRangeStartsAtThePrimarySelection) {
    TimelineProject p = laneProject();
    const Item clicked = Item::subtitleSegment(fixtureID(30));
    // With no anchor and nothing selected there is nothing to range from, so the clicked item
    // stands alone.
    EXPECT_EQ(rangeSelection(p, std::nullopt, clicked), setOf({clicked}));
    p.selectedSubtitleSegmentID = fixtureID(31);
    EXPECT_EQ(rangeSelection(p, std::nullopt, clicked),
              setOf({clicked, Item::subtitleSegment(fixtureID(31))}));
    // The clip id comes first among the per-kind ids.
    p.selectedClipID = fixtureID(3);
    // The subtitle id set above is still there, so both kinds compete here and the clip wins.
    EXPECT_EQ(primarySelectionItem(p), Item::clip(fixtureID(3)));
}

TEST(TimelineRangeSelection, AcrossLanesTheSharedTimeDecides) {
    TimelineProject p = laneProject();
    // Anchor: clip 1 on lane 0 (0-10); clicked: subtitle 30 on lane 4 (4-6). Window 4.0001-6.
    const TimelineSelectionSet range =
        rangeSelection(p, Item::clip(fixtureID(1)), Item::subtitleSegment(fixtureID(30)));
    // Clip 3 (2-9), zoom 10 (5.5-7) and subtitle 31 (3-4.5) all overlap the window. Annotation 20
    // lies on a lane in between but ends at 3, before the window opens, and clip 2 starts at 12,
    // after it closes.
    EXPECT_EQ(range, setOf({Item::clip(fixtureID(1)), Item::clip(fixtureID(3)),
                            Item::zoomSegment(fixtureID(10)), Item::subtitleSegment(fixtureID(30)),
                            Item::subtitleSegment(fixtureID(31))}));
    // The zoom segment that starts where the window ends is out; nothing below the lower lane.
    EXPECT_FALSE(range.contains(Item::zoomSegment(fixtureID(11))));
    // Here the shared time is 5.5 to 7 on lanes 1 and 2. Subtitle 30 (4-6) overlaps it in time and
    // is left out only because its lane is further down.
    const TimelineSelectionSet upToZoom =
        rangeSelection(p, Item::clip(fixtureID(3)), Item::zoomSegment(fixtureID(10)));
    EXPECT_FALSE(upToZoom.contains(Item::subtitleSegment(fixtureID(30))));

    // No shared time, or touching ends: the clicked item alone.
    EXPECT_EQ(rangeSelection(p, Item::annotation(fixtureID(20)), Item::clip(fixtureID(2))),
              setOf({Item::clip(fixtureID(2))}));
    // The segment now starts at 10, exactly where clip 1 ends, so the two touch without sharing
    // any time.
    p.zoomSegments = TimelineZoomSegmentLane{};
    p.zoomSegments.push_back(zoomAt(10, 10, 11));
    EXPECT_EQ(rangeSelection(p, Item::clip(fixtureID(1)), Item::zoomSegment(fixtureID(10))),
              setOf({Item::zoomSegment(fixtureID(10))}));

    // An annotation and a visual asset on the overlays lane: the cross-lane rule within it.
    p.visualAssets.push_back(assetAt(21, 2, 4));
    // Annotation 20 (1-3) and asset 21 (2-4) share 2 to 3. This asset starts at 3.5, so it stays
    // out of the range although it is on the same lane.
    p.visualAssets.push_back(assetAt(22, 3.5, 5));
    EXPECT_EQ(rangeSelection(p, Item::annotation(fixtureID(20)), Item::visualAsset(fixtureID(21))),
              setOf({Item::annotation(fixtureID(20)), Item::visualAsset(fixtureID(21))}));

    // A scanned redaction has no frame: the clicked item alone.
    p.redactionDetections.push_back(redactionAt(45, 0, 30, TimelineRedactionOrigin::ocr));
    EXPECT_EQ(rangeSelection(p, Item::redactionDetection(fixtureID(45)), Item::clip(fixtureID(1))),
              setOf({Item::clip(fixtureID(1))}));
}

TEST(TimelineSelectionGroups, ActionTargetsStayWithinTheItemsGroup) {
    TimelineProject p = laneProject();
    const Item clip1 = Item::clip(fixtureID(1)), clip2 = Item::clip(fixtureID(2)),
               clip3 = Item::clip(fixtureID(3));
    const Item intro = Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro);
    const Item outro = Item::boundaryTransition(TimelineBoundaryTransitionEdge::outro);
    const Item gap = gapOn(TimelineGapLane::clip, "screenA", 10, 12);
    // Takes the project by reference, so each call sees the selection set just before it. The list
    // becomes a set because its order is not what these checks are about.
    auto targets = [&](const Item& item) {
        const auto list = timelineActionTargetItems(p, item);
        return TimelineSelectionSet(list.begin(), list.end());
    };
    // Nothing is selected yet, so the action falls on the item it was called for.
    EXPECT_EQ(targets(clip1), setOf({clip1}));
    p.selectedTimelineItems = setOf({clip1, clip3, Item::annotation(fixtureID(20))});
    EXPECT_EQ(targets(clip1), setOf({clip1}));  // the other clip is on another track
    EXPECT_EQ(actionTargetIDs(p, clip1), std::unordered_set<Uuid>{fixtureID(1)});
    p.selectedTimelineItems = setOf({clip1, clip2, clip3});
    // Clips 1 and 2 are both on screenA and form a group; clip 3 is selected too but sits on
    // screenB.
    EXPECT_EQ(targets(clip2), setOf({clip1, clip2}));
    p.selectedTimelineItems =
        setOf({intro, outro, gap, gapOn(TimelineGapLane::clip, "screenA", 20, 30)});
    EXPECT_EQ(targets(intro), setOf({intro, outro}));
    // Boundary transitions and gaps can be action targets and still yield no ids. Code that works
    // from the ids alone gets an empty set for them, so it must not read that as having no
    // targets.
    EXPECT_TRUE(actionTargetIDs(p, intro).empty());
    EXPECT_TRUE(actionTargetIDs(p, gap).empty());
    EXPECT_EQ(targets(gap).size(), 2u);
    // A selected clip whose clip is gone belongs to no group; other kinds count regardless.
    p.selectedTimelineItems = setOf({clip1, Item::clip(fixtureID(98))});
    EXPECT_EQ(targets(clip1), setOf({clip1}));
    // Segment 98 is not in the project and is counted all the same, unlike the missing clip above,
    // whose track can't be looked up.
    p.selectedTimelineItems =
        setOf({Item::zoomSegment(fixtureID(10)), Item::zoomSegment(fixtureID(98))});
    EXPECT_EQ(targets(Item::zoomSegment(fixtureID(10))).size(), 2u);
}

TEST(TimelineItemSelection, SelectedThroughTheMultiSelectionOrThePerKindID) {
    TimelineProject p = laneProject();
    const Item intro = Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro);
    p.selectedClipID = fixtureID(1);
    EXPECT_TRUE(isTimelineItemSelected(p, Item::clip(fixtureID(1))));
    EXPECT_FALSE(isTimelineItemSelected(p, Item::clip(fixtureID(2))));
    EXPECT_FALSE(isTimelineItemSelected(p, intro));
    // The multi-selection can hold items that have no per-kind id, and it tells the two edges
    // apart: intro is selected, outro is not.
    p.selectedTimelineItems = setOf({intro});
    EXPECT_TRUE(isTimelineItemSelected(p, intro));
    EXPECT_FALSE(
        isTimelineItemSelected(p, Item::boundaryTransition(TimelineBoundaryTransitionEdge::outro)));
}

// Holds one store and one editor state per test. GoogleTest builds a new object for each TEST_F,
// so the selection and anchor carry over between clicks but not between tests.
class TimelineItemClickTest : public testing::Test {
protected:
    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        // Starts open so that a click which closes the panel can be told from one that leaves it
        // alone.
        state.isAssistantPanelOpen = true;
    }
    // The inspector tab is worked out from the project as it stands before the click is handled,
    // then passed in with the modifiers.
    void click(const Item& item, bool shift = false, bool command = false) {
        handleTimelineItemClick(*store, state, item,
                                inspectorTabForItemClick(store->project(), item), {shift, command});
    }
    const TimelineSelectionSet& selection() const { return store->project().selectedTimelineItems; }

    fixtures::EditorFixture fixture;
    std::unique_ptr<TimelineEditorStore> store;
    TimelineEditorState state;
};

TEST_F(TimelineItemClickTest, ShiftRangesFromTheAnchorAndControlToggles) {
    const Item hello = Item::subtitleSegment(fixture.subtitleHello);
    const Item middle = Item::subtitleSegment(fixture.subtitleMiddle);
    const Item end = Item::subtitleSegment(fixture.subtitleEnd);
    // A plain click does several things at once: it replaces the selection, sets the anchor, picks
    // the inspector tab, asks for focus on the item and closes the assistant panel.
    click(hello);
    EXPECT_EQ(selection(), setOf({hello}));
    EXPECT_EQ(state.timelineSelectionAnchor, hello);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::subtitles);
    EXPECT_EQ(state.pendingInspectorFocusItem, hello);
    EXPECT_FALSE(state.isAssistantPanelOpen);

    click(middle, true);
    EXPECT_EQ(selection(), setOf({hello, middle}));
    click(end, true);  // still from the anchor, not from the last Shift-click
    EXPECT_EQ(selection(), setOf({hello, middle, end}));
    EXPECT_EQ(state.timelineSelectionAnchor, hello);
    // A Shift-click replaces the earlier range instead of adding to it, so clicking the anchor
    // itself shrinks the selection back to one item.
    click(hello, true);
    EXPECT_EQ(selection(), setOf({hello}));

    // Ctrl removes a selected member, and the anchor still moves to it.
    click(middle, true);
    click(middle, false, true);
    EXPECT_EQ(selection(), setOf({hello}));
    EXPECT_EQ(state.timelineSelectionAnchor, middle);

    // Shift+Ctrl adds the range to what is selected.
    const Item zoomA = Item::zoomSegment(fixture.zoomSegmentA);
    const Item zoomB = Item::zoomSegment(fixture.zoomSegmentB);
    // Adds zoomA to hello and moves the anchor to it, which makes the next range run from zoomA to
    // zoomB and not from a subtitle.
    click(zoomA, false, true);
    click(zoomB, true, true);
    EXPECT_EQ(selection(), setOf({hello, zoomA, zoomB}));
    // None of the clicks above may leave an undo step, since they change only the selection.
    EXPECT_TRUE(store->undoStack().empty());
}

TEST_F(TimelineItemClickTest, ClipTabsFollowTheTrackAndAGapLeavesTheInspector) {
    click(Item::clip(fixture.micClip));
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::audio);
    click(Item::clip(fixture.webcamClip));
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::camera);
    click(Item::clip(fixture.screenClipA));
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::info);

    // The clicks above already closed the panel and set a focus item. Both are put back first, or
    // the checks below could not show that a gap click touches neither.
    state.isAssistantPanelOpen = true;
    state.pendingInspectorFocusItem.reset();
    const Item gap = gapOn(TimelineGapLane::clip, "screen", 8, 10);
    click(gap);
    EXPECT_EQ(selection(), setOf({gap}));
    // Still the tab left by the screen clip; the gap is selected without choosing a tab of its
    // own.
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::info);
    EXPECT_TRUE(state.isAssistantPanelOpen);
    EXPECT_FALSE(state.pendingInspectorFocusItem);
}

TEST_F(TimelineItemClickTest, ADragEndKeepsAGroupAndSelectsALoneItem) {
    const Item hello = Item::subtitleSegment(fixture.subtitleHello);
    const Item middle = Item::subtitleSegment(fixture.subtitleMiddle);
    const Item zoom = Item::zoomSegment(fixture.zoomSegmentA);
    click(hello);
    click(middle, true);
    click(zoom, false, true);
    // Two subtitles are selected, so the dragged one belongs to a group and the whole selection is
    // kept, the zoom segment included.
    selectAfterItemDrag(*store, state, middle, InspectorTab::subtitles);
    EXPECT_EQ(selection(), setOf({hello, middle, zoom}));
    // The zoom segment is the only selected member of its group.
    selectAfterItemDrag(*store, state, zoom, InspectorTab::zoom);
    EXPECT_EQ(selection(), setOf({zoom}));
    EXPECT_EQ(state.timelineSelectionAnchor, zoom);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::zoom);
}

// The spans 2-3, 5-6 and 8-9 start at 2 and end at 9 as a group. In a 10 s project that leaves
// room for a shift from -2 to 1.
std::unordered_map<Uuid, ClipGestureSeed> threeSeeds() {
    return {{fixtureID(1), {2, 3}}, {fixtureID(2), {5, 6}}, {fixtureID(3), {8, 9}}};
}

TEST(TimelineGroupMove, TheShiftKeepsTheGroupOnTheTimeline) {
    TimelineProject p;
    p.duration = 10;
    const auto seeds = threeSeeds();
    // The whole group is limited by its outermost members: a proposed 3 becomes 10 - 9 = 1, and
    // with a limit of 9.5 it becomes 0.5. Seed 1 alone ends at 3 and may move the full 3. Without
    // seeds there is nothing to limit and the proposed shift comes back as it was.
    struct Case {
        double proposed;
        std::unordered_map<Uuid, ClipGestureSeed> seeds;
        std::optional<double> limit;
        double expected;
    } cases[] = {
        {3, seeds, std::nullopt, 1},
        {-5, seeds, std::nullopt, -2},
        {0.5, seeds, std::nullopt, 0.5},
        {3, {{fixtureID(1), {2, 3}}}, std::nullopt, 3},
        {3, seeds, 9.5, 0.5},
        {3, {}, std::nullopt, 3},
        // Past the limit already: the end wins over the start.
        {0, {{fixtureID(1), {1, 12}}}, std::nullopt, -2},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(clampedGroupMoveDelta(p, c.proposed, c.seeds, 0, c.limit), c.expected)
            << c.proposed;
}

TEST(TimelineGroupMove, EditsRunFromTheLeadingEdgeOfTheMove) {
    const auto seeds = threeSeeds();
    std::vector<Uuid> ids{fixtureID(2), fixtureID(1), fixtureID(3)};
    // Moving later, the latest start goes first, so the place ahead is cleared before the next
    // item arrives: shifted by 3, item 2 would land on 8-9, where item 3 still sits. Moving
    // earlier turns the order round.
    sortIDsForGroupMove(ids, seeds, {}, 1);
    EXPECT_EQ(ids, (std::vector<Uuid>{fixtureID(3), fixtureID(2), fixtureID(1)}));
    sortIDsForGroupMove(ids, seeds, {}, -2);
    EXPECT_EQ(ids, (std::vector<Uuid>{fixtureID(1), fixtureID(2), fixtureID(3)}));

    // Equal starts go by the id's text in both directions; a preview stands in for a seed.
    const std::unordered_map<Uuid, ClipGestureSeed> tied{{fixtureID(0xB0), {4, 5}}};
    // Id 0x0A has no seed, so its start comes from the preview. 4.00005 counts as equal to 4,
    // which leaves the id text to decide.
    const TimelineGroupMoveRanges previews{{fixtureID(0x0A), {4.00005, 5}}};
    for (double shift : {1.0, -1.0}) {
        // Built anew for each direction because the sort works in place; the second pass would
        // otherwise start from an already sorted pair.
        std::vector<Uuid> pair{fixtureID(0xB0), fixtureID(0x0A)};
        sortIDsForGroupMove(pair, tied, previews, shift);
        EXPECT_EQ(pair, (std::vector<Uuid>{fixtureID(0x0A), fixtureID(0xB0)})) << shift;
    }

    // The average shift of the finished move picks the direction.
    TimelineGroupMoveRanges finals{
        {fixtureID(1), {0, 1}}, {fixtureID(2), {3, 4}}, {fixtureID(3), {6, 7}}};
    EXPECT_EQ(groupMoveEditOrder(seeds, finals),
              (std::vector<Uuid>{fixtureID(1), fixtureID(2), fixtureID(3)}));
}

TEST(TimelineGroupMove, TheStoreAppliesAGroupAsOneUndoStep) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineEditorStore store(fixture.project);
    using Op = TimelineEditOperation;
    // Both subtitles move 1 s later, so the last one comes first, in the order a group move to the
    // right uses.
    const std::vector<Op> edits{
        Op::UpdateSubtitleSegmentRange{fixture.subtitleEnd, 16, 18, TimelineClipEditMode::move},
        Op::UpdateSubtitleSegmentRange{fixture.subtitleMiddle, 10, 12, TimelineClipEditMode::move},
    };
    ASSERT_TRUE(store.applyAsOneStep(edits));
    EXPECT_EQ(store.undoStack().size(), 1u);
    // Kept to compare with the state after redo, which has to bring back both moves together.
    const auto moved = fixtures::spans(store.project().subtitleSegments);
    EXPECT_EQ(moved, (std::vector<std::pair<double, double>>{{1, 3}, {10, 12}, {16, 18}}));
    store.undo();
    EXPECT_EQ(fixtures::spans(store.project().subtitleSegments),
              (std::vector<std::pair<double, double>>{{1, 3}, {9, 11}, {15, 17}}));
    store.redo();
    EXPECT_EQ(fixtures::spans(store.project().subtitleSegments), moved);

    // Selection alone leaves no step.
    const std::vector<Op> selecting{Op::SelectTimelineItem{Item::clip(fixture.micClip)}};
    // The return value tells whether an undo step was made, not whether anything changed: it is
    // false here, yet the clip ends up selected.
    EXPECT_FALSE(store.applyAsOneStep(selecting));
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(store.project().selectedClipID, fixture.micClip);
}

}  // namespace selection_rules_tests
}  // namespace vexelo
