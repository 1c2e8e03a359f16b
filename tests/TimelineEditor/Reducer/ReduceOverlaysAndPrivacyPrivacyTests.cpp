// Redactions and text replacements on the privacy lane.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/FixtureCaseRows.h"
#include "Reducer/ReducerTestSupport.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Origin = TimelineRedactionOrigin;
using fixtures::changedFields;
using fixtures::EditorFixture;
using fixtures::fixtureID;
using fixtures::fixtureSample;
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

// Builds a detection that is valid as long as the given times are finite. Nothing is checked or
// ordered here, so callers can pass a reversed or odd range and let the reducer deal with it.
// Samples, confidence and label keep their defaults, and tests that need them set them afterwards.
TimelineRedactionDetection redaction(const Uuid& id, double start, double end, Origin origin,
                                     int row = 0) {
    TimelineRedactionDetection d;
    d.id = id;
    d.start = start;
    d.end = end;
    // Putting the representative time at the start keeps it inside the range whenever start is not
    // after end, so a payload is not odd in that respect by accident.
    d.representativeTime = start;
    d.region = {0.1, 0.1, 0.2, 0.05};
    d.summary = "secret";
    d.origin = origin;
    d.row = row;
    return d;
}

// The counterpart for text replacements, which take no origin or row. The times are stored
// unchecked, so passing a NaN end is enough to build a payload the reducer must refuse.
TimelineTextReplacementOverlay replacement(const Uuid& id, double start, double end) {
    TimelineTextReplacementOverlay o;
    o.id = id;
    o.start = start;
    o.end = end;
    o.representativeTime = start;
    o.region = {0.2, 0.6, 0.3, 0.05};
    o.replacementText = "hidden";
    return o;
}

// ---- Every case: its flag and exactly the fields it touches --------------------------------

TEST(ReduceOverlaysAndPrivacy, RedactionCasesReportAndTouchOnlyTheirFields) {
    // Only the sample time is NaN here; the range and region are finite. The refused insert below
    // can therefore be blamed on the samples alone.
    TimelineRedactionDetection broken = redaction(fixtureID(120), 1, 2, Origin::manual);
    broken.samples = {fixtureSample(nan)};
    // Each row gives a name, an optional setup step (nullptr for none), a builder that makes the
    // operation from the fixture, the expected result flag and the expected changed fields. The
    // builder receives the fixture because the ids to edit live there. Rows expecting false also
    // expect an empty field list: a refused edit must leave the project as it was.
    runCaseRows({
        {"install the scanned list",
         [](EditorFixture& f) {
             // The dismissal and the selection both point at a redaction that the new list does
             // not contain, so installing has to drop both. Without this setup the settings and
             // the selection would have no reason to change, and the expected field list would be
             // wrong.
             f.project.redactionSettings.dismissedDetectionIDs = {f.ocrRedaction};
             f.project.selectedRedactionDetectionID = f.ocrRedaction;
         },
         [](auto&) {
             return Op::SetRedactionDetections{{redaction(fixtureID(120), 3, 4, Origin::ocr)}};
         },
         true,
         {"redactionSettings", "redactionDetections", "selectedRedactionDetectionID"}},
        {"dismiss",
         [](EditorFixture& f) { f.project.selectedRedactionDetectionID = f.ocrRedaction; },
         [](const EditorFixture& f) { return Op::DismissRedactionDetection{f.ocrRedaction}; },
         true,
         {"redactionSettings", "selectedRedactionDetectionID"}},
        {"dismiss an id no redaction has",
         nullptr,
         [](auto&) { return Op::DismissRedactionDetection{missing}; },
         false,
         {}},
        {"insert",
         [](EditorFixture& f) {
             // Hiding the lane first gives the insert a reason to touch the tracks, which is why
             // "tracks" is among the expected fields.
             for (TimelineTrack& t : f.project.tracks)
                 if (t.kind == TimelineTrackKind::redactions) t.isVisible = false;
         },
         [](auto&) {
             return Op::InsertManualRedaction{redaction(fixtureID(120), 1, 2, Origin::manual)};
         },
         true,
         {"tracks", "redactionDetections", "selectedRedactionDetectionID"}},
        {"insert with a sample time that is not finite",
         nullptr,
         [&](auto&) { return Op::InsertManualRedaction{broken}; },
         false,
         {}},
        {"replace",
         nullptr,
         [](const EditorFixture& f) {
             // The range goes from 5…7 to 5…8 under the same id. The selection is not in the
             // expected fields: unlike an insert, a replace does not select what it edits.
             return Op::ReplaceRedactionDetection{
                 f.manualRedaction, redaction(f.manualRedaction, 5, 8, Origin::manual)};
         },
         true,
         {"redactionDetections"}},
        {"replace an id that is not there",
         nullptr,
         [](auto&) {
             // The payload is well formed and even carries the same unknown id, yet nothing may be
             // added. A replace must not turn into an insert when its target is gone.
             return Op::ReplaceRedactionDetection{missing,
                                                  redaction(missing, 5, 8, Origin::manual)};
         },
         false,
         {}},
        {"replace with a region that is not finite",
         nullptr,
         [](const EditorFixture& f) {
             // The target exists and the times are good, so the infinite width is the only ground
             // for refusal. One bad number rejects the whole payload instead of being clamped.
             TimelineRedactionDetection d = redaction(f.manualRedaction, 5, 8, Origin::manual);
             d.region.width = inf;
             return Op::ReplaceRedactionDetection{f.manualRedaction, d};
         },
         false,
         {}},
        {"delete",
         [](EditorFixture& f) { f.project.selectedRedactionDetectionID = f.ocrRedaction; },
         [](const EditorFixture& f) { return Op::DeleteRedactionDetection{f.ocrRedaction}; },
         true,
         {"redactionDetections", "selectedRedactionDetectionID"}},
        {"delete an id that is not there",
         nullptr,
         [](auto&) { return Op::DeleteRedactionDetection{missing}; },
         false,
         {}},
        {"label",
         nullptr,
         [](const EditorFixture& f) {
             return Op::SetRedactionUserLabel{f.manualRedaction, std::string("Password")};
         },
         true,
         {"redactionDetections"}},
        {"label an id that is not there",
         nullptr,
         [](auto&) {
             return Op::SetRedactionUserLabel{missing, std::string("Password")};
         },
         false,
         {}},
        {"trim",
         nullptr,
         [](const EditorFixture& f) {
             // Moves the start from 5 to 4 and keeps the end at 7. The representative time 6 still
             // lies inside, so it has no need to move.
             return Op::TrimManualRedaction{f.manualRedaction, 4, 7};
         },
         true,
         {"redactionDetections"}},
        {"trim an id that is not there",
         nullptr,
         [](auto&) {
             // The times are the ones the previous row accepts, which leaves the unknown id as the
             // only cause of the false flag.
             return Op::TrimManualRedaction{missing, 4, 7};
         },
         false,
         {}},
    });
}

