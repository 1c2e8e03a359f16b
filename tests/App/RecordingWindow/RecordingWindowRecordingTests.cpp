// One recording through the bus on the real capture engine: a private X server and sound
// server, the lavfi camera, the display listed by the X11 source list.

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QToolBar>

#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo {
namespace recordingwindowrecordingtests {

void saveRecordingScreenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("VEXELO_SCREENSHOTS");
    if (!folder.isEmpty()) window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

TEST(RecordingWindowRecording, AnAgentStartIsHeldPausedAndTheAgentStopGetsThePackage) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    RecordingWindowEnvironment environment = fixture.environment();
    environment.captureEngine = std::make_unique<CaptureEngine>(world.environment);
    environment.sourceProvider = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(server->display(), std::string{}));
    std::weak_ptr<CaptureSourceProvider> provider = environment.sourceProvider;
    environment.contentFilter = [provider](CaptureSourceType source) {
        auto strong = provider.lock();
        return strong ? strong->contentFilter(source) : std::nullopt;
    };
    auto window = std::make_unique<RecordingWindow>(std::move(environment));
    window->show();
    RecordingWindowState* state = &window->state();
    CaptureEngine& engine = state->captureEngine();
    auto* record = window->findChild<NativeToolbarActionButton*>("record-button");
    auto* pause = window->findChild<NativeToolbarActionButton*>("pause-resume-button");
    ASSERT_TRUE(record && pause);

    // A menu start and an agent start in quick succession make one recording, held paused.
    fixture.bus.postStartRecording(false);
    fixture.bus.postStartRecording(true);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << state->errorMessage().value_or("");
    EXPECT_TRUE(engine.isPaused()) << "the agent's start holds the recording from its first frame";
    EXPECT_TRUE(fixture.menuBarState.isRecording());
    EXPECT_TRUE(fixture.menuBarState.isPaused());
    // A recording shows the setup screen with Stop and Resume, whatever the stored step.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(window->screens()->currentWidget()->objectName(), "setup-screen");
    EXPECT_TRUE(window->toolbar()->isVisible());
    EXPECT_EQ(record->text(), "Stop");
    EXPECT_TRUE(record->isEnabled());
    EXPECT_TRUE(pause->isVisible());
    EXPECT_EQ(pause->text(), "Resume");
    saveRecordingScreenshot(*window, "recording-paused");
    const auto packages = std::filesystem::path(fixture.scratch.path().toStdString()) / "Vexelo";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(packages),
                            std::filesystem::directory_iterator()),
              1);

    fixture.bus.post(VexelRequestName::resumeRecording);
    EXPECT_FALSE(engine.isPaused());
    EXPECT_FALSE(fixture.menuBarState.isPaused());
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(pause->text(), "Pause");
    saveRecordingScreenshot(*window, "recording");

    std::optional<VexelRequestOutcome<std::filesystem::path>> stopped;
    fixture.menuBarState.requestAgentStop([&](auto outcome) { stopped = outcome; });
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return stopped.has_value(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(stopped->succeeded()) << vexelRequestErrorMessage(stopped->error);
    const std::filesystem::path package = stopped->value();
    EXPECT_EQ(package.extension(), ".vexelo");
    EXPECT_EQ(package.parent_path(), packages);
    EXPECT_TRUE(std::filesystem::file_size(package / "assets" / "recording.mov") > 0);
    EXPECT_NO_THROW(
        RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(package)));
    EXPECT_TRUE(fixture.openedProjects.empty()) << "an agent presents its project itself";
    EXPECT_FALSE(engine.isRecording());
    EXPECT_FALSE(fixture.menuBarState.isRecording());
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(pause->isVisible());
    EXPECT_EQ(record->text(), "Record");
    window.reset();
    world.webcam->stop();
}

}  // namespace recordingwindowrecordingtests
}  // namespace vexelo
