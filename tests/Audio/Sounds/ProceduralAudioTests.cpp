/*
 * Pins down the building blocks of the synthesis: the text hash used as a seed, the noise
 * generator and the band-pass filter. Seeds and states are compared exactly, because a sound made
 * from them changes with the slightest difference.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Audio/Sounds/ProceduralAudio.h"

namespace vexelo {
namespace procedural_audio_tests {

TEST(ProceduralAudio, StableSeedIsFNV1aOverUTF8) {
    // Empty text leaves the hash at its starting value.
    EXPECT_EQ(ProceduralAudio::stableSeed(""), 14695981039346656037ull);
    EXPECT_EQ(ProceduralAudio::stableSeed("a"), 12638187200555641996ull);
    EXPECT_EQ(ProceduralAudio::stableSeed("vexel-click-001"), 9206201226994838418ull);
    // Bytes above 0x7F count as unsigned.
    EXPECT_NE(ProceduralAudio::stableSeed("\xC3\xA9"), ProceduralAudio::stableSeed("e"));
}

TEST(ProceduralAudio, NoiseAdvancesTheStateFirst) {
    std::uint64_t state = 0;
    // The generator keeps its state in the caller's variable, so the same starting state repeats
    // the same sequence.
    EXPECT_DOUBLE_EQ(ProceduralAudio::nextNoise(state), -0.8435826902434123);
    EXPECT_EQ(state, 1442695040888963407ull);
    EXPECT_DOUBLE_EQ(ProceduralAudio::nextNoise(state), -0.7966024794064139);

    state = ~std::uint64_t{0} - 1442695040888963407ull;  // wraps modulo 2^64
    const double v = ProceduralAudio::nextNoise(state);
    EXPECT_GE(v, -1);
    EXPECT_LE(v, 1);
}

TEST(ProceduralAudio, BandPassCoefficientsAndLimits) {
    ProceduralAudio::BandPassFilter f;
    f.setCoefficients(1000, 0.707);
    EXPECT_DOUBLE_EQ(f.b0, 0.08450888879549365);
    EXPECT_DOUBLE_EQ(f.b2, -0.08450888879549365);
    EXPECT_DOUBLE_EQ(f.a1, -1.8153179156742147);
    EXPECT_DOUBLE_EQ(f.a2, 0.8309822224090126);

    // Compares exactly, because a limited setting must give the same coefficients as the limit
    // itself: 3 Hz acts as 20, 30000 Hz as 21600, and a Q of 0.01 as 0.1.
    auto same = [](const ProceduralAudio::BandPassFilter& a,
                   const ProceduralAudio::BandPassFilter& b) {
        return a.b0 == b.b0 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    };
    ProceduralAudio::BandPassFilter low, at20, high, at21600, lowQ, minQ;
    low.setCoefficients(3, 1);
    at20.setCoefficients(20, 1);
    high.setCoefficients(30000, 1);
    at21600.setCoefficients(21600, 1);
    lowQ.setCoefficients(1000, 0.01);
    minQ.setCoefficients(1000, 0.1);
    EXPECT_TRUE(same(low, at20));
    EXPECT_TRUE(same(high, at21600));
    EXPECT_TRUE(same(lowQ, minQ));
    // w at 20 Hz is 0.002617993877991494.
    EXPECT_DOUBLE_EQ(at20.b0,
                     std::sin(0.002617993877991494) / 2 / (1 + std::sin(0.002617993877991494) / 2));
}

TEST(ProceduralAudio, RetuningKeepsTheState) {
    ProceduralAudio::BandPassFilter f;
    f.setCoefficients(1000, 1);
    const double y0 = f.process(1.0);
    EXPECT_EQ(y0, f.b0);
    const double y1 = f.process(0.0);
    // The input of 1 is now one step back but adds nothing, as the filter has no b1 term; only the
    // fed-back output remains.
    EXPECT_EQ(y1, -f.a1 * y0);
    f.setCoefficients(2000, 1);
    EXPECT_EQ(f.x1, 0.0);
    EXPECT_EQ(f.x2, 1.0);
    EXPECT_EQ(f.y1, y1);
    EXPECT_EQ(f.y2, y0);
    // The new coefficients work on the old history. Clearing it on a retune would return 0 here
    // and break the sound whenever the filter is swept.
    EXPECT_EQ(f.process(0.0), f.b2 * 1.0 - f.a1 * y1 - f.a2 * y0);
}

}  // namespace procedural_audio_tests
}  // namespace vexelo