// The same kind of table for text replacements. Installing, inserting and deleting may also change
// the selection; replacing, labelling, restyling, retexting and trimming touch the overlay list
// alone. The last row covers the collapse flag of the lane, which is separate from the visibility
// stored on its track.
TEST(ReduceOverlaysAndPrivacy, TextReplacementCasesReportAndTouchOnlyTheirFields) {
    // The NaN sits in the end time, while the start and the representative time are both 1. The
    // insert must check the end on its own and not just the start.
    TimelineTextReplacementOverlay broken = replacement(fixtureID(120), 1, nan);
    runCaseRows({
        {"install a list",
         [](EditorFixture& f) { f.project.selectedTextReplacementOverlayID = f.textReplacement; },
         [](auto&) { return Op::SetTextReplacementOverlays{{replacement(fixtureID(120), 3, 4)}}; },
         true,
         {"textReplacementOverlays", "selectedTextReplacementOverlayID"}},
        {"insert",
         [](EditorFixture& f) {
             // Text replacements have no track kind of their own in this test: inserting one
             // touches the track of kind redactions, so that is the one to hide beforehand.
             for (TimelineTrack& t : f.project.tracks)
                 if (t.kind == TimelineTrackKind::redactions) t.isVisible = false;
         },
         [](auto&) { return Op::InsertTextReplacementOverlay{replacement(fixtureID(120), 1, 2)}; },
         true,
         {"tracks", "textReplacementOverlays", "selectedTextReplacementOverlayID"}},
        {"insert with an end that is not finite",
         nullptr,
         [&](auto&) { return Op::InsertTextReplacementOverlay{broken}; },
         false,
         {}},
        {"replace",
         nullptr,
         [](const EditorFixture& f) {
             // The payload repeats the range 10…12 that the fixture's overlay already has, so this
             // row does not depend on whether the old or the new range wins in the merge.
             return Op::ReplaceTextReplacementOverlay{f.textReplacement,
                                                      replacement(f.textReplacement, 10, 12)};
         },
         true,
         {"textReplacementOverlays"}},
        {"replace an id that is not there",
         nullptr,
         [](auto&) {
             return Op::ReplaceTextReplacementOverlay{missing, replacement(missing, 10, 12)};
         },
         false,
         {}},
        {"delete",
         [](EditorFixture& f) { f.project.selectedTextReplacementOverlayID = f.textReplacement; },
         [](const EditorFixture& f) { return Op::DeleteTextReplacementOverlay{f.textReplacement}; },
         true,
         {"textReplacementOverlays", "selectedTextReplacementOverlayID"}},
        {"delete an id that is not there",
         nullptr,
         [](auto&) { return Op::DeleteTextReplacementOverlay{missing}; },
         false,
         {}},
        {"label",
         nullptr,
         [](const EditorFixture& f) {
             return Op::SetTextReplacementUserLabel{f.textReplacement, std::string("Email")};
         },
         true,
         {"textReplacementOverlays"}},
        {"label an id that is not there",
         nullptr,
         [](auto&) {
             return Op::SetTextReplacementUserLabel{missing, std::string("Email")};
         },
         false,
         {}},
        {"replacement text",
         nullptr,
         [](const EditorFixture& f) {
             return Op::SetTextReplacementReplacementText{f.textReplacement, "me@example.org"};
         },
         true,
         {"textReplacementOverlays"}},
        {"replacement text of an id that is not there",
         nullptr,
         [](auto&) {
             return Op::SetTextReplacementReplacementText{missing, "x"};
         },
         false,
         {}},
        {"style overrides",
         nullptr,
         [](const EditorFixture& f) {
             // Only the font size is set; the other overrides keep their defaults. A partial set
             // of overrides is a valid payload.
             TimelineTextReplacementStyleOverrides o;
             o.fontSize = 18;
             return Op::SetTextReplacementStyleOverrides{f.textReplacement, o};
         },
         true,
         {"textReplacementOverlays"}},
        {"style overrides that are not finite",
         nullptr,
         [](const EditorFixture& f) {
             // A single NaN offset is enough to refuse the whole set, although the overlay exists.
             TimelineTextReplacementStyleOverrides o;
             o.offsetX = nan;
             return Op::SetTextReplacementStyleOverrides{f.textReplacement, o};
         },
         false,
         {}},
        {"style overrides of an id that is not there",
         nullptr,
         [](auto&) {
             return Op::SetTextReplacementStyleOverrides{missing, {}};
         },
         false,
         {}},
        {"trim",
         nullptr,
         [](const EditorFixture& f) {
             return Op::TrimTextReplacement{f.textReplacement, 9, 12};
         },
         true,
         {"textReplacementOverlays"}},
        {"trim an id that is not there",
         nullptr,
         [](auto&) {
             return Op::TrimTextReplacement{missing, 9, 12};
         },
         false,
         {}},
        {"toggle the privacy lane",
         nullptr,
         [](auto&) { return Op::ToggleRedactionsLaneCollapsed{}; },
         true,
         {"redactionsLaneCollapsed"}},
    });
}

