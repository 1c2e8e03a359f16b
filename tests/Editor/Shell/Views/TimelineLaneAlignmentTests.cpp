#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "EditorFixtures.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneItemView.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Features/Zoom/ZoomLane.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"
#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using Mode = TimelineClipEditMode;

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

void sendMouse(QWidget* widget, QEvent::Type type, double dx, Qt::MouseButtons buttons) {
    const QPointF local(widget->width() / 2.0 + dx, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The fixture's project with a second item on every list a lane shows, so that each kind has a
// group to move.
TimelineProject sweepProject(TimelineProject p) {
    TimelineVisualAsset asset = p.visualAssets.front();
    asset.id = Uuid::random();
    asset.startTime = 11;
    asset.endTime = 13.5;
    p.visualAssets.push_back(asset);
    TimelineAnnotation annotation = p.annotations.front();
    annotation.id = Uuid::random();
    annotation.startTime = 14;
    annotation.endTime = 18;
    p.annotations.push_back(annotation);
    for (const TimelineRedactionDetection& r : p.redactionDetections) {
        if (r.origin != TimelineRedactionOrigin::manual) continue;
        TimelineRedactionDetection second = r;
        second.id = Uuid::random();
        second.start = 15;
        second.end = 17;
        p.redactionDetections.push_back(second);
        break;
    }
    TimelineTextReplacementOverlay replacement = p.textReplacementOverlays.front();
    replacement.id = Uuid::random();
    replacement.start = 12;
    replacement.end = 12.05;
    p.textReplacementOverlays.push_back(replacement);
    // A second 3D punch segment after the first, shorter than the lane's minimum.
    TimelinePunch3DSegment punch = p.punch3DSegments.front();
    punch.id = Uuid::random();
    punch.start = 16.5;
    punch.end = 16.8;
    p.punch3DSegments.push_back(punch);
    return p;
}

// The editor over a project with every lane filled: annotations and an asset on the overlays
// lane, redactions and a text replacement on the privacy lane, the agent's events. The segment
// lanes' drags are tested here too, over the kinds the editor placed.
class TimelineLaneAlignment : public testing::Test {
protected:
    static void SetUpTestSuite() { shelljourney::ensureJourneyApplication(); }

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
        // The zoom lane paints its capsules: each from the lane's own layout.
        const ZoomLaneView* zoomLane = canvas->findChild<ZoomLaneView*>();
        ASSERT_TRUE(zoomLane);
        int zoom = 0;
        const double laneLeft = inViewport(zoomLane).left();
        for (const ZoomLaneSegmentItem& item :
             zoomLane->lane().layout(zoomLane->laneWidth(), 0, zoomLane->laneWidth()).segments) {
            SCOPED_TRACE("zoom item at " + std::to_string(item.displayStart));
            EXPECT_NEAR(laneLeft + item.x, rulerX(item.displayStart), 1.0);
            EXPECT_NEAR(laneLeft + item.x + item.width, rulerX(item.displayEnd), 1.0);
            ++zoom;
        }
        EXPECT_GE(zoom, 2);
        // Each lane kind has items to check.
        EXPECT_GE(overlays, 2);
        EXPECT_GE(privacy, 2);
        EXPECT_GE(agent, 2);
        holdLanesForScreenshot();
    }
}

// The editor's tool reaches every segment lane it placed: with the blade no lane drags.
TEST_F(TimelineLaneAlignment, EverySegmentLaneFollowsTheEditorsTool) {
    const QList<SegmentLaneView*> lanes = canvas->findChildren<SegmentLaneView*>();
    ASSERT_GE(lanes.size(), 3u);
    for (const TimelineInteractionMode mode :
         {TimelineInteractionMode::blade, TimelineInteractionMode::select}) {
        view->updateState([mode](TimelineEditorState& s) { s.interactionMode = mode; });
        for (SegmentLaneView* lane : lanes)
            EXPECT_EQ(lane->lane().state().interactionMode, mode) << lane->lane().kinds()[0]->name;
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

        // The zoom lane is one widget: the drag starts at the capsule's middle.
        ZoomLaneView* zoomLane = canvas->findChild<ZoomLaneView*>();
        ASSERT_TRUE(zoomLane);
        const TimelineZoomSegment segment = store->project().zoomSegments[0];
        const ZoomLaneSegmentItem item =
            zoomLane->lane().layout(zoomLane->laneWidth(), 0, zoomLane->laneWidth()).segments[0];
        ASSERT_EQ(item.segment.id, segment.id);
        const double expectedZoom = rulerSpan(segment.start);
        const QPointF from(item.x + item.width / 2, 9);
        const QPointF global = zoomLane->mapToGlobal(from.toPoint());
        for (const auto& [type, dx, buttons] :
             {std::tuple{QEvent::MouseButtonPress, 0.0, Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseMove, distance / 2, Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseMove, distance, Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseButtonRelease, distance, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent event(type, from + QPointF(dx, 0), from + QPointF(dx, 0),
                              global + QPointF(dx, 0), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(zoomLane, &event);
        }
        const TimelineZoomSegment shifted = store->project().zoomSegments[0];
        ASSERT_EQ(shifted.id, segment.id);
        EXPECT_NEAR(shifted.start - segment.start, expectedZoom, 1e-6);
    }
}

// A click on a camera keyframe's diamond selects its segment, shows the Zoom tab and gives the
// preview its framing pan, which nothing else in the editor reaches.
TEST_F(TimelineLaneAlignment, AZoomLaneDiamondOpensTheZoomTabAndThePreviewsFramingPan) {
    showAt(1, 0);
    auto* preview = static_cast<PreviewCanvasView*>(view->previewPane());
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->showsZoomFramingControls());
    ZoomLaneView* zoomLane = canvas->findChild<ZoomLaneView*>();
    ASSERT_TRUE(zoomLane);
    const ZoomLaneSegmentItem item =
        zoomLane->lane().layout(zoomLane->laneWidth(), 0, zoomLane->laneWidth()).segments[0];
    ASSERT_FALSE(item.diamonds.empty());
    const ZoomLaneDiamond& diamond = item.diamonds[0];
    const QPointF at(diamond.x, 9);
    for (const auto& [type, buttons] :
         {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
          std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, at, at, zoomLane->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(zoomLane, &event);
    }
    QApplication::processEvents();
    EXPECT_EQ(store->project().selectedZoomSegmentID, item.segment.id);
    EXPECT_EQ(view->state().selectedZoomCameraKeyframeID, diamond.keyframe.id);
    EXPECT_EQ(view->state().selectedInspectorTab, InspectorTab::zoom);
    EXPECT_EQ(store->project().playhead, diamond.keyframe.t);
    EXPECT_TRUE(preview->showsZoomFramingControls());
}

// While a bar of the overlays lane is dragged, the preview shows the playhead, not the time
// under the pointer; the drag's end gives the hover back.
TEST_F(TimelineLaneAlignment, ALaneDragHoldsThePreviewAtThePlayhead) {
    const TimelineAnnotation annotation = store->project().annotations.front();
    OverlayLaneBarView* bar = nullptr;
    for (auto* b : canvas->findChildren<OverlayLaneBarView*>())
        if (b->item().id == annotation.id) bar = b;
    ASSERT_TRUE(bar);
    const double playhead = store->project().playhead;
    const double hover = playhead + 7.5;
    view->updateState([hover](TimelineEditorState& s) { s.hoverPreviewTime = hover; });
    ASSERT_EQ(view->playback().previewTime(), hover);

    sendMouse(bar, QEvent::MouseButtonPress, 0, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, 20, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, 40, Qt::LeftButton);
    EXPECT_TRUE(view->state().isItemDragInProgress());
    EXPECT_TRUE(canvas->interaction().isLaneItemDragging);
    EXPECT_EQ(view->playback().previewTime(), playhead);

    sendMouse(bar, QEvent::MouseButtonRelease, 40, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(view->state().isItemDragInProgress());
    EXPECT_FALSE(canvas->interaction().isLaneItemDragging);
    EXPECT_NE(store->project().annotations.front().startTime, annotation.startTime);
    EXPECT_EQ(view->playback().previewTime(), hover);
}

struct SweepDrag {
    const char* name;
    Mode mode;
    double points;
    // Every item of the kind selected, or the first alone.
    bool group;
};

// Far past either end of the lane, and a short step.
constexpr double far = 1e6;
const SweepDrag sweepDrags[] = {
    {"move far left", Mode::move, -far, false},
    {"move far right", Mode::move, far, false},
    {"move a little", Mode::move, 37, false},
    {"trim the start past the end", Mode::trimStart, far, false},
    {"trim the start before 0", Mode::trimStart, -far, false},
    {"trim the end past the start", Mode::trimEnd, -far, false},
    {"trim the end past the project", Mode::trimEnd, far, false},
    {"move the group far left", Mode::move, -far, true},
    {"move the group far right", Mode::move, far, true},
    {"move the group a little", Mode::move, -23, true},
    {"trim one of the group", Mode::trimEnd, -far, true},
};

// The fields of `project` that differ from `expected`, but for the revision, which every change
// of the store counts up, an undo too.
std::vector<std::string> changedBesideRevision(TimelineProject project,
                                               const TimelineProject& expected) {
    project.revision = expected.revision;
    return fixtures::changedFields(project, expected);
}

std::unordered_map<Uuid, SegmentLaneSpan> byID(const std::vector<SegmentLaneSpan>& spans) {
    std::unordered_map<Uuid, SegmentLaneSpan> map;
    for (const SegmentLaneSpan& s : spans) map[s.id] = s;
    return map;
}

// Over every kind of every segment lane the editor registers: a drag keeps each item at least the
// kind's minimum long and inside the project, commits the previews it showed as one undo step
// with one edit per item it took (the others stay), and undo gives the project back exactly.
TEST_F(TimelineLaneAlignment, EveryKindDragsWithinTheRulesAndUndoesExactly) {
    // Read from the lanes the editor placed on its canvas, not listed here.
    std::vector<const SegmentLaneKind*> kinds;
    for (SegmentLaneView* lane : canvas->findChildren<SegmentLaneView*>())
        for (const SegmentLaneKind* kind : lane->lane().kinds()) kinds.push_back(kind);
    std::set<std::string> names;
    for (const SegmentLaneKind* kind : kinds) names.insert(kind->name);
    // The overlays and privacy lanes are there, each with its kinds.
    EXPECT_TRUE(names.contains("annotation"));
    EXPECT_TRUE(names.contains("redaction"));
    EXPECT_TRUE(names.contains("3D punch"));
    const TimelineProject base = sweepProject(store->project());
    constexpr double laneWidth = 1000;

    for (const SegmentLaneKind* kind : kinds) {
        SCOPED_TRACE(kind->name);
        const std::vector<SegmentLaneSpan> spans = kind->items(base);
        if (!kind->isDraggable()) {
            // Its items take no drag at all.
            TimelineEditorStore plain(base);
            SegmentLaneViewState state;
            SegmentLane lane(plain, {}, {kind}, state, {});
            for (const SegmentLaneSpan& span : spans) {
                EXPECT_FALSE(lane.dragChanged(*kind, span, Mode::move, 40, laneWidth));
                EXPECT_FALSE(lane.dragEnded(*kind, span, Mode::move));
            }
            EXPECT_EQ(plain.project(), base);
            continue;
        }
        // The sweep needs a group of the kind in its project.
        ASSERT_GE(spans.size(), 2u);
        for (const SweepDrag& drag : sweepDrags) {
            SCOPED_TRACE(drag.name);
            TimelineEditorStore sweep(base);
            std::vector<bool> dragging;
            SegmentLanePorts ports;
            ports.setItemDragging = [&dragging](bool d) { dragging.push_back(d); };
            SegmentLaneViewState state;
            SegmentLane lane(sweep, ports, {kind}, state, {});
            const SegmentLaneSpan& first = spans.front();
            // Selected beforehand, so that the drag's own selecting is no part of what undo gives
            // back.
            if (drag.group) {
                TimelineSelectionSet all;
                for (const SegmentLaneSpan& span : spans) all.insert(kind->selectionItem(span.id));
                sweep.apply(TimelineEditOperation::SelectTimelineItems{all});
            } else {
                sweep.apply(kind->select(first.id));
                sweep.apply(
                    TimelineEditOperation::SelectTimelineItem{kind->selectionItem(first.id)});
            }
            const TimelineProject before = sweep.project();
            const std::size_t undoDepth = sweep.undoStack().size();
            const double duration = before.duration;

            ASSERT_TRUE(lane.dragChanged(*kind, first, drag.mode, drag.points / 2, laneWidth));
            ASSERT_TRUE(lane.dragChanged(*kind, first, drag.mode, drag.points, laneWidth));
            const auto previews = state.drag.previews;
            // Nothing lands before the release.
            EXPECT_EQ(sweep.project(), before);
            ASSERT_TRUE(lane.dragEnded(*kind, first, drag.mode));
            EXPECT_EQ(dragging, (std::vector<bool>{true, false}));

            const std::unordered_map<Uuid, SegmentLaneSpan> was = byID(kind->items(before));
            const std::unordered_map<Uuid, SegmentLaneSpan> now =
                byID(kind->items(sweep.project()));
            ASSERT_EQ(now.size(), was.size());
            const bool movesAll = drag.group && drag.mode == Mode::move;
            std::optional<double> shift;
            for (const auto& [id, after] : now) {
                const SegmentLaneSpan& old = was.at(id);
                const bool taken = id == first.id || movesAll;
                if (!taken) {
                    EXPECT_EQ(after, old);
                    continue;
                }
                ASSERT_TRUE(previews.contains(id));
                EXPECT_NEAR(after.start, previews.at(id).lowerBound, 1e-9);
                EXPECT_NEAR(after.end, previews.at(id).upperBound, 1e-9);
                EXPECT_GE(after.end - after.start, kind->minimumLength - 1e-9);
                EXPECT_GE(after.start, -1e-9);
                EXPECT_LE(after.end, duration + 1e-9);
                if (drag.mode == Mode::move) {
                    EXPECT_NEAR(after.end - after.start,
                                std::max(kind->minimumLength, old.end - old.start), 1e-9);
                    // A group moves by one delta.
                    if (shift && movesAll) {
                        EXPECT_NEAR(after.start - old.start, *shift, 1e-9);
                    }
                    shift = after.start - old.start;
                } else if (drag.mode == Mode::trimStart) {
                    EXPECT_EQ(after.end, old.end);
                } else {
                    EXPECT_EQ(after.start, old.start);
                }
            }
            if (drag.points == -far && drag.mode == Mode::move) {
                double earliest = duration;
                for (const auto& [id, after] : now)
                    if (id == first.id || movesAll) earliest = std::min(earliest, after.start);
                EXPECT_NEAR(earliest, 0, 1e-9);
            }
            EXPECT_EQ(sweep.undoStack().size(), undoDepth + 1);
            sweep.undo();
            EXPECT_EQ(changedBesideRevision(sweep.project(), before), std::vector<std::string>{});
        }
    }
}

// Over every kind of the lighter strip lanes the editor registers (cursor visibility, subtitles,
// webcam layouts): a drag changes nothing before its release, commits one undo step that keeps
// the items inside the project and apart from the ones it did not take, moves a group by one
// shift, and undo gives the project back exactly.
TEST_F(TimelineLaneAlignment, EveryStripKindDragsWithinTheRulesAndUndoesExactly) {
    std::vector<const SegmentStripKind*> kinds;
    for (SegmentStripView* lane : canvas->findChildren<SegmentStripView*>())
        kinds.push_back(&lane->lane().kind());
    std::set<std::string> names;
    for (const SegmentStripKind* kind : kinds) names.insert(kind->name);
    EXPECT_EQ(names, (std::set<std::string>{"cursor visibility segment", "subtitle",
                                            "webcam layout segment"}));
    TimelineProject base = sweepProject(store->project());
    base.cursorVisibilitySegments.push_back({Uuid::random(), 12, 13, true});
    constexpr double laneWidth = 1000;
    const auto spansOf = [](const SegmentStripKind& kind, const TimelineProject& p) {
        std::unordered_map<Uuid, SegmentLaneSpan> spans;
        for (std::size_t i = 0; i < kind.count(p); ++i)
            spans[kind.spanAt(p, i).id] = kind.spanAt(p, i);
        return spans;
    };

    for (const SegmentStripKind* kind : kinds) {
        SCOPED_TRACE(kind->name);
        ASSERT_GE(kind->count(base), 2u);
        const SegmentLaneSpan first = kind->spanAt(base, 0);
        for (const SweepDrag& drag : sweepDrags) {
            SCOPED_TRACE(drag.name);
            TimelineEditorStore sweep(base);
            std::vector<bool> dragging;
            SegmentLanePorts ports;
            ports.setItemDragging = [&dragging](bool d) { dragging.push_back(d); };
            SegmentStripLane lane(sweep, ports, *kind);
            if (drag.group) {
                TimelineSelectionSet all;
                for (std::size_t i = 0; i < kind->count(base); ++i)
                    all.insert(kind->selectionItem(kind->spanAt(base, i).id));
                sweep.apply(TimelineEditOperation::SelectTimelineItems{all});
            } else {
                sweep.apply(
                    TimelineEditOperation::SelectTimelineItem{kind->selectionItem(first.id)});
            }
            const TimelineProject before = sweep.project();
            const std::size_t undoDepth = sweep.undoStack().size();

            ASSERT_TRUE(lane.dragChanged(first, drag.mode, drag.points / 2, laneWidth));
            ASSERT_TRUE(lane.dragChanged(first, drag.mode, drag.points, laneWidth));
            for (const auto& [id, preview] : lane.state().drag.previews)
                EXPECT_LE(preview.lowerBound, preview.upperBound);
            EXPECT_EQ(sweep.project(), before);
            ASSERT_TRUE(lane.dragEnded(first, drag.mode, drag.points, laneWidth));
            EXPECT_EQ(dragging, (std::vector<bool>{true, false}));

            const auto was = spansOf(*kind, before);
            const auto now = spansOf(*kind, sweep.project());
            ASSERT_EQ(now.size(), was.size());
            const bool movesAll = drag.group && drag.mode == Mode::move;
            std::optional<double> shift;
            for (const auto& [id, after] : now) {
                const SegmentLaneSpan& old = was.at(id);
                if (id != first.id && !movesAll) {
                    EXPECT_EQ(after, old);
                    continue;
                }
                EXPECT_GE(after.start, -1e-9);
                EXPECT_LE(after.end, before.duration + 1e-9);
                EXPECT_GE(after.end - after.start, 0.08 - 1e-9);
                // The raw edge pulled past the other one is the store's to make valid; pulled
                // outward, the other edge stays.
                if (drag.mode == Mode::trimStart && drag.points < 0) EXPECT_EQ(after.end, old.end);
                if (drag.mode == Mode::trimEnd && drag.points > 0)
                    EXPECT_EQ(after.start, old.start);
                if (movesAll) {
                    if (shift) EXPECT_NEAR(after.start - old.start, *shift, 1e-9);
                    shift = after.start - old.start;
                }
            }
            EXPECT_EQ(sweep.undoStack().size(), undoDepth + 1);
            sweep.undo();
            EXPECT_EQ(changedBesideRevision(sweep.project(), before), std::vector<std::string>{});
        }
    }
}

// The zoom lane the editor placed, over every segment and every single drag: nothing lands before
// the release, the release is one undo step that keeps the segments inside the project, apart
// and at least the minimum long, leaves the other segments as they were, and undo gives the
// project back exactly.
TEST_F(TimelineLaneAlignment, TheZoomLaneDragsWithinTheRulesAndUndoesExactly) {
    const QList<ZoomLaneView*> views = canvas->findChildren<ZoomLaneView*>();
    ASSERT_EQ(views.size(), 1);
    ZoomLane& lane = views.front()->lane();
    constexpr double laneWidth = 1000;
    const std::vector<TimelineZoomSegment> segments(store->project().zoomSegments.begin(),
                                                    store->project().zoomSegments.end());
    ASSERT_GE(segments.size(), 2u);
    for (const TimelineZoomSegment& segment : segments)
        for (const SweepDrag& drag : sweepDrags) {
            if (drag.group) continue;
            SCOPED_TRACE(std::string(drag.name) + " of the segment at " +
                         std::to_string(segment.start));
            // Selected beforehand, so that the drag's own selecting is no part of what undo
            // gives back.
            store->apply(TimelineEditOperation::SelectTimelineItem{
                TimelineSelectionItem::zoomSegment(segment.id)});
            const TimelineProject before = store->project();
            const std::size_t undoDepth = store->undoStack().size();
            if (drag.mode == Mode::move) {
                lane.zoomSegmentMoveChanged(segment, drag.points / 2, laneWidth);
                lane.zoomSegmentMoveChanged(segment, drag.points, laneWidth);
                EXPECT_EQ(store->project(), before);
                lane.zoomSegmentMoveEnded(segment);
            } else {
                lane.zoomSegmentTrimChanged(segment, drag.mode, drag.points / 2, laneWidth);
                lane.zoomSegmentTrimChanged(segment, drag.mode, drag.points, laneWidth);
                EXPECT_EQ(store->project(), before);
                lane.zoomSegmentTrimEnded(segment, drag.mode);
            }
            ASSERT_EQ(store->undoStack().size(), undoDepth + 1);
            std::vector<TimelineZoomSegment> now(store->project().zoomSegments.begin(),
                                                 store->project().zoomSegments.end());
            ASSERT_EQ(now.size(), segments.size());
            std::sort(now.begin(), now.end(),
                      [](const auto& a, const auto& b) { return a.start < b.start; });
            for (std::size_t i = 0; i < now.size(); ++i) {
                EXPECT_GE(now[i].start, -1e-9);
                EXPECT_LE(now[i].end, before.duration + 1e-9);
                EXPECT_GE(now[i].end - now[i].start, zoomSegmentMinimumLength - 1e-9);
                if (i > 0) EXPECT_GE(now[i].start, now[i - 1].end - 1e-9);
                if (now[i].id != segment.id)
                    for (const TimelineZoomSegment& old : segments)
                        if (old.id == now[i].id) {
                            EXPECT_EQ(now[i].start, old.start);
                            EXPECT_EQ(now[i].end, old.end);
                        }
            }
            store->undo();
            EXPECT_EQ(changedBesideRevision(store->project(), before), std::vector<std::string>{});
        }
}

}  // namespace
}  // namespace vexelo
