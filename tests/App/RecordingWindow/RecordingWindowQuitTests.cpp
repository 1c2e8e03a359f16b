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
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace recordingwindowquittests {

namespace fs = std::filesystem;

// A window over the whole screen showing new noise 20 times a second while it lives: every
// picture it shows differs everywhere from the last, and costs the encoder what a busy one does.
class NoiseWindow {
public:
    explicit NoiseWindow(const std::string& display) : m_x(X11Connection::open(display)) {
        xcb_connection_t* c = m_x->connection();
        const xcb_screen_t& screen = m_x->screen();
        m_width = screen.width_in_pixels;
        m_height = screen.height_in_pixels;
        m_window = xcb_generate_id(c);
        const std::uint32_t values[] = {0, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen.root, 0, 0, m_width, m_height,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        m_gc = xcb_generate_id(c);
        xcb_create_gc(c, m_gc, m_window, 0, nullptr);
        xcb_map_window(c, m_window);
        xcb_flush(c);
        m_painter = std::thread([this, c, depth = screen.root_depth] {
            // Bands small enough for a server without big requests.
            constexpr int bandRows = 32;
            std::vector<std::uint32_t> band(std::size_t(m_width) * bandRows);
            std::uint32_t state = 0x9e3779b9u;
            while (!m_stop) {
                for (int top = 0; top < m_height; top += bandRows) {
                    const int rows = std::min(bandRows, m_height - top);
                    for (std::uint32_t& pixel : band) {
                        state ^= state << 13;
                        state ^= state >> 17;
                        state ^= state << 5;
                        pixel = state & 0xffffffu;
                    }
                    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc,
                                  std::uint16_t(m_width), std::uint16_t(rows), 0, std::int16_t(top),
                                  0, depth, std::uint32_t(std::size_t(m_width) * rows * 4),
                                  reinterpret_cast<const std::uint8_t*>(band.data()));
                }
                xcb_flush(c);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~NoiseWindow() {
        m_stop = true;
        m_painter.join();
        xcb_free_gc(m_x->connection(), m_gc);
        xcb_destroy_window(m_x->connection(), m_window);
        xcb_flush(m_x->connection());
    }

private:
    std::unique_ptr<X11Connection> m_x;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    int m_width = 0;
    int m_height = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_painter;
};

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

std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, read);
        ::pclose(pipe);
    }
    return output;
}

// What the movie is as a reader finds it: its length, and whether it is still in fragments or
// has its one index at the end.
struct MovieShape {
    double seconds = 0;
    bool fragmented = false;
    bool indexed = false;
};

MovieShape movieShape(const fs::path& movie) {
    MovieShape shape;
    shape.seconds = std::atof(commandOutput("ffprobe -v error -show_entries format=duration -of "
                                            "csv=p=0 '" +
                                            movie.string() + "' 2>/dev/null")
                                  .c_str());
    const std::string boxes = commandOutput("ffprobe -v trace '" + movie.string() +
                                            "' 2>&1 | grep -o \"type:'mo[ov][vf]'\"");
    shape.fragmented = boxes.find("type:'moof'") != std::string::npos;
    shape.indexed = boxes.find("type:'moov'") != std::string::npos;
    return shape;
}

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
