// A recording started from the recording window against the capture engine recording alone,
// in one run: the same 1920 x 1080 Xvfb screen (with a child process drawing moving bars on it
// at 60 Hz), the same settings (30 fps, system audio from a private sound server), the same
// length. Runs alternate, engine alone then window, a few of each; the figures are the
// medians of this process's CPU time while the recording runs, and every run's dropped
// frames. The window is a real RecordingWindow on the offscreen platform: its repaints count.
//
//   RecordingWindowBench [--seconds S] [--runs N]

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"

using namespace vexelo;
namespace fs = std::filesystem;

namespace {

// Sums user and system time. RUSAGE_SELF covers every thread of this process but not its children,
// so the forked animator's drawing stays out of the figure. One reading means little alone; the
// runs subtract two.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
           double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

// Bars sweeping across a full-screen window, so every frame differs and the encoder works.
pid_t startAnimator(const std::string& display) {
    // The parent returns here at once with the child's pid. The child never returns to the caller:
    // it draws until main kills it, or exits below if it can't reach the display.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // _exit skips the exit handlers and the stdio buffers the child inherited, which belong to the
    // parent.
    if (!c || xcb_connection_has_error(c)) _exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t background[] = {screen->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, background);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    for (std::uint32_t frame = 0;; ++frame) {
        for (int bar = 0; bar < 12; ++bar) {
            // The unsigned product wraps, and the mask keeps 24 bits of colour. Frame 1, bar 0
            // gives 2654435761 = 0x9E3779B1, cut to 0x3779B1.
            const std::uint32_t colour[] = {(frame * 2654435761u + bar * 40503u) & 0xFFFFFF};
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, colour);
            // Twelve bars of 90 rows fill the 1080 rows, each bar in its own band and 160 pixels
            // further right than the one above. They move 7 pixels a frame and wrap at 1920: bar
            // 11 in frame 30 is at (210 + 1760) % 1920 = 50. Nothing is erased, so old colours
            // stay until a bar passes over them again.
            const xcb_rectangle_t r{std::int16_t((frame * 7 + bar * 160) % 1920),
                                    std::int16_t(bar * 90), 160, 90};
            xcb_poly_fill_rectangle(c, window, gc, 1, &r);
        }
        // xcb only queues requests, so without the flush the bars would reach the screen in
        // bursts. The sleep comes on top of the drawing time, which makes 60 Hz the upper limit.
        xcb_flush(c);
        usleep(16'666);
    }
}

// ok stays false on every early return, and main then leaves the run out of the medians.
// cpuSeconds and frames are differences over the measured stretch, while dropped is the engine's
// count read after the stop.
struct Run {
    double cpuSeconds = 0;
    std::int64_t frames = 0;
    std::int64_t dropped = 0;
    int windowRefreshes = 0;
    bool ok = false;
};

// The condition is never true, so this handles events for the whole duration. A plain sleep would
// hold up whatever the engine and the window deliver through the Qt event loop.
void pumpFor(std::chrono::milliseconds duration) {
    test::pumpEventsUntil([] { return false; }, duration);
}

// Replaces the fixture's engine, camera discovery and source provider with ones that work on the
// bench display. The discovery is a plain pointer into world, so world must outlive the window
// built from this environment.
RecordingWindowEnvironment benchEnvironment(test::RecordingWindowFixture& fixture,
                                            test::EngineWorld& world, const std::string& display) {
    RecordingWindowEnvironment environment = fixture.environment();
    environment.captureEngine = std::make_unique<CaptureEngine>(world.environment);
    environment.cameraDiscovery = &world.discovery;
    test::useSourceProvider(
        environment, CaptureSourceProvider::create(
                         std::make_shared<X11CaptureSourcePlatform>(display, std::string{})));
    return environment;
}

// The engine alone: the filter of the first display and the window's default settings.
Run recordWithEngine(const std::string& display, int seconds) {
    // Locals are destroyed in reverse order, so the engine goes before the world and the run loop
    // it was set up with.
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(display, runLoop, qtCaptureMainQueue());
    CaptureEngine engine(world.environment);
    auto provider = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(display, std::string{}));
    bool listed = false;
    // The list arrives through a callback, which needs events pumped. If it doesn't come within
    // ten seconds, the empty display list below ends the run as failed.
    provider->refresh(false, [&] { listed = true; });
    test::pumpEventsUntil([&] { return listed; }, std::chrono::seconds(10));
    Run run;
    if (provider->displays().empty()) return run;
    const CaptureSourceItem source = provider->displays().front();
    const auto filter = provider->contentFilter(source.id);
    if (!filter) return run;
    // The settings the window would record with: its defaults under the same policy.
    const auto& signals_ = fixture.policy->performanceSignals();
    const RecordingConfig config =
        adjustCaptureSettings(RecordingConfig{}, fixture.policy->selectedMode(),
                              signals_.isLowPowerModeEnabled, signals_.thermalState);
    const fs::path package = fs::path(fixture.scratch.path().toStdString()) / "Bare.vexelo";
    fs::create_directories(package / "assets");
    bool started = false;
    std::exception_ptr failure;
    // The callback stores the error before it sets started, because the wait below watches only
    // started. A null error means the recording runs.
    engine.startRecording(*filter, config, package / "recording.mov", std::nullopt, std::nullopt,
                          source.frame, source.title, source.id, [&](std::exception_ptr error) {
                              failure = error;
                              started = true;
                          });
    test::pumpEventsUntil([&] { return started; }, std::chrono::seconds(15));
    if (!started || failure) return run;
    // Half a second of recording goes by unmeasured, so that the cost of starting up stays out of
    // the figure.
    pumpFor(std::chrono::milliseconds(500));
    const double before = processCpuSeconds();
    // Frames are counted over the same stretch as the CPU time, so the two can be divided. At 30
    // fps, ten seconds should give about 300.
    const std::int64_t framesBefore = engine.frameCount();
    pumpFor(std::chrono::seconds(seconds));
    run.cpuSeconds = processCpuSeconds() - before;
    run.frames = engine.frameCount() - framesBefore;
    bool stopped = false;
    // Stopping also finishes through a callback. The CPU time was taken before it, so closing the
    // movie isn't charged to the recording.
    engine.stopRecording([&](std::optional<fs::path>, std::exception_ptr) { stopped = true; });
    test::pumpEventsUntil([&] { return stopped; }, std::chrono::seconds(30));
    run.dropped = engine.droppedVideoFrameCount();
    run.ok = stopped;
    world.webcam->stop();
    return run;
}

