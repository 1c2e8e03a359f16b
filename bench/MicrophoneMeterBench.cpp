// The microphone meter's cost per second of audio: 48 kHz stereo in 10 ms buffers fed straight
// to the level computation, against a bare loop that only sums the squared samples.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Vexelo/Capture/Devices/CaptureAuthorization.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"

namespace {

constexpr int rate = 48000, channels = 2, framesPerBuffer = 480;

std::vector<float> sineBuffer() {
    std::vector<float> samples(framesPerBuffer * channels);
    for (int i = 0; i < framesPerBuffer; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = 0.5f * std::sin(2 * M_PI * 440 * i / rate);
    return samples;
}

// Published levels are thrown away: the meter's own work is what is measured.
class DiscardingQueue final : public vexelo::CaptureMainQueue {
public:
    void async(std::function<void()>) override {}
    bool isCurrent() const override { return true; }
};

void BM_BareSumOfSquares(benchmark::State& state) {
    const auto samples = sineBuffer();
    for (auto _ : state) {
        for (int b = 0; b < rate / framesPerBuffer; ++b) {  // one second
            double sum = 0;
            for (float s : samples) sum += double(s) * s;
            benchmark::DoNotOptimize(sum);
        }
    }
}
BENCHMARK(BM_BareSumOfSquares);

void BM_MeterOneSecondOfAudio(benchmark::State& state) {
    const auto samples = sineBuffer();
    DiscardingQueue queue;
    double now = 0;
    auto monitor = vexelo::MicrophoneLevelMonitor::create(
        {&queue, &vexelo::systemCaptureAuthorization(), [&] { return now += 0.01; }});
    for (auto _ : state) {
        for (int b = 0; b < rate / framesPerBuffer; ++b)
            monitor->processAudioBuffer(samples.data(), framesPerBuffer, channels);
        benchmark::DoNotOptimize(monitor->smoothedLevel());
    }
}
BENCHMARK(BM_MeterOneSecondOfAudio);

}  // namespace

BENCHMARK_MAIN();
