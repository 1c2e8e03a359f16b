#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneItemView.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

void ensureAlignmentTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "EditorShellViewsTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

// Keeps the editor up for a screenshot when the run asks for one.
void holdLanesForScreenshot() {
    if (const int hold = qEnvironmentVariableIntValue("VEXELO_SHELL_HOLD_SECONDS"); hold > 0) {
        QEventLoop loop;
        QTimer::singleShot(hold * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// One item a lane widget drew: its rectangle in the canvas viewport and the times it shows.
struct DrawnLaneItem {
    std::string lane;
    QWidget* widget = nullptr;
    double start = 0;
    double end = 0;
};

// The editor over a project with every lane filled: annotations and an asset on the overlays
// lane, redactions and a text replacement on the privacy lane, the agent's events.
class TimelineLaneAlignment : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureAlignmentTestApplication(); }

    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("vexelo-lanes-" + Uuid::random().uuidString());
        fs::create_directories(m_folder / "demo.vexelo");
        fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
        fixture.project.packageURL = m_folder / "demo.vexelo";
        store = std::make_unique<TimelineEditorStore>(
            fixture.project, TimelineEditorStoreEnvironment{.taskExecutor = executor});
        passes =
            std::make_unique<TimelineAnalysisPasses>(*store, TimelineAnalysisEngines{}, executor);
        view = std::make_unique<TimelineEditorView>(
            *store, TimelineEditorViewOptions{.analysisPasses = passes.get()});
        view->resize(1500, 970);
        view->show();
        QApplication::processEvents();
        canvas = qobject_cast<TimelineCanvasView*>(view->timelineCanvas());
        ASSERT_TRUE(canvas);
    }

    void TearDown() override {
        view.reset();
        passes.reset();
        store.reset();
        fs::remove_all(m_folder);
    }

    // Zooms, lets the animated scroll to the playhead finish, then scrolls to `scrollShare` of
    // the way.
    void showAt(double scale, double scrollShare) {
        store->setTimelineScale(scale);
        QApplication::processEvents();
        // The zoom scrolls to the playhead, animated; a later step of it would undo our scroll.
        QElapsedTimer waited;
        waited.start();
        while (scrollAnimating() && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(scrollAnimating());
        QScrollBar* bar = canvas->horizontalScrollBar();
        bar->setValue(int(std::round(bar->maximum() * scrollShare)));
        QApplication::processEvents();
    }

    bool scrollAnimating() const {
        for (auto* animation : canvas->findChildren<QPropertyAnimation*>())
            if (animation->state() == QAbstractAnimation::Running) return true;
        return false;
    }
    int scrollX() const { return canvas->horizontalScrollBar()->value(); }
    // Where the ruler and the playhead draw `time`, in viewport points.
    double rulerX(double time) const { return canvas->pane().canvasX(time) - scrollX(); }
    QRectF inViewport(const QWidget* w) const {
        return QRectF(w->mapTo(canvas->viewport(), QPoint(0, 0)), w->size());
    }

    std::vector<DrawnLaneItem> drawnItems() const {
        std::vector<DrawnLaneItem> items;
        for (auto* bar : canvas->findChildren<OverlayLaneBarView*>()) {
            if (!bar->isVisible()) continue;
            const TimelineSampleTimeRange r = bar->barState().shownRange;
            items.push_back({"overlays", bar, r.lowerBound, r.upperBound});
        }
        for (auto* block : canvas->findChildren<PrivacyLaneItemView*>()) {
            if (!block->isVisible()) continue;
            items.push_back({"privacy", block, block->item().start, block->item().end});
        }
        for (QWidget* child : canvas->findChildren<QWidget*>()) {
            auto* agent = dynamic_cast<AgentEventsLaneView*>(child);
            if (!agent) continue;
            // The chips are in event order.
            const std::vector<QWidget*> chips = agent->chipViews();
            std::size_t i = 0;
            for (const AgentSessionEvent e : store->project().agentEvents) {
                if (i == chips.size()) break;
                items.push_back({"agent", chips[i++], e.t, std::max(e.endT.value_or(e.t), e.t)});
            }
        }
        return items;
    }

    // A left-button drag of `distance` points on the middle of `widget`, in a few steps.
    static void dragBy(QWidget* widget, double distance) {
        const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
        const QPointF global = widget->mapToGlobal(local.toPoint());
        auto send = [&](QEvent::Type type, double dx, Qt::MouseButtons buttons) {
            const QPointF at = local + QPointF(dx, 0);
            QMouseEvent event(type, at, at, global + QPointF(dx, 0), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        };
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
        for (int step = 1; step <= 3; ++step)
            send(QEvent::MouseMove, distance * step / 3, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, distance, Qt::NoButton);
        QApplication::processEvents();
    }

    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<TimelineEditorView> view;
    TimelineCanvasView* canvas = nullptr;
    fs::path m_folder;
};

struct LaneView {
    double scale;
    double scrollShare;
};

TEST_F(TimelineLaneAlignment, EveryLaneDrawsATimeWhereTheRulerDoes) {
    for (const LaneView shown : {LaneView{1, 0}, LaneView{3, 0}, LaneView{3, 0.45}}) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << shown.scale << ", scrolled " << shown.scrollShare);
        showAt(shown.scale, shown.scrollShare);
        if (shown.scrollShare > 0) {
            ASSERT_GT(scrollX(), 0);
        }
        const std::vector<DrawnLaneItem> items = drawnItems();
        int overlays = 0, privacy = 0, agent = 0;
        for (const DrawnLaneItem& item : items) {
            SCOPED_TRACE(item.lane + " item at " + std::to_string(item.start));
            const QRectF drawn = inViewport(item.widget);
            // Whole points: a widget's edge is rounded to the nearest one.
            EXPECT_NEAR(drawn.left(), rulerX(item.start), 1.0);
            // Items too short to see are drawn at a minimum width instead.
            if (rulerX(item.end) - rulerX(item.start) > 20) {
                EXPECT_NEAR(drawn.right(), rulerX(item.end), 1.0);
            }
            overlays += item.lane == "overlays";
            privacy += item.lane == "privacy";
            agent += item.lane == "agent";
        }
        // Each lane kind has items to check.
        EXPECT_GE(overlays, 2);
        EXPECT_GE(privacy, 2);
        EXPECT_GE(agent, 2);
        holdLanesForScreenshot();
    }
}

