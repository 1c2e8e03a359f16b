// The reducer's entry: which handler every case goes to, the shared time clamp, and what the
// store does with a handler's answer.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Group = TimelineEditHandlerGroup;

using reducertest::inf;
using reducertest::nan;

// The handler of each case, written out from the ranges the reducer is organised by.
Group expectedHandler(std::size_t n) {
    // The seven groups partition 0 to 250 without overlap, and their sizes can be checked against
    // the counts in the first test. For project settings, 0 to 84 gives 85 cases and 240 to 244
    // gives 5 more, so 90. Each range after this one relies on the earlier returns, so moving a
    // case means editing both its old and its new range.
    if (n <= 84 || (n >= 240 && n <= 244)) return Group::projectSettings;
    if ((n >= 85 && n <= 98) || n == 106 || (n >= 245 && n <= 247)) return Group::selectionAndClips;
    if (n >= 99 && n <= 105) return Group::transitions;
    if (n >= 107 && n <= 152) return Group::zoomAndCursor;
    if ((n >= 153 && n <= 202) || n == 208 || n == 209 || n == 248 || n == 249)
        return Group::overlaysAndPrivacy;
    if ((n >= 203 && n <= 207) || (n >= 210 && n <= 231) || n == 250) return Group::styleSettings;
    // EXPECT_TRUE rather than ASSERT_TRUE, because the fatal assertions can't be used in a
    // function that returns a value. A number outside the table is therefore reported and still
    // comes back as webcamLayout.
    EXPECT_TRUE(n >= 232 && n <= 239) << "case " << n << " is in no range";
    return Group::webcamLayout;
}

using Handler = bool (*)(TimelineEditContext&, const TimelineEditOperation&);

Handler handlerFunction(Group group) {
    // There is no default label, so a compiler that checks enum switches can point out a group
    // added without a handler here. The nullptr below is reached only by a value outside the
    // listed groups, and the caller invokes the result without checking it.
    switch (group) {
        case Group::projectSettings:
            return reduceProjectSettings;
        case Group::selectionAndClips:
            return reduceSelectionAndClips;
        case Group::transitions:
            return reduceTransitions;
        case Group::zoomAndCursor:
            return reduceZoomAndCursor;
        case Group::overlaysAndPrivacy:
            return reduceOverlaysAndPrivacy;
        case Group::styleSettings:
            return reduceStyleSettings;
        case Group::webcamLayout:
            return reduceWebcamLayout;
    }
    return nullptr;
}

// One operation of every case, each with its payload's default value.
template <std::size_t... N>
std::vector<TimelineEditOperation> defaultOperations(std::index_sequence<N...>) {
    // The pack expands in index order, so element n holds the payload at position n. The first
    // test relies on that when it compares caseNumber() with the loop index.
    return {TimelineEditOperation(Op::PayloadAt<N>{})...};
}

std::vector<TimelineEditOperation> everyCase() {
    return defaultOperations(std::make_index_sequence<Op::caseCount>{});
}

TEST(ReducerDispatch, EveryCaseBelongsToTheHandlerOfItsRange) {
    const auto operations = everyCase();
    // Fatal on purpose: with another number of cases the range table and the counts below no
    // longer apply. Adding a case means updating this number, expectedHandler and one count.
    ASSERT_EQ(operations.size(), 251u);
    std::map<Group, int> counts;
    for (std::size_t n = 0; n < operations.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(operations[n].caseNumber(), n);
        EXPECT_EQ(operations[n].handlerGroup(), expectedHandler(n));
        ++counts[operations[n].handlerGroup()];
    }
    // The counts come from handlerGroup(), not from the expected table, and add up to 251. A group
    // that received no case would be missing from the map, which also fails the comparison.
    EXPECT_EQ(counts, (std::map<Group, int>{{Group::projectSettings, 90},
                                            {Group::selectionAndClips, 18},
                                            {Group::transitions, 7},
                                            {Group::zoomAndCursor, 46},
                                            {Group::overlaysAndPrivacy, 54},
                                            {Group::styleSettings, 28},
                                            {Group::webcamLayout, 8}}));
}

