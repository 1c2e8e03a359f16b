// An area chosen in the recording window is what the recording holds: a real recording on a
// private X server and sound server, the display listed by the X11 source list.

#include <gtest/gtest.h>

#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {
namespace {

TEST(AreaRecording, TheMovieHoldsTheChosenAreaOfTheDisplay) {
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
    RecordingWindowState& state = window->state();
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !state.sourceProvider().displays().empty(); },
                                      std::chrono::seconds(10)));
    const CaptureSourceItem display = state.sourceProvider().displays().front();

    // As Apply Area leaves it: the display in area mode with the area stored.
    state.selectSource(display, SourceSelectionMode::area);
    const AreaRect area{display.frame.x + 100, display.frame.y + 80, 320, 240};
    state.setSelectedArea(ContentAreaSelection{display.id.number, area});
    ASSERT_TRUE(state.hasRecordableSource());

    CaptureEngine& engine = state.captureEngine();
    state.startRecording();
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << state.errorMessage().value_or("");
    ASSERT_TRUE(engine.activeConfig());
    ASSERT_TRUE(engine.activeConfig()->captureRegion);
    EXPECT_EQ(*engine.activeConfig()->captureRegion, (RectPayload{100, 80, 320, 240}));
    const auto movie = engine.activeOutputURL();
    ASSERT_TRUE(movie);
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1200));

    bool stopped = false;
    state.stopRecording([&] { stopped = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return stopped; }, std::chrono::seconds(30)));
    const MediaFileInfo info = probeMediaFile(*movie);
    ASSERT_FALSE(info.videoStreams.empty());
    EXPECT_EQ(info.videoStreams.front().width, 320);
    EXPECT_EQ(info.videoStreams.front().height, 240);
    window.reset();
    world.webcam->stop();
}

}  // namespace
}  // namespace vexelo
