// The background music on the timeline of the whole editor: picked, its row below the audio
// lanes shows where it plays and, once its file is read, where the file starts again; a click on
// it shows the Audio tab; removed, the row goes, and undo brings it back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace music_lane_journey {

using Op = TimelineEditOperation;

// The program's music library (AnnotationsAudioJourneyTests.cpp) holds one 4 s track, "Journey
// Tune"; the store reads files with FFmpeg on a worker thread, as a window's does.
class MusicLaneJourney : public testing::Test {
protected:
    static void SetUpTestSuite() { shelljourney::ensureJourneyApplication(); }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        project.inPoint = 1;
        project.playhead = 1;
        store = std::make_unique<TimelineEditorStore>(
            project, TimelineEditorStoreEnvironment{
                         .mediaAssets = std::make_shared<FFmpegTimelineMediaAssets>(),
                         .taskExecutor = std::make_shared<WorkerThreadTaskExecutor>(
                             [](std::function<void()> continuation) {
                                 QMetaObject::invokeMethod(qApp, std::move(continuation),
                                                           Qt::QueuedConnection);
                             }),
                         .musicCatalog = std::make_shared<TimelineBackgroundMusicCatalogIndex>(
                             TimelineBackgroundMusicCatalog::shared().normalizationIndex())});
        view = std::make_unique<TimelineEditorView>(*store, TimelineEditorViewOptions{});
        view->resize(1400, 900);
        view->show();
        view->updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        QApplication::processEvents();
        canvas = qobject_cast<TimelineCanvasView*>(view->timelineCanvas());
    }
    void TearDown() override { view.reset(); }

    importtest::PackageFixture package;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    TimelineCanvasView* canvas = nullptr;
};

TEST_F(MusicLaneJourney, PickedMusicIsARowOfTheAudioLanesUntilItIsRemoved) {
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(TimelineBackgroundMusicCatalog::shared().track(std::string("journey-tune")));
    EXPECT_FALSE(canvas->pane().musicRow);
    EXPECT_FALSE(canvas->musicLaneHeader());

    store->apply(Op::SetBackgroundMusicTrack{"journey-tune"});
    QApplication::processEvents();
    ASSERT_TRUE(canvas->pane().musicRow);
    const TimelineProject& project = store->project();
    ASSERT_GT(project.outPoint, 5) << "the recording plays the tune more than once";
    const TimelineMusicLaneSpan* span = &canvas->pane().musicRow->span;
    EXPECT_EQ(span->title, "Journey Tune");
    EXPECT_DOUBLE_EQ(span->start, 1);
    EXPECT_DOUBLE_EQ(span->end, project.outPoint);
    // The file's length arrives from the worker.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return canvas->pane().musicRow && canvas->pane().musicRow->span.fileDuration; },
        10000));
    span = &canvas->pane().musicRow->span;
    EXPECT_NEAR(*span->fileDuration, 4, 0.01);
    EXPECT_TRUE(span->loops());
    EXPECT_TRUE(canvas->musicLaneBar()->accessibleName().contains("starts again every 4.0s"));
    // Below the audio lanes.
    for (const TimelinePaneRow& row : canvas->pane().rows) {
        if (row.track.kind == TimelineTrackKind::audio)
            EXPECT_LT(row.top, canvas->pane().musicRow->top) << row.track.id;
        if (row.track.kind == TimelineTrackKind::subtitles)
            EXPECT_GT(row.top, canvas->pane().musicRow->top);
    }

    if (const QByteArray folder = qgetenv("VEXELO_JOURNEY_SHOTS"); !folder.isEmpty())
        for (const QSize size : {QSize(1400, 900), QSize(1920, 1080)}) {
            view->resize(size);
            QTest::qWait(250);
            const QString name =
                QString::fromUtf8(folder) + "/music-" + QString::number(size.width()) + ".png";
            EXPECT_TRUE(view->grab().save(name)) << name.toStdString();
        }

    // A click on the bar shows the Audio tab and keeps the selection.
    view->updateState([](TimelineEditorState& s) { s.selectedInspectorTab = InspectorTab::zoom; });
    QApplication::processEvents();
    const TimelineSelectionSet selected = store->project().selectedTimelineItems;
    const TimelinePaneMusicRow& row = *canvas->pane().musicRow;
    canvas->verticalScrollBar()->setValue(
        std::min(canvas->verticalScrollBar()->maximum(), int(row.top) - 40));
    QApplication::processEvents();
    const QPoint onBar(int(canvas->pane().canvasX(2.5)) - canvas->horizontalScrollBar()->value(),
                       int(row.top + row.height / 2) - canvas->verticalScrollBar()->value());
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, onBar);
    QApplication::processEvents();
    EXPECT_EQ(view->state().selectedInspectorTab, InspectorTab::audio);
    EXPECT_EQ(store->project().selectedTimelineItems, selected);

    // Removed, the row goes; one undo brings it back.
    store->apply(Op::SetBackgroundMusicTrack{std::nullopt});
    QApplication::processEvents();
    EXPECT_FALSE(canvas->pane().musicRow);
    store->undo();
    QApplication::processEvents();
    ASSERT_TRUE(canvas->pane().musicRow);
    EXPECT_TRUE(canvas->pane().musicRow->span.loops());
}

}  // namespace music_lane_journey
}  // namespace vexelo
