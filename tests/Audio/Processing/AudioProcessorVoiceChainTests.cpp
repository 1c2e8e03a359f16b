/*
 * Runs synthetic tones and noise through the voice processing of AudioProcessor, first as a whole
 * chain under TimelineAudioSettings and then stage by stage. Processing works in place, so the
 * tests keep a copy of the input to compare with. Stages that should do nothing are held to exact
 * equality, while filters and dynamics are judged by level. The last test feeds the same chain in
 * blocks through VoiceChainStream and expects the same samples as in one pass.
 */
#include <gtest/gtest.h>

#include "AudioTestSignals.h"
#include "Vexelo/Audio/Processing/AudioStreamStages.h"
#include "Vexelo/Model/TimelineAudioSettings.h"

namespace vexelo {
namespace voice_chain_tests {

using namespace audiotest;

// Level of a tone after the chain, once the filters have settled.
double settledLevel(const AudioChannel& x) {
    // The second half is measured, so a filter's start-up ringing does not count. A sine of
    // amplitude 0.5 has an RMS of about 0.354, which is what the bounds below are set against.
    return rms(x, x.size() / 2, x.size());
}

TEST(VoiceChain, EverySwitchOffLeavesTheChannelBitForBit) {
    TimelineAudioSettings settings;
    // An amount and a gain are set while their switches stay at the defaults; values alone must
    // not turn a stage on.
    settings.noiseReductionAmount = 1;
    settings.eqLowGain = 6;
    AudioChannel x = noise(0.5, 5000);
    const AudioChannel before = x;
    AudioProcessor::processChannel(x, settings, 48000);
    EXPECT_EQ(x, before);
}

TEST(VoiceChain, AFlatEqualiserLeavesOnlyTheHighPass) {
    TimelineAudioSettings settings;
    settings.eqEnabled = true;
    AudioChannel chained = noise(0.5, 5000);
    AudioChannel highPassed = chained;
    AudioProcessor::processChannel(chained, settings, 48000);
    AudioProcessor::applyBiquad(highPassed, AudioBiquadCoefficients::highPass(80, 48000));
    // Equality is exact, so equaliser bands with a gain of 0 may not even add rounding noise to
    // the high-passed signal.
    EXPECT_EQ(chained, highPassed);
}

TEST(VoiceChain, HumNotchesSitOnTheChosenMains) {
    struct Case {
        AudioDeHumFrequency mains;
        double removed;
        double kept;
    };
    // 120 Hz is twice 60 and 150 Hz is three times 50, and neither is a multiple of the other
    // mains frequency, so notches on the wrong mains would leave the tone standing. 300 Hz is a
    // multiple of both but has to pass, so the notches must not reach up to it.
    for (const Case c :
         {Case{AudioDeHumFrequency::hz60, 120, 300}, Case{AudioDeHumFrequency::hz50, 150, 300}}) {
        TimelineAudioSettings settings;
        settings.deHumEnabled = true;
        settings.deHumFrequency = c.mains;
        AudioChannel hum = sine(c.removed, 0.5, 96000);
        AudioChannel other = sine(c.kept, 0.5, 96000);
        AudioProcessor::processChannel(hum, settings, 48000);
        AudioProcessor::processChannel(other, settings, 48000);
        EXPECT_LT(settledLevel(hum), 0.01) << c.removed;
        EXPECT_GT(settledLevel(other), 0.3) << c.kept;
    }
}

TEST(VoiceChain, NoiseReductionAmountsAndShortChannels) {
    const AudioChannel input = noise(0.2, 2000);
    AudioChannel none = input;
    AudioProcessor::reduceNoise(none, 0);
    EXPECT_EQ(none, input);

    AudioChannel full = input, beyond = input;
    AudioProcessor::reduceNoise(full, 1);
    AudioProcessor::reduceNoise(beyond, 1.7);
    // Amounts above 1 act as 1. The exact match also needs each call to start from a fresh
    // denoiser state; anything carried over from the call before would change the second result.
    EXPECT_EQ(beyond, full);
    EXPECT_NE(full, input);

    // 100 samples are less than one 480-sample frame of RNNoise. Such a channel still has to be
    // denoised, and the filling needed for that must not show in its length.
    AudioChannel hundred(input.begin(), input.begin() + 100);
    AudioProcessor::reduceNoise(hundred, 1);
    ASSERT_EQ(hundred.size(), 100u);
    EXPECT_NE(hundred, AudioChannel(input.begin(), input.begin() + 100));
}

TEST(VoiceChain, DenoisingLowersTheNoiseFloorOfANoisyTone) {
    // Hiss throughout; from the second second on, 200 ms syllables of a voiced tone every 400 ms.
    AudioChannel x = noise(0.03, 192000);
    for (std::size_t i = 48000; i < x.size(); ++i) {
        // A period is 19200 samples and its second half stays hiss. Since 48000 % 19200 is 9600,
        // the loop starts inside a gap and the first syllable sounds at sample 57600, or 1.2 s.
        if (i % 19200 >= 9600) continue;
        const double t = static_cast<double>(i) / 48000;
        const double f0 = 160 + 40 * std::sin(t * 3);
        x[i] += static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * f0 * t) +
                                   0.1 * std::sin(4 * std::numbers::pi * f0 * t));
    }
    AudioChannel cleaned = x;
    AudioProcessor::reduceNoise(cleaned, 1);
    // The last gap between syllables, and the last syllable.
    const std::size_t gap = 192000 - 19200 + 9600 + 960;
    EXPECT_LT(rms(cleaned, gap, gap + 7680), rms(x, gap, gap + 7680) * 0.5);
    const std::size_t syllable = 192000 - 19200 + 960;
    EXPECT_GT(rms(cleaned, syllable, syllable + 7680), rms(x, syllable, syllable + 7680) * 0.5);
}

