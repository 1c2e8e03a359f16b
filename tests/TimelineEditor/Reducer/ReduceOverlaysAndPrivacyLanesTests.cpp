// Subtitles and transcript, suggestions, single-kind selections, chapters, the agent clock and
// the lane toggles.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/FixtureCaseRows.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/TimelineEditor/Store/TimelineAgentSessionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Mode = TimelineClipEditMode;
using fixtures::changedFields;
using fixtures::EditorFixture;
using fixtures::fixtureID;
using fixtures::makeEditorFixture;
using fixtures::spans;
using reducertest::CaseRow;
using reducertest::ids;
using reducertest::reduceEdit;
using reducertest::runCaseRows;
using Fields = std::vector<std::string>;
using Spans = std::vector<std::pair<double, double>>;

using reducertest::inf;
using reducertest::missing;
using reducertest::nan;

// Builds a cut with plain values and no checks of its own. Tests that need another kind or a
// broken speed overwrite the field on the returned copy before they install it.
TimelineAutoEditSuggestion suggestion(const Uuid& id, double start, double end) {
    TimelineAutoEditSuggestion s;
    s.id = id;
    s.kind = TimelineAutoEditSuggestionKind::cut;
    s.start = start;
    s.end = end;
    s.summary = "Idle";
    return s;
}

// ---- Every case: its flag and exactly the fields it touches --------------------------------

TEST(ReduceOverlaysAndPrivacy, SubtitleAndSuggestionCasesReportAndTouchOnlyTheirFields) {
    // Each row starts from a fresh fixture, so rows cannot influence one another, and a null setup
    // is skipped. The field list is compared as an ordered vector, so its names must stand in the
    // order in which changedFields reports them, as in the rows that change two fields.
    runCaseRows({
        {"install subtitles",
         nullptr,
         [](auto&) {
             return Op::SetSubtitleSegments{{TimelineSubtitleSegment{fixtureID(120), 1, 2, "Hi"}}};
         },
         true,
         {"subtitleSegments"}},
        {"install words",
         nullptr,
         [](auto&) {
             return Op::SetTranscriptWords{{TimelineTranscriptWord{fixtureID(120), 1, 2, "Hi"}}};
         },
         true,
         {"transcriptWords"}},
        {"add a cue",
         nullptr,
         [](auto&) {
             // The operation carries no id, so the reducer makes one and selects the new cue. That
             // is why the selection field changes together with the lane, and how a caller can
             // find the cue afterwards.
             return Op::AddSubtitleSegment{4, 5, "New"};
         },
         true,
         {"subtitleSegments", "selectedSubtitleSegmentID"}},
        {"cue text",
         nullptr,
         [](const EditorFixture& f) {
             return Op::UpdateSubtitleSegmentText{f.subtitleHello, "Hey"};
         },
         true,
         {"subtitleSegments"}},
        {"text of a cue that is not there",
         nullptr,
         [](auto&) {
             return Op::UpdateSubtitleSegmentText{missing, "Hey"};
         },
         false,
         {}},
        {"cue range",
         nullptr,
         [](const EditorFixture& f) {
             // The requested range is far longer than the minimum cue length, so this row only
             // shows which field changes. The clamping has its own table further down.
             return Op::UpdateSubtitleSegmentRange{f.subtitleHello, 1, 2, Mode::trimEnd};
         },
         true,
         {"subtitleSegments"}},
        {"range of a cue that is not there",
         nullptr,
         [](auto&) {
             // An unknown id is a refusal without side effects: the flag is false and the field
             // list is empty, so no other cue is trimmed in its place.
             return Op::UpdateSubtitleSegmentRange{missing, 1, 2, Mode::trimEnd};
         },
         false,
         {}},
        {"delete the selected cue",
         [](EditorFixture& f) { f.project.selectedSubtitleSegmentID = f.subtitleEnd; },
         [](const EditorFixture& f) { return Op::DeleteSubtitleSegment{f.subtitleEnd}; },
         true,
         {"subtitleSegments", "selectedSubtitleSegmentID"}},
        {"delete a cue that is not there",
         nullptr,
         [](auto&) { return Op::DeleteSubtitleSegment{missing}; },
         false,
         {}},
        {"install suggestions",
         [](EditorFixture& f) { f.project.selectedAutoEditSuggestionID = f.cutSuggestion; },
         [](auto&) { return Op::SetAutoEditSuggestions{{suggestion(fixtureID(120), 1, 2)}}; },
         true,
         {"autoEditSuggestions", "selectedAutoEditSuggestionID"}},
        {"dismiss the selected suggestion",
         [](EditorFixture& f) { f.project.selectedAutoEditSuggestionID = f.cutSuggestion; },
         [](const EditorFixture& f) { return Op::DismissAutoEditSuggestion{f.cutSuggestion}; },
         true,
         {"autoEditSuggestions", "selectedAutoEditSuggestionID"}},
        {"dismiss a suggestion that is not there",
         nullptr,
         [](auto&) { return Op::DismissAutoEditSuggestion{missing}; },
         false,
         {}},
        {"apply a suggestion that is not there",
         nullptr,
         [](auto&) { return Op::ApplyAutoEditSuggestion{missing}; },
         false,
         {}},
    });
}