// ---- The privacy trim ---------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, PrivacyTrimKeepsATenthOfASecondInsideTheProject) {
    // One row holds the project length, the requested times and the range that must result. The
    // name is printed on failure, since all rows share the same assertions.
    struct Row {
        const char* name;
        double duration, start, end;
        double expectedStart, expectedEnd;
    };
    // The rule is: order the times, clamp them to 0…duration, then widen to 0.1 s. So 4…4.03
    // becomes 4…4.1. For 9.98…10 there is no room after 10, so the start moves back to 9.9. 12…15
    // collapses to 10…10 and then also gives 9.9…10. Times that are not finite count as 0, so -inf
    // and NaN give 0…0 and then 0…0.1. With a length of 0.06 the minimum cannot fit, and the whole
    // 0…0.06 is used.
    const Row rows[] = {
        {"a wide range as given", 10, 2, 6, 2, 6},
        {"reversed times are ordered", 10, 6, 2, 2, 6},
        {"a short range grows at its end", 10, 4, 4.03, 4, 4.1},
        {"at the project end it grows backwards", 10, 9.98, 10, 9.9, 10},
        {"times past the end are clamped", 10, 12, 15, 9.9, 10},
        {"a start that is not a number counts as 0", 10, nan, 3, 0, 3},
        {"both not finite give the first tenth", 10, -inf, nan, 0, 0.1},
        {"a project shorter than 0.1 s gives all of it", 0.06, 0.01, 0.02, 0, 0.06},
    };
    for (const Row& row : rows) {
        // A new fixture for each row, so no row starts from a range that an earlier trim left
        // behind.
        EditorFixture f = makeEditorFixture();
        // The length is changed after the fixture is built, so its overlays may now lie past the
        // end; the replacement at 10…12 does in every row. The outcome must depend on the
        // requested times and the new length, not on the old range.
        f.project.duration = row.duration;
        ASSERT_TRUE(
            reduceEdit(f.project, Op::TrimManualRedaction{f.manualRedaction, row.start, row.end}))
            << row.name;
        // The same times go through the text replacement trim, since both operations must follow
        // one rule. A change to the minimum length or the clamping has to reach both.
        ASSERT_TRUE(
            reduceEdit(f.project, Op::TrimTextReplacement{f.textReplacement, row.start, row.end}))
            << row.name;
        // Taken after both edits, so the checks read the final lists. Index 0 is the manual
        // redaction that was trimmed, not the scanned one.
        const TimelineRedactionDetection& d = f.project.redactionDetections[0];
        const TimelineTextReplacementOverlay& o = f.project.textReplacementOverlays[0];
        // Compared with a tolerance because 0.1 has no exact binary form, and sums such as 4 + 0.1
        // may be off in the last digits.
        EXPECT_NEAR(d.start, row.expectedStart, 1e-9) << row.name;
        EXPECT_NEAR(d.end, row.expectedEnd, 1e-9) << row.name;
        EXPECT_NEAR(o.start, row.expectedStart, 1e-9) << row.name;
        EXPECT_NEAR(o.end, row.expectedEnd, 1e-9) << row.name;
    }
}

