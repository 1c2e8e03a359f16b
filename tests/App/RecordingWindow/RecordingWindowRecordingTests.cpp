// One recording through the bus on the real capture engine: a private X server and sound
// server, the lavfi camera, the display listed by the X11 source list.

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <functional>

#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {
namespace recordingwindowrecordingtests {

// Writes nothing unless VEXELO_SCREENSHOTS names a folder, so an ordinary run leaves no files
// behind. With it set to /tmp/shots, the name "recording" gives /tmp/shots/recording.png.
void saveRecordingScreenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("VEXELO_SCREENSHOTS");
    if (!folder.isEmpty()) window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Requests travel over the fixture's bus rather than through button clicks. The engine, the menu
// bar state and the toolbar are then compared, since all three have to agree on recording and
// paused.
TEST(RecordingWindowRecording, AnAgentStartIsHeldPausedAndTheAgentStopGetsThePackage) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    // Declared ahead of the world and the window, so the sound server is destroyed after them and
    // outlives any capture that still uses it.
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    RecordingWindowEnvironment environment = fixture.environment();
    // The engine has to be put into the environment before the move into the window below. From
    // then on the test reaches it through the state.
    environment.captureEngine = std::make_unique<CaptureEngine>(world.environment);
    test::useSourceProvider(
        environment, CaptureSourceProvider::create(std::make_shared<X11CaptureSourcePlatform>(
                         server->display(), std::string{})));
    auto window = std::make_unique<RecordingWindow>(std::move(environment));
    window->show();
    // Borrowed from the window, like the engine and the two buttons below. None of them may be
    // used once the window is reset.
    RecordingWindowState* state = &window->state();
    CaptureEngine& engine = state->captureEngine();
    auto* record = window->findChild<NativeToolbarActionButton*>("record-button");
    auto* pause = window->findChild<NativeToolbarActionButton*>("pause-resume-button");
    ASSERT_TRUE(record && pause);

    // A menu start and an agent start in quick succession make one recording, held paused.
    fixture.bus.postStartRecording(false);
    // Posted without pumping events after the first start, so the second request arrives before
    // the test has waited for any recording. It must neither start a second one nor be lost: its
    // hold still has to apply.
    fixture.bus.postStartRecording(true);
    // The wait returns whether the condition came true in time, so a start that fails runs into
    // the 15 seconds and then prints the state's error message.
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
    // Counts the folder's entries. Exactly one shows that the two starts shared a package instead
    // of making one each.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(packages),
                            std::filesystem::directory_iterator()),
              1);

    fixture.bus.post(VexelRequestName::resumeRecording);
    // No events are pumped between the post and these two checks, so the resume must have reached
    // the engine and the menu bar state by the time the post returns. The button's text is checked
    // after a wait instead.
    EXPECT_FALSE(engine.isPaused());
    EXPECT_FALSE(fixture.menuBarState.isPaused());
    // A condition that stays false turns the wait into a fixed delay that still handles events.
    // Here it gives the resumed recording 1.5 seconds of material before the stop.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(pause->text(), "Pause");
    saveRecordingScreenshot(*window, "recording");

    // Empty until the agent's callback has run, which lets the wait tell "no answer yet" from an
    // answer that reports a failure.
    std::optional<VexelRequestOutcome<std::filesystem::path>> stopped;
    fixture.menuBarState.requestAgentStop([&](auto outcome) { stopped = outcome; });
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return stopped.has_value(); }, std::chrono::seconds(30)));
    // Has to come before value() is read, and stops the test with the request's own error text if
    // the stop failed.
    ASSERT_TRUE(stopped->succeeded()) << vexelRequestErrorMessage(stopped->error);
    const std::filesystem::path package = stopped->value();
    EXPECT_EQ(package.extension(), ".vexelo");
    EXPECT_EQ(package.parent_path(), packages);
    // This overload of file_size throws for a missing file, so an absent movie fails the test just
    // as an empty one does.
    EXPECT_TRUE(std::filesystem::file_size(package / "recording.mov") > 0);
    EXPECT_NO_THROW(
        RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(package)));
    EXPECT_TRUE(fixture.openedProjects.empty()) << "an agent presents its project itself";
    EXPECT_FALSE(engine.isRecording());
    EXPECT_FALSE(fixture.menuBarState.isRecording());
    // The engine and the menu bar state are already checked above. The toolbar gets some event
    // handling first, because its buttons are refreshed from the event loop.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(pause->isVisible());
    EXPECT_EQ(record->text(), "Record");
    // The window goes before the camera is stopped and before the world and the servers are
    // destroyed, so nothing in it outlives what it captures from.
    window.reset();
    world.webcam->stop();
}

}  // namespace recordingwindowrecordingtests
}  // namespace vexelo