// The entry does what the case's own handler does, no more: the same flag and the same fields
// changed, on the same project.
TEST(ReducerDispatch, TheEntryAnswersWithTheHandlerOfTheCase) {
    const TimelineProject start = fixtures::makeEditorFixture().project;
    for (const TimelineEditOperation& operation : everyCase()) {
        SCOPED_TRACE(operation.caseName());
        // Both runs begin from fresh copies of the same project, so no operation sees what an
        // earlier one changed and the two contexts share no project state.
        TimelineProject viaEntry = start;
        TimelineProject direct = start;
        TimelineEditContext entryContext{viaEntry};
        TimelineEditContext directContext{direct};
        const bool entryFlag = reduceTimelineEdit(entryContext, operation);
        // The direct handler is picked through the written-out ranges, not through handlerGroup().
        // Otherwise a wrong group would steer both sides alike and the comparison would still
        // pass.
        const bool directFlag =
            handlerFunction(expectedHandler(operation.caseNumber()))(directContext, operation);
        EXPECT_EQ(entryFlag, directFlag);
        // This compares which fields differ from the start, not the values written to them.
        EXPECT_EQ(fixtures::changedFields(start, viaEntry), fixtures::changedFields(start, direct));
    }
}

// The project-settings handler leaves every other family's case alone.
TEST(ReducerDispatch, TheProjectSettingsHandlerIgnoresOtherCases) {
    const TimelineProject start = fixtures::makeEditorFixture().project;
    for (const TimelineEditOperation& operation : everyCase()) {
        if (operation.handlerGroup() == Group::projectSettings) continue;
        SCOPED_TRACE(operation.caseName());
        TimelineProject project = start;
        TimelineEditContext context{project};
        // The flag and the project are checked separately, since a handler could return false and
        // still have written something.
        EXPECT_FALSE(reduceProjectSettings(context, operation));
        EXPECT_EQ(project, start);
    }
}

// A time that is not finite goes to 0, and that includes positive infinity: with duration 10,
// infinity gives 0 while 15 gives 10. A plain min and max would send infinity to 10 instead. With
// duration 0 the only result is 0.
TEST(ReducerDispatch, ClampedTimelineTime) {
    struct Row {
        double duration;
        double time;
        double expected;
    };
    const std::vector<Row> rows = {
        {10, -1, 0},  {10, nan, 0}, {10, inf, 0}, {10, -inf, 0}, {10, 0, 0},  {10, 4.5, 4.5},
        {10, 10, 10}, {10, 15, 10}, {0, 5, 0},    {0, -1, 0},    {0, inf, 0}, {0, nan, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "duration " << row.duration << ", time " << row.time);
        TimelineProject project;
        project.duration = row.duration;
        const double clamped = clampedTimelineTime(project, row.time);
        EXPECT_FALSE(std::isnan(clamped));
        EXPECT_EQ(clamped, row.expected);
    }
}

// GoogleTest builds a new fixture object for each test, so each starts with its own store and the
// undo stack holds nothing from another test.
class ReducerThroughTheStore : public ::testing::Test {
protected:
    ReducerThroughTheStore() : store(fixtures::makeEditorFixture().project) {}
    TimelineEditorStore store;
};

TEST_F(ReducerThroughTheStore, ViewStateCasesLeaveNoUndoStepAndNoNewRevision) {
    const int revision = store.project().revision;

    // The playhead does change, yet the undo stack and the revision don't. A missing undo step
    // therefore doesn't show that the project stayed the same.
    store.apply(Op::SetPlayhead{.value = 12.5});
    EXPECT_DOUBLE_EQ(store.project().playhead, 12.5);
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(store.project().revision, revision);

    store.apply(Op::ClearTimelineSelection{});
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(store.project().revision, revision);
}

TEST_F(ReducerThroughTheStore, AChangeLeavesOneUndoStepAndARefusalNone) {
    const int revision = store.project().revision;

    store.apply(Op::SetMasterVolume{.value = 0.5});
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_NE(store.project().revision, revision);
    // The undo entry holds the project as it was before the edit, so its volume is still 1 after
    // the store has moved on to 0.5.
    EXPECT_DOUBLE_EQ(store.undoStack().back().masterVolume, 1);

    // A copy, not a reference, so the comparison at the end is against the state before the two
    // refused edits. The one undo step still expected then is the volume change.
    const TimelineProject before = store.project();
    store.apply(Op::RemoveBackgroundGradientStop{.id = fixtures::fixtureID(99)});
    store.apply(Op::AppendMediaItemToTimeline{.value = fixtures::fixtureID(99)});
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(store.project(), before);
}

}  // namespace
}  // namespace vexelo
