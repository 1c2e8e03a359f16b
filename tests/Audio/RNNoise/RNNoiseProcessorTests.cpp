/*
 * Feeds RNNoiseProcessor a noisy tone and checks how it cuts the input into frames of 480 samples,
 * what the mix argument does and that its state belongs to the object. Samples are changed in
 * place, so each test compares with a copy or with a second processor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Vexelo/Audio/RNNoise/RNNoiseProcessor.h"

namespace vexelo {
namespace rnnoise_processor_tests {

// A 16-bit-range tone under hiss, so the denoiser has something to take away.
std::vector<float> noisyTone(std::size_t count, unsigned seed = 3) {
    // The fixed seed makes equal calls give equal samples. Tone and hiss together stay within
    // 11000, well inside the 16-bit range.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> hiss(-3000, 3000);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = 8000 * std::sin(static_cast<float>(i) * 0.06f) + hiss(generator);
    return out;
}

TEST(RNNoiseProcessor, ProcessTouchesOnlyCompleteFrames) {
    RNNoiseProcessor short_;
    std::vector<float> few = noisyTone(479);
    const std::vector<float> fewBefore = few;
    short_.process(few.data(), few.size(), 1);
    EXPECT_EQ(few, fewBefore);

    RNNoiseProcessor processor;
    std::vector<float> samples = noisyTone(1000);
    const std::vector<float> before = samples;
    processor.process(samples.data(), samples.size(), 1);
    // 1000 samples are two frames of 480 and a rest of 40, which has to stay as it was.
    EXPECT_TRUE(std::equal(samples.begin() + 960, samples.end(), before.begin() + 960));
    std::size_t changed = 0;
    // Each comparison adds 0 or 1. The bound is 900 and not 960 because a few samples may come out
    // unchanged.
    for (std::size_t i = 0; i < 960; ++i) changed += samples[i] != before[i];
    EXPECT_GT(changed, 900u);
}

TEST(RNNoiseProcessor, MixZeroKeepsTheInputButAdvancesTheState) {
    const std::vector<float> frame = noisyTone(480);
    RNNoiseProcessor dry;
    std::vector<float> once = frame;
    dry.process(once.data(), once.size(), 0);
    EXPECT_EQ(once, frame);

    // A processor that has heard the frame before answers it differently from a fresh one.
    std::vector<float> fresh = frame;
    // A temporary processor has no history, so its answer is the one `dry` would give if the call
    // with mix 0 had skipped the denoiser.
    RNNoiseProcessor().processFrame(fresh.data());
    std::vector<float> again = frame;
    dry.processFrame(again.data());
    EXPECT_NE(again, fresh);
}

TEST(RNNoiseProcessor, TwoProcessorsFedTheSameFramesAgree) {
    RNNoiseProcessor a, b;
    std::vector<float> x = noisyTone(4800), y = x;
    a.process(x.data(), x.size(), 1);
    b.process(y.data(), y.size(), 1);
    // Exact equality over ten frames rules out state shared between the two objects, since `b`
    // runs after `a` has finished.
    EXPECT_EQ(x, y);
}

}  // namespace rnnoise_processor_tests
}  // namespace vexelo
