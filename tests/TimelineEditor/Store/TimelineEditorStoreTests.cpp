/*
 * Tests the store that owns a project and its undo and redo stacks. An operation goes to the
 * reducer, whose true or false decides whether it counts as an edit with a new revision; the store
 * then prunes the selection, keeps the history and tells its listeners once which properties
 * changed. Most tests use a small fake reducer, so the rules under test are the store's own. The
 * ripple tests use the real cut and check that snapshots share recorded data with the live project
 * instead of copying it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSampleSmoothing.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using P = TimelineEditorStoreProperty;

// Carries out a handful of cases the way the real reducer reports them.
bool fakeReducer(TimelineEditContext& context, const TimelineEditOperation& operation) {
    TimelineProject& project = context.project;
    if (auto* p = operation.payloadIf<Op::SetMasterVolume>()) {
        project.masterVolume = p->value;
        return true;  // also for an unchanged value, as real setters that report any found item
    }
    if (auto* p = operation.payloadIf<Op::SetPlayhead>()) {
        project.playhead = p->value;
        return false;
    }
    if (auto* p = operation.payloadIf<Op::SelectClip>()) {
        // Selecting what is already selected reports no change, so it raises no revision.
        if (project.selectedClipID == p->value) return false;
        project.selectedClipID = p->value;
        return true;
    }
    if (auto* p = operation.payloadIf<Op::SelectIDEEvent>()) {
        if (project.selectedIDEEventSignature == p->value) return false;
        project.selectedIDEEventSignature = p->value;
        return true;
    }
    // The edge asked for plays no part here: the case just clears a selected clip transition and
    // reports no change when there is none. A test that wants a change must select a transition
    // first.
    if (operation.payloadIf<Op::SelectBoundaryTransition>()) {
        if (!project.selectedClipTransitionID) return false;
        project.selectedClipTransitionID.reset();
        return true;
    }
    if (auto* p = operation.payloadIf<Op::DeleteZoomSegment>())
        return erase_if(project.zoomSegments,
                        [&](const TimelineZoomSegment& s) { return s.id == p->id; }) > 0;
    // Alters the project and then throws, so a test can tell whether a half-done edit leaks into
    // the store.
    if (operation.payloadIf<Op::SetTrimRange>()) {
        project.inPoint = 99;
        throw std::runtime_error("half-way failure");
    }
    return false;
}

// The revision starts at 7, so one change gives 8 and the tests can name exact numbers. Each call
// draws a new zoom segment id; a test that compares projects has to keep one value instead of
// calling twice.
TimelineProject smallProject() {
    TimelineProject p;
    p.duration = 10;
    p.outPoint = 10;
    p.revision = 7;
    TimelineZoomSegment zoom;
    zoom.id = Uuid::random();
    zoom.start = 1;
    zoom.end = 3;
    p.zoomSegments = {zoom};
    return p;
}

TimelineEditorStoreEnvironment fakeEnvironment() {
    TimelineEditorStoreEnvironment e;
    e.reducer = fakeReducer;
    return e;
}

class StoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }

    // The listener writes to told, which is declared before the subscription. Members are
    // destroyed in reverse order, so the subscription goes first and the listener is not left
    // pointing at a dead vector.
    StoreTest() : store(smallProject(), fakeEnvironment()) {
        subscription =
            store.subscribe([this](const TimelineEditorStoreChanges& c) { told.push_back(c); });
    }

    // Comparing against a whole set checks both ways: a property missing from the notification
    // fails, and so does one too many.
    static TimelineEditorStoreChanges changesOf(std::initializer_list<P> properties) {
        TimelineEditorStoreChanges c;
        for (P p : properties) c.insert(p);
        return c;
    }

    TimelineEditorStore store;
    std::vector<TimelineEditorStoreChanges> told;
    Subscription subscription;
};

TEST_F(StoreTest, RecordedEditLeavesOneUndoStepAndANewRevision) {
    store.apply(Op::SetMasterVolume{.value = 0.5});
    EXPECT_EQ(store.project().masterVolume, 0.5);
    ASSERT_EQ(store.undoStack().size(), 1u);
    // The step is the whole project from before the edit, with its old volume and its old revision
    // 7.
    EXPECT_EQ(store.undoStack().back().masterVolume, 1.0);
    EXPECT_EQ(store.undoStack().back().revision, 7);
    EXPECT_EQ(store.project().revision, 8);
    ASSERT_EQ(told.size(), 1u);  // one notification per edit
    EXPECT_EQ(told[0], changesOf({P::project, P::undoStack}));
}

TEST_F(StoreTest, EditThatChangesNothingLeavesNoTrace) {
    struct Row {
        const char* name;
        Op operation;
    };
    // Neither row makes the fake reducer return true: the first falls through to its last line,
    // the second erases nothing.
    const Row rows[] = {
        {"unhandled case", Op::SetProjectLength{.value = 3}},
        {"delete of a missing id", Op::DeleteZoomSegment{.id = Uuid::random()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimelineProject before = store.project();
        EXPECT_FALSE(store.apply(row.operation));
        EXPECT_EQ(store.project(), before);
        EXPECT_TRUE(store.undoStack().empty());
        EXPECT_TRUE(told.empty());
    }
}

TEST_F(StoreTest, ReportedChangeIsAStepEvenWhenTheProjectComparesEqual) {
    // Puts something on the redo stack, so the test can see that an edit which leaves the value as
    // it was still clears it.
    store.setRedoStack({smallProject()});
    told.clear();

    // The store takes the reducer's word. The volume was 1.0 already, but the reducer answers
    // true, and so there is a step, a new revision and an emptied redo stack.
    EXPECT_TRUE(store.apply(Op::SetMasterVolume{.value = 1.0}));  // the stored value
    EXPECT_EQ(store.project().masterVolume, 1.0);
    ASSERT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(store.undoStack().back().revision, 7);
    EXPECT_TRUE(store.redoStack().empty());
    EXPECT_EQ(store.project().revision, 8);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], changesOf({P::project, P::undoStack, P::redoStack}));

    store.undo();
    EXPECT_EQ(store.project().masterVolume, 1.0);
    // Undo raises the revision as well: 7 became 8 with the edit and becomes 9 here, although the
    // content is that of 7.
    EXPECT_EQ(store.project().revision, 9);
}

TEST_F(StoreTest, PlayheadMovesWithoutRevisionOrHistory) {
    store.apply(Op::SetMasterVolume{.value = 0.5});
    // Set after the volume edit, which would have cleared it. The playhead move must leave both
    // stacks at one entry.
    store.setRedoStack({smallProject()});
    told.clear();

    store.apply(Op::SetPlayhead{.value = 4});
    EXPECT_EQ(store.project().playhead, 4);
    EXPECT_EQ(store.project().revision, 8);
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(store.redoStack().size(), 1u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], changesOf({P::project}));

    store.undo();  // the snapshot brings back the playhead of its time
    EXPECT_EQ(store.project().playhead, 0);
    EXPECT_EQ(store.project().masterVolume, 1.0);
}

// The store moves the playhead without the reducer's copy and comparison of the project; it
// must end where the reducer's own path ends and tell the same.
TEST(StorePlayheadMoves, EndAndNotifyAsTheReducersPathDoes) {
    Logger::setMinimumLevel(LogLevel::fault);
    TimelineEditorStoreEnvironment wrapped;
    // The same reducer behind a lambda, which makes this store go the general way while the other
    // uses its short cut for playhead moves.
    wrapped.reducer = [](TimelineEditContext& context, const TimelineEditOperation& operation) {
        return reduceTimelineEdit(context, operation);
    };
    const TimelineProject project = smallProject();
    TimelineEditorStore direct(project);
    TimelineEditorStore reduced(project, wrapped);
    std::vector<TimelineEditorStoreChanges> toldDirect, toldReduced;
    const Subscription a =
        direct.subscribe([&](const TimelineEditorStoreChanges& c) { toldDirect.push_back(c); });
    const Subscription b =
        reduced.subscribe([&](const TimelineEditorStoreChanges& c) { toldReduced.push_back(c); });
    struct Row {
        const char* name;
        std::function<void(TimelineEditorStore&)> before;
        double playhead;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows run in order on the same two stores and build on each other: "the same place" is a
    // repeat because the row before it moved to 4.
    const Row rows[] = {
        {"a move", {}, 4},
        {"the same place", {}, 4},
        {"past the end", {}, 25},
        {"before the start", {}, -3},
        {"not a number", {}, nan},
        {"infinity", {}, std::numeric_limits<double>::infinity()},
        {"with a selected item",
         [&](TimelineEditorStore& s) {
             s.apply(Op::SelectZoomSegment{.value = s.project().zoomSegments[0].id});
         },
         6},
        {"with a selected item that has gone",
         [&](TimelineEditorStore& s) {
             // Each store inserts its own random id, so the two selections can match afterwards
             // only if both stores have dropped the item that names no segment.
             s.changeProject(
                 [&](TimelineProject& p) {
                     p.selectedTimelineItems.insert(
                         TimelineSelectionItem::zoomSegment(Uuid::random()));
                 },
                 TimelineProjectChangeHistory::noUndoStep);
         },
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before) {
            row.before(direct);
            row.before(reduced);
        }
        // Drops what the preparation told, so the comparison covers the playhead move alone.
        toldDirect.clear();
        toldReduced.clear();
        EXPECT_FALSE(direct.apply(Op::SetPlayhead{.value = row.playhead}));
        EXPECT_FALSE(reduced.apply(Op::SetPlayhead{.value = row.playhead}));
        TimelineProject left = direct.project(), right = reduced.project();
        EXPECT_EQ(left.selectedTimelineItems, right.selectedTimelineItems);
        // NaN equals nothing, itself included, so in the "not a number" row this also demands that
        // neither store keeps NaN as its playhead.
        EXPECT_EQ(left.playhead, right.playhead);
        // Takes the revision out of the comparison of the two projects; the rest must match field
        // by field.
        left.revision = right.revision = 0;
        EXPECT_EQ(left, right);
        EXPECT_EQ(toldDirect, toldReduced);
        ASSERT_EQ(toldDirect.size(), toldReduced.size());
        for (std::size_t i = 0; i < toldDirect.size(); ++i)
            EXPECT_EQ(toldDirect[i].isPlayheadMoveAlone(), toldReduced[i].isPlayheadMoveAlone());
    }
    Logger::setMinimumLevel(LogLevel::notice);
}

// Playback moves the playhead at every tick: listeners that do not show it tell those moves
// from every other change by the notification alone.
TEST_F(StoreTest, NotificationsTellAPlayheadMoveAloneFromOtherChanges) {
    const Uuid zoomID = store.project().zoomSegments[0].id;
    struct Row {
        const char* name;
        std::function<void()> change;
        bool playheadAlone;
    };
    // The rows share the fixture's store and run in order, and each must really change something,
    // since the loop expects exactly one notification. That is why the playhead goes to a new
    // place each time: 4, then 5 and 6, 2, 7, 1, 3 and 8.
    const std::vector<Row> rows = {
        {"playhead", [&] { store.apply(Op::SetPlayhead{.value = 4}); }, true},
        {"two moves as one",
         [&] {
             // Changes made inside notifying reach listeners as one notification holding their
             // union. It counts as a playhead move alone when nothing but moves went into it.
             store.notifying([&] {
                 store.apply(Op::SetPlayhead{.value = 5});
                 store.apply(Op::SetPlayhead{.value = 6});
             });
         },
         true},
        {"moves in one step",
         [&] {
             const std::vector<TimelineEditOperation> ops = {Op::SetPlayhead{.value = 2}};
             store.applyAsOneStep(ops);
         },
         true},
        {"an edit", [&] { store.apply(Op::SetMasterVolume{.value = 0.5}); }, false},
        {"a move with an edit",
         [&] {
             store.notifying([&] {
                 store.apply(Op::SetPlayhead{.value = 7});
                 store.apply(Op::DeleteZoomSegment{.id = zoomID});
             });
         },
         false},
        {"an edit then a move",
         [&] {
             // The same mix the other way round: a move that comes last must not hide the edit
             // before it.
             store.notifying([&] {
                 store.apply(Op::SetMasterVolume{.value = 0.25});
                 store.apply(Op::SetPlayhead{.value = 1});
             });
         },
         false},
        {"a move with the scale",
         [&] {
             store.notifying([&] {
                 store.apply(Op::SetPlayhead{.value = 3});
                 store.setTimelineScale(2);
             });
         },
         false},
        {"a whole project with another playhead",
         [&] {
             // Just the playhead differs, but the project was installed as a whole. That is not a
             // playhead move to listeners, and setProject also gives a new revision.
             TimelineProject p = store.project();
             p.playhead = 8;
             store.setProject(p);
         },
         false},
    };
    for (const Row& row : rows) {
        told.clear();
        row.change();
        ASSERT_EQ(told.size(), 1u) << row.name;
        EXPECT_TRUE(told[0].contains(P::project)) << row.name;
        EXPECT_EQ(told[0].isPlayheadMoveAlone(), row.playheadAlone) << row.name;
    }

    // The same playhead again is no change at all.
    told.clear();
    store.apply(Op::SetPlayhead{.value = store.project().playhead});
    EXPECT_TRUE(told.empty());
}

TEST_F(StoreTest, NoChangeStillPrunesTheMultiSelection) {
    TimelineProject p = store.project();
    const Uuid zoomID = p.zoomSegments[0].id;
    // One item names the project's zoom segment, the other a clip that does not exist. Installing
    // the project leaves the stray item in, so dropping it is left to the next operation.
    p.selectedTimelineItems = {TimelineSelectionItem::zoomSegment(zoomID),
                               TimelineSelectionItem::clip(Uuid::random())};
    store.setProject(p);
    const auto revision = store.project().revision;
    told.clear();

    // The fake reducer does not know this operation and returns false. The store still prunes the
    // selection and tells of it, but without a revision or an undo step, since nothing was edited.
    store.apply(Op::SetProjectLength{.value = 3});
    EXPECT_EQ(store.project().selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::zoomSegment(zoomID)});
    EXPECT_EQ(store.project().revision, revision);
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(StoreTest, DeleteDropsTheItemFromTheMultiSelectionInTheSameEdit) {
    const Uuid zoomID = store.project().zoomSegments[0].id;
    TimelineProject p = store.project();
    p.selectedTimelineItems = {TimelineSelectionItem::zoomSegment(zoomID)};
    store.setProject(p);

    // The fake reducer removes the segment and does not touch the selection; the store drops the
    // matching item. Both belong to one edit, so a single undo brings both back.
    store.apply(Op::DeleteZoomSegment{.id = zoomID});
    EXPECT_TRUE(store.project().zoomSegments.empty());
    EXPECT_TRUE(store.project().selectedTimelineItems.empty());
    // The undo step holds the selection as it was.
    store.undo();
    EXPECT_EQ(store.project().selectedTimelineItems.size(), 1u);
}

// An edit that only turns a setting's zero negative is still an undo step, and undo and redo
// give back each sign, though every other setting is held once for the steps beside it.
TEST_F(StoreTest, UndoAndRedoGiveBackTheSignOfAZeroSetting) {
    // Zero and negative zero compare equal, so code that uses == to skip a change or to share a
    // value would lose the sign. Neighbours in this list differ in nothing else.
    const double volumes[] = {0.0, -0.0, 0.0, -0.0};
    for (double volume : volumes) store.apply(Op::SetMasterVolume{.value = volume});
    ASSERT_EQ(store.undoStack().size(), 4u);
    // The store stands at volumes[3], and the undo for k lands on volumes[k - 1]. The loop stops
    // at volumes[0] and leaves the step back to the first volume on the stack.
    for (int k = 3; k > 0; --k) {
        store.undo();
        // The sign bits are compared because 0.0 and -0.0 would pass as equal.
        EXPECT_EQ(std::signbit(store.project().masterVolume), std::signbit(volumes[k - 1])) << k;
    }
    for (int k = 1; k < 4; ++k) {
        store.redo();
        EXPECT_EQ(std::signbit(store.project().masterVolume), std::signbit(volumes[k])) << k;
    }
}

TEST_F(StoreTest, HistoryKeepsTheNewest200Snapshots) {
    // Edit i pushes the project from before it, so the snapshots hold 1, then 0.001 up to 0.2.
    // That is 201 of them, one over the limit, and the oldest is dropped.
    for (int i = 1; i <= 201; ++i) store.apply(Op::SetMasterVolume{.value = i / 1000.0});
    ASSERT_EQ(store.undoStack().size(), 200u);
    // The project before the first change (volume 1) is gone; the oldest kept is after it.
    EXPECT_EQ(store.undoStack().front().masterVolume, 0.001);
    // The newest snapshot is from before edit 201 and so holds the result of edit 200, 200 / 1000.
    EXPECT_EQ(store.undoStack().back().masterVolume, 0.2);
}

TEST_F(StoreTest, WhichSelectCasesLeaveAnUndoStep) {
    struct Row {
        const char* name;
        Op operation;
        bool recorded;
    };
    const Row rows[] = {
        {"selectClip", Op::SelectClip{.value = Uuid::random()}, false},
        {"selectIDEEvent", Op::SelectIDEEvent{.value = "1.000|cursorMove"}, true},
        {"selectBoundaryTransition",
         Op::SelectBoundaryTransition{.value = TimelineBoundaryTransitionEdge::intro}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p = smallProject();
        // Gives the boundary transition row something to clear; with no transition selected the
        // fake reducer would report no change.
        p.selectedClipTransitionID = Uuid::random();
        TimelineEditorStore s(p, fakeEnvironment());
        s.setRedoStack({p});

        s.apply(row.operation);
        // Revision and history are separate questions. Selecting a clip raises the revision like
        // the others but leaves no undo step, and so it must not throw away the redo stack either.
        EXPECT_EQ(s.project().revision, 8);  // every reported change raises the revision
        EXPECT_EQ(s.undoStack().size(), row.recorded ? 1u : 0u);
        EXPECT_EQ(s.redoStack().size(), row.recorded ? 0u : 1u);
    }
}

TEST_F(StoreTest, UndoAndRedoMoveSnapshotsBetweenTheStacks) {
    store.apply(Op::SetMasterVolume{.value = 0.5});
    store.apply(Op::SetMasterVolume{.value = 0.25});
    told.clear();

    store.undo();
    EXPECT_EQ(store.project().masterVolume, 0.5);
    EXPECT_EQ(store.undoStack().size(), 1u);
    // Undo puts the project it leaves on the redo stack, so 0.25 waits there while 0.5 is live;
    // redo does the reverse.
    ASSERT_EQ(store.redoStack().size(), 1u);
    EXPECT_EQ(store.redoStack().back().masterVolume, 0.25);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], changesOf({P::project, P::undoStack, P::redoStack}));

    store.redo();
    EXPECT_EQ(store.project().masterVolume, 0.25);
    EXPECT_EQ(store.undoStack().size(), 2u);
    EXPECT_TRUE(store.redoStack().empty());

    store.undo();
    store.apply(Op::SetMasterVolume{.value = 0.75});  // a new edit forgets what was undone
    EXPECT_TRUE(store.redoStack().empty());
    const TimelineProject before = store.project();
    // The edit emptied the redo stack, so this call finds nothing and must leave the project,
    // revision included, alone.
    store.redo();
    EXPECT_EQ(store.project(), before);
}

TEST_F(StoreTest, AGestureOfManyValuesIsOneUndoStepBackToWhereItBegan) {
    store.apply(Op::SetMasterVolume{.value = 0.9});
    store.beginEditGesture();
    // The values run from 0 to 29/30. The first edit of the gesture pushes the project with 0.9
    // and the other 29 add no step, so with the edit before the gesture the stack holds two.
    for (int i = 0; i < 30; ++i) store.apply(Op::SetMasterVolume{.value = i / 30.0});
    store.endEditGesture();
    EXPECT_EQ(store.project().masterVolume, 29 / 30.0);
    EXPECT_EQ(store.undoStack().size(), 2u);

    store.undo();
    EXPECT_EQ(store.project().masterVolume, 0.9);
    // Redo goes straight to the gesture's final value; the values in between are not kept.
    store.redo();
    EXPECT_EQ(store.project().masterVolume, 29 / 30.0);

    // After the gesture every change is its own step again.
    store.apply(Op::SetMasterVolume{.value = 0.1});
    store.apply(Op::SetMasterVolume{.value = 0.2});
    // Two steps are back after the redo, and the two edits outside a gesture add one each.
    EXPECT_EQ(store.undoStack().size(), 4u);
}

TEST_F(StoreTest, GesturesNestAndAnUndoInsideOneStartsItsStepAfresh) {
    store.beginEditGesture();
    store.beginEditGesture();
    store.apply(Op::SetMasterVolume{.value = 0.5});
    // Ends the inner gesture alone. The outer one is still open, so the next edit joins the step
    // that 0.5 began.
    store.endEditGesture();
    store.apply(Op::SetMasterVolume{.value = 0.4});  // still the outer gesture's step
    EXPECT_EQ(store.undoStack().size(), 1u);

    // Undo takes away the step the gesture was adding to. The edit to 0.3 must therefore push a
    // new snapshot, with volume 1.0, and 0.2 joins it; without that fresh start there would be no
    // way back to 1.0.
    store.undo();
    EXPECT_EQ(store.project().masterVolume, 1.0);
    store.apply(Op::SetMasterVolume{.value = 0.3});
    store.apply(Op::SetMasterVolume{.value = 0.2});
    store.endEditGesture();
    EXPECT_FALSE(store.isInEditGesture());
    ASSERT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(store.undoStack().back().masterVolume, 1.0);
    EXPECT_TRUE(store.redoStack().empty());

    store.endEditGesture();  // an extra end changes nothing
    // The surplus end must not upset the nesting: this edit is a step of its own, and the stack
    // goes from one to two.
    store.apply(Op::SetMasterVolume{.value = 0.1});
    EXPECT_EQ(store.undoStack().size(), 2u);
}

TEST_F(StoreTest, EmptyStacksMakeUndoAndRedoDoNothing) {
    const TimelineProject before = store.project();
    store.undo();
    store.redo();
    EXPECT_EQ(store.project(), before);
    EXPECT_TRUE(told.empty());
}

TEST_F(StoreTest, RevisionNeverReturnsToASavedOne) {
    store.apply(Op::SetMasterVolume{.value = 0.5});  // 7 -> 8
    store.markSaved();
    EXPECT_EQ(store.lastSavedRevision(), 8);

    // Undo lands on the project of revision 7; counting up from there would give 8, the saved
    // revision, although the volume on disk is 0.5.
    store.undo();
    EXPECT_EQ(store.project().masterVolume, 1.0);
    EXPECT_GT(store.project().revision, 8);
    store.markSaved();

    // Brings back the volume first saved as revision 8. The latest save was of volume 1.0,
    // however, so the project must count as unsaved and its revision must lie above the saved one.
    store.redo();
    EXPECT_EQ(store.project().masterVolume, 0.5);
    EXPECT_NE(store.project().revision, store.lastSavedRevision());
    EXPECT_GT(store.project().revision, store.lastSavedRevision());

    // The redone snapshot keeps its old revision in history; reinstalling it gives a new one.
    const auto afterRedo = store.project().revision;
    store.undo();
    store.redo();
    EXPECT_GT(store.project().revision, afterRedo);
}

TEST_F(StoreTest, MarkSavedTellsOnlyWhenTheRevisionMoved) {
    // A newly opened store counts its project as saved, so there is nothing to record and nobody
    // to tell.
    store.markSaved();
    EXPECT_TRUE(told.empty());
    store.apply(Op::SetMasterVolume{.value = 0.5});
    told.clear();
    store.markSaved();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], changesOf({P::lastSavedRevision}));
}

TEST_F(StoreTest, ReducerFailureLeavesTheProjectAsItWas) {
    const TimelineProject before = store.project();
    // The reducer has set the in point to 99 by the time it throws. The exception reaches the
    // caller, and the project, the history and the listeners must show no sign of that half-done
    // work.
    EXPECT_THROW(store.apply(Op::SetTrimRange{.inPoint = 1, .outPoint = 2}), std::runtime_error);
    EXPECT_EQ(store.project(), before);
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_TRUE(told.empty());
    store.apply(Op::SetMasterVolume{.value = 0.5});  // the store stays usable
    EXPECT_EQ(told.size(), 1u);
}

TEST(StoreMusicCatalog, TheEnvironmentsCatalogueReachesTheReducer) {
    // No reducer is set in this test, so the store's default one runs. It finds the style through
    // the catalogue: "drift" belongs to "ambient", the second style in the list, so just taking
    // the first would fail. The store without a catalogue cannot place the track and reports no
    // change.
    auto catalog = std::make_shared<TimelineBackgroundMusicCatalogIndex>();
    catalog->styleIDs = {"lofi", "ambient"};
    catalog->trackStyleIDs = {{"drift", "ambient"}};
    TimelineEditorStoreEnvironment environment;
    environment.musicCatalog = catalog;
    TimelineEditorStore store(smallProject(), std::move(environment));
    EXPECT_TRUE(store.apply(Op::SetBackgroundMusicTrack{.value = "drift"}));
    EXPECT_EQ(store.project().backgroundMusicSelection.styleID, "ambient");

    TimelineEditorStore without(smallProject());
    EXPECT_FALSE(without.apply(Op::SetBackgroundMusicTrack{.value = "drift"}));
}

TEST_F(StoreTest, SetProjectComparesAndGivesANewRevision) {
    // Installing an equal project is no change. Further down the store ignores the revision 2 that
    // comes with the value and counts on from its own 7 to 8, since taking over a lower number
    // could make an unsaved project look saved.
    store.setProject(store.project());
    EXPECT_TRUE(told.empty());

    TimelineProject p = store.project();
    p.masterVolume = 0.3;
    p.revision = 2;  // whatever the installed value says
    store.setProject(p);
    EXPECT_EQ(store.project().masterVolume, 0.3);
    EXPECT_EQ(store.project().revision, 8);
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(StoreTest, ChangesOutsideTheEditEntry) {
    store.setRedoStack({smallProject()});
    // A pass that makes one undo step, as the agent passes do.
    EXPECT_TRUE(store.changeProject([](TimelineProject& p) { p.masterVolume = 0.4; },
                                    TimelineProjectChangeHistory::recordUndoStep));
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(store.undoStack().back().masterVolume, 1.0);
    EXPECT_TRUE(store.redoStack().empty());
    EXPECT_EQ(store.project().revision, 8);

    // Without an undo step it still counts as unsaved.
    store.markSaved();
    // Without history the change still raises the revision, which is what marks the project as
    // unsaved. The undo stack keeps its single entry.
    EXPECT_TRUE(store.changeProject([](TimelineProject& p) { p.duration = 12; },
                                    TimelineProjectChangeHistory::noUndoStep));
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_NE(store.project().revision, store.lastSavedRevision());

    told.clear();
    // Here the store compares the project before and after instead of asking for an answer. A pass
    // that changes nothing leaves no step even though one was requested, and it tells nobody.
    EXPECT_FALSE(
        store.changeProject([](TimelineProject&) {}, TimelineProjectChangeHistory::recordUndoStep));
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_TRUE(told.empty());
}

TEST_F(StoreTest, PushUndoSnapshotKeepsTheLimitAndLeavesRedo) {
    store.setRedoStack({smallProject()});
    // Pushes playheads 0 to 204. The limit of 200 drops the five oldest, 0 to 4, so the front is
    // 5. Unlike an edit, a plain push leaves the redo stack as it was.
    for (int i = 0; i < 205; ++i) {
        TimelineProject p = smallProject();
        p.playhead = i;
        store.pushUndoSnapshot(p);
    }
    EXPECT_EQ(store.undoStack().size(), 200u);
    EXPECT_EQ(store.undoStack().front().playhead, 5);
    EXPECT_EQ(store.redoStack().size(), 1u);
}

TEST_F(StoreTest, SnapshotsShareTheRecordedArrays) {
    TimelineProject p = smallProject();
    p.cursorSamples = RecordedLane<TimelineCursorSample>(std::vector<TimelineCursorSample>(1000));
    TimelineEditorStore s(p, fakeEnvironment());
    s.apply(Op::SetMasterVolume{.value = 0.5});
    s.apply(Op::SetMasterVolume{.value = 0.25});
    // Both snapshots and the live project read one array of 1000 samples. If a volume edit gave
    // the project its own copy, each undo step would hold the whole recording again.
    EXPECT_TRUE(s.undoStack()[0].cursorSamples.sharesStorageWith(s.project().cursorSamples));
    EXPECT_TRUE(s.undoStack()[1].cursorSamples.sharesStorageWith(s.project().cursorSamples));
}

// A ripple cut re-times the recorded lanes slice by slice: the project after it reads the same
// recorded arrays as the undo snapshot before it, and only the slices around the cut are new.
TEST_F(StoreTest, RippleCutSharesTheRecordingWithTheSnapshotBeforeIt) {
    TimelineProject p = smallProject();
    p.duration = p.outPoint = p.sourceDuration = 200;
    // A clip over the whole recording keeps the project long enough for both cuts.
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "screen";
    clip.end = clip.sourceEnd = 200;
    p.trackClips = {clip};
    std::vector<TimelineCursorSample> samples(1000);
    std::vector<TimelineKeystrokeEvent> keys(100);
    // Multiples of one eighth are exact in binary and so are the shifts by 5, which lets the test
    // compare whole samples for equality at the end.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i].t = 0.125 * double(i);
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i].t = double(i);
    p.cursorSamples = RecordedLane<TimelineCursorSample>(samples);
    p.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(keys);
    TimelineEditorStore s(p, fakeEnvironment());
    // The second range is in the time left by the first cut: 50 to 55 here was 55 to 60 in the
    // recording.
    for (double at : {20.0, 50.0}) {
        s.changeProject([&](TimelineProject& project) { rippleDeleteRange(project, at, at + 5); },
                        TimelineProjectChangeHistory::recordUndoStep);
    }
    ASSERT_EQ(s.undoStack().size(), 2u);

    // The local project still holds the lane as it was made, so its base identifies the recorded
    // array that later slices must read.
    const auto recording = p.cursorSamples.slices()[0].base;
    const auto& before = s.undoStack()[1].cursorSamples;  // after the first cut
    const auto& after = s.project().cursorSamples;
    // Each cut inside the lane splits one slice in two: one slice becomes two after the first cut
    // and three after the second.
    ASSERT_EQ(before.slices().size(), 2u);
    ASSERT_EQ(after.slices().size(), 3u);
    // The slice before the second cut is the snapshot's, untouched; the two new ones read the
    // same recorded array.
    EXPECT_EQ(after.slices()[0], before.slices()[0]);
    for (const auto& slice : after.slices()) EXPECT_EQ(slice.base, recording);
    EXPECT_EQ(s.undoStack()[0].cursorSamples.slices()[0].base, recording);
    for (const auto& slice : s.project().keystrokeEvents.slices())
        EXPECT_EQ(slice.base, p.keystrokeEvents.slices()[0].base);

    // And reads what cutting a plain array gives.
    std::vector<TimelineCursorSample> expected;
    for (TimelineCursorSample sample : samples) {
        // The steps follow the order of the cuts, and each sample is shifted before the next range
        // is tested. A sample at 56 moves to 51 and falls in the second cut; one at 61 moves to
        // 56, survives and ends at 51.
        if (20 <= sample.t && sample.t < 25) continue;
        if (sample.t >= 25) sample.t -= 5;
        if (50 <= sample.t && sample.t < 55) continue;
        if (sample.t >= 55) sample.t -= 5;
        expected.push_back(sample);
    }
    EXPECT_EQ(after.toVector(), expected);
    // Keys lie one apart from 0 to 99, so each cut of length 5 takes five of them: 100 - 10 = 90.
    EXPECT_EQ(s.project().keystrokeEvents.size(), 90u);
}

// The clip list a ripple cut rewrites is held packed in the snapshot before it, sharing every
// clip the cut only moved; undo and redo bring back each version exactly.
TEST_F(StoreTest, RippleCutSnapshotsShareTheClipsAndUndoBringsEachBack) {
    TimelineProject p = smallProject();
    p.duration = p.outPoint = p.sourceDuration = 300;
    p.tracks = {TimelineTrack{"screen", TimelineTrackKind::screencast, {}, true, true, true, {}},
                TimelineTrack{"microphone", TimelineTrackKind::audio, {}, true, true, true, {}}};
    p.trackClips.clear();
    // Two tracks of 100 clips, each 3 long and laid end to end, so a cut reaches the same clip
    // number on both tracks.
    for (const char* track : {"microphone", "screen"})
        for (int i = 0; i < 100; ++i) {
            TimelineTrackClip clip;
            clip.id = Uuid::random();
            clip.trackID = track;
            clip.start = clip.sourceStart = 3.0 * i;
            clip.end = clip.sourceEnd = 3.0 * i + 3;
            p.trackClips.push_back(clip);
        }
    BrowserRecordedEventPayload event;
    event.type = "event";
    for (int i = 0; i < 50; ++i) {
        event.t = 6.1 * i;
        p.browserEvents.push_back(event);
    }
    TimelineEditorStore s(p, fakeEnvironment());
    // versions[k] is the project after k cuts. It is also what undo entry k holds, since a
    // snapshot is taken before each cut.
    std::vector<TimelineProject> versions{s.project()};
    for (double at : {100.37, 19.4, 250.13}) {
        s.changeProject([&](TimelineProject& project) { rippleDeleteRange(project, at, at + 1.3); },
                        TimelineProjectChangeHistory::recordUndoStep);
        versions.push_back(s.project());
    }
    ASSERT_EQ(s.undoStack().size(), 3u);

    // The cut at 19.4 fell inside one clip a track and moved the clips after it: of the snapshot
    // after it, the packed clips are those of the snapshot before it but for that clip's two
    // parts on each track (the first keeps its id, but its source end moved).
    auto items = [](const TimelineProject& project) {
        // Collects the addresses of the clips, not their values: two snapshots share a clip when
        // the same address turns up in both.
        std::set<const TimelineTrackClip*> out;
        for (const auto& piece : project.trackClips.packedList()->pieces())
            for (const auto& item : *piece.items) out.insert(item.get());
        return out;
    };
    const auto older = items(s.undoStack()[1]);
    const auto newer = items(s.undoStack()[2]);
    std::size_t fresh = 0;
    for (const TimelineTrackClip* item : newer) fresh += !older.contains(item);
    // The cut from 19.4 to 20.7 lies inside the clip from 18 to 21. Its parts, 18 to 19.4 and 19.4
    // to 19.7 after the shift, are new on each of the two tracks, which makes 2 × 2 = 4. The clips
    // that merely moved are shared.
    EXPECT_EQ(fresh, 4u);
    EXPECT_TRUE(s.project().trackClips.isPacked());

    // The index is unsigned, so the loop ends at 1 and reads k - 1 instead of counting down past
    // zero.
    for (std::size_t k = versions.size() - 1; k > 0; --k) {
        s.undo();
        EXPECT_EQ(s.project().trackClips, versions[k - 1].trackClips.elements()) << k;
        EXPECT_EQ(s.project().browserEvents, versions[k - 1].browserEvents.elements()) << k;
    }
    for (std::size_t k = 1; k < versions.size(); ++k) {
        s.redo();
        EXPECT_EQ(s.project().trackClips, versions[k].trackClips.elements()) << k;
        EXPECT_EQ(s.project().browserEvents, versions[k].browserEvents.elements()) << k;
    }
    // With the three cuts redone, the top snapshot is the project from before the last one,
    // versions[2].
    EXPECT_EQ(s.undoStack().back().trackClips, versions[2].trackClips.elements());
}

// Transcript words, subtitles, agent events and the lanes whose items hold nested times
// (redactions, text replacements, zoom segments, annotations): a cut rewrites only the items
// reaching into it; every other slice is the snapshot's own or reads the arrays the lanes were
// made from.
TEST_F(StoreTest, RippleCutSharesAllButTheTouchedSlicesOfTheTextLanes) {
    TimelineProject p = smallProject();
    p.duration = p.outPoint = p.sourceDuration = 200;
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "screen";
    clip.end = clip.sourceEnd = 200;
    p.trackClips = {clip};
    std::vector<TimelineTranscriptWord> words;
    std::vector<TimelineSubtitleSegment> cues;
    std::vector<AgentSessionEvent> events;
    for (int i = 0; i < 400; ++i)
        words.push_back({Uuid::random(), 0.5 * i, 0.5 * i + 0.4, "w" + std::to_string(i)});
    for (int i = 0; i < 50; ++i) cues.push_back({Uuid::random(), 4.0 * i, 4.0 * i + 3.5, "cue"});
    for (int i = 0; i < 100; ++i) {
        AgentSessionEvent e;
        e.id = Uuid::random();
        e.t = 2.0 * i;
        // Odd events get an end and even ones do not, so the lane mixes spans with single moments.
        if (i % 2) e.endT = 2.0 * i + 1.5;
        events.push_back(e);
    }
    p.transcriptWords = words;
    p.subtitleSegments = cues;
    p.agentEvents = AgentEventLane(events);
    // One item of each reaches into each cut.
    std::vector<TimelineRedactionDetection> redactions;
    std::vector<TimelineTextReplacementOverlay> replacements;
    std::vector<TimelineZoomSegment> zooms;
    std::vector<TimelineAnnotation> annotations;
    for (int i = 0; i < 20; ++i) {
        const double start = 10.0 * i;
        TimelineRedactionDetection d;
        d.id = Uuid::random();
        d.start = start + 1;
        d.end = start + 4;
        d.representativeTime = start + 2;
        // These samples carry times of their own, as the camera path below does. A cut has to move
        // them together with the item's start and end.
        d.samples = {{.t = start + 1}, {.t = start + 2}, {.t = start + 4}};
        redactions.push_back(d);
        TimelineTextReplacementOverlay o;
        o.id = Uuid::random();
        o.start = start + 3;
        o.end = start + 8;
        o.representativeTime = start + 5;
        o.samples = {{.t = start + 3}, {.t = start + 8}};
        o.samplesSmoothingVersion = 2;  // already smoothed: opening the store leaves it
        replacements.push_back(o);
        TimelineZoomSegment z;
        z.id = Uuid::random();
        z.start = start + 2;
        z.end = start + 6;
        z.cameraPath = {{Uuid::random(), start + 3, {0, 0, 1, 1}}};
        zooms.push_back(z);
        TimelineAnnotation a;
        a.id = Uuid::random();
        a.startTime = start + 4;
        a.endTime = start + 6;
        annotations.push_back(a);
    }
    p.redactionDetections = redactions;
    p.textReplacementOverlays = replacements;
    p.zoomSegments = zooms;
    p.annotations = annotations;
    // The array addresses are taken before the store opens the project, so sharing is traced back
    // to the arrays built here and not to copies made later.
    const auto wordArray = p.transcriptWords.slices()[0].base;
    const auto cueArray = p.subtitleSegments.slices()[0].base;
    const auto eventArray = p.agentEvents.slices()[0].base;
    const auto redactionArray = p.redactionDetections.slices()[0].base;
    const auto replacementArray = p.textReplacementOverlays.slices()[0].base;
    const auto zoomArray = p.zoomSegments.slices()[0].base;
    const auto annotationArray = p.annotations.slices()[0].base;
    TimelineEditorStore s(p, fakeEnvironment());
    // The cuts start inside a word, a cue and an agent span, so each has an item to rewrite.
    for (double at : {20.2, 50.2}) {
        s.changeProject([&](TimelineProject& project) { rippleDeleteRange(project, at, at + 5); },
                        TimelineProjectChangeHistory::recordUndoStep);
    }
    ASSERT_EQ(s.undoStack().size(), 2u);

    // Takes a lane from the snapshot before the second cut, the same lane now, and the array it
    // was built from. A slice that reads another array counts as rewritten; there may be at most
    // touched of those, two for the two cuts. It is generic because the lanes hold different item
    // types.
    auto check = [](const auto& before, const auto& after, const auto& original,
                    std::size_t touched) {
        SCOPED_TRACE(typeid(typename std::decay_t<decltype(after)>::value_type).name());
        std::size_t fresh = 0;
        for (const auto& slice : after.slices()) {
            if (slice.base == original) continue;
            ++fresh;
            // A rewritten item is one of a handful, never a copy of the lane.
            EXPECT_LE(slice.size(), 2u);
        }
        EXPECT_LE(fresh, touched);
        // Every slice before the second cut is the snapshot's.
        EXPECT_EQ(after.slices()[0], before.slices()[0]);
        // Counts items, where the check above counts slices: no more than eight items of a lane
        // may lie outside the original array.
        std::size_t fromOriginal = 0;
        for (const auto& slice : after.slices())
            if (slice.base == original) fromOriginal += slice.size();
        EXPECT_GE(fromOriginal + 8, after.size());
    };
    check(s.undoStack()[1].transcriptWords, s.project().transcriptWords, wordArray, 2);
    check(s.undoStack()[1].subtitleSegments, s.project().subtitleSegments, cueArray, 2);
    check(s.undoStack()[1].agentEvents, s.project().agentEvents, eventArray, 2);
    const TimelineProject& before = s.undoStack()[1];
    check(before.redactionDetections, s.project().redactionDetections, redactionArray, 2);
    check(before.textReplacementOverlays, s.project().textReplacementOverlays, replacementArray, 2);
    check(before.zoomSegments, s.project().zoomSegments, zoomArray, 2);
    check(before.annotations, s.project().annotations, annotationArray, 2);
    // The items after the cuts keep their nested arrays: the slices move them on read.
    EXPECT_EQ(s.project().redactionDetections.back().samples.front().t,
              redactions.back().samples.front().t - 10);
    // Both cuts lie before the last item, so its times move by 2 × 5 = 10. The last camera path
    // point was made at 193 and reads 183.
    EXPECT_EQ(s.project().zoomSegments.back().cameraPath.front().t,
              zooms.back().cameraPath.front().t - 10);
    EXPECT_EQ(s.undoStack()[0].transcriptWords.slices()[0].base, wordArray);

    // And reads what cutting plain lists gives.
    std::vector<TimelineTranscriptWord> expected;
    for (TimelineTranscriptWord w : words) {
        for (double at : {20.2, 50.2}) {
            // A word that ends before the cut stays as it is. Because words are rewritten inside
            // this loop, the second pass compares them in the time left by the first cut.
            if (w.end <= at) continue;
            if (w.start >= at && w.end <= at + 5) {
                // Equal ends mark a word that lies wholly inside a cut, and the length test after
                // the loop drops it.
                w.end = w.start = -1;
                break;
            }
            // Each end is moved or clipped by itself. With the cut from 20.2 to 25.2, the word
            // from 20.0 to 20.4 becomes 20.0 to 20.2, and the one from 25.0 to 25.4 becomes 20.2
            // to 20.4.
            w.start = w.start >= at + 5 ? w.start - 5 : std::min(w.start, at);
            w.end = w.end > at + 5 ? w.end - 5 : at;
        }
        if (w.end > w.start) expected.push_back(w);
    }
    const std::vector<TimelineTranscriptWord> got = s.project().transcriptWords.toVector();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, expected[i].id);
        // A tolerance is needed because these times are not exact in binary, and shifting a slice
        // may round differently from the subtraction above.
        EXPECT_NEAR(got[i].start, expected[i].start, 1e-9);
        EXPECT_NEAR(got[i].end, expected[i].end, 1e-9);
    }
}

TEST_F(StoreTest, OpeningSmoothsOldTextReplacementSamplesAndCountsAsSaved) {
    TimelineProject p = smallProject();
    std::vector<TimelineRedactionSample> jittery;
    // The region's left edge swings between 0.20 and 0.21 from sample to sample, which gives the
    // smoothing something to even out.
    for (int i = 0; i < 12; ++i)
        jittery.push_back({.t = i * 0.1,
                           .region = {0.2 + (i % 2) * 0.01, 0.3, 0.1, 0.05},
                           .confidence = 0.9,
                           .source = TimelineRedactionSampleSource::tracked});
    const CowArray<TimelineRedactionSample> samples(jittery);
    for (std::optional<int> version :
         {std::optional<int>{}, std::optional<int>{1}, std::optional<int>{2}}) {
        TimelineTextReplacementOverlay o;
        o.id = Uuid::random();
        o.samples = samples;
        o.samplesSmoothingVersion = version;
        p.textReplacementOverlays.push_back(o);
    }

    TimelineEditorStore s(p, fakeEnvironment());
    const auto& overlays = s.project().textReplacementOverlays;
    const CowArray<TimelineRedactionSample> smoothed = smoothedRedactionSamples(samples);
    ASSERT_NE(smoothed, samples);  // the fixture must be one that smoothing changes
    // The overlays with no version and with version 1 are smoothed and stamped 2, so a later
    // opening would leave them alone. The third already says 2 and keeps its samples, jitter and
    // all: the version decides, not the data.
    for (int i : {0, 1}) {
        EXPECT_EQ(overlays[i].samples, smoothed);
        EXPECT_EQ(overlays[i].samplesSmoothingVersion, 2);
    }
    EXPECT_EQ(overlays[2].samples, samples);
    // Smoothing on opening raises no revision and leaves no undo step, so a project that was
    // merely opened does not look edited.
    EXPECT_EQ(s.project().revision, 7);
    EXPECT_EQ(s.lastSavedRevision(), 7);
    EXPECT_TRUE(s.undoStack().empty());
}

TEST_F(StoreTest, EditorStateSettersTellOnlyOfDifferentValues) {
    // These are the values a new store already has, so neither call may notify.
    store.setTimelineScale(1.0);
    store.setBackgroundImageError(std::nullopt);
    EXPECT_TRUE(told.empty());

    store.setTimelineScale(2.5);
    store.setBackgroundImageError("Could not read the image.");
    store.setBackgroundImageError("Could not read the image.");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], changesOf({P::timelineScale}));
    EXPECT_EQ(told[1], changesOf({P::backgroundImageError}));

    told.clear();
    store.setTimelineScale(std::nan(""));
    store.setTimelineScale(std::nan(""));  // NaN never equals the stored value
    // The second call stores NaN over NaN and is still told, since the comparison with the stored
    // value fails each time.
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(StoreTest, ListenersCanLeaveAndActWhileBeingTold) {
    int second = 0;
    Subscription leaving = store.subscribe([&](const TimelineEditorStoreChanges&) { ++second; });
    store.apply(Op::SetMasterVolume{.value = 0.5});
    // Ends the subscription between two edits, so the second listener hears one of them while the
    // fixture's own hears both.
    leaving.reset();
    store.apply(Op::SetMasterVolume{.value = 0.25});
    EXPECT_EQ(second, 1);
    EXPECT_EQ(told.size(), 2u);

    // A listener that edits in turn is told of its own edit afterwards.
    bool reacted = false;
    const Subscription reacting = store.subscribe([&](const TimelineEditorStoreChanges&) {
        if (reacted) return;
        // Set before the edit: that edit notifies this listener again, and without the flag it
        // would go on editing without end.
        reacted = true;
        store.apply(Op::SetMasterVolume{.value = 0.1});
    });
    told.clear();
    store.apply(Op::SetMasterVolume{.value = 0.2});
    EXPECT_EQ(store.project().masterVolume, 0.1);
    // The outer edit to 0.2 and the listener's own edit to 0.1 arrive as two notifications, not
    // merged into one.
    EXPECT_EQ(told.size(), 2u);
}

TEST(StoreWithoutReducer, EveryOperationIsNoChange) {
    Logger::setMinimumLevel(LogLevel::fault);
    TimelineEditorStoreEnvironment e;
    // This reducer handles no operation, so even a volume edit that the others accept must leave
    // the project, revision and history alone.
    e.reducer = reduceNothing;
    const TimelineProject project = smallProject();
    TimelineEditorStore store(project, e);
    store.apply(Op::SetMasterVolume{.value = 0.5});
    EXPECT_EQ(store.project(), project);
    EXPECT_EQ(store.project().revision, project.revision);
    EXPECT_TRUE(store.undoStack().empty());
    Logger::setMinimumLevel(LogLevel::notice);
}

}  // namespace
}  // namespace vexelo