TEST(ReduceOverlaysAndPrivacy, ChapterClockAndToggleCasesReportAndTouchOnlyTheirFields) {
    // The flag and the field list are separate facts. Setting the agent clock to 0 when it is
    // already 0 still reports true although no field differs, so the flag must not be read as
    // proof that the project changed.
    runCaseRows({
        {"add a chapter",
         nullptr,
         [](auto&) {
             return Op::AddChapter{TimelineChapter{fixtureID(120), 5, "Setup"}};
         },
         true,
         {"chapters"}},
        {"add a chapter at a time that is not finite",
         nullptr,
         [](auto&) {
             // A chapter with a time that is not finite is refused as a whole. An added cue
             // behaves differently: its bad times are stored as 0 and the operation reports true.
             return Op::AddChapter{TimelineChapter{fixtureID(120), inf, "Setup"}};
         },
         false,
         {}},
        {"update a chapter",
         nullptr,
         [](const EditorFixture& f) {
             return Op::UpdateChapter{TimelineChapter{f.chapterDemo, 12, "Demo time"}};
         },
         true,
         {"chapters"}},
        {"update a chapter that is not there",
         nullptr,
         [](auto&) {
             return Op::UpdateChapter{TimelineChapter{missing, 12, "Demo"}};
         },
         false,
         {}},
        {"update a chapter to a time that is not finite",
         nullptr,
         [](const EditorFixture& f) {
             // The id does exist in the fixture, so the false result here comes from the time and
             // not from a failed lookup.
             return Op::UpdateChapter{TimelineChapter{f.chapterDemo, nan, "Demo"}};
         },
         false,
         {}},
        {"delete a chapter",
         nullptr,
         [](const EditorFixture& f) { return Op::DeleteChapter{f.chapterIntro}; },
         true,
         {"chapters"}},
        {"delete a chapter that is not there",
         nullptr,
         [](auto&) { return Op::DeleteChapter{missing}; },
         false,
         {}},
        {"set the agent clock",
         nullptr,
         [](auto&) { return Op::SetAgentClockOffset{1.5}; },
         true,
         {"agentEvents", "agentClockOffset"}},
        {"set the agent clock to what it is",
         nullptr,
         [](auto&) { return Op::SetAgentClockOffset{0}; },
         true,
         {}},
        {"toggle the overlays lane",
         nullptr,
         [](auto&) { return Op::ToggleOverlaysLaneCollapsed{}; },
         true,
         {"overlaysLaneCollapsed"}},
    });
}

// ---- Single-kind selections --------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, ASingleKindSelectionDeselectsTheOtherKinds) {
    // The payload id 120 differs from the id 200 that is selected beforehand, so a field that was
    // overwritten can be told from one that was left alone.
    const Uuid id = fixtureID(120);
    // Gives every selection field used here a value first, since a field that starts out empty
    // could be cleared without showing up as a change.
    auto selectEverything = [&](TimelineProject& p) {
        p.selectedClipID = p.selectedClipTransitionID = p.selectedZoomKeyframeID =
            p.selectedZoomSegmentID = p.selectedPunch3DSegmentID = p.selectedAnnotationID =
                p.selectedVisualAssetID = p.selectedSubtitleSegmentID =
                    p.selectedAutoEditSuggestionID = p.selectedRedactionDetectionID =
                        p.selectedTextReplacementOverlayID = p.selectedWebcamLayoutSegmentID =
                            p.selectedCursorVisibilitySegmentID = fixtureID(200);
        p.selectedIDEEventSignature = "before";
    };
    // Everything of the exclusive group but the case's own field.
    const Fields exclusive = {"selectedClipID",
                              "selectedZoomKeyframeID",
                              "selectedZoomSegmentID",
                              "selectedPunch3DSegmentID",
                              "selectedAnnotationID",
                              "selectedSubtitleSegmentID",
                              "selectedAutoEditSuggestionID",
                              "selectedRedactionDetectionID",
                              "selectedTextReplacementOverlayID",
                              "selectedWebcamLayoutSegmentID",
                              "selectedCursorVisibilitySegmentID",
                              "selectedIDEEventSignature"};
    // One row per kind of selection: the operation that selects, the same operation with no
    // payload, and the project field that belongs to it.
    struct Row {
        const char* name;
        Op operation;
        Op clearing;
        // Pointer to the field the operation writes. It is null for the editor event, whose
        // selection is a string and not a Uuid, and the checks below branch on that.
        std::optional<Uuid> TimelineProject::*own;
    };
    const Row rows[] = {
        {"subtitle", Op::SelectSubtitleSegment{id}, Op::SelectSubtitleSegment{std::nullopt},
         &TimelineProject::selectedSubtitleSegmentID},
        {"suggestion", Op::SelectAutoEditSuggestion{id}, Op::SelectAutoEditSuggestion{std::nullopt},
         &TimelineProject::selectedAutoEditSuggestionID},
        {"redaction", Op::SelectRedactionDetection{id}, Op::SelectRedactionDetection{std::nullopt},
         &TimelineProject::selectedRedactionDetectionID},
        {"text replacement", Op::SelectTextReplacementOverlay{id},
         Op::SelectTextReplacementOverlay{std::nullopt},
         &TimelineProject::selectedTextReplacementOverlayID},
        {"editor event", Op::SelectIDEEvent{std::string("signature")},
         Op::SelectIDEEvent{std::nullopt}, nullptr},
    };
    for (const Row& row : rows) {
        // The project has no items at all, so neither id 120 nor id 200 names anything. The
        // reducer has to store the selection without looking the id up.
        TimelineProject p;
        selectEverything(p);
        const TimelineProject before = p;
        // A selection reports false even though it changes many fields, so the flag means an edit
        // of the content and not just any difference in the project.
        EXPECT_FALSE(reduceEdit(p, row.operation)) << row.name;
        // The own field is in this list too, because it goes from id 200 to id 120, or from
        // "before" to "signature" for the editor event. That is why one list of twelve names fits
        // all five rows.
        EXPECT_EQ(changedFields(before, p), exclusive) << row.name;
        // The case's own field holds the payload, whether or not it names anything; every
        // other field of the group is clear; a transition and an image stay selected.
        if (row.own) {
            EXPECT_EQ(p.*row.own, id) << row.name;
            EXPECT_FALSE(p.selectedIDEEventSignature) << row.name;
        } else {
            EXPECT_EQ(p.selectedIDEEventSignature, "signature") << row.name;
            EXPECT_FALSE(p.selectedSubtitleSegmentID) << row.name;
        }
        EXPECT_FALSE(p.selectedClipID) << row.name;
        // The transition and the image are filled by selectEverything but are missing from the
        // exclusive list. They must still hold id 200, so a new selection of another kind does not
        // drop them.
        EXPECT_EQ(p.selectedClipTransitionID, fixtureID(200)) << row.name;
        EXPECT_EQ(p.selectedVisualAssetID, fixtureID(200)) << row.name;

        // None clears only the case's own field.
        TimelineProject q;
        // A second, fully selected project is needed because in p the other kinds are already
        // cleared, and a clearing operation that wrongly emptied them would go unnoticed there.
        selectEverything(q);
        const TimelineProject full = q;
        EXPECT_FALSE(reduceEdit(q, row.clearing)) << row.name;
        const Fields changed = changedFields(full, q);
        // Exactly one difference, together with the check below that the own field is empty,
        // proves that this field is the one that changed. The assert ends the test early if the
        // count is off.
        ASSERT_EQ(changed.size(), 1u) << row.name;
        if (row.own)
            EXPECT_FALSE(q.*row.own) << row.name;
        else
            EXPECT_FALSE(q.selectedIDEEventSignature) << row.name;
    }
}

