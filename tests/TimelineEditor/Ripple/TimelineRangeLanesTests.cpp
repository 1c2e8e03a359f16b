/*
 * Checks what cutting, moving and re-timing a range does to the lanes of a timeline project:
 * recorded events, editable items, webcam items and suggestions. Small builders make items at
 * given times; a test puts them in a TimelineProject or takes the editor fixture, runs an edit,
 * and reads the lanes back as times or start and end pairs. A ripple cut pulls later items left by
 * the length of the cut, while a cut without ripple leaves their times alone. Fixture tests also
 * compare against a copy taken before the edit, so a change in an unrelated lane shows up. The
 * last test runs one random series of edits on two copies of a project, one of them flattened
 * after each step, and expects both to agree.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineGapAndHold.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRangeLanes.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSpeedChange.h"

namespace vexelo {
namespace timeline_range_lanes_tests {

using fixtures::changedFields;
using fixtures::findByID;
using fixtures::fixtureID;
using fixtures::fixtureSample;
using fixtures::makeEditorFixture;
using fixtures::spans;
using fixtures::times;
using fixtures::unsortedLanes;
using Spans = std::vector<std::pair<double, double>>;
using Times = std::vector<double>;
using Fields = std::vector<std::string>;

// The two 0.5 values are filler: the tests that use clicks read back their times and nothing else.
TimelineClickEvent click(double t) {
    return TimelineClickEvent{t, 0.5, 0.5};
}

// The id is random because these tests recognise a segment by its start and end, not by its id.
TimelineCursorVisibilitySegment hidden(double start, double end) {
    return TimelineCursorVisibilitySegment{Uuid::random(), start, end, true};
}

TimelinePunch3DSegment punch(double start, double end) {
    TimelinePunch3DSegment p;
    p.id = Uuid::random();
    p.start = start;
    p.end = end;
    return p;
}

// The id comes from n so that a test can ask whether a segment kept its identity. The ramp, curve
// and transition override all differ from what a freshly cut piece gets (holdInOut, smooth, no
// override), so a test can tell a moved segment from a rebuilt one.
TimelineZoomSegment zoom(std::uint8_t n, double start, double end) {
    TimelineZoomSegment z;
    z.id = fixtureID(n);
    z.start = start;
    z.end = end;
    z.rampStyle = TimelineZoomRampStyle::pushIn;
    z.curve = TimelineZoomCurve::spring;
    z.transitionDurationOverride = 0.3;
    return z;
}

TimelineAnnotation annotation(double start, double end) {
    TimelineAnnotation a;
    a.id = Uuid::random();
    a.startTime = start;
    a.endTime = end;
    return a;
}

// An event with no endT is a point in time; one with an endT after t is a range and can be
// shortened by a cut.
AgentSessionEvent agent(double t, std::optional<double> endT) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.endT = endT;
    return e;
}

TimelineWebcamLayoutSegment layout(double start, double end) {
    TimelineWebcamLayoutSegment s;
    s.id = Uuid::random();
    s.start = start;
    s.end = end;
    return s;
}

// The speed of 3 is read back after a cut to show that shortening a suggestion leaves its advice
// alone.
TimelineAutoEditSuggestion suggestion(double start, double end) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = TimelineAutoEditSuggestionKind::speedUp;
    s.start = start;
    s.end = end;
    s.suggestedSpeed = 3;
    return s;
}

// ---- The recorded lanes ------------------------------------------------------------------

TEST(TimelineRecordedLanes, CuttingARange) {
    // One row per cut mode. Both rows start from the same lanes and cut 2 to 3, so the difference
    // between the expected lists is the effect of ripple alone.
    struct Case {
        const char* name;
        bool ripple;
        Times clicks;
        Spans segments;
    };
    // The cut includes its start and excludes its end: clicks at 2 and 2.99 go, the click at 3
    // survives. With ripple, 3 becomes 2 and 4 becomes 3. Segment (1, 5) shrinks to (1, 4), (1,
    // 2.5) is trimmed to (1, 2), and (2.5, 6) becomes (2, 5). Without ripple, a segment that
    // overlaps the cut is dropped whole, so just (0, 2) and (3, 4), which merely touch it, remain.
    const Case cases[] = {
        {"ripple", true, {1.9, 2, 3}, {{0, 2}, {1, 4}, {1, 2}, {2, 5}, {2, 3}}},
        {"no ripple", false, {1.9, 3, 4}, {{0, 2}, {3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p;
        p.duration = 60;
        // The clicks sit just before, on, just inside and on the far edge of the cut, so a
        // boundary treated the wrong way changes the expected list.
        p.clickEvents = {click(1.9), click(2), click(2.99), click(3), click(4)};
        p.cursorVisibilitySegments = {hidden(0, 2),   hidden(1, 5), hidden(1, 2.5),
                                      hidden(2.5, 6), hidden(2, 3), hidden(2.2, 2.8),
                                      hidden(3, 4)};
        ASSERT_TRUE(removeRecordedEvents(p, c.ripple, 2, 3));
        EXPECT_EQ(times(p.clickEvents), c.clicks);
        // Sorted by start afterwards (stable).
        Spans sorted = c.segments;
        // Stability matters because starts can tie after a ripple cut: (1, 4) and (1, 2) both
        // start at 1 and must keep their lane order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](auto& a, auto& b) { return a.first < b.first; });
        EXPECT_EQ(spans(p.cursorVisibilitySegments), sorted);
    }
}

// Cuts 10 to 12 with ripple, so survivors from 12 on move left by 2. The copy taken first is what
// the list of changed fields is measured against.
TEST(TimelineRecordedLanes, ACutCarriesEveryRecordedLaneOfTheFixtureAndNothingElse) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(removeRecordedEvents(f.project, true, 10, 12));
    const TimelineProject& p = f.project;
    EXPECT_EQ(times(p.activityPoints), (Times{1, 6, 14}));
    EXPECT_EQ(times(p.cursorSamples), (Times{0, 5, 13, 17.5}));
    EXPECT_EQ(times(p.clickEvents), (Times{5.5, 10.5}));
    EXPECT_EQ(times(p.scrollEvents), (Times{7, 12}));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{3, 11}));
    EXPECT_EQ(times(p.contextEvents), (Times{0}));
    // The 10 here can't be an event that was at 10, since that lies inside the cut; it is one that
    // stood at 12 and moved onto the cut point.
    EXPECT_EQ(times(p.ideEvents), (Times{2, 10}));
    // This segment ends before the cut, so its lane is unchanged and its name is absent from the
    // changed fields below. browserEvents is the reverse case: its times aren't listed here, but
    // it must appear there.
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{6, 8}}));
    // Every other lane is not the recorded lanes' business.
    EXPECT_EQ(changedFields(before, p),
              (Fields{"activityPoints", "keystrokeEvents", "contextEvents", "ideEvents",
                      "browserEvents", "cursorSamples", "clickEvents", "scrollEvents"}));
}

// Compares the whole payload, not just its time, so a field lost while the event is re-timed fails
// the test. Cutting 1 to 2 takes one second off, which brings t from 5 to 4.
TEST(TimelineRecordedLanes, EditorEventsKeepEveryFieldThroughACut) {
    TimelineProject p;
    IDERecordedEventPayload event;
    event.t = 5;
    event.type = "notAType";
    event.file = "/src/a.cpp";
    event.cursorLine = 4;
    event.isFocused = true;
    p.ideEvents = {event};
    ASSERT_TRUE(removeRecordedEvents(p, true, 1, 2));
    ASSERT_EQ(p.ideEvents.size(), 1u);
    IDERecordedEventPayload expected = event;
    expected.t = 4;
    EXPECT_EQ(p.ideEvents.front(), expected);
}

TEST(TimelineRecordedLanes, MovingASpan) {
    struct Case {
        const char* name;
        double duration;
        Times clicks;
    };
    // The span 4 to 6 moves to 10, a shift of 6. The click at 5 lands on 11, or on 8 when the
    // project ends there. The click at 6 is outside the span and stays, 10.5 is cleared from the
    // destination, and 12 stays because the destination's end is excluded too. The result is
    // sorted again, so 6 comes first.
    const Case cases[] = {
        {"room for the move", 60, {6, 11, 12}},
        {"clamped at the project's end", 8, {6, 8, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p;
        p.duration = c.duration;
        p.clickEvents = {click(5), click(6), click(10.5), click(12)};
        // Segment (3, 4.00005) overlaps the span by a mere 0.00005 s and stays put. (3, 5)
        // overlaps properly and moves whole to (9, 11), including the part that lay before the
        // span. (11, 13) overlaps the destination and is dropped; (12, 14) just touches its end
        // and stays.
        p.cursorVisibilitySegments = {hidden(3, 4.00005), hidden(3, 5), hidden(11, 13),
                                      hidden(12, 14)};
        ASSERT_TRUE(moveRecordedEvents(p, 4, 6, 10, 12));
        EXPECT_EQ(times(p.clickEvents), c.clicks);
        // The segment spans are those of the unclamped move, so they are checked for the 60 s
        // project alone.
        if (c.duration == 60) {
            EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{3, 4.00005}, {9, 11}, {12, 14}}));
        }
    }
}

TEST(TimelineRecordedLanes, EmptyCutsAndNegligibleMovesWriteNothing) {
    const auto f = makeEditorFixture();
    TimelineProject p = f.project;
    // An empty range and a reversed one both report that nothing was written.
    EXPECT_FALSE(removeRecordedEvents(p, true, 3, 3));
    EXPECT_FALSE(removeRecordedEvents(p, true, 3, 2));
    // A move of 0.00005 s is treated as no move, and a destination of zero length is refused. The
    // equality check after these calls covers the whole project, not just the recorded lanes.
    EXPECT_FALSE(moveRecordedEvents(p, 4, 6, 4.00005, 6.00005));
    EXPECT_FALSE(moveRecordedEvents(p, 4, 6, 10, 10));
    EXPECT_EQ(p, f.project);
    // A cut after every item keeps the recorded arrays shared with the copy taken before it.
    EXPECT_FALSE(removeRecordedEvents(p, true, 30, 40));
    // Equal values would not be enough here: the lane must still share storage with the earlier
    // copy, which shows that an edit without effect doesn't rebuild the array.
    EXPECT_TRUE(p.cursorSamples.sharesStorageWith(f.project.cursorSamples));
}

// ---- The editable lanes ------------------------------------------------------------------

TEST(TimelineEditableLanes, RippleCutOfRangesAndPoints) {
    TimelineProject p;
    p.duration = 60;
    p.punch3DSegments = {punch(1, 5), punch(2.5, 6), punch(2, 3), punch(3, 4)};
    p.agentEvents = {agent(4, std::nullopt), agent(1, 5), agent(4, 4)};
    p.chapters = {TimelineChapter{fixtureID(1), 2, "Cut"}, TimelineChapter{fixtureID(2), 3, "On"}};
    // Copied before the ripple cut so that the cut without ripple starts from the same lanes.
    TimelineProject lifted = p;
    ASSERT_TRUE(removeEditableItems(p, true, 2, 3));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{1, 4}, {2, 5}, {2, 3}}));
    // A point agent event moves; a range loses the cut; one whose end is not after its start is
    // a point and keeps its end.
    ASSERT_EQ(p.agentEvents.size(), 3u);
    EXPECT_EQ(p.agentEvents[0].t, 3);
    // The order (3, 3), (1, 4), (3, 4) shows that agent events are not sorted by the cut. An event
    // with no end reads back with its time as both start and end. The event (4, 4) moves its time
    // to 3 but keeps its end of 4.
    EXPECT_EQ(spans(p.agentEvents), (Spans{{3, 3}, {1, 4}, {3, 4}}));
    EXPECT_EQ(times(p.chapters), (Times{2}));
    EXPECT_EQ(p.chapters.front().title, "On");

    ASSERT_TRUE(removeEditableItems(lifted, false, 2, 3));
    // Segments (1, 5) and (2.5, 6) are dropped outright rather than trimmed, since a punch segment
    // is not split the way a zoom segment is.
    EXPECT_EQ(spans(lifted.punch3DSegments), (Spans{{3, 4}}));
}

TEST(TimelineEditableLanes, ZoomSegmentsUnderARippleCut) {
    TimelineProject p;
    p.duration = 60;
    // The segment lies wholly after the cut, so it moves by one second from (5, 8) to (4, 7). Its
    // targets hold project times of their own, so they have to move by the same amount: 5.5 to 4.5
    // and 7.5 to 6.5.
    TimelineZoomSegment camera = zoom(1, 5, 8);
    camera.cameraPath = {TimelineZoomCameraPathTarget{fixtureID(7), 5.5, {0, 0, 1, 1}},
                         TimelineZoomCameraPathTarget{fixtureID(8), 7.5, {0, 0, 1, 1}}};
    const TimelineZoomSegment before = zoom(2, 0, 1.5);
    p.zoomSegments = {before, camera, zoom(3, 2.1, 2.9)};
    ASSERT_TRUE(removeEditableItems(p, true, 2, 3));
    ASSERT_EQ(p.zoomSegments.size(), 2u);
    // A segment before the cut stays exactly as it was.
    EXPECT_EQ(p.zoomSegments[0], before);
    // A moved segment keeps its look, and its camera targets stay on the frames they frame.
    const TimelineZoomSegment& moved = p.zoomSegments[1];
    EXPECT_EQ(moved.id, fixtureID(1));
    EXPECT_EQ(moved.start, 4);
    EXPECT_EQ(moved.end, 7);
    EXPECT_EQ(moved.rampStyle, TimelineZoomRampStyle::pushIn);
    EXPECT_EQ(moved.curve, TimelineZoomCurve::spring);
    EXPECT_EQ(times(moved.cameraPath), (Times{4.5, 6.5}));
}

TEST(TimelineEditableLanes, ZoomSegmentsUnderACutWithoutRipple) {
    struct Case {
        const char* name;
        double start;
        double end;
        Spans left;
        // Says both whether a segment with the original id is left and whether the selection still
        // names it; the two go together in each row.
        bool keepsID;
    };
    // The piece left of the cut keeps the id and the piece to the right gets a new one. So the
    // segment (2.5, 5), which has no left piece, loses its id and with it the selection. In the
    // last row the left piece would run from 1.8 to 2, which is 0.2 s and too short to keep, and
    // nothing reaches past 3.
    const Case cases[] = {
        {"across the cut: two pieces", 1, 5, {{1, 2}, {3, 5}}, true},
        {"straddling the end: a right piece with a new id", 2.5, 5, {{3, 5}}, false},
        {"overlap within the tolerance: untouched", 1, 2.00005, {{1, 2.00005}}, true},
        {"a left piece of a second stays", 1, 2.2, {{1, 2}}, true},
        {"a left piece under 0.25 s goes", 1.8, 2.5, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p;
        p.duration = 60;
        p.zoomSegments = {zoom(1, c.start, c.end)};
        p.selectedZoomSegmentID = fixtureID(1);
        removeEditableItems(p, false, 2, 3);
        EXPECT_EQ(spans(p.zoomSegments), c.left);
        EXPECT_EQ(findByID(p.zoomSegments, fixtureID(1)).has_value(), c.keepsID);
        EXPECT_EQ(p.selectedZoomSegmentID.has_value(), c.keepsID);
        // A piece with a new id starts with the default ramp instead of the source's pushIn.
        for (const auto& s : p.zoomSegments)
            if (s.id != fixtureID(1)) {
                EXPECT_EQ(s.rampStyle, TimelineZoomRampStyle::holdInOut);
            }
    }
    // Untouched means unchanged to the last field.
    TimelineProject p;
    p.duration = 60;
    p.zoomSegments = {zoom(1, 1, 2.00005)};
    const TimelineProject before = p;
    removeEditableItems(p, false, 2, 3);
    EXPECT_EQ(p, before);
}

TEST(TimelineEditableLanes, ACutCarriesEveryEditableLaneOfTheFixtureAndNothingElse) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(removeEditableItems(f.project, true, 10, 12));
    const TimelineProject& p = f.project;
    // The zoom keyframe at 3 and the annotation (4, 9) lie before the cut, so their lanes are
    // checked here but must not appear among the changed fields.
    EXPECT_EQ(times(p.zoomKeyframes), (Times{3}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {10, 14}}));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{11, 13}}));
    EXPECT_EQ(spans(p.annotations), (Spans{{4, 9}}));
    EXPECT_EQ(spans(p.visualAssets), (Spans{{10, 13}}));
    EXPECT_EQ(times(p.chapters), (Times{0, 10}));
    EXPECT_EQ(spans(p.agentEvents), (Spans{{1, 1}, {10, 12}, {14, 14}}));
    EXPECT_EQ(changedFields(before, p), (Fields{"zoomSegments", "punch3DSegments", "agentEvents",
                                                "chapters", "visualAssets"}));
}

// Moves 4 to 6 onto 10 to 12, a shift of 6. Annotation (5, 7) becomes (11, 13) although it reaches
// past the span, (11, 11.5) is cleared from the destination, and (20, 21) stays. The chapter at 4
// lands on 10, behind the one at 6, so the lane has to be sorted again.
TEST(TimelineEditableLanes, MovingASpan) {
    TimelineProject p;
    p.duration = 60;
    p.annotations = {annotation(5, 7), annotation(11, 11.5), annotation(20, 21)};
    p.chapters = {TimelineChapter{fixtureID(1), 4, "Moves"},
                  TimelineChapter{fixtureID(2), 6, "Stays"}};
    p.zoomSegments = {zoom(3, 4.5, 5.5)};
    p.zoomSegments.update(0, [](auto& s) {
        s.cameraPath = {TimelineZoomCameraPathTarget{fixtureID(4), 5, {0, 0, 1, 1}}};
    });
    ASSERT_TRUE(moveEditableItems(p, 4, 6, 10, 12));
    EXPECT_EQ(spans(p.annotations), (Spans{{11, 13}, {20, 21}}));
    EXPECT_EQ(times(p.chapters), (Times{6, 10}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{10.5, 11.5}}));
    EXPECT_EQ(times(p.zoomSegments.front().cameraPath), (Times{11}));
    EXPECT_TRUE(unsortedLanes(p).empty());

    // Neither a shift of 0.00005 s nor a destination that ends before it starts may touch the
    // project.
    TimelineProject q = p;
    EXPECT_FALSE(moveEditableItems(q, 4, 6, 4.00005, 6.00005));
    EXPECT_FALSE(moveEditableItems(q, 4, 6, 10, 9));
    EXPECT_EQ(q, p);
}

TEST(TimelineEditableLanes, ZoomSegmentPieces) {
    TimelineProject p;
    p.duration = 10;
    TimelineZoomSegment source = zoom(1, 1, 9);
    source.cameraPath = {TimelineZoomCameraPathTarget{fixtureID(5), 2, {0, 0, 1, 1}},
                         TimelineZoomCameraPathTarget{fixtureID(6), 4, {0, 0, 1, 1}}};
    // A fresh piece: the default ramp, the source's targets inside its bounds (ends included),
    // its times clamped into the project.
    const auto piece = zoomSegmentPiece(p, source, fixtureID(2), 2, 12);
    // Asked for 2 to 12 in a 10 s project, the piece ends at 10. The target at 2 sits exactly on
    // its start and is kept.
    EXPECT_EQ(piece.id, fixtureID(2));
    EXPECT_EQ(piece.start, 2);
    EXPECT_EQ(piece.end, 10);
    EXPECT_EQ(piece.rampStyle, TimelineZoomRampStyle::holdInOut);
    EXPECT_EQ(piece.curve, TimelineZoomCurve::smooth);
    EXPECT_FALSE(piece.transitionDurationOverride);
    EXPECT_EQ(times(piece.cameraPath), (Times{2, 4}));
    // Without a new id the piece takes over the source's, and a start of -1 is clamped to 0.
    EXPECT_EQ(zoomSegmentPiece(p, source, std::nullopt, -1, 3).id, fixtureID(1));
    EXPECT_EQ(zoomSegmentPiece(p, source, std::nullopt, -1, 3).start, 0);

    // Removing 3 to 5 from (1, 9) leaves 1 to 3 and 5 to 9. The target at 2 goes with the left
    // piece; the one at 4 falls in the removed range, so the right piece has none. A range that
    // covers the whole source leaves no pieces.
    const auto pieces = zoomSegmentPiecesOutsideRange(p, source, 3, 5);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].id, fixtureID(1));
    EXPECT_EQ(times(pieces[0].cameraPath), (Times{2}));
    EXPECT_NE(pieces[1].id, fixtureID(1));
    EXPECT_TRUE(pieces[1].cameraPath.empty());
    EXPECT_TRUE(zoomSegmentPiecesOutsideRange(p, source, 0, 10).empty());
}

// ---- The webcam and suggestion lanes -----------------------------------------------------

TEST(TimelineWebcamAndSuggestionLanes, RippleCut) {
    TimelineProject p;
    p.webcamPresentationSegments = {
        TimelineWebcamPresentationSegment{fixtureID(1), 1.5, true, false},
        TimelineWebcamPresentationSegment{fixtureID(2), 2, false, false},
        TimelineWebcamPresentationSegment{fixtureID(3), 3, true, true}};
    TimelineWebcamStyleKeyframe style;
    style.id = fixtureID(4);
    style.t = 10;
    p.webcamStyleKeyframes = {style};
    p.webcamLayoutSegments = {layout(0, 2), layout(2.5, 6), layout(1, 5), layout(2, 3),
                              layout(3, 4)};
    p.autoEditSuggestions = {suggestion(2.5, 2.9), suggestion(1, 2.5), suggestion(10, 12)};
    // Selects the layout segment (2, 3), which the cut removes entirely.
    p.selectedWebcamLayoutSegmentID = p.webcamLayoutSegments[3].id;
    // Saved now because its index changes: the suggestion before it is dropped, so it is found at
    // index 0 after the cut.
    const auto kept = p.autoEditSuggestions[1];

    ASSERT_TRUE(removeWebcamItems(p, true, 2, 3));
    ASSERT_TRUE(removeAutoEditSuggestions(p, true, 2, 3));
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{1.5, 2}));
    // The segment that started at 2 was not full frame and the one at 3 was, so this tells which
    // of them now stands at 2.
    EXPECT_TRUE(p.webcamPresentationSegments[1].isFullFrame);
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{9}));
    // The lane went in unsorted and comes out ordered by start. (2, 5) and (2, 3) tie and keep
    // their original order.
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{0, 2}, {1, 4}, {2, 5}, {2, 3}}));
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{1, 2}, {9, 11}}));
    // A suggestion across the cut keeps what it suggests over its shortened range.
    EXPECT_EQ(p.autoEditSuggestions[0].id, kept.id);
    EXPECT_EQ(p.autoEditSuggestions[0].suggestedSpeed, 3);
    // The selection may go on naming a dropped segment.
    EXPECT_TRUE(p.selectedWebcamLayoutSegmentID);
}

TEST(TimelineWebcamAndSuggestionLanes, ACutCarriesTheseLanesOfTheFixtureAndNothingElse) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(removeWebcamItems(f.project, true, 10, 12));
    ASSERT_TRUE(removeAutoEditSuggestions(f.project, true, 10, 12));
    const TimelineProject& p = f.project;
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{0}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{0, 10}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 5}, {12, 16}}));
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{8, 10}, {14, 16}}));
    EXPECT_EQ(changedFields(before, p),
              (Fields{"webcamPresentationSegments", "webcamStyleKeyframes", "webcamLayoutSegments",
                      "autoEditSuggestions"}));
}

// Layout segments and suggestions that overlap the cut are removed whole: (1, 5) leaves no pieces
// on either side, unlike a zoom segment. The suggestion (10, 12) keeps its times because nothing
// ripples.
TEST(TimelineWebcamAndSuggestionLanes, CutWithoutRippleDropsEveryOverlap) {
    TimelineProject p;
    p.webcamLayoutSegments = {layout(0, 2), layout(1, 5), layout(3, 4)};
    p.autoEditSuggestions = {suggestion(1, 2.5), suggestion(2.9, 3), suggestion(10, 12)};
    ASSERT_TRUE(removeWebcamItems(p, false, 2, 3));
    ASSERT_TRUE(removeAutoEditSuggestions(p, false, 2, 3));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{0, 2}, {3, 4}}));
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{10, 12}}));

    TimelineProject q;
    // Deliberately out of order, so that a call that sorted the lane before noticing the empty
    // range would be caught.
    q.webcamLayoutSegments = {layout(3, 4), layout(0, 2)};
    const TimelineProject before = q;
    EXPECT_FALSE(removeWebcamItems(q, true, 2, 2));
    EXPECT_FALSE(removeAutoEditSuggestions(q, true, 3, 2));
    EXPECT_EQ(q, before);  // not even sorted
}

// ---- Lanes whose items hold nested times ----------------------------------------------------

namespace nested_lanes {

// Every time an item holds, nested ones included, in a fixed order.
Times allTimes(const TimelineRedactionDetection& d) {
    // A missing anchor is written as -1, which keeps the list the same length and makes an anchor
    // at zero or later that is lost on one side show up as a difference in time.
    Times t{d.start, d.end, d.representativeTime, d.anchorTime.value_or(-1)};
    for (const auto& s : d.samples) t.push_back(s.t);
    return t;
}
Times allTimes(const TimelineTextReplacementOverlay& o) {
    Times t{o.start, o.end, o.representativeTime, o.anchorTime.value_or(-1)};
    for (const auto& s : o.samples) t.push_back(s.t);
    return t;
}
Times allTimes(const TimelineZoomSegment& z) {
    Times t{z.start, z.end};
    for (const auto& target : z.cameraPath) t.push_back(target.t);
    return t;
}
Times allTimes(const TimelineAnnotation& a) {
    return {a.startTime, a.endTime};
}

// The same items with the same ids, and times within 1e-9 s of each other.
template <class Lane>
::testing::AssertionResult agree(const Lane& lane, const Lane& flat) {
    // Compares by position, so the two lanes must also hold their items in the same order. The
    // length checks come first because the loops index both lists with one counter.
    const auto a = lane.toVector(), b = flat.toVector();
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " items, not " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Times ta = allTimes(a[i]), tb = allTimes(b[i]);
        if (a[i].id != b[i].id || ta.size() != tb.size())
            return ::testing::AssertionFailure() << "item " << i << " differs";
        // The test is written as "not within the tolerance" so that a NaN, which fails every
        // comparison, counts as a mismatch.
        for (std::size_t k = 0; k < ta.size(); ++k)
            if (!(std::abs(ta[k] - tb[k]) <= 1e-9))
                return ::testing::AssertionFailure()
                       << "item " << i << " time " << k << ": " << ta[k] << " vs " << tb[k];
    }
    return ::testing::AssertionSuccess();
}

// Rebuilds the lane from a plain vector of its items. Their values stay the same; the slices built
// up by earlier edits are gone.
template <class Lane>
void flatten(Lane& lane) {
    lane = Lane(lane.toVector());
}

}  // namespace nested_lanes

// Hundreds of cuts, gaps and speed changes leave redactions, text replacements, zoom segments and
// annotations, nested times included, where the same edits leave them when each edit starts from
// one flat array (each item then re-timed once, as a plain list is), to 1e-9 s; the lanes stay
// short lists of slices that keep reading the arrays they started from.
TEST(TimelineEditableLanes, NestedTimeLanesAgreeWithFlatArraysAfterManyEdits) {
    using namespace nested_lanes;
    // The fixed seed repeats the same edits on each run with the same standard library, so a
    // reported step number can be reproduced.
    std::mt19937 rng(5);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
    TimelineProject p;
    // The items end near 3000 s, so a duration of a million keeps the project's end far away from
    // these edits.
    p.duration = p.outPoint = p.sourceDuration = 1e6;
    std::vector<TimelineRedactionDetection> redactions;
    std::vector<TimelineTextReplacementOverlay> replacements;
    std::vector<TimelineZoomSegment> zooms;
    std::vector<TimelineAnnotation> annotations;
    for (int i = 0; i < 300; ++i) {
        // Starts fall in the first 4 s of each 10 s block, so they rise with i and each lane
        // begins sorted. Lengths of up to 5 s plus the offsets below let neighbouring items
        // overlap.
        const double start = 10.0 * i + uniform(0, 4), end = start + uniform(0.5, 5);
        CowArray<TimelineRedactionSample> samples;
        for (int k = 0; k <= 4; ++k)
            samples.push_back(fixtureSample(start + (end - start) * k / 4));
        TimelineRedactionDetection d;
        d.id = Uuid::random();
        d.start = start;
        d.end = end;
        d.representativeTime = (start + end) / 2;
        if (i % 3 == 0) d.anchorTime = start;
        d.summary = "key";
        d.samples = samples;
        redactions.push_back(d);
        if (i % 3 == 1) {
            TimelineTextReplacementOverlay o;
            o.id = Uuid::random();
            o.start = start + 1;
            o.end = end + 1;
            o.representativeTime = start + 1;
            o.samples = samples;
            replacements.push_back(o);
        }
        TimelineZoomSegment z;
        z.id = Uuid::random();
        z.start = start + 2;
        z.end = end + 2;
        // The targets sit 0.1 s inside each end. Even the shortest segment, 0.5 s long, has them
        // in order, at 0.1 and 0.4 from its start.
        z.cameraPath = {TimelineZoomCameraPathTarget{Uuid::random(), start + 2.1, {0, 0, 1, 1}},
                        TimelineZoomCameraPathTarget{Uuid::random(), end + 1.9, {0, 0, 1, 1}}};
        zooms.push_back(z);
        TimelineAnnotation a;
        a.id = Uuid::random();
        a.startTime = start + 3;
        a.endTime = end + 3;
        annotations.push_back(a);
    }
    p.redactionDetections = redactions;
    p.textReplacementOverlays = replacements;
    p.zoomSegments = zooms;
    p.annotations = annotations;
    // Remembers which array the lane reads from before the first edit, for the count at the end of
    // the test.
    const auto redactionArray = p.redactionDetections.slices()[0].base;
    const auto zoomArray = p.zoomSegments.slices()[0].base;
    TimelineProject flat = p;

    std::size_t mostSlices = 0;
    for (int step = 0; step < 240; ++step) {
        // Drawn once per step, before the loop over the two projects. Drawing inside that loop
        // would give each project a different edit, and the comparison would mean nothing.
        const double at = uniform(0, 3000), length = uniform(0.05, 6);
        for (TimelineProject* q : {&p, &flat}) {
            // Of each four steps two are cuts, one is a gap and one a speed change, which makes
            // 120, 60 and 60 in all. The speed value alternates: 2.0 at steps 3, 11, 19 and 0.8 at
            // steps 7, 15, 23.
            switch (step % 4) {
                case 0:
                case 1:
                    removeEditableItems(*q, true, at, at + length);
                    cutPrivacyLanes(*q, at, at + length, true);
                    break;
                case 2:
                    shiftRangeLanesForGap(*q, at, length);
                    break;
                default:
                    remapTimes(*q, true, at, at + length, step % 8 == 3 ? 2.0 : 0.8);
                    break;
            }
        }
        // Checked after each step, so a failure names the first edit where the two differ. The
        // tolerance allows for rounding, since the two projects may add up the same shifts in a
        // different order.
        ASSERT_TRUE(agree(p.redactionDetections, flat.redactionDetections)) << "step " << step;
        ASSERT_TRUE(agree(p.textReplacementOverlays, flat.textReplacementOverlays))
            << "step " << step;
        ASSERT_TRUE(agree(p.zoomSegments, flat.zoomSegments)) << "step " << step;
        ASSERT_TRUE(agree(p.annotations, flat.annotations)) << "step " << step;
        // Flattening just the second project gives its next edit one fresh array per lane, while
        // the first project carries its slices forward from step to step.
        flatten(flat.redactionDetections);
        flatten(flat.textReplacementOverlays);
        flatten(flat.zoomSegments);
        flatten(flat.annotations);
        mostSlices = std::max({mostSlices, p.redactionDetections.slices().size(),
                               p.zoomSegments.slices().size(), p.annotations.slices().size()});
    }
    // Each of the three lanes counted began with 300 items, so a lane broken into one slice for
    // each of them would fail.
    EXPECT_LT(mostSlices, 300u);
    // Most items are still read from the arrays the lanes began with.
    std::size_t original = 0;
    // Adds up the items, not the slices, that still come from the starting array. One long slice
    // therefore counts for more than many short ones.
    for (const auto& slice : p.redactionDetections.slices())
        if (slice.base == redactionArray) original += slice.size();
    EXPECT_GT(original, p.redactionDetections.size() / 2);
    original = 0;
    for (const auto& slice : p.zoomSegments.slices())
        if (slice.base == zoomArray) original += slice.size();
    EXPECT_GT(original, p.zoomSegments.size() / 2);
}

}  // namespace timeline_range_lanes_tests
}  // namespace vexelo
