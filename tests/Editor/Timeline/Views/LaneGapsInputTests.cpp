/*
 * Exercises what the pointer can do in the space between items on the timeline's lanes: select or
 * close a gap, add a zoom segment, merge a split, add a transition. Most steps send mouse events
 * to the canvas viewport and read the outcome from the store's project or the editor state. Others
 * ask the canvas's gap handler directly, and those calls take content coordinates, with no scroll
 * offset removed. Undo counts are compared as well, because a selection must leave no step and an
 * edit exactly one. A last test checks that the symbols drawn on these controls have pictures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"
#include "Vexelo/Editor/Timeline/Views/LaneGapsInput.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"

namespace vexelo {
namespace lane_gaps_input_tests {

using Item = TimelineSelectionItem;

// The canvas over the editor fixture (screen clips 0…8 and 10…20, zoom segments 2…6 and
// 12…16), driven by mouse events on its viewport.
class LaneGapsInputTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        view = std::make_unique<TimelineCanvasView>(*store, state, [] {});
        // Each reading a second later, so no hover is held back as too soon.
        view->setClock([this] { return clock += 1; });
        view->resize(1012, 420);
        view->show();
        QApplication::processEvents();
    }

    QWidget* canvas() const { return view->viewport(); }
    // A missing row records a failure and then returns the first row, since a reference has to
    // come back. The test goes on from there, so look at this message before later failures.
    const TimelinePaneRow& row(const std::string& id) const {
        for (const TimelinePaneRow& r : view->pane().rows)
            if (r.track.id == id) return r;
        ADD_FAILURE() << "no row " << id;
        return view->pane().rows.front();
    }
    // The viewport point at `time` on the row, `dy` below its top.
    QPoint on(const std::string& id, double time, double dy) const {
        // Subtracting the scroll values turns content coordinates into viewport ones. Call it
        // after scrolling or scaling, not before.
        return {int(std::round(view->pane().canvasX(time))) - view->horizontalScrollBar()->value(),
                int(std::round(row(id).top + dy)) - view->verticalScrollBar()->value()};
    }
    // Sent directly to the viewport with no button held, so it arrives even if the pointer is
    // already at that point.
    void hover(QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, canvas()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas(), &move);
    }
    const TimelineProject& project() const { return store->project(); }

    fixtures::EditorFixture fixture;
    TimelineEditorState state;
    std::unique_ptr<TimelineEditorStore> store;
    // Made by a test that puts the overlays lane on its row; outlives the canvas that shows it.
    std::unique_ptr<OverlaysLane> overlaysLane;
    // Declared last so that it is destroyed first, ahead of the state, the store and the overlays
    // lane it works with.
    std::unique_ptr<TimelineCanvasView> view;
    double clock = 0;
};

TEST_F(LaneGapsInputTest, CtrlClickOnAClipGapTogglesItOnceAndAPlainClickClears) {
    // Gap items compare by value: the lane, the track and both ends must match what the canvas
    // works out between clip A's end at 8 and clip B's start at 10.
    const Item gap = Item::gap({TimelineGapLane::clip, "screen", 8, 10});
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, on("screen", 9, 10));
    EXPECT_EQ(project().selectedTimelineItems, (TimelineSelectionSet{gap}));
    // The second click takes the gap out again. Were a single click handled twice, the first one
    // would already have left the selection empty.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, on("screen", 9, 10));
    EXPECT_TRUE(project().selectedTimelineItems.empty());
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::AltModifier, on("screen", 9, 10));
    EXPECT_EQ(project().selectedTimelineItems, (TimelineSelectionSet{gap}));

    // A click on a clip selects it; a plain click on the gap then clears the selection.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, on("screen", 4, 20));
    EXPECT_EQ(project().selectedClipID, fixture.screenClipA);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, on("screen", 9, 10));
    EXPECT_FALSE(project().selectedClipID);
    EXPECT_TRUE(project().selectedTimelineItems.empty());
    // The anchor must go with the selection, or a later range selection could start from a place
    // the user has left.
    EXPECT_FALSE(state.timelineSelectionAnchor);
    // The test changed nothing but selections, and those leave no undo step.
    EXPECT_TRUE(store->undoStack().empty());
}

TEST_F(LaneGapsInputTest, EmptyZoomLaneSpaceAddsASegmentUnlessTheLaneTakesItsOwnClicks) {
    const std::size_t zooms = project().zoomSegments.size();
    // Nine seconds lies between the zoom segments 2…6 and 12…16, so the lane is empty there.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, on("zoom", 9, 10));
    EXPECT_EQ(project().zoomSegments.size(), zooms + 1);
    // A Ctrl-click on a zoom gap selects it once and adds nothing.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, on("zoom", 1, 10));
    EXPECT_EQ(
        project().selectedTimelineItems,
        (TimelineSelectionSet{Item::gap({TimelineGapLane::zoomSegment, std::nullopt, 0, 2})}));
    EXPECT_EQ(project().zoomSegments.size(), zooms + 1);

    // With a lane of its own on the row, that lane handles the click: the canvas adds nothing
    // and keeps the selection.
    auto* lane = new QWidget;
    lane->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setLaneWidget(TimelineTrackKind::zoom, lane);
    QApplication::processEvents();
    // Eighteen seconds is past the last segment's end at 16, where a plain click could otherwise
    // have added one. The gap chosen by the Ctrl-click must still be the one selected item.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, on("zoom", 18, 10));
    EXPECT_EQ(project().zoomSegments.size(), zooms + 1);
    EXPECT_EQ(project().selectedTimelineItems.size(), 1u);
}

TEST_F(LaneGapsInputTest, APlainClickOnEmptyOverlaysLaneSpaceClearsTheSelectionOnce) {
    // The overlays lane's own view leaves presses on its empty space to the row.
    overlaysLane = std::make_unique<OverlaysLane>(*store);
    auto* laneView = new OverlaysLaneView(*overlaysLane, 400);
    // The callback hands the canvas's scale to the lane view, so that a time lies at the same x in
    // both.
    view->setLaneWidget(TimelineTrackKind::overlays, laneView,
                        [laneView](const TimelineLaneScale& s) { laneView->setLaneScale(s); });
    QApplication::processEvents();
    // Something has to be selected first, or the cleared selection below would prove nothing.
    store->apply(TimelineEditOperation::SelectClip{fixture.screenClipA});
    // Between the annotation (4…9) and the picture (11…15).
    const QPoint empty = laneView->mapFrom(canvas(), on("overlays", 10, 8));
    ASSERT_TRUE(laneView->rect().contains(empty));
    // The click goes to the lane's view and not to the canvas. A press the view leaves unaccepted
    // travels up to its parent widgets, which is how the row gets to clear the selection.
    QTest::mouseClick(laneView, Qt::LeftButton, {}, empty);
    EXPECT_FALSE(project().selectedClipID);
    EXPECT_FALSE(state.timelineSelectionAnchor);
}

TEST_F(LaneGapsInputTest, AClickUnderThePinnedHeaderAddsNothing) {
    store->setTimelineScale(4);
    // A scale change can still be moving the scroll bar. Setting its value before that ends could
    // be undone by the rest of the movement.
    ASSERT_TRUE(waitForCanvasScrollToEnd(*view));
    // Scrolled so that 9 s (in the zoom lane's gap 6…12) lies 40 pt in, under the 56 pt header.
    const int scroll = int(std::round(view->pane().canvasX(9))) - 40;
    view->horizontalScrollBar()->setValue(scroll);
    QApplication::processEvents();
    // A scroll bar clamps to its range. If it had done so here, 9 s would not lie at x 40 and the
    // clicks below would test some other place.
    ASSERT_EQ(view->horizontalScrollBar()->value(), scroll);
    const std::size_t zooms = project().zoomSegments.size();
    const int rowY = int(row("zoom").top + 10) - view->verticalScrollBar()->value();
    // Both clicks are in the same zoom gap, on the two sides of the header's edge at 56: x 40 is
    // covered by it and x 60 is not. Only the second one adds a segment.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(40, rowY));
    EXPECT_EQ(project().zoomSegments.size(), zooms);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(60, rowY));
    EXPECT_EQ(project().zoomSegments.size(), zooms + 1);
}

TEST_F(LaneGapsInputTest, HoveringASplitShowsTheMergeButtonAndPressingItMerges) {
    // Clip A becomes 0…4 and 4…8, which touch at 4; with clip B there are three clips.
    store->apply(
        TimelineEditOperation::SplitClip{fixture.screenClipA, 4, TimelineSplitMode::blade});
    ASSERT_EQ(fixtures::clipsOfTrack(project(), "screen").size(), 3u);
    // Counted after the split, so the merge alone accounts for the one further step.
    const std::size_t steps = store->undoStack().size();
    // Away from the seam there is no button: the press there is the clip's.
    hover(on("screen", 6, 3));
    for (const ClipSeamControl& c : view->laneGaps().controls(view->pane(), row("screen"), 4, 4))
        EXPECT_NE(c.kind, ClipSeamControl::Kind::merge);
    // The merge button belongs to the hover, so the pointer has to be at the seam before the
    // click. Without the hover the press would go to the clip.
    hover(on("screen", 4, 3));
    ASSERT_TRUE(state.hoverPreviewTime);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, on("screen", 4, 3));
    EXPECT_EQ(fixtures::clipsOfTrack(project(), "screen").size(), 2u);
    EXPECT_EQ(store->undoStack().size(), steps + 1);
}

TEST_F(LaneGapsInputTest, TheAddTransitionButtonOnACutAddsOneAndShowsTheAnimationTab) {
    // Closing the gap moves clip B's start from 10 to 8, where it touches clip A's end. That makes
    // the cut on which a transition can be added.
    rippleDeleteGap(*store, {TimelineGapLane::clip, "screen", 8, 10});
    const std::size_t steps = store->undoStack().size();
    hover(on("screen", 8, 30));
    // Given in content coordinates, as the gap handler expects; the viewport point for the mouse
    // comes from on().
    const QPointF button(view->pane().canvasX(8), row("screen").top + 30);
    EXPECT_EQ(view->laneGaps().helpAt(view->pane(), button), "Add transition");
    EXPECT_TRUE(view->laneGaps().controlCursor().isPushed());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, on("screen", 8, 30));
    ASSERT_EQ(project().clipTransitions.size(), 1u);
    // The new transition may be selected either as a timeline item or through its own field, and
    // both count.
    EXPECT_TRUE(project().selectedTimelineItems.count(
                    Item::clipTransition(project().clipTransitions.front().id)) ||
                project().selectedClipTransitionID == project().clipTransitions.front().id);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::animation);
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    // The same point now names the transition that lies there instead of offering to add one.
    EXPECT_EQ(view->laneGaps().helpAt(view->pane(), button), "Cross Dissolve");
    // The chip stays under the blade, which cuts rather than presses it.
    state.interactionMode = TimelineInteractionMode::blade;
    // A false result means the press was not taken and is left to the blade.
    EXPECT_FALSE(view->laneGaps().press(view->pane(), button));
    state.interactionMode = TimelineInteractionMode::select;
    EXPECT_TRUE(view->laneGaps().press(view->pane(), button));
    // Ends the press accepted above, so that the hover that follows is not taken as part of it.
    view->laneGaps().release(view->pane(), QPointF(0, 0), {});
    hover(on("screen", 4, 30));
    EXPECT_FALSE(view->laneGaps().controlCursor().isPushed());
    EXPECT_FALSE(view->laneGaps().helpAt(view->pane(),
                                         QPointF(view->pane().canvasX(4), row("screen").top + 30)));
}

TEST_F(LaneGapsInputTest, ARightClickOnAGapOffersRippleDeleteGapAlone) {
    const QPointF onGap(view->pane().canvasX(9), row("screen").top + 10);
    // The menu belongs to the caller, and a null result means that none is offered at that point.
    std::unique_ptr<TimelineNativeMenu> menu(
        view->laneGaps().menuAt(view->pane(), onGap, 0, nullptr));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    auto* item = dynamic_cast<TimelineNativeMenuActionItem*>(menu->actions().front());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Ripple Delete Gap");
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    // Runs the item without opening the menu. Clip B's start moves from 10 to 8, and a single undo
    // puts it back.
    item->performAction();
    EXPECT_DOUBLE_EQ(fixtures::clipsOfTrack(project(), "screen")[1].start, 8);
    store->undo();
    EXPECT_DOUBLE_EQ(fixtures::clipsOfTrack(project(), "screen")[1].start, 10);

    // No menu on a clip, after the last item, or outside the select tool.
    const QPointF onClip(view->pane().canvasX(4), row("screen").top + 10);
    EXPECT_FALSE(std::unique_ptr<TimelineNativeMenu>(
        view->laneGaps().menuAt(view->pane(), onClip, 0, nullptr)));
    // The last zoom segment ends at 16. With no item after 18 s the space there is not a gap, so
    // there is nothing to close.
    const QPointF afterZooms(view->pane().canvasX(18), row("zoom").top + 10);
    EXPECT_FALSE(std::unique_ptr<TimelineNativeMenu>(
        view->laneGaps().menuAt(view->pane(), afterZooms, 0, nullptr)));
    state.interactionMode = TimelineInteractionMode::blade;
    EXPECT_FALSE(std::unique_ptr<TimelineNativeMenu>(
        view->laneGaps().menuAt(view->pane(), onGap, 0, nullptr)));
}

TEST_F(LaneGapsInputTest, HoveringAGapShowsThePointingHandUntilThePointerLeavesIt) {
    hover(on("screen", 9, 10));
    EXPECT_TRUE(view->laneGaps().gapCursor().isPushed());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // Qt keeps override cursors on a stack for the whole application. Moving within the gap must
    // not push a second one, because leaving pops just one and the hand would then stay on.
    hover(on("screen", 9.5, 10));
    hover(on("screen", 4, 10));
    EXPECT_FALSE(view->laneGaps().gapCursor().isPushed());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST(LaneSymbols, EverySymbolTheSeamsAndHeadersDrawHasAPicture) {
    // A name without a picture draws nothing: a blank button.
    const std::string names[] = {"plus.diamond.fill",
                                 "link.circle.fill",
                                 "arrow.right.to.line.compact",
                                 "arrow.left.to.line.compact",
                                 hideLaneSymbol,
                                 hiddenLanesSymbol,
                                 laneCollapseChevronSymbol(true),
                                 laneCollapseChevronSymbol(false)};
    for (const std::string& name : names) {
        // The first check looks the name up, the second makes sure that a picture really comes out
        // at 16 by 16.
        EXPECT_TRUE(hasKelvarSymbol(QString::fromStdString(name))) << name;
        EXPECT_FALSE(kelvarSymbolImage(QString::fromStdString(name), {16, 16}, 1).isNull()) << name;
    }
}

}  // namespace lane_gaps_input_tests
}  // namespace vexelo