// A trim leaves the representative time alone while it is still inside the new range and otherwise
// moves it to the middle. The edits build on each other within one project, so their order
// matters. The expected values are exact in binary, which allows plain equality.
TEST(ReduceOverlaysAndPrivacy, TrimRecentresARepresentativeTimeLeftOutside) {
    EditorFixture f = makeEditorFixture();  // manual redaction 5…7 at 6, replacement 10…12 at 11
    TimelineProject& p = f.project;
    ASSERT_TRUE(reduceEdit(p, Op::TrimManualRedaction{f.manualRedaction, 5.5, 7}));
    EXPECT_EQ(p.redactionDetections[0].representativeTime, 6);
    // The 6 kept by the first trim is now outside 2…4, so it becomes (2 + 4) / 2 = 3 and not the
    // nearer end, 4.
    ASSERT_TRUE(reduceEdit(p, Op::TrimManualRedaction{f.manualRedaction, 2, 4}));
    EXPECT_EQ(p.redactionDetections[0].representativeTime, 3);
    // Here the old time 11 falls just before the new start 11.5. The middle of 11.5…13.5 is 12.5.
    ASSERT_TRUE(reduceEdit(p, Op::TrimTextReplacement{f.textReplacement, 11.5, 13.5}));
    EXPECT_EQ(p.textReplacementOverlays[0].representativeTime, 12.5);
    // The trimmed range keeps the samples: only the tracking refresh replaces them.
    EXPECT_EQ(p.redactionDetections[0].samples.size(), 3u);
}

// ---- Redaction rows
// ------------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, AnInsertedRedactionTakesTheLowestFreeRow) {
    // Only drawn redactions block a row, and ranges that merely touch do not overlap. 2…5 meets
    // both 1…4 and 3…6 and gets row 2, even though a scanned one is there at the same time. 1…2.5
    // meets just the first and gets row 1. 4…4.5 starts where row 0 ends, so row 0 is free again.
    // In the reversed row the start 3.5 lies within both drawn ranges, which leads to row 2.
    struct Row {
        const char* name;
        double start, end;
        int row;
    };
    // Drawn redactions on rows 0 (1…4) and 1 (3…6); a scanned one on row 2 (2…5).
    const Row rows[] = {
        {"over both drawn rows", 2, 5, 2},
        {"over the first only", 1, 2.5, 1},
        {"touching the end of row 0", 4, 4.5, 0},
        {"overlapping nothing", 8, 9, 0},
        {"a reversed range counts from its start", 3.5, 1, 2},
    };
    for (const Row& row : rows) {
        TimelineProject p;
        p.duration = 10;
        p.redactionDetections = {redaction(fixtureID(1), 1, 4, Origin::manual, 0),
                                 redaction(fixtureID(2), 3, 6, Origin::manual, 1),
                                 redaction(fixtureID(3), 2, 5, Origin::ocr, 2)};
        // The payload asks for row 7, which no case expects: the incoming row is ignored when a
        // new redaction is placed.
        ASSERT_TRUE(reduceEdit(p, Op::InsertManualRedaction{redaction(fixtureID(9), row.start,
                                                                      row.end, Origin::manual, 7)}))
            << row.name;
        ASSERT_EQ(p.redactionDetections.size(), 4u) << row.name;
        // A new redaction goes to the end of the list whatever its start. The one at 1…2.5 still
        // comes after those starting at 3 and 2, so code must not rely on this list being in start
        // order.
        EXPECT_EQ(p.redactionDetections.back().id, fixtureID(9)) << row.name;
        EXPECT_EQ(p.redactionDetections.back().row, row.row) << row.name;
        EXPECT_EQ(p.selectedRedactionDetectionID, fixtureID(9)) << row.name;
    }
}

