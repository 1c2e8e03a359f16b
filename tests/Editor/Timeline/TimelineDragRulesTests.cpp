/*
 * Exercises the pointer rules of the timeline editor: dragging and trimming clips, dragging the
 * project's end, picking tools, and zooming by slider or pinch. The drag tests feed pixel
 * translations into a drag object that holds a preview and writes to the store on release or, for
 * the project length, on an explicit apply. They then read the result back from the store's
 * project, its undo stack and counters bumped by the callbacks. The drag object shares the store
 * and the editor state with the test, so changing the tool or the active drag id in the state
 * alters what the drag does next. Pure helpers for labels, offsets and hatching are checked
 * through tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelineClipDrag.h"
#include "Vexelo/Editor/Timeline/TimelineGroupMove.h"
#include "Vexelo/Editor/Timeline/TimelineProjectLength.h"
#include "Vexelo/Editor/Timeline/TimelineTransportRules.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using fixtures::fixtureID;

// Lanes 262 pt wide over 20 s: 56 pt inset and 6 pt margin leave 200 pt, 10 pt a second.
constexpr double laneWidth = 262;
// Translations in these tests are seconds times this. It holds for the 20 s project in a lane of
// laneWidth; a project of another stored length has another scale.
constexpr double pointsPerSecond = 10;

TimelineTrack dragTrack(const std::string& id, TimelineTrackKind kind) {
    TimelineTrack t;
    t.id = id;
    t.kind = kind;
    t.isVisible = true;
    return t;
}

// The source range equals the timeline range, so a fresh clip plays its media from the same second
// at which it lies on the timeline.
TimelineTrackClip dragClip(std::uint8_t n, const std::string& track, double start, double end) {
    TimelineTrackClip c;
    c.id = fixtureID(n);
    c.trackID = track;
    c.start = c.sourceStart = start;
    c.end = c.sourceEnd = end;
    return c;
}

// Track "a": 0…1 (1), 2…4 (2), 6…8 (3), 12…15 (4), 16.9…16.95 (5). Track "b": 2…4 (6).
TimelineProject dragProject() {
    TimelineProject p;
    // Duration, media length and out point agree at 20, so a clip that stops at 20 has reached the
    // project end by whichever of them is read.
    p.duration = p.sourceDuration = p.outPoint = 20;
    p.playhead = 10;
    p.tracks = {dragTrack("a", TimelineTrackKind::screencast),
                dragTrack("b", TimelineTrackKind::webcam)};
    p.trackClips = std::vector<TimelineTrackClip>{
        dragClip(1, "a", 0, 1),   dragClip(2, "a", 2, 4),        dragClip(3, "a", 6, 8),
        dragClip(4, "a", 12, 15), dragClip(5, "a", 16.9, 16.95), dragClip(6, "b", 2, 4)};
    return p;
}

// Returns a reference into the store's project, so read the field at once and call again after an
// edit or undo rather than keep the reference. An id that is not there throws and fails the test
// instead of comparing against a made-up clip.
const TimelineTrackClip& clipOf(const TimelineEditorStore& store, std::uint8_t n) {
    for (const TimelineTrackClip& c : store.project().trackClips)
        if (c.id == fixtureID(n)) return c;
    throw std::runtime_error("no clip");
}

// Goes through the store's own operation, so the store also works out which of the items becomes
// the primary selectedClipID. Tests that need the primary read it back instead of assuming the
// first id.
void selectClips(TimelineEditorStore& store, std::initializer_list<std::uint8_t> ids) {
    TimelineSelectionSet set;
    for (std::uint8_t n : ids) set.insert(TimelineSelectionItem::clip(fixtureID(n)));
    store.apply(TimelineEditOperation::SelectTimelineItems{set});
}

// Member order matters: drag is built from store and state and must be declared after them, since
// members are initialised in declaration order. The callbacks capture this, so a copied or moved
// bench would still count on the old object; each test builds its own in place.
struct ClipDragBench {
    TimelineEditorStore store{dragProject()};
    TimelineEditorState state;
    int persisted = 0, pushed = 0, popped = 0;
    TimelineClipDrag drag{
        store, state, {[this] { ++persisted; }, [this] { ++pushed; }, [this] { ++popped; }}};

    // A drag of clip n by `seconds`, through a few steps, released.
    void dragBy(std::uint8_t n, TimelineClipEditMode mode, double seconds) {
        // Every translation is measured from where the drag began, not from the step before. For
        // 1.99 s the steps send 4.975, 9.95 and 19.9 points, and the last one decides; summed up
        // they would come to 3.4825 s.
        for (double part : {0.25, 0.5, 1.0})
            drag.change(fixtureID(n), mode, part * seconds * pointsPerSecond, laneWidth);
        drag.end(fixtureID(n), mode);
    }
    // A missing preview makes at() throw, so a drag that was wrongly refused shows up as a failure
    // and not as an empty range.
    TimelineClipRange preview(std::uint8_t n) const { return drag.previews().at(fixtureID(n)); }
};

TEST(TimelineClipDrag, MovesStopAtNeighboursAndTheProjectEnds) {
    struct Case {
        std::uint8_t clip;
        double shift;
        TimelineClipRange expected;
    };
    const Case cases[] = {
        {2, 5, {4, 6}},         // next clip starts at 6
        {2, -5, {1, 3}},        // previous clip ends at 1
        {2, 1.5, {3.5, 5.5}},   // free
        {4, 10, {13.9, 16.9}},  // the 0.05 s clip at 16.9 stops it
        {1, -3, {0, 1}},        // never before 0
        {6, 30, {18, 20}},      // track b has no neighbours: the project end
    };
    for (const Case& c : cases) {
        ClipDragBench b;
        // No release follows, so this sees the bare limits without the snapping that a commit
        // adds. Clip 2 dragged by 5 s would lie at 7…9; its end is held at 6 and, as a move keeps
        // the length of 2 s, its start lands on 4.
        b.drag.change(fixtureID(c.clip), TimelineClipEditMode::move, c.shift * pointsPerSecond,
                      laneWidth);
        const TimelineClipRange got = b.preview(c.clip);
        EXPECT_NEAR(got.start, c.expected.start, 1e-9) << int(c.clip) << " by " << c.shift;
        EXPECT_NEAR(got.end, c.expected.end, 1e-9) << int(c.clip) << " by " << c.shift;
    }
}

TEST(TimelineClipDrag, AMoveCommitsOneSnappedEditSavesOnceAndUndoesInOneStep) {
    ClipDragBench b;
    // 2…4 moved by +1.99 s previews 3.99…5.99; the commit snaps its end to the next clip at 6.
    b.dragBy(2, TimelineClipEditMode::move, 1.99);
    EXPECT_NEAR(clipOf(b.store, 2).start, 4, 1e-9);
    EXPECT_NEAR(clipOf(b.store, 2).end, 6, 1e-9);
    EXPECT_EQ(b.persisted, 1);
    // Three change calls came before the release, yet the cursor is pushed once: the push belongs
    // to the start of the drag, not to each step. It needs exactly one matching pop.
    EXPECT_EQ(b.pushed, 1);
    EXPECT_EQ(b.popped, 1);
    EXPECT_FALSE(b.state.activeDragClipID);
    EXPECT_TRUE(b.drag.previews().empty());
    EXPECT_EQ(b.store.undoStack().size(), 1u);
    b.store.undo();
    // Exact comparison is right here: undo brings back the stored numbers, while the moved values
    // above come from arithmetic and need a tolerance.
    EXPECT_EQ(clipOf(b.store, 2).start, 2);
    EXPECT_EQ(clipOf(b.store, 2).end, 4);
}

TEST(TimelineClipDrag, ClipsOnOtherTracksNeitherMoveNorLimitAndTheDraggedClipIsSelected) {
    ClipDragBench b;
    selectClips(b.store, {2, 6});
    ASSERT_TRUE(b.store.project().selectedClipID);
    // Which of the two becomes the primary clip is left to the store. The test grabs the other
    // one, because dragging a clip that is not primary is what changes the selection here.
    const bool twoIsPrimary = *b.store.project().selectedClipID == fixtureID(2);
    const std::uint8_t dragged = twoIsPrimary ? 6 : 2, other = twoIsPrimary ? 2 : 6;
    // Both clips lie at 2…4, one per track: the other track's clip bounds nothing.
    b.drag.change(fixtureID(dragged), TimelineClipEditMode::move, 15, laneWidth);
    // Two clips were selected but one preview exists: the clip on the other track does not travel
    // along. 15 points are 1.5 s, so the dragged clip goes from 2 to 3.5.
    EXPECT_EQ(b.drag.previews().size(), 1u);
    EXPECT_NEAR(b.preview(dragged).start, 3.5, 1e-9);
    // Not the primary clip: the drag makes it the only selected item.
    EXPECT_EQ(b.store.project().selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::clip(fixtureID(dragged))});
    b.drag.end(fixtureID(dragged), TimelineClipEditMode::move);
    EXPECT_NEAR(clipOf(b.store, dragged).start, 3.5, 1e-9);
    EXPECT_EQ(clipOf(b.store, other).start, 2);

    // Dragging the primary selected clip leaves the selection as it is.
    ClipDragBench primary;
    selectClips(primary.store, {2, 6});
    const Uuid first = *primary.store.project().selectedClipID;
    // A copy, taken before the drag, so that the comparison below is not made against the store's
    // current selection itself.
    const TimelineSelectionSet before = primary.store.project().selectedTimelineItems;
    primary.drag.change(first, TimelineClipEditMode::move, 5, laneWidth);
    EXPECT_EQ(primary.store.project().selectedTimelineItems, before);
}

TEST(TimelineClipDrag, AGroupMovesRigidlyUnsnappedAsOneUndoStepAndKeepsItsSelection) {
    ClipDragBench b;
    // Clips 2 (2…4) and 3 (6…8) on track a; clip 3 can go 4 s right before clip 4 at 12, clip 2
    // can go 2 s before clip 3's old place, but clip 3 moves along, so only clip 4 limits.
    selectClips(b.store, {2, 3});
    // Counted after the selection is made, so the difference further down measures the move alone.
    const std::size_t undoBefore = b.store.undoStack().size();
    // The playhead within 0.03 s of where clip 3 ends would snap a single clip.
    b.store.apply(TimelineEditOperation::SetPlayhead{12.02});
    // 50 points ask for 5 s, but clip 3 ends at 8 and clip 4 starts at 12, which leaves 4 s. The
    // whole group takes that one limited shift: 2 becomes 6 and 6 becomes 10, with the gap between
    // them unchanged.
    b.drag.change(fixtureID(3), TimelineClipEditMode::move, 50, laneWidth);
    EXPECT_NEAR(b.preview(2).start, 6, 1e-9);
    EXPECT_NEAR(b.preview(3).start, 10, 1e-9);
    EXPECT_EQ(b.store.project().selectedTimelineItems.size(), 2u);
    // 39.9 points are 3.99 s, so clip 3 ends at 11.99, a hundredth short of clip 4 and 0.03 s
    // short of the playhead. A single clip's commit would close such a gap; the group has to stay
    // at 11.99, as snapping is left out for it.
    b.drag.change(fixtureID(3), TimelineClipEditMode::move, 39.9, laneWidth);
    b.drag.end(fixtureID(3), TimelineClipEditMode::move);
    EXPECT_NEAR(clipOf(b.store, 2).start, 5.99, 1e-9);
    EXPECT_NEAR(clipOf(b.store, 3).end, 11.99, 1e-9);
    EXPECT_EQ(b.store.undoStack().size(), undoBefore + 1);
    b.store.undo();
    EXPECT_EQ(clipOf(b.store, 2).start, 2);
    EXPECT_EQ(clipOf(b.store, 3).start, 6);
}

// Moving right, the clip furthest right goes first; moving left, the one furthest left does. Each
// clip then enters room that the one ahead has already left. In the group test clip 2 goes to 6…8,
// which is clip 3's old place, so clip 3 has to move before it.
TEST(TimelineClipDrag, GroupEditsGoFromTheLeadingEdgeOfTheMove) {
    const Uuid a = fixtureID(1), b = fixtureID(2), c = fixtureID(3);
    const std::unordered_map<Uuid, ClipGestureSeed> seeds{{a, {1, 2}}, {b, {5, 6}}};
    // c has no seed: its final start counts.
    const TimelineGroupMoveRanges finals{{c, {3, 4}}};
    struct Case {
        double shift;
        std::vector<Uuid> expected;
    };
    // The starts are a 1, c 3 and b 5. A positive shift sorts them downwards to b, c, a and a
    // negative one upwards to a, c, b; a shift of zero is ordered like a move to the right.
    const Case cases[] = {{0.5, {b, c, a}}, {0, {b, c, a}}, {-0.5, {a, c, b}}};
    for (const Case& k : cases) {
        std::vector<Uuid> ids{a, b, c};
        sortIDsForGroupMove(ids, seeds, finals, k.shift);
        EXPECT_EQ(ids, k.expected) << k.shift;
    }
    // Equal starts: by the id's text, whatever the direction.
    const std::unordered_map<Uuid, ClipGestureSeed> tied{{a, {1, 2}}, {b, {1.00001, 3}}};
    for (double shift : {1.0, -1.0}) {
        std::vector<Uuid> ids{b, a};
        sortIDsForGroupMove(ids, tied, {}, shift);
        EXPECT_EQ(ids, (std::vector<Uuid>{a, b})) << shift;
    }
}

TEST(TimelineClipDrag, TrimsKeepTheMinimumLengthAndStopAtNeighboursAndTheEnd) {
    struct Case {
        std::uint8_t clip;
        TimelineClipEditMode mode;
        double shift;
        TimelineClipRange expected;
    };
    using Mode = TimelineClipEditMode;
    // The shortest clip is 0.08 s: trimming the start of 2…4 by +3 stops at 4 - 0.08 = 3.92, and
    // trimming the end by -3 stops at 2 + 0.08 = 2.08. The edge that is not being dragged stays
    // put in every row.
    const Case cases[] = {
        {2, Mode::trimStart, 3, {3.92, 4}}, {2, Mode::trimEnd, -3, {2, 2.08}},
        {2, Mode::trimStart, -3, {1, 4}},  // previous clip ends at 1
        {2, Mode::trimEnd, 3, {2, 6}},     // next clip starts at 6
        {6, Mode::trimEnd, 40, {2, 20}},   // nothing follows on b: the project end
        {6, Mode::trimStart, -40, {0, 4}},
    };
    for (const Case& c : cases) {
        ClipDragBench b;
        b.dragBy(c.clip, c.mode, c.shift);
        EXPECT_NEAR(clipOf(b.store, c.clip).start, c.expected.start, 1e-9) << c.shift;
        EXPECT_NEAR(clipOf(b.store, c.clip).end, c.expected.end, 1e-9) << c.shift;
        EXPECT_EQ(b.pushed, 0) << "trims leave the cursor alone";
        EXPECT_EQ(b.persisted, 1);
        EXPECT_EQ(b.store.undoStack().size(), 1u);
    }
}

TEST(TimelineClipDrag, ATrimOnAGroupMemberActsOnItAloneAndSelectsIt) {
    ClipDragBench b;
    selectClips(b.store, {2, 3});
    // The same selection as in the group move, but a trim treats clip 3 as if it were alone: its
    // end goes from 8 to 9, with clip 4 still 3 s away.
    b.dragBy(3, TimelineClipEditMode::trimEnd, 1);
    EXPECT_NEAR(clipOf(b.store, 3).end, 9, 1e-9);
    EXPECT_EQ(clipOf(b.store, 2).end, 4);
    EXPECT_EQ(b.store.project().selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::clip(fixtureID(3))});
}

TEST(TimelineClipDrag, AClipShorterThanTheMinimumIsMovedAtTheMinimumLength) {
    ClipDragBench b;
    // Clip 5 lasts 0.05 s, less than the minimum of 0.08 s. Moved by 1 s it starts at 17.9 and
    // ends at 17.98, so the move lengthens it instead of keeping its old length.
    b.dragBy(5, TimelineClipEditMode::move, 1);
    EXPECT_NEAR(clipOf(b.store, 5).end - clipOf(b.store, 5).start, clipDragMinimumLength, 1e-9);
    EXPECT_NEAR(clipOf(b.store, 5).start, 17.9, 1e-9);
}

TEST(TimelineClipDrag, OtherToolsNeitherPreviewNorCommit) {
    for (TimelineInteractionMode mode :
         {TimelineInteractionMode::blade, TimelineInteractionMode::drawRedaction,
          TimelineInteractionMode::drawTextReplacement}) {
        ClipDragBench b;
        b.state.interactionMode = mode;
        b.dragBy(2, TimelineClipEditMode::move, 1);
        EXPECT_TRUE(b.drag.previews().empty());
        EXPECT_EQ(clipOf(b.store, 2).start, 2);
        EXPECT_TRUE(b.store.undoStack().empty());
        // Neither counter can go down, so a sum of 0 means that nothing was saved and no cursor
        // was pushed.
        EXPECT_EQ(b.persisted + b.pushed, 0);
    }
}

TEST(TimelineClipDrag, ADragWhoseToolChangesBeforeTheReleaseCommitsNothingAndCloses) {
    ClipDragBench b;
    b.drag.change(fixtureID(2), TimelineClipEditMode::move, 10, laneWidth);
    // The drag has already begun and holds a preview of 3…5. The release must drop that preview
    // without an edit, yet still do the closing work: clear the active id, empty the previews and
    // pop the cursor.
    b.state.interactionMode = TimelineInteractionMode::blade;
    b.drag.end(fixtureID(2), TimelineClipEditMode::move);
    EXPECT_EQ(clipOf(b.store, 2).start, 2);
    EXPECT_FALSE(b.state.activeDragClipID) << "a drag left open holds back every save";
    EXPECT_TRUE(b.drag.previews().empty());
    EXPECT_EQ(b.pushed, b.popped);
    EXPECT_EQ(b.persisted, 0);
}

TEST(TimelineClipDrag, TheDisplayedRangeIsThePreviewOnlyWhileTheDragRuns) {
    ClipDragBench b;
    selectClips(b.store, {2, 3});
    // 10 points shift both members by 1 s. Clip 3 is drawn at 7…9 while the store keeps it at 6
    // until the release; clip 4 is not in the group, so its stored range is drawn.
    b.drag.change(fixtureID(2), TimelineClipEditMode::move, 10, laneWidth);
    // Both members are drawn at their previews, not only the one under the pointer.
    EXPECT_EQ(b.drag.displayedClipRange(clipOf(b.store, 3)), (TimelineClipRange{7, 9}));
    EXPECT_EQ(clipOf(b.store, 3).start, 6);
    EXPECT_EQ(b.drag.displayedClipRange(clipOf(b.store, 4)), (TimelineClipRange{12, 15}));
    // Previews left over without a running drag are not shown.
    b.state.activeDragClipID.reset();
    EXPECT_EQ(b.drag.displayedClipRange(clipOf(b.store, 3)), (TimelineClipRange{6, 8}));
}

// ---- Project length -------------------------------------------------------------------------

TEST(TimelineProjectLength, LabelTexts) {
    // The form is picked from the value before rounding: 59.999 is below 60 and stays in seconds
    // as 60.00s, while 60 itself turns into 1:00.00. Minutes run on past 59 without an hour part,
    // so a day reads 1440:00.00. Negative and NaN lengths read as zero.
    const std::pair<double, const char*> cases[] = {
        {7, "7.00s"},    {12.5, "12.50s"},        {59.999, "60.00s"},
        {60, "1:00.00"}, {75.5, "1:15.50"},       {3599.5, "59:59.50"},
        {-3, "0.00s"},   {std::nan(""), "0.00s"}, {86400, "1440:00.00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(projectLengthLabelText(seconds), text);
}

TEST(TimelineProjectLength, FlagAndConfirmationStayInsideTheViewport) {
    struct Case {
        double endX, viewport, flag, confirmation;
    };
    // The flag starts 10 left of the end and is held between 0 and the viewport less 20: 1500 in
    // 1000 gives 980. In a viewport of 15 that upper bound is -5, so the lower bound has to win.
    // The confirmation starts 132 left of the end, held at 0 or more: 500 gives 368.
    const Case cases[] = {
        {500, 1000, 490, 368},    // centred on the end
        {5, 1000, 0, 0},          // scrolled out to the left: against the left edge
        {1500, 1000, 980, 1368},  // out to the right: against the right edge
        {50, 15, 0, 0},           // a viewport narrower than the flag
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(projectEndFlagOffset(c.endX, c.viewport), c.flag) << c.endX;
        EXPECT_DOUBLE_EQ(projectEndConfirmationOffset(c.endX), c.confirmation) << c.endX;
    }
}

TEST(TimelineProjectLength, HatchStripesRiseRightTwelvePointsApartOverTheWholeRegion) {
    const std::vector<TimelineHatchSegment> stripes = projectLengthHatch(100, 10, 30, 20);
    // reach = 32: from x = 68 while x <= 162, step 12.
    ASSERT_EQ(stripes.size(), 8u);
    // A stripe runs from the bottom edge, y = 30, up to the top edge, y = 10, and 32 to the right.
    // Starting that far left of the region lets the first stripe meet its top left corner at x =
    // 100.
    EXPECT_DOUBLE_EQ(stripes.front().x1, 68);
    EXPECT_DOUBLE_EQ(stripes.front().y1, 30);
    EXPECT_DOUBLE_EQ(stripes.front().x2, 100);
    EXPECT_DOUBLE_EQ(stripes.front().y2, 10);
    EXPECT_DOUBLE_EQ(stripes.back().x1, 152);
    // A region of no width still gets the stripes that cross it: x = -32 … 28.
    const std::vector<TimelineHatchSegment> crossing = projectLengthHatch(0, 0, 0, 20);
    ASSERT_EQ(crossing.size(), 6u);
    EXPECT_DOUBLE_EQ(crossing.front().x1, -32);
    EXPECT_DOUBLE_EQ(crossing.back().x1, 28);
    EXPECT_DOUBLE_EQ(crossing.back().x2, 60);
    EXPECT_TRUE(projectLengthHatch(0, 0, -1, 20).empty());
}

// As in the clip bench, drag refers to store and state and so has to be declared after them. It
// has one callback, for saving.
struct LengthBench {
    TimelineEditorStore store{dragProject()};
    TimelineEditorState state;
    int persisted = 0;
    TimelineProjectLengthDrag drag{store, state, [this] { ++persisted; }};
};

TEST(TimelineProjectLength, ADragOnlyProposesUntilApplied) {
    LengthBench b;
    b.state.hoverPreviewTime = 3;
    EXPECT_TRUE(b.drag.update(-50, laneWidth));
    EXPECT_DOUBLE_EQ(b.drag.displayedProjectDuration(), 15);
    EXPECT_FALSE(b.state.hoverPreviewTime);
    EXPECT_TRUE(b.drag.isDragging());
    b.drag.end();
    EXPECT_TRUE(b.drag.isPending());
    EXPECT_EQ(b.store.project().duration, 20);
    // A second drag goes on from the pending length.
    b.drag.update(20, laneWidth);
    // The new start is the pending 15 and 20 points add 2 s. The scale still comes from the stored
    // duration of 20 s; measured against 15 s the same 20 points would add 1.5 s.
    EXPECT_DOUBLE_EQ(*b.drag.preview(), 17);
    b.drag.end();
    // Puts the playhead beyond the proposed end of 17, so that applying has to pull it back. The
    // stack below holds one entry, so setting the playhead is no undo step of its own, and undo
    // returns to 19.
    b.store.apply(TimelineEditOperation::SetPlayhead{19});
    b.drag.apply();
    EXPECT_EQ(b.store.project().duration, 17);
    EXPECT_EQ(b.store.project().outPoint, 17);
    EXPECT_EQ(b.store.project().playhead, 17);
    EXPECT_FALSE(b.drag.hasPreview());
    EXPECT_EQ(b.persisted, 1);
    ASSERT_EQ(b.store.undoStack().size(), 1u);
    b.store.undo();
    EXPECT_EQ(b.store.project().duration, 20);
    EXPECT_EQ(b.store.project().outPoint, 20);
    EXPECT_EQ(b.store.project().playhead, 19);
}

TEST(TimelineProjectLength, BoundsCancelAndOtherTools) {
    LengthBench b;
    b.drag.update(-5000, laneWidth);
    EXPECT_DOUBLE_EQ(*b.drag.preview(), projectLengthMinimum);
    // Still the same drag, as end was not called: 400 points add 40 s to the 20 it began with, not
    // to the minimum shown a moment ago.
    b.drag.update(400, laneWidth);
    EXPECT_DOUBLE_EQ(*b.drag.preview(), 60);
    b.drag.end();
    b.drag.apply();
    // Longer than the media: the source grows with it.
    EXPECT_EQ(b.store.project().sourceDuration, 60);
    // Each drag can add the whole shown duration again; a day is the most.
    for (int i = 0; i < 20; ++i) {
        b.drag.update(1e6, laneWidth);
        b.drag.end();
    }
    EXPECT_DOUBLE_EQ(*b.drag.preview(), projectLengthMaximum);
    // Cancelling also drops a length that is already pending after a release. What is displayed
    // falls back to the stored 60 s.
    b.drag.cancel();
    EXPECT_FALSE(b.drag.hasPreview());
    EXPECT_DOUBLE_EQ(b.drag.displayedProjectDuration(), 60);
    b.drag.apply();
    EXPECT_EQ(b.store.undoStack().size(), 1u) << "apply without a preview does nothing";

    b.state.interactionMode = TimelineInteractionMode::blade;
    EXPECT_FALSE(b.drag.update(-50, laneWidth));
    EXPECT_FALSE(b.drag.hasPreview());
}

TEST(TimelineProjectLength, TheTypedLengthIsHeldWithinTheBounds) {
    // NaN compares false with both bounds, so a plain clamp would let it through; it has to come
    // out as the minimum. Infinity is held like any length that is too large.
    const std::pair<double, double> cases[] = {
        {42.5, 42.5},
        {0.01, projectLengthMinimum},
        {1e12, projectLengthMaximum},
        {std::numeric_limits<double>::infinity(), projectLengthMaximum},
        {std::nan(""), projectLengthMinimum}};
    for (const auto& [typed, expected] : cases) {
        TimelineEditorStore store(dragProject());
        commitExactProjectEnd(store, typed);
        EXPECT_DOUBLE_EQ(store.project().outPoint, expected) << typed;
    }
}

// ---- Transport rules and zoom ---------------------------------------------------------------

TEST(TimelineTransportRules, ToolPickerShowsAndSetsModeAndScope) {
    using Mode = TimelineInteractionMode;
    using Option = TimelineBladeControlOption;
    // The split scope matters in blade mode alone. The two drawing tools have no option of their
    // own here and are shown as select, whatever the scope.
    const std::tuple<Mode, TimelineSplitScope, Option> shown[] = {
        {Mode::blade, TimelineSplitScope::selected, Option::bladeSelected},
        {Mode::blade, TimelineSplitScope::all, Option::bladeAll},
        {Mode::select, TimelineSplitScope::all, Option::select},
        {Mode::drawRedaction, TimelineSplitScope::selected, Option::select},
        {Mode::drawTextReplacement, TimelineSplitScope::all, Option::select},
    };
    for (const auto& [mode, scope, option] : shown)
        EXPECT_EQ(timelineBladeOption(mode, scope), option);

    TimelineEditorState state;
    state.interactionMode = Mode::drawRedaction;
    // Although a drawing tool is already shown as select, choosing select must really leave it, so
    // the mode is set and not skipped as unchanged.
    chooseTimelineBladeOption(state, Option::select);
    EXPECT_EQ(state.interactionMode, Mode::select);
    chooseTimelineBladeOption(state, Option::bladeAll);
    chooseTimelineBladeOption(state, Option::select);
    EXPECT_EQ(state.splitScope, TimelineSplitScope::all) << "select keeps the scope";
    chooseTimelineBladeOption(state, Option::bladeSelected);
    EXPECT_EQ(state.interactionMode, Mode::blade);
    EXPECT_EQ(state.splitScope, TimelineSplitScope::selected);
    state.interactionMode = Mode::drawTextReplacement;
    chooseTimelineBladeOption(state, Option::bladeAll);
    EXPECT_EQ(state.interactionMode, Mode::blade);

    chooseEditorSidebarMode(state, EditorSidebarMode::ai);
    EXPECT_TRUE(state.isAssistantPanelOpen);
    EXPECT_EQ(editorSidebarMode(state), EditorSidebarMode::ai);
    chooseEditorSidebarMode(state, EditorSidebarMode::ui);
    EXPECT_FALSE(state.isAssistantPanelOpen);
}

TEST(TimelineTransportRules, ScaleLabelAndSlider) {
    // Below 1 the label has two decimals, from 1 up it has one. The choice is made before
    // rounding, so 0.999 reads 1.00x while 1 reads 1.0x.
    const std::pair<double, const char*> labels[] = {{1, "1.0x"},      {0.25, "0.25x"},
                                                     {0.999, "1.00x"}, {0.5, "0.50x"},
                                                     {12, "12.0x"},    {6.125, "6.1x"}};
    for (const auto& [scale, text] : labels) EXPECT_EQ(timelineScaleLabel(scale), text);

    TimelineEditorStore store(dragProject());
    int notified = 0;
    const Subscription s = store.subscribe([&](const TimelineEditorStoreChanges& changes) {
        if (changes.contains(TimelineEditorStoreProperty::timelineScale)) ++notified;
    });
    setTimelineScaleFromSlider(store, 40);
    EXPECT_EQ(store.timelineScale(), 12);
    setTimelineScaleFromSlider(store, 13);
    EXPECT_EQ(notified, 1) << "past the end again changes nothing";
    setTimelineScaleFromSlider(store, -1);
    EXPECT_EQ(store.timelineScale(), 0.25);
}

TEST(TimelineTransportRules, APinchMultipliesTheScaleItBeganAt) {
    TimelineEditorStore store(dragProject());
    TimelineMagnifyGesture pinch(store);
    // The pinch value is the total since the gesture began. It multiplies the seed scale of 1 and
    // is then held to 12; the seed itself is not changed by the limit.
    pinch.changed(20);
    EXPECT_EQ(store.timelineScale(), 12);
    pinch.changed(0.5);
    EXPECT_EQ(store.timelineScale(), 0.5) << "from the seed 1.0, not from 12";
    pinch.changed(1);
    EXPECT_EQ(store.timelineScale(), 1);
    pinch.changed(3);
    pinch.ended();
    EXPECT_FALSE(pinch.seed());
    // The next pinch starts from where the last one left the scale.
    pinch.changed(2);
    EXPECT_EQ(store.timelineScale(), 6);
    pinch.ended();
    // A slider change between pinches is the next seed.
    setTimelineScaleFromSlider(store, 0.25);
    int notified = 0;
    const Subscription s = store.subscribe([&](const TimelineEditorStoreChanges& changes) {
        if (changes.contains(TimelineEditorStoreProperty::timelineScale)) ++notified;
    });
    // 0.25 times 0.5 is 0.125, held to 0.25, which is the scale already set, so subscribers hear
    // nothing. The next value of 4 still multiplies the seed 0.25 and gives 1.
    pinch.changed(0.5);
    EXPECT_EQ(store.timelineScale(), 0.25);
    EXPECT_EQ(notified, 0);
    pinch.changed(4);
    EXPECT_EQ(store.timelineScale(), 1);
}

}  // namespace
}  // namespace vexelo
