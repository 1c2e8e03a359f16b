/*
 * Drags the playhead across the timeline canvas of a shown TimelineEditorView and checks that
 * three things agree after each step: the store's playhead, the segmented time readout and the
 * last time the preview asked a frame for. The store is the reference; the readout and the
 * recorded requests are compared with it. Events are processed after each pointer move, so that
 * queued updates are in place before the checks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "../../../Support/OffscreenApplication.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

namespace vexelo {
namespace playheaddrag {

// Keeps every time the preview asked a picture for; never answers.
class RecordingFrameSource final : public PreviewFrameSource {
public:
    // Holds the caller's vector by reference, so the vector must outlive the view that is given
    // this source; the test declares it before the view.
    explicit RecordingFrameSource(std::vector<double>& times) : m_times(times) {}
    void request(const TimelineProject&, const PreviewFrameRequest& request) override {
        m_times.push_back(request.time);
    }

private:
    std::vector<double>& m_times;
};

TimelineSegmentedTimeView* playheadReadout(QWidget* root) {
    for (auto* readout : root->findChildren<TimelineSegmentedTimeView*>())
        if (readout->accessibleName() == QStringLiteral("Playhead time")) return readout;
    return nullptr;
}

TEST(PlayheadDrag, TheReadoutAndThePreviewFollowEveryStepOfADrag) {
    testsupport::ensureOffscreenApplication<QApplication>("EditorShellViewsTests");
    TimelineProject project;
    project.duration = 60;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.isVisible = true;
    project.tracks = {screen};
    TimelineEditorStore store(project);
    std::vector<double> asked;
    TimelineEditorView view(store,
                            {.previewFrameSource = std::make_unique<RecordingFrameSource>(asked)});
    view.resize(1400, 900);
    view.show();
    QApplication::processEvents();

    auto* canvas = dynamic_cast<TimelineCanvasView*>(view.timelineCanvas());
    ASSERT_NE(canvas, nullptr);
    // Each step comes a whole frame of the throttle after the last, on the test's clock.
    double now = 100;
    canvas->setClock([&now] { return now; });
    TimelineSegmentedTimeView* readout = playheadReadout(&view);
    ASSERT_NE(readout, nullptr);

    QWidget* surface = canvas->viewport();
    // Turns a time into a viewport point: the pane's x for that time, rounded to a whole pixel,
    // less the current scroll offset. The scroll bar is read on each call, so a scrolled canvas
    // still gets the right point.
    const auto at = [&](double time) {
        return QPoint(
            int(std::lround(canvas->pane().canvasX(time))) - canvas->horizontalScrollBar()->value(),
            surface->height() / 2);
    };
    // The pointer rests over the canvas before it presses, so the hover preview is at 5 s.
    QTest::mouseMove(surface, at(5));
    QTest::mousePress(surface, Qt::LeftButton, {}, at(5));
    QApplication::processEvents();
    // The pointer lands on whole pixels, so the playhead may miss the asked time by a fraction of
    // one. The readout and the preview get no such room, as they are compared with the stored
    // playhead.
    const double tolerance = 0.15;
    for (double time : {8.0, 12.0, 17.0, 21.0}) {
        SCOPED_TRACE(time);
        now += 0.1;
        QTest::mouseMove(surface, at(time));
        QApplication::processEvents();
        EXPECT_NEAR(store.project().playhead, time, tolerance);
        EXPECT_NEAR(readout->time(), store.project().playhead, 1e-9);
        ASSERT_FALSE(asked.empty());
        EXPECT_NEAR(asked.back(), store.project().playhead, 1e-9);
    }
    now += 0.1;
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at(21));
    QApplication::processEvents();
    EXPECT_NEAR(readout->time(), store.project().playhead, 1e-9);
}

}  // namespace playheaddrag
}  // namespace vexelo