// Inserting an id that is already present updates that entry where it stands. Its row and list
// position survive, while the range, origin and label come from the payload, and the entry becomes
// the selection.
TEST(ReduceOverlaysAndPrivacy, ReinsertingARedactionKeepsItsRowAndPlace) {
    TimelineProject p;
    p.duration = 10;
    p.redactionDetections = {redaction(fixtureID(1), 1, 4, Origin::manual, 3),
                             redaction(fixtureID(2), 5, 6, Origin::manual, 0)};
    // No other redaction overlaps 7…8 and the payload says row 0, so both the lowest free row and
    // the incoming row would be 0. The expected 3 can only come from the entry being replaced.
    TimelineRedactionDetection again = redaction(fixtureID(1), 7, 8, Origin::ocr, 0);
    again.userLabel = "Token";
    ASSERT_TRUE(reduceEdit(p, Op::InsertManualRedaction{again}));
    // The first entry now starts at 7 and the second at 5, yet the order stays.
    EXPECT_EQ(ids(p.redactionDetections), (std::vector<Uuid>{fixtureID(1), fixtureID(2)}));
    EXPECT_EQ(p.redactionDetections[0].row, 3);
    EXPECT_EQ(p.redactionDetections[0].start, 7);
    EXPECT_EQ(p.redactionDetections[0].origin, Origin::ocr);
    EXPECT_EQ(p.redactionDetections[0].userLabel, "Token");
    EXPECT_EQ(p.selectedRedactionDetectionID, fixtureID(1));
}

// An edited redaction keeps its row unless a drawn one on that row overlaps the new range; only
// then does it take the lowest free row. This keeps blocks from jumping between rows during small
// edits.
TEST(ReduceOverlaysAndPrivacy, AReplacedOrTrimmedRedactionLeavesARowADrawnOneNowShares) {
    // startRow is the row before the edit and row the one expected after it. 3…5 overlaps 4…6 on
    // row 0 but only touches 5…7, so it moves to row 1. 3…6 overlaps both and moves to row 2. A
    // redaction on row 2 moved to 0.5…2.5 stays there although no drawn one blocks row 0 at that
    // time. 6.5…8 clears 4…6, so the overlap with 5…7 on row 1 does not matter.
    struct Row {
        const char* name;
        int startRow;
        double start, end;
        int row;
    };
    // The edited redaction sits at 0…1; a drawn one is on row 0 at 4…6 and row 1 at 5…7, a
    // scanned one on row 0 at 1…3.
    const Row rows[] = {
        {"still clear of the drawn ones", 0, 0.5, 2.5, 0},
        {"a scanned one on its row does not move it", 0, 1.5, 2.5, 0},
        {"keeps a higher row while it fits", 2, 0.5, 2.5, 2},
        {"into the drawn one on its row", 0, 3, 5, 1},
        {"into both drawn ones", 0, 3, 6, 2},
        {"past the end of the drawn one on row 1", 0, 6.5, 8, 0},
    };
    for (const Row& row : rows) {
        // Builds an equal project for each operation, so the replace and the trim start from the
        // same state. It is also called once more below to give the untouched order for
        // comparison.
        auto project = [&] {
            TimelineProject p;
            p.duration = 10;
            p.redactionDetections = {redaction(fixtureID(1), 0, 1, Origin::manual, row.startRow),
                                     redaction(fixtureID(2), 4, 6, Origin::manual, 0),
                                     redaction(fixtureID(3), 5, 7, Origin::manual, 1),
                                     redaction(fixtureID(4), 1, 3, Origin::ocr, 0)};
            return p;
        };
        TimelineProject replaced = project();
        // The tracked result carries another id and row: the target's id and row win.
        ASSERT_TRUE(reduceEdit(
            replaced,
            Op::ReplaceRedactionDetection{
                fixtureID(1), redaction(fixtureID(9), row.start, row.end, Origin::manual, 5)}))
            << row.name;
        EXPECT_EQ(replaced.redactionDetections[0].id, fixtureID(1)) << row.name;
        // The range does come from the payload, unlike the id and the row.
        EXPECT_EQ(replaced.redactionDetections[0].start, row.start) << row.name;
        EXPECT_EQ(replaced.redactionDetections[0].row, row.row) << row.name;

        // The trim gets the same times and must end on the same row as the replace. All the ranges
        // are ordered, longer than 0.1 s and within the 10 s project, so the trim does not adjust
        // them.
        TimelineProject trimmed = project();
        ASSERT_TRUE(reduceEdit(trimmed, Op::TrimManualRedaction{fixtureID(1), row.start, row.end}))
            << row.name;
        EXPECT_EQ(trimmed.redactionDetections[0].row, row.row) << row.name;
        // Neither re-sorts the list.
        EXPECT_EQ(ids(trimmed.redactionDetections), ids(project().redactionDetections)) << row.name;
    }
}