TEST(ReduceOverlaysAndPrivacy, SelectingThroughTheStoreLeavesNoUndoStepAndNoRevision) {
    EditorFixture f = makeEditorFixture();
    // A clip is selected before the store is built, so that its deselection by the subtitle
    // operation can be observed.
    f.project.selectedClipID = f.screenClipA;
    TimelineEditorStore store(f.project);
    const int revision = store.project().revision;
    store.apply(Op::SelectSubtitleSegment{f.subtitleMiddle});
    EXPECT_EQ(store.project().selectedSubtitleSegmentID, f.subtitleMiddle);
    EXPECT_FALSE(store.project().selectedClipID);
    // The store also keeps a set of selected items next to the single-kind fields. After the
    // operation the set holds just the cue, so both ways of reading the selection agree.
    EXPECT_EQ(store.project().selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::subtitleSegment(f.subtitleMiddle)});
    // Selecting must not add an undo step, or a user pressing undo would step back through clicks
    // instead of edits. The revision stays put for the same operation.
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(store.project().revision, revision);

    // The lane toggles are edits like any other.
    store.apply(Op::ToggleOverlaysLaneCollapsed{});
    EXPECT_TRUE(store.project().overlaysLaneCollapsed);
    EXPECT_EQ(store.undoStack().size(), 1u);
    store.apply(Op::ToggleOverlaysLaneCollapsed{});
    EXPECT_FALSE(store.project().overlaysLaneCollapsed);
    // Toggling back restores the old value but is still a second step. The two toggles are not
    // merged or cancelled against each other on the stack.
    EXPECT_EQ(store.undoStack().size(), 2u);
}

// ---- Subtitles and transcript ------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, InstalledCuesAndWordsAreInStartOrderWithTiesInPayloadOrder) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Selects a cue that the install below replaces, to show that installing cues does not touch
    // the selection.
    p.selectedSubtitleSegmentID = f.subtitleHello;
    // The cue with the NaN start is dropped and the others are sorted by start: 5, 1, 1 becomes 1,
    // 1, 5. Ids 2 and 4 tie at 1 and keep their payload order, so the sort has to be stable.
    ASSERT_TRUE(reduceEdit(p, Op::SetSubtitleSegments{{{fixtureID(1), 5, 6, "c"},
                                                       {fixtureID(2), 1, 2, "a"},
                                                       {fixtureID(3), nan, 2, "broken"},
                                                       {fixtureID(4), 1, 3, "b"}}}));
    EXPECT_EQ(ids(p.subtitleSegments),
              (std::vector<Uuid>{fixtureID(2), fixtureID(4), fixtureID(1)}));
    // Not re-selected, even though the selected cue is gone.
    EXPECT_EQ(p.selectedSubtitleSegmentID, f.subtitleHello);

    // An end that is not finite drops a word just as a bad start does. Ids 5 and 6 both start at 4
    // and keep their order although 6 ends first, so the end is no tie-breaker.
    ASSERT_TRUE(reduceEdit(p, Op::SetTranscriptWords{{{fixtureID(5), 4, 5, "b"},
                                                      {fixtureID(6), 4, 4.5, "c"},
                                                      {fixtureID(7), 2, inf, "broken"},
                                                      {fixtureID(8), 1, 2, "a"}}}));
    EXPECT_EQ(ids(p.transcriptWords),
              (std::vector<Uuid>{fixtureID(8), fixtureID(5), fixtureID(6)}));

    // An empty list is a valid install that clears the lane and reports true. The selection may
    // then name a cue that no longer exists, so readers of this field must cope with an id that is
    // not found.
    ASSERT_TRUE(reduceEdit(p, Op::SetSubtitleSegments{{}}));
    EXPECT_TRUE(p.subtitleSegments.empty());
    EXPECT_EQ(p.selectedSubtitleSegmentID, f.subtitleHello);
}