TEST_F(TimelineLaneAlignment, ADragMovesAnItemByTheRulersTimeForItsDistance) {
    constexpr double distance = 90;
    for (const LaneView shown : {LaneView{1, 0}, LaneView{3, 0.3}}) {
        SCOPED_TRACE(testing::Message() << "scale " << shown.scale);
        showAt(shown.scale, shown.scrollShare);
        const TimelinePaneLayout& pane = canvas->pane();
        // One conversion for both: they agree to rounding, at every zoom, not only roughly.
        auto rulerSpan = [&](double from) {
            return pane.timeAtCanvasX(pane.canvasX(from) + distance) - from;
        };

        const TimelineAnnotation before = store->project().annotations.front();
        OverlayLaneBarView* bar = nullptr;
        for (auto* b : canvas->findChildren<OverlayLaneBarView*>())
            if (b->item().id == before.id) bar = b;
        ASSERT_TRUE(bar);
        const double expectedAnnotation = rulerSpan(before.startTime);
        dragBy(bar, distance);
        const TimelineAnnotation after = store->project().annotations.front();
        EXPECT_NEAR(after.startTime - before.startTime, expectedAnnotation, 1e-6);

        const TimelineRedactionDetection redaction = store->project().redactionDetections.front();
        PrivacyLaneItemView* block = nullptr;
        for (auto* b : canvas->findChildren<PrivacyLaneItemView*>())
            if (b->item().id == redaction.id) block = b;
        ASSERT_TRUE(block);
        const double expectedRedaction = rulerSpan(redaction.start);
        dragBy(block, distance);
        const TimelineRedactionDetection moved = store->project().redactionDetections.front();
        ASSERT_EQ(moved.id, redaction.id);
        EXPECT_NEAR(moved.start - redaction.start, expectedRedaction, 1e-6);
    }
}

}  // namespace
}  // namespace vexelo