namespace vexelo {
namespace recordingwindowsegmenttests {

// Runs the state without a window: the bus starts and stops the recording, and the coordinator
// carries the target in and the finished segment out.
TEST(RecordingWindowRecording, RecordingMoreAddsASegmentToTheTargetPackage) {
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
    test::useSourceProvider(
        environment, CaptureSourceProvider::create(std::make_shared<X11CaptureSourcePlatform>(
                         server->display(), std::string{})));
    auto state = std::make_unique<RecordingWindowState>(std::move(environment));
    CaptureEngine& engine = state->captureEngine();

    // Lies directly in the scratch folder, beside the "Vexelo" folder that new recordings go into.
    // That separation lets the last check prove that no new package was made.
    const auto package =
        std::filesystem::path(fixture.scratch.path().toStdString()) / "Demo.vexelo";
    std::filesystem::create_directories(package);
    // Must be set before the start is posted, because the target is what turns the recording into
    // a segment of this package instead of a package of its own.
    fixture.coordinator.setSegmentTarget(RecordingSegmentTarget{package, "Demo"});
    fixture.bus.postStartRecording(false);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << state->errorMessage().value_or("");
    // The start was posted with false, so unlike the agent's start in the test above it runs at
    // once.
    EXPECT_FALSE(engine.isPaused());
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1200));
    fixture.bus.post(VexelRequestName::stopRecording);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return !engine.isRecording(); }, std::chrono::seconds(30)));
    // The engine may stop recording before the coordinator has been given the segment, hence a
    // second wait. Its result is dropped because the assertion below fails on the same condition
    // and adds the error message.
    test::pumpEventsUntil([&] { return fixture.coordinator.lastCompletedSegment().has_value(); },
                          std::chrono::seconds(5));

    ASSERT_TRUE(fixture.coordinator.lastCompletedSegment()) << state->errorMessage().value_or("");
    const RecordingCompletedSegment segment = *fixture.coordinator.lastCompletedSegment();
    EXPECT_EQ(segment.packageURL, package);
    EXPECT_EQ(segment.mediaURL.parent_path(), package / "assets" / "media");
    // A search backwards from position 0 can match at the very start and nowhere else, so a result
    // of 0 means the name begins with "segment-". Otherwise the result is npos.
    EXPECT_EQ(segment.mediaURL.filename().string().rfind("segment-", 0), 0u);
    // The path is relative to the package and has no leading "./", unlike the main recording's
    // path in the sidecar, which the next test expects as "./recording.mov".
    EXPECT_EQ(segment.relativePath, "assets/media/" + segment.mediaURL.filename().string());
    // The sidecar takes the media file's name without its extension: a file called segment-a.mov
    // would be paired with segment-a.session.json.
    EXPECT_EQ(segment.sidecarURL.filename().string(),
              segment.mediaURL.stem().string() + ".session.json");
    EXPECT_TRUE(std::filesystem::file_size(segment.mediaURL) > 0);
    EXPECT_TRUE(std::filesystem::exists(segment.sidecarURL));
    EXPECT_FALSE(fixture.coordinator.segmentTarget()) << "the target ends with its segment";
    // The open route focuses the project's own window, which takes the segment.
    EXPECT_EQ(fixture.openedProjects, std::vector<std::filesystem::path>{package});
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::path(fixture.scratch.path().toStdString()) / "Vexelo"))
        << "no new package";
    // The engine reference points into the state and is dead after this. As with the window above,
    // the state goes before the camera stops.
    state.reset();
    world.webcam->stop();
}

}  // namespace recordingwindowsegmenttests
}  // namespace vexelo

namespace vexelo {
namespace recordingwindowbuttontests {

namespace fs = std::filesystem;

std::vector<fs::path> packagesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    // Iterating a folder that doesn't exist would throw, so a missing folder counts as one with no
    // packages.
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path());
    // Directory order is unspecified. Sorting lets callers compare the result with a fixed list.
    std::sort(found.begin(), found.end());
    return found;
}