TEST(VoiceChain, CompressorWorkedValues) {
    // Below the threshold of amount 0 (0.2): untouched, no make-up.
    AudioChannel quiet = sine(200, 0.15, 48000);
    const AudioChannel quietBefore = quiet;
    AudioProcessor::compress(quiet, 0);
    EXPECT_EQ(quiet, quietBefore);

    // A step to full scale: the envelope crosses 0.05 (amount 1) on the 13th sample.
    AudioChannel step(20, 1.0f);
    AudioProcessor::compress(step, 1);
    float e = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < 20; ++i) {
        // This repeats the compressor's envelope follower by hand. For a constant input of 1 it is
        // 1 - 0.99584198^n after n samples: about 0.0488 at n = 12 and 0.0527 at n = 13, so
        // `first` becomes 12.
        e = e * 0.99584198f + 1.0f * 0.0041580200f;
        if (e > 0.05f) {
            first = i;
            break;
        }
    }
    // Index 0 would mean that the envelope did not cross in 20 samples, and first - 1 would wrap
    // around.
    ASSERT_GT(first, 0u);
    // The sample before the crossing stays exactly 1, so the make-up gain too is applied just from
    // the threshold on.
    EXPECT_EQ(step[first - 1], 1.0f);
    // The envelope is about 0.461 dB over the threshold. A ratio of 8 to 1 takes away 7/8 of that,
    // 0.403 dB, which is a factor of 0.9546; with the make-up of 1.2 the sample becomes about
    // 1.1455.
    const double reduction = std::pow(10.0, std::log10(e / 0.05) * -20 * (1 - 1.0 / 8) / 20);
    EXPECT_NEAR(step[first], reduction * 1.2, 1e-5);
}

TEST(VoiceChain, DeEsserLeavesLowFrequenciesAndTamesSibilance) {
    AudioChannel low = sine(300, 0.8, 48000);
    const AudioChannel lowBefore = low;
    AudioProcessor::deEss(low, 48000, 0.5);
    // Even a loud 300 Hz tone has to come back bit for bit, so the de-esser may not pass the
    // signal through a filter while it is not reducing.
    EXPECT_EQ(low, lowBefore);

    AudioChannel hiss = sine(6500, 0.5, 48000);
    const double before = settledLevel(hiss);
    AudioProcessor::deEss(hiss, 48000, 0.5);
    EXPECT_LT(settledLevel(hiss), before * 0.5);
}

TEST(VoiceChain, BlockByBlockEqualsOnePassForEveryPreset) {
    const AudioChannel input = noise(0.4, 30011);
    for (const AudioPreset preset : {AudioPreset::podcastVoice, AudioPreset::cleanVoiceover,
                                     AudioPreset::screencast, AudioPreset::interview}) {
        const TimelineAudioSettings settings = TimelineAudioSettings::presetSettings(preset);
        AudioChannel whole = input;
        AudioProcessor::processChannel(whole, settings, 48000);
        VoiceChainStream stream(settings, 48000);
        AudioChannel pieces, out;
        for (std::size_t start = 0, size = 7; start < input.size();
             start += size, size = size * 5 % 1201 + 1) {
            // `out` holds the result of this call alone, unlike the target of
            // LinearResamplerStream::process, and may be shorter than the block while the chain
            // holds samples back.
            stream.process(input.data() + start, std::min(size, input.size() - start), out);
            pieces.insert(pieces.end(), out.begin(), out.end());
        }
        // finish hands over what the chain still holds, so it has to follow the last block. 30011
        // is no multiple of 480, which leaves an incomplete last frame for it to deal with.
        stream.finish(out);
        pieces.insert(pieces.end(), out.begin(), out.end());
        EXPECT_EQ(pieces, whole) << static_cast<int>(preset);
    }
}

}  // namespace voice_chain_tests
}  // namespace vexelo