TEST(ReduceOverlaysAndPrivacy, AddedCuesHaveTheirTimesClampedButNotOrdered) {
    // The given times and the times expected in the stored cue. The fixture lasts 20 s, which is
    // why a range of 18 to 25 is stored as 18 to 20. Infinity does not count as a very late time:
    // it becomes 0, not 20.
    struct Row {
        const char* name;
        double start, end;
        double storedStart, storedEnd;
    };
    const Row rows[] = {
        {"as given", 4, 5, 4, 5},
        {"reversed stays reversed", 3, 2, 3, 2},
        {"a negative start becomes 0", -2, 1, 0, 1},
        {"an end past the project becomes its end", 18, 25, 18, 20},
        {"times that are not finite become 0", nan, inf, 0, 0},
    };
    for (const Row& row : rows) {
        EditorFixture f = makeEditorFixture();
        // Every row reports true, including the one with NaN and infinity: adding a cue corrects
        // its times instead of refusing them.
        ASSERT_TRUE(reduceEdit(f.project, Op::AddSubtitleSegment{row.start, row.end, "New"}))
            << row.name;
        // Adding selects the new cue, and the test relies on that to find it. It has to be an
        // assert because the next statement dereferences the id.
        ASSERT_TRUE(f.project.selectedSubtitleSegmentID) << row.name;
        const auto cue =
            fixtures::findByID(f.project.subtitleSegments, *f.project.selectedSubtitleSegmentID);
        ASSERT_TRUE(cue) << row.name;
        EXPECT_EQ(cue->start, row.storedStart) << row.name;
        EXPECT_EQ(cue->end, row.storedEnd) << row.name;
        EXPECT_EQ(cue->text, "New") << row.name;
        // The cue goes into its place by start and not at the end of the lane. The order has to
        // hold after clamping too, as with a start of -2 that is stored as 0.
        EXPECT_TRUE(fixtures::unsortedLanes(f.project).empty()) << row.name;
    }
}

TEST(ReduceOverlaysAndPrivacy, CueRangeEditsKeepEightyMilliseconds) {
    // A requested range and the range expected after the edit. The start is never below 0 and the
    // cue never shorter than 0.08 s; which edge gives way to keep that length depends on the mode.
    struct Row {
        const char* name;
        double start, end;
        // A move near the end shifts the start back: 9.99 to 10 becomes 9.92 to 10. Trimming the
        // end keeps the start at 9.99 and puts the end at 10.07, past the 10 s project. Trimming
        // the start keeps the end unless there is no room above 0, where 0 to 0 becomes 0 to 0.08.
        Mode mode;
        double expectedStart, expectedEnd;
    };
    // A 10 s project.
    const Row rows[] = {
        {"a short move becomes 0.08 s", 3, 3.02, Mode::move, 3, 3.08},
        {"a move past the end ends at the end", 9, 12, Mode::move, 9, 10},
        {"a move at the end is pulled back", 9.99, 10, Mode::move, 9.92, 10},
        {"reversed times are ordered", 6, 2, Mode::move, 2, 6},
        {"trim start of a cue ending at 0 stops at 0", 0, 0, Mode::trimStart, 0, 0.08},
        {"trim end past the end", 9.99, 9.99, Mode::trimEnd, 9.99, 10.07},
        {"trim start keeps the end", 1, 4, Mode::trimStart, 1, 4},
    };
    for (const Row& row : rows) {
        EditorFixture f = makeEditorFixture();
        // Shortens the fixture's 20 s to 10 s, so that the rows around 9 to 12 reach the end of
        // the project. Only the duration is set; the items of the fixture stay where they are.
        f.project.duration = 10;
        ASSERT_TRUE(reduceEdit(f.project, Op::UpdateSubtitleSegmentRange{f.subtitleHello, row.start,
                                                                         row.end, row.mode}))
            << row.name;
        const auto cue = fixtures::findByID(f.project.subtitleSegments, f.subtitleHello);
        // Compared with a tolerance because values such as 10 - 0.08 and 9.99 + 0.08 are not exact
        // in binary floating point.
        EXPECT_NEAR(cue->start, row.expectedStart, 1e-9) << row.name;
        EXPECT_NEAR(cue->end, row.expectedEnd, 1e-9) << row.name;
        EXPECT_TRUE(fixtures::unsortedLanes(f.project).empty()) << row.name;
    }

    // A project shorter than the minimum: the cue starts at 0 and runs 0.08 s.
    EditorFixture f = makeEditorFixture();
    // With 0.05 s there is no room for 0.08 s: pulling the start back from the end would give
    // -0.03. The limit at 0 wins for the start and the minimum length wins over the project's end.
    f.project.duration = 0.05;
    ASSERT_TRUE(reduceEdit(
        f.project, Op::UpdateSubtitleSegmentRange{f.subtitleHello, 0.01, 0.02, Mode::move}));
    const auto cue = fixtures::findByID(f.project.subtitleSegments, f.subtitleHello);
    // Exact comparison works here because the start is 0 itself, so the end is the minimum length
    // without any rounding from a sum.
    EXPECT_EQ(cue->start, 0);
    EXPECT_EQ(cue->end, 0.08);
}

