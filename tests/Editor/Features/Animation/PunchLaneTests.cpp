/*
 * Checks how drags, the segment menu, clicks on empty space and the hover ghost of the punch lane
 * turn into edits of a project. The neighbour rule is called directly with ranges and an offset in
 * seconds. The drag tests go through the segment lane, where dragChanged fills a preview and
 * dragEnded writes to the store, with distances given in points. Harness joins a store, a lane and
 * a save counter, so that a test can tell a previewed range from a committed one and count undo
 * steps and saves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "PunchLaneTestSegments.h"
#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace punch_lane_tests {

using fixtures::fixtureID;
using Mode = TimelineClipEditMode;
using Op = TimelineEditOperation;

// 20 s over 406 points (6 points trail the lane): 20 points a second.
constexpr double laneWidth = 406;
// This scale holds for a 20 s project alone. The same width over 10 s gives (406 - 6) / 10 = 40
// points a second, which the group move below relies on.
constexpr double pointsPerSecond = 20;

using punch_lane_testing::punch;

// The project has no tracks or clips, so a range can be stopped by the other punch segments, by 0
// or by `duration`, and by nothing else. Segments keep the order they are passed in, and tests
// index them by it.
TimelineProject punchProject(std::vector<TimelinePunch3DSegment> segments, double duration = 20) {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = duration;
    for (TimelinePunch3DSegment& s : segments) p.punch3DSegments.push_back(s);
    return p;
}

// Targets come out in project order, not in the order of `ids`, and an id that the project lacks
// is dropped without a word.
std::vector<SegmentLaneDragTarget> seeded(const TimelineProject& p,
                                          std::initializer_list<std::uint8_t> ids) {
    std::vector<SegmentLaneDragTarget> targets;
    for (const TimelinePunch3DSegment& s : p.punch3DSegments)
        for (std::uint8_t n : ids)
            if (s.id == fixtureID(n)) targets.push_back({s.id, {s.start, s.end}});
    return targets;
}

// ---- The neighbour rule ------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    std::vector<TimelinePunch3DSegment> segments;
    // Fixture ids of the dragged segments. Each must occur in `segments`, since the loop below
    // takes front() of the lookup's result.
    std::vector<std::uint8_t> moving;
    Mode mode;
    // Seconds, not points: the rule is called below the layer that converts distances. Negative is
    // to the left.
    double delta;
    // One range for each entry of `moving`, in the same order.
    std::vector<std::pair<double, double>> expected;
};

// The offset asked for is cut down to what the tightest limit allows, and a group shares one
// offset. With segments 1 and 3 at 2–3 and 8–9 and a free one at 5–6, +4 is asked; segment 1 has 5
// - 3 = 2 s of room and segment 3 has 20 - 9 = 11 s, so both move by 2 to 4–5 and 10–11.
TEST(PunchLaneRule, StopsAtNeighboursTheProjectAndKeepsTheMinimum) {
    // The 0.6 s minimum takes part even at an offset of 0. A trim of 5–5.2 grows the end to 5.6,
    // past the neighbour at 5.2, because the start is held. A move may shift both edges, so 5–5.2
    // before a neighbour at 5.4 becomes 4.8–5.4 and stays clear of it.
    const std::vector<RuleCase> cases = {
        {"move right stops flush at the next start",
         {punch(1, 2, 4), punch(2, 6, 8)},
         {1},
         Mode::move,
         5,
         {{4, 6}}},
        {"move left stops flush at the previous end",
         {punch(1, 2, 4), punch(2, 6, 8)},
         {2},
         Mode::move,
         -5,
         {{4, 6}}},
        {"move left without a neighbour stops at 0",
         {punch(1, 2, 4)},
         {1},
         Mode::move,
         -9,
         {{0, 2}}},
        {"move right without a neighbour stops at the end",
         {punch(1, 2, 4)},
         {1},
         Mode::move,
         40,
         {{18, 20}}},
        {"a free move keeps its offset",
         {punch(1, 2, 4), punch(2, 9, 10)},
         {1},
         Mode::move,
         1.5,
         {{3.5, 5.5}}},
        {"trim start stops at the previous end",
         {punch(1, 1, 3), punch(2, 5, 8)},
         {2},
         Mode::trimStart,
         -9,
         {{3, 8}}},
        {"trim start without a neighbour stops at 0",
         {punch(1, 5, 8)},
         {1},
         Mode::trimStart,
         -9,
         {{0, 8}}},
        {"trim end stops at the next start",
         {punch(1, 1, 3), punch(2, 5, 8)},
         {1},
         Mode::trimEnd,
         9,
         {{1, 5}}},
        {"trim end without a neighbour stops at the end",
         {punch(1, 5, 8)},
         {1},
         Mode::trimEnd,
         40,
         {{5, 20}}},
        {"trim start leaves 0.6 s", {punch(1, 5, 8)}, {1}, Mode::trimStart, 9, {{7.4, 8}}},
        {"trim end leaves 0.6 s", {punch(1, 5, 8)}, {1}, Mode::trimEnd, -9, {{5, 5.6}}},
        // A segment shorter than the minimum grows to it, over a neighbour if it must.
        {"a short segment's trim crosses its neighbour",
         {punch(1, 5, 5.2), punch(2, 5.2, 8)},
         {1},
         Mode::trimEnd,
         0,
         {{5, 5.6}}},
        {"a short segment's move keeps clear of the next",
         {punch(1, 5, 5.2), punch(2, 5.4, 8)},
         {1},
         Mode::move,
         0,
         {{4.8, 5.4}}},
        {"a group stops at the free segment between",
         {punch(1, 2, 3), punch(2, 5, 6), punch(3, 8, 9)},
         {1, 3},
         Mode::move,
         4,
         {{4, 5}, {10, 11}}},
        {"a group stops at the project end",
         {punch(1, 2, 3), punch(2, 5, 6), punch(3, 8, 9)},
         {1, 2, 3},
         Mode::move,
         30,
         {{13, 14}, {16, 17}, {19, 20}}},
        {"a group stops at 0",
         {punch(1, 2, 3), punch(2, 5, 6), punch(3, 8, 9)},
         {1, 2, 3},
         Mode::move,
         -5,
         {{0, 1}, {3, 4}, {6, 7}}},
        // An overlapping segment is neither neighbour.
        {"an overlapping segment does not stop a move",
         {punch(1, 2, 6), punch(2, 4, 5)},
         {1},
         Mode::move,
         3,
         {{5, 9}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineProject p = punchProject(c.segments);
        std::vector<SegmentLaneDragTarget> targets;
        // Looked up one id at a time so that the targets follow the order of `moving`, which the
        // expected ranges are matched against by index.
        for (std::uint8_t n : c.moving) targets.push_back(seeded(p, {n}).front());
        const std::vector<TimelineSampleTimeRange> got =
            punchLaneDragRanges(p, c.mode, targets, c.delta);
        // The loop below indexes `expected` by the result's size, so a mismatch must end the test
        // here.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Limits such as 8 - 0.6 are not exact in binary, hence a tolerance instead of
            // equality.
            EXPECT_NEAR(got[i].lowerBound, c.expected[i].first, 1e-9) << i;
            EXPECT_NEAR(got[i].upperBound, c.expected[i].second, 1e-9) << i;
        }
    }
}

// ---- Drags through the lane --------------------------------------------------------------------

struct Harness {
    // The lane is built in the body because its ports must exist first. The save port captures
    // `this`, so a copied or moved Harness would go on counting in the old object.
    explicit Harness(TimelineProject p) : store(std::move(p)) {
        SegmentLanePorts ports;
        ports.save = [this] { ++saves; };
        lane.emplace(store, ports);
    }
    // Reads the committed project, so during a drag it still gives the range from before the drag.
    // Tests pass it as the dragged span on each call.
    SegmentLaneSpan span(std::uint8_t n) const {
        for (const TimelinePunch3DSegment& s : store.project().punch3DSegments)
            if (s.id == fixtureID(n)) return {s.id, s.start, s.end};
        // An unknown id is a mistake in the test itself; throwing stops that test instead of
        // dragging a made-up span.
        throw std::runtime_error("no segment");
    }
    std::pair<double, double> range(std::uint8_t n) const {
        const SegmentLaneSpan s = span(n);
        return {s.start, s.end};
    }
    TimelineEditorStore store;
    // Declared after the store it was given, so it is destroyed before it.
    std::optional<PunchLane> lane;
    // Calls of the save port, which is separate from the undo stack: an edit can add an undo step
    // without a save.
    int saves = 0;
};

// The second change asks for 4 + 9 = 13 s and gets 6, the start of the next segment. The preview
// must already show the stopped value, or the segment would jump on release.
TEST(PunchLaneDrag, PreviewsLiveThenCommitsOnceAndSavesOnce) {
    Harness h(punchProject({punch(1, 2, 4), punch(2, 6, 8)}));
    SegmentLane& segments = h.lane->segments();
    const SegmentLaneKind& kind = punch3DLaneKind();
    ASSERT_TRUE(
        segments.dragChanged(kind, h.span(1), Mode::trimEnd, 1 * pointsPerSecond, laneWidth));
    // The first change selects the lone segment and shows the preview; the project keeps its
    // range until the release.
    EXPECT_EQ(h.store.project().selectedPunch3DSegmentID, fixtureID(1));
    ASSERT_TRUE(
        segments.dragChanged(kind, h.span(1), Mode::trimEnd, 9 * pointsPerSecond, laneWidth));
    EXPECT_NEAR(h.lane->state().drag.previews.at(fixtureID(1)).upperBound, 6, 1e-9);
    // Exact equality is right here: the committed range must not have been touched at all.
    EXPECT_EQ(h.range(1), (std::pair<double, double>{2, 4}));
    EXPECT_EQ(h.saves, 0);
    // Taken just before the release, so that whatever the selection made by the first change did
    // to the stack is left out of the count.
    const std::size_t undoDepth = h.store.undoStack().size();
    ASSERT_TRUE(segments.dragEnded(kind, h.span(1), Mode::trimEnd));
    EXPECT_NEAR(h.range(1).second, 6, 1e-9);
    EXPECT_EQ(h.saves, 1);
    EXPECT_EQ(h.store.undoStack().size(), undoDepth + 1);
    // The release must empty the whole drag state. A leftover preview would go on hiding the
    // committed range, and leftover seeds would give the next drag wrong starting points.
    EXPECT_TRUE(h.lane->state().drag.previews.empty());
    EXPECT_TRUE(h.lane->state().drag.seeds.empty());
    EXPECT_FALSE(h.lane->state().drag.activeID);
}

// The outcome is checked here: all three ranges shift by the same second and come back together.
// The sequence of the edits is recorded in the next test.
TEST(PunchLaneDrag, AGroupMoveIsOneUndoStepAppliedLatestFirstMovingRight) {
    Harness h(punchProject({punch(1, 2, 3), punch(2, 5, 6), punch(3, 8, 9)}, 10));
    TimelineSelectionSet all;
    for (std::uint8_t n : {1, 2, 3})
        all.insert(TimelineSelectionItem::punch3DSegment(fixtureID(n)));
    // All three are selected before the drag, so dragging segment 2 carries the others along. A
    // drag of an unselected segment would select it alone, as the test above shows.
    h.store.apply(Op::SelectTimelineItems{all});
    const SegmentLaneKind& kind = punch3DLaneKind();
    SegmentLane& segments = h.lane->segments();
    // 10 s over 406 points: +3 s asks for 120 points; the last segment stops at the end (+1 s).
    ASSERT_TRUE(segments.dragChanged(kind, h.span(2), Mode::move, 120, laneWidth));
    const std::size_t undoDepth = h.store.undoStack().size();
    ASSERT_TRUE(segments.dragEnded(kind, h.span(2), Mode::move));
    EXPECT_EQ(h.range(1), (std::pair<double, double>{3, 4}));
    EXPECT_EQ(h.range(2), (std::pair<double, double>{6, 7}));
    EXPECT_EQ(h.range(3), (std::pair<double, double>{9, 10}));
    // The selection stays a group.
    EXPECT_EQ(h.store.project().selectedTimelineItems.size(), 3u);
    ASSERT_EQ(h.store.undoStack().size(), undoDepth + 1);
    // A single undo has to bring back the first and the last segment together, and it must not
    // reach the save port: the count below is still 1.
    h.store.undo();
    EXPECT_EQ(h.range(1), (std::pair<double, double>{2, 3}));
    EXPECT_EQ(h.range(3), (std::pair<double, double>{8, 9}));
    EXPECT_EQ(h.saves, 1);
}

// The order the range edits of a release come in, recorded by a copy of the lane's kind.
std::vector<Uuid>& editedOrder() {
    // The recording lambda captures nothing, so its record lives in this static. It outlasts a
    // drag, and each pass must clear it first.
    static std::vector<Uuid> order;
    return order;
}

// Taking the segment at the front of the movement first means that each later one moves into room
// its neighbour has already left. At 20 points a second the offsets are +2 s and -2 s; neither
// meets a limit, as the first segment goes from 2 to 0 and the last from 13 to 15.
TEST(PunchLaneDrag, AGroupMoveEditsTheLatestFirstMovingRightAndTheEarliestFirstMovingLeft) {
    SegmentLaneKind recording = punch3DLaneKind();
    recording.rangeEdit = [](const Uuid& id, const TimelineSampleTimeRange& range,
                             TimelineClipEditMode mode) -> TimelineEditOperation {
        editedOrder().push_back(id);
        // Returns the real range edit, so the release runs as it would with the lane's own kind
        // and the recording changes nothing else.
        return Op::SetPunch3DSegmentRange{id, range.lowerBound, range.upperBound, mode};
    };
    for (const double points : {40.0, -40.0}) {
        SCOPED_TRACE(points);
        // A fresh store for each direction, so that the second pass starts from the original
        // ranges too.
        TimelineEditorStore store(
            punchProject({punch(1, 2, 3), punch(2, 5, 6), punch(3, 8, 9), punch(4, 12, 13)}));
        TimelineSelectionSet all;
        for (std::uint8_t n : {1, 2, 3, 4})
            all.insert(TimelineSelectionItem::punch3DSegment(fixtureID(n)));
        store.apply(Op::SelectTimelineItems{all});
        SegmentLaneViewState state;
        // The lane gets a pointer to `recording` and works on `state`, so both are declared before
        // it and outlive it.
        SegmentLane lane(store, {}, {&recording}, state, {});
        // Written out by hand, so it must agree with segment 3 in the project above.
        const SegmentLaneSpan dragged{fixtureID(3), 8, 9};
        editedOrder().clear();
        ASSERT_TRUE(lane.dragChanged(recording, dragged, Mode::move, points, laneWidth));
        ASSERT_TRUE(lane.dragEnded(recording, dragged, Mode::move));
        std::vector<Uuid> expected = {fixtureID(4), fixtureID(3), fixtureID(2), fixtureID(1)};
        if (points < 0) std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(editedOrder(), expected);
    }
}

// Comparing the whole project also proves that the refused drag did not select the segment, which
// the first change of an accepted one does.
TEST(PunchLaneDrag, NothingHappensOutsideTheSelectTool) {
    Harness h(punchProject({punch(1, 2, 4)}));
    h.lane->segments().setInteractionMode(TimelineInteractionMode::blade);
    // A copy, not a reference: it has to keep the old values while the store might change.
    const TimelineProject before = h.store.project();
    EXPECT_FALSE(
        h.lane->segments().dragChanged(punch3DLaneKind(), h.span(1), Mode::move, 40, laneWidth));
    // The release is refused as well, even though no drag had begun.
    EXPECT_FALSE(h.lane->segments().dragEnded(punch3DLaneKind(), h.span(1), Mode::move));
    EXPECT_EQ(h.store.project(), before);
    EXPECT_EQ(h.saves, 0);
}

// ---- Menu, clicks on empty space, ghost --------------------------------------------------------

TEST(PunchLaneMenu, ChecksTheCurrentStyleAndInterpolationAndActsOnTheSegment) {
    // Ends at 12.5, away from the project's 20 s, so that moving the project end to it shows.
    TimelinePunch3DSegment s = punch(1, 2, 12.5);
    s.style = TimelinePunch3DStyle::parallax;
    s.interpolation = TimelineInterpolation::easeInOut;
    Harness h(punchProject({s}));
    const std::vector<SegmentLaneMenuRow> rows = punchLaneMenuRows(h.store.project(), s.id);
    std::vector<std::string> titles;
    // A separator has an empty title; the dash stands for it so that its place in the order is
    // compared too.
    for (const SegmentLaneMenuRow& row : rows)
        titles.push_back(row.title.empty() ? "—" : row.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Duplicate", "Set Project End to Segment End",
                                                "Style", "Interpolation", "—", "Delete"}));
    // Returns all titles of a submenu and the checked ones, so one comparison covers the order of
    // the options and that exactly one is checked.
    const auto checked = [](const SegmentLaneMenuRow& menu) {
        std::vector<std::string> on, all;
        for (const SegmentLaneMenuRow& row : menu.submenu) {
            all.push_back(row.title);
            if (row.isChecked) on.push_back(row.title);
        }
        return std::pair(all, on);
    };
    EXPECT_EQ(checked(rows[2]),
              std::pair(std::vector<std::string>{"Tilt Left", "Tilt Right", "Tilt Top",
                                                 "Tilt Bottom", "Parallax"},
                        std::vector<std::string>{"Parallax"}));
    EXPECT_EQ(checked(rows[3]), std::pair(std::vector<std::string>{"Hold", "Linear", "Ease In Out"},
                                          std::vector<std::string>{"Ease In Out"}));

    // The rows were built once, from the project as it was at the start. Their checks are out of
    // date from here on, but the actions take the segment's id and still apply.
    h.lane->performMenuAction(*rows[2].submenu[1].action, s.id, {2, 12.5});
    EXPECT_EQ(h.store.project().punch3DSegments[0].style, TimelinePunch3DStyle::tiltRight);
    h.lane->performMenuAction(*rows[3].submenu[0].action, s.id, {2, 12.5});
    EXPECT_EQ(h.store.project().punch3DSegments[0].interpolation, TimelineInterpolation::hold);
    // Style and interpolation go into the store without a call of the save port; moving the
    // project end makes one.
    EXPECT_EQ(h.saves, 0);
    h.lane->performMenuAction(*rows[1].action, s.id, {2, 12.5});
    EXPECT_EQ(h.store.project().duration, 12.5);
    EXPECT_EQ(h.saves, 1);
    // The project now ends at 12.5, where the segment ends too, and Duplicate still has to add its
    // copy.
    h.lane->performMenuAction(*rows[0].action, s.id, {2, 12.5});
    EXPECT_EQ(h.store.project().punch3DSegments.size(), 2u);
    h.lane->performMenuAction(*rows[5].action, s.id, {2, 12.5});
    EXPECT_EQ(h.store.project().punch3DSegments.size(), 1u);
}

TEST(PunchLaneBackground, APlainClickAddsATiltRightSegmentOrClearsASelection) {
    Harness h(punchProject({punch(1, 2, 4)}));
    h.lane->backgroundClick(10, {}, false);
    ASSERT_EQ(h.store.project().punch3DSegments.size(), 2u);
    // Refers into the store's project, so it is read before the next click edits that list.
    const TimelinePunch3DSegment& added = h.store.project().punch3DSegments[1];
    EXPECT_EQ(added.style, TimelinePunch3DStyle::tiltRight);
    // The test asks only that the new segment covers the clicked time, not how long it is or where
    // it starts.
    EXPECT_LE(added.start, 10);
    EXPECT_GE(added.end, 10);
    // The new segment is selected: the next plain click clears, and adds nothing.
    h.lane->backgroundClick(16, {}, false);
    EXPECT_EQ(h.store.project().punch3DSegments.size(), 2u);
    EXPECT_FALSE(h.store.project().selectedPunch3DSegmentID);
    // Ctrl over the gap before the first segment selects that gap, adding nothing.
    h.lane->backgroundClick(1, {.command = true}, false);
    EXPECT_EQ(h.store.project().punch3DSegments.size(), 2u);
    // The gap is identified by its bounds: from 0 to the start of the first segment at 2, around
    // the click at 1.
    EXPECT_TRUE(h.store.project().selectedTimelineItems.contains(
        TimelineSelectionItem::gap({TimelineGapLane::punch3DSegment, std::nullopt, 0, 2})));
}

// The ghost is 1.6 s long, 0.8 s to each side of the pointer. Near an edge it is shifted and keeps
// its length: a hover at 0.3 would give -0.5 to 1.1 and becomes 0–1.6, and one at 19.9 becomes
// 18.4–20.
TEST(PunchLaneGhost, CentresOnTheHoverInsideTheProjectAndHidesOverSegments) {
    Harness h(punchProject({punch(1, 5, 8)}));
    // Before the first hover there is no time to centre on.
    EXPECT_FALSE(h.lane->ghostRange());
    const auto ghostAt = [&](double t) {
        h.lane->setHoverTime(t);
        return h.lane->ghostRange();
    };
    ASSERT_TRUE(ghostAt(12));
    EXPECT_NEAR(ghostAt(12)->lowerBound, 11.2, 1e-9);
    EXPECT_NEAR(ghostAt(12)->upperBound, 12.8, 1e-9);
    EXPECT_NEAR(ghostAt(0.3)->lowerBound, 0, 1e-9);
    EXPECT_NEAR(ghostAt(0.3)->upperBound, 1.6, 1e-9);
    EXPECT_NEAR(ghostAt(19.9)->upperBound, 20, 1e-9);
    EXPECT_NEAR(ghostAt(19.9)->lowerBound, 18.4, 1e-9);
    // The segment's end counts as covered: at exactly 8 the ghost is hidden, as it is at 6.
    EXPECT_FALSE(ghostAt(8));
    EXPECT_FALSE(ghostAt(6));
    h.lane->segments().setInteractionMode(TimelineInteractionMode::blade);
    // The same time showed a ghost above, so the tool is what hides it here.
    EXPECT_FALSE(ghostAt(12));
}

}  // namespace punch_lane_tests
}  // namespace vexelo