// The same recording from the window's record button.
Run recordFromWindow(const std::string& display, int seconds) {
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(display, runLoop, qtCaptureMainQueue());
    auto window = std::make_unique<RecordingWindow>(benchEnvironment(fixture, world, display));
    window->show();
    RecordingWindowState& state = window->state();
    // This reference leads into the state the window holds, so it must not be used after
    // window.reset() below.
    CaptureEngine& engine = state.captureEngine();
    Run run;
    bool entered = false;
    // The callback's flag is ignored; whether a source ended up selected decides if the run goes
    // on.
    state.enterRecordingSetup([&](bool) { entered = true; });
    test::pumpEventsUntil([&] { return entered; }, std::chrono::seconds(10));
    if (!state.selectedSource()) return run;
    // The same toggle starts the recording here and stops it further down, so it must be called
    // exactly once for each. There is no callback to wait for, hence the polling of the engine.
    state.toggleRecording();
    test::pumpEventsUntil([&] { return engine.isRecording(); }, std::chrono::seconds(15));
    if (!engine.isRecording()) {
        std::fprintf(stderr, "window start failed: %s\n",
                     state.errorMessage().value_or("").c_str());
        return run;
    }
    pumpFor(std::chrono::milliseconds(500));
    int refreshes = 0;
    // Counts change signals from the state, not paint events. The connection is made after the
    // settling time and cut before the stop, so only changes during the measured stretch count.
    const auto counted =
        QObject::connect(&state, &RecordingWindowState::changed, [&] { ++refreshes; });
    const double before = processCpuSeconds();
    const std::int64_t framesBefore = engine.frameCount();
    pumpFor(std::chrono::seconds(seconds));
    run.cpuSeconds = processCpuSeconds() - before;
    run.frames = engine.frameCount() - framesBefore;
    QObject::disconnect(counted);
    run.windowRefreshes = refreshes;
    state.toggleRecording();
    // The window's recording is over when it has handed a project to the fixture, which comes
    // later than the engine's own stop.
    test::pumpEventsUntil([&] { return !fixture.openedProjects.empty(); },
                          std::chrono::seconds(30));
    // Must be read before the window is reset, since the engine goes with it.
    run.dropped = engine.droppedVideoFrameCount();
    run.ok = !fixture.openedProjects.empty();
    window.reset();
    world.webcam->stop();
    return run;
}