// ---- Redaction lists, dismissals and labels
// --------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, InstallingScannedRedactionsPrunesDismissalsAndSelection) {
    TimelineProject p;
    // Id 2 is both dismissed and selected but missing from the list installed below, so it has to
    // vanish from both places. Ids 3 and 1 are in that list and stay dismissed.
    p.redactionSettings.dismissedDetectionIDs = {fixtureID(3), fixtureID(1), fixtureID(2)};
    p.selectedRedactionDetectionID = fixtureID(2);
    TimelineRedactionDetection broken = redaction(fixtureID(4), 2, 3, Origin::ocr);
    // A bad item in a list is dropped while the rest is installed and the edit still reports true.
    // That differs from a single insert or replace, where a value that is not finite refuses the
    // whole edit.
    broken.confidence = nan;
    ASSERT_TRUE(reduceEdit(
        p, Op::SetRedactionDetections{{redaction(fixtureID(1), 5, 6, Origin::ocr),
                                       redaction(fixtureID(3), 1, 2, Origin::ocr), broken,
                                       redaction(fixtureID(5), 1, 4, Origin::ocr)}}));
    // Start order, ties in payload order; an item holding a NaN is left out.
    EXPECT_EQ(ids(p.redactionDetections),
              (std::vector<Uuid>{fixtureID(3), fixtureID(5), fixtureID(1)}));
    EXPECT_EQ(p.redactionSettings.dismissedDetectionIDs,
              (std::vector<Uuid>{fixtureID(3), fixtureID(1)}));
    EXPECT_FALSE(p.selectedRedactionDetectionID);

    // The second install keeps the selection because id 5 is in the new list. Ids 3 and 1 are not,
    // so the remaining dismissals go.
    p.selectedRedactionDetectionID = fixtureID(5);
    ASSERT_TRUE(
        reduceEdit(p, Op::SetRedactionDetections{{redaction(fixtureID(5), 1, 4, Origin::ocr)}}));
    EXPECT_EQ(p.selectedRedactionDetectionID, fixtureID(5));
    EXPECT_TRUE(p.redactionSettings.dismissedDetectionIDs.empty());
}

// Dismissing only records the id in the settings; the redaction itself stays in the list. Deleting
// is what removes it.
TEST(ReduceOverlaysAndPrivacy, DismissingKeepsTheRedactionAndStoresTheIdOnce) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    ASSERT_TRUE(reduceEdit(p, Op::DismissRedactionDetection{f.ocrRedaction}));
    // The repeat reports true like the first one, even though the stored ids do not grow.
    ASSERT_TRUE(reduceEdit(p, Op::DismissRedactionDetection{f.ocrRedaction}));
    EXPECT_EQ(p.redactionSettings.dismissedDetectionIDs, (std::vector<Uuid>{f.ocrRedaction}));
    EXPECT_EQ(p.redactionDetections.size(), 2u);

    // Deleting a dismissed redaction forgets its dismissal too.
    ASSERT_TRUE(reduceEdit(p, Op::DeleteRedactionDetection{f.ocrRedaction}));
    EXPECT_TRUE(p.redactionSettings.dismissedDetectionIDs.empty());
    EXPECT_EQ(ids(p.redactionDetections), (std::vector<Uuid>{f.manualRedaction}));
}

