/*
 * Runs single edit operations through reduceEdit on a small prepared project and checks two
 * things: the project that results, and the returned flag that tells whether the edit counts as a
 * change. Most tests copy the project first, apply one operation, then compare the two, often
 * through changedFields so that a failure names the fields that differ. Selection edits alter the
 * project yet return false, while visibility, range, structure and speed edits return true when
 * carried out. A few tests go through TimelineEditorStore instead, because undo steps, revisions
 * and the syncing of the multi-selection are seen there. The cases are mostly tables of rows, and
 * each row starts from a newly built project so that rows cannot affect each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Item = TimelineSelectionItem;
using Mode = TimelineClipEditMode;
using fixtures::changedFields;
using fixtures::clipsOfTrack;
using fixtures::EditorFixture;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;
using reducertest::reduceEdit;

using reducertest::nan;

// Gives the empty list a type: EXPECT_EQ is a template and cannot deduce one from a bare pair of
// braces. Comparing against it makes a failure print the names of the fields that changed.
std::vector<std::string> noFields() {
    return {};
}

// ---- Selection ---------------------------------------------------------------------------

// The fixture with a zoom segment, a visual asset and a subtitle selected.
EditorFixture selectedFixture() {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    p.selectedZoomSegmentID = f.zoomSegmentA;
    p.selectedVisualAssetID = f.visualAsset;
    // The subtitle is selected through its own field only and is left out of the multi-selection
    // below. A reducer that cleared just the fields of the items in the set would leave it behind
    // and fail.
    p.selectedSubtitleSegmentID = f.subtitleHello;
    p.selectedIDEEventSignature = "editor-event";
    p.selectedTimelineItems = {Item::zoomSegment(f.zoomSegmentA), Item::visualAsset(f.visualAsset)};
    return f;
}

// Clears the selection fields on a copy and compares the copy with the project. Whatever was still
// selected shows up as a differing field, so a new kind of selection has to be cleared here as
// well, or a leftover of that kind would go unnoticed.
void expectNothingSelected(const TimelineProject& p, const char* name) {
    TimelineProject cleared = p;
    cleared.selectedClipID = cleared.selectedClipTransitionID = cleared.selectedZoomKeyframeID =
        cleared.selectedZoomSegmentID = cleared.selectedPunch3DSegmentID =
            cleared.selectedAnnotationID = cleared.selectedVisualAssetID =
                cleared.selectedSubtitleSegmentID = cleared.selectedAutoEditSuggestionID =
                    cleared.selectedRedactionDetectionID =
                        cleared.selectedTextReplacementOverlayID =
                            cleared.selectedWebcamLayoutSegmentID =
                                cleared.selectedCursorVisibilitySegmentID = std::nullopt;
    // Stands apart from the chain above because it holds text rather than an ID, so the same
    // optional cannot be assigned through.
    cleared.selectedIDEEventSignature = std::nullopt;
    cleared.selectedTimelineItems.clear();
    EXPECT_EQ(changedFields(cleared, p), noFields()) << name;
}

// Each row must return false even where the selection changes: the flag is about edits to the
// content, and the store test further down shows that such operations leave no undo step.
TEST(ReduceSelection, EverySelectionCaseReportsNoChange) {
    struct Row {
        const char* name;
        Op operation;
        // Turns a copy of the starting project into the expected one. A field that the function
        // does not touch is thereby expected to survive the operation unchanged.
        std::function<void(const EditorFixture&, TimelineProject&)> expected;
    };
    // The operations are built once from this fixture but run against another one made for each
    // row. That works because makeEditorFixture hands out the same IDs on every call.
    const EditorFixture ids = makeEditorFixture();
    // Resets just the fields that selectedFixture fills. If that fixture gains another selection,
    // add it here too, or the clearing rows will expect it to stay.
    auto clearAll = [](TimelineProject& p) {
        p.selectedTimelineItems.clear();
        p.selectedZoomSegmentID = p.selectedVisualAssetID = p.selectedSubtitleSegmentID =
            std::nullopt;
        p.selectedIDEEventSignature = std::nullopt;
    };
    const Row rows[] = {
        {"select nothing", Op::SelectTimelineItem{.value = std::nullopt},
         [&](const EditorFixture&, TimelineProject& p) { clearAll(p); }},
        {"select one item", Op::SelectTimelineItem{.value = Item::annotation(ids.annotation)},
         [&](const EditorFixture& f, TimelineProject& p) {
             clearAll(p);
             p.selectedTimelineItems = {Item::annotation(f.annotation)};
             p.selectedAnnotationID = f.annotation;
         }},
        {"select a clip that is gone", Op::SelectTimelineItem{.value = Item::clip(fixtureID(200))},
         [&](const EditorFixture&, TimelineProject& p) {
             // A single selection is taken as given: the ID matches no clip, yet it lands both in
             // the set and in the clip field. The row after this one shows that selecting several
             // items does filter.
             clearAll(p);
             p.selectedTimelineItems = {Item::clip(fixtureID(200))};
             p.selectedClipID = fixtureID(200);
         }},
        {"select one valid and one stale item",
         Op::SelectTimelineItems{
             .value = {Item::subtitleSegment(ids.subtitleEnd), Item::annotation(fixtureID(201))}},
         [&](const EditorFixture& f, TimelineProject& p) {
             // The annotation ID exists nowhere in the project, so it is dropped from the set. The
             // subtitle is then the only item left and also becomes the primary one, the item
             // whose own field is filled.
             clearAll(p);
             p.selectedTimelineItems = {Item::subtitleSegment(f.subtitleEnd)};
             p.selectedSubtitleSegmentID = f.subtitleEnd;
         }},
        {"select an empty set", Op::SelectTimelineItems{.value = {}},
         [&](const EditorFixture&, TimelineProject& p) { clearAll(p); }},
        {"toggle a selected item off",
         Op::ToggleTimelineItemSelection{.value = Item::visualAsset(ids.visualAsset)},
         [&](const EditorFixture& f, TimelineProject& p) {
             // Removing the visual asset from {zoom segment, visual asset} leaves the zoom
             // segment, which is made primary again. The subtitle and the editor event were never
             // in the set, so they are cleared.
             clearAll(p);
             p.selectedTimelineItems = {Item::zoomSegment(f.zoomSegmentA)};
             p.selectedZoomSegmentID = f.zoomSegmentA;
         }},
        {"toggle a new item on",
         Op::ToggleTimelineItemSelection{.value = Item::punch3DSegment(ids.punch)},
         [&](const EditorFixture& f, TimelineProject& p) {
             // The set grows from two items to three, but only the newcomer is primary: the zoom
             // segment and the visual asset stay in the set while their own fields become empty.
             clearAll(p);
             p.selectedTimelineItems = {Item::zoomSegment(f.zoomSegmentA),
                                        Item::visualAsset(f.visualAsset),
                                        Item::punch3DSegment(f.punch)};
             p.selectedPunch3DSegmentID = f.punch;
         }},
        {"select a clip", Op::SelectClip{.value = ids.screenClipA},
         [&](const EditorFixture& f, TimelineProject& p) {
             // The visual asset and the multi-selection stay; the store syncs the latter.
             p.selectedClipID = f.screenClipA;
             p.selectedZoomSegmentID = p.selectedSubtitleSegmentID = std::nullopt;
             p.selectedIDEEventSignature = std::nullopt;
         }},
        {"select no clip", Op::SelectClip{.value = std::nullopt},
         [&](const EditorFixture&, TimelineProject&) {}},
        {"clear the selection", Op::ClearTimelineSelection{},
         [&](const EditorFixture&, TimelineProject& p) { clearAll(p); }},
    };
    for (const Row& row : rows) {
        EditorFixture f = selectedFixture();
        // Must be copied before the reducer runs, since reduceEdit changes the project in place.
        TimelineProject expected = f.project;
        row.expected(f, expected);
        EXPECT_FALSE(reduceEdit(f.project, row.operation)) << row.name;
        EXPECT_EQ(changedFields(expected, f.project), noFields()) << row.name;
    }
}

// Here a clip is selected beforehand, so the test shows that the clip field really is emptied. The
// table row for selecting no clip starts without a selected clip and can only show that the rest
// is kept.
TEST(ReduceSelection, SelectClipWithNilKeepsTheOtherSelections) {
    EditorFixture f = selectedFixture();
    f.project.selectedClipID = f.screenClipA;
    TimelineProject expected = f.project;
    expected.selectedClipID = std::nullopt;
    EXPECT_FALSE(reduceEdit(f.project, Op::SelectClip{.value = std::nullopt}));
    EXPECT_EQ(changedFields(expected, f.project), noFields());
}

// With no item left to take over as primary, the item's own field must go empty together with the
// set.
TEST(ReduceSelection, TogglingTheOnlyItemEmptiesTheSelection) {
    EditorFixture f = makeEditorFixture();
    f.project.selectedTimelineItems = {Item::annotation(f.annotation)};
    f.project.selectedAnnotationID = f.annotation;
    EXPECT_FALSE(reduceEdit(
        f.project, Op::ToggleTimelineItemSelection{.value = Item::annotation(f.annotation)}));
    expectNothingSelected(f.project, "toggle off");
}

// The final check compares two booleans for inequality, so it fails when both fields are filled
// and also when neither is. Which of the two items becomes primary is deliberately left open.
TEST(ReduceSelection, SelectManyMakesOneMemberPrimary) {
    EditorFixture f = makeEditorFixture();
    const TimelineSelectionSet items{Item::annotation(f.annotation), Item::clip(f.screenClipB)};
    EXPECT_FALSE(reduceEdit(f.project, Op::SelectTimelineItems{.value = items}));
    EXPECT_EQ(f.project.selectedTimelineItems, items);
    // Exactly one of the two is primary.
    EXPECT_NE(f.project.selectedAnnotationID.has_value(), f.project.selectedClipID.has_value());
}

// Visibility is content, not selection, so a toggle returns true. An ID that matches no track
// returns false and leaves the whole project equal to what it was.
TEST(ReduceSelection, ToggleTrackVisibility) {
    EditorFixture f = makeEditorFixture();
    const TimelineProject before = f.project;
    EXPECT_FALSE(reduceEdit(f.project, Op::ToggleTrackVisibility{.id = "no-such-track"}));
    EXPECT_EQ(f.project, before);

    EXPECT_TRUE(reduceEdit(f.project, Op::ToggleTrackVisibility{.id = "music"}));
    EXPECT_EQ(changedFields(before, f.project), std::vector<std::string>{"tracks"});
    // Index 7 is the position of the music track in the fixture, so reordering the fixture's
    // tracks means changing this number.
    EXPECT_FALSE(f.project.tracks[7].isVisible);
    EXPECT_TRUE(reduceEdit(f.project, Op::ToggleTrackVisibility{.id = "music"}));
    // Equality of the whole project shows that a second toggle takes back the first and leaves no
    // trace in any other field.
    EXPECT_EQ(f.project, before);
}

// The cursor-visibility strip has no track until it is first shown or hidden: that toggle makes
// one that turns over what the strip showed (nothing while empty, its segments otherwise), and a
// segment added while it is hidden shows it again.
TEST(ReduceSelection, TheCursorStripsFirstToggleMakesItsTrack) {
    // Both starting states are needed, because without a track the strip's visibility follows from
    // whether it has segments. Empty, it goes hidden, shown, hidden; with a segment, it goes
    // shown, hidden, shown.
    for (const bool withSegment : {false, true}) {
        SCOPED_TRACE(withSegment);
        EditorFixture f = makeEditorFixture();
        // The fixture comes with a cursor track, which has to go before the first toggle can be
        // seen to make one.
        f.project.tracks.erase(std::remove_if(f.project.tracks.begin(), f.project.tracks.end(),
                                              [](const TimelineTrack& t) {
                                                  return t.kind == TimelineTrackKind::cursor;
                                              }),
                               f.project.tracks.end());
        f.project.cursorVisibilitySegments.clear();
        if (withSegment) f.project.cursorVisibilitySegments.push_back({fixtureID(90), 1, 2, true});
        EXPECT_EQ(isCursorVisibilityStripShown(f.project), withSegment);
        const TimelineProject before = f.project;
        ASSERT_TRUE(reduceEdit(f.project, Op::ToggleTrackVisibility{.id = "cursor"}));
        EXPECT_EQ(changedFields(before, f.project), std::vector<std::string>{"tracks"});
        // Stops the test here if no track was made, since the next line dereferences the result.
        ASSERT_TRUE(cursorVisibilityStripTrack(f.project));
        EXPECT_EQ(cursorVisibilityStripTrack(f.project)->id, "cursor");
        // The new track must carry the opposite of the earlier state. A track simply created as
        // visible would pass for the empty strip but fail for the one with a segment.
        EXPECT_EQ(isCursorVisibilityStripShown(f.project), !withSegment);
        // From now on the track exists, so this toggle flips its flag instead of making another
        // track.
        ASSERT_TRUE(reduceEdit(f.project, Op::ToggleTrackVisibility{.id = "cursor"}));
        EXPECT_EQ(isCursorVisibilityStripShown(f.project), withSegment);
        // Only the strip's own id makes a track.
        EXPECT_FALSE(reduceEdit(f.project, Op::ToggleTrackVisibility{.id = "pointer"}));
    }
    // The second half keeps the fixture's cursor track but hides it, so the strip starts out
    // hidden by its track and not by a lack of segments.
    EditorFixture f = makeEditorFixture();
    f.project.cursorVisibilitySegments.clear();
    for (TimelineTrack& t : f.project.tracks)
        if (t.kind == TimelineTrackKind::cursor) t.isVisible = false;
    // Adding the segment has to turn the hidden track visible again; otherwise the user would add
    // something that does not appear.
    ASSERT_TRUE(reduceEdit(
        f.project, Op::AddCursorVisibilitySegment{.start = 2, .end = 4, .hidesCursor = true}));
    EXPECT_TRUE(isCursorVisibilityStripShown(f.project));
}

class ReduceThroughStore : public ::testing::Test {
protected:
    // The minimum level belongs to the logger as a whole, not to one test. It is raised once
    // before the suite's first test to keep messages below fault out of the output, and set to
    // notice after the last so that later suites log again.
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }
};

// Links the returned flag to its effect in the store: operations for which the reducer returns
// false add no undo step and no revision, and those for which it returns true add one of each.
TEST_F(ReduceThroughStore, SelectionLeavesNoUndoStepButVisibilityDoes) {
    EditorFixture f = selectedFixture();
    TimelineEditorStore store(f.project);
    // Kept as a number of its own, because the store's project moves on with every operation that
    // follows.
    const int revision = store.project().revision;

    store.apply(Op::ClearTimelineSelection{});
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(store.project().revision, revision);
    EXPECT_TRUE(store.project().selectedTimelineItems.empty());

    // The store drops a selected clip that does not exist from the multi-selection only.
    store.apply(Op::SelectTimelineItem{.value = Item::clip(fixtureID(200))});
    EXPECT_EQ(store.project().selectedClipID, fixtureID(200));
    EXPECT_TRUE(store.project().selectedTimelineItems.empty());

    store.apply(Op::SelectClip{.value = f.screenClipB});
    // The reducer alone leaves the multi-selection as it was when a clip is selected, as the table
    // above shows. It is the store that afterwards makes the set match the selected clip.
    EXPECT_EQ(store.project().selectedTimelineItems,
              TimelineSelectionSet{Item::clip(f.screenClipB)});
    EXPECT_TRUE(store.undoStack().empty());

    store.apply(Op::ToggleTrackVisibility{.id = "zoom"});
    store.apply(Op::ToggleTrackVisibility{.id = "zoom"});
    // Two toggles cancel each other out in the project but still count as two edits, so there are
    // two undo steps and the revision is 2 higher.
    EXPECT_EQ(store.undoStack().size(), 2u);
    EXPECT_EQ(store.project().revision, revision + 2);
    EXPECT_TRUE(store.project().tracks[1].isVisible);
}

// ---- Setting a clip's range ----------------------------------------------------------------

// A music track (so no lane follows the clip) with clips 0…1, 2…5 (source 10…13 of a 30 s
// file) and 7…8 on a 10 s project; the playhead at 9.5.
struct RangeProject {
    // The row tables are built before any RangeProject exists and name the middle clip as
    // fixtureID(2) directly, so this numbering and those tables must stay in step.
    Uuid left = fixtureID(1), clip = fixtureID(2), right = fixtureID(3);
    TimelineProject project;

    RangeProject() {
        project.duration = project.sourceDuration = project.outPoint = 10;
        project.playhead = 9.5;
        project.tracks = {fixtureTrack("music", TimelineTrackKind::audio, "Music")};
        // The order matters to the rows' set-up functions: index 1 is the clip under test, and
        // pop_back takes away its right neighbour.
        project.trackClips = {fixtureClip(left, "music", 0, 1, 0, 1),
                              fixtureClip(clip, "music", 2, 5, 10, 13),
                              fixtureClip(right, "music", 7, 8, 20, 21)};
        project.trackClips[1].mediaDuration = 30;
    }
};

// Every range edit keeps the clip's speed (source seconds per timeline second): a longer clip
// plays more of its file, never the same part slower, and stops where the file ends.
TEST(ReduceClipRange, BoundedMovesAndTrimsKeepTheSpeed) {
    struct Row {
        const char* name;
        std::function<void(TimelineProject&)> setUp;
        Op::SetClipRange request;
        // Timeline and source times are checked together, because a range edit that moved one
        // without the other would change the speed.
        double start, end, sourceStart, sourceEnd;
    };
    auto none = [](TimelineProject&) {};
    // With the clip at 7 gone, the project's end at 10 is the next limit. A trim to 12 then stops
    // at 10, and the clip's 8 s play source 10…18. A move to 9…12 is cut to 9…10 and plays 10…11.
    auto withoutRightNeighbour = [](TimelineProject& p) { p.trackClips.pop_back(); };
    // Sets how much file there is. For 14 s, a clip whose source starts at 10 has 4 s left to
    // play, so a trim of its end to 10 stops at 2 + 4 = 6.
    auto fileOf = [](double length) {
        return [length](TimelineProject& p) {
            p.trackClips.pop_back();
            p.trackClips[1].mediaDuration = length;
        };
    };
    // Takes the length off the clip itself, so it can only be found through a library item with
    // the same relative path. Listed as 15 s, the file has 5 s left after 10 and the end stops at
    // 2 + 5 = 7. Without a library item no file limit is known, and the trim reaches 10.
    auto libraryFile = [](std::optional<double> listedLength) {
        return [listedLength](TimelineProject& p) {
            p.trackClips.pop_back();
            p.trackClips[1].mediaDuration.reset();
            p.trackClips[1].mediaRelativePath = "assets/media/song.wav";
            if (!listedLength) return;
            TimelineMediaItem item;
            item.relativePath = "assets/media/song.wav";
            item.kind = TimelineMediaItemKind::imported;
            item.duration = *listedLength;
            p.mediaLibrary = {item};
        };
    };
    auto atDoubleSpeed = [](TimelineProject& p) {
        p.trackClips.pop_back();
        p.trackClips[1].sourceEnd = 16;  // 6 s of the file over 3 s
        // Has to agree with the source span set above, 6 s of file in 3 s. At this speed a trim to
        // 2…6 needs 4 × 2 = 8 s of file, which gives source 10…18.
        p.trackClips[1].speed = 2;
    };
    // Moves treat limits differently. At a neighbour the clip is pushed back with its length kept:
    // 5…8 becomes 4…7 before the clip at 7, and 0.5…3.5 becomes 1…4 after the clip ending at 1. At
    // the project's end it is shortened instead.
    const Uuid id = fixtureID(2);
    // Trimming the start shifts the source start by the same amount at normal speed. Asked for
    // 0.5, the start stops at 1, where the left neighbour ends; that is 1 s earlier than before,
    // so the source starts at 10 − 1 = 9. Asked for 4.99, it stops at 4.92 to keep the shortest
    // length of 0.08 s, and the source starts at 10 + 2.92 = 12.92.
    const Row rows[] = {
        {"trim start stops at the left neighbour, showing the file before",
         none,
         {.id = id, .start = 0.5, .end = 5, .mode = Mode::trimStart},
         1,
         5,
         9,
         13},
        {"trim start stops where the file starts",
         [](TimelineProject& p) {
             // Removes the left neighbour, so that the file is the only limit left; the clip under
             // test moves to index 0. With 1 s of file before its source start, the start can go
             // back from 2 to 1 but not to the 0 asked for.
             p.trackClips.erase(p.trackClips.begin());
             p.trackClips[0].sourceStart = 1;
             p.trackClips[0].sourceEnd = 4;
         },
         {.id = id, .start = 0, .end = 5, .mode = Mode::trimStart},
         1,
         5,
         0,
         4},
        {"trim start keeps 0.08 s",
         none,
         {.id = id, .start = 4.99, .end = 5, .mode = Mode::trimStart},
         4.92,
         5,
         12.92,
         13},
        {"trim start moves the source start",
         none,
         {.id = id, .start = 3, .end = 5, .mode = Mode::trimStart},
         3,
         5,
         11,
         13},
        {"trim end stops at the project end, playing on into the file",
         withoutRightNeighbour,
         {.id = id, .start = 2, .end = 12, .mode = Mode::trimEnd},
         2,
         10,
         10,
         18},
        {"trim end stops where the file ends",
         fileOf(14),
         {.id = id, .start = 2, .end = 10, .mode = Mode::trimEnd},
         2,
         6,
         10,
         14},
        {"trim end of a file the library lists stops at its listed length",
         libraryFile(15),
         {.id = id, .start = 2, .end = 10, .mode = Mode::trimEnd},
         2,
         7,
         10,
         15},
        {"trim end of a file of unknown length plays on",
         libraryFile(std::nullopt),
         {.id = id, .start = 2, .end = 10, .mode = Mode::trimEnd},
         2,
         10,
         10,
         18},
        {"trim end of a clip at double speed takes two seconds of file a second",
         atDoubleSpeed,
         {.id = id, .start = 2, .end = 6, .mode = Mode::trimEnd},
         2,
         6,
         10,
         18},
        {"trim end stops at the right neighbour",
         none,
         {.id = id, .start = 2, .end = 9, .mode = Mode::trimEnd},
         2,
         7,
         10,
         15},
        {"trim end moves the source end",
         none,
         {.id = id, .start = 2, .end = 4, .mode = Mode::trimEnd},
         2,
         4,
         10,
         12},
        {"trim end with swapped ends takes the earlier as start",
         none,
         {.id = id, .start = 2, .end = 1, .mode = Mode::trimEnd},
         1,
         2,
         10,
         10},
        {"move", none, {.id = id, .start = 3, .end = 6, .mode = Mode::move}, 3, 6, 10, 13},
        {"move with swapped ends",
         none,
         {.id = id, .start = 6, .end = 3, .mode = Mode::move},
         3,
         6,
         10,
         13},
        {"move into the right neighbour",
         none,
         {.id = id, .start = 5, .end = 8, .mode = Mode::move},
         4,
         7,
         10,
         13},
        {"move into the left neighbour",
         none,
         {.id = id, .start = 0.5, .end = 3.5, .mode = Mode::move},
         1,
         4,
         10,
         13},
        {"move past the end is cut at the end, and so is its source",
         withoutRightNeighbour,
         {.id = id, .start = 9, .end = 12, .mode = Mode::move},
         9,
         10,
         10,
         11},
        {"a longer move plays more of the file",
         withoutRightNeighbour,
         {.id = id, .start = 3, .end = 8, .mode = Mode::move},
         3,
         8,
         10,
         15},
        {"move keeps 0.08 s",
         none,
         {.id = id, .start = 3, .end = 3, .mode = Mode::move},
         3,
         3.08,
         10,
         10.08},
        {"unchanged range",
         none,
         {.id = id, .start = 2, .end = 5, .mode = Mode::move},
         2,
         5,
         10,
         13},
        {"not finite times count as 0",
         none,
         {.id = id, .start = nan, .end = nan, .mode = Mode::move},
         1,
         1.08,
         10,
         10.08},
    };
    // The last row combines several rules: two times that are not numbers become 0…0, the shortest
    // length makes that 0…0.08, and the left neighbour pushes it to 1…1.08.
    for (const Row& row : rows) {
        RangeProject f;
        row.setUp(f.project);
        // True is expected even for the row that asks for the range the clip already has: finding
        // the clip is enough to report a change.
        EXPECT_TRUE(reduceEdit(f.project, row.request)) << row.name;
        // Looked up by ID because some set-up functions remove clips and so shift the indices.
        const TimelineTrackClip* c = findByID(f.project.trackClips, f.clip);
        ASSERT_NE(c, nullptr) << row.name;
        // A tolerance is needed here, as results such as 5 − 0.08 have no exact binary value.
        EXPECT_NEAR(c->start, row.start, 1e-9) << row.name;
        EXPECT_NEAR(c->end, row.end, 1e-9) << row.name;
        EXPECT_NEAR(c->sourceStart, row.sourceStart, 1e-9) << row.name;
        EXPECT_NEAR(c->sourceEnd, row.sourceEnd, 1e-9) << row.name;
        // The speed it plays at is the speed it reports.
        EXPECT_NEAR((c->sourceEnd - c->sourceStart) / (c->end - c->start),
                    row.sourceEnd == row.sourceStart ? 0.0 : c->speed, 1e-9)
            << row.name;
    }
}

TEST(ReduceClipRange, SnapsToTheNearestCandidate) {
    struct Row {
        const char* name;
        // The playhead is a snap candidate just like the edges of neighbouring clips, so each row
        // places it where it is wanted or out of reach.
        double playhead;
        Op::SetClipRange request;
        double start, end;
    };
    const Uuid id = fixtureID(2);
    // A move shifts both edges by the same amount: with the playhead at 3.02, 3…6 becomes
    // 3.02…6.02. A trim moves just its own edge. The rows snap over 0.02 s and refuse 0.04 s, so
    // the reach lies between these. The tie uses 1/64 s because it is exact in binary; a decimal
    // fraction could round and make one edge slightly nearer.
    const Row rows[] = {
        {"start snaps to the playhead",
         3.02,
         {.id = id, .start = 3, .end = 6, .snap = true},
         3.02,
         6.02},
        {"too far to snap", 3.04, {.id = id, .start = 3, .end = 6, .snap = true}, 3, 6},
        {"no snapping asked", 3.02, {.id = id, .start = 3, .end = 6, .snap = false}, 3, 6},
        // End 6.99 is 0.01 from the right neighbour at 7, start 4.02 is 0.02 from the playhead.
        {"the nearer edge wins", 4, {.id = id, .start = 4.02, .end = 6.99, .snap = true}, 4.03, 7},
        // Both edges exactly 1/64 s from a candidate: the start wins.
        {"a tie goes to the start",
         4,
         {.id = id, .start = 4.015625, .end = 6.984375, .snap = true},
         4,
         6.96875},
        {"trim start snaps",
         3.02,
         {.id = id, .start = 3, .end = 5, .snap = true, .mode = Mode::trimStart},
         3.02,
         5},
        {"trim end snaps to the neighbour",
         9.5,
         {.id = id, .start = 2, .end = 6.98, .snap = true, .mode = Mode::trimEnd},
         2,
         7},
    };
    for (const Row& row : rows) {
        RangeProject f;
        // Replaces the 9.5 set by the constructor and must happen before the edit, which reads the
        // playhead as a candidate.
        f.project.playhead = row.playhead;
        EXPECT_TRUE(reduceEdit(f.project, row.request)) << row.name;
        const TimelineTrackClip* c = findByID(f.project.trackClips, f.clip);
        EXPECT_NEAR(c->start, row.start, 1e-9) << row.name;
        EXPECT_NEAR(c->end, row.end, 1e-9) << row.name;
    }
}

// The flag tells the cases apart: a known clip returns true even for an unchanged range, an
// unknown one returns false.
TEST(ReduceClipRange, UnknownClipChangesNothing) {
    RangeProject f;
    const TimelineProject before = f.project;
    EXPECT_FALSE(
        reduceEdit(f.project, Op::SetClipRange{.id = fixtureID(99), .start = 1, .end = 2}));
    EXPECT_EQ(f.project, before);
}

TEST(ReduceClipRange, ScreenClipCarriesItsLanesAndDropsItsTransition) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Screen clips touching at 8 with a selected transition between them.
    findByID(p.trackClips, f.screenClipB)->start = 8;
    // The transition names the two clips on either side of the seam, which is why it can last only
    // while they touch.
    TimelineClipTransition t;
    t.id = fixtureID(150);
    t.trackID = "screen";
    t.leadingClipID = f.screenClipA;
    t.trailingClipID = f.screenClipB;
    t.duration = 0.5;
    p.clipTransitions = {t};
    p.selectedClipTransitionID = t.id;
    // The transition is selected twice, in its own field and in the multi-selection, so that both
    // have to be cleaned up when it goes. A leftover in either would point at a transition that no
    // longer exists.
    p.selectedTimelineItems = {Item::clipTransition(t.id)};

    // Trimming the leading clip's end away from the seam separates the clips.
    ASSERT_TRUE(reduceEdit(
        p, Op::SetClipRange{.id = f.screenClipA, .start = 0, .end = 6, .mode = Mode::trimEnd}));
    // The leading clip now ends at 6 while the other still starts at 8. With a gap between them
    // there is no seam for the transition to cover.
    EXPECT_TRUE(p.clipTransitions.empty());
    EXPECT_EQ(p.selectedClipTransitionID, std::nullopt);
    EXPECT_TRUE(p.selectedTimelineItems.empty());
    // The recorded scroll at 7 lay in the trimmed-away span.
    EXPECT_EQ(fixtures::times(p.scrollEvents), (std::vector<double>{14}));
}

TEST(ReduceClipRange, MovedMicrophoneClipCarriesItsSubtitles) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Asked for 2…22, the 20 s clip ends at the project's end: 2…20, 2 s later than before.
    ASSERT_TRUE(reduceEdit(p, Op::SetClipRange{.id = f.micClip, .start = 2, .end = 22}));
    // The subtitles shift by the same 2 s as the clip, for example 1…3 to 3…5. The words below
    // must shift alike, or text and speech would drift apart.
    EXPECT_EQ(fixtures::spans(p.subtitleSegments),
              (std::vector<std::pair<double, double>>{{3, 5}, {11, 13}, {17, 19}}));
    EXPECT_EQ(fixtures::times(p.transcriptWords), (std::vector<double>{3, 4, 11, 17}));
    const TimelineTrackClip* mic = findByID(p.trackClips, f.micClip);
    // Whole seconds are exact in a double, so plain equality is enough here, unlike in the tables
    // above.
    EXPECT_EQ(mic->start, 2);
    EXPECT_EQ(mic->end, 20);
    // Cut short by the end, it plays the same speed: the last 2 s of its source are left out.
    EXPECT_EQ(mic->sourceStart, 0);
    EXPECT_EQ(mic->sourceEnd, 18);
}

// ---- Operations carried out by the store's ripple operations -------------------------------

TEST(ReduceClipOperations, DelegatedCasesReportTheOperationsAnswer) {
    struct Row {
        const char* name;
        std::function<void(EditorFixture&)> setUp;
        std::function<Op(const EditorFixture&)> operation;
        // The answer that reduceEdit must pass on from the operation. The clip count next to it
        // proves that the answer matches what happened to the project.
        bool changed;
        std::size_t clipCount;
    };
    // The fixture holds 5 clips, so a count of 5 in a row means that nothing was split, removed or
    // added.
    auto none = [](EditorFixture&) {};
    auto selectScreenB = [](EditorFixture& f) { f.project.selectedClipID = f.screenClipB; };
    const Row rows[] = {
        {"split a clip", none,
         [](const EditorFixture& f) {
             // Time 15 lies well inside the clip at 10…20, so one clip becomes two and the count
             // goes from 5 to 6.
             return Op::SplitClip{.id = f.screenClipB, .at = 15, .mode = TimelineSplitMode::blade};
         },
         true, 6},
        {"split a clip too near its end", none,
         [](const EditorFixture& f) {
             // The cut would leave a piece of 20 − 19.9 = 0.1 s, which is too short, so the split
             // is refused.
             return Op::SplitClip{
                 .id = f.screenClipB, .at = 19.9, .mode = TimelineSplitMode::blade};
         },
         false, 5},
        {"split an unknown clip", none,
         [](const EditorFixture&) {
             return Op::SplitClip{.id = fixtureID(99), .at = 15, .mode = TimelineSplitMode::blade};
         },
         false, 5},
        {"split all clips", none, [](const EditorFixture&) { return Op::SplitAllClips{.at = 4}; },
         true, 9},
        {"split all clips where nothing spans", none,
         [](const EditorFixture&) { return Op::SplitAllClips{.at = 0}; }, false, 5},
        {"split all at the playhead", none,
         [](const EditorFixture&) { return Op::SplitAllClipsAtPlayhead{}; }, true, 8},
        {"split the selected clip at the playhead",
         [](EditorFixture& f) {
             f.project.selectedClipID = f.screenClipB;
             // Places the playhead inside the selected clip at 10…20, 2 s from its start. A few
             // rows on, 10.2 is just as much inside it but too near the edge.
             f.project.playhead = 12;
         },
         [](const EditorFixture&) { return Op::SplitSelectedClipAtPlayhead{}; }, true, 6},
        {"split with no selected clip", none,
         [](const EditorFixture&) { return Op::SplitSelectedClipAtPlayhead{}; }, false, 5},
        {"split 0.2 s from the selected clip's start",
         [](EditorFixture& f) {
             f.project.selectedClipID = f.screenClipB;
             f.project.playhead = 10.2;
         },
         [](const EditorFixture&) { return Op::SplitSelectedClipAtPlayhead{}; }, false, 5},
        {"merge clips that do not continue", none,
         [](const EditorFixture& f) {
             // The first screen clip ends at 8 and the second starts at 10. Clips with a gap
             // between them are not one continuous take and cannot be joined.
             return Op::MergeAdjacentClips{.leftID = f.screenClipA, .rightID = f.screenClipB};
         },
         false, 5},
        {"delete the selected clip", selectScreenB,
         [](const EditorFixture&) {
             return Op::DeleteSelectedClip{.mode = TimelineDeleteMode::lift};
         },
         true, 4},
        {"delete with no selected clip", none,
         [](const EditorFixture&) {
             return Op::DeleteSelectedClip{.mode = TimelineDeleteMode::lift};
         },
         false, 5},
        {"delete selected items",
         [](EditorFixture& f) { f.project.selectedTimelineItems = {Item::clip(f.musicClip)}; },
         [](const EditorFixture&) {
             // Works on the multi-selection, not on the selected clip: the set-up puts the music
             // clip in the set and leaves the clip field alone.
             return Op::DeleteSelectedTimelineItems{.mode = TimelineDeleteMode::ripple};
         },
         true, 4},
        {"delete selected items with none selected", none,
         [](const EditorFixture&) {
             return Op::DeleteSelectedTimelineItems{.mode = TimelineDeleteMode::lift};
         },
         false, 5},
        {"frame hold", none,
         [](const EditorFixture&) {
             // Time 4 is where the split-all row turns 5 clips into 9; the held frame's own clip
             // makes the tenth.
             return Op::InsertFrameHold{.trackID = "screen", .at = 4, .duration = 1};
         },
         true, 10},
        {"frame hold on an audio track", none,
         [](const EditorFixture&) {
             // A held frame needs a picture, so a track of sound refuses it and stays uncut.
             return Op::InsertFrameHold{.trackID = "music", .at = 4, .duration = 1};
         },
         false, 5},
        {"frame hold without a duration", none,
         [](const EditorFixture&) {
             // A duration that is not a number must be refused before the tracks are cut,
             // otherwise the split clips would remain without a hold between them.
             return Op::InsertFrameHold{.trackID = "screen", .at = 4, .duration = nan};
         },
         false, 5},
    };
    for (const Row& row : rows) {
        EditorFixture f = makeEditorFixture();
        row.setUp(f);
        // Taken after the set-up, so that the selection or playhead the row prepares does not
        // count as a change made by the operation.
        const TimelineProject before = f.project;
        EXPECT_EQ(reduceEdit(f.project, row.operation(f)), row.changed) << row.name;
        EXPECT_EQ(f.project.trackClips.size(), row.clipCount) << row.name;
        if (!row.changed) {
            // A refused operation leaves no field changed (a selection-only cleanup aside).
            auto fields = changedFields(before, f.project);
            // The names of the selection fields share this prefix. Everything that remains in the
            // list after the filter is content, which a refused operation may not touch.
            erase_if(fields, [](const std::string& n) { return n.starts_with("selected"); });
            EXPECT_EQ(fields, noFields()) << row.name;
        }
    }
}

TEST(ReduceClipOperations, MergeJoinsASplitAndDropsTheTransitionAtItsSeam) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    ASSERT_TRUE(reduceEdit(
        p, Op::SplitClip{.id = f.screenClipB, .at = 15, .mode = TimelineSplitMode::blade}));
    // A split leaves the old ID on the left part and selects the new right part, so the selection
    // is how the test learns the new ID.
    const Uuid rightPart = *p.selectedClipID;
    // A transition kept from before the split would join the same clips after a merge no more.
    TimelineClipTransition t;
    t.id = fixtureID(150);
    t.trackID = "screen";
    t.leadingClipID = f.screenClipB;
    t.trailingClipID = rightPart;
    t.duration = 0.5;
    p.clipTransitions = {t};
    // Unlike the two original screen clips, these parts meet at 15 and continue the same source,
    // so the merge is accepted.
    ASSERT_TRUE(
        reduceEdit(p, Op::MergeAdjacentClips{.leftID = f.screenClipB, .rightID = rightPart}));
    // The split made three screen clips; two are left once its parts are joined again.
    EXPECT_EQ(clipsOfTrack(p, "screen").size(), 2u);
    EXPECT_TRUE(p.clipTransitions.empty());
}

TEST(ReduceClipOperations, DeletingTheSelectedClipDropsItsTransitions) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    // The clip starts at 10 in the fixture. Moved to 8 it touches the end of the first one, which
    // gives the transition a seam to sit on.
    findByID(p.trackClips, f.screenClipB)->start = 8;
    TimelineClipTransition t;
    t.id = fixtureID(150);
    t.trackID = "screen";
    t.leadingClipID = f.screenClipA;
    t.trailingClipID = f.screenClipB;
    t.duration = 0.5;
    p.clipTransitions = {t};
    p.selectedClipID = f.screenClipA;
    // The deleted clip is the leading one of the transition, which would otherwise keep the ID of
    // a clip that is gone.
    ASSERT_TRUE(reduceEdit(p, Op::DeleteSelectedClip{.mode = TimelineDeleteMode::ripple}));
    EXPECT_TRUE(p.clipTransitions.empty());
}

TEST(ReduceClipOperations, DuplicateClipPutsTheCopyAfterIt) {
    RangeProject f;
    TimelineProject& p = f.project;
    p.trackClips[1].sourceIdentifier = "take-1";
    p.trackClips[1].sourceLabel = "Take 1";
    p.trackClips[1].mediaRelativePath = "media/take.m4a";
    // The source span of 3 s over 3 s would give a speed of 1, so finding 2 on the copy shows that
    // the field is carried over and not worked out anew.
    p.trackClips[1].speed = 2;
    p.selectedAnnotationID = fixtureID(40);
    const TimelineProject before = p;

    // Tried first, while the project is still untouched, so it can be compared as a whole with the
    // copy above.
    EXPECT_FALSE(reduceEdit(p, Op::DuplicateClip{.id = fixtureID(99)}));
    EXPECT_EQ(p, before);

    ASSERT_TRUE(reduceEdit(p, Op::DuplicateClip{.id = f.clip}));
    ASSERT_EQ(p.trackClips.size(), 4u);
    const TimelineTrackClip& copy = p.trackClips.back();  // appended, even over the clip at 7
    EXPECT_NE(copy.id, f.clip);
    EXPECT_EQ(copy.trackID, "music");
    // The copy starts where the original ends and keeps its length: 2…5 gives 5…8. It repeats the
    // same source 10…13 and does not play on from 13.
    EXPECT_EQ(copy.start, 5);
    EXPECT_EQ(copy.end, 8);
    EXPECT_EQ(copy.sourceStart, 10);
    EXPECT_EQ(copy.sourceEnd, 13);
    EXPECT_EQ(copy.speed, 2);
    EXPECT_EQ(copy.mediaRelativePath, "media/take.m4a");
    // The identifier and the label name the original take and are left empty on the copy, while
    // the media path has to come along for it to play the same file.
    EXPECT_EQ(copy.sourceIdentifier, std::nullopt);
    EXPECT_EQ(copy.sourceLabel, std::nullopt);
    EXPECT_EQ(p.selectedClipID, copy.id);
    EXPECT_EQ(p.selectedAnnotationID, fixtureID(40));  // only the clip selection moves
}

// Reduces the samples to their times, so that a shift of a whole track of samples can be checked
// in one comparison.
std::vector<double> sampleTimes(const CowArray<TimelineRedactionSample>& samples) {
    std::vector<double> times;
    for (const TimelineRedactionSample& sample : samples) times.push_back(sample.t);
    return times;
}

// The copy of a screen clip plays the same frames again, so whatever hides a secret on them must
// hide it on the copy too; undo takes the copies away with the clip.
TEST(ReduceClipOperations, DuplicatingAScreenClipCarriesItsRedactionsAndTextReplacements) {
    const EditorFixture f = makeEditorFixture();
    TimelineEditorStore store(f.project);
    // A copy by value, which still holds the first state after the edit. The reference taken below
    // follows the store's project instead, so the checks after the undo ask the store for its
    // project again.
    const TimelineProject start = store.project();
    store.apply(Op::DuplicateClip{.id = f.screenClipB});  // 10…20, the copy plays at 20…30
    const TimelineProject& p = store.project();
    ASSERT_EQ(p.selectedClipID, p.trackClips.back().id);

    // The manual redaction (5…7) lies over the other screen clip and is not copied.
    ASSERT_EQ(p.redactionDetections.size(), 3u);
    EXPECT_TRUE(findByID(p.redactionDetections, f.manualRedaction));
    const std::optional<TimelineRedactionDetection> ocr =
        findByID(p.redactionDetections, f.ocrRedaction);
    ASSERT_TRUE(ocr);
    // The original redaction must stay as it was: the copy is an addition, not a move.
    EXPECT_EQ(*ocr, *findByID(start.redactionDetections, f.ocrRedaction));
    // The copied redaction has an ID that the test cannot know in advance, so it is found as the
    // one that is neither of the two originals.
    const auto copy = std::find_if(p.redactionDetections.begin(), p.redactionDetections.end(),
                                   [&](const TimelineRedactionDetection& d) {
                                       return d.id != f.ocrRedaction && d.id != f.manualRedaction;
                                   });
    ASSERT_NE(copy, p.redactionDetections.end());
    // Everything shifts by 10 s, the distance from the clip at 10 to its copy at 20: the redaction
    // at 13…16 appears again at 23…26. The samples must shift as well, because a region placed by
    // samples with the old times would not follow what it has to cover.
    EXPECT_EQ(copy->start, 23);
    EXPECT_EQ(copy->end, 26);
    EXPECT_EQ(copy->region, ocr->region);
    EXPECT_EQ(copy->summary, "API key");
    EXPECT_EQ(sampleTimes(copy->samples), (std::vector<double>{23, 24.5, 26}));

    ASSERT_EQ(p.textReplacementOverlays.size(), 2u);
    // Picks out the copy by ID, so the test does not depend on the order of the two overlays.
    const TimelineTextReplacementOverlay& replacementCopy =
        p.textReplacementOverlays[0].id == f.textReplacement ? p.textReplacementOverlays[1]
                                                             : p.textReplacementOverlays[0];
    EXPECT_NE(replacementCopy.id, f.textReplacement);
    EXPECT_EQ(replacementCopy.start, 20);
    EXPECT_EQ(replacementCopy.end, 22);
    EXPECT_EQ(replacementCopy.replacementText, "user@example.com");
    EXPECT_EQ(sampleTimes(replacementCopy.samples), (std::vector<double>{20, 21, 22}));

    // A single undo has to take back the clip and both lanes, so the copies must belong to the
    // same step as the duplication.
    store.undo();
    EXPECT_EQ(store.project().trackClips, start.trackClips);
    EXPECT_EQ(store.project().redactionDetections, start.redactionDetections);
    EXPECT_EQ(store.project().textReplacementOverlays, start.textReplacementOverlays);
}

// Audio and camera clips show no screen frames: their copies leave the privacy lanes alone.
TEST(ReduceClipOperations, DuplicatingAClipOffTheScreenCopiesNoPrivacyItem) {
    EditorFixture f = makeEditorFixture();
    const TimelineProject before = f.project;
    // Both clips are duplicated in the same project and compared with the same first state, so
    // anything copied by either of them shows.
    for (const Uuid& id : {f.micClip, f.webcamClip}) {
        ASSERT_TRUE(reduceEdit(f.project, Op::DuplicateClip{.id = id}));
        EXPECT_EQ(f.project.redactionDetections, before.redactionDetections);
        EXPECT_EQ(f.project.textReplacementOverlays, before.textReplacementOverlays);
    }
}

// ---- Clip speed ----------------------------------------------------------------------------

// A screen clip 0…4 (source 0…4) followed by 4…6 (source 10…12), the system audio 0…4 and 4…6
// linked to it, a music clip 4…6 that no speed change of the screen moves, and keys at 2 and 5.
struct SpeedProject {
    // The IDs follow the order of the clip list below: screen, later, audio, laterAudio, music.
    // Some tests use those indices directly or drop the music clip with pop_back.
    Uuid screen = fixtureID(1), later = fixtureID(2), audio = fixtureID(3),
         laterAudio = fixtureID(4), music = fixtureID(5);
    TimelineProject project;

    SpeedProject() {
        TimelineProject& p = project;
        // The out point equals the duration, which the speed edit takes as a sign that it should
        // follow the project's end. Tests that want it to stay set it elsewhere.
        p.duration = p.sourceDuration = p.outPoint = 6;
        p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                    fixtureTrack("system_audio", TimelineTrackKind::audio, "System"),
                    fixtureTrack("music", TimelineTrackKind::audio, "Music")};
        // The system audio repeats the timeline and source times of the screen clips exactly, so
        // after a speed change the two can be compared span by span.
        p.trackClips = {fixtureClip(screen, "screen", 0, 4, 0, 4),
                        fixtureClip(later, "screen", 4, 6, 10, 12),
                        fixtureClip(audio, "system_audio", 0, 4, 0, 4),
                        fixtureClip(laterAudio, "system_audio", 4, 6, 10, 12),
                        fixtureClip(music, "music", 4, 6, 0, 2)};
        TimelineKeystrokeEvent key;
        key.id = fixtureID(20);
        key.t = 2;
        TimelineKeystrokeEvent laterKey = key;
        laterKey.id = fixtureID(21);
        laterKey.t = 5;
        p.keystrokeEvents = {key, laterKey};
    }

    // Dereferences the lookup directly, so the ID must belong to a clip that is still in the
    // project.
    const TimelineTrackClip& clip(const Uuid& id) { return *findByID(project.trackClips, id); }
    std::pair<double, double> span(const Uuid& id) { return {clip(id).start, clip(id).end}; }
};

using Span = std::pair<double, double>;

TEST(ReduceClipSpeed, RipplesLaterClipsAndLanesWhenAsked) {
    struct Row {
        const char* name;
        bool ripple;
        Span later, laterAudio;
        std::vector<double> keys;
        double duration;
    };
    // At double speed the screen clip shrinks from 0…4 to 0…2. The key at 2 lies inside it and
    // moves to 2 / 2 = 1 in both rows. With ripple, everything after it comes 2 s earlier: the
    // clips at 4…6 go to 2…4 and the key at 5 to 3. Without ripple they stay, and a gap opens at
    // 2…4.
    const Row rows[] = {
        {"ripple on", true, {2, 4}, {2, 4}, {1, 3}, 6},
        {"ripple off", false, {4, 6}, {4, 6}, {1, 5}, 6},
    };
    for (const Row& row : rows) {
        SpeedProject f;
        f.project.rippleOnSpeedChange = row.ripple;
        EXPECT_TRUE(reduceEdit(f.project, Op::SetClipSpeed{.id = f.screen, .speed = 2}))
            << row.name;
        EXPECT_EQ(f.span(f.screen), (Span{0, 2})) << row.name;
        EXPECT_EQ(f.clip(f.screen).speed, 2) << row.name;
        // The linked audio changes speed with the screen clip whether ripple is on or off, or
        // sound and picture would part.
        EXPECT_EQ(f.span(f.audio), (Span{0, 2})) << row.name;
        EXPECT_EQ(f.clip(f.audio).speed, 2) << row.name;
        EXPECT_EQ(f.span(f.later), row.later) << row.name;
        EXPECT_EQ(f.span(f.laterAudio), row.laterAudio) << row.name;
        // Music is not tied to the picture, so even a ripple leaves it in place.
        EXPECT_EQ(f.span(f.music), (Span{4, 6})) << row.name;
        EXPECT_EQ(fixtures::times(f.project.keystrokeEvents), row.keys) << row.name;
        // The music clip keeps the project 6 s long.
        EXPECT_EQ(f.project.duration, row.duration) << row.name;
        EXPECT_EQ(f.project.outPoint, row.duration) << row.name;
    }
}

TEST(ReduceClipSpeed, AnOutPointAtTheEndFollowsTheNewEnd) {
    SpeedProject f;
    // The music ended at 6 and would hold the project at that length. Without it the last clip
    // ends at 4 after the ripple, so the duration shrinks and the out point goes along.
    f.project.trackClips.pop_back();  // without the music clip
    ASSERT_TRUE(reduceEdit(f.project, Op::SetClipSpeed{.id = f.screen, .speed = 2}));
    EXPECT_EQ(f.project.duration, 4);
    EXPECT_EQ(f.project.outPoint, 4);
}

TEST(ReduceClipSpeed, SpeedIsClampedAndHoldsAreRefused) {
    struct Row {
        const char* name;
        double speed;
        bool changed;
        double stored;
    };
    // The limits are 0.2 and 12. Infinity is still an ordered value and is clamped to 12, but a
    // value that is not a number cannot be ordered, so it is refused and the speed stays 1.
    const Row rows[] = {
        {"too fast", 20, true, 12},
        {"too slow", 0.1, true, 0.2},
        {"infinitely fast", std::numeric_limits<double>::infinity(), true, 12},
        {"not a number", nan, false, 1},
    };
    for (const Row& row : rows) {
        SpeedProject f;
        const TimelineProject before = f.project;
        EXPECT_EQ(reduceEdit(f.project, Op::SetClipSpeed{.id = f.later, .speed = row.speed}),
                  row.changed)
            << row.name;
        EXPECT_EQ(f.clip(f.later).speed, row.stored) << row.name;
        if (!row.changed) {
            EXPECT_EQ(f.project, before) << row.name;
        }
    }

    SpeedProject hold;
    // Index 1 is the later screen clip. A hold shows one frame for its whole length, so there is
    // no playback to speed up or slow down.
    hold.project.trackClips[1].isHold = true;
    const TimelineProject before = hold.project;
    EXPECT_FALSE(reduceEdit(hold.project, Op::SetClipSpeed{.id = hold.later, .speed = 2}));
    // An unknown clip is refused as well; the comparison below covers both attempts at once.
    EXPECT_FALSE(reduceEdit(hold.project, Op::SetClipSpeed{.id = fixtureID(99), .speed = 2}));
    EXPECT_EQ(hold.project, before);
}

// The returned flag means that the request was accepted, not that a value differs: speed 1 was
// already set and the project stays equal.
TEST(ReduceClipSpeed, SameLengthMovesNothingElseButReportsAChange) {
    SpeedProject f;
    const TimelineProject before = f.project;
    EXPECT_TRUE(reduceEdit(f.project, Op::SetClipSpeed{.id = f.screen, .speed = 1}));
    EXPECT_EQ(f.project, before);
}

TEST(ReduceClipSpeed, AClipAlreadyPlayingFastKeepsTheLanesInStep) {
    SpeedProject f;
    // The screen and its audio play 0…4 of the source at double speed over 0…2.
    for (auto* c : {&f.project.trackClips[0], &f.project.trackClips[2]}) {
        // End and speed must be set together: 4 s of source at double speed take 2 s on the
        // timeline.
        c->end = 2;
        c->speed = 2;
    }
    // Closes the gap that the shortening opened, on both tracks, so that the project looks like
    // one that has already rippled.
    f.project.trackClips[1].start = f.project.trackClips[3].start = 2;
    f.project.trackClips[1].end = f.project.trackClips[3].end = 4;
    TimelineKeystrokeEvent key = f.project.keystrokeEvents[0];
    key.t = 3;  // in the later clip
    f.project.keystrokeEvents = {key};
    // The clip goes from 2 s to 4 / 4 = 1 s, so later things move by 1 s: the clips at 2…4 go to
    // 1…3 and the key at 3 goes to 2. Measured against the 4 s of source instead, the shift would
    // wrongly be 3 s.
    ASSERT_TRUE(reduceEdit(f.project, Op::SetClipSpeed{.id = f.screen, .speed = 4}));
    EXPECT_EQ(f.span(f.screen), (Span{0, 1}));
    EXPECT_EQ(f.span(f.later), (Span{1, 3}));
    // The key stays over the same frame of the later clip.
    EXPECT_EQ(fixtures::times(f.project.keystrokeEvents), (std::vector<double>{2}));
}

TEST(ReduceClipSpeed, SlowingDownGrowsTheSourceDuration) {
    SpeedProject f;
    f.project.outPoint = 5;  // not at the end: stays where it is
    // Half speed stretches 4 s to 8 s and pushes the later clip by 4 s to 8…10. The test relies on
    // ripple being on in a newly made project, as the flag is not set here.
    ASSERT_TRUE(reduceEdit(f.project, Op::SetClipSpeed{.id = f.screen, .speed = 0.5}));
    EXPECT_EQ(f.span(f.screen), (Span{0, 8}));
    EXPECT_EQ(f.span(f.later), (Span{8, 10}));
    // The source duration has to grow from 6 to 10 along with the duration, or the timeline would
    // be longer than the length the project records for its source.
    EXPECT_EQ(f.project.sourceDuration, 10);
    EXPECT_EQ(f.project.duration, 10);
    EXPECT_EQ(f.project.outPoint, 5);
}

TEST(ReduceClipOperations, RippleOnSpeedChangeFlag) {
    TimelineProject p;
    // Set explicitly, so the test does not depend on the default. Writing the value the flag
    // already has returns false, unlike setting a clip to its current speed, which returns true.
    p.rippleOnSpeedChange = true;
    EXPECT_FALSE(reduceEdit(p, Op::SetRippleOnSpeedChange{.value = true}));
    EXPECT_TRUE(reduceEdit(p, Op::SetRippleOnSpeedChange{.value = false}));
    EXPECT_FALSE(p.rippleOnSpeedChange);
}

}  // namespace
}  // namespace vexelo
