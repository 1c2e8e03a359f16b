/*
 * Runs a whole TimelineEditorView offscreen with a fake recorder in the place of a capture device,
 * and checks where the voice-over controls sit and how the phase moves through idle, setup,
 * starting and countdown. The fixture resolves a sample package into a store, builds the view over
 * it and waits for the preview's first picture, so that a test has real pixels to sample. Tests
 * click widgets or call voiceOver(), then answer the recorder by hand, answerPrepare before
 * answerBegin, and read back phase, widgets and colours. Test and view share the recorder, so it
 * can still be questioned after the view is gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "../../../Support/OffscreenApplication.h"
#include "../../VoiceOver/VuzFlowBench.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineTransportToolbar.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzOverlayView.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzSetupPopover.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonGroup.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

namespace vexelo {
namespace {

using vuz_flow_bench::FakeVuzRecorder;
using Phase = TimelineVuzPhase::Kind;

// The recorded sample package open in the editor, with a recorder the test answers.
class VoiceOverPlacement : public testing::Test {
protected:
    // Widgets need a QApplication, so it has to exist before the first SetUp builds a view.
    static void SetUpTestSuite() {
        testsupport::ensureOffscreenApplication<QApplication>("EditorShellViewsTests");
    }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        // takeCameraCentre evaluates the layout at this same 0.5; change both together.
        project.playhead = 0.5;
        store = std::make_unique<TimelineEditorStore>(project);
        TimelineEditorViewOptions options;
        // The view gets its own share of the recorder, while the test keeps the handle through
        // which it answers.
        options.vuzRecorder = recorder;
        options.vuzCameras = [] {
            return std::vector<TimelineVuzDeviceOption>{{"cam-a", "Front Camera"}};
        };
        view = std::make_unique<TimelineEditorView>(*store, std::move(options));
        view->resize(1400, 900);
        view->show();
        preview = static_cast<PreviewCanvasView*>(view->previewPane());
        // A fatal failure here makes gtest skip the test body, so no test samples a preview
        // without a picture.
        ASSERT_TRUE(waitForPicture());
    }

    // The view goes first, while the store it refers to is still alive. A test that has already
    // closed its view leaves null here, and resetting that does nothing.
    void TearDown() override { view.reset(); }

    // The spy is connected before the first look at the picture, so a signal in between is not
    // lost. Each wait runs the event loop for at most 500 ms and the picture is then checked
    // again; the deadline is tested only between waits, so giving up can take about 20.5 seconds.
    bool waitForPicture() const {
        QSignalSpy shown(preview, &PreviewCanvasView::pictureShown);
        QElapsedTimer timer;
        timer.start();
        while (preview->picture().isNull()) {
            if (timer.elapsed() > 20000) return false;
            shown.wait(500);
        }
        return true;
    }

    // The centre of where a voice-over's camera shows, in the preview's coordinates.
    QPoint takeCameraCentre() const {
        TimelineTrackClip take;
        take.trackID = "vuz_webcam";
        const QRectF canvas = preview->canvasRect();
        const CanvasRect up = WebcamCompositeState::evaluate(store->project(), take, 0.5)
                                  .pipFrame(canvas.width(), canvas.height());
        // The frame's y counts up from the canvas's bottom edge while the widget's counts down,
        // hence the flip. With a canvas top of 0 and height 400, a frame at y 20 and 100 high has
        // its centre at 400 - 20 - 50 = 330.
        return QPointF(canvas.left() + up.x + up.width / 2,
                       canvas.top() + canvas.height() - up.y - up.height / 2)
            .toPoint();
    }

    // Each call renders the widget anew, so the colour is the current one. The point indexes image
    // pixels, which match widget coordinates at a device pixel ratio of 1.
    QColor shownAt(QPoint point) const { return preview->grab().toImage().pixelColor(point); }

    importtest::PackageFixture package;
    std::shared_ptr<FakeVuzRecorder> recorder = std::make_shared<FakeVuzRecorder>();
    // Declared before the view, so that it is also destroyed after it.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    // Owned by the view; it dangles as soon as a test resets the view.
    PreviewCanvasView* preview = nullptr;
};

TEST_F(VoiceOverPlacement, RecordButtonSitsInTheTimeGroupAfterTheTransport) {
    auto* toolbar = static_cast<TimelineTransportToolbar*>(view->timelineToolbarRow());
    QWidget* button = view->vuzRecordButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->size(), QSize(48, TimelineTransportToolbar::controlHeight));
    // Mapping into the toolbar makes widgets with different parents comparable. The position is
    // read at each call, so the checks after playback see the new layout.
    const auto left = [&](const QWidget* w) { return w->mapTo(toolbar, QPoint(0, 0)).x(); };
    EXPECT_GT(left(button), left(toolbar->transportButtons()));
    EXPECT_LT(left(button), left(toolbar->lengthField()));
    // The transport's rebuild when playback starts keeps it in its place.
    view->playback().controller().togglePlayback();
    QCoreApplication::processEvents();
    view->playback().controller().pausePlayback();
    QCoreApplication::processEvents();
    EXPECT_GT(left(button), left(toolbar->transportButtons()));
    EXPECT_LT(left(button), left(toolbar->lengthField()));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(view->voiceOver().phase().kind, Phase::setup);
    ASSERT_TRUE(view->vuzSetupPopover());
    EXPECT_TRUE(view->vuzSetupPopover()->isVisible());
    EXPECT_EQ(view->vuzSetupPopover()->accessibleName(), "Record Voice-over");
    // Hiding the popover is enough to leave the setup; no cancel is called.
    view->vuzSetupPopover()->hide();
    EXPECT_EQ(view->voiceOver().phase().kind, Phase::idle);
}

TEST_F(VoiceOverPlacement, AnEmptyAudioOrWebcamLaneOffersAVoiceOverInCameraMode) {
    auto* canvas = static_cast<TimelineCanvasView*>(view->timelineCanvas());
    std::vector<std::string> empty, filled;
    for (const TimelineTrack& track : store->project().tracks) {
        if (track.kind != TimelineTrackKind::audio && track.kind != TimelineTrackKind::webcam)
            continue;
        const bool hasClips =
            std::any_of(store->project().trackClips.begin(), store->project().trackClips.end(),
                        [&](const TimelineTrackClip& c) { return c.trackID == track.id; });
        (hasClips ? filled : empty).push_back(track.id);
    }
    // Guards the front() below, which needs at least one lane without clips.
    ASSERT_FALSE(empty.empty());
    for (const std::string& id : filled) EXPECT_FALSE(canvas->addVoiceoverButton(id)) << id;
    QPushButton* button = canvas->addVoiceoverButton(empty.front());
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Add voiceover / webcam");
    // Audio only is chosen first, so the camera mode expected at the end can only come from the
    // click.
    view->voiceOver().selectVuzMode(TimelineVuzModeOption::audioOnly);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(view->voiceOver().phase().kind, Phase::setup);
    EXPECT_EQ(view->voiceOver().session().vuzMode, VuzCaptureMode::audioAndWebcam);
}

TEST_F(VoiceOverPlacement, TheLiveCameraShowsInThePictureInPictureWhileCountingDown) {
    VuzCaptureController& flowRecorder = *recorder;
    view->voiceOver().handleVuzRecordButton();
    view->voiceOver().startVuzRecording();
    ASSERT_EQ(view->voiceOver().phase().kind, Phase::starting);
    VuzPreviewImage frame;
    frame.width = 64;
    frame.height = 48;
    // Rows are packed without padding: 64 pixels of 4 bytes make 256 bytes, and 48 rows fill the
    // 12288 bytes allocated below.
    frame.bytesPerRow = 64 * 4;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(64 * 48 * 4);
    for (std::size_t i = 0; i < pixels->size(); i += 4) {
        (*pixels)[i] = 0;        // B
        (*pixels)[i + 1] = 0;    // G
        (*pixels)[i + 2] = 255;  // R
        (*pixels)[i + 3] = 255;
    }
    frame.pixels = pixels;
    flowRecorder.onPreviewImage(frame);
    // Computed once and sampled in three phases, so only what is drawn there can change the
    // colour.
    const QPoint centre = takeCameraCentre();
    // Not while the recorder is prepared.
    EXPECT_NE(shownAt(centre), QColor(255, 0, 0));

    // Still the frame delivered earlier: no new one is sent, so the countdown has to show the one
    // kept from the preparation.
    recorder->answerPrepare();
    recorder->answerBegin();
    ASSERT_EQ(view->voiceOver().phase().kind, Phase::countdown);
    EXPECT_EQ(shownAt(centre), QColor(255, 0, 0));
    // Through the scrim of the countdown, the frame itself is what lies under it.
    view->voiceOver().cancelVuzRecording();
    EXPECT_NE(shownAt(centre), QColor(255, 0, 0));
}

TEST_F(VoiceOverPlacement, AFailedPreparationReopensTheSetupWithItsMessage) {
    view->voiceOver().handleVuzRecordButton();
    auto* popover = static_cast<VuzSetupPopover*>(view->vuzSetupPopover());
    QTest::mouseClick(popover->startButton(), Qt::LeftButton);
    EXPECT_FALSE(popover->isVisible());
    auto* overlay = static_cast<VuzOverlayView*>(view->vuzOverlay());
    EXPECT_TRUE(overlay->preparingCard()->isVisible());
    // The error travels as an exception_ptr in the answer, and its text is expected in the
    // reopened popover.
    recorder->answerPrepare(std::make_exception_ptr(VuzCaptureError::noMicrophone()));
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->errorLabel()->text(), "No microphone is available on this computer.");
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_EQ(view->vuzRecordButton()->accessibleName(), "Record dub");
}

TEST_F(VoiceOverPlacement, ClosingTheEditorWithTheSetupOpenOrATakeRunning) {
    view->voiceOver().handleVuzRecordButton();
    // The popover pointer is tested first, so a missing popover fails the assertion instead of
    // being dereferenced.
    ASSERT_TRUE(view->vuzSetupPopover() && view->vuzSetupPopover()->isVisible());
    view.reset();

    // A second editor takes over the same store and recorder, so the first one must have let go of
    // both.
    TimelineEditorViewOptions options;
    options.vuzRecorder = recorder;
    view = std::make_unique<TimelineEditorView>(*store, std::move(options));
    view->show();
    view->voiceOver().handleVuzRecordButton();
    view->voiceOver().startVuzRecording();
    recorder->answerPrepare();
    recorder->answerBegin();
    ASSERT_EQ(view->voiceOver().phase().kind, Phase::countdown);
    view.reset();
    // The recorder stops writing and its callbacks find no editor.
    EXPECT_EQ(recorder->cancels, 1);
    // An empty callback shows that the closed view left no handler behind for a late status to
    // call.
    EXPECT_FALSE(recorder->onStatusChange);
}

}  // namespace
}  // namespace vexelo