TEST(ReduceOverlaysAndPrivacy, LabelsAreStoredTrimmedAndBlankLabelsAsNone) {
    // label is what the edit passes in, stored what must be found afterwards. An optional on both
    // sides keeps an empty string apart from no label at all.
    struct Row {
        const char* name;
        std::optional<std::string> label;
        std::optional<std::string> stored;
    };
    // Whitespace goes from both ends only: "  API key \n" becomes "API key", while the two spaces
    // inside "a  b" stay. If nothing is left, no label is stored, never an empty string. The bytes
    // C2 A0 are the UTF-8 form of the no-break space, so trimming ASCII whitespace alone would not
    // pass that row.
    const Row rows[] = {
        {"as given", "Password", "Password"},
        {"trimmed", "  API key \n", "API key"},
        {"inner spaces kept", " a  b ", "a  b"},
        {"spaces and newlines only", " \n\t ", std::nullopt},
        {"a no-break space only", "\xC2\xA0", std::nullopt},
        {"empty", "", std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        EditorFixture f = makeEditorFixture();
        // Starting from an old label proves that a blank or absent one clears what was there. With
        // no label to begin with, an edit that did nothing would pass those rows.
        f.project.redactionDetections.update(0, [](auto& d) { d.userLabel = "old"; });
        f.project.textReplacementOverlays.update(0, [](auto& o) { o.userLabel = "old"; });
        ASSERT_TRUE(reduceEdit(f.project, Op::SetRedactionUserLabel{f.manualRedaction, row.label}))
            << row.name;
        ASSERT_TRUE(
            reduceEdit(f.project, Op::SetTextReplacementUserLabel{f.textReplacement, row.label}))
            << row.name;
        EXPECT_EQ(f.project.redactionDetections[0].userLabel, row.stored) << row.name;
        EXPECT_EQ(f.project.textReplacementOverlays[0].userLabel, row.stored) << row.name;
    }
}

// ---- Text replacements -------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, TrackingResultKeepsWhatTheUserSet) {
    // The tracked range is taken only if the overlay is still fresh, which needs both a short
    // range and at most one sample. 5…5.05 without samples and 5…5.1 with one become 3…9. Two
    // samples keep 5…5.05 as it is, and 4…6 is kept for its length even with no samples. samples
    // is the number to create, kept the range expected after the merge.
    struct Row {
        const char* name;
        double start, end;
        int samples;
        std::pair<double, double> kept;
    };
    // The result spans 3…9.
    const Row rows[] = {
        {"a freshly drawn overlay takes the tracked range", 5, 5.05, 0, {3, 9}},
        {"one sample is still fresh", 5, 5.1, 1, {3, 9}},
        {"a tracked overlay keeps its range", 5, 5.05, 2, {5, 5.05}},
        {"a stretched overlay keeps its range", 4, 6, 0, {4, 6}},
    };
    for (const Row& row : rows) {
        TimelineProject p;
        p.duration = 10;
        TimelineTextReplacementOverlay drawn = replacement(fixtureID(1), row.start, row.end);
        drawn.lockedRegion = TimelineNormalizedRect{0.1, 0.1, 0.1, 0.1};
        drawn.replacementText = "mine";
        drawn.userLabel = "Email";
        drawn.styleOverrides.fontSize = 22;
        std::vector<TimelineRedactionSample> samples;
        // All samples share the start time, as only their number matters here.
        for (int i = 0; i < row.samples; ++i) samples.push_back(fixtureSample(row.start));
        drawn.samples = samples;
        // The neighbour at 4.5 stands first on purpose. Where the drawn overlay ends up starting
        // at 3 or 4 it has to move ahead of it, so a merge that skipped sorting would fail the
        // check at the end.
        p.textReplacementOverlays = {replacement(fixtureID(2), 4.5, 5), drawn};

        // The result carries id 7, but the entry is later looked up by id 1: the target's id must
        // survive the merge.
        TimelineTextReplacementOverlay result = replacement(fixtureID(7), 3, 9);
        // Time 1 lies before every expected range, so it is pulled to the start: 3, 5 or 4. A trim
        // would move it to the middle instead; the merge takes the nearer end.
        result.representativeTime = 1;
        result.region = {0.3, 0.3, 0.2, 0.1};
        result.sourceText = "me@example.com";
        // This differs from the drawn overlay's text so that the check can tell which of the two
        // won.
        result.replacementText = "analysis";
        result.confidence = 0.8;
        result.samples = {fixtureSample(3), fixtureSample(6), fixtureSample(9)};
        result.samplesSmoothingVersion = 2;
        ASSERT_TRUE(reduceEdit(p, Op::ReplaceTextReplacementOverlay{fixtureID(1), result}))
            << row.name;

        // Looked up by id because the sorting may have moved the entry.
        const std::optional<TimelineTextReplacementOverlay> o =
            fixtures::findByID(p.textReplacementOverlays, fixtureID(1));
        ASSERT_TRUE(o) << row.name;
        EXPECT_EQ(std::make_pair(o->start, o->end), row.kept) << row.name;
        // Held inside the range at its nearer end.
        EXPECT_EQ(o->representativeTime, row.kept.first) << row.name;
        // The locked region, text, label and style belong to the user and must outlive each
        // tracking run.
        EXPECT_EQ(o->lockedRegion, drawn.lockedRegion) << row.name;
        EXPECT_EQ(o->replacementText, "mine") << row.name;
        EXPECT_EQ(o->userLabel, "Email") << row.name;
        EXPECT_EQ(o->styleOverrides, drawn.styleOverrides) << row.name;
        // The measured values come from the result even when the overlay keeps its own range. The
        // samples are not cut to fit: with 5…5.05 kept, they still sit at 3, 6 and 9.
        EXPECT_EQ(o->region, result.region) << row.name;
        EXPECT_EQ(o->sourceText, result.sourceText) << row.name;
        EXPECT_EQ(o->samples, result.samples) << row.name;
        EXPECT_EQ(o->confidence, 0.8) << row.name;
        EXPECT_EQ(o->samplesSmoothingVersion, 2) << row.name;
        // Start order after the merge.
        EXPECT_TRUE(std::is_sorted(p.textReplacementOverlays.begin(),
                                   p.textReplacementOverlays.end(),
                                   [](const auto& a, const auto& b) { return a.start < b.start; }))
            << row.name;
    }
}

