/*
 * Checks how reduceEdit applies the operations on zoom segments, their camera paths, 3D punches,
 * zoom keyframes, cursor settings and cursor visibility. Most tests start from emptyProject, fill
 * one lane with the builders below, run an operation and read the project, which reduceEdit
 * changes in place. Many are tables of rows, with a fresh project built for each row so that none
 * depends on another. Refusals go through expectNoChange, which needs both a false result and an
 * unchanged project, since selections report false while changing fields and some deletes report
 * true while changing none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/Model/TimelineSmartZoomHeuristics.h"
#include "Vexelo/Model/TimelineZoomCamera.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Mode = TimelineClipEditMode;
using Spans = std::vector<std::pair<double, double>>;
using Fields = std::vector<std::string>;
using fixtures::changedFields;
using fixtures::findByID;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::spans;
using reducertest::reduceEdit;

using reducertest::inf;
using reducertest::nan;

// A 10 s project with hidden zoom and punch tracks and nothing on its lanes.
TimelineProject emptyProject(double duration = 10) {
    TimelineProject p;
    // The out point sits at the end on purpose for the delete test, where an out point at the end
    // follows the project as it shortens.
    p.sourceDuration = p.duration = p.outPoint = duration;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("zoom", TimelineTrackKind::zoom),
                fixtureTrack("punch", TimelineTrackKind::punch3D)};
    // Both lanes start hidden, so a test can see which one an edit reveals. The tests read them as
    // tracks[1] for zoom and tracks[2] for punch, so the order above matters.
    p.tracks[1].isVisible = false;
    p.tracks[2].isVisible = false;
    return p;
}

// The segment has no generation provenance, so isUserEdited is false for it until an edit adds
// one. Source auto and confidence 0.5 differ from what a manual add or a duplicate writes.
TimelineZoomSegment zoomSegment(Uuid id, double start, double end) {
    TimelineZoomSegment s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.source = "auto";
    s.confidence = 0.5f;
    s.region = {0.25, 0.25, 0.5, 0.5};
    return s;
}

// An empty ease is different from an ease of 0: a range edit fills the empty one in. The curve is
// left unset.
TimelineZoomCameraPathTarget cameraTarget(Uuid id, double t, std::optional<double> ease) {
    return TimelineZoomCameraPathTarget{id, t, {0.1, 0.1, 0.5, 0.5}, ease, std::nullopt};
}

// Intensity, both ramps and perspective are the values that AddPunch3DSegment gives a new punch.
// The two ramps together take 0.8 s, which matters when a range edit makes the segment shorter
// than that.
TimelinePunch3DSegment punchSegment(Uuid id, double start, double end) {
    TimelinePunch3DSegment s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.intensity = 0.6;
    s.entryDuration = 0.4;
    s.exitDuration = 0.4;
    s.perspective = 1500;
    return s;
}

// A segment without provenance counts as not edited. The test for presence must come first,
// because the flag is read through the optional.
bool isUserEdited(const TimelineZoomSegment& s) {
    return s.generationProvenance && s.generationProvenance->isUserEdited;
}

// Runs an operation that must change nothing and report false.
void expectNoChange(TimelineProject p, const TimelineEditOperation& op) {
    // The project came in by value, so the caller's one is not touched and can be used again
    // afterwards. The result alone would not be enough, because a select operation also returns
    // false and yet changes the selection.
    const TimelineProject before = p;
    EXPECT_FALSE(reduceEdit(p, op));
    EXPECT_EQ(changedFields(before, p), Fields{});
}

const Uuid A = fixtureID(1);
const Uuid B = fixtureID(2);
// This id is not put on a lane in these tests, so looking it up fails. Selection fields may still
// hold it, as selecting does not look ids up.
const Uuid absentID = fixtureID(99);
const Uuid K1 = fixtureID(11);
const Uuid K2 = fixtureID(12);

// ---- Zoom segments ----------------------------------------------------------------------------

TEST(ReduceZoomAndCursor, AddZoomSegmentFindsRoomNearTheTime) {
    struct Row {
        const char* name;
        std::vector<TimelineZoomSegment> lane;
        double duration;
        double at;
        std::optional<std::pair<double, double>> expected;
    };
    // A new segment is 2.4 s long, centred on the time and shifted to fit its gap. At 9.5 it would
    // be 8.3 to 10.7 and becomes 7.6 to 10. At 3, inside the first segment, it goes to the gap
    // from 4 to 8 and takes 4 to 6.4. A gap of 1 s is filled whole, but the 0.05 s between 4.95
    // and 5 is refused.
    const Row rows[] = {
        {"empty lane, near the start", {}, 10, 0.3, {{0, 2.4}}},
        {"empty lane, pulled back from the end", {}, 10, 9.5, {{7.6, 10}}},
        {"centred on the time", {}, 10, 5, {{3.8, 6.2}}},
        {"a non-finite time counts as 0", {}, 10, nan, {{0, 2.4}}},
        {"past the end counts as the end", {}, 10, 50, {{7.6, 10}}},
        {"a short gap takes what it has",
         {zoomSegment(A, 0, 4), zoomSegment(B, 5, 10)},
         10,
         4.5,
         {{4, 5}}},
        {"a time inside a segment goes to the nearest gap",
         {zoomSegment(A, 0, 4), zoomSegment(B, 8, 10)},
         10,
         3,
         {{4, 6.4}}},
        {"gaps under 0.08 s are no room",
         {zoomSegment(A, 0, 4.95), zoomSegment(B, 5, 10)},
         10,
         5,
         std::nullopt},
        {"an empty timeline has no room", {}, 0, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineProject p = emptyProject(r.duration);
        p.zoomSegments = r.lane;
        // A punch is selected beforehand, so the check further down can show that a successful add
        // clears it. In the refused rows the same selection must survive.
        p.selectedPunch3DSegmentID = absentID;
        const Op op = Op::AddZoomSegment{.at = r.at, .source = "manual.toolbar"};
        // A row without an expected range must leave the whole project alone, including the hidden
        // lane and the selection.
        if (!r.expected) {
            expectNoChange(p, op);
            continue;
        }
        ASSERT_TRUE(reduceEdit(p, op));
        ASSERT_EQ(p.zoomSegments.size(), r.lane.size() + 1);
        ASSERT_TRUE(p.selectedZoomSegmentID);
        // The edit returns only a bool, so the new segment is found through the selection that the
        // add has to set.
        const auto added = findByID(p.zoomSegments, *p.selectedZoomSegmentID);
        ASSERT_TRUE(added);
        EXPECT_NEAR(added->start, r.expected->first, 1e-9);
        EXPECT_NEAR(added->end, r.expected->second, 1e-9);
        EXPECT_EQ(fixtures::unsortedLanes(p), Fields{});
        EXPECT_FALSE(p.selectedPunch3DSegmentID);
        EXPECT_TRUE(p.tracks[1].isVisible);
        // Only the lane that received a segment is revealed; the punch lane stays hidden.
        EXPECT_FALSE(p.tracks[2].isVisible);
    }
}

TEST(ReduceZoomAndCursor, AddedZoomSegmentIsAManualUserEditedSmartFraming) {
    TimelineProject p = emptyProject();
    // Two clicks at the same spot lie on either side of 5 and inside the new segment's 3.8 to 6.2,
    // giving the framing something to aim at away from the centre.
    p.activityPoints = {TimelineActivityPoint{fixtureID(50), 4.5, 0.8, 0.7, 1, "click"},
                        TimelineActivityPoint{fixtureID(51), 5.5, 0.8, 0.7, 1, "click"}};
    ASSERT_TRUE(reduceEdit(p, Op::AddZoomSegment{.at = 5, .source = "agent"}));
    const TimelineZoomSegment s = p.zoomSegments[0];
    EXPECT_FALSE(s.id.isNil());
    EXPECT_EQ(s.source, "agent");
    EXPECT_EQ(s.confidence, 1.0f);
    // The expected region comes from the heuristic itself, called with the segment's centre and
    // its 2.4 s length. The next check makes sure that this is not simply the centred half frame,
    // which would hide a framing that ignored the clicks.
    EXPECT_EQ(s.region, TimelineSmartZoomHeuristics::region(p, 5, 2.4).region);
    EXPECT_NE(s.region, (TimelineNormalizedRect{0.25, 0.25, 0.5, 0.5}));
    EXPECT_EQ(s.interpolation, TimelineInterpolation::easeInOut);
    EXPECT_FALSE(s.manualCenterX);
    EXPECT_FALSE(s.manualCenterY);
    EXPECT_EQ(s.rampStyle, TimelineZoomRampStyle::holdInOut);
    EXPECT_EQ(s.curve, TimelineZoomCurve::smooth);
    EXPECT_FALSE(s.transitionDurationOverride);
    EXPECT_FALSE(s.textClarityEnabled);
    // The source text is stored as it was sent, but the provenance is of the manual kind and
    // marked as edited, whatever the source says.
    EXPECT_EQ(s.generationProvenance,
              (TimelineZoomGenerationProvenance{TimelineZoomGenerationKind::manual, std::nullopt,
                                                std::nullopt, std::nullopt, true}));
    EXPECT_TRUE(s.cameraPath.empty());
}

TEST(ReduceZoomAndCursor, ZoomRangeEditStaysBetweenItsNeighbours) {
    // A move shifts and keeps its length: B asked for 1 to 3 stops at A's end and becomes 2 to 4.
    // A trim gives way at the trimmed edge: 7 to 7 becomes 6.92 to 7 for trimStart. A request
    // lying wholly beyond a neighbour still gives 0.08 s against it, as 2 to 2.08 or 4.92 to 5, so
    // start never passes end.
    struct Row {
        const char* name;
        Uuid id;
        double start, end;
        Mode mode;
        std::pair<double, double> expected;
    };
    // A 0…2 and B 5…7 on a 10 s timeline.
    const Row rows[] = {
        {"move stops at the previous segment", B, 1, 3, Mode::move, {2, 4}},
        {"a widened move stops at the timeline's end", B, 9.99, 10, Mode::move, {9.92, 10}},
        {"move stops at the next segment", A, 4, 6, Mode::move, {3, 5}},
        {"trim start stops at the previous segment", B, 1, 7, Mode::trimStart, {2, 7}},
        {"trim end stops at the next segment", A, 0, 6, Mode::trimEnd, {0, 5}},
        {"start after end is swapped", B, 9, 8, Mode::move, {8, 9}},
        {"a request under the minimum is widened", B, 6, 6.01, Mode::move, {6, 6.08}},
        {"a trim keeps the minimum length", B, 7, 7, Mode::trimStart, {6.92, 7}},
        {"non-finite times count as 0", A, nan, 1, Mode::trimEnd, {0, 1}},
        {"a start trim wholly before the previous segment does not invert",
         B,
         0.5,
         1,
         Mode::trimStart,
         {2, 2.08}},
        {"an end trim wholly after the next segment does not invert",
         A,
         8,
         9,
         Mode::trimEnd,
         {4.92, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineProject p = emptyProject();
        p.zoomSegments = {zoomSegment(A, 0, 2), zoomSegment(B, 5, 7)};
        // The neighbours are those of the segment's old place. A asked for 4 to 6 does not jump
        // over B but stops at 5.
        ASSERT_TRUE(reduceEdit(p, Op::SetZoomSegmentRange{r.id, r.start, r.end, r.mode}));
        const auto s = findByID(p.zoomSegments, r.id);
        EXPECT_NEAR(s->start, r.expected.first, 1e-9);
        EXPECT_NEAR(s->end, r.expected.second, 1e-9);
        EXPECT_TRUE(isUserEdited(*s));
        // The fixture has no provenance, so the edit has to create one, and its kind is manual.
        // The next test covers a segment that already has an automatic one.
        EXPECT_EQ(s->generationProvenance->kind, TimelineZoomGenerationKind::manual);
    }
    TimelineProject p = emptyProject();
    p.zoomSegments = {zoomSegment(A, 0, 2)};
    expectNoChange(p, Op::SetZoomSegmentRange{absentID, 1, 3, Mode::move});
}

TEST(ReduceZoomAndCursor, ZoomRangeEditCarriesOrCutsTheCameraPath) {
    // Each case starts from a new project, because a trim drops targets for good and would spoil
    // the next case.
    auto project = [] {
        TimelineProject p = emptyProject();
        TimelineZoomSegment s = zoomSegment(A, 2, 6);
        s.generationProvenance = TimelineZoomGenerationProvenance{
            TimelineZoomGenerationKind::automatic, 3, "typing", "key", false};
        // The targets at 3 and 5 lie inside the segment and the third sits on its end. The middle
        // one has no ease, which shows what the edit fills in.
        s.cameraPath = {cameraTarget(K1, 3, 0.5), cameraTarget(K2, 5, std::nullopt),
                        cameraTarget(fixtureID(13), 6, 0.2)};
        p.zoomSegments = {s};
        return p;
    };

    // A move carries every target along; the eases are then re-clamped.
    TimelineProject p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomSegmentRange{A, 4, 8, Mode::move}));
    // Refers into the project, so it can be read only until p is assigned again below.
    const TimelineZoomSegment& moved = p.zoomSegments[0];
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{4, 8}}));
    ASSERT_EQ(moved.cameraPath.size(), 3u);
    // The segment moved from 2 to 4, so every target moves by the same 2 s: 3, 5 and 6 become 5, 7
    // and 8.
    EXPECT_EQ(moved.cameraPath[0].t, 5);
    EXPECT_EQ(moved.cameraPath[1].t, 7);
    EXPECT_EQ(moved.cameraPath[2].t, 8);
    EXPECT_EQ(moved.cameraPath[0].easeDuration, 0.5);
    // The missing ease becomes 0.9, which fits within the 2 s since the target before it. The
    // eases that were set, 0.5 and 0.2, also fit and stay.
    EXPECT_EQ(moved.cameraPath[1].easeDuration, 0.9);
    EXPECT_EQ(moved.cameraPath[2].easeDuration, 0.2);
    // An automatic segment keeps its provenance and is marked as edited.
    EXPECT_EQ(moved.generationProvenance->kind, TimelineZoomGenerationKind::automatic);
    EXPECT_EQ(moved.generationProvenance->intent, "typing");
    EXPECT_TRUE(moved.generationProvenance->isUserEdited);

    // A trim drops the targets outside the new range and keeps those on its bounds; the first
    // remaining target's ease is cut to the time since the new start.
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomSegmentRange{A, 3, 6, Mode::trimStart}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{3, 6}}));
    // The target at 3 is exactly on the new start and is kept, so all three remain.
    ASSERT_EQ(p.zoomSegments[0].cameraPath.size(), 3u);
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomSegmentRange{A, 2, 5, Mode::trimEnd}));
    // The target at 6 is outside the new range and goes; K2 at 5 lies on the new end and stays.
    ASSERT_EQ(p.zoomSegments[0].cameraPath.size(), 2u);
    EXPECT_EQ(p.zoomSegments[0].cameraPath[1].id, K2);
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomSegmentRange{A, 4.5, 6, Mode::trimStart}));
    ASSERT_EQ(p.zoomSegments[0].cameraPath.size(), 2u);
    EXPECT_EQ(p.zoomSegments[0].cameraPath[0].id, K2);
    // K2 is now the first target and has only 5 - 4.5 = 0.5 s since the new start, so it gets 0.5
    // and not the usual 0.9.
    EXPECT_EQ(p.zoomSegments[0].cameraPath[0].easeDuration, 0.5);
}

TEST(ReduceZoomAndCursor, ZoomSegmentSettersClampAndMarkTheSegment) {
    struct Row {
        const char* name;
        // The operation is built from an id, so the same row runs once on the real segment and
        // once on an id that does not exist.
        std::function<Op(Uuid)> op;
        std::function<void(const TimelineZoomSegment&)> check;
    };
    const Row rows[] = {
        {"region is kept on the frame with a 0.08 minimum",
         [](Uuid id) {
             // Position and size are corrected together. X rises to 0 and the width to 0.08; then
             // y comes back from 0.9 to 0.5, because a height of 0.5 has to end at the frame's
             // edge.
             return Op::UpdateZoomSegmentRegion{id, {-0.3, 0.9, 0.01, 0.5}};
         },
         [](const TimelineZoomSegment& s) {
             EXPECT_EQ(s.region, (TimelineNormalizedRect{0, 0.5, 0.08, 0.5}));
         }},
        {"an unreadable region never reaches the project",
         [](Uuid id) {
             return Op::UpdateZoomSegmentRegion{id, {nan, inf, nan, inf}};
         },
         [](const TimelineZoomSegment& s) {
             // Each component gets a finite value of its own: NaN gives the smallest width, 0.08,
             // and an infinite height is held at 4. With such a height the only place left for y
             // is 0.
             EXPECT_EQ(s.region, (TimelineNormalizedRect{0, 0, 0.08, 4}));
         }},
        {"interpolation",
         [](Uuid id) {
             return Op::UpdateZoomSegmentInterpolation{id, TimelineInterpolation::hold};
         },
         [](const TimelineZoomSegment& s) {
             EXPECT_EQ(s.interpolation, TimelineInterpolation::hold);
         }},
        {"manual centre beyond the frame, one coordinate absent",
         [](Uuid id) {
             return Op::SetZoomSegmentManualCenter{id, 1.7, std::nullopt};
         },
         [](const TimelineZoomSegment& s) {
             EXPECT_EQ(s.manualCenterX, 1.0);
             // The fixture starts with a Y of 0.4, so an empty result shows that an absent
             // coordinate clears the stored one and does not mean leave it alone.
             EXPECT_FALSE(s.manualCenterY);
         }},
        {"manual centre not finite gives 0, below 0 gives 0",
         [](Uuid id) {
             return Op::SetZoomSegmentManualCenter{id, inf, -0.2};
         },
         [](const TimelineZoomSegment& s) {
             // Infinity gives 0 and not the upper bound 1, unlike the 1.7 in the row above,
             // because values that are not finite are not clamped by their sign.
             EXPECT_EQ(s.manualCenterX, 0.0);
             EXPECT_EQ(s.manualCenterY, 0.0);
         }},
        {"ramp style",
         [](Uuid id) {
             return Op::SetZoomSegmentRampStyle{id, TimelineZoomRampStyle::pushIn};
         },
         [](const TimelineZoomSegment& s) {
             EXPECT_EQ(s.rampStyle, TimelineZoomRampStyle::pushIn);
         }},
        {"curve",
         [](Uuid id) {
             return Op::SetZoomSegmentCurve{id, TimelineZoomCurve::spring};
         },
         [](const TimelineZoomSegment& s) { EXPECT_EQ(s.curve, TimelineZoomCurve::spring); }},
        {"transition longer than half the segment",
         [](Uuid id) {
             return Op::SetZoomSegmentTransitionDuration{id, 3};
         },
         [](const TimelineZoomSegment& s) { EXPECT_EQ(s.transitionDurationOverride, 1.0); }},
        {"transition below 0.05 s",
         [](Uuid id) {
             return Op::SetZoomSegmentTransitionDuration{id, 0.01};
         },
         [](const TimelineZoomSegment& s) { EXPECT_EQ(s.transitionDurationOverride, 0.05); }},
        {"no transition clears the override",
         [](Uuid id) {
             return Op::SetZoomSegmentTransitionDuration{id, std::nullopt};
         },
         [](const TimelineZoomSegment& s) { EXPECT_FALSE(s.transitionDurationOverride); }},
        {"an unreadable transition clears the override",
         [](Uuid id) {
             return Op::SetZoomSegmentTransitionDuration{id, nan};
         },
         [](const TimelineZoomSegment& s) { EXPECT_FALSE(s.transitionDurationOverride); }},
        {"text clarity",
         [](Uuid id) {
             return Op::SetZoomSegmentTextClarity{id, true};
         },
         [](const TimelineZoomSegment& s) { EXPECT_TRUE(s.textClarityEnabled); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineProject p = emptyProject();
        // Starting values are set for the fields that some rows must clear; with empty ones those
        // rows would pass without the edit doing anything.
        TimelineZoomSegment s = zoomSegment(A, 2, 4);
        s.transitionDurationOverride = 0.3;
        s.manualCenterY = 0.4;
        p.zoomSegments = {s};
        ASSERT_TRUE(reduceEdit(p, r.op(A)));
        r.check(p.zoomSegments[0]);
        EXPECT_TRUE(isUserEdited(p.zoomSegments[0]));
        // Compared with an empty project, only the segment list differs. These setters therefore
        // neither select the segment nor reveal its hidden lane.
        EXPECT_EQ(changedFields(emptyProject(), p), Fields{"zoomSegments"});
        expectNoChange(p, r.op(absentID));
    }
    // A short segment still gets the 0.05 s floor; the same value again still reports a change.
    TimelineProject p = emptyProject();
    // Half of this 0.06 s segment is 0.03, below the 0.05 floor. The floor wins over the
    // half-length limit, so the two must be applied in that order.
    p.zoomSegments = {zoomSegment(A, 2, 2.06)};
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomSegmentTransitionDuration{A, 1}));
    EXPECT_EQ(p.zoomSegments[0].transitionDurationOverride, 0.05);
    EXPECT_TRUE(reduceEdit(p, Op::SetZoomSegmentTransitionDuration{A, 1}));
}

// Deleting a zoom segment can also shorten the project. The new length is set by what remains on
// the lanes and by an out point that lies before the old end.
TEST(ReduceZoomAndCursor, DeleteZoomSegmentShortensTheProjectAndTheSelection) {
    auto project = [] {
        TimelineProject p = emptyProject(20);
        p.sourceDuration = 30;
        // Two segments carry id B, and a delete has to take both. After that the last thing left
        // on the timeline is A, ending at 6.
        p.zoomSegments = {zoomSegment(A, 2, 6), zoomSegment(B, 15, 20), zoomSegment(B, 16, 18)};
        p.selectedZoomSegmentID = B;
        p.selectedPunch3DSegmentID = fixtureID(40);
        p.selectedTimelineItems = {TimelineSelectionItem::zoomSegment(B),
                                   TimelineSelectionItem::zoomSegment(A)};
        return p;
    };
    TimelineProject p = project();
    ASSERT_TRUE(reduceEdit(p, Op::DeleteZoomSegment{B}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}}));
    EXPECT_FALSE(p.selectedZoomSegmentID);
    // Deleting the selected zoom segment clears the punch selection too. Further down, deleting a
    // segment that is not selected leaves both selections as they were.
    EXPECT_FALSE(p.selectedPunch3DSegmentID);
    // From the multi-selection only the deleted id is taken out; the entry for A remains.
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{TimelineSelectionItem::zoomSegment(A)});
    // The out point sat at the end and follows the shortened project.
    EXPECT_EQ(p.duration, 6);
    EXPECT_EQ(p.outPoint, 6);

    // An out point before the end stays; so does the project length it holds up.
    p = project();
    // This out point lies before the old end of 20, so it does not follow the project. The length
    // becomes the later of A's end and the out point, 12.
    p.outPoint = 12;
    ASSERT_TRUE(reduceEdit(p, Op::DeleteZoomSegment{B}));
    EXPECT_EQ(p.duration, 12);
    EXPECT_EQ(p.outPoint, 12);

    // Deleting another segment leaves the selection alone.
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::DeleteZoomSegment{A}));
    EXPECT_EQ(p.selectedZoomSegmentID, B);
    EXPECT_EQ(p.selectedPunch3DSegmentID, fixtureID(40));

    expectNoChange(project(), Op::DeleteZoomSegment{absentID});
}

// Most of the source's fields are given values of their own first, so the checks can tell what is
// copied, such as framing, ramp, curve and path, from what is written anew, such as id, source,
// confidence and provenance.
TEST(ReduceZoomAndCursor, DuplicateZoomSegmentPlacesAManualCopyAfterTheSource) {
    TimelineProject p = emptyProject();
    TimelineZoomSegment s = zoomSegment(A, 1, 3);
    s.generationProvenance = TimelineZoomGenerationProvenance{TimelineZoomGenerationKind::automatic,
                                                              2, "typing", "k", false};
    s.manualCenterX = 0.3;
    s.manualCenterY = 0.6;
    s.rampStyle = TimelineZoomRampStyle::pushIn;
    s.curve = TimelineZoomCurve::gentle;
    s.transitionDurationOverride = 0.7;
    s.textClarityEnabled = true;
    s.cameraPath = {cameraTarget(K1, 2, 0.4)};
    // The next segment starts at 4.5, which leaves less room than the 2 s that the source is long.
    p.zoomSegments = {s, zoomSegment(B, 4.5, 6)};
    p.selectedPunch3DSegmentID = fixtureID(40);

    ASSERT_TRUE(reduceEdit(p, Op::DuplicateZoomSegment{A}));
    ASSERT_EQ(p.zoomSegments.size(), 3u);
    // The gap after the source is 1.5 s long: the copy is cut to it.
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{1, 3}, {3, 4.5}, {4.5, 6}}));
    // The copy sorts between its source and B, hence index 1.
    const TimelineZoomSegment& copy = p.zoomSegments[1];
    EXPECT_EQ(p.selectedZoomSegmentID, copy.id);
    // A duplicate leaves the punch selection standing, whereas adding a zoom segment clears it.
    EXPECT_EQ(p.selectedPunch3DSegmentID, fixtureID(40));
    EXPECT_NE(copy.id, A);
    EXPECT_EQ(copy.source, "manual");
    EXPECT_EQ(copy.confidence, 1.0f);
    // The automatic provenance is not carried over: its count, intent and key are empty in the
    // copy, and the copy is marked as edited.
    EXPECT_EQ(copy.generationProvenance,
              (TimelineZoomGenerationProvenance{TimelineZoomGenerationKind::manual, std::nullopt,
                                                std::nullopt, std::nullopt, true}));
    EXPECT_EQ(copy.region, s.region);
    EXPECT_EQ(copy.manualCenterX, 0.3);
    EXPECT_EQ(copy.manualCenterY, 0.6);
    EXPECT_EQ(copy.rampStyle, TimelineZoomRampStyle::pushIn);
    EXPECT_EQ(copy.curve, TimelineZoomCurve::gentle);
    EXPECT_EQ(copy.transitionDurationOverride, 0.7);
    EXPECT_TRUE(copy.textClarityEnabled);
    ASSERT_EQ(copy.cameraPath.size(), 1u);
    EXPECT_NE(copy.cameraPath[0].id, K1);
    // The target keeps its distance from the segment's start: 2 is 1 s after 1, so the copy's
    // target is 1 s after 3. It also gets an id of its own, so that an edit naming K1 cannot mean
    // two keyframes.
    EXPECT_EQ(copy.cameraPath[0].t, 4);
    EXPECT_EQ(copy.cameraPath[0].easeDuration, 0.4);
    // The source is untouched.
    EXPECT_EQ(p.zoomSegments[0], s);

    expectNoChange(p, Op::DuplicateZoomSegment{absentID});
    TimelineProject full = emptyProject();
    // The only segment fills the timeline, so there is no gap for a copy and the edit is refused
    // rather than overlapping.
    full.zoomSegments = {zoomSegment(A, 0, 10)};
    expectNoChange(full, Op::DuplicateZoomSegment{A});
}

TEST(ReduceZoomAndCursor, SplitZoomSegmentSelectsTheRightPart) {
    TimelineProject p = emptyProject();
    p.zoomSegments = {zoomSegment(A, 2, 6)};
    ASSERT_TRUE(reduceEdit(p, Op::SplitZoomSegment{A, 4}));
    // The left part keeps id A, and the later calls rely on that when they name A again.
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 4}, {4, 6}}));
    EXPECT_EQ(p.selectedZoomSegmentID, p.zoomSegments[1].id);
    // A now runs from 2 to 4, so cutting at 2.05 would leave a left part of 0.05 s. Such a split
    // is refused.
    expectNoChange(p, Op::SplitZoomSegment{A, 2.05});
    expectNoChange(p, Op::SplitZoomSegment{absentID, 3});
}

// ---- The single-kind select rule --------------------------------------------------------------

TEST(ReduceZoomAndCursor, SelectingOneKindClearsTheOthersButTransitionsAndVisualAssets) {
    using Field = std::optional<Uuid> TimelineProject::*;
    // The selection fields a select operation must empty, apart from the one it sets. They are
    // member pointers, so one loop can fill them and another can check them. The clip transition
    // and visual asset selections are left out because they must survive.
    const std::vector<Field> cleared = {&TimelineProject::selectedClipID,
                                        &TimelineProject::selectedZoomKeyframeID,
                                        &TimelineProject::selectedZoomSegmentID,
                                        &TimelineProject::selectedPunch3DSegmentID,
                                        &TimelineProject::selectedAnnotationID,
                                        &TimelineProject::selectedSubtitleSegmentID,
                                        &TimelineProject::selectedAutoEditSuggestionID,
                                        &TimelineProject::selectedRedactionDetectionID,
                                        &TimelineProject::selectedTextReplacementOverlayID,
                                        &TimelineProject::selectedWebcamLayoutSegmentID,
                                        &TimelineProject::selectedCursorVisibilitySegmentID};
    struct Row {
        const char* name;
        // The field that this row's operation writes; the loop below skips it when checking what
        // was cleared.
        Field field;
        std::function<Op(std::optional<Uuid>)> op;
    };
    const Row rows[] = {
        {"zoom segment", &TimelineProject::selectedZoomSegmentID,
         [](std::optional<Uuid> v) { return Op::SelectZoomSegment{v}; }},
        {"punch", &TimelineProject::selectedPunch3DSegmentID,
         [](std::optional<Uuid> v) { return Op::SelectPunch3DSegment{v}; }},
        {"zoom keyframe", &TimelineProject::selectedZoomKeyframeID,
         [](std::optional<Uuid> v) { return Op::SelectZoomKeyframe{v}; }},
        {"cursor visibility", &TimelineProject::selectedCursorVisibilitySegmentID,
         [](std::optional<Uuid> v) { return Op::SelectCursorVisibilitySegment{v}; }},
    };
    // Fills every listed field and the ones that must survive, so a field that ends up empty was
    // emptied by the edit.
    auto everythingSelected = [&] {
        TimelineProject p = emptyProject();
        for (Field f : cleared) p.*f = fixtureID(70);
        p.selectedClipTransitionID = fixtureID(71);
        p.selectedVisualAssetID = fixtureID(72);
        p.selectedIDEEventSignature = "2.000|selection";
        p.selectedTimelineItems = {TimelineSelectionItem::clip(fixtureID(70))};
        return p;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The id is not looked up.
        TimelineProject p = everythingSelected();
        // Selecting reports false even though many fields change here. A caller cannot learn from
        // the result that the selection moved.
        EXPECT_FALSE(reduceEdit(p, r.op(absentID)));
        EXPECT_EQ(p.*r.field, absentID);
        for (Field f : cleared) {
            if (f != r.field) {
                EXPECT_FALSE(p.*f);
            }
        }
        EXPECT_EQ(p.selectedClipTransitionID, fixtureID(71));
        EXPECT_EQ(p.selectedVisualAssetID, fixtureID(72));
        // The event selection is text and not an id, so it is not in the list above and is checked
        // on its own.
        EXPECT_FALSE(p.selectedIDEEventSignature);
        // The multi-selection is the store's to bring in line.
        EXPECT_EQ(p.selectedTimelineItems, everythingSelected().selectedTimelineItems);

        // Nothing selected clears only the case's own field.
        p = everythingSelected();
        EXPECT_FALSE(reduceEdit(p, r.op(std::nullopt)));
        EXPECT_FALSE(p.*r.field);
        // Compared with a fresh, fully selected project, exactly one field differs. Clearing a
        // selection must not clear the other kinds as choosing an id does.
        EXPECT_EQ(changedFields(everythingSelected(), p).size(), 1u);
    }
}

// ---- Camera keyframes -------------------------------------------------------------------------

TEST(ReduceZoomAndCursor, AddCameraKeyframeFramesWhatTheCameraShows) {
    struct Row {
        const char* name;
        std::vector<TimelineZoomCameraPathTarget> path;
        double t;
        std::optional<std::pair<double, double>> expected;  // time and ease of the new keyframe
    };
    // The segment runs from 2 to 6. The new keyframe's time is held inside it, and its ease is 0.9
    // or the time since the previous keyframe or the segment's start, whichever is shorter. So 2.5
    // gives 0.5, and 1 lands on 2 with an ease of 0. In the last row the path is listed out of
    // order on purpose: the ease runs from 4.5 and gives 0.5, while 4 would give 0.9.
    const Row rows[] = {
        {"well after the start", {}, 3, {{3, 0.9}}},
        {"close to the start", {}, 2.5, {{2.5, 0.5}}},
        {"before the segment lands on its start", {}, 1, {{2, 0}}},
        {"after the segment lands on its end", {}, 8, {{6, 0.9}}},
        {"an unreadable time lands on the start", {}, nan, {{2, 0}}},
        {"within 10 ms of a keyframe", {cameraTarget(K1, 3, 0.9)}, 3.005, std::nullopt},
        {"just past 10 ms", {cameraTarget(K1, 3, 0.9)}, 3.02, {{3.02, 0.02}}},
        {"eased from the latest earlier keyframe",
         {cameraTarget(K2, 4.5, 0.9), cameraTarget(K1, 4, 0.9)},
         5,
         {{5, 0.5}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineProject p = emptyProject();
        // This local segment stays as it was before the edit, which the region check below depends
        // on.
        TimelineZoomSegment s = zoomSegment(A, 2, 6);
        s.cameraPath = r.path;
        p.zoomSegments = {s};
        const Op op = Op::AddZoomCameraKeyframe{A, r.t};
        if (!r.expected) {
            expectNoChange(p, op);
            continue;
        }
        ASSERT_TRUE(reduceEdit(p, op));
        const TimelineZoomSegment& edited = p.zoomSegments[0];
        ASSERT_EQ(edited.cameraPath.size(), r.path.size() + 1);
        const TimelineZoomCameraPathTarget* added = nullptr;
        // The new keyframe is not selected or returned, so it is found as the one whose id is
        // neither of those the rows use.
        for (const auto& k : edited.cameraPath)
            if (k.id != K1 && k.id != K2) added = &k;
        ASSERT_NE(added, nullptr);
        EXPECT_NEAR(added->t, r.expected->first, 1e-12);
        ASSERT_TRUE(added->easeDuration);
        EXPECT_NEAR(*added->easeDuration, r.expected->second, 1e-9);
        EXPECT_EQ(added->curve, TimelineZoomCurve::smooth);
        // The region is compared with what the camera shows for the old segment, without the new
        // keyframe. Using the edited segment would let the keyframe confirm itself.
        EXPECT_EQ(added->region, zoomSegmentCameraRegion(s, p, added->t));
        // The path must end up in time order even where the row gave it out of order.
        EXPECT_TRUE(std::is_sorted(edited.cameraPath.begin(), edited.cameraPath.end(),
                                   [](const auto& a, const auto& b) { return a.t < b.t; }));
        EXPECT_TRUE(isUserEdited(edited));
    }
    expectNoChange(emptyProject(), Op::AddZoomCameraKeyframe{absentID, 3});
}

TEST(ReduceZoomAndCursor, AddedCameraKeyframeKeepsThePictureAsItWas) {
    // Between two keyframes the new one takes the region the camera passes through there.
    TimelineProject p = emptyProject();
    // The second keyframe at 5 has a linear ease of 2 s, so the camera travels from 3 to 5. At 4
    // it is halfway between origins 0 and 0.5, which gives 0.25.
    TimelineZoomSegment s = zoomSegment(A, 2, 6);
    s.cameraPath = {
        TimelineZoomCameraPathTarget{K1, 3, {0, 0, 0.5, 0.5}, 0, std::nullopt},
        TimelineZoomCameraPathTarget{K2, 5, {0.5, 0.5, 0.5, 0.5}, 2, TimelineZoomCurve::linear}};
    p.zoomSegments = {s};
    ASSERT_TRUE(reduceEdit(p, Op::AddZoomCameraKeyframe{A, 4}));
    EXPECT_EQ(p.zoomSegments[0].cameraPath[1].region,
              (TimelineNormalizedRect{0.25, 0.25, 0.5, 0.5}));
    // The later keyframe's ease is not re-clamped by the add.
    EXPECT_EQ(p.zoomSegments[0].cameraPath[2].easeDuration, 2);
}

// Each edit starts from keyframes at 4 and 5 in a segment from 2 to 6. The ease limit is the time
// since the previous keyframe, or since the segment's start for the first one.
TEST(ReduceZoomAndCursor, CameraKeyframeEditsKeepEasesWithinTheirGaps) {
    auto project = [] {
        TimelineProject p = emptyProject();
        TimelineZoomSegment s = zoomSegment(A, 2, 6);
        s.cameraPath = {cameraTarget(K1, 4, 0.9), cameraTarget(K2, 5, 0.9)};
        p.zoomSegments = {s};
        return p;
    };
    // Returns a copy of the path, so it has to be called again after each edit to see the new
    // state.
    auto path = [](const TimelineProject& p) { return p.zoomSegments[0].cameraPath; };

    // Moving the keyframe at 5 to 2.5 puts it first; both eases are cut to their gaps.
    TimelineProject p = project();
    ASSERT_TRUE(reduceEdit(p, Op::MoveZoomCameraKeyframe{A, K2, 2.5}));
    ASSERT_EQ(path(p).size(), 2u);
    EXPECT_EQ(path(p)[0].id, K2);
    EXPECT_EQ(path(p)[0].t, 2.5);
    // K2 is now first and lies 0.5 s after the segment's start, so its ease drops from 0.9 to 0.5.
    // K1 at 4 has 1.5 s since 2.5 and keeps 0.9.
    EXPECT_EQ(path(p)[0].easeDuration, 0.5);
    EXPECT_EQ(path(p)[1].easeDuration, 0.9);
    EXPECT_TRUE(isUserEdited(p.zoomSegments[0]));
    // Moves stay inside the segment.
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::MoveZoomCameraKeyframe{A, K1, -4}));
    EXPECT_EQ(path(p)[0].t, 2);
    // Held at the segment's start, the keyframe has no time to ease in, so the limit is 0.
    EXPECT_EQ(path(p)[0].easeDuration, 0);
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::MoveZoomCameraKeyframe{A, K1, 40}));
    // K1 passes K2 on its way to 6 and the path is sorted again, so it is now at index 1 with 1 s
    // since K2.
    EXPECT_EQ(path(p)[1].t, 6);
    EXPECT_EQ(path(p)[1].easeDuration, 0.9);

    // An ease is floored at 0 and cut to the time since the previous keyframe.
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomCameraKeyframeEase{A, K2, -1}));
    EXPECT_EQ(path(p)[1].easeDuration, 0);
    p = project();
    // With K2 at 5.2 the gap since K1 at 4 is 1.2 s, so the requested 5 is cut to 1.2. The 0.9
    // used for new keyframes is not an upper limit here.
    p.zoomSegments.update(0, [](auto& s) { s.cameraPath[1].t = 5.2; });
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomCameraKeyframeEase{A, K2, 5}));
    EXPECT_NEAR(*path(p)[1].easeDuration, 1.2, 1e-12);
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomCameraKeyframeEase{A, K2, nan}));
    // An ease that is not a number counts as 0; it does not keep the old 0.9.
    EXPECT_EQ(path(p)[1].easeDuration, 0);

    // Deleting keeps the next keyframe's ease; it never grows into the longer gap.
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::DeleteZoomCameraKeyframe{A, K1}));
    ASSERT_EQ(path(p).size(), 1u);
    // K2 now has 3 s since the segment's start, but its ease stays at 0.9.
    EXPECT_EQ(path(p)[0].easeDuration, 0.9);
    EXPECT_TRUE(isUserEdited(p.zoomSegments[0]));

    // Region and curve.
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::UpdateZoomCameraKeyframeRegion{A, K1, {0.2, 0.2, 0.01, 0.5}}));
    // The width is raised to 0.08 as for a segment's region, while the parts that already fit stay
    // as sent.
    EXPECT_EQ(path(p)[0].region, (TimelineNormalizedRect{0.2, 0.2, 0.08, 0.5}));
    ASSERT_TRUE(reduceEdit(p, Op::UpdateZoomCameraKeyframeRegion{A, K1, {-0.3, 0.2, 0.5, 0.5}}));
    EXPECT_EQ(path(p)[0].region, (TimelineNormalizedRect{0, 0.2, 0.5, 0.5}));
    ASSERT_TRUE(reduceEdit(p, Op::SetZoomCameraKeyframeCurve{A, K1, TimelineZoomCurve::snappy}));
    EXPECT_EQ(path(p)[0].curve, TimelineZoomCurve::snappy);

    // A segment or keyframe that does not exist changes nothing.
    for (const Op& op :
         {Op(Op::MoveZoomCameraKeyframe{A, absentID, 3}),
          Op(Op::MoveZoomCameraKeyframe{absentID, K1, 3}),
          Op(Op::UpdateZoomCameraKeyframeRegion{A, absentID, {0, 0, 1, 1}}),
          Op(Op::SetZoomCameraKeyframeEase{A, absentID, 1}),
          Op(Op::SetZoomCameraKeyframeCurve{absentID, K1, TimelineZoomCurve::linear}),
          Op(Op::DeleteZoomCameraKeyframe{A, absentID}),
          Op(Op::DeleteZoomCameraKeyframe{absentID, K1})}) {
        SCOPED_TRACE(op.caseName());
        // Each refused edit gets its own new project. The rows cover both a missing keyframe in a
        // real segment and a missing segment with a known keyframe id.
        expectNoChange(project(), op);
    }
}

// ---- 3D punch segments ------------------------------------------------------------------------

TEST(ReduceZoomAndCursor, AddPunchSpansTwoSecondsWhereTheTimelineAllows) {
    struct Row {
        double duration, at;
        std::pair<double, double> expected;
    };
    // The window reaches 1 s to each side and is cut at the timeline's ends, not shifted as for a
    // zoom segment. At 0.2 it becomes 0 to 1.2, and at 9.9 it becomes 8.9 to 10. NaN counts as 0
    // and so gives 0 to 1.
    const Row rows[] = {{10, 5, {4, 6}},      {10, 0.2, {0, 1.2}},      {10, 9.9, {8.9, 10}},
                        {0.4, 0.1, {0, 0.4}}, {1.5, 1.45, {0.45, 1.5}}, {10, nan, {0, 1}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at);
        TimelineProject p = emptyProject(r.duration);
        // The existing punch covers the whole timeline in every row. Unlike an added zoom segment,
        // a punch does not look for a free gap.
        p.punch3DSegments = {punchSegment(A, 0, 10)};
        p.selectedZoomSegmentID = B;
        ASSERT_TRUE(reduceEdit(p, Op::AddPunch3DSegment{r.at, TimelinePunch3DStyle::tiltRight}));
        // A new punch overlapping an existing one is still added.
        ASSERT_EQ(p.punch3DSegments.size(), 2u);
        const auto added = findByID(p.punch3DSegments, *p.selectedPunch3DSegmentID);
        ASSERT_TRUE(added);
        EXPECT_NEAR(added->start, r.expected.first, 1e-12);
        EXPECT_NEAR(added->end, r.expected.second, 1e-12);
        EXPECT_EQ(added->style, TimelinePunch3DStyle::tiltRight);
        EXPECT_EQ(added->intensity, 0.6);
        EXPECT_EQ(added->entryDuration, 0.4);
        EXPECT_EQ(added->exitDuration, 0.4);
        EXPECT_EQ(added->perspective, 1500);
        EXPECT_EQ(added->lateralOffset, 0);
        EXPECT_EQ(added->interpolation, TimelineInterpolation::easeInOut);
        // Adding a punch leaves the zoom selection in place, while adding a zoom segment clears
        // the punch selection.
        EXPECT_EQ(p.selectedZoomSegmentID, B);
        EXPECT_TRUE(p.tracks[2].isVisible);
        EXPECT_EQ(fixtures::unsortedLanes(p), Fields{});
    }
}

// Follows one lane through three edits, each starting from the result of the one before, so their
// order matters.
TEST(ReduceZoomAndCursor, PunchRangeEditKeepsSixTenthsAndShrinksTheRamps) {
    TimelineProject p = emptyProject();
    p.punch3DSegments = {punchSegment(A, 1, 3), punchSegment(B, 5, 7)};
    ASSERT_TRUE(reduceEdit(p, Op::SetPunch3DSegmentRange{B, 5, 5.6, Mode::trimEnd}));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{1, 3}, {5, 5.6}}));
    // The ramps of 0.4 and 0.4 need 0.8 s, but the trimmed segment has 0.6 s. Both shrink to 0.3,
    // so together they just fill it.
    EXPECT_NEAR(p.punch3DSegments[1].entryDuration, 0.3, 1e-12);
    EXPECT_NEAR(p.punch3DSegments[1].exitDuration, 0.3, 1e-12);
    // Widened to 0.6 s, and a move stops at the previous neighbour's end.
    ASSERT_TRUE(reduceEdit(p, Op::SetPunch3DSegmentRange{B, 2.5, 2.6, Mode::move}));
    // The 0.1 s request first grows to 2.5 to 3.1 and then shifts right by 0.5, since A ends at 3.
    // The length of 0.6 is kept in the shift.
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{1, 3}, {3, 3.6}}));
    // Ramps that fit are left alone.
    ASSERT_TRUE(reduceEdit(p, Op::SetPunch3DSegmentRange{A, 0, 3, Mode::trimStart}));
    // A is now 3 s long and its ramps need only 0.8 s, so the edit has nothing to shrink.
    EXPECT_EQ(p.punch3DSegments[0].entryDuration, 0.4);
    expectNoChange(p, Op::SetPunch3DSegmentRange{absentID, 0, 3, Mode::move});
}

// Each row runs on a segment from 2 to 4 with ramps of 0.4, the numbers behind the ramp limits
// below.
TEST(ReduceZoomAndCursor, PunchSettersClampTheirValues) {
    struct Row {
        const char* name;
        std::function<Op(Uuid)> op;
        std::function<void(const TimelinePunch3DSegment&)> check;
    };
    using S = const TimelinePunch3DSegment&;
    const Row rows[] = {
        {"style",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentStyle{id, TimelinePunch3DStyle::parallax};
         },
         [](S s) { EXPECT_EQ(s.style, TimelinePunch3DStyle::parallax); }},
        {"intensity above 1",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentIntensity{id, 1.5};
         },
         [](S s) { EXPECT_EQ(s.intensity, 1); }},
        {"intensity below 0",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentIntensity{id, -0.2};
         },
         [](S s) { EXPECT_EQ(s.intensity, 0); }},
        {"intensity infinite",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentIntensity{id, inf};
         },
         [](S s) { EXPECT_EQ(s.intensity, 0); }},
        {"entry longer than the segment leaves room for the exit",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentEntryDuration{id, 5};
         },
         [](S s) { EXPECT_DOUBLE_EQ(s.entryDuration, 1.6); }},
        {"entry below 0",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentEntryDuration{id, -1};
         },
         [](S s) { EXPECT_EQ(s.entryDuration, 0); }},
        {"entry not a number",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentEntryDuration{id, nan};
         },
         [](S s) { EXPECT_EQ(s.entryDuration, 0); }},
        {"exit",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentExitDuration{id, inf};
         },
         [](S s) { EXPECT_DOUBLE_EQ(s.exitDuration, 1.6); }},
        {"perspective below 400",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentPerspective{id, 100};
         },
         [](S s) { EXPECT_EQ(s.perspective, 400); }},
        {"perspective above 4000",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentPerspective{id, 9000};
         },
         [](S s) { EXPECT_EQ(s.perspective, 4000); }},
        {"perspective not a number",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentPerspective{id, nan};
         },
         [](S s) { EXPECT_EQ(s.perspective, 400); }},
        {"lateral offset",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentLateralOffset{id, 1};
         },
         [](S s) { EXPECT_EQ(s.lateralOffset, 0.25); }},
        {"lateral offset not a number",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentLateralOffset{id, nan};
         },
         [](S s) { EXPECT_EQ(s.lateralOffset, 0); }},
        {"interpolation",
         [](Uuid id) {
             return Op::UpdatePunch3DSegmentInterpolation{id, TimelineInterpolation::linear};
         },
         [](S s) { EXPECT_EQ(s.interpolation, TimelineInterpolation::linear); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineProject p = emptyProject();
        // B starts before A but stands second. The lane is out of order on purpose, so that a
        // setter that sorted it would be noticed.
        p.punch3DSegments = {punchSegment(A, 2, 4), punchSegment(B, 1, 1.5)};
        ASSERT_TRUE(reduceEdit(p, r.op(A)));
        r.check(p.punch3DSegments[0]);
        // Punch setters neither re-sort nor select.
        EXPECT_EQ(p.punch3DSegments[1].id, B);
        // Only the segment list differs from an empty project: the hidden punch lane stays hidden
        // and no selection is made.
        EXPECT_EQ(changedFields(emptyProject(), p), Fields{"punch3DSegments"});
        expectNoChange(p, r.op(absentID));
    }
}

TEST(ReduceZoomAndCursor, PunchDeleteAndDuplicate) {
    TimelineProject p = emptyProject();
    // The lane begins out of order. The delete that matches nothing must leave it so, while the
    // duplicate after it sorts it.
    p.punch3DSegments = {punchSegment(A, 8, 10), punchSegment(B, 2, 3)};
    p.selectedPunch3DSegmentID = B;

    // A delete of nothing still reports a change and leaves the lane as it was.
    const TimelineProject before = p;
    EXPECT_TRUE(reduceEdit(p, Op::DeletePunch3DSegment{absentID}));
    EXPECT_EQ(changedFields(before, p), Fields{});

    // A copy starts at the source's end and stops at the timeline's end.
    ASSERT_TRUE(reduceEdit(p, Op::DuplicatePunch3DSegment{A}));
    ASSERT_EQ(p.punch3DSegments.size(), 3u);
    // After sorting, B is at 2, A at 8 and the copy at 10, so the copy is last.
    const TimelinePunch3DSegment& copy = p.punch3DSegments[2];
    EXPECT_EQ(p.selectedPunch3DSegmentID, copy.id);
    // The source already ends at the timeline's end, so the copy is empty, 10 to 10, and is still
    // added. A zoom segment without room for a copy is refused instead.
    EXPECT_EQ(std::make_pair(copy.start, copy.end), std::make_pair(10.0, 10.0));
    // The copy may overlap what follows the source.
    ASSERT_TRUE(reduceEdit(p, Op::DuplicatePunch3DSegment{B}));
    const auto copyOfB = findByID(p.punch3DSegments, *p.selectedPunch3DSegmentID);
    ASSERT_TRUE(copyOfB);
    // B is 1 s long and its copy takes 3 to 4 in full. It is found through the selection, because
    // its index depends on the sorting.
    EXPECT_EQ(std::make_pair(copyOfB->start, copyOfB->end), std::make_pair(3.0, 4.0));
    EXPECT_EQ(copyOfB->intensity, 0.6);
    EXPECT_EQ(fixtures::unsortedLanes(p), Fields{});
    expectNoChange(p, Op::DuplicatePunch3DSegment{absentID});

    ASSERT_TRUE(reduceEdit(p, Op::DeletePunch3DSegment{*p.selectedPunch3DSegmentID}));
    EXPECT_FALSE(p.selectedPunch3DSegmentID);
    // Four punches were on the lane, and only the selected copy of B goes.
    EXPECT_EQ(p.punch3DSegments.size(), 3u);
}

// ---- Zoom keyframes ---------------------------------------------------------------------------

TEST(ReduceZoomAndCursor, ZoomKeyframes) {
    TimelineProject p = emptyProject();
    // A zoom segment is selected beforehand to show that adding a keyframe leaves that selection
    // alone.
    p.selectedZoomSegmentID = B;

    ASSERT_TRUE(reduceEdit(p, Op::AddZoomKeyframe{-3}));
    ASSERT_EQ(p.zoomKeyframes.size(), 1u);
    TimelineZoomKeyframe first = p.zoomKeyframes[0];
    // A time before the timeline is held at 0.
    EXPECT_EQ(first.t, 0);
    EXPECT_EQ(first.source, "manual");
    EXPECT_EQ(first.confidence, 1.0f);
    EXPECT_EQ(first.region, (TimelineNormalizedRect{0, 0, 1, 1}));
    EXPECT_EQ(first.interpolation, TimelineInterpolation::easeInOut);
    EXPECT_EQ(p.selectedZoomKeyframeID, first.id);
    EXPECT_EQ(p.selectedZoomSegmentID, B);

    // Duplicates land 4.5 s later, at most at the end.
    ASSERT_TRUE(reduceEdit(p, Op::MoveZoomKeyframe{first.id, 2}));
    // The hold interpolation differs from what a new keyframe gets, so the duplicate can be seen
    // to copy it.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateZoomInterpolation{first.id, TimelineInterpolation::hold}));
    ASSERT_TRUE(reduceEdit(p, Op::DuplicateZoomKeyframe{first.id}));
    // 2 + 4.5 is 6.5, which is inside the 10 s timeline, so the copy is not held back.
    EXPECT_EQ(fixtures::times(p.zoomKeyframes), (std::vector<double>{2, 6.5}));
    EXPECT_EQ(p.selectedZoomKeyframeID, p.zoomKeyframes[1].id);
    EXPECT_EQ(p.zoomKeyframes[1].interpolation, TimelineInterpolation::hold);
    ASSERT_TRUE(reduceEdit(p, Op::MoveZoomKeyframe{first.id, 9}));
    // The first keyframe moves past its copy, and the lane is sorted by time again. From here on,
    // index 0 is the copy at 6.5.
    EXPECT_EQ(fixtures::times(p.zoomKeyframes), (std::vector<double>{6.5, 9}));
    ASSERT_TRUE(reduceEdit(p, Op::DuplicateZoomKeyframe{first.id}));
    // 9 + 4.5 would be 13.5, so the new copy stops at the end, 10.
    EXPECT_EQ(fixtures::times(p.zoomKeyframes), (std::vector<double>{6.5, 9, 10}));

    // A move past the end stores the end and keeps source and confidence.
    p.zoomKeyframes[0].source = "auto";
    p.zoomKeyframes[0].confidence = 0.25f;
    const Uuid autoID = p.zoomKeyframes[0].id;
    ASSERT_TRUE(reduceEdit(p, Op::MoveZoomKeyframe{autoID, 50}));
    const TimelineZoomKeyframe* moved = findByID(p.zoomKeyframes, autoID);
    // Another keyframe already stands at 10. Two keyframes may share a time, so the move is not
    // refused or nudged.
    EXPECT_EQ(moved->t, 10);
    EXPECT_EQ(moved->source, "auto");
    EXPECT_EQ(moved->confidence, 0.25f);

    // Each region component on its own: no minimum size, may reach past the frame.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateZoomKeyframeRegion{autoID, {0.9, 0.1, 0.5, 0.5}}));
    EXPECT_EQ(moved->region, (TimelineNormalizedRect{0.9, 0.1, 0.5, 0.5}));
    // Each component is held between 0 and 1 by itself: 2 becomes 1 and -1 becomes 0, while
    // infinity and NaN both give 0. A width and height of 0 are stored, as no minimum applies to
    // keyframes.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateZoomKeyframeRegion{autoID, {2, inf, -1, nan}}));
    EXPECT_EQ(moved->region, (TimelineNormalizedRect{1, 0, 0, 0}));

    // Deletes report a change even when nothing matched.
    const TimelineProject before = p;
    EXPECT_TRUE(reduceEdit(p, Op::DeleteZoomKeyframe{absentID}));
    EXPECT_EQ(changedFields(before, p), Fields{});
    // The id is copied first, since the delete empties the field it is read from.
    const Uuid selected = *p.selectedZoomKeyframeID;
    ASSERT_TRUE(reduceEdit(p, Op::DeleteZoomKeyframe{selected}));
    EXPECT_FALSE(p.selectedZoomKeyframeID);
    EXPECT_EQ(p.zoomKeyframes.size(), 2u);

    // Unlike the delete above, these edits report false when the keyframe does not exist.
    for (const Op& op : {Op(Op::MoveZoomKeyframe{absentID, 1}),
                         Op(Op::UpdateZoomKeyframeRegion{absentID, {0, 0, 1, 1}}),
                         Op(Op::UpdateZoomInterpolation{absentID, TimelineInterpolation::hold}),
                         Op(Op::DuplicateZoomKeyframe{absentID})}) {
        SCOPED_TRACE(op.caseName());
        expectNoChange(p, op);
    }
}

// ---- Cursor and zoom settings -----------------------------------------------------------------

TEST(ReduceZoomAndCursor, ZoomSettingsKeepTheTransitionWithinRange) {
    // The range is 0.05 to 1.5. Infinite values go to the bound on their side, but NaN has no side
    // and gives 0.45.
    const std::pair<double, double> rows[] = {{0.01, 0.05}, {3, 1.5},   {0.45, 0.45},
                                              {nan, 0.45},  {inf, 1.5}, {-inf, 0.05}};
    for (const auto& [value, expected] : rows) {
        SCOPED_TRACE(value);
        TimelineProject p = emptyProject();
        // The stored value is neither a bound nor 0.45, so the NaN row shows that the old setting
        // is not kept.
        p.zoomSettings.transitionDuration = 0.7;
        ASSERT_TRUE(reduceEdit(p, Op::SetZoomSettings{TimelineZoomSettings{value}}));
        EXPECT_EQ(p.zoomSettings.transitionDuration, expected);
    }
}

TEST(ReduceZoomAndCursor, CursorSettingsAreHeldInsideWhatCanBeDrawn) {
    TimelineProject p = emptyProject();
    TimelineCursorSettings settings;
    // These three lie outside their ranges: 9 comes down to 4, -4 goes up to 1 and 0.2 goes up to
    // 0.6. The sound name is stored as sent, without a check of its form.
    settings.cursorScale = 9;
    settings.ringRadius = -4;
    settings.clickPressScale = 0.2;
    settings.clickSoundID = "any-shape-of-name";
    ASSERT_TRUE(reduceEdit(p, Op::SetCursorSettings{settings}));
    // Held inside what can be drawn; the rest as sent.
    TimelineCursorSettings held = settings;
    held.cursorScale = 4;
    held.ringRadius = 1;
    held.clickPressScale = 0.6;
    EXPECT_EQ(p.cursorSettings, held);
    // The same settings again still report a change.
    EXPECT_TRUE(reduceEdit(p, Op::SetCursorSettings{settings}));

    // The local settings still hold the first, unclamped values, with unreadable ones added, so
    // the second edit has to clamp again and also replace what is not finite.
    settings.cursorSmoothingAmount = nan;
    settings.idleTimeout = inf;
    settings.ringColor.g = nan;
    ASSERT_TRUE(reduceEdit(p, Op::SetCursorSettings{settings}));
    const TimelineCursorSettings& fallback = TimelineCursorSettings::defaultValue();
    // NaN falls back to the default for this setting, while the infinite timeout goes to its upper
    // limit of 10.
    EXPECT_EQ(p.cursorSettings.cursorSmoothingAmount, fallback.cursorSmoothingAmount);
    EXPECT_EQ(p.cursorSettings.idleTimeout, 10);  // an infinite wait is the longest one
    EXPECT_TRUE(std::isfinite(p.cursorSettings.ringColor.g));
    // Only the unreadable colour component is replaced; red keeps the value that was sent.
    EXPECT_EQ(p.cursorSettings.ringColor.r, settings.ringColor.r);
    EXPECT_EQ(p.cursorSettings.cursorScale, 4);
}

// ---- Cursor visibility segments ---------------------------------------------------------------

TEST(ReduceZoomAndCursor, AddCursorVisibilityIsAtLeastHalfASecond) {
    struct Row {
        const char* name;
        double start, end;
        std::pair<double, double> expected;
    };
    // The length is at least 0.5 s. A short request grows at its end, and if that passes the
    // timeline's end the whole segment shifts back: 9.9 to 9.9 becomes 9.9 to 10.4 and then 9.5 to
    // 10.
    const Row rows[] = {
        {"short request grows at its end", 4, 4.2, {4, 4.5}},
        {"at the end it is pulled back", 9.9, 9.9, {9.5, 10}},
        {"end before start is swapped", 6, 3, {3, 6}},
        {"over an existing segment a second one is added", 2, 4, {2, 4}},
        {"unreadable times count as 0", nan, nan, {0, 0.5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineProject p = emptyProject();
        // The existing segment hides the cursor and the new one is asked not to, so a row that
        // changed the old segment instead of adding one would be noticed.
        p.cursorVisibilitySegments = {TimelineCursorVisibilitySegment{A, 2, 4, true}};
        p.selectedZoomSegmentID = B;
        ASSERT_TRUE(reduceEdit(p, Op::AddCursorVisibilitySegment{r.start, r.end, false}));
        ASSERT_EQ(p.cursorVisibilitySegments.size(), 2u);
        const auto added =
            findByID(p.cursorVisibilitySegments, *p.selectedCursorVisibilitySegmentID);
        ASSERT_TRUE(added);
        EXPECT_NEAR(added->start, r.expected.first, 1e-12);
        EXPECT_NEAR(added->end, r.expected.second, 1e-12);
        EXPECT_FALSE(added->hidesCursor);
        EXPECT_EQ(p.selectedZoomSegmentID, B);
        // In one row both segments start at 2, and the lane must still count as sorted.
        EXPECT_EQ(fixtures::unsortedLanes(p), Fields{});
    }
}

TEST(ReduceZoomAndCursor, CursorVisibilityEditsSplitsAndDeletes) {
    // Rebuilt for each case, since splits and deletes change the lane that the next case relies
    // on.
    auto project = [] {
        TimelineProject p = emptyProject();
        p.cursorVisibilitySegments = {TimelineCursorVisibilitySegment{A, 2, 4, true},
                                      TimelineCursorVisibilitySegment{B, 6, 8, false}};
        return p;
    };
    // A trim past the next segment's start stops there.
    TimelineProject p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SetCursorVisibilitySegmentRange{A, 2, 7, Mode::trimEnd}));
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{2, 6}, {6, 8}}));
    // A move past its neighbour is sorted back into start order.
    p = project();
    // This puts B before A in time while it still stands second, so the move to 0 has to sort the
    // lane and B ends up at index 0.
    p.cursorVisibilitySegments.set(1, {B, 1, 1.5, false});
    ASSERT_TRUE(reduceEdit(p, Op::SetCursorVisibilitySegmentRange{B, 0, 1, Mode::move}));
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{0, 1}, {2, 4}}));
    EXPECT_EQ(p.cursorVisibilitySegments[0].id, B);

    p = project();
    // Only hidesCursor is part of this edit; the range has an operation of its own.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateCursorVisibilitySegment{B, true}));
    EXPECT_TRUE(p.cursorVisibilitySegments[1].hidesCursor);

    // Split at 3: both parts keep hidesCursor, the right part is selected.
    p = project();
    ASSERT_TRUE(reduceEdit(p, Op::SplitCursorVisibilitySegment{A, 3}));
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{2, 3}, {3, 4}, {6, 8}}));
    // The right part takes hidesCursor from A. B, the next segment, has it false, so the value
    // cannot have come from there.
    EXPECT_TRUE(p.cursorVisibilitySegments[1].hidesCursor);
    EXPECT_EQ(p.selectedCursorVisibilitySegmentID, p.cursorVisibilitySegments[1].id);
    // 2.05 and 3.95 would leave a part of 0.05 s, 1.0 is outside the segment and NaN is no time at
    // all. Each is refused and selects nothing.
    for (double at : {2.05, 3.95, 1.0, nan}) {
        SCOPED_TRACE(at);
        expectNoChange(project(), Op::SplitCursorVisibilitySegment{A, at});
    }

    // A delete reports a change even when nothing matched; it clears its own selection.
    p = project();
    // The selection is set before the snapshot, so the delete that matches nothing is also shown
    // to leave it alone.
    p.selectedCursorVisibilitySegmentID = A;
    const TimelineProject before = p;
    EXPECT_TRUE(reduceEdit(p, Op::DeleteCursorVisibilitySegment{absentID}));
    EXPECT_EQ(changedFields(before, p), Fields{});
    ASSERT_TRUE(reduceEdit(p, Op::DeleteCursorVisibilitySegment{A}));
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{6, 8}}));
    EXPECT_FALSE(p.selectedCursorVisibilitySegmentID);

    // Apart from the delete, the edits that name a segment report false when it does not exist, so
    // a caller can tell that nothing was done.
    for (const Op& op : {Op(Op::SetCursorVisibilitySegmentRange{absentID, 0, 1, Mode::move}),
                         Op(Op::UpdateCursorVisibilitySegment{absentID, true}),
                         Op(Op::SplitCursorVisibilitySegment{absentID, 3})}) {
        SCOPED_TRACE(op.caseName());
        expectNoChange(project(), op);
    }
}

}  // namespace
}  // namespace vexelo