TEST(ReduceOverlaysAndPrivacy, CueTextIsStoredAsGivenAndDeletingAnotherCueKeepsTheSelection) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Empty text is an ordinary value. It neither deletes the cue nor counts as a failed edit.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateSubtitleSegmentText{f.subtitleMiddle, ""}));
    EXPECT_EQ(fixtures::findByID(p.subtitleSegments, f.subtitleMiddle)->text, "");
    // Leading and trailing spaces and the line break survive, so the text is not trimmed or
    // normalised on its way in.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateSubtitleSegmentText{f.subtitleMiddle, " two\nlines "}));
    EXPECT_EQ(fixtures::findByID(p.subtitleSegments, f.subtitleMiddle)->text, " two\nlines ");

    // Deleting clears the selection only when the deleted cue is the selected one. Here the two
    // differ, so the id has to survive.
    p.selectedSubtitleSegmentID = f.subtitleMiddle;
    ASSERT_TRUE(reduceEdit(p, Op::DeleteSubtitleSegment{f.subtitleHello}));
    EXPECT_EQ(p.selectedSubtitleSegmentID, f.subtitleMiddle);
}

// ---- Suggestions -------------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, InstallingSuggestionsKeepsOnlyAValidSelection) {
    TimelineProject p;
    // The selected id is set while the project has no suggestions. Whether it is kept depends on
    // the list being installed, not on the one before it.
    p.selectedAutoEditSuggestionID = fixtureID(2);
    TimelineAutoEditSuggestion broken = suggestion(fixtureID(4), 1, 2);
    // Start and end are finite, so it is the NaN speed alone that gets this entry dropped.
    // Validation covers the optional speed as well as the times.
    broken.suggestedSpeed = nan;
    ASSERT_TRUE(reduceEdit(p, Op::SetAutoEditSuggestions{{suggestion(fixtureID(1), 5, 6),
                                                          suggestion(fixtureID(2), 1, 2), broken,
                                                          suggestion(fixtureID(3), 1, 4)}}));
    // Sorted by start: ids 2 and 3 tie at 1 and keep their payload order, although 3 runs until 4,
    // and id 1 follows at 5.
    EXPECT_EQ(ids(p.autoEditSuggestions),
              (std::vector<Uuid>{fixtureID(2), fixtureID(3), fixtureID(1)}));
    EXPECT_EQ(p.selectedAutoEditSuggestionID, fixtureID(2));

    // The new list has no id 2, so the selection is cleared. Installing cues leaves such a
    // selection alone; the two operations differ on purpose in these tests and should not share
    // that step unnoticed.
    ASSERT_TRUE(reduceEdit(p, Op::SetAutoEditSuggestions{{suggestion(fixtureID(1), 5, 6)}}));
    EXPECT_FALSE(p.selectedAutoEditSuggestionID);
    p.selectedAutoEditSuggestionID = fixtureID(1);
    // An empty list takes the same path: nothing can match the selected id, so no selection is
    // left.
    ASSERT_TRUE(reduceEdit(p, Op::SetAutoEditSuggestions{{}}));
    EXPECT_FALSE(p.selectedAutoEditSuggestionID);
}

TEST(ReduceOverlaysAndPrivacy, DismissingAnotherSuggestionKeepsTheSelection) {
    EditorFixture f = makeEditorFixture();
    // Selects the suggestion that stays, so this covers the branch in which dismissing must not
    // clear the field. The case table covers the other one.
    f.project.selectedAutoEditSuggestionID = f.speedUpSuggestion;
    ASSERT_TRUE(reduceEdit(f.project, Op::DismissAutoEditSuggestion{f.cutSuggestion}));
    EXPECT_EQ(ids(f.project.autoEditSuggestions), (std::vector<Uuid>{f.speedUpSuggestion}));
    EXPECT_EQ(f.project.selectedAutoEditSuggestionID, f.speedUpSuggestion);
}

TEST(ReduceOverlaysAndPrivacy, ApplyingASuggestionCarriesItOutAndTakesItOffTheLane) {
    EditorFixture f = makeEditorFixture();  // cut 8…10, speed-up 16…18 at 2
    TimelineProject& p = f.project;
    // Adds a third suggestion behind the cut and selects it. Two are then left after applying the
    // cut, and the selected one is not the first of them, so keeping the selection and picking the
    // first give different results.
    p.autoEditSuggestions.push_back(suggestion(fixtureID(62), 18.5, 19));
    p.selectedAutoEditSuggestionID = fixtureID(62);

    ASSERT_TRUE(reduceEdit(p, Op::ApplyAutoEditSuggestion{f.cutSuggestion}));
    // The cut from 8 to 10 removes 2 s of the 20 s.
    EXPECT_EQ(p.duration, 18);
    // The first suggestion left is selected, whichever was before; the later one moved with
    // the cut.
    EXPECT_EQ(ids(p.autoEditSuggestions), (std::vector<Uuid>{f.speedUpSuggestion, fixtureID(62)}));
    EXPECT_EQ(p.selectedAutoEditSuggestionID, f.speedUpSuggestion);

    // A zoom without a region cannot be carried out and stays.
    TimelineAutoEditSuggestion zoom = suggestion(fixtureID(63), 2, 3);
    zoom.kind = TimelineAutoEditSuggestionKind::zoom;
    p.autoEditSuggestions.push_back(zoom);
    // The snapshot is taken after the zoom was added, so the comparison below covers the
    // suggestion itself, the selection and the whole rest of the project after the refusal.
    const TimelineProject before = p;
    EXPECT_FALSE(reduceEdit(p, Op::ApplyAutoEditSuggestion{fixtureID(63)}));
    EXPECT_EQ(p, before);
}