// The user's way: the record button with the camera and the microphone on, pause, resume and
// stop; then a second recording started in the same second.
TEST(RecordingWindowRecording, TheRecordButtonRecordsPausesResumesAndStopsIntoItsOwnPackage) {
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
    // A plain pointer into the world, which therefore has to outlive the window. Declaring the
    // world first ensures that.
    environment.cameraDiscovery = &world.discovery;
    test::useSourceProvider(
        environment, CaptureSourceProvider::create(std::make_shared<X11CaptureSourcePlatform>(
                         server->display(), std::string{})));
    // Both recordings start "in the same second".
    const QDateTime sameSecond(QDate(2026, 5, 6), QTime(7, 8, 9));
    // The package name is built from this clock, so fixing it makes the name predictable and
    // forces the second recording to collide with the first.
    environment.now = [sameSecond] { return sameSecond; };
    TutorialCoordinator& tutorial = *fixture.tutorial;
    auto window = std::make_unique<RecordingWindow>(std::move(environment));
    window->show();
    RecordingWindowState& state = window->state();
    CaptureEngine& engine = state.captureEngine();
    auto* record = window->findChild<NativeToolbarActionButton*>("record-button");
    auto* pause = window->findChild<NativeToolbarActionButton*>("pause-resume-button");
    ASSERT_TRUE(record && pause);

    bool entered = false;
    state.enterRecordingSetup([&](bool) { entered = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return entered; }, std::chrono::seconds(10)));
    // The test has chosen nothing itself: entering the setup must have picked a source by the time
    // its callback runs.
    ASSERT_TRUE(state.selectedSource());
    state.setIncludesWebcamSource(true);
    state.setIncludesMicrophoneSource(true);
    // The two switches may reach the recording configuration later than the calls that set them.
    // Clicking record before both have arrived could start a take without the camera or the
    // microphone.
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] {
            return state.recordingConfig().capturesWebcam &&
                   state.recordingConfig().audioMode == RecordingConfig::AudioInputMode::both;
        },
        std::chrono::seconds(5)));
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_TRUE(record->isEnabled());
    // The tour waits on its record step for a recording to start.
    tutorial.restart();
    // Has to be set before the click, since the start of the recording is what moves the tour from
    // index 3 to 4.
    tutorial.setCurrentStepIndex(3);
    record->click();
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << state.errorMessage().value_or("");
    EXPECT_EQ(tutorial.currentStepIndex(), 4) << "the record step moves on once recording";
    EXPECT_TRUE(fixture.menuBarState.isRecording());
    EXPECT_EQ(state.microphoneLevelStatus(), MicrophoneLevelMonitorStatus::idle())
        << "the recording owns the microphone";
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1200));
    EXPECT_EQ(record->text(), "Stop");
    EXPECT_EQ(pause->text(), "Pause");
    pause->click();
    EXPECT_TRUE(engine.isPaused());
    EXPECT_TRUE(fixture.menuBarState.isPaused());
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(pause->text(), "Resume");
    // The waits while paused add up to 0.3 + 0.7 = 1.0 s, and those while recording to 1.2 + 1.2 =
    // 2.4 s. The limit of 3.0 s checked below lies between 2.4 and the full 3.4, so a duration
    // that counted the pause would fail.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(700));
    pause->click();
    EXPECT_FALSE(engine.isPaused());
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1200));
    record->click();
    // Waits for the opened project rather than for the engine to stop, because the files checked
    // below have to be finished and the opening comes at the end of the stop.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !fixture.openedProjects.empty(); },
                                      std::chrono::seconds(30)))
        << state.errorMessage().value_or("");

    const fs::path folder = fs::path(fixture.scratch.path().toStdString()) / "Vexelo";
    // The fixed clock's 6 May 2026, 07:08:09 becomes 2026-05-06-070809, with zeros kept in front
    // of single digits.
    const fs::path first = folder / "Vexelo-2026-05-06-070809.vexelo";
    EXPECT_EQ(fixture.openedProjects, std::vector<fs::path>{first}) << "the package opens";
    EXPECT_GT(fs::file_size(first / "recording.mov"), 0u);
    // The camera is written to a movie of its own beside the screen recording.
    EXPECT_GT(fs::file_size(first / "webcam.mov"), 0u);
    EXPECT_TRUE(fs::is_directory(first / "assets"));
    const auto sidecar =
        RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(first));
    EXPECT_EQ(sidecar.recordingRelativePath, "./recording.mov");
    // Paused time is not in the movie: about 2.4 s of 3.1 s recorded.
    EXPECT_LT(engine.recordingDuration(), 3.0);
    EXPECT_EQ(engine.droppedVideoFrameCount(), 0);
    EXPECT_FALSE(state.errorMessage());
    // Back on the setup step with the microphone still on, the Mic Check listens again instead
    // of asking for the microphone to be turned on.
    EXPECT_TRUE(state.includesMicrophoneSource());
    EXPECT_TRUE(test::pumpEventsUntil(
        [&] {
            return std::holds_alternative<MicrophoneLevelMonitorStatus::Running>(
                state.microphoneLevelStatus().value);
        },
        std::chrono::seconds(10)))
        << "the Mic Check stays idle after the stop";

    // The second recording of the same second gets its own package; the first movie stays.
    const auto firstMovieSize = fs::file_size(first / "recording.mov");
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    state.selectSource(*state.selectedSource(), SourceSelectionMode::display);
    // Started and stopped through the state this time, not the button, and it must end in the same
    // way: a finished package that is opened.
    state.startRecording();
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << state.errorMessage().value_or("");
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(800));
    state.stopRecording();
    // The list keeps the first recording's entry, so the second is done when it holds two.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return fixture.openedProjects.size() == 2; },
                                      std::chrono::seconds(30)));
    const fs::path second = folder / "Vexelo-2026-05-06-070809 2.vexelo";
    // The numbered package sorts first: after the shared "070809" one name goes on with a space
    // and the other with a dot, and a space has the lower character code.
    EXPECT_EQ(packagesIn(folder), (std::vector<fs::path>{second, first}));
    EXPECT_EQ(fixture.openedProjects.back(), second);
    EXPECT_GT(fs::file_size(second / "recording.mov"), 0u);
    // The size was read before the second start, so a second take written over the first movie
    // would most likely show here.
    EXPECT_EQ(fs::file_size(first / "recording.mov"), firstMovieSize);
    // The window came up on the onboarding's welcome before the recordings.
    EXPECT_EQ(fixture.usageEventNames(),
              (std::vector<std::string>{"onboarding_step_viewed", "recording_started",
                                        "recording_completed", "recording_started",
                                        "recording_completed"}));
    window.reset();
    world.webcam->stop();
}

}  // namespace recordingwindowbuttontests
}  // namespace vexelo

