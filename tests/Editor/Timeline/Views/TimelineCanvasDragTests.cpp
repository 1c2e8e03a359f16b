#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

class TimelineCanvasDragTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        view = std::make_unique<TimelineCanvasView>(*store, state, [] {});
        view->setPersist([this] { ++persisted; });
        view->resize(1012, 420);
        view->show();
        QApplication::processEvents();
    }

    QWidget* canvas() const { return view->viewport(); }
    int rowMiddle(const std::string& id) const {
        for (const TimelinePaneRow& r : view->pane().rows)
            if (r.track.id == id)
                return int(r.top + r.height / 2) - view->verticalScrollBar()->value();
        ADD_FAILURE() << "no row " << id;
        return 0;
    }
    QPoint at(double time, int y) const {
        return QPoint(
            int(std::round(view->pane().canvasX(time))) - view->horizontalScrollBar()->value(), y);
    }
    const TimelineTrackClip& clip(const Uuid& id) const {
        for (const TimelineTrackClip& c : store->project().trackClips)
            if (c.id == id) return c;
        throw std::runtime_error("no clip");
    }
    // Press, a few moves, release: the steps a hand makes.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        for (double f : {0.2, 0.6, 1.0}) QTest::mouseMove(canvas(), from + (to - from) * f);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }

    fixtures::EditorFixture fixture;
    TimelineEditorState state;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineCanvasView> view;
    int persisted = 0;
};

TEST_F(TimelineCanvasDragTest, DraggingAClipMovesItAndUndoPutsItBack) {
    const int y = rowMiddle("screen");
    const double playhead = store->project().playhead;
    // Screen clip B (10…20) one second to the left, past nothing: clip A ends at 8.
    drag(at(15, y), at(14, y));
    EXPECT_NEAR(clip(fixture.screenClipB).start, 9, 0.05);
    EXPECT_NEAR(clip(fixture.screenClipB).end, 19, 0.05);
    EXPECT_EQ(store->project().playhead, playhead) << "a clip drag does not scrub";
    EXPECT_EQ(store->project().selectedClipID, fixture.screenClipB);
    EXPECT_EQ(persisted, 1);
    EXPECT_FALSE(state.activeDragClipID);
    ASSERT_EQ(store->undoStack().size(), 1u);
    store->undo();
    EXPECT_EQ(clip(fixture.screenClipB).start, 10);
    EXPECT_EQ(clip(fixture.screenClipB).end, 20);

    // Dragged far to the left it stops at clip A's end.
    drag(at(15, y), at(2, y));
    EXPECT_NEAR(clip(fixture.screenClipB).start, 8, 1e-9);
}

TEST_F(TimelineCanvasDragTest, WhileDraggingOnlyThePreviewMovesAndTheCanvasPaintsIt) {
    const int y = rowMiddle("screen");
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(15, y));
    QTest::mouseMove(canvas(), at(14.5, y));
    QTest::mouseMove(canvas(), at(14, y));
    EXPECT_TRUE(state.activeDragClipID);
    EXPECT_EQ(clip(fixture.screenClipB).start, 10) << "the project changes on release";
    const auto preview = view->clipDrag().previews().find(fixture.screenClipB);
    ASSERT_NE(preview, view->clipDrag().previews().end());
    EXPECT_NEAR(preview->second.start, 9, 0.05);
    // The body is drawn at the preview: the old place at 9.5 s is empty, the new one filled.
    QImage frame(canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        view->paintCanvas(p, frame.rect());
    }
    // Below the title, where the body is one colour along the row.
    const int below = y + 12;
    auto distance = [&](double a, double b) {
        const QColor p = frame.pixelColor(at(a, below)), q = frame.pixelColor(at(b, below));
        return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
               std::abs(p.blue() - q.blue());
    };
    EXPECT_LT(distance(9.7, 13.3), 8);
    EXPECT_GT(distance(9.7, 8.5), 3 * distance(9.7, 13.3));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(14, y));
    EXPECT_NEAR(clip(fixture.screenClipB).start, 9, 0.05);
}

TEST_F(TimelineCanvasDragTest, DraggingAnEdgeTrimsTheClip) {
    const int y = rowMiddle("screen");
    // Clip A's trailing edge (8 s) one second right: it stops at most at clip B's start (10).
    drag(at(8, y), at(9, y));
    EXPECT_EQ(clip(fixture.screenClipA).start, 0);
    EXPECT_NEAR(clip(fixture.screenClipA).end, 9, 0.05);
    EXPECT_EQ(persisted, 1);
    EXPECT_EQ(store->undoStack().size(), 1u);
    drag(at(9, y), at(14, y));
    EXPECT_NEAR(clip(fixture.screenClipA).end, 10, 1e-9);
}

