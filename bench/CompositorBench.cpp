// Milliseconds per composed frame: background gradient, zoomed source with shadow, webcam
// circle, pointer with ring and an overlay holding two annotation-sized opaque boxes with the
// rectangle the overlay renderer reports around them, at 1080p and 4K, on one thread and on all
// cores; on one thread also without the rectangle. The baseline is a plain copy of the frame's
// bytes measured in the same run.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"

using namespace vexelo;

namespace {

PixelBuffer patternFrame(int w, int h, int seed) {
    PixelBuffer buffer(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = buffer.row(y);
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>((x * 7 + seed) & 0xff);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y * 5 + x) & 0xff);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
            row[x * 4 + 3] = 255;
        }
    }
    return buffer;
}

PixelBuffer overlayFrame(int w, int h) {
    PixelBuffer buffer(w, h);
    const double k = w / 1920.0;
    auto box = [&](int x0, int y0, int bw, int bh) {
        for (int y = y0; y < y0 + bh; ++y) {
            for (int x = x0; x < x0 + bw; ++x) {
                std::uint8_t* p = buffer.row(y) + x * 4;
                p[0] = 40;
                p[1] = 40;
                p[2] = 230;
                p[3] = 255;
            }
        }
    };
    box(static_cast<int>(200 * k), static_cast<int>(150 * k), static_cast<int>(420 * k),
        static_cast<int>(120 * k));
    box(static_cast<int>(1100 * k), static_cast<int>(700 * k), static_cast<int>(380 * k),
        static_cast<int>(140 * k));
    return buffer;
}

// The rectangle the overlay renderer reports for overlayFrame: the bounds of both boxes.
CanvasRect overlayDrawnRect(int w) {
    const double k = w / 1920.0;
    const int left = static_cast<int>(200 * k);
    const int top = static_cast<int>(150 * k);
    const int right = static_cast<int>(1100 * k) + static_cast<int>(380 * k);
    const int bottom = static_cast<int>(700 * k) + static_cast<int>(140 * k);
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
            static_cast<double>(bottom - top)};
}

FrameCompositorConfig benchConfig(int w, int h) {
    const double k = w / 1920.0;
    FrameCompositorConfig c;
    c.sourceContentRect = {-0.2, -0.15, 1.5, 1.5};
    c.sourceCornerRadius = static_cast<float>(24 * k);
    c.sourceShadowRadius = static_cast<float>(60 * k);
    c.sourceShadowOpacity = 0.5f;
    c.sourceShadowOffsetPx = {0, static_cast<float>(20 * k)};
    c.sharpenAmount = 0.22f;
    c.backgroundMode = 1;
    c.backgroundGradientVector = {0.6f, 0.8f};
    c.backgroundGradientStopCount = 3;
    c.backgroundGradientStop0 = {0.1f, 0.2f, 0.5f, 1};
    c.backgroundGradientStop1 = {0.6f, 0.3f, 0.7f, 1};
    c.backgroundGradientStop2 = {0.9f, 0.7f, 0.4f, 1};
    c.backgroundGradientStopPositions = {0, 0.5f, 1, 1};
    c.backgroundGradientStopPosition4 = 1;
    const SyntheticCursorAsset arrow = SyntheticCursorCatalog::asset(SyntheticCursorKind::arrow);
    const float f = static_cast<float>(std::max(1.0, std::min(w, h) / 720.0));
    c.cursorPos = {0.45f, 0.4f};
    c.cursorSizePx = {static_cast<float>(arrow.pointSize().width) * f,
                      static_cast<float>(arrow.pointSize().height) * f};
    c.cursorHotSpotPx = {static_cast<float>(arrow.hotSpot.x) * f,
                         static_cast<float>(arrow.hotSpot.y) * f};
    c.cursorRadius = 24 * f;
    c.cursorRingWidth = 3 * f;
    c.cursorColor = {1, 0.8f, 0.2f, 0.8f};
    c.clickProgress = 0.5f;
    c.clickMaxRadius = 40 * f;
    c.webcamRect = CanvasRect{w - 420 * k, 40 * k, 360 * k, 360 * k};
    c.webcamOpacity = 1;
    c.webcamShape = "circle";
    c.webcamStrokeEnabled = true;
    c.webcamStrokeWidth = static_cast<float>(3 * k);
    c.webcamStrokeOpacity = 0.9f;
    c.webcamStrokeColor = {1, 1, 1, 1};
    c.webcamShadowEnabled = true;
    c.webcamShadowRadius = static_cast<float>(20 * k);
    c.webcamShadowOpacity = 0.35f;
    c.annotationEnabled = true;
    return c;
}

struct BenchTiming {
    double wallMs = 0;  // median
    double cpuMs = 0;   // process CPU time per run, all threads together
};

// The machine may be shared: the process's CPU time per frame is reported beside the wall time,
// as it does not grow when other programs take the cores.
template <class F>
BenchTiming timed(int runs, F&& f) {
    std::vector<double> times;
    f();  // warm-up: caches, pointer texture, thread start-up
    const std::clock_t cpuStart = std::clock();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], cpuMs / runs};
}

void measure(const char* label, int w, int h, int runs) {
    const PixelBuffer source = patternFrame(w, h, 1);
    const PixelBuffer webcam = patternFrame(640, 480, 2);
    const PixelBuffer overlay = overlayFrame(w, h);
    PixelBuffer output(w, h);
    PixelBuffer copy(w, h);
    FrameCompositorConfig wholeOverlay = benchConfig(w, h);
    FrameCompositorConfig config = wholeOverlay;
    config.overlayDrawnRect = overlayDrawnRect(w);

    const BenchTiming copy1 = timed(runs, [&] {
        std::memcpy(copy.data(), source.data(), source.bytesPerRow() * source.height());
    });
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    FrameCompositor single(1);
    FrameCompositor all(cores);
    const BenchTiming one = timed(
        runs, [&] { single.render(output, source, nullptr, nullptr, &webcam, &overlay, config); });
    const BenchTiming oneWhole = timed(runs, [&] {
        single.render(output, source, nullptr, nullptr, &webcam, &overlay, wholeOverlay);
    });
    const BenchTiming many = timed(
        runs, [&] { all.render(output, source, nullptr, nullptr, &webcam, &overlay, config); });
    const double copyMs = copy1.wallMs;
    fmt::print("{} ({}x{}): memcpy {:.3f} ms\n", label, w, h, copyMs);
    fmt::print("  1 thread:   {:7.2f} ms wall ({:6.1f}x memcpy), {:7.2f} ms CPU\n", one.wallMs,
               one.wallMs / copyMs, one.cpuMs);
    fmt::print("  1 thread, overlay scanned whole: {:7.2f} ms wall, {:7.2f} ms CPU\n",
               oneWhole.wallMs, oneWhole.cpuMs);
    fmt::print("  {} threads: {:7.2f} ms wall ({:6.1f}x memcpy), {:7.2f} ms CPU\n", cores,
               many.wallMs, many.wallMs / copyMs, many.cpuMs);
    fmt::print("  all cores vs 1 thread: {:.2f}x faster (wall)\n", one.wallMs / many.wallMs);
}

}  // namespace

int main() {
    measure("1080p", 1920, 1080, 30);
    measure("4K", 3840, 2160, 12);
    return 0;
}
