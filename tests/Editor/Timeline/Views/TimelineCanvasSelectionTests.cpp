/*
 * Drives the timeline canvas and its overlays lane with synthetic mouse events and checks what
 * ends up selected. Clips are painted by the canvas, so their clicks go to its viewport, while
 * annotation bars are widgets of their own and get events sent to them directly. Both routes end
 * in one store and one editor state, where the tests read the selection, the anchor, the inspector
 * tab and the undo stack. The rendering test bypasses the mouse and paints the canvas into an
 * image before and after a selection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace canvas_selection_tests {

using Item = TimelineSelectionItem;

// Delivers one mouse event synchronously, so its effects are in place when the call returns.
// `buttons` is the state after the event: Qt reports a release with the released button already
// gone, so releases pass NoButton.
void sendBarMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Mapped anew for each event, so the global position follows a bar that has moved since the
    // previous one.
    const QPointF global = widget->mapToGlobal(local.toPoint());
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The canvas with the overlays lane on its row, both selecting by the editor's shared rules.
class TimelineCanvasSelectionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        // A copy of the fixture's first annotation, which spans 4 to 9, under its own id and moved
        // to 12 to 14. The two do not overlap, so a group move has a distance to keep. It must be
        // in the project before the store is built from it.
        TimelineAnnotation second = fixture.project.annotations.front();
        second.id = secondAnnotation;
        second.startTime = 12;
        second.endTime = 14;
        fixture.project.annotations.push_back(second);
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        // The lane gets no selection logic here: its port hands each item click to the shared
        // handler with the same store and state as the canvas. The inspector tab is worked out
        // from the project as it is at the click.
        lane = std::make_unique<OverlaysLane>(
            *store, SegmentLanePorts{.itemClick = [this](const Item& item,
                                                         TimelineClickModifiers modifiers) {
                handleTimelineItemClick(*store, state, item,
                                        inspectorTabForItemClick(store->project(), item),
                                        modifiers);
            }});
        view = std::make_unique<TimelineCanvasView>(*store, state, [] {});
        // Held as a raw pointer because the canvas takes the widget in as a child of its viewport.
        laneView = new OverlaysLaneView(*lane, 400);
        view->setLaneWidget(TimelineTrackKind::overlays, laneView,
                            [this](const TimelineLaneScale& s) { laneView->setLaneScale(s); });
        view->resize(1012, 420);
        view->show();
        QApplication::processEvents();
    }

    QWidget* canvas() const { return view->viewport(); }
    // The middle of a clip's body, in viewport coordinates.
    QPoint onClip(const std::string& trackID, double time) const {
        for (const TimelinePaneRow& r : view->pane().rows)
            if (r.track.id == trackID)
                return {int(std::round(view->pane().canvasX(time))) -
                            view->horizontalScrollBar()->value(),
                        int(r.top + r.height / 2) - view->verticalScrollBar()->value()};
        // A fatal assertion cannot be used in a function that returns a value, so a missing row is
        // recorded as a failure and the test goes on with the point (0, 0).
        ADD_FAILURE() << "no row " << trackID;
        return {};
    }
    const TimelineSelectionSet& selection() const { return store->project().selectedTimelineItems; }

    fixtures::EditorFixture fixture;
    Uuid secondAnnotation = fixtures::fixtureID(90);
    TimelineEditorState state;
    // Members are destroyed in reverse order, so the view goes before the lane, store and state it
    // refers to. Keep this order when adding members.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<OverlaysLane> lane;
    std::unique_ptr<TimelineCanvasView> view;
    OverlaysLaneView* laneView = nullptr;
};

TEST_F(TimelineCanvasSelectionTest, ClicksOnClipsSelectExtendAndToggle) {
    const Item a = Item::clip(fixture.screenClipA), b = Item::clip(fixture.screenClipB);
    // Opened first so that the check below shows the click closing it.
    state.isAssistantPanelOpen = true;
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onClip("screen", 4));
    EXPECT_EQ(store->project().selectedClipID, fixture.screenClipA);
    EXPECT_EQ(state.timelineSelectionAnchor, a);
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::info);
    EXPECT_FALSE(state.isAssistantPanelOpen);
    // The click also seeks, as a click on the canvas does.
    EXPECT_NEAR(store->project().playhead, 4, 0.05);

    // Shift extends from the anchor left by the plain click on the first clip.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ShiftModifier, onClip("screen", 15));
    EXPECT_EQ(selection(), (TimelineSelectionSet{a, b}));
    // Ctrl takes the first clip out of the selection, yet the anchor stays on it: anchor and
    // selection are separate, and the anchor may name an unselected item.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, onClip("screen", 4));
    EXPECT_EQ(selection(), (TimelineSelectionSet{b}));
    EXPECT_EQ(state.timelineSelectionAnchor, a);

    // A webcam clip shows the camera tab; clicks select without an undo step.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, onClip("webcam", 4));
    EXPECT_EQ(selection(), (TimelineSelectionSet{Item::clip(fixture.webcamClip)}));
    EXPECT_EQ(state.selectedInspectorTab, InspectorTab::camera);
    EXPECT_TRUE(store->undoStack().empty());
    // A drag on a clip is a move, not a click: it takes the dragged clip, never a second
    // selection on release.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, onClip("screen", 4));
    // The selection was the webcam clip, so finding the screen clip selected afterwards shows that
    // the drag itself took it. The undo stack was empty until here, which makes the move its
    // single step.
    QTest::mouseMove(canvas(), onClip("screen", 6));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, onClip("screen", 6));
    EXPECT_EQ(store->project().selectedClipID, fixture.screenClipA);
    EXPECT_EQ(store->undoStack().size(), 1u);
}

TEST_F(TimelineCanvasSelectionTest, SelectedClipsAreDrawnInFull) {
    // Paints straight into an image instead of grabbing the widget, so no repaint has to be waited
    // for. The painter must end before the pixel is read.
    auto pixelAt = [&](QPoint at) {
        QImage image(canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view->paintCanvas(painter, canvas()->rect());
        painter.end();
        return image.pixelColor(at);
    };
    // Below the clip's title, away from the playhead.
    const QPoint probe = onClip("screen", 2.5) + QPoint(0, 12);
    const QColor dimmed = pixelAt(probe);
    // Selected through the store, since a click would also seek and could bring the playhead near
    // the probe.
    store->apply(TimelineEditOperation::SelectTimelineItem{Item::clip(fixture.screenClipA)});
    const QColor shown = pixelAt(probe);
    EXPECT_NE(dimmed, shown);
    // Unselected clips let the dark canvas through, so they read darker.
    EXPECT_LT(dimmed.lightness(), shown.lightness());
}

TEST_F(TimelineCanvasSelectionTest, AGroupMoveOfSelectedAnnotationsIsOneUndoStep) {
    OverlayLaneBarView* first = laneView->barView(fixture.annotation);
    OverlayLaneBarView* second = laneView->barView(secondAnnotation);
    ASSERT_TRUE(first && second);
    sendBarMouse(first, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton);
    sendBarMouse(first, QEvent::MouseButtonRelease, {10, 5}, Qt::NoButton);
    sendBarMouse(second, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::ControlModifier);
    sendBarMouse(second, QEvent::MouseButtonRelease, {10, 5}, Qt::NoButton, Qt::ControlModifier);
    // Fatal on mismatch, because the drag below means nothing unless both bars are selected.
    ASSERT_EQ(selection(), (TimelineSelectionSet{Item::annotation(fixture.annotation),
                                                 Item::annotation(secondAnnotation)}));
    const std::size_t undoDepth = store->undoStack().size();

    // To the right; both keep their lengths and their distance.
    const double dx = 90;
    // A plain press on a bar that is already selected must keep the group, or only this bar would
    // move.
    sendBarMouse(first, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton);
    sendBarMouse(first, QEvent::MouseMove, {10 + dx / 2, 5}, Qt::LeftButton);
    sendBarMouse(first, QEvent::MouseMove, {10 + dx, 5}, Qt::LeftButton);
    sendBarMouse(first, QEvent::MouseButtonRelease, {10 + dx, 5}, Qt::NoButton);
    const auto spans = fixtures::spans(store->project().annotations);
    ASSERT_EQ(spans.size(), 2u);
    // Measured from the result instead of computed from the pixels, so the checks hold at any
    // scale. A shift of 2, for example, must give 6 to 11 and 14 to 16.
    const double shift = spans[0].first - 4;
    EXPECT_GT(shift, 1);
    EXPECT_NEAR(spans[0].second, 9 + shift, 1e-9);
    EXPECT_NEAR(spans[1].first, 12 + shift, 1e-9);
    EXPECT_NEAR(spans[1].second, 14 + shift, 1e-9);
    EXPECT_EQ(store->undoStack().size(), undoDepth + 1);
    // The group stays selected after its drag.
    EXPECT_EQ(selection().size(), 2u);

    // One undo puts both annotations back, so neither the two move events nor the two items left
    // steps of their own.
    store->undo();
    EXPECT_EQ(fixtures::spans(store->project().annotations),
              (std::vector<std::pair<double, double>>{{4, 9}, {12, 14}}));
}

}  // namespace canvas_selection_tests
}  // namespace vexelo
