/*
 * Drives the real preview canvas with mouse events and checks what becomes of a drawn region when
 * its text analysis fails. The view writes the region to the store, and the analysis waits in a
 * manual executor until a test runs it. That gives each test two moments to check: just after the
 * drawing, and after the failure has been handled. A redaction must survive the failure unchanged,
 * while a text replacement must disappear and leave an error in the analysis state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "../../Support/OffscreenApplication.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace drawnregiontracking {

// Qt needs a QApplication before any widget is constructed, so this has to run before a view is
// made.
void ensureApplication() {
    testsupport::ensureOffscreenApplication<QApplication>("EditorPreviewTests");
}

// Finds no text under any rectangle.
struct NothingToFollow : TimelineRegionAnalyzing {
    // Counts calls to analyzeRegion only, and is raised before the throw so that a failed attempt
    // still shows.
    int calls = 0;
    TimelineRedactionDetection analyzeRegion(const TimelineProject&, const Uuid&,
                                             const TimelineNormalizedRect&, double,
                                             const std::atomic<bool>&) override {
        ++calls;
        throw TimelineRegionAnalysisError("No readable text in the drawn region.");
    }
    TimelineTextReplacementOverlay textReplacementFromAnalysis(const TimelineProject&,
                                                               const TimelineRedactionDetection&,
                                                               const std::string&) override {
        throw TimelineRegionAnalysisError("No readable text in the drawn region.");
    }
};

// A recording of 20 s whose first 5 s were cut: the timeline's 0…15 s show its 5…20 s.
TimelineProject trimmedRecording() {
    // The clip maps timeline time t to recording time t + 5. The playhead at 4 therefore shows
    // second 9, and the two clocks cannot be confused in the checks.
    TimelineProject p;
    p.duration = 15;
    p.outPoint = 15;
    p.sourceDuration = 20;
    p.packageURL = "/projects/Demo.vexelo";
    // Lies inside the package folder, which is why a detection's sourceMedia is expected as the
    // relative path assets/recording.mov.
    p.mediaURL = "/projects/Demo.vexelo/assets/recording.mov";
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    p.backgroundSettings.isEnabled = false;
    p.redactionSettings.isEnabled = true;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.isVisible = true;
    p.tracks = {screen};
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "screen";
    clip.end = 15;
    clip.sourceStart = 5;
    clip.sourceEnd = 20;
    p.trackClips = {clip};
    p.playhead = 4;
    return p;
}

class RecordingNothing final : public PreviewFrameSource {
public:
    // Drops every request, so the canvas gets no frames from this source and the tests depend on
    // geometry alone.
    void request(const TimelineProject&, const PreviewFrameRequest&) override {}
};

struct DrawingFixture {
    DrawingFixture() : store(trimmedRecording()) {
        ensureApplication();
        analysis = std::make_shared<PrivacyRegionAnalysis>(store, engine, executor);
        PreviewCanvasOptions options;
        // The spelled-out return type matters: without it the lambda would return a copy of the
        // state instead of the fixture's own.
        options.state = [this]() -> const TimelineEditorState& { return state; };
        options.setInteractionMode = [this](TimelineInteractionMode m) {
            state.interactionMode = m;
        };
        options.regionAnalysis = analysis.get();
        options.frameSource = std::make_unique<RecordingNothing>();
        view = std::make_unique<PreviewCanvasView>(store, std::move(options));
        view->resize(640, 360);
        view->show();
        view->refresh();
    }
    // Drags from 40 points inside the screen frame's corner, covering 120 by 40. The interaction
    // mode must be set beforehand, as it decides what the drag creates.
    void drawRectangle() {
        const QRectF screen = view->screenFrameRect();
        const QPoint from = (screen.topLeft() + QPointF(40, 40)).toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.get(), from + QPoint(20, 10));
        QTest::mouseMove(view.get(), from + QPoint(120, 40));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + QPoint(120, 40));
    }
    TimelineEditorStore store;
    TimelineEditorState state;
    std::shared_ptr<NothingToFollow> engine = std::make_shared<NothingToFollow>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::shared_ptr<PrivacyRegionAnalysis> analysis;
    // Declared last so that it is destroyed first, while the state and analysis its options point
    // to still exist.
    std::unique_ptr<PreviewCanvasView> view;
};

TEST(DrawnRegionTracking, ARedactionDrawnOverTextThatCannotBeFollowedIsKept) {
    DrawingFixture f;
    f.state.interactionMode = TimelineInteractionMode::drawRedaction;
    f.drawRectangle();
    ASSERT_EQ(f.store.project().redactionDetections.size(), 1u);
    // A copy, so it can be compared with the store's detection after the analysis has run.
    const TimelineRedactionDetection drawn = f.store.project().redactionDetections[0];
    // Its times are the preview's timeline time, and it is bound to the second shown there.
    EXPECT_EQ(drawn.start, 4);
    EXPECT_EQ(drawn.anchorTime, 4);
    EXPECT_EQ(drawn.representativeTime, 4);
    EXPECT_EQ(drawn.samples[0].t, 4);
    EXPECT_EQ(drawn.end, 15);
    EXPECT_EQ(drawn.sourceMedia, "assets/recording.mov");
    ASSERT_TRUE(drawn.sourceRanges);
    // The timeline span 4 to 15 moved by the 5 s cut: 4 + 5 = 9 and 15 + 5 = 20.
    EXPECT_EQ(*drawn.sourceRanges, (std::vector<TimelineSampleTimeRange>{{9, 20}}));
    EXPECT_EQ(drawn.samples[0].sourceTime, 9);

    // Has to be checked before the executor runs, because finishing the analysis clears the mark
    // even on failure.
    EXPECT_TRUE(f.analysis->state().manualRedactionSweepInProgress.contains(drawn.id));
    f.executor->runUntilIdle();
    EXPECT_EQ(f.engine->calls, 1);
    EXPECT_TRUE(f.analysis->state().manualRedactionSweepInProgress.empty());
    ASSERT_EQ(f.store.project().redactionDetections.size(), 1u);
    // Compares the whole value, so a failed analysis may not alter times, samples or source ranges
    // either.
    EXPECT_EQ(f.store.project().redactionDetections[0], drawn);
}

TEST(DrawnRegionTracking, ATextReplacementWithNoTextToFollowIsRemoved) {
    DrawingFixture f;
    f.state.interactionMode = TimelineInteractionMode::drawTextReplacement;
    f.drawRectangle();
    // The overlay is stored as soon as it is drawn, which shows that the later removal comes from
    // the failed analysis.
    ASSERT_EQ(f.store.project().textReplacementOverlays.size(), 1u);
    f.executor->runUntilIdle();
    EXPECT_TRUE(f.store.project().textReplacementOverlays.empty());
    EXPECT_TRUE(f.analysis->state().textReplacementAnalysisError.has_value());
}

}  // namespace drawnregiontracking
}  // namespace vexelo
