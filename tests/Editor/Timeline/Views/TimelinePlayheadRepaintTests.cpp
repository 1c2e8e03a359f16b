#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace playhead_repaint_tests {

// Collects what the viewport and every widget inside it repaint, in viewport coordinates.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* viewport) : m_viewport(viewport) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    QRegion painted;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Paint && widget &&
            (widget == m_viewport || m_viewport->isAncestorOf(widget))) {
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            painted += region.translated(widget->mapTo(m_viewport, QPoint(0, 0)));
        }
        return false;
    }

private:
    QWidget* m_viewport;
};

// The canvas with the overlays lane and its bars on their row, as the editor shows them.
class TimelinePlayheadRepaintTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    void SetUp() override {
        fixture = fixtures::makeEditorFixture();
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        lane = std::make_unique<OverlaysLane>(*store);
        view = std::make_unique<TimelineCanvasView>(*store, state, [] {});
        laneView = new OverlaysLaneView(*lane, 400);
        view->setLaneWidget(TimelineTrackKind::overlays, laneView,
                            [this](const TimelineLaneScale& s) { laneView->setLaneScale(s); });
        view->resize(1012, 420);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
    }

    QWidget* canvas() const { return view->viewport(); }
    // The band a playhead at `time` may touch: its line and knob, antialiased.
    QRegion strip(double time) const {
        const int x =
            int(std::round(view->pane().canvasX(time))) - view->horizontalScrollBar()->value();
        return QRegion(x - 6, 0, 15, canvas()->height());
    }
    QImage onScreen() const {
        const QPoint origin = canvas()->mapTo(view->window(), QPoint(0, 0));
        return view->window()
            ->windowHandle()
            ->screen()
            ->grabWindow(view->window()->winId(), origin.x(), origin.y(), canvas()->width(),
                         canvas()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    fixtures::EditorFixture fixture;
    TimelineEditorState state;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<OverlaysLane> lane;
    std::unique_ptr<TimelineCanvasView> view;
    OverlaysLaneView* laneView = nullptr;
};

TEST_F(TimelinePlayheadRepaintTest, PlaybackTicksRepaintThePlayheadStripsAlone) {
    ASSERT_GT(laneView->barViewCount(), 0u);
    const double pointsPerSecond = view->pane().canvasX(4) - view->pane().canvasX(3);
    ASSERT_GT(pointsPerSecond, 4.0);
    // Moves of a tenth of a point up to several points.
    const std::vector<double> steps = {0.1, 0.15, 0.3, 1.0, 2.5, 0.2, 6.0};
    for (bool playing : {true, false}) {
        state.isPlaying = playing;
        double time = 3;
        store->apply(TimelineEditOperation::SetPlayhead{time});
        QApplication::processEvents();
        int quietTicks = 0;
        for (std::size_t tick = 0; tick < steps.size(); ++tick) {
            const double next = time + steps[tick] / pointsPerSecond;
            const bool samePixel =
                std::round(view->pane().canvasX(time)) == std::round(view->pane().canvasX(next));
            PaintLog log(canvas());
            store->apply(TimelineEditOperation::SetPlayhead{next});
            QApplication::processEvents();
            const std::string name =
                "tick " + std::to_string(tick) + (playing ? " playing" : " paused");
            // Playing, the line is drawn on whole pixels: a move within one repaints nothing.
            // Paused, the antialiased knob shows every fraction.
            if (playing && samePixel) {
                EXPECT_TRUE(log.painted.isEmpty()) << name;
                ++quietTicks;
            } else {
                EXPECT_FALSE(log.painted.isEmpty()) << name;
            }
            EXPECT_TRUE(log.painted.subtracted(strip(time).united(strip(next))).isEmpty())
                << name << ": painted " << log.painted.boundingRect().width() << " wide";
            time = next;
        }
        if (playing) {
            EXPECT_GT(quietTicks, 0);
        }
    }
}

// A padding slider's drag edits the project at every step; the canvas and its lanes draw
// nothing of the background's look, and an edit they draw still repaints them.
TEST_F(TimelinePlayheadRepaintTest, BackgroundLookEditsRepaintNothing) {
    ASSERT_GT(laneView->barViewCount(), 0u);
    for (double padding : {0.05, 0.06, 0.12}) {
        PaintLog log(canvas());
        store->apply(TimelineEditOperation::SetBackgroundPadding{padding});
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(store->project().backgroundSettings.padding, padding);
        EXPECT_TRUE(log.painted.isEmpty())
            << padding << ": painted " << log.painted.boundingRect().width() << " wide";
    }
    PaintLog log(canvas());
    store->apply(TimelineEditOperation::SetMasterVolume{0.5});
    QApplication::processEvents();
    EXPECT_FALSE(log.painted.isEmpty());
}

// Playback holds the strips back to draw them with its next picture: nothing is drawn until
// they are released, then every strip the line left, and the canvas looks as drawn whole.
TEST_F(TimelinePlayheadRepaintTest, HeldStripsAreDrawnAtReleaseAsTheCanvasDrawnWhole) {
    state.isPlaying = true;
    store->apply(TimelineEditOperation::SetPlayhead{3});
    QApplication::processEvents();
    const std::vector<double> times = {3, 3.4, 3.9, 4.5};
    view->setPlayheadRepaintsHeld(true);
    {
        PaintLog log(canvas());
        for (std::size_t i = 1; i < times.size(); ++i) {
            store->apply(TimelineEditOperation::SetPlayhead{times[i]});
            QApplication::processEvents();
        }
        EXPECT_TRUE(log.painted.isEmpty());
        EXPECT_TRUE(view->holdsPlayheadRepaints());
    }
    PaintLog log(canvas());
    EXPECT_TRUE(view->releaseHeldPlayheadRepaints());
    QApplication::processEvents();
    QRegion strips;
    for (double t : times) {
        // The line's own column at each time the playhead was at.
        const int x =
            int(std::round(view->pane().canvasX(t))) - view->horizontalScrollBar()->value();
        EXPECT_TRUE(QRegion(x, 0, 1, canvas()->height()).subtracted(log.painted).isEmpty()) << t;
        strips += strip(t);
    }
    EXPECT_TRUE(log.painted.subtracted(strips).isEmpty());
    const QImage shown = onScreen();
    ASSERT_FALSE(shown.isNull());
    view->setPlayheadRepaintsHeld(false);
    canvas()->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(shown == onScreen());
}

TEST_F(TimelinePlayheadRepaintTest, StartingAndStoppingShowsTheKnobAsAFullRepaint) {
    for (bool playing : {true, false}) {
        // A move within one pixel, then playback starts or stops.
        state.isPlaying = !playing;
        store->apply(TimelineEditOperation::SetPlayhead{5});
        QApplication::processEvents();
        store->apply(TimelineEditOperation::SetPlayhead{5.001});
        state.isPlaying = playing;
        view->playStateChanged();
        QApplication::processEvents();
        const QImage shown = onScreen();
        ASSERT_FALSE(shown.isNull());
        canvas()->repaint();
        QApplication::processEvents();
        EXPECT_TRUE(shown == onScreen()) << (playing ? "started" : "stopped");
    }
}

TEST_F(TimelinePlayheadRepaintTest, WhatTheStripsLeaveOnScreenIsAFullRepaint) {
    for (bool playing : {true, false}) {
        state.isPlaying = playing;
        for (double t : {2.0, 2.02, 2.5, 7.9, 8.0, 15.3})
            store->apply(TimelineEditOperation::SetPlayhead{t});
        QApplication::processEvents();
        const QImage afterMoves = onScreen();
        ASSERT_FALSE(afterMoves.isNull());
        canvas()->repaint();
        QApplication::processEvents();
        const QImage repainted = onScreen();
        EXPECT_TRUE(afterMoves == repainted) << (playing ? "playing" : "paused");
    }
}

TEST_F(TimelinePlayheadRepaintTest, OtherEditsStillRepaintTheCanvasAndTheLane) {
    PaintLog log(canvas());
    store->apply(TimelineEditOperation::SetMasterVolume{0.5});
    store->apply(TimelineEditOperation::SelectAnnotation{fixture.project.annotations.front().id});
    QApplication::processEvents();
    EXPECT_TRUE(QRegion(canvas()->rect()).subtracted(log.painted).isEmpty());
}

// While playing, the strips are copied from the canvas as drawn under the line: after a
// selection, an edit of the clips under the line, a scroll or a resize, the copy must not show
// the canvas as it was.
TEST_F(TimelinePlayheadRepaintTest, StripsCopiedWhilePlayingFollowEditsScrollsAndResizes) {
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"clip selected",
         [&] { store->apply(TimelineEditOperation::SelectClip{fixture.screenClipA}); }},
        {"clip trimmed under the line",
         [&] {
             store->apply(TimelineEditOperation::SetClipRange{fixture.screenClipA, 0, 4.2, false,
                                                              TimelineClipEditMode::trimEnd});
         }},
        {"selection cleared", [&] { store->apply(TimelineEditOperation::SelectClip{}); }},
        {"scrolled", [&] { view->horizontalScrollBar()->setValue(40); }},
        {"resized", [&] { view->resize(900, 420); }},
    };
    state.isPlaying = true;
    view->playStateChanged();
    double time = 3.5;
    for (const Change& change : changes) {
        // A few ticks first, so that the strips are copied from a kept canvas.
        for (int tick = 0; tick < 3; ++tick, time += 0.05)
            store->apply(TimelineEditOperation::SetPlayhead{time});
        QApplication::processEvents();
        change.apply();
        QApplication::processEvents();
        // The line then moves back and forth over what changed.
        for (double t : {4.1, 4.3, 3.9, 4.25}) {
            store->apply(TimelineEditOperation::SetPlayhead{t});
            QApplication::processEvents();
        }
        const QImage shown = onScreen();
        ASSERT_FALSE(shown.isNull()) << change.name;
        canvas()->repaint();
        QApplication::processEvents();
        EXPECT_TRUE(shown == onScreen()) << change.name;
    }
}

