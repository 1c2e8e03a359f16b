#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using Mode = TimelineClipEditMode;

void ensureSegmentLaneTestApplication() {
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

void sendMouse(QWidget* widget, QEvent::Type type, double dx, Qt::MouseButtons buttons) {
    const QPointF local(widget->width() / 2.0 + dx, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The fixture's project with a second item on every list a lane shows, so that each kind has a
// group to move.
TimelineProject sweepProject(const fs::path& package) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineProject p = fixture.project;
    p.packageURL = package;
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
    return p;
}

// The whole editor over the sweep project, with the store's analyses so that every lane shows.
class EditorSegmentLanes : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureSegmentLaneTestApplication(); }

    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("vexelo-segments-" + Uuid::random().uuidString());
        fs::create_directories(m_folder / "demo.vexelo");
        store = std::make_unique<TimelineEditorStore>(
            sweepProject(m_folder / "demo.vexelo"),
            TimelineEditorStoreEnvironment{.taskExecutor = executor});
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

    // Every kind of the segment lanes the editor placed on its canvas.
    std::vector<const SegmentLaneKind*> registeredKinds() const {
        std::vector<const SegmentLaneKind*> kinds;
        for (SegmentLaneView* lane : canvas->findChildren<SegmentLaneView*>())
            for (const SegmentLaneKind* kind : lane->lane().kinds()) kinds.push_back(kind);
        return kinds;
    }

    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<TimelineEditorView> view;
    TimelineCanvasView* canvas = nullptr;
    fs::path m_folder;
};

// While a bar of the overlays lane is dragged, the preview shows the playhead, not the time
// under the pointer; the drag's end gives the hover back.
TEST_F(EditorSegmentLanes, ALaneDragHoldsThePreviewAtThePlayhead) {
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
TEST_F(EditorSegmentLanes, EveryKindDragsWithinTheRulesAndUndoesExactly) {
    const std::vector<const SegmentLaneKind*> kinds = registeredKinds();
    std::set<std::string> names;
    for (const SegmentLaneKind* kind : kinds) names.insert(kind->name);
    // The overlays and privacy lanes are there, each with its kinds.
    EXPECT_TRUE(names.contains("annotation"));
    EXPECT_TRUE(names.contains("redaction"));
    const TimelineProject base = store->project();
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

}  // namespace
}  // namespace vexelo