TEST_F(TimelineCanvasDragTest, TheEndMarkersHandleAndFlagExplainThemselves) {
    auto helpAt = [&](const QPoint& p) {
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, p, canvas()->mapToGlobal(p));
        QApplication::sendEvent(canvas(), &event);
        return QToolTip::text();
    };
    const QRectF handle = view->projectEndHandleRect();
    EXPECT_EQ(helpAt(handle.center().toPoint()), "Drag to change the project end time.");
    // The flag leans off the line; where it meets the handle, the handle's help wins.
    const QRectF flag = view->projectEndFlagRect();
    const QPoint onFlagOnly(int(flag.left() < handle.left() ? flag.left() + 2 : flag.right() - 2),
                            int(flag.center().y()));
    ASSERT_FALSE(handle.contains(onFlagOnly));
    EXPECT_EQ(helpAt(onFlagOnly), "Project end marker.");
    // Away from both the marker has nothing to say.
    const QPoint away(int(std::min(handle.left(), flag.left())) - 200, 4);
    EXPECT_FALSE(view->showProjectEndHelp(away, canvas()->mapToGlobal(away)));
}

TEST_F(TimelineCanvasDragTest, TheEndMarkerProposesALengthThatApplyChanges) {
    const QPointF handle = view->projectEndHandleRect().center();
    const QPoint from = handle.toPoint();
    // Left by four seconds of lane.
    const int dx = int(std::round(view->pane().canvasX(16) - view->pane().canvasX(20)));
    drag(from, from + QPoint(dx, 0));
    EXPECT_EQ(store->project().duration, 20) << "a drag only proposes";
    ASSERT_TRUE(view->projectLength().preview());
    EXPECT_NEAR(*view->projectLength().preview(), 16, 0.05);
    EXPECT_TRUE(view->applyProjectLengthButton()->isVisible());
    EXPECT_TRUE(view->cancelProjectLengthButton()->isVisible());
    QTest::mouseClick(view->applyProjectLengthButton(), Qt::LeftButton);
    EXPECT_NEAR(store->project().duration, 16, 0.05);
    EXPECT_NEAR(store->project().outPoint, 16, 0.05);
    EXPECT_FALSE(view->applyProjectLengthButton()->isVisible());
    EXPECT_EQ(persisted, 1);
    store->undo();
    EXPECT_EQ(store->project().duration, 20);

    // Cancel leaves the project as it is; in the blade tool the marker does not move.
    drag(from, from + QPoint(dx, 0));
    QTest::mouseClick(view->cancelProjectLengthButton(), Qt::LeftButton);
    EXPECT_FALSE(view->projectLength().hasPreview());
    EXPECT_EQ(store->project().duration, 20);
    state.interactionMode = TimelineInteractionMode::blade;
    drag(from, from + QPoint(dx, 0));
    EXPECT_FALSE(view->projectLength().hasPreview());
}

TEST_F(TimelineCanvasDragTest, CtrlWheelZoomsFromTheScaleTheRunBeganAt) {
    auto wheel = [&](int degrees, Qt::KeyboardModifiers modifiers) {
        const QPointF p(500, 200);
        QWheelEvent event(p, canvas()->mapToGlobal(p), QPoint(), QPoint(0, degrees), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &event);
    };
    for (int i = 0; i < 8; ++i) wheel(120, Qt::ControlModifier);
    EXPECT_NEAR(store->timelineScale(), 2, 1e-9);
    EXPECT_TRUE(view->magnifyGesture().isMagnifying());
    for (int i = 0; i < 40; ++i) wheel(120, Qt::ControlModifier);
    EXPECT_EQ(store->timelineScale(), 12);
    // Back by as many notches: the run's start, not the bound, is the base.
    for (int i = 0; i < 48; ++i) wheel(-120, Qt::ControlModifier);
    EXPECT_NEAR(store->timelineScale(), 1, 1e-9);
    // A wheel step without Ctrl scrolls and ends the run.
    wheel(-120, Qt::NoModifier);
    EXPECT_FALSE(view->magnifyGesture().isMagnifying());
    EXPECT_NEAR(store->timelineScale(), 1, 1e-9);
}

}  // namespace
}  // namespace vexelo
