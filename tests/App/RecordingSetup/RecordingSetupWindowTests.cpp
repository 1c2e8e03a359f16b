// The setup screen on the recording window: the live preview of a real display on a private X
// server, the dashboard of a recording, and the countdown's refusal of a second start.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "CaptureEngineTestSupport.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingSetup/Views/PermissionBanners.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingCountdownOverlay.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingDashboard.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingPreviewCard.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingSetupColumn.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {
namespace recordingsetupwindowsupport {

// Writes a picture only when VEXELO_SCREENSHOTS names a folder, so an ordinary run leaves no
// files. The result of the save is not checked: a folder that can't be written to fails no test.
void saveScreenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("VEXELO_SCREENSHOTS");
    if (!folder.isEmpty()) window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Keeps Qt's events running while it waits, which queued callbacks and timers need to make
// progress. With a condition that is always false it becomes a fixed wait of `timeout`, and its
// result then means nothing.
bool pump(const std::function<bool()>& done,
          std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return test::pumpEventsUntil(done, timeout);
}

}  // namespace recordingsetupwindowsupport

namespace recordingsetupwindowtests {

using recordingsetupwindowsupport::pump;
using recordingsetupwindowsupport::saveScreenshot;

// A 1920 x 1080 screen whose left half is one red window, so a picture of it can be told.
struct RedHalfScreen {
    // A failed step returns early and leaves `server` or `x` null, so a test has to check both
    // before using the screen.
    RedHalfScreen() {
        server = test::XvfbServer::start(1920, 1080);
        if (!server) return;
        x = X11Connection::open(server->display());
        if (!x) return;
        xcb_connection_t* c = x->connection();
        window = xcb_generate_id(c);
        // The values follow the order of the mask's bits, background pixel first and
        // override-redirect second. The second keeps a window manager from moving or framing the
        // window.
        const std::uint32_t values[] = {0xff0000, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x->root(), 0, 0, 960, 1080, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
        // Waiting for a reply sends the buffered requests and proves that the server has handled
        // the create and the map before it. The reply is allocated by xcb and belongs to the
        // caller, hence the free.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    // Declared before the connection, so that it is destroyed after it: the connection closes
    // while its server still runs.
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<X11Connection> x;
    xcb_window_t window = 0;
};

// One window and one engine go through every stage in turn: preview, quick reselection, camera
// overlay, recording, pause, stop and preview again. Each stage starts from the state the last one
// left, so their order matters.
TEST(RecordingSetupWindow, ThePreviewShowsTheDisplayScaledTo1280WideAndTheDashboardCounts) {
    test::recordingWindowApplication();
    if (!test::XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    RedHalfScreen screen;
    ASSERT_TRUE(screen.server && screen.x);
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(screen.server->display(), runLoop, qtCaptureMainQueue());
    RecordingWindowEnvironment environment = fixture.environment();
    // The engine and the source provider below both get the private server's display, so the
    // source that is listed and the picture that is captured come from the same screen.
    environment.captureEngine = std::make_unique<CaptureEngine>(world.environment);
    test::useSourceProvider(
        environment, CaptureSourceProvider::create(std::make_shared<X11CaptureSourcePlatform>(
                         screen.server->display(), std::string{})));
    // Held by pointer so that the end of the test can destroy it at a chosen moment, before the
    // camera is stopped.
    auto window = std::make_unique<RecordingWindow>(std::move(environment));
    window->show();
    RecordingWindowState& state = window->state();
    CaptureEngine& engine = state.captureEngine();
    // High Quality runs the preview at 60 frames a second.
    fixture.policy->setSelectedMode(PerformanceMode::highQuality);
    bool entered = false;
    // The callback's own result is ignored; the selected source asserted below is what shows that
    // entering worked.
    state.enterRecordingSetup([&](bool) { entered = true; });
    ASSERT_TRUE(pump([&] { return entered; }));
    ASSERT_TRUE(state.selectedSource());

    auto* column = window->findChild<RecordingSetupColumn*>("setup-column");
    ASSERT_TRUE(column);
    RecordingPreviewCard* card = column->previewCard();
    ASSERT_TRUE(pump([&] { return card->showsLiveFrame(); }));
    const auto frame = engine.previewPixelBuffer();
    ASSERT_TRUE(frame);
    // The width is capped at 1280 and the height keeps the proportion: 1080 x 1280 / 1920 = 720.
    // The content rectangle below stays in the screen's own 1920 x 1080.
    EXPECT_EQ(frame->width(), 1280);
    EXPECT_EQ(frame->height(), 720);
    EXPECT_EQ(state.selectedSourceContentRect(), (CaptureSourceRect{0, 0, 1920, 1080}));
    // The count so far is the baseline, since a single live frame would not show that the stream
    // goes on running.
    const auto delivered = engine.deliveredPreviewFrameCount();
    EXPECT_TRUE(pump([&] { return engine.deliveredPreviewFrameCount() >= delivered + 10; }))
        << "frames keep coming";
    // The picture is the screen: red on the left, not red on the right.
    const QImage& drawn = card->screenDrawable();
    ASSERT_FALSE(drawn.isNull());
    // The samples lie well away from the red window's edge at half the width. In a picture 1280
    // wide they are x = 320 and x = 960, with the edge at 640. The limits are loose, so small
    // colour changes don't matter.
    const QColor left = drawn.pixelColor(drawn.width() / 4, drawn.height() / 2);
    const QColor right = drawn.pixelColor(drawn.width() * 3 / 4, drawn.height() / 2);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 60);
    EXPECT_LT(right.red(), 200);
    // Starts and stops that overlap, as quick changes of the selection make them, end with the
    // preview of the source chosen last.
    const CaptureSourceItem shown = *state.selectedSource();
    // No events are pumped between the rounds, so work queued by one round can still be pending
    // when the next begins. The source was copied beforehand because each round clears the
    // selection.
    for (int i = 0; i < 8; ++i) {
        state.setSelectedSource(std::nullopt);
        state.setSelectedSource(shown);
    }
    ASSERT_TRUE(pump([&] { return engine.previewStream() != nullptr; }));
    // Counted from the restarted stream, so frames of the earlier one can't satisfy the check.
    const auto again = engine.deliveredPreviewFrameCount();
    EXPECT_TRUE(pump([&] { return engine.deliveredPreviewFrameCount() >= again + 5; }));
    // Tiles share one object name and are told apart by position, so reordering them breaks this
    // lookup. The tile gives the source's size, not the 1280 x 720 of the preview.
    const auto* frameTile = column->findChildren<QLabel*>("setup-tile-value").at(1);
    EXPECT_EQ(frameTile->text(), QString::fromUtf8("1920 \u00D7 1080 px"));
    saveScreenshot(*window, "setup-preview");

    // The camera's overlay sits in its corner of the picture and follows a drag, inside it.
    state.setIncludesWebcamSource(true);
    ASSERT_TRUE(pump([&] { return card->webcamOverlayRect().has_value(); }))
        << state.errorMessage().value_or("no camera frame");
    const QRectF corner = *card->webcamOverlayRect();
    // Before any drag the overlay's right edge meets the right edge of the picture, which need not
    // be the edge of the card.
    EXPECT_NEAR(corner.right(),
                card->geometry().contentRect().x + card->geometry().contentRect().width, 0.01);
    // Events go straight to the card and are handled before the call returns, so no pumping is
    // needed between the steps of a drag.
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, card->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(card, &event);
    };
    mouse(QEvent::MouseButtonPress, corner.center(), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(250, 140), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(-100, -100), Qt::LeftButton);
    // Qt's `buttons` holds what is still down after the event, so the release names the left
    // button but passes none as held.
    mouse(QEvent::MouseButtonRelease, QPointF(-100, -100), Qt::NoButton);
    const RecordingConfig placed = state.recordingConfig();
    ASSERT_TRUE(placed.webcamPositionX && placed.webcamPositionY);
    const double s = card->geometry().webcamOverlaySize();
    // The stored position is the overlay's centre as a fraction of the picture's width, so the
    // leftmost allowed value is half the overlay. An overlay of 100 in a picture 400 wide would
    // give 50 / 400 = 0.125.
    EXPECT_NEAR(*placed.webcamPositionX, s / 2 / card->geometry().contentRect().width, 1e-9)
        << "dragged beyond the picture, the overlay stays in it";
    EXPECT_NEAR(card->webcamOverlayRect()->left(), card->geometry().contentRect().x, 0.01);
    saveScreenshot(*window, "setup-webcam");
    state.setIncludesWebcamSource(false);

    // A recording without audio: the dashboard replaces the setup and counts.
    state.setIncludesSystemAudioSource(false);
    state.startRecording();
    ASSERT_TRUE(pump([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << state.errorMessage().value_or("");
    EXPECT_EQ(engine.previewStream(), nullptr) << "no setup preview while recording";
    auto* dashboard = window->findChild<RecordingDashboard*>("recording-dashboard");
    ASSERT_TRUE(dashboard);
    // Past a second the timer can't still read zero. The short wait after it gives the labels time
    // to catch up with the engine.
    ASSERT_TRUE(pump([&] { return engine.recordingDuration() > 1.2; }));
    pump([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_EQ(dashboard->statusLabel()->text(), "Recording");
    EXPECT_NE(dashboard->timerLabel()->text(), "00:00.0");
    const auto stats = dashboard->findChildren<QLabel*>("capture-stat-value");
    // The size is asserted before the labels are read by index: 0 is the frame count and 2 the
    // frame rate. The rate is the recording's 30, although the preview ran at 60.
    ASSERT_EQ(stats.size(), 5);
    EXPECT_TRUE(stats[0]->text().endsWith(" frames"));
    EXPECT_NE(stats[0]->text(), "0 frames");
    EXPECT_EQ(stats[2]->text(), "30 fps");
    saveScreenshot(*window, "recording-dashboard");
    state.pauseOrResumeRecording();
    pump([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(dashboard->statusLabel()->text(), "Paused");

    bool stopped = false;
    // Called while the recording is paused, so this also covers a stop without a resume.
    // Completion comes later through the callback.
    state.stopRecording([&] { stopped = true; });
    ASSERT_TRUE(pump([&] { return stopped; }, std::chrono::seconds(30)));
    EXPECT_FALSE(engine.isRecording());
    EXPECT_EQ(fixture.openedProjects.size(), 1u);
    // After the recording the preview stays off until a source is chosen again.
    pump([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(engine.previewStream(), nullptr);
    // The source is still selected after the recording; choosing the same one again is enough to
    // bring the preview back.
    state.selectSource(*state.selectedSource(), SourceSelectionMode::display);
    EXPECT_TRUE(pump([&] { return engine.previewPixelBuffer() != nullptr; }));
    // The engine went into the window with the environment, so both end here, ahead of the camera
    // and the world they use. `state` and `engine` must not be touched after this.
    window.reset();
    world.webcam->stop();
}

// The test holds the countdown's steps in a list and runs them by hand, so no real second passes
// and the second start is sure to fall inside the countdown.
TEST(RecordingSetupWindow, ASecondStartWhileTheCountdownWaitsIsRefused) {
    test::RecordingWindowFixture fixture;
    RecordingWindowEnvironment environment = fixture.environment();
    // The countdown's seconds wait for the test; work for the next turn runs as it would.
    std::vector<std::function<void()>> waiting;
    // The lambda keeps a reference to `waiting`, which is declared before the window and so
    // outlives it.
    environment.schedule = [&](int milliseconds, std::function<void()> work) {
        if (milliseconds == 0)
            QTimer::singleShot(0, std::move(work));
        else
            waiting.push_back(std::move(work));
    };
    RecordingWindow window(std::move(environment));
    window.show();
    RecordingWindowState& state = window.state();
    state.setStartStep(ContentStartStep::recordingSetup);
    state.setRecordingCountdownEnabled(true);
    auto* record = window.findChild<NativeToolbarActionButton*>("record-button");
    ASSERT_TRUE(record);
    // Cleared first so that the disabled button is seen whatever was selected before.
    state.setSelectedSource(std::nullopt);
    EXPECT_FALSE(record->isEnabled()) << "no source";
    EXPECT_EQ(record->text(), "Record");
    state.selectSource({CaptureSourceType::display(1), "Screen", {0, 0, 1280, 800}},
                       SourceSelectionMode::display);
    ASSERT_TRUE(state.hasRecordableSource());
    EXPECT_TRUE(record->isEnabled());
    auto* overlay = window.findChild<RecordingCountdownOverlay*>("recording-countdown");
    ASSERT_TRUE(overlay);
    state.startRecording();
    // The countdown does not have to appear within the call to start, so its first value is waited
    // for.
    ASSERT_TRUE(pump([&] { return state.recordingCountdownValue() == 3; }))
        << state.errorMessage().value_or("");
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->value(), 3);
    // Past the layer's fade-in; the countdown itself waits for the test.
    pump([] { return false; }, std::chrono::milliseconds(250));
    saveScreenshot(window, "countdown");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_FALSE(record->isEnabled()) << "the record key waits for the countdown";

    bool secondDone = false;
    state.startRecording([&] { secondDone = true; });
    // Checked without pumping events, so the completion has to run inside the call itself.
    EXPECT_TRUE(secondDone) << "the second start returns at once";
    EXPECT_EQ(waiting.size(), 1u) << "and starts no countdown of its own";
    EXPECT_EQ(state.recordingCountdownValue(), 3);

    // Each step queues the next, so the list goes from one entry to none and back to one. The work
    // is moved out before it runs because it adds to the same list. The value goes from 3 to 2 to
    // 1.
    for (int expected : {2, 1}) {
        auto next = std::move(waiting.front());
        waiting.erase(waiting.begin());
        next();
        EXPECT_EQ(state.recordingCountdownValue(), expected);
        EXPECT_EQ(overlay->value(), expected);
        EXPECT_EQ(waiting.size(), 1u);
    }
    auto last = std::move(waiting.front());
    waiting.erase(waiting.begin());
    // The third step ends the countdown: the value becomes empty rather than 0, and the overlay
    // goes with it.
    last();
    EXPECT_FALSE(state.recordingCountdownValue());
    EXPECT_FALSE(overlay->isVisible());
    // The one start goes on to the engine and ends there.
    EXPECT_TRUE(pump([&] { return !state.isStartingRecording(); }));
    // Either outcome of the start is accepted here. A recording that did begin is stopped before
    // the window is destroyed.
    if (state.captureEngine().isRecording()) {
        bool stopped = false;
        state.stopRecording([&] { stopped = true; });
        pump([&] { return stopped; });
    }
}

}  // namespace recordingsetupwindowtests
}  // namespace vexelo

namespace vexelo {
namespace recordingsetupbannertests {

using recordingsetupwindowsupport::pump;
using recordingsetupwindowsupport::saveScreenshot;

// Everything granted but Input Monitoring, which the user refused.
class NoInputMonitoringPlatform final : public PermissionPlatform {
public:
    bool preflightScreenCaptureAccess() override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    int captureAuthorizationStatus(CaptureMediaType) override { return 3; }
    bool requestCaptureAccess(CaptureMediaType) override { return true; }
    // Both the check and the request below refuse, so asking again can't turn the refusal into a
    // grant.
    int checkListenEventAccess() override { return listenAccessDenied; }
    bool requestListenEventAccess() override { return false; }
    bool isProcessTrusted() override { return true; }
};

// Input Monitoring is refused from the beginning, so the only thing that changes between the two
// checks of the hint is entering the setup.
TEST(RecordingSetupBanners, TheInputMonitoringHintStandsOnlyOnceTheScreenCanBeRead) {
    test::RecordingWindowFixture fixture;
    RecordingWindowEnvironment environment = fixture.environment();
    PermissionsCoordinator::Environment permissions;
    permissions.platform = std::make_shared<NoInputMonitoringPlatform>();
    // The settings and the event log lie in the fixture's scratch folder under names of their own,
    // apart from the user's files.
    permissions.settingsFile = fixture.scratch.filePath("refused.ini");
    permissions.usageEventLogPath = fixture.scratch.filePath("refused.jsonl").toStdString();
    environment.permissionsCoordinator = PermissionsCoordinator::create(permissions);
    RecordingWindow window(std::move(environment));
    // Qt calls a widget visible only when its ancestors are shown too, so the later checks of the
    // hint need the window on screen.
    window.show();
    RecordingWindowState& state = window.state();
    // The setup screen, with its banners, is made when it is first shown.
    state.setStartStep(ContentStartStep::recordingSetup);
    auto* banners = window.findChild<PermissionBanners*>("permission-banners");
    ASSERT_TRUE(banners);
    EXPECT_FALSE(banners->inputMonitoringHint()->isVisible()) << "the screen is not read yet";
    bool entered = false;
    state.enterRecordingSetup([&](bool) { entered = true; });
    ASSERT_TRUE(pump([&] { return entered; }));
    EXPECT_TRUE(banners->inputMonitoringHint()->isVisible());
    EXPECT_FALSE(banners->restartNotice()->isVisible()) << "nothing was granted during the run";
    EXPECT_EQ(window.findChild<QLabel*>("selected-source-title")->text(), "Screen");
    // Lets pending layout and painting finish before the picture is taken.
    pump([] { return false; }, std::chrono::milliseconds(100));
    saveScreenshot(window, "permission-hint");
}

}  // namespace recordingsetupbannertests
}  // namespace vexelo
