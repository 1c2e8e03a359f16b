/*
 * Checks the zoom lane from its layout through hit tests, drags, clicks, blade cuts and menus to
 * the keyframe actions. Most numbers rest on one scale: 20 points a second, so a segment at 2…6
 * covers 40…120. A drag is a run of Changed calls and one Ended call; the steps alter a preview in
 * the lane's state, and the project changes on release. Tests therefore read the display range or
 * time during a drag and the project after it. A segment fetched before a drag is a snapshot and
 * has to be fetched again once an edit has gone through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "ZoomLaneTestStore.h"

namespace vexelo {
namespace zoom_lane_tests {

using fixtures::fixtureID;
using zoom_lane_testing::keyframeID;
using zoom_lane_testing::laneWidth;
using zoom_lane_testing::ZoomLaneHarness;
using zoom_lane_testing::zoomSegment;
using Mode = TimelineClipEditMode;
using Op = TimelineEditOperation;

// Separators come out as empty strings, so an expected list fixes their places too.
std::vector<std::string> titles(const std::vector<ZoomLaneMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const ZoomLaneMenuEntry& e : entries) out.push_back(e.title);
    return out;
}

const ZoomLaneMenuEntry& entry(const std::vector<ZoomLaneMenuEntry>& entries,
                               const std::string& title) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ZoomLaneMenuEntry& e) { return e.title == title; });
    if (found == entries.end()) throw std::runtime_error("no menu entry " + title);
    return *found;
}

// The factor is 1/width, at most 4. It shows one decimal from 1 up, 3.3x for width 0.3, and up to
// two below 1, 0.33x for width 3. 1/0.8 is 1.25 and reads 1.2x, so a tie is not rounded up here.
TEST(ZoomLaneLabelTest, FactorTextsFollowTheRegionWidth) {
    const std::pair<double, const char*> cases[] = {{0.5, "2x"},  {0.4, "2.5x"}, {0.3, "3.3x"},
                                                    {1.0, "1x"},  {0.05, "4x"},  {2.0, "0.5x"},
                                                    {0.08, "4x"}, {0.8, "1.2x"}, {3.0, "0.33x"}};
    for (const auto& [width, text] : cases) {
        TimelineZoomSegment s;
        s.region.width = width;
        EXPECT_EQ(zoomFactorLabel(s), text) << width;
    }
    TimelineZoomSegment s;
    s.region.width = 0.5;
    EXPECT_EQ(zoomSegmentLabel(s, 2, 3.5), "2x \u00b7 1.5s");
}

// At 20 points a second the first capsule starts at 40 and is 100 wide. The second would be 2
// points wide and the gap after it 4; both are widened to a minimum, so a drawn width does not
// always give the time back.
TEST(ZoomLaneLayoutTest, CapsulesGapsLabelsAndDiamonds) {
    ZoomLaneHarness h(
        {zoomSegment(1, 2, 7, {2, 5}), zoomSegment(2, 12, 12.1), zoomSegment(3, 12.3, 16)});
    h.store->apply(Op::SelectTimelineItem{
        TimelineSelectionItem::gap({TimelineGapLane::zoomSegment, std::nullopt, 7, 12})});
    const ZoomLaneLayout layout = h.lane->layout(laneWidth, 0, laneWidth);
    ASSERT_EQ(layout.segments.size(), 3u);
    const ZoomLaneSegmentItem& a = layout.segments[0];
    EXPECT_DOUBLE_EQ(a.x, 40);
    EXPECT_DOUBLE_EQ(a.width, 100);
    EXPECT_EQ(a.label, "2x \u00b7 5.0s");
    // A keyframe at the segment's start is centred on the capsule's leading edge.
    ASSERT_EQ(a.diamonds.size(), 2u);
    EXPECT_DOUBLE_EQ(a.diamonds[0].x, 40);
    EXPECT_DOUBLE_EQ(a.diamonds[1].x, 100);
    // A segment a few points wide keeps 14 points and no label; 86 points get none either.
    EXPECT_DOUBLE_EQ(layout.segments[1].width, zoomLaneMinimumItemWidth);
    EXPECT_TRUE(layout.segments[1].label.empty());
    EXPECT_TRUE(layout.segments[2].label.empty());  // 74 points
    // Gaps before and between segments, none after the last; the icon from 46 points up.
    ASSERT_EQ(layout.gaps.size(), 3u);
    EXPECT_EQ(layout.gaps[0].gap.start, 0);
    EXPECT_EQ(layout.gaps[0].gap.end, 2);
    EXPECT_FALSE(layout.gaps[0].showsIcon);  // 40 points
    EXPECT_TRUE(layout.gaps[1].selected);
    EXPECT_TRUE(layout.gaps[1].showsIcon);
    EXPECT_DOUBLE_EQ(layout.gaps[2].gap.start, 12.1);
    EXPECT_DOUBLE_EQ(layout.gaps[2].width, 8);  // 0.2 s is 4 points
}

// A label keeps 4 points from the capsule's ends and 8 from a diamond's centre. With diamonds at
// 40 and 100 that leaves 48…92, 44 points, against 108…136, 28 points. With one at 80 it leaves
// 44…72 against 88…136, and the right side wins.
TEST(ZoomLaneLayoutTest, TheLabelTakesTheWidestStretchClearOfTheDiamonds) {
    // The capsule of 40-140 points with diamonds at 40 and 100: the stretch between them wins.
    ZoomLaneHarness h({zoomSegment(1, 2, 7, {2, 5})});
    const ZoomLaneSegmentItem item = h.lane->layout(laneWidth, 0, laneWidth).segments.at(0);
    const ZoomLaneLabelSpan between = zoomLaneLabelSpan(item);
    EXPECT_DOUBLE_EQ(between.left, 48);
    EXPECT_DOUBLE_EQ(between.right, 92);
    // Checks a span without repeating the function's own sums: it must lie inside the capsule and
    // may reach at most 2 points into a diamond's width.
    const auto clear = [](const ZoomLaneSegmentItem& it, const ZoomLaneLabelSpan& span) {
        for (const ZoomLaneDiamond& d : it.diamonds)
            if (d.x + zoomLaneDiamondWidth / 2 - 2 > span.left &&
                d.x - zoomLaneDiamondWidth / 2 + 2 < span.right)
                return false;
        return span.left >= it.x && span.right <= it.x + it.width;
    };
    EXPECT_TRUE(clear(item, between));
    // Cases: none (the whole inside), one in the middle (the wider side), diamonds everywhere.
    ZoomLaneSegmentItem plain = item;
    plain.diamonds.clear();
    EXPECT_DOUBLE_EQ(zoomLaneLabelSpan(plain).left, 44);
    EXPECT_DOUBLE_EQ(zoomLaneLabelSpan(plain).right, 136);
    ZoomLaneSegmentItem middle = item;
    middle.diamonds = {{.x = 80}};
    const ZoomLaneLabelSpan side = zoomLaneLabelSpan(middle);
    EXPECT_DOUBLE_EQ(side.left, 88);
    EXPECT_DOUBLE_EQ(side.right, 136);
    EXPECT_TRUE(clear(middle, side));
    ZoomLaneSegmentItem crowded = item;
    crowded.diamonds.clear();
    // Diamonds 12 points apart need 16 points of clearance between them, so no stretch is left.
    // The span then has no positive width, and that is how a caller can tell there is no room.
    for (double x = 40; x <= 140; x += 12) crowded.diamonds.push_back({.x = x});
    const ZoomLaneLabelSpan none = zoomLaneLabelSpan(crowded);
    EXPECT_LE(none.right - none.left, 0);
}

// The hint is 0.8 s long and centred on the pointer, then pushed inside the project. At 40 points
// a second x = 120 is 3 s, so 2.6…3.4; x = 398 is 9.95 s and gives 9.2…10 instead of running past
// the end.
TEST(ZoomLaneLayoutTest, TheHintShowsWhereAClickWouldAddASegment) {
    struct Case {
        double duration;
        std::optional<double> hoverX;
        TimelineInteractionMode mode;
        std::optional<std::pair<double, double>> hint;
    };
    const Case cases[] = {
        // 10 s over 400 points. 0.2 s in: 0…0.8.
        {10, 8, TimelineInteractionMode::select, std::pair{0.0, 0.8}},
        {10, 120, TimelineInteractionMode::select, std::pair{2.6, 3.4}},
        {10, 398, TimelineInteractionMode::select, std::pair{9.2, 10.0}},
        // On a segment, both ends included: none.
        {10, 200, TimelineInteractionMode::select, std::nullopt},
        {10, 320, TimelineInteractionMode::select, std::nullopt},
        {10, 8, TimelineInteractionMode::blade, std::nullopt},
        {10, std::nullopt, TimelineInteractionMode::select, std::nullopt},
        // Shorter than 0.8 s: the whole project.
        {0.5, 100, TimelineInteractionMode::select, std::pair{0.0, 0.5}},
    };
    for (const Case& c : cases) {
        ZoomLaneHarness h({zoomSegment(1, 5, 8)}, c.duration);
        h.state.interactionMode = c.mode;
        h.lane->setHoverX(c.hoverX, laneWidth);
        const std::optional<ZoomLaneHint> hint = h.lane->layout(laneWidth, 0, laneWidth).hint;
        ASSERT_EQ(hint.has_value(), c.hint.has_value())
            << c.duration << " " << c.hoverX.value_or(-1);
        if (!hint) continue;
        EXPECT_NEAR(hint->start, c.hint->first, 1e-9);
        EXPECT_NEAR(hint->end, c.hint->second, 1e-9);
        EXPECT_GE(hint->width, 24);
    }
}

// Segments of 1 s start every 1.2 s, the last ending at 3599.8. The view from 180000 to 181000 is
// 1800…1810 s and meets nine of them, 1800 to 1809.6 by start; the bounds of 8 and 12 leave room
// for a margin at the sides.
TEST(ZoomLaneLayoutTest, AnHourLaysOutOnlyWhatIsInView) {
    std::vector<TimelineZoomSegment> segments;
    for (int i = 0; i < 3000; ++i) {
        TimelineZoomSegment s = zoomSegment(1, i * 1.2, i * 1.2 + 1);
        // The helper's number has 8 bits and can't tell 3000 segments apart, so random ids replace
        // it.
        s.id = Uuid::random();
        segments.push_back(s);
    }
    ZoomLaneHarness h(segments, 3600);
    // 3600 s over 360006 points: 100 points a second; 1000 points show about ten seconds.
    const double width = 360006;
    const ZoomLaneLayout layout = h.lane->layout(width, 180000, 181000);
    EXPECT_LE(layout.segments.size(), 12u);
    EXPECT_GE(layout.segments.size(), 8u);
    const ZoomLaneHit hit = h.lane->hitTest(180050, 9, width);
    ASSERT_TRUE(hit.item);
    EXPECT_LE(hit.item->segment.start, 1800.5);
    EXPECT_GE(hit.item->segment.end, 1800.5);
}

// The capsule covers 40…120 with a diamond at 80. The order decides overlaps: 71 is 9 points from
// the diamond's centre and still takes it rather than the body, while 42 and 117 fall to the
// edges.
TEST(ZoomLaneHitTest, DiamondsThenEdgesThenBody) {
    ZoomLaneHarness h({zoomSegment(1, 2, 6, {4})});
    const std::pair<double, ZoomLaneHitPart> cases[] = {
        {80, ZoomLaneHitPart::keyframe},  {71, ZoomLaneHitPart::keyframe},
        {42, ZoomLaneHitPart::trimStart}, {117, ZoomLaneHitPart::trimEnd},
        {55, ZoomLaneHitPart::body},      {30, ZoomLaneHitPart::none},
        {200, ZoomLaneHitPart::none}};
    for (const auto& [x, part] : cases) EXPECT_EQ(h.lane->hitTest(x, 9, laneWidth).part, part) << x;
    EXPECT_EQ(h.lane->hitTest(55, 19.5, laneWidth).part, ZoomLaneHitPart::none);
    // The blade's layer lies over the diamonds; drawing tools leave them clickable.
    h.state.interactionMode = TimelineInteractionMode::blade;
    EXPECT_EQ(h.lane->hitTest(80, 9, laneWidth).part, ZoomLaneHitPart::body);
    h.state.interactionMode = TimelineInteractionMode::drawRedaction;
    EXPECT_EQ(h.lane->hitTest(80, 9, laneWidth).part, ZoomLaneHitPart::keyframe);
}

TEST(ZoomLaneHitTest, AShortSegmentIsMovedByItsBodyAndTrimmedJustOutsideIt) {
    // A second of an hour over 3600 points: a 12-point capsule.
    ZoomLaneHarness h({zoomSegment(1, 1800, 1812)}, 3600);
    const double width = 3600 + 6;
    const ZoomLaneSegmentItem item = h.lane->layout(width, 0, width).segments.at(0);
    ASSERT_LT(item.width, 3 * zoomLaneTrimStripWidth);
    // The edges are taken from the laid-out item, not from the times: 12 s at 1 point a second
    // would be 12 points, and the minimum makes it 14. Strips inside so narrow a capsule would
    // leave little body to grab, so they lie outside it, where 7 points away still trims and 9
    // does not.
    const double left = item.x, right = item.x + item.width;
    EXPECT_EQ(h.lane->hitTest(left + 1, 9, width).part, ZoomLaneHitPart::body);
    EXPECT_EQ(h.lane->hitTest(right - 1, 9, width).part, ZoomLaneHitPart::body);
    EXPECT_EQ(h.lane->hitTest(left - 7, 9, width).part, ZoomLaneHitPart::trimStart);
    EXPECT_EQ(h.lane->hitTest(right + 7, 9, width).part, ZoomLaneHitPart::trimEnd);
    EXPECT_EQ(h.lane->hitTest(right + 9, 9, width).part, ZoomLaneHitPart::none);
}

// ---- Drags ----------------------------------------------------------------------------------

TEST(ZoomLaneDragTest, DragRangesStopAtNeighboursTheEndsAndTheMinimumLength) {
    // Neighbours end at 2 and start at 10; the dragged segment is 4…6, the project 20 s.
    struct Case {
        Mode mode;
        double delta;
        double start, end;
    };
    // A move keeps the length of 2 s: -5 would give -1…1 and stops at 2…4, and +10 stops at 8…10.
    // A trim changes one edge and keeps at least 0.08 s, so the start can go to 6 - 0.08 = 5.92
    // and the end back to 4.08.
    const Case cases[] = {
        {Mode::move, -5, 2, 4},      {Mode::move, 10, 8, 10},       {Mode::move, 1.5, 5.5, 7.5},
        {Mode::trimStart, -5, 2, 6}, {Mode::trimStart, 5, 5.92, 6}, {Mode::trimEnd, -5, 4, 4.08},
        {Mode::trimEnd, 9, 4, 10},
    };
    ZoomLaneHarness h({zoomSegment(1, 0, 2), zoomSegment(2, 4, 6), zoomSegment(3, 10, 12)});
    // Maps each segment taking part in the gesture to the range it had at the start; here that is
    // the dragged one alone.
    const std::unordered_map<Uuid, ClipGestureSeed> targets{{fixtureID(2), {4, 6}}};
    for (const Case& c : cases) {
        const TimelineSampleTimeRange r =
            zoomSegmentDragRange(h.project(), c.mode, targets, 4, 6, c.delta, 0.08);
        EXPECT_NEAR(r.lowerBound, c.start, 1e-9) << int(c.mode) << " " << c.delta;
        EXPECT_NEAR(r.upperBound, c.end, 1e-9) << int(c.mode) << " " << c.delta;
    }
    // Alone on the lane: time 0 and the project's end bound it; a 0.05 s segment lands 0.08 s.
    ZoomLaneHarness alone({zoomSegment(1, 4, 4.05)});
    const std::unordered_map<Uuid, ClipGestureSeed> one{{fixtureID(1), {4, 4.05}}};
    EXPECT_NEAR(
        zoomSegmentDragRange(alone.project(), Mode::move, one, 4, 4.05, -9, 0.08).lowerBound, 0,
        1e-9);
    // The length is raised from 0.05 to 0.08 before the end bounds the move, so the start lands at
    // 20 - 0.08 = 19.92.
    const TimelineSampleTimeRange atEnd =
        zoomSegmentDragRange(alone.project(), Mode::move, one, 4, 4.05, 99, 0.08);
    EXPECT_NEAR(atEnd.lowerBound, 19.92, 1e-9);
    EXPECT_NEAR(atEnd.upperBound, 20, 1e-9);
    EXPECT_NEAR(
        zoomSegmentDragRange(alone.project(), Mode::trimEnd, one, 4, 4.05, 99, 0.08).upperBound, 20,
        1e-9);
}

// Distances count from where the drag began, not from the step before: 20 and then 60 points mean
// +1 s and then +3 s, so 2…6 shows as 5…9. The first step returns true because it starts the
// gesture; the next one returns false.
TEST(ZoomLaneDragTest, AMoveIsLiveThenOneEditAndOneSaveOnRelease) {
    ZoomLaneHarness h({zoomSegment(1, 2, 6, {3, 5}), zoomSegment(2, 12, 16)});
    const TimelineZoomSegment a = h.segment(1);
    h.state.hoverPreviewTime = 4;
    EXPECT_TRUE(h.lane->zoomSegmentMoveChanged(a, 20, laneWidth));   // +1 s
    EXPECT_FALSE(h.lane->zoomSegmentMoveChanged(a, 60, laneWidth));  // +3 s
    // Live: the preview moves, the project does not; the segment is selected and shown.
    EXPECT_EQ(h.range(1), std::pair(2.0, 6.0));
    EXPECT_EQ(h.lane->zoomSegmentDisplayRange(a), (TimelineSampleTimeRange{5, 9}));
    EXPECT_EQ(h.project().selectedZoomSegmentID, fixtureID(1));
    EXPECT_EQ(h.focused, std::vector{InspectorTab::zoom});
    EXPECT_FALSE(h.state.hoverPreviewTime);
    EXPECT_EQ(h.dragStarts, 1);
    // Past the next segment's start it stops there.
    h.lane->zoomSegmentMoveChanged(a, 200, laneWidth);
    EXPECT_EQ(h.lane->zoomSegmentDisplayRange(a), (TimelineSampleTimeRange{8, 12}));
    EXPECT_EQ(h.saves, 0);
    h.lane->zoomSegmentMoveEnded(a);
    EXPECT_EQ(h.range(1), std::pair(8.0, 12.0));
    EXPECT_EQ(h.saves, 1);
    EXPECT_EQ(h.dragEnds, 1);
    EXPECT_FALSE(h.lane->state().activeZoomSegmentID);
    EXPECT_TRUE(h.lane->state().zoomSegmentPreviewRanges.empty());
    // The keyframes kept their offsets from the start.
    EXPECT_EQ(h.segment(1).cameraPath[0].t, 9);
    EXPECT_EQ(h.segment(1).cameraPath[1].t, 11);
    // A single undo takes back the whole drag, since the preview steps left nothing on the undo
    // stack.
    h.store->undo();
    EXPECT_EQ(h.range(1), std::pair(2.0, 6.0));
}

// The start trimmed by -100 points, -5 s, would be at -1 and stops at 2, where the segment before
// ends. The release at 7.92 leaves both keyframes, at 5 and 7, before the new start, so they are
// dropped.
TEST(ZoomLaneDragTest, TrimsPreviewOneEdgeAndDropTheKeyframesLeftOutside) {
    ZoomLaneHarness h({zoomSegment(1, 0, 2), zoomSegment(2, 4, 8, {5, 7})});
    const TimelineZoomSegment b = h.segment(2);
    h.lane->zoomSegmentTrimChanged(b, Mode::trimStart, -100, laneWidth);
    EXPECT_EQ(h.lane->zoomSegmentDisplayRange(b), (TimelineSampleTimeRange{2, 8}));
    // Again measured from the start of the drag: 4 + 5 = 9, beyond the end at 8. Adding to the
    // previewed 2 would have given 7 and no limit at all.
    h.lane->zoomSegmentTrimChanged(b, Mode::trimStart, 100, laneWidth);  // +5 s: up to 0.08 s
    EXPECT_NEAR(h.lane->zoomSegmentDisplayRange(b).lowerBound, 7.92, 1e-9);
    h.lane->zoomSegmentTrimEnded(b, Mode::trimStart);
    EXPECT_NEAR(h.segment(2).start, 7.92, 1e-9);
    ASSERT_EQ(h.segment(2).cameraPath.size(), 0u);
    EXPECT_EQ(h.saves, 1);
    // The trailing edge stops at the project's end with no next segment.
    h.lane->zoomSegmentTrimChanged(h.segment(2), Mode::trimEnd, 1000, laneWidth);
    h.lane->zoomSegmentTrimEnded(h.segment(2), Mode::trimEnd);
    EXPECT_EQ(h.segment(2).end, 20);
}

// The members share one shift, limited by whichever meets an obstacle first. Dragging the middle
// one by +10 s, the last member has just 12 - 8 = 4 s of room, so they move by 4 and keep
// touching.
TEST(ZoomLaneDragTest, AGroupMovesTogetherAsOneUndoStepAndStopsAtTheFirstNeighbour) {
    // Three touching selected segments, an unselected one at 12.
    ZoomLaneHarness h(
        {zoomSegment(1, 2, 4), zoomSegment(2, 4, 6), zoomSegment(3, 6, 8), zoomSegment(4, 12, 14)});
    h.selectAll({1, 2, 3});
    const TimelineZoomSegment middle = h.segment(2);
    h.lane->zoomSegmentMoveChanged(middle, 200, laneWidth);  // +10 s, stops at +4
    // A member of a multi-selection keeps it and shows no tab.
    EXPECT_EQ(h.project().selectedTimelineItems.size(), 3u);
    EXPECT_TRUE(h.focused.empty());
    h.lane->zoomSegmentMoveEnded(middle);
    // Applied rightmost first, so none runs into a member not yet moved.
    EXPECT_EQ(h.range(1), std::pair(6.0, 8.0));
    EXPECT_EQ(h.range(2), std::pair(8.0, 10.0));
    EXPECT_EQ(h.range(3), std::pair(10.0, 12.0));
    EXPECT_EQ(h.saves, 1);
    // To the left, leftmost first, stopping at time 0.
    h.lane->zoomSegmentMoveChanged(h.segment(3), -400, laneWidth);
    h.lane->zoomSegmentMoveEnded(h.segment(3));
    EXPECT_EQ(h.range(1), std::pair(0.0, 2.0));
    EXPECT_EQ(h.range(2), std::pair(2.0, 4.0));
    EXPECT_EQ(h.range(3), std::pair(4.0, 6.0));
    h.store->undo();
    EXPECT_EQ(h.range(1), std::pair(6.0, 8.0));
    EXPECT_EQ(h.range(3), std::pair(10.0, 12.0));
}

// The blade tool ignores the steps as well as the releases, so not even the selection changes.
// With the select tool back, an unfinished keyframe drag keeps a segment move from starting, which
// shows in the empty gesture seeds.
TEST(ZoomLaneDragTest, NothingMovesInTheBladeToolNorWhileADiamondIsDragged) {
    ZoomLaneHarness h({zoomSegment(1, 2, 6, {4})});
    const TimelineZoomSegment a = h.segment(1);
    h.state.interactionMode = TimelineInteractionMode::blade;
    h.lane->zoomSegmentMoveChanged(a, 40, laneWidth);
    h.lane->zoomSegmentTrimChanged(a, Mode::trimEnd, 40, laneWidth);
    h.lane->zoomSegmentMoveEnded(a);
    h.lane->zoomSegmentTrimEnded(a, Mode::trimEnd);
    EXPECT_EQ(h.range(1), std::pair(2.0, 6.0));
    EXPECT_FALSE(h.project().selectedZoomSegmentID);

    h.state.interactionMode = TimelineInteractionMode::select;
    h.lane->zoomCameraKeyframeDragChanged(a, a.cameraPath[0], 10, 80);
    h.lane->zoomSegmentMoveChanged(a, 40, laneWidth);
    EXPECT_TRUE(h.lane->state().zoomSegmentGestureSeeds.empty());
    h.lane->zoomSegmentMoveEnded(a);
    EXPECT_EQ(h.range(1), std::pair(2.0, 6.0));
    EXPECT_EQ(h.saves, 0);
}

// Runs a move, a trim and a keyframe drag in turn, switching to the blade before the release. The
// release must throw the preview away and clear the active ids, or the lane would go on showing a
// range the project doesn't have.
TEST(ZoomLaneDragTest, AToolChangeDuringADragEndsItWithoutAnEdit) {
    ZoomLaneHarness h({zoomSegment(1, 2, 6, {4})});
    const TimelineZoomSegment a = h.segment(1);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        h.state.interactionMode = TimelineInteractionMode::select;
        if (kind == 0) h.lane->zoomSegmentMoveChanged(a, 40, laneWidth);
        if (kind == 1) h.lane->zoomSegmentTrimChanged(a, Mode::trimEnd, 40, laneWidth);
        if (kind == 2) h.lane->zoomCameraKeyframeDragChanged(a, a.cameraPath[0], 10, 80);
        h.state.interactionMode = TimelineInteractionMode::blade;
        if (kind == 0) h.lane->zoomSegmentMoveEnded(a);
        if (kind == 1) h.lane->zoomSegmentTrimEnded(a, Mode::trimEnd);
        if (kind == 2) h.lane->zoomCameraKeyframeDragEnded(a, a.cameraPath[0]);
        EXPECT_EQ(h.segment(1), a);
        EXPECT_TRUE(h.lane->state().zoomSegmentPreviewRanges.empty());
        EXPECT_FALSE(h.lane->state().activeZoomSegmentID);
        EXPECT_FALSE(h.state.activeZoomCameraKeyframeID);
        EXPECT_FALSE(h.lane->state().zoomCameraKeyframePreviewTime);
        // The end of the drag is still reported, once for each kind, so the editor isn't left
        // believing that an item is being dragged.
        EXPECT_EQ(h.dragEnds, kind + 1);
    }
    EXPECT_EQ(h.saves, 0);
}

// The second segment is used on purpose of the id checks: the drag has to select the diamond's own
// segment, not the first one on the lane. The project keeps the old time until the release.
TEST(ZoomLaneKeyframeTest, ADiamondDragIsLiveThenMovesTheKeyframeAndThePlayhead) {
    ZoomLaneHarness h({zoomSegment(1, 2, 6, {3}), zoomSegment(2, 10, 14, {11})});
    const TimelineZoomSegment b = h.segment(2);
    const TimelineZoomCameraPathTarget keyframe = b.cameraPath[0];
    // 80 points of capsule are the segment's 4 s: 20 points move it 1 s.
    h.lane->zoomCameraKeyframeDragChanged(b, keyframe, 20, 80);
    EXPECT_EQ(h.project().selectedZoomSegmentID, fixtureID(2));
    EXPECT_EQ(h.state.selectedZoomCameraKeyframeID, keyframe.id);
    EXPECT_EQ(h.state.activeZoomCameraKeyframeID, keyframe.id);
    EXPECT_EQ(h.lane->zoomCameraKeyframeDisplayTime(keyframe), 12);
    EXPECT_EQ(h.segment(2).cameraPath[0].t, 11);
    // The whole capsule's width is the whole length: clamped to the segment's end.
    h.lane->zoomCameraKeyframeDragChanged(b, keyframe, 80, 80);
    EXPECT_EQ(h.lane->zoomCameraKeyframeDisplayTime(keyframe), 14);
    h.lane->zoomCameraKeyframeDragEnded(b, keyframe);
    EXPECT_EQ(h.segment(2).cameraPath[0].t, 14);
    EXPECT_EQ(h.project().playhead, 14);
    EXPECT_FALSE(h.state.activeZoomCameraKeyframeID);
    EXPECT_FALSE(h.lane->state().zoomCameraKeyframePreviewTime);
    EXPECT_EQ(h.saves, 1);
}

// One click does several things together: it selects the segment and the keyframe, opens the
// keyframes section, moves the playhead to 5, shows the zoom tab and asks for the keyframe's row.
TEST(ZoomLaneKeyframeTest, AClickOpensTheKeyframeInTheZoomTab) {
    ZoomLaneHarness h({zoomSegment(1, 2, 6, {3, 5})});
    const TimelineZoomSegment a = h.segment(1);
    h.lane->zoomCameraKeyframeClicked(a, a.cameraPath[1]);
    EXPECT_EQ(h.state.selectedZoomCameraKeyframeID, keyframeID(1, 1));
    EXPECT_TRUE(h.expanded.contains(InspectorDisclosureSectionID::zoomKeyframes));
    EXPECT_EQ(h.project().selectedZoomSegmentID, fixtureID(1));
    EXPECT_EQ(h.project().playhead, 5);
    EXPECT_EQ(h.focused, std::vector{InspectorTab::zoom});
    EXPECT_EQ(h.focusedKeyframeRows, std::vector{keyframeID(1, 1)});
    // A click on the segment closes the keyframe and selects the segment.
    h.lane->handleZoomSegmentTap(a, {});
    EXPECT_FALSE(h.state.selectedZoomCameraKeyframeID);
    EXPECT_TRUE(isTimelineItemSelected(h.project(), TimelineSelectionItem::zoomSegment(a.id)));
}

// ---- Clicks on the lane ---------------------------------------------------------------------

TEST(ZoomLaneClickTest, AnEmptyClickAddsASegmentAndModifiersSelectTheGap) {
    ZoomLaneHarness h({zoomSegment(1, 2, 4), zoomSegment(2, 10, 12)});
    h.lane->handleLaneBackgroundClick(7, {}, false);
    ASSERT_EQ(h.project().zoomSegments.size(), 3u);
    // The new segment is found between the other two, since the lane keeps its segments in order
    // of time: 7 lies in the gap 4…10.
    const TimelineZoomSegment added = h.project().zoomSegments[1];
    EXPECT_EQ(added.source, "manual");
    EXPECT_LE(added.start, 7);
    EXPECT_GE(added.end, 7);
    EXPECT_EQ(h.project().selectedZoomSegmentID, added.id);
    EXPECT_EQ(h.focused, std::vector{InspectorTab::zoom});

    // Alt selects the gap under the pointer; Command toggles it, once.
    const TimelineSelectionItem gap =
        TimelineSelectionItem::gap({TimelineGapLane::zoomSegment, std::nullopt, 0, 2});
    h.lane->handleLaneBackgroundClick(1, {}, true);
    EXPECT_TRUE(isTimelineItemSelected(h.project(), gap));
    EXPECT_EQ(h.project().zoomSegments.size(), 3u);
    // The gap is already selected, so a toggle that ran twice for one click would leave it
    // selected and fail the check.
    h.lane->handleLaneBackgroundClick(1, {.command = true}, false);
    EXPECT_FALSE(isTimelineItemSelected(h.project(), gap));
    // No tool but select adds anything.
    h.state.interactionMode = TimelineInteractionMode::blade;
    h.lane->handleLaneBackgroundClick(16, {}, false);
    EXPECT_EQ(h.project().zoomSegments.size(), 3u);
}

// A click on empty lane with something selected is spent on clearing the selection. That makes
// adding a second click, and the count of segments stays at one until then.
TEST(ZoomLaneClickTest, WithSomethingSelectedAClickOnlyClearsTheSelection) {
    ZoomLaneHarness h({zoomSegment(1, 2, 4)});
    h.store->apply(TimelineEditOperation::SelectZoomSegment{h.segment(1).id});
    ASSERT_TRUE(h.project().selectedZoomSegmentID);
    h.lane->handleLaneBackgroundClick(8, {}, false);
    EXPECT_EQ(h.project().zoomSegments.size(), 1u);
    EXPECT_FALSE(h.project().selectedZoomSegmentID);
    EXPECT_TRUE(h.project().selectedTimelineItems.empty());
    // The next click adds.
    h.lane->handleLaneBackgroundClick(8, {}, false);
    EXPECT_EQ(h.project().zoomSegments.size(), 2u);
}

TEST(ZoomLaneBladeTest, CutsKeepTheMarginsOfTheScope) {
    ZoomLaneHarness h({zoomSegment(1, 2, 6)});
    h.state.interactionMode = TimelineInteractionMode::blade;
    const TimelineZoomSegment a = h.segment(1);
    // 0.05 s after the start (1 point into the 80-point capsule): no cut.
    h.lane->zoomSegmentBladeHover(a, 1, 80);
    EXPECT_TRUE(h.state.cutPreviewIsOverTimelineItem);
    EXPECT_EQ(h.state.cutPreviewIsAllowed, false);
    h.lane->zoomSegmentBladeCut(a, 1, 80);
    EXPECT_EQ(h.project().zoomSegments.size(), 1u);
    h.lane->zoomSegmentBladeHover(a, 40, 80);
    EXPECT_EQ(h.state.cutPreviewTime, 4);
    EXPECT_EQ(h.state.cutPreviewIsAllowed, true);
    h.lane->zoomSegmentBladeCut(a, 40, 80);
    ASSERT_EQ(h.project().zoomSegments.size(), 2u);
    EXPECT_EQ(h.range(1), std::pair(2.0, 4.0));
    h.lane->zoomSegmentBladeHover(a, std::nullopt, 80);
    EXPECT_FALSE(h.state.cutPreviewIsOverTimelineItem);
    EXPECT_FALSE(h.state.cutPreviewTime);
    // Scope all: the clips are cut too (the fixture's screen clip spans 0…8).
    h.state.splitScope = TimelineSplitScope::all;
    const std::size_t clips = h.project().trackClips.size();
    // After the first cut the segment is 2…4. The distance is read as a share of the width passed
    // in, so half of 80 is now 2 + 1 = 3 s, a time at which the fixture's screen clip can be cut
    // as well.
    h.lane->zoomSegmentBladeCut(h.segment(1), 40, 80);  // 3 s
    EXPECT_GT(h.project().trackClips.size(), clips);
}

// ---- Menus ----------------------------------------------------------------------------------

TEST(ZoomLaneMenuTest, TheSegmentMenuInOrderWithOneMarkPerChoice) {
    ZoomLaneHarness h({zoomSegment(1, 10, 14)});
    TimelineZoomSegment s = h.segment(1);
    // The menu is built once from this snapshot and its entries are run one after another below.
    // They reach the segment in the store, so earlier choices don't spoil later ones.
    const std::vector<ZoomLaneMenuEntry> menu = h.lane->zoomSegmentContextMenu(s);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Add Keyframe Here", "", "Duplicate",
                                                      "Set Project End to Segment End", "Zoom Mode",
                                                      "Zoom Motion", "Zoom Curve", "", "Delete"}));
    EXPECT_EQ(titles(entry(menu, "Zoom Mode").submenu),
              (std::vector<std::string>{"Auto", "Manual"}));
    EXPECT_EQ(titles(entry(menu, "Zoom Motion").submenu),
              (std::vector<std::string>{"Hold", "Push In"}));
    EXPECT_EQ(titles(entry(menu, "Zoom Curve").submenu),
              (std::vector<std::string>{"Smooth", "Snappy", "Gentle", "Linear", "Spring"}));
    // Exactly one mark in each submenu also means that an untouched segment shows its present
    // choice, not an unmarked list.
    for (const char* sub : {"Zoom Mode", "Zoom Motion", "Zoom Curve"}) {
        const auto& rows = entry(menu, sub).submenu;
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.checked; }),
                  1)
            << sub;
    }
    entry(entry(menu, "Zoom Curve").submenu, "Spring").perform();
    EXPECT_EQ(h.segment(1).curve, TimelineZoomCurve::spring);
    entry(entry(menu, "Zoom Motion").submenu, "Push In").perform();
    EXPECT_EQ(h.segment(1).rampStyle, TimelineZoomRampStyle::pushIn);
    entry(menu, "Duplicate").perform();
    EXPECT_EQ(h.project().zoomSegments.size(), 2u);
    entry(menu, "Set Project End to Segment End").perform();
    EXPECT_EQ(h.project().duration, 14);
    // Four entries have run by now and a single save has been asked for, so most menu edits do not
    // ask for one themselves.
    EXPECT_EQ(h.saves, 1);
    entry(menu, "Delete").perform();
    EXPECT_FALSE(fixtures::findByID(h.project().zoomSegments, s.id));
}

// A hover at 246 points is 246 / 20 = 12.3 s. Without a hover the playhead at 0 is used and raised
// to the segment's start, since a keyframe has to lie inside its segment.
TEST(ZoomLaneMenuTest, AddKeyframeHereUsesTheHoverElseThePlayheadInsideTheSegment) {
    const std::pair<std::optional<double>, double> cases[] = {
        {246, 12.3},         // hovering at 12.3 s
        {std::nullopt, 10},  // the playhead at 0, clamped to the start
    };
    for (const auto& [hoverX, t] : cases) {
        ZoomLaneHarness h({zoomSegment(1, 10, 14)});
        h.lane->setHoverX(hoverX, laneWidth);
        entry(h.lane->zoomSegmentContextMenu(h.segment(1)), "Add Keyframe Here").perform();
        ASSERT_EQ(h.segment(1).cameraPath.size(), 1u);
        EXPECT_NEAR(h.segment(1).cameraPath[0].t, t, 1e-9);
        // The new keyframe is open for editing.
        EXPECT_EQ(h.state.selectedZoomCameraKeyframeID, h.segment(1).cameraPath[0].id);
        EXPECT_NEAR(h.project().playhead, t, 1e-9);
    }
}

// Manual mode needs both coordinates; with 0.3 on one axis alone the menu still marks Auto.
// Choosing Manual then takes the region's centre, 0.25 + 0.5 / 2 = 0.5, on both axes and drops the
// lone 0.3.
TEST(ZoomLaneMenuTest, FramingModeCentresOnTheRegionAndClosesTheKeyframe) {
    ZoomLaneHarness h({zoomSegment(1, 10, 14, {11})});
    h.store->apply(Op::SetZoomSegmentManualCenter{fixtureID(1), 0.3, std::nullopt});
    h.state.selectedZoomCameraKeyframeID = keyframeID(1, 0);
    const TimelineZoomSegment s = h.segment(1);
    // Only one coordinate set: Auto.
    const auto menu = h.lane->zoomSegmentContextMenu(s);
    EXPECT_TRUE(entry(entry(menu, "Zoom Mode").submenu, "Auto").checked);
    entry(entry(menu, "Zoom Mode").submenu, "Manual").perform();
    EXPECT_EQ(h.segment(1).manualCenterX, 0.5);
    EXPECT_EQ(h.segment(1).manualCenterY, 0.5);
    EXPECT_FALSE(h.state.selectedZoomCameraKeyframeID);
    // The menu is built again from the segment as it is now, because the first one was made before
    // the switch to Manual.
    entry(entry(h.lane->zoomSegmentContextMenu(h.segment(1)), "Zoom Mode").submenu, "Auto")
        .perform();
    EXPECT_FALSE(h.segment(1).manualCenterX);
    EXPECT_FALSE(h.segment(1).manualCenterY);
}

// The first deletion removes the keyframe that isn't selected and must leave the selection alone.
// The second removes the selected one, so its id has to go from the state as well.
TEST(ZoomLaneMenuTest, DeleteKeyframeClearsItsSelection) {
    ZoomLaneHarness h({zoomSegment(1, 10, 14, {11, 12})});
    h.state.selectedZoomCameraKeyframeID = keyframeID(1, 0);
    const TimelineZoomSegment s = h.segment(1);
    const auto menu = h.lane->zoomCameraKeyframeContextMenu(s, s.cameraPath[1]);
    EXPECT_EQ(titles(menu), std::vector<std::string>{"Delete Keyframe"});
    EXPECT_FALSE(menu[0].checked);
    menu[0].perform();
    EXPECT_EQ(h.segment(1).cameraPath.size(), 1u);
    EXPECT_EQ(h.state.selectedZoomCameraKeyframeID, keyframeID(1, 0));
    h.lane->zoomCameraKeyframeContextMenu(s, s.cameraPath[0])[0].perform();
    EXPECT_FALSE(h.state.selectedZoomCameraKeyframeID);
}

// ---- The keyframe editor's actions ----------------------------------------------------------

TEST(ZoomKeyframeActionsTest, FieldsConvertWholeTextsAndKeepTheOtherQuantities) {
    ZoomLaneHarness h({zoomSegment(1, 10, 14, {11})});
    ZoomEditing& editing = h.lane->editing();
    // Reads the keyframe from the store at each call. The actions take the present keyframe and
    // keep its other values, so a stale copy could bring old ones back.
    const auto keyframe = [&] { return h.segment(1).cameraPath[0]; };
    const Uuid segmentID = fixtureID(1);
    for (const char* bad : {"", " 12", "12s", "abc", "1,5"})
        EXPECT_FALSE(applyZoomCameraKeyframeTime(editing, segmentID, keyframe(), bad)) << bad;
    EXPECT_TRUE(applyZoomCameraKeyframeTime(editing, segmentID, keyframe(), "12.5"));
    EXPECT_EQ(keyframe().t, 12.5);
    // 150 % is the right edge: the region is pushed back inside the frame, the level kept.
    EXPECT_TRUE(applyZoomCameraKeyframeCenterX(editing, segmentID, keyframe(), "150"));
    EXPECT_NEAR(keyframe().region.x + keyframe().region.width, 1, 1e-9);
    EXPECT_NEAR(keyframe().region.width, 0.5, 1e-9);
    EXPECT_NEAR(keyframe().region.y + keyframe().region.height / 2, 0.45, 1e-9);
    EXPECT_TRUE(applyZoomCameraKeyframeCenterY(editing, segmentID, keyframe(), "30"));
    // 30 is a centre of 0.3, and half the height is 0.25, which leaves an origin of 0.05.
    EXPECT_NEAR(keyframe().region.y, 0.05, 1e-9);
    EXPECT_TRUE(applyZoomCameraKeyframeLevel(editing, segmentID, keyframe(), 4));
    EXPECT_EQ(zoomKeyframeLevelText(keyframe()), "400%");
}

// An ease may last as long as the time since the keyframe before: 12 - 10 = 2 for the second one,
// whose unset ease reads 0.9. The first has no room, yet its slider keeps a small range of 0.01 so
// that minimum and maximum differ.
TEST(ZoomKeyframeActionsTest, EaseLimitsAndTheAddAtThePlayhead) {
    ZoomLaneHarness h({zoomSegment(1, 10, 14, {10, 12})});
    // A keyframe at the segment's start: 0…0.01 showing 0; the next measures from it.
    const ZoomKeyframeEaseSlider first = zoomKeyframeEaseSlider(h.segment(1), 0);
    EXPECT_EQ(first.maximum, 0.01);
    EXPECT_EQ(first.value, 0);
    const ZoomKeyframeEaseSlider second = zoomKeyframeEaseSlider(h.segment(1), 1);
    EXPECT_EQ(second.maximum, 2);
    EXPECT_EQ(second.value, 0.9);
    // The playhead before the segment adds at its start, and opens that keyframe.
    h.store->apply(Op::SetPlayhead{3});
    insertZoomCameraKeyframe(h.lane->editing(), h.segment(1), h.project().playhead);
    EXPECT_EQ(h.project().playhead, 10);
    ASSERT_TRUE(h.state.selectedZoomCameraKeyframeID);
}

}  // namespace zoom_lane_tests
}  // namespace vexelo

namespace vexelo {
namespace zoom_lane_tests {

// Whether every span lies inside left…right and one reaches each end.
bool spansCover(const std::vector<std::pair<double, double>>& spans, double left, double right) {
    if (spans.empty()) return false;
    double lo = spans[0].first, hi = spans[0].second;
    for (const auto& [l, r] : spans) {
        lo = std::min(lo, l);
        hi = std::max(hi, r);
    }
    return lo <= left + 1e-9 && hi >= right - 1e-9 && lo >= left - 40 && hi <= right + 40;
}

// changedSpans compares a state saved earlier with the lane's present one. An empty optional means
// that everything has to be repainted; otherwise the result lists the stretches that differ. That
// is why before is saved again ahead of each step.
TEST(ZoomLaneRepaintTest, ADragStepOrAHoverChangesOnlyWhatMoved) {
    // 20 points a second: A covers 40…120, B 240…320.
    ZoomLaneHarness h({zoomSegment(1, 2, 6), zoomSegment(2, 12, 16, {13})});
    const TimelineZoomSegment a = h.segment(1);
    ZoomLaneViewState before = h.lane->state();
    h.lane->zoomSegmentMoveChanged(a, 20, laneWidth);
    EXPECT_FALSE(h.lane->changedSpans(before, laneWidth)) << "a drag's start may change anything";

    // A step from 3…7 to 5…9: the capsule where it was and where it is, not B.
    before = h.lane->state();
    // The capsule goes from 60…140 to 100…180, so the spans together must reach from 60 to 180. B
    // begins at 240, and the loop below makes sure that no span touches it.
    h.lane->zoomSegmentMoveChanged(a, 60, laneWidth);
    auto spans = h.lane->changedSpans(before, laneWidth);
    ASSERT_TRUE(spans);
    EXPECT_TRUE(spansCover(*spans, 60, 180));
    for (const auto& [left, right] : *spans) EXPECT_LT(right, 240);
    h.lane->zoomSegmentMoveEnded(a);

    // A hover moves the add hint only.
    before = h.lane->state();
    // 400 points is the project's end at 20 s. No hint was shown before, so the change is the new
    // hint with some room at either side.
    h.lane->setHoverX(400, laneWidth);
    spans = h.lane->changedSpans(before, laneWidth);
    ASSERT_TRUE(spans);
    EXPECT_TRUE(spansCover(*spans, 376, 424));

    // A diamond dragged inside B repaints B.
    const TimelineZoomSegment b = h.segment(2);
    h.lane->setHoverX(std::nullopt, laneWidth);
    // This step starts the drag and comes before the state is saved, because a start may change
    // anything and would give an empty optional. The hover was cleared above so that the add hint
    // can't mix into the result.
    h.lane->zoomCameraKeyframeDragChanged(b, b.cameraPath[0], 10, 80);
    before = h.lane->state();
    h.lane->zoomCameraKeyframeDragChanged(b, b.cameraPath[0], 30, 80);
    spans = h.lane->changedSpans(before, laneWidth);
    ASSERT_TRUE(spans);
    EXPECT_TRUE(spansCover(*spans, 240, 320));
    h.lane->zoomCameraKeyframeDragEnded(b, b.cameraPath[0]);

    // The lane's place changed: everything may have moved.
    before = h.lane->state();
    // The inset shifts what is drawn on the lane, so no list of stretches could describe the
    // change and the whole lane is repainted.
    h.lane->setLaneContentLeadingInset(12);
    EXPECT_FALSE(h.lane->changedSpans(before, laneWidth));
}

}  // namespace zoom_lane_tests
}  // namespace vexelo