TEST(ReduceOverlaysAndPrivacy, ApplyingTheLastSuggestionLeavesNoSelection) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    TimelineAutoEditSuggestion speedUp = p.autoEditSuggestions[1];
    // Removes the speed so that the reducer has to fall back on its own default. The suggestion
    // still covers 16 to 18.
    speedUp.suggestedSpeed.reset();
    p.autoEditSuggestions = {speedUp};
    p.selectedAutoEditSuggestionID = speedUp.id;
    ASSERT_TRUE(reduceEdit(p, Op::ApplyAutoEditSuggestion{speedUp.id}));
    EXPECT_TRUE(p.autoEditSuggestions.empty());
    // With no suggestion left there is no first one to select, so the field becomes empty instead
    // of keeping the id of the applied one.
    EXPECT_FALSE(p.selectedAutoEditSuggestionID);
    // Without a suggested speed the range plays at twice the speed: 2 s become 1 s.
    EXPECT_EQ(p.duration, 19);
}

// ---- Chapters ----------------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, ChaptersStayInStartOrder) {
    EditorFixture f = makeEditorFixture();  // chapters at 0 and 12
    TimelineProject& p = f.project;
    // The new chapter ties with the existing one at 12 and goes behind it, so insertion comes
    // after equal starts. The chapter at 6 then lands between 0 and 12.
    ASSERT_TRUE(reduceEdit(p, Op::AddChapter{TimelineChapter{fixtureID(120), 12, "Again"}}));
    ASSERT_TRUE(reduceEdit(p, Op::AddChapter{TimelineChapter{fixtureID(121), 6, "Middle"}}));
    EXPECT_EQ(ids(p.chapters),
              (std::vector<Uuid>{f.chapterIntro, fixtureID(121), f.chapterDemo, fixtureID(120)}));

    // Chapters take their values unchanged: a start past the end stays.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateChapter{TimelineChapter{f.chapterIntro, 30, " Late "}}));
    EXPECT_EQ(ids(p.chapters),
              (std::vector<Uuid>{fixtureID(121), f.chapterDemo, fixtureID(120), f.chapterIntro}));
    EXPECT_EQ(p.chapters.back().title, " Late ");

    // A delete removes every chapter with the id.
    ASSERT_TRUE(reduceEdit(p, Op::AddChapter{TimelineChapter{fixtureID(121), 1, "Twin"}}));
    ASSERT_TRUE(reduceEdit(p, Op::DeleteChapter{fixtureID(121)}));
    EXPECT_EQ(ids(p.chapters), (std::vector<Uuid>{f.chapterDemo, fixtureID(120), f.chapterIntro}));
}

// ---- Agent clock -------------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, TheAgentClockOffsetShiftsTheAgentEvents) {
    // A requested offset and what must be stored afterwards. The events move by the difference
    // between the new and the old offset, applied to their current times: from 0 to 2.5, an event
    // at 1 to 3 goes to 3.5 to 5.5.
    struct Step {
        double requested;
        double stored;
        double t;
        std::optional<double> endT;
    };
    struct Row {
        const char* name;
        // The steps run one after another on the same project, so each starts from the times the
        // last one left. At -4, both 1 and 3 fall below 0 and are held there; going back to 0 then
        // adds 4 to each, giving 4 and 4 instead of 1 and 3.
        std::vector<Step> steps;
    };
    // One event at t = 1 ending at 3, with the offset at 0.
    const Row rows[] = {
        {"later", {{2.5, 2.5, 3.5, 5.5}}},
        {"earlier than 0 is held at 0, and so is the end", {{-4, -4, 0, 0}}},
        {"back to 0 does not restore what was held", {{-4, -4, 0, 0}, {0, 0, 4, 4}}},
        {"limited to 10", {{12, 10, 11, 13}}},
        {"limited to -10", {{-25, -10, 0, 0}}},
        {"not a number counts as 0", {{3, 3, 4, 6}, {nan, 0, 1, 3}}},
        {"infinity counts as 0", {{-inf, 0, 1, 3}}},
        {"the end never comes before the start", {{-2, -2, 0, 1}}},
    };
    for (const Row& row : rows) {
        TimelineProject p;
        AgentSessionEvent event;
        event.id = fixtureID(1);
        event.t = 1;
        event.endT = 3;
        event.label = "tool";
        // A second event without an end, to check that shifting does not invent one. It is a copy,
        // so its id, time and end have to be changed after copying.
        AgentSessionEvent instant = event;
        instant.id = fixtureID(2);
        instant.t = 5;
        instant.endT.reset();
        p.agentEvents = {event, instant};
        for (const Step& step : row.steps) {
            ASSERT_TRUE(reduceEdit(p, Op::SetAgentClockOffset{step.requested})) << row.name;
            // The stored offset is the corrected one, not the request: 12 is stored as 10, and NaN
            // as 0. The shift must use the corrected value too, or the offset and the event times
            // would drift apart.
            EXPECT_EQ(p.agentClockOffset, step.stored) << row.name;
            // Events pushed below 0 are held there, not removed. The assert also guards the
            // indexing below.
            ASSERT_EQ(p.agentEvents.size(), 2u) << row.name;
            EXPECT_EQ(p.agentEvents[0].t, step.t) << row.name;
            EXPECT_EQ(p.agentEvents[0].endT, step.endT) << row.name;
            EXPECT_EQ(p.agentEvents[0].label, "tool") << row.name;
            // An event without an end stays without one.
            EXPECT_FALSE(p.agentEvents[1].endT) << row.name;
        }
    }
}