// Gradients are shaded from the window's coordinates: a canvas placed away from the window's
// corner, drawn while playing (from the kept picture) and paused (in place), shows the same
// pixels away from the playhead, whose knob shows only while paused.
TEST_F(TimelinePlayheadRepaintTest, TheCanvasKeptWhilePlayingMatchesItsPaintInPlaceWithinAWindow) {
    QWidget window;
    window.resize(1500, 1000);
    view->setParent(&window);
    view->setGeometry(437, 511, 1012, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    store->apply(TimelineEditOperation::SelectClip{fixture.screenClipA});
    const double time = 4.1;
    store->apply(TimelineEditOperation::SetPlayhead{time});
    state.isPlaying = true;
    view->playStateChanged();
    canvas()->repaint();
    QApplication::processEvents();
    const QImage playing = onScreen();
    state.isPlaying = false;
    view->playStateChanged();
    canvas()->repaint();
    QApplication::processEvents();
    const QImage paused = onScreen();
    ASSERT_FALSE(playing.isNull());
    ASSERT_EQ(playing.size(), paused.size());
    const QRegion line = strip(time);
    int differing = 0;
    for (int y = 0; y < playing.height(); ++y)
        for (int x = 0; x < playing.width(); ++x)
            if (!line.contains(QPoint(x, y)) && playing.pixel(x, y) != paused.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    view->setParent(nullptr);
}

}  // namespace playhead_repaint_tests
}  // namespace vexelo
