/*
 * Tests the webcam layout lane without a view: labels, background clicks, the hover ghost, the
 * context menu and group drags. Each case builds a harness with a small project, calls the lane
 * with a scale and an x position as a view would, and reads the outcome from the store's project.
 * The harness also records which inspector tab was asked for and how often a save was requested.
 * Most cases come as tables of rows, each with a fresh harness, so that no row depends on the one
 * before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Cursor/SegmentStripTestStore.h"
#include "Vexelo/Editor/Features/Camera/WebcamLayoutLane.h"
#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {
namespace webcam_layout_lane_tests {

using fixtures::fixtureID;
using segment_strip_testing::spanOf;
using segment_strip_testing::StripHarness;
using segment_strip_testing::stripScale;
using Mode = TimelineClipEditMode;
using Op = TimelineEditOperation;
using Transition = TimelineWebcamLayoutTransition;
using Item = TimelineSelectionItem;

// The fixture's layouts: A 2…5, B 14…18, in a 20-second project at 20 points a second.
const Uuid layoutA = fixtureID(51);
// The tests tell the two segments apart by these ids, which stay valid when edits change the
// number or the times of the segments.
const Uuid layoutB = fixtureID(52);

// Reads the segment's span from the project as it is now, so it has to be called again after an
// edit. It dereferences the lookup, so the segment must exist; checks for a deleted one call
// spanOf directly.
SegmentLaneSpan itemOf(const StripHarness& h, const Uuid& id) {
    return *spanOf(webcamLayoutLaneKind(), h.project(), id);
}

TEST(WebcamLayoutLabelTest, NamesTheTransitionsInAndOut) {
    struct Row {
        Transition in, out;
        const char* label;
    } rows[] = {
        {Transition::fade, Transition::fade, "Fade"},
        {Transition::slide, Transition::slide, "Slide"},
        {Transition::fade, Transition::cut, "Fade / Cut"},
        {Transition::scale, Transition::fade, "Scale / Fade"},
        {Transition::cut, Transition::cut, "Cut"},
    };
    // Equal transitions are named once, and different ones as in, slash, out. Fade in with Cut out
    // gives "Fade / Cut".
    for (const Row& row : rows) {
        TimelineWebcamLayoutSegment segment;
        segment.transitionIn = row.in;
        segment.transitionOut = row.out;
        EXPECT_EQ(webcamLayoutTransitionLabel(segment), row.label);
    }
}

// The expected result depends on the selection, the modifier and the place together. 200 is second
// 10, between A and B; 380 is second 19, behind B, where no following segment closes a gap, so
// Option adds there.
TEST(WebcamLayoutBackgroundTest, ClicksOnEmptySpaceAddSelectGapsOrClear) {
    struct Row {
        const char* name;
        bool somethingSelected;
        WebcamLayoutClickModifiers modifiers;
        double x;
        // What the click did: "added", "gap", "cleared" or "nothing".
        const char* outcome;
    } rows[] = {
        {"plain with nothing selected adds", false, {}, 200, "added"},
        {"plain with a selection only clears", true, {}, 200, "cleared"},
        {"Option on a gap selects it", true, {.option = true}, 200, "gap"},
        {"Ctrl on a gap selects it", false, {.command = true}, 200, "gap"},
        {"Shift adds even with a selection", true, {.shift = true}, 200, "added"},
        {"Option after the last segment adds", true, {.option = true}, 380, "added"},
        // Under the pinned header: this lane's own background has no such test.
        {"at the lane's very left", false, {}, 10, "added"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StripHarness h;
        WebcamLayoutLane lane(*h.store, h.ports());
        // The selected item is a clip, not a layout segment, so the rows show that a selection of
        // another kind also makes a plain click clear.
        if (row.somethingSelected) h.store->apply(Op::SelectClip{fixtures::fixtureID(3)});
        const std::size_t before = h.project().webcamLayoutSegments.size();
        lane.backgroundClick(stripScale(), row.x, row.modifiers);
        const TimelineProject& p = h.project();
        // The order of the tests matters: adding also changes the selection, so growth in the
        // number of segments is looked at first. "cleared" needs a clip that was selected before
        // and is not now.
        const std::string outcome =
            p.webcamLayoutSegments.size() > before ? "added"
            : p.selectedTimelineItems.size() == 1 &&
                    std::get_if<Item::Gap>(&p.selectedTimelineItems.begin()->value)
                ? "gap"
            : !p.selectedClipID && row.somethingSelected ? "cleared"
                                                         : "nothing";
        EXPECT_EQ(outcome, row.outcome);
        if (outcome == "added") {
            // Five seconds around the click, kept inside the project, selected, Camera shown.
            const double t = std::clamp(row.x / 20, 0.0, 20.0);
            const auto added = itemOf(h, *p.selectedWebcamLayoutSegmentID);
            EXPECT_NEAR(added.end - added.start, 5, 1e-9);
            EXPECT_LE(added.start, t);
            EXPECT_GE(added.end, t);
            EXPECT_EQ(h.focused, (std::vector<InspectorTab>{InspectorTab::camera}));
        } else {
            // Gap selection and clearing must leave the inspector on the tab it shows.
            EXPECT_TRUE(h.focused.empty());
        }
    }
}

// Comparing the whole project catches changes to the selection as well as added segments.
TEST(WebcamLayoutBackgroundTest, DoesNothingOutsideTheSelectTool) {
    StripHarness h;
    WebcamLayoutLane lane(*h.store, h.ports());
    lane.strip().setInteractionMode(TimelineInteractionMode::blade);
    const TimelineProject before = h.project();
    lane.backgroundClick(stripScale(), 200, {});
    lane.hover(stripScale(), 200);
    EXPECT_EQ(h.project(), before);
    EXPECT_FALSE(lane.hoverTime());
    EXPECT_FALSE(lane.ghostRange());
}

// The ghost is centred on the pointer and then shifted into the project. At x = 20, second 1, the
// centred span -1.5…3.5 becomes 0…5. That overlaps A, yet a ghost is shown: what hides it is a
// segment under the pointer, as at x = 60, second 3. A project shorter than five seconds limits
// the ghost to its own length.
TEST(WebcamLayoutGhostTest, ShowsFiveSecondsAroundThePointerInsideTheProject) {
    struct Row {
        const char* name;
        double duration, x;
        std::optional<std::pair<double, double>> ghost;
    } rows[] = {
        {"centred", 20, 200, {{7.5, 12.5}}},
        {"shifted in at the start", 20, 20, {{0, 5}}},
        {"shifted in at the end", 20, 398, {{15, 20}}},
        {"over a segment none", 20, 60, std::nullopt},
        {"a short project is covered whole", 3, 30, {{0, 3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StripHarness h([&](TimelineProject& p) { p.duration = row.duration; });
        // Hovering edits and saves nothing, so the lane is built without the harness's ports.
        WebcamLayoutLane lane(*h.store);
        lane.hover(stripScale(row.duration), row.x);
        const auto ghost = lane.ghostRange();
        ASSERT_EQ(ghost.has_value(), row.ghost.has_value());
        if (ghost) {
            EXPECT_NEAR(ghost->lowerBound, row.ghost->first, 1e-9);
            EXPECT_NEAR(ghost->upperBound, row.ghost->second, 1e-9);
        }
        // No position stands for the pointer having left the lane.
        lane.hover(stripScale(row.duration), std::nullopt);
        EXPECT_FALSE(lane.ghostRange());
    }
}

TEST(WebcamLayoutMenuTest, ActsOnTheRightClickedSegmentOnly) {
    StripHarness h;
    WebcamLayoutLane lane(*h.store, h.ports());
    // Both segments are selected on purpose: an action that followed the selection would also
    // delete B.
    h.store->apply(Op::SelectTimelineItems{
        {Item::webcamLayoutSegment(layoutA), Item::webcamLayoutSegment(layoutB)}});
    std::vector<std::string> titles;
    for (const auto& e : lane.menuEntries(itemOf(h, layoutA)))
        titles.push_back(e.title.empty() ? "—" : e.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Split Here", "Duplicate",
                                                "Set Project End to Segment End", "—", "Delete"}));
    // Entries are reached by their place in the titles above: 1 is Duplicate and, as the separator
    // takes 3, 4 is Delete. They are asked for anew each time because the project has changed in
    // between.
    lane.menuEntries(itemOf(h, layoutA))[1].action();
    EXPECT_EQ(h.project().webcamLayoutSegments.size(), 3u);
    lane.menuEntries(itemOf(h, layoutA))[4].action();
    EXPECT_FALSE(spanOf(webcamLayoutLaneKind(), h.project(), layoutA));
    EXPECT_TRUE(spanOf(webcamLayoutLaneKind(), h.project(), layoutB));
    EXPECT_EQ(h.saves, 0);
}

// A is 2…5. A playhead at 2.5 is exactly half a second inside and still too close, while 2.51 is
// enough; 4.6 leaves 0.4 seconds to the end, and 10 is outside the segment.
TEST(WebcamLayoutMenuTest, SplitsAtThePlayheadHalfASecondInsideEitherEnd) {
    struct Row {
        double playhead;
        bool enabled;
    } rows[] = {{3.5, true}, {2.5, false}, {4.6, false}, {2.51, true}, {10, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.playhead);
        StripHarness h;
        WebcamLayoutLane lane(*h.store, h.ports());
        h.store->apply(Op::SetPlayhead{row.playhead});
        SegmentStripMenuEntry split = lane.menuEntries(itemOf(h, layoutA))[0];
        EXPECT_EQ(split.enabled, row.enabled);
        if (!row.enabled) continue;
        split.action();
        // The left part keeps the id, so A now ends at the playhead, 3.5 in the first row, and the
        // right part is the added third segment.
        EXPECT_NEAR(itemOf(h, layoutA).end, row.playhead, 1e-9);
        EXPECT_EQ(h.project().webcamLayoutSegments.size(), 3u);
    }
}

TEST(WebcamLayoutDragTest, MovesTheGroupWithinTheProjectAndShowsTheCameraTab) {
    StripHarness h;
    WebcamLayoutLane lane(*h.store, h.ports());
    h.store->apply(Op::SelectTimelineItems{
        {Item::webcamLayoutSegment(layoutA), Item::webcamLayoutSegment(layoutB)}});
    const std::size_t undoDepth = h.store->undoStack().size();
    // A drag far beyond the project is cut to the room the group has. B ends at 18 of 20, so both
    // segments move by 2 seconds: A to 4…7 and B to 16…20.
    lane.strip().dragChanged(itemOf(h, layoutA), Mode::move, 1e6, 400);
    // The hover ghost hides where a preview lies.
    lane.hover(stripScale(), 19.5 * 20);
    EXPECT_FALSE(lane.ghostRange());
    lane.strip().dragEnded(itemOf(h, layoutA), Mode::move, 1e6, 400);
    EXPECT_NEAR(itemOf(h, layoutB).end, 20, 1e-9);
    EXPECT_NEAR(itemOf(h, layoutA).start, 4, 1e-9);
    // Two segments moved, with a change call before the release, yet a single undo brings
    // everything back.
    EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);
    EXPECT_EQ(h.project().selectedTimelineItems.size(), 2u);
    EXPECT_EQ(h.focused, (std::vector<InspectorTab>{InspectorTab::camera}));
    EXPECT_EQ(h.saves, 1);  // saved once, on release
}

}  // namespace webcam_layout_lane_tests
}  // namespace vexelo
