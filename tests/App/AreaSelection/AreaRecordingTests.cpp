// An area chosen in the recording window's overlay is what the recording holds: a real
// recording on a private X server and sound server, the display listed by the X11 source list.
// The server's screen has the size of the offscreen platform's, so the listed display finds its
// screen.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {
namespace {

// The drag is one press, one move straight to the end point and one release. A single move is
// enough because the overlay works out the rectangle from the press point, not from the step
// before.
void dragAcross(QWidget* surface, QPoint from, QPoint to) {
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    // A move has no button that caused it, hence NoButton, but it must list the left button as
    // held, or it would read as plain hovering.
    QMouseEvent move(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
}

TEST(AreaRecording, TheMovieHoldsTheAreaChosenInTheOverlay) {
    // This has to run before the application is created, because Qt picks its platform plugin
    // then. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    test::recordingWindowApplication();
    if (!test::XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    const auto ownServer = test::XvfbServer::start(1920, 1080);
    ASSERT_TRUE(ownServer);
    test::XvfbServer* server = ownServer.get();
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    RecordingWindowEnvironment environment = fixture.environment();
    environment.captureEngine = std::make_unique<CaptureEngine>(world.environment);
    // The provider must be in place before the environment is moved into the window below.
    test::useSourceProvider(
        environment, CaptureSourceProvider::create(std::make_shared<X11CaptureSourcePlatform>(
                         server->display(), std::string{})));
    auto window = std::make_unique<RecordingWindow>(std::move(environment));
    window->show();
    RecordingWindowState& state = window->state();
    // The display list fills in while events are handled, so front() may be called only after this
    // wait.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !state.sourceProvider().displays().empty(); },
                                      std::chrono::seconds(10)));
    const CaptureSourceItem display = state.sourceProvider().displays().front();

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(QRect(int(display.frame.x), int(display.frame.y), int(display.frame.width),
                    int(display.frame.height)),
              screen);

    // Select Area, draw the area, Apply Area.
    window->beginAreaSelection();
    ASSERT_TRUE(test::pumpEventsUntil([&] { return window->areaOverlay() != nullptr; }));
    // The overlay opens on the centred half display, (480, 270) to (1440, 810) here. The press at
    // (100, 80) is far outside it and so draws a new area, 420 - 100 = 320 wide and 320 - 80 = 240
    // high.
    dragAcross(window->areaOverlay()->pointerSurface(), {100, 80}, {420, 320});
    QTest::mouseClick(window->areaOverlay()->applyButton(), Qt::LeftButton);
    // The pointer positions are local to the overlay, while the stored area is global, so the
    // display's corner is added.
    const AreaRect area{display.frame.x + 100, display.frame.y + 80, 320, 240};
    EXPECT_EQ(state.selectedArea(), (ContentAreaSelection{display.id.number, area}));
    EXPECT_EQ(state.selectedSourceMode(), SourceSelectionMode::area);
    ASSERT_TRUE(state.hasRecordableSource());

    // Opened again, it starts on the stored area; a recording started meanwhile closes it
    // unchosen, and the stored area stays.
    test::pumpEventsUntil([&] { return window->areaOverlay() == nullptr; });
    window->beginAreaSelection();
    ASSERT_TRUE(test::pumpEventsUntil([&] { return window->areaOverlay() != nullptr; }));
    EXPECT_EQ(window->areaOverlay()->model().localRect(), (AreaRect{100, 80, 320, 240}));
    // The QPointer turns null once the overlay is destroyed, which lets the test wait for that
    // below without touching a dead object.
    QPointer<AreaSelectionOverlayView> open = window->areaOverlay();

    CaptureEngine& engine = state.captureEngine();
    state.startRecording();
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << state.errorMessage().value_or("");
    EXPECT_TRUE(test::pumpEventsUntil([&] { return open.isNull(); }));
    EXPECT_EQ(state.selectedArea(), (ContentAreaSelection{display.id.number, area}));
    ASSERT_TRUE(engine.activeConfig());
    ASSERT_TRUE(engine.activeConfig()->captureRegion);
    // The engine gets the region measured from the display's own corner, without the offset that
    // the stored area carries.
    EXPECT_EQ(*engine.activeConfig()->captureRegion, (RectPayload{100, 80, 320, 240}));
    // The path is read while the recording is active and kept for the probe after the stop.
    const auto movie = engine.activeOutputURL();
    ASSERT_TRUE(movie);
    // The condition is never met, so this handles events for the full 1200 ms and gives the movie
    // some length.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1200));

    bool stopped = false;
    // Stopping finishes later through the callback, and the file may be probed only after that.
    state.stopRecording([&] { stopped = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return stopped; }, std::chrono::seconds(30)));
    const MediaFileInfo info = probeMediaFile(*movie);
    ASSERT_FALSE(info.videoStreams.empty());
    EXPECT_EQ(info.videoStreams.front().width, 320);
    EXPECT_EQ(info.videoStreams.front().height, 240);
    // The window goes first, while the engine world and both servers it was built on still exist.
    window.reset();
    world.webcam->stop();
}

}  // namespace
}  // namespace vexelo