// CPU milliseconds per recorded frame: 1.5 s over 300 frames gives 5 ms. A run without frames
// gives 0 instead of dividing by zero.
double perFrame(const Run& run) {
    return run.frames > 0 ? 1000.0 * run.cpuSeconds / double(run.frames) : 0.0;
}

// Sorts its own copy. An even count takes the upper of the two middle values, so 1, 2, 3, 4 gives
// 3; an empty list gives 0, which main checks before dividing.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    int runs = 3;
    // An option is looked at only if a value follows it, so a trailing --runs keeps the default of
    // 3.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[++i]);
    }
    // Has to come before the application is created, because Qt picks its platform plugin at that
    // moment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // Forked before the Qt application exists, so the child doesn't carry a copy of its state.
    const pid_t animator = startAnimator(server->display());
    auto pulse = test::PulseAudioServer::start(true);
    if (!pulse) {
        std::fprintf(stderr, "PulseAudio did not start\n");
        // The animator loops without end, so each way out after the fork has to kill it.
        kill(animator, SIGKILL);
        return 1;
    }
    test::recordingWindowApplication();

    std::vector<double> engineCpu, windowCpu, enginePerFrame, windowPerFrame;
    std::printf("run  kind    cpu-s  frames  cpu-ms/frame  dropped\n");
    for (int i = 0; i < runs; ++i) {
        const Run bare = recordWithEngine(server->display(), seconds);
        std::printf("%3d  engine  %5.2f  %6lld  %12.2f  %7lld%s\n", i, bare.cpuSeconds,
                    (long long)bare.frames, perFrame(bare), (long long)bare.dropped,
                    bare.ok ? "" : "  FAILED");
        // A failed run is still printed, marked FAILED, but its figures would distort the medians.
        if (bare.ok) engineCpu.push_back(bare.cpuSeconds);
        if (bare.ok) enginePerFrame.push_back(perFrame(bare));
        const Run window = recordFromWindow(server->display(), seconds);
        std::printf("%3d  window  %5.2f  %6lld  %12.2f  %7lld%s  (%d window refreshes)\n", i,
                    window.cpuSeconds, (long long)window.frames, perFrame(window),
                    (long long)window.dropped, window.ok ? "" : "  FAILED", window.windowRefreshes);
        if (window.ok) windowCpu.push_back(window.cpuSeconds);
        if (window.ok) windowPerFrame.push_back(perFrame(window));
    }
    const double e = median(engineCpu);
    const double w = median(windowCpu);
    // With medians of 2.00 and 2.08 cpu-s the ratio is 1.040, within the goal. A ratio of 0 means
    // that no engine run succeeded.
    std::printf(
        "1080p30, %d s a run, %d runs each: engine %.2f cpu-s, window %.2f cpu-s, "
        "ratio window/engine %.3f (goal <= 1.05)\n",
        seconds, runs, e, w, e > 0 ? w / e : 0.0);
    // These medians are taken separately, so they may come from other runs than the CPU medians
    // above.
    const double ef = median(enginePerFrame);
    const double wf = median(windowPerFrame);
    std::printf("per frame: engine %.2f cpu-ms, window %.2f cpu-ms, ratio %.3f\n", ef, wf,
                ef > 0 ? wf / ef : 0.0);
    kill(animator, SIGKILL);
    // Reaps the killed child so that it doesn't stay behind as a zombie.
    waitpid(animator, nullptr, 0);
    return 0;
}