// ---- The package's agent-session file ----------------------------------------------------------

// A package folder of its own, removed afterwards.
class ScratchPackage {
public:
    // mkdtemp replaces the X characters in place with a unique name and creates the folder, so it
    // needs a writable buffer and the path may be read from the string only after the call.
    ScratchPackage() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexelo-agent-clock-XXXXXX").string();
        // Throwing stops the test before anything is written to a wrong place. The destructor does
        // not run for an object whose constructor threw, so nothing is deleted in that case.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchPackage() {
        // The overload with an error code does not report filesystem errors by throwing, which
        // matters in a destructor. A folder that cannot be removed is left behind without failing
        // the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Reads in binary mode so that comparisons are exact to the byte, line ends included. A file that
// cannot be opened gives an empty string, not an error.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A project with one agent event and a package folder whose session file holds the same event, so
// that project and file start in step at offset 0.
struct AgentClockPackage {
    // Declared first, so the folder exists before the constructor body writes into it and is
    // removed last. Tests create their stores after this object, so a store is gone before its
    // folder is.
    ScratchPackage package;
    TimelineProject project;
    AgentSessionEnvelope envelope;

    AgentClockPackage() {
        AgentSessionEvent event;
        event.id = fixtureID(1);
        event.t = 1;
        event.endT = 3;
        event.kind = AgentSessionEventKind::toolUse;
        event.label = "Bash";
        event.sourceUUID = "tool-1";
        project.packageURL = package.path();
        project.duration = 20;
        project.agentEvents = {event};
        envelope.tool = "claude-code";
        envelope.sessionID = "session-1";
        envelope.sessionTitle = "Demo";
        envelope.recordingStartedAt = "2025-03-14T09:26:53.589Z";
        envelope.events = {event};
        writeAgentSessionFile(package.path(), envelope);
    }