namespace vexelo {
namespace recordingwindownoframetests {

namespace fs = std::filesystem;

// What a folder holds, every level, as paths inside it.
std::vector<std::string> treeOf(const fs::path& folder) {
    // The error code passed to the iterator makes a missing folder give an empty list instead of
    // an exception. The first row below relies on that if the recordings folder itself is gone.
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        found.push_back(entry.path().lexically_relative(folder).string());
    // Plain string order, which the expected lists must follow: "/.recording.lock" comes before
    // "/assets" because a dot sorts before letters.
    std::sort(found.begin(), found.end());
    return found;
}

// A take of a window that shows nothing records no frame, and its stop says so. The package its
// start made goes with it; what someone put into it meanwhile keeps it, and a folder that took its
// name is not the take's to remove.
TEST(RecordingWindowRecording, ATakeThatRecordedNoFrameLeavesOnlyWhatOthersPutInItsPackage) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    test::RecordingWindowFixture fixture;
    // The X server destroys a client's windows when its connection closes, so this connection must
    // stay open for as long as the takes record the window.
    const std::unique_ptr<X11Connection> x = X11Connection::open(server->display());
    ASSERT_TRUE(x);
    // A window only for input is on the screen, but holds no picture to read.
    xcb_connection_t* c = x->connection();
    const xcb_window_t inputOnly = xcb_generate_id(c);
    // Tells a window manager to leave the window alone, so it is mapped directly with the position
    // and size given here.
    const std::uint32_t overrideRedirect = 1;
    // Depth and border width are both 0 because the X protocol rejects an input-only window with
    // any other value.
    xcb_create_window(c, 0, inputOnly, x->screen().root, 100, 100, 640, 400, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    xcb_map_window(c, inputOnly);
    // Requests are buffered, but a reply arrives only after the server has handled everything sent
    // before it. This round trip makes sure the window exists and is mapped before the capture
    // looks for it. The reply is allocated by xcb and has to be freed.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // This test keeps the fixture's source list instead of the X11 one and describes the window by
    // hand. The ID ties the entry to the real window, and the frame repeats the geometry it was
    // created with.
    ShareableWindow nothing;
    nothing.windowID = inputOnly;
    nothing.title = "Nothing";
    nothing.frame = {100, 100, 640, 400};
    nothing.isOnScreen = true;
    nothing.owningApplication = ShareableApplication{};
    nothing.owningApplication->processID = 4242;
    nothing.owningApplication->applicationName = "Nothing";
    nothing.owningApplication->bundleIdentifier = "Nothing";
    fixture.sources->content->windows.push_back(nothing);
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    RecordingWindowEnvironment environment = fixture.environment();
    environment.captureEngine = std::make_unique<CaptureEngine>(world.environment);
    auto state = std::make_unique<RecordingWindowState>(std::move(environment));
    CaptureEngine& engine = state->captureEngine();
    bool setUp = false;
    state->enterRecordingSetup([&](bool) { setUp = true; });
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return setUp && !state->sourceProvider().windows().empty(); },
                              std::chrono::seconds(15)));
    // The wait above also required a non-empty window list, since front() on an empty one is
    // undefined.
    state->selectSource(state->sourceProvider().windows().front(), SourceSelectionMode::window);
    state->setRecordingCountdownEnabled(false);
    // The window counts as recordable although it has no picture, so the failure can't show up
    // before the stop.
    ASSERT_TRUE(state->hasRecordableSource());
    const fs::path recordings = fs::path(fixture.scratch.path().toStdString()) / "Vexelo";

    struct Row {
        const char* name;
        // Done while the take records, to its package.
        std::function<void(const fs::path& package)> meanwhile;
        // What the recordings folder holds after the stop, given the package's name.
        std::function<std::vector<std::string>(const std::string& name)> left;
    };
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the stop looks at the package.
    const auto write = [](const fs::path& file) { std::ofstream(file) << "the user's"; };
    const Row rows[] = {
        {"nothing put in", [](const fs::path&) {},
         [](const std::string&) { return std::vector<std::string>{}; }},
        {"a file of the user's beside its movie's place",
         [&](const fs::path& package) { write(package / "notes.txt"); },
         [](const std::string& name) {
             // The lock file seen during the take is gone, while the assets folder stays although
             // it is empty: one foreign file is enough to keep the package.
             return std::vector<std::string>{name, name + "/assets", name + "/notes.txt"};
         }},
        {"a picture put into its assets",
         [&](const fs::path& package) { write(package / "assets" / "logo.png"); },
         [](const std::string& name) {
             // Here the foreign file lies one level deeper, so checking the package's top level
             // alone would not be enough to notice it.
             return std::vector<std::string>{name, name + "/assets", name + "/assets/logo.png"};
         }},
        {"moved away, and a new folder made in its place",
         [](const fs::path& package) {
             // The take's own folder lives on under another name, and the path the take knows now
             // leads to a folder it didn't make. A removal that went by path alone would delete
             // the wrong one.
             fs::rename(package, package.parent_path() / "Moved.vexelo");
             fs::create_directories(package / "assets");
         },
         [](const std::string& name) {
             // Both folders survive the stop, and neither holds a lock file: the one in the moved
             // folder is gone too.
             return std::vector<std::string>{"Moved.vexelo", "Moved.vexelo/assets", name,
                                             name + "/assets"};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ignored;
        // Clears what the previous row left, such as its notes or Moved.vexelo, so each listing
        // shows one take. State, engine and fixture are shared by all rows, which also tests that
        // a failed take doesn't block the next start.
        fs::remove_all(recordings, ignored);
        bool started = false;
        state->startRecording([&] { started = true; });
        ASSERT_TRUE(test::pumpEventsUntil([&] { return started; }, std::chrono::seconds(15)));
        // The start's callback alone doesn't prove that a recording runs, so the engine is asked
        // as well.
        ASSERT_TRUE(engine.isRecording()) << state->errorMessage().value_or("");
        ASSERT_TRUE(engine.activeOutputURL());
        // Taken from the engine while it records, because the output location is optional and the
        // rows need the package's actual name for their expected lists.
        const fs::path package = recordingPackageURL(*engine.activeOutputURL());
        // During the take the package holds its lock and an empty assets folder, but no
        // recording.mov, as no frame has arrived to be written.
        EXPECT_EQ(treeOf(recordings),
                  (std::vector<std::string>{package.filename().string(),
                                            package.filename().string() + "/.recording.lock",
                                            package.filename().string() + "/assets"}));
        row.meanwhile(package);
        // Frames without pictures come all the while.
        test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(400));
        bool stopped = false;
        // The callback has to run for a stop that fails too, or the wait below would time out.
        state->stopRecording([&] { stopped = true; });
        ASSERT_TRUE(test::pumpEventsUntil([&] { return stopped; }, std::chrono::seconds(30)));
        EXPECT_EQ(state->errorMessage().value_or(""),
                  "Failed to stop recording: No screen frames were recorded.");
        EXPECT_EQ(treeOf(recordings), row.left(package.filename().string()));
        // The list is never cleared between rows, so this also covers the takes before: a take
        // without frames must not open a project.
        EXPECT_TRUE(fixture.openedProjects.empty());
    }
    state.reset();
    world.webcam->stop();
}

}  // namespace recordingwindownoframetests
}  // namespace vexelo
