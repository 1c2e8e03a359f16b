// A quit that comes while the recording window's take is still being finished, on the real
// capture engine: a private X server whose whole screen changes every frame, as a busy picture
// does, so that the encoder has frames queued when the take is stopped.

#include <gtest/gtest.h>
#include <sched.h>

#include <QLabel>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BusyTakeSupport.h"
#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace recordingwindowquittests {

namespace fs = std::filesystem;
using test::movieShape;
using test::MovieShape;
using test::NoiseWindow;

// Keeps the threads the test thread starts meanwhile (the take's encoder among them) to `cpus` of
// the processors it may use, as a busy machine leaves a recording: the encoder falls behind a
// picture like this and the frames queue up.
class FewProcessors {
public:
    explicit FewProcessors(int cpus) {
        m_kept = ::sched_getaffinity(0, sizeof m_former, &m_former) == 0;
        if (!m_kept) return;
        cpu_set_t few;
        CPU_ZERO(&few);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
            if (CPU_ISSET(cpu, &m_former)) {
                CPU_SET(cpu, &few);
                ++taken;
            }
        ::sched_setaffinity(0, sizeof few, &few);
    }
    ~FewProcessors() {
        if (m_kept) ::sched_setaffinity(0, sizeof m_former, &m_former);
    }

private:
    cpu_set_t m_former;
    bool m_kept = false;
};

// The same event-loop turn as the window's Stop: the quit waits for the stop, which finishes
// the movie (its index at the end) and writes the whole session file before Vexelo goes; a
// second quit meanwhile does not cut the wait short. The reopened package is no recording that
// was never stopped.
TEST(RecordingWindowQuit, AQuitInTheTurnOfTheStopWaitsForTheFinishedTake) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    const NoiseWindow busy(server->display());

    auto* window = qobject_cast<RecordingWindow*>(openRecordingWindowScene({}, [&] {
        RecordingWindowEnvironment environment = fixture.environment();
        environment.captureEngine = std::make_unique<CaptureEngine>(world.environment);
        test::useSourceProvider(
            environment, CaptureSourceProvider::create(std::make_shared<X11CaptureSourcePlatform>(
                             server->display(), std::string{})));
        return environment;
    }));
    ASSERT_TRUE(window);
    QPointer<RecordingWindow> alive(window);
    CaptureEngine& engine = window->state().captureEngine();

    KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarApp::Services services;
    services.finishRecording = &finishRecordingBeforeQuit;
    KelvarApp app(std::move(services), updater, themeStore);
    bool quit = false;
    QObject::connect(&app, &KelvarApp::quitRequested, [&] { quit = true; });

    const FewProcessors behind(1);
    fixture.bus.postStartRecording(false);
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15)))
        << window->state().errorMessage().value_or("");
    const fs::path movie = *engine.activeOutputURL();
    const fs::path package = movie.parent_path();
    test::pumpEventsUntil([] { return false; }, std::chrono::seconds(5));
    const double take = engine.recordingDuration();

    auto* record = window->findChild<NativeToolbarActionButton*>("record-button");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->text(), "Stop");
    const auto stoppedAt = std::chrono::steady_clock::now();
    record->click();
    EXPECT_TRUE(app.quit());
    EXPECT_TRUE(app.quit()) << "a second quit waits with the first";
    EXPECT_FALSE(quit) << "the quit went ahead while the take was still being finished";
    // The window says why Vexelo is still there once the wait lasts.
    bool saidWhy = false;
    std::optional<std::chrono::steady_clock::time_point> engineStopped;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!engineStopped && alive && !engine.isStopping())
            engineStopped = std::chrono::steady_clock::now();
        auto* status = alive ? alive->findChild<QLabel*>("quit-status") : nullptr;
        saidWhy = saidWhy || (status && status->isVisible() &&
                              status->text() == QString::fromUtf8(finishingBeforeQuitMessage));
    });
    look.start(20);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return quit; }, std::chrono::seconds(70)));
    look.stop();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
    const double stopping =
        engineStopped ? std::chrono::duration<double>(*engineStopped - stoppedAt).count() : waited;
    std::printf("take %.2f s; the stop took %.2f s, the quit waited %.2f s\n", take, stopping,
                waited);
    // What the process's end would take with it: the window, its engine and anything it still ran.
    delete alive.data();
    if (waited > 1.0) EXPECT_TRUE(saidWhy) << "the window did not say why Vexelo waited";

    const MovieShape shape = movieShape(movie);
    EXPECT_TRUE(shape.indexed);
    EXPECT_FALSE(shape.fragmented) << "the movie was left in fragments";
    EXPECT_NEAR(shape.seconds, take, 1.5);
    const RecordingTelemetrySidecar sidecar =
        RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(package));
    EXPECT_GT(sidecar.cursorSamples.size(), std::size_t(take * 10))
        << "the session file is still the one the start wrote";
    std::vector<SidecarResolverNotice> notices;
    EXPECT_NO_THROW(SidecarResolver::resolve(package, nullptr, notices));
    for (const SidecarResolverNotice& notice : notices)
        EXPECT_NE(notice.kind, SidecarResolverNotice::Kind::unfinishedRecording) << notice.message;
    EXPECT_TRUE(fixture.openedProjects.empty()) << "a project window opened while Vexelo quit";
    RecentProjectsEnvironment recent;
    recent.settings = fixture.settings.get();
    const std::vector<fs::path> recentPackages = recentProjectURLs(1, recent);
    EXPECT_EQ(recentPackages, std::vector<fs::path>{standardizedFileURL(package)})
        << "the take is not among the recent projects";
    KelvarBundleInfo::setLookup({});
    world.webcam->stop();
}

}  // namespace recordingwindowquittests
}  // namespace vexelo
