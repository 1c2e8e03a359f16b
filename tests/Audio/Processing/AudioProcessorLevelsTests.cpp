/*
 * Checks how AudioProcessor measures loudness and limits peaks, using short signals built in
 * memory. The loudness tests compare the returned gain in dB with worked values and confirm that
 * measuring leaves the samples alone. The limiter works on the mix in place, so its tests keep a
 * copy or read single samples around a peak to pin the look-ahead, the release and the treatment
 * of channels of unequal length.
 */
#include <gtest/gtest.h>

#include "AudioTestSignals.h"

namespace vexelo {
namespace levels_tests {

using namespace audiotest;

TEST(LoudnessGain, WorkedValues) {
    const AudioChannel fullScale = sine(1000, 1.0, 96000);
    // The tone measures about -3 even on two equal channels, so a target of -16 takes -13 dB.
    EXPECT_NEAR(AudioProcessor::loudnessGain({fullScale, fullScale}, 48000, -16), -13.0, 0.1);
    EXPECT_EQ(AudioProcessor::loudnessGain({AudioChannel(48000, 0.000005f)}, 48000, -16), 0.0f);
    // The gain is held between -20 and 12 dB: this faint tone would need far more than 12, and
    // full scale to -40 would need about -37.
    EXPECT_EQ(AudioProcessor::loudnessGain({sine(1000, 0.0001, 48000)}, 48000, -16), 12.0f);
    EXPECT_EQ(AudioProcessor::loudnessGain({fullScale}, 48000, -40), -20.0f);
    // Other rates measure through a 60 Hz high-pass instead.
    EXPECT_NEAR(AudioProcessor::loudnessGain({sine(1000, 1.0, 88200, 44100)}, 44100, -16), -12.3,
                0.1);
}

TEST(LoudnessGain, ReadsWithoutChanging) {
    const AudioChannelSet set = {noise(0.3, 4800)};
    const AudioChannelSet before = set;
    AudioProcessor::loudnessGain(set, 48000, -16);
    EXPECT_EQ(set, before);
}

TEST(PeakLimiter, QuietMixesPassUnchanged) {
    AudioChannelSet mix = {sine(440, 0.89, 48000), sine(220, 0.5, 48000)};
    const AudioChannelSet before = mix;
    AudioProcessor::limitPeaks(mix, {}, 48000);
    EXPECT_EQ(mix, before);
}

TEST(PeakLimiter, ASinglePeakMeetsTheCeilingAheadOfTimeAndRecovers) {
    AudioChannelSet mix = {AudioChannel(48000, 0.5f)};
    mix[0][10000] = 1.0f;
    std::vector<double> reports;
    AudioProcessor::limitPeaks(
        mix, [&](double p) { reports.push_back(p); }, 48000);
    EXPECT_FLOAT_EQ(mix[0][10000], AudioProcessor::limiterCeiling);
    // The look-ahead is 240 samples: the gain is already down 240 samples before the peak.
    EXPECT_FLOAT_EQ(mix[0][9760], 0.5f * AudioProcessor::limiterCeiling);
    EXPECT_EQ(mix[0][9759], 0.5f);
    // Release of 120 ms: one time constant later about 63% of the way back.
    const float recovered = mix[0][10000 + 5760] / 0.5f;
    EXPECT_NEAR(recovered, 1 - (1 - AudioProcessor::limiterCeiling) * std::exp(-1.0f), 0.01);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 1);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(PeakLimiter, NothingExceedsTheCeilingAndLongerChannelsAreOnlyClipped) {
    AudioChannelSet mix = {sine(100, 3.0, 9600), sine(150, 2.0, 12000)};
    mix[1][11000] = 1.5f;
    mix[1][11001] = 0.5f;
    AudioProcessor::limitPeaks(mix, {}, 48000);
    for (const AudioChannel& channel : mix)
        EXPECT_LE(peak(channel), AudioProcessor::limiterCeiling);
    // Sample 11000 lies past the shorter channel's 9600 samples: 1.5 is cut to the ceiling, while
    // its neighbour at 0.5 keeps its value because no gain ramp reaches it.
    EXPECT_EQ(mix[1][11000], AudioProcessor::limiterCeiling);
    EXPECT_EQ(mix[1][11001], 0.5f);
}

}  // namespace levels_tests
}  // namespace vexelo
