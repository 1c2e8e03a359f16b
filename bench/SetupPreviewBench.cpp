// The setup screen's live preview against a bare grab, in one run: the recording window's
// preview of a 1920 x 1080 Xvfb display (the engine's preview stream at 30 frames a second
// scaled to 1280 wide, its frames handed to the main thread and drawn into the preview card's
// 500 x 280 picture) and a bare loop that grabs the same screen through MIT-SHM and scales it
// to 1280 x 720 at the same rate. The two take turns, a few runs each; the figure is the ratio
// of the process's CPU time, with the medians. The X server's own CPU (its copies into the
// shared memory, the same for both) is counted for neither.
//
//   SetupPreviewBench [--seconds S] [--runs N]

#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "CaptureEngineTestSupport.h"
#include "Vexelo/App/RecordingSetup/SetupPreviewStream.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Capture/Views/MetalPreviewRenderer.h"
#include "Vexelo/Platform/Encoding/VideoFrameConverter.h"
#include "Vexelo/Platform/X11/X11ShmGrab.h"
#include "XvfbServer.h"

using namespace vexelo;

namespace {

constexpr int benchFrameRate = 30;

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
           double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

struct ArmResult {
    double cpuSeconds = 0;
    long frames = 0;
};

// Grabs the whole screen and scales it to 1280 x 720 BGRA, once a frame interval.
ArmResult bareGrab(const std::string& display, double seconds) {
    ArmResult result;
    std::atomic<bool> running = true;
    std::atomic<long> frames = 0;
    const double before = processCpuSeconds();
    std::thread grab([&] {
        auto grabber = X11ShmGrabber::open(display);
        if (!grabber) return;
        const int width = grabber->screenWidth();
        const int height = grabber->screenHeight();
        auto segment = grabber->createSegment(std::size_t(width) * height * 4);
        if (!segment) return;
        const VideoFrameConversion conversion =
            fittedVideoFrameConversion(width, height, 1280, 720, true);
        VideoFrameConverter converter;
        std::vector<std::uint8_t> output(std::size_t(1280) * 720 * 4);
        using Clock = std::chrono::steady_clock;
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / benchFrameRate));
        auto next = Clock::now();
        while (running) {
            std::this_thread::sleep_until(next);
            next += interval;
            if (!grabber->grabRootArea(*segment, 0, 0, width, height)) continue;
            converter.convertToBGRA(conversion, segment->data(), segment->bytesPerRow(),
                                    output.data(), 1280 * 4);
            ++frames;
        }
    });
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(long(seconds * 1000)));
    running = false;
    grab.join();
    result.cpuSeconds = processCpuSeconds() - before;
    result.frames = frames;
    return result;
}

// The setup preview as the recording window runs it, with the card's drawing of each frame.
ArmResult setupPreview(CaptureEngine& engine, CaptureSourceProvider& provider,
                       const CaptureSourceItem& display, double seconds) {
    SetupPreviewStream::Hooks hooks;
    hooks.selectedSource = [&] { return std::optional<CaptureSourceItem>(display); };
    hooks.storeContentRect = [](std::optional<CaptureSourceRect>) {};
    hooks.contentFilter = [&](CaptureSourceType id) { return provider.contentFilter(id); };
    hooks.showsCursor = [] { return true; };
    hooks.resolvedMode = [] { return PerformanceMode::balanced; };
    SetupPreviewStream preview(engine, qtCaptureMainQueue(), hooks);
    MetalPreviewRenderer renderer;
    QImage card(498, 280, QImage::Format_RGB32);
    long drawn = 0;
    auto subscription = engine.observers().subscribe([&](const CaptureEngineChanges& changes) {
        if (!changes.contains(CaptureEngineProperty::previewPixelBuffer)) return;
        renderer.currentPixelBuffer = engine.previewPixelBuffer();
        if (renderer.currentPixelBuffer && renderer.draw(card)) ++drawn;
    });
    preview.start(display);
    test::pumpEventsUntil([&] { return drawn > 0; }, std::chrono::seconds(10));
    const double before = processCpuSeconds();
    const long drawnBefore = drawn;
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(long(seconds * 1000)));
    ArmResult result{processCpuSeconds() - before, drawn - drawnBefore};
    bool stopped = false;
    preview.stop([&] { stopped = true; });
    test::pumpEventsUntil([&] { return stopped; }, std::chrono::seconds(5));
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    CaptureEngine engine(world.environment);
    auto provider = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(server->display(), std::string{}));
    bool listed = false;
    provider->refresh(false, [&] { listed = true; });
    test::pumpEventsUntil([&] { return listed; }, std::chrono::seconds(10));
    if (provider->displays().empty()) {
        std::fprintf(stderr, "no display listed\n");
        return 1;
    }
    const CaptureSourceItem display = provider->displays().front();

    std::vector<double> bareCpu, previewCpu, ratios;
    std::printf("1920 x 1080 display, %d fps, %.1f s a run, %d runs each, alternated\n",
                benchFrameRate, seconds, runs);
    for (int run = 0; run < runs; ++run) {
        const ArmResult bare = bareGrab(server->display(), seconds);
        const ArmResult ours = setupPreview(engine, *provider, display, seconds);
        bareCpu.push_back(bare.cpuSeconds);
        previewCpu.push_back(ours.cpuSeconds);
        ratios.push_back(bare.cpuSeconds > 0 ? ours.cpuSeconds / bare.cpuSeconds : 0);
        std::printf(
            "run %d: bare grab+scale %.3f CPU s (%ld frames), setup preview %.3f CPU s "
            "(%ld frames drawn), ratio %.3f\n",
            run + 1, bare.cpuSeconds, bare.frames, ours.cpuSeconds, ours.frames, ratios.back());
        std::fflush(stdout);
    }
    std::printf(
        "median: bare %.3f CPU s, setup preview %.3f CPU s, ratio of medians %.3f, "
        "median ratio %.3f (goal at most 1.2)\n",
        median(bareCpu), median(previewCpu), median(previewCpu) / median(bareCpu), median(ratios));
    world.webcam->stop();
    return 0;
}
