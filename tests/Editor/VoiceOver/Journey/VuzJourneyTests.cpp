#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "../../Window/EditorWindowTestSupport.h"
#include "PulseAudioServer.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/VoiceOver/TimelineVuzFlow.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzLevelMeter.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzOverlayView.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzSetupPopover.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using namespace editorwindowtest;
using Phase = TimelineVuzPhase::Kind;

// With VEXELO_UI_SHOT_FOLDER set, the screen (or the window, offscreen) at each step.
void shoot(QWidget& window, const char* name) {
    const QString folder = qEnvironmentVariable("VEXELO_UI_SHOT_FOLDER");
    if (folder.isEmpty()) return;
    QCoreApplication::processEvents();
    QImage shot;
    if (QGuiApplication::platformName() == "xcb")
        shot = window.screen()->grabWindow(0).toImage();
    else
        shot = window.grab().toImage();
    shot.save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
}

TEST(VuzJourney, RecordANarrationAndKeepItAsAVoiceOverClip) {
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "pulseaudio is not installed";
    // Started before the audio engine is made, which reads PULSE_SERVER when it first connects;
    // it outlives every engine, ended by the kernel only once the process has gone.
    test::PulseAudioServer* const server = test::PulseAudioServer::startUntilExit();
    ASSERT_TRUE(server);
    ensureApplication();
    // The preview's sound output is closed before the process ends, as the application's own end
    // closes it: left feeding, its thread used the audio engine after exit had torn it down. The
    // server is held still first, once the engine's threads have read all it said. Qt's audio
    // engine (6.4) disconnects at exit without the lock its own thread dispatches under, and a
    // closed output makes the server tell that thread of the sink's change: arriving as the
    // engine went, that news aborted the program about once in 25 runs. Held, the server sends
    // nothing more, through the process's end.
    struct SoundOutputClosed {
        test::PulseAudioServer* server;
        ~SoundOutputClosed() {
            EXPECT_TRUE(server->hold()) << "the sound server's last words were never read";
            PreviewAudioOutput::shared().shutDown();
        }
    } soundOutputClosed{server};
    TemporaryFolder folder;
    Harness harness(folder.path);
    const fs::path package = makePackage(folder.path);
    RecordingCoordinator coordinator;
    EditorWindowEnvironment environment = harness.environment();
    environment.recordingCoordinator = &coordinator;
    auto window = std::make_unique<EditorWindowView>(EditorWindowRoute{package.string()},
                                                     std::move(environment));
    window->resize(1500, 980);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* editor = dynamic_cast<TimelineEditorView*>(window->editorView());
    ASSERT_NE(editor, nullptr);
    TimelineVuzFlow& flow = editor->voiceOver();
    const TimelineEditorStore& store = editor->store();
    const double duration = store.project().duration;
    ASSERT_GE(duration, 1.9);

    // The record button in the transport row opens the setup.
    QWidget* button = editor->vuzRecordButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), "Record dub");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(flow.phase().kind, Phase::setup);
    auto* popover = dynamic_cast<VuzSetupPopover*>(editor->vuzSetupPopover());
    ASSERT_TRUE(popover);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }, 2000));
    // Above the button, its arrow on the button's top edge.
    EXPECT_EQ(popover->geometry().bottom() + 1, button->mapToGlobal(QPoint(0, 0)).y());
    // The server's sine source is the one microphone (its sink's monitor is not one).
    ASSERT_EQ(popover->microphonePicker()->count(), 2);
    QTest::mouseClick(popover->modeButton(0), Qt::LeftButton);
    ASSERT_EQ(flow.session().vuzMode, VuzCaptureMode::audioOnly);
    popover->microphonePicker()->setCurrentIndex(1);
    shoot(*window, "vuz-1-setup");

    QTest::mouseClick(popover->startButton(), Qt::LeftButton);
    EXPECT_FALSE(popover->isVisible());
    auto* overlay = dynamic_cast<VuzOverlayView*>(editor->vuzOverlay());
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.phase().kind == Phase::countdown; }, 10000))
        << flow.session().vuzErrorMessage.value_or("");
    EXPECT_EQ(button->accessibleName(), "Cancel dub recording");
    EXPECT_TRUE(overlay->countdownCard()->isVisible());
    EXPECT_EQ(overlay->geometry(), editor->previewPane()->geometry());
    shoot(*window, "vuz-2-countdown");
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.phase().kind == Phase::recording; }, 6000))
        << flow.session().vuzErrorMessage.value_or("");
    EXPECT_TRUE(editor->state().isPlaying);
    EXPECT_TRUE(overlay->recordingHUD()->isVisible());
    EXPECT_EQ(button->accessibleName(), "Stop dub recording");
    const double start = flow.session().vuzStartPlayhead;
    // Written from before the countdown: its three seconds are skipped.
    EXPECT_NEAR(flow.session().vuzReviewSourceStart, 3.0, 0.5);
    // The sine reaches the meter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->levelMeter()->level() > 0.3f; }, 3000));
    const double stopAt = std::min(duration - 0.3, start + 1.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.project().playhead >= stopAt; }, 8000));
    shoot(*window, "vuz-3-recording");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.phase().kind != Phase::recording; }, 10000));
    ASSERT_EQ(flow.phase().kind, Phase::review) << flow.session().vuzErrorMessage.value_or("");
    ASSERT_TRUE(flow.reviewTake());
    const TimelineVuzReviewTake take = *flow.reviewTake();
    EXPECT_NEAR(take.start, start, 1e-9);
    EXPECT_GE(take.duration, 1.0);
    EXPECT_DOUBLE_EQ(store.project().playhead, start);
    EXPECT_TRUE(overlay->reviewPanel()->isVisible());
    EXPECT_EQ(overlay->reviewLine()->text().toStdString(), vuzReviewLine(take));
    EXPECT_EQ(take.mediaRelativePath.substr(0, 11), "assets/vuz-");
    shoot(*window, "vuz-4-review");

    QTest::mouseClick(overlay->addButton(), Qt::LeftButton);
    EXPECT_EQ(flow.phase().kind, Phase::idle);
    EXPECT_TRUE(overlay->isHidden());
    std::optional<TimelineTrackClip> clip;
    for (const TimelineTrackClip& c : store.project().trackClips)
        if (c.trackID == "vuz_audio") clip = c;
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->mediaRelativePath, take.mediaRelativePath);
    EXPECT_NEAR(clip->start, take.start, 1e-6);
    EXPECT_NEAR(clip->end - clip->start, take.duration, 1e-6);
    EXPECT_NEAR(clip->sourceStart, take.sourceStart, 1e-6);
    // The movie is in the package and holds the narration.
    const fs::path movie = package / take.mediaRelativePath;
    ASSERT_TRUE(fs::is_regular_file(movie));
    const MediaFileInfo info = probeMediaFile(movie);
    EXPECT_EQ(info.audioStreamCount, 1u);
    EXPECT_TRUE(info.videoStreams.empty());
    ASSERT_TRUE(info.duration);
    EXPECT_GE(*info.duration + 0.05, take.sourceStart + take.duration);
    shoot(*window, "vuz-5-added");

    window->controller().discardAndCloseProject();
}

}  // namespace
}  // namespace vexelo