    // The environment of the store that may write to the package. A store built without it works
    // on the same project but leaves the file alone.
    TimelineEditorStoreEnvironment owner() const {
        TimelineEditorStoreEnvironment environment;
        environment.ownsPackage = true;
        return environment;
    }
};

TEST(ReduceOverlaysAndPrivacy, TheOwningStoreKeepsTheAgentSessionFileInStep) {
    AgentClockPackage f;
    TimelineEditorStore store(f.project, f.owner());

    // Reads the file from disk again at each step. No executor is set in this test, so the write
    // has to be finished by the time apply, undo or redo returns.
    auto expectFile = [&](double offset, double t, double endT, const char* step) {
        const AgentSessionEnvelope read = readAgentSessionFile(f.package.path());
        EXPECT_EQ(read.clockOffset, offset) << step;
        ASSERT_EQ(read.events.size(), 1u) << step;
        EXPECT_EQ(read.events[0].t, t) << step;
        EXPECT_EQ(read.events[0].endT, endT) << step;
        // Everything else stays as the file had it.
        EXPECT_EQ(read.sessionTitle, "Demo") << step;
        EXPECT_EQ(read.tool, "claude-code") << step;
        EXPECT_EQ(read.recordingStartedAt, f.envelope.recordingStartedAt) << step;
        EXPECT_EQ(read.events[0].label, "Bash") << step;
    };

    store.apply(Op::SetAgentClockOffset{2.5});
    EXPECT_EQ(store.project().agentEvents[0].t, 3.5);
    expectFile(2.5, 3.5, 5.5, "set");
    // The shift is -4 - 2.5 = -6.5, which takes both 3.5 and 5.5 below 0, where they are held.
    store.apply(Op::SetAgentClockOffset{-4});
    expectFile(-4, 0, 0, "set earlier");
    // Undo has to bring back the earlier events themselves. Shifting the held zeros by +6.5 would
    // give 6.5 and 6.5 instead of 3.5 and 5.5.
    store.undo();
    expectFile(2.5, 3.5, 5.5, "undo");
    store.undo();
    expectFile(0, 1, 3, "undo to the start");
    store.redo();
    expectFile(2.5, 3.5, 5.5, "redo");
    // Written pretty-printed with sorted keys.
    EXPECT_EQ(fileText(agentSessionFilePath(f.package.path())),
              readAgentSessionFile(f.package.path()).encodedDocument());
}

TEST(ReduceOverlaysAndPrivacy, OnlyTheOwningStoreWritesTheAgentSessionFile) {
    AgentClockPackage f;
    // Keeps the bytes and not the decoded envelope, so that even rewriting the same content in
    // another layout would be noticed.
    const std::string original = fileText(agentSessionFilePath(f.package.path()));

    // A scratch or preview store of the same project never touches the package.
    TimelineEditorStore scratch(f.project);
    scratch.apply(Op::SetAgentClockOffset{2});
    EXPECT_EQ(scratch.project().agentClockOffset, 2);
    // Undo and redo change the clock as well and write the file in an owning store, so they are
    // tried here along with the edit.
    scratch.undo();
    scratch.redo();
    EXPECT_EQ(fileText(agentSessionFilePath(f.package.path())), original);

    // Nor does an edit of the owning store that leaves the clock alone.
    TimelineEditorStore owner(f.project, f.owner());
    owner.apply(Op::AddChapter{TimelineChapter{fixtureID(2), 1, "Intro"}});
    owner.undo();
    EXPECT_EQ(fileText(agentSessionFilePath(f.package.path())), original);
}

TEST(ReduceOverlaysAndPrivacy, AMissingOrBrokenAgentSessionFileDoesNotStopTheEdit) {
    {
        AgentClockPackage f;
        // The project still has its agent event, so the edit has something to shift although there
        // is no file to update.
        std::filesystem::remove(agentSessionFilePath(f.package.path()));
        TimelineEditorStore store(f.project, f.owner());
        store.apply(Op::SetAgentClockOffset{1});
        EXPECT_EQ(store.project().agentEvents[0].t, 2);
        EXPECT_EQ(store.undoStack().size(), 1u);
        // No file is made for a recording without an agent session.
        EXPECT_FALSE(std::filesystem::exists(agentSessionFilePath(f.package.path())));
    }
    {
        AgentClockPackage f;
        // This is well-formed JSON, but the tool is a number where the envelope has a string, so
        // reading it as a session fails.
        writeFileAtomically(agentSessionFilePath(f.package.path()), "{\"tool\": 1}");
        TimelineEditorStore store(f.project, f.owner());
        store.apply(Op::SetAgentClockOffset{1});
        EXPECT_EQ(store.project().agentClockOffset, 1);
        EXPECT_EQ(store.undoStack().size(), 1u);
        // The unreadable file stays byte for byte as it was. Writing a new envelope over it would
        // destroy whatever could still be recovered from it.
        EXPECT_EQ(fileText(agentSessionFilePath(f.package.path())), "{\"tool\": 1}");
    }
}

TEST(ReduceOverlaysAndPrivacy, ASliderDragWritesTheAgentSessionFileOnceOffTheStoreThread) {
    AgentClockPackage f;
    // This executor holds background work until the test runs it, so the moment between queueing a
    // write and carrying it out can be inspected.
    auto executor = std::make_shared<ManualTaskExecutor>();
    TimelineEditorStoreEnvironment environment = f.owner();
    environment.taskExecutor = executor;
    TimelineEditorStore store(f.project, environment);
    const auto fileOffset = [&] { return readAgentSessionFile(f.package.path()).clockOffset; };

    store.beginEditGesture();
    // Three edits within one gesture, as a slider sends them while it moves. None may queue a
    // write of its own.
    for (double offset : {0.5, 1.0, 1.5}) store.apply(Op::SetAgentClockOffset{offset});
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
    store.endEditGesture();
    // One write for the whole drag, and none on the store's thread.
    EXPECT_EQ(executor->pendingBackgroundWork(), 1u);
    // The file still has the old offset because the work is queued but has not run. A write on the
    // calling thread would already show 1.5.
    EXPECT_EQ(fileOffset(), 0);
    executor->runUntilIdle();
    EXPECT_EQ(fileOffset(), 1.5);
    EXPECT_EQ(store.undoStack().size(), 1u);

    // Undo writes the file again, so it matches the project.
    store.undo();
    executor->runUntilIdle();
    EXPECT_EQ(fileOffset(), 0);
    EXPECT_EQ(store.agentSessionError(), std::nullopt);

    // A file that cannot be read says so, until a write succeeds.
    writeFileAtomically(agentSessionFilePath(f.package.path()), "{\"tool\": 1}");
    store.apply(Op::SetAgentClockOffset{2});
    executor->runUntilIdle();
    EXPECT_NE(store.agentSessionError(), std::nullopt);
    // A readable file has to be put back first, since the writer updates the session it finds. The
    // edit that follows then writes successfully and clears the error.
    writeAgentSessionFile(f.package.path(), f.envelope);
    store.apply(Op::SetAgentClockOffset{3});
    executor->runUntilIdle();
    EXPECT_EQ(store.agentSessionError(), std::nullopt);
    EXPECT_EQ(fileOffset(), 3);
}

TEST(ReduceOverlaysAndPrivacy, AnOlderAgentSessionWriteNeverOverwritesANewerOne) {
    AgentClockPackage f;
    // Writes can finish in another order than they were requested. The writer numbers them by
    // ticket, so a late one can be recognised as outdated.
    AgentSessionWriter writer;
    AgentSessionSnapshot older = agentSessionSnapshot(f.project);
    older.clockOffset = 1;
    AgentSessionSnapshot newer = older;
    newer.clockOffset = 2;
    // Tickets are taken in the order of the edits but used in reverse, which plays out the race
    // without needing threads.
    const auto first = writer.ticket();
    const auto second = writer.ticket();
    EXPECT_TRUE(writer.write(second, newer).written);
    // The older snapshot is skipped, and the result says so. Carrying it out would leave the file
    // at 1 while the latest state is 2.
    EXPECT_FALSE(writer.write(first, older).written);
    EXPECT_EQ(readAgentSessionFile(f.package.path()).clockOffset, 2);
}

}  // namespace
}  // namespace vexelo
