// What the typing focus costs the capture's main queue for each written frame while keys are
// being pressed (a 1080p and a 4K picture, both pixel formats), beside a frame with no key
// lately, which is all the other frames of a recording pay.

#include <benchmark/benchmark.h>

#include <cstring>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"

namespace {

using vexelo::CapturePixelBuffer;
using vexelo::CapturePixelFormat;

void feed(benchmark::State& state, CapturePixelFormat format, bool typing) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto frame = CapturePixelBuffer::allocate(width, height, format);
    const auto& plane = frame->plane(0);
    std::memset(frame->mutablePlaneData(0), 255, std::size_t(plane.bytesPerRow) * height);
    vexelo::TypingFocusTracker tracker;
    double t = 0;
    int key = 0;
    for (auto _ : state) {
        t += 1.0 / 30;
        // A key every other frame, whose glyph shows at once: the busiest typing.
        if (typing && (++key % 2) == 0)
            std::memset(frame->mutablePlaneData(0) + std::size_t(20) * plane.bytesPerRow +
                            std::size_t(key % 100) * 40,
                        0, 24);
        tracker.noteFrame(t, *frame,
                          typing ? std::optional(vexelo::Date{double(key / 2)}) : std::nullopt);
    }
    benchmark::DoNotOptimize(tracker);
}

void BM_TypingFrameBGRA(benchmark::State& s) {
    feed(s, CapturePixelFormat::bgra, true);
}
void BM_TypingFrame420v(benchmark::State& s) {
    feed(s, CapturePixelFormat::yuv420vBiPlanar, true);
}
void BM_FrameWithoutKeys(benchmark::State& s) {
    feed(s, CapturePixelFormat::bgra, false);
}

BENCHMARK(BM_TypingFrameBGRA)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypingFrame420v)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutKeys)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