// Unlike redactions, a new text replacement is sorted in by start. The one at 2…4 lands after id
// 1, which has the same start and was there before, and ahead of the one at 6.
TEST(ReduceOverlaysAndPrivacy, InsertingATextReplacementAppendsOrReplacesInPlace) {
    TimelineProject p;
    p.duration = 10;
    p.textReplacementOverlays = {replacement(fixtureID(1), 2, 3), replacement(fixtureID(2), 6, 7)};
    ASSERT_TRUE(reduceEdit(p, Op::InsertTextReplacementOverlay{replacement(fixtureID(3), 2, 4)}));
    EXPECT_EQ(ids(p.textReplacementOverlays),
              (std::vector<Uuid>{fixtureID(1), fixtureID(3), fixtureID(2)}));
    EXPECT_EQ(p.selectedTextReplacementOverlayID, fixtureID(3));

    // The same id again replaces it where it stands, whatever its new start.
    ASSERT_TRUE(reduceEdit(p, Op::InsertTextReplacementOverlay{replacement(fixtureID(1), 8, 9)}));
    EXPECT_EQ(ids(p.textReplacementOverlays),
              (std::vector<Uuid>{fixtureID(1), fixtureID(3), fixtureID(2)}));
    // The entry now starts at 8 and still stands before those at 2 and 6. An insert with a known
    // id can thus leave the list out of start order.
    EXPECT_EQ(p.textReplacementOverlays[0].start, 8);
    EXPECT_EQ(p.selectedTextReplacementOverlayID, fixtureID(1));
}

// The replacement text is kept to the letter, so an empty string and outer spaces are both stored.
// Labels differ: they are trimmed, and blank ones are dropped.
TEST(ReduceOverlaysAndPrivacy, TextReplacementEditsStoreTheirValuesAsGiven) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    ASSERT_TRUE(reduceEdit(p, Op::SetTextReplacementReplacementText{f.textReplacement, ""}));
    EXPECT_EQ(p.textReplacementOverlays[0].replacementText, "");
    ASSERT_TRUE(reduceEdit(p, Op::SetTextReplacementReplacementText{f.textReplacement, "  x  "}));
    EXPECT_EQ(p.textReplacementOverlays[0].replacementText, "  x  ");

    // Overrides are replaced whole, never merged.
    TimelineTextReplacementStyleOverrides first;
    first.fontSize = 18;
    first.textColor = TimelineRGBAColor{1, 0, 0, 1};
    ASSERT_TRUE(reduceEdit(p, Op::SetTextReplacementStyleOverrides{f.textReplacement, first}));
    TimelineTextReplacementStyleOverrides second;
    // Only the padding is set this time. If the two sets were merged, the font size 18 and the red
    // text colour would survive and the comparison with second would fail.
    second.padding = 4;
    ASSERT_TRUE(reduceEdit(p, Op::SetTextReplacementStyleOverrides{f.textReplacement, second}));
    EXPECT_EQ(p.textReplacementOverlays[0].styleOverrides, second);
}

// The starts are 5, 1 and 1, so the order becomes 2, 3, 1, with the tie kept in payload order. The
// selection was set before the list existed and holds because id 2 is part of it.
TEST(ReduceOverlaysAndPrivacy, InstallingTextReplacementsSortsAndKeepsAValidSelection) {
    TimelineProject p;
    p.selectedTextReplacementOverlayID = fixtureID(2);
    ASSERT_TRUE(reduceEdit(p, Op::SetTextReplacementOverlays{{replacement(fixtureID(1), 5, 6),
                                                              replacement(fixtureID(2), 1, 2),
                                                              replacement(fixtureID(3), 1, 3)}}));
    EXPECT_EQ(ids(p.textReplacementOverlays),
              (std::vector<Uuid>{fixtureID(2), fixtureID(3), fixtureID(1)}));
    EXPECT_EQ(p.selectedTextReplacementOverlayID, fixtureID(2));
    // An empty list is a valid install that reports true. It clears the lane, and the selection
    // goes because its overlay is gone.
    ASSERT_TRUE(reduceEdit(p, Op::SetTextReplacementOverlays{{}}));
    EXPECT_TRUE(p.textReplacementOverlays.empty());
    EXPECT_FALSE(p.selectedTextReplacementOverlayID);
}

// Moving the first overlay from 2…3 to 8…9 puts it behind the one at 6…7. Trimming a redaction, in
// contrast, leaves the list order alone, so an index held across this trim may point to another
// overlay.
TEST(ReduceOverlaysAndPrivacy, TrimmingATextReplacementResortsTheLane) {
    TimelineProject p;
    // The trim clamps to the project length, so it has to be at least 9 for the range 8…9 to be
    // kept as given.
    p.duration = 10;
    p.textReplacementOverlays = {replacement(fixtureID(1), 2, 3), replacement(fixtureID(2), 6, 7)};
    ASSERT_TRUE(reduceEdit(p, Op::TrimTextReplacement{fixtureID(1), 8, 9}));
    EXPECT_EQ(ids(p.textReplacementOverlays), (std::vector<Uuid>{fixtureID(2), fixtureID(1)}));
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{6, 7}, {8, 9}}));
}

}  // namespace
}  // namespace vexelo
