#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "../Support/AudioBlockReader.h"
#include "Vexelo/Model/AudioWaveformData.h"

namespace vexelo {
namespace {

using test_audio::BlockReader;

// `frames` frames of `channels` equal samples.
AudioSampleBuffer constantBlock(int channels, double rate, std::size_t frames, std::int16_t value) {
    return {AudioStreamDescription{channels, rate},
            std::vector<std::int16_t>(frames * static_cast<std::size_t>(channels), value)};
}

TEST(AudioWaveformDataTests, OneSecondAt44100GivesOneHundredBucketsOf441Frames) {
    // A ramp: frame i has level i / 44100 of 16384, so bucket k peaks at its last frame.
    AudioSampleBuffer block{AudioStreamDescription{1, 44100}, {}};
    for (int i = 0; i < 44100; ++i)
        block.samples.push_back(static_cast<std::int16_t>(i * 16384 / 44100));
    BlockReader reader({block});
    const AudioWaveformData waveform = extractWaveform(reader, 100);
    ASSERT_EQ(waveform.peaks.size(), 100u);
    EXPECT_DOUBLE_EQ(waveform.sampleRate, 100);
    EXPECT_DOUBLE_EQ(waveform.duration, 1.0);
    for (int k = 0; k < 100; ++k) {
        const int last = k * 441 + 440;
        EXPECT_FLOAT_EQ(waveform.peaks[k], static_cast<float>(last * 16384 / 44100) / 32767.0f)
            << k;
    }
}

TEST(AudioWaveformDataTests, BucketsRunAcrossBlocksAndAPartialLastBucketCounts) {
    // Uneven blocks at 48000 Hz: buckets of 480 frames run on from one block into the next.
    std::vector<AudioSampleBuffer> blocks;
    std::size_t total = 0;
    for (std::size_t size : {1000u, 333u, 47000u, 907u}) {
        blocks.push_back(constantBlock(1, 48000, size, 100));
        total += size;
    }
    ASSERT_EQ(total, 49240u);
    BlockReader reader(blocks);
    const AudioWaveformData waveform = extractWaveform(reader, 100);
    EXPECT_EQ(waveform.peaks.size(), 103u);  // 102 full buckets, then 280 frames
    EXPECT_NEAR(waveform.duration, 49240.0 / 48000.0, 1e-12);

    // 1.005 s: 100 full buckets and a last one of 240 frames.
    BlockReader exact({constantBlock(1, 48000, 48240, 7)});
    EXPECT_EQ(extractWaveform(exact, 100).peaks.size(), 101u);
}

TEST(AudioWaveformDataTests, ARateAboveTheSampleRateMakesEveryFrameAPeak) {
    BlockReader reader(
        {AudioSampleBuffer{AudioStreamDescription{1, 8000}, {0, 3276, -6553, 32767}}});
    const AudioWaveformData waveform = extractWaveform(reader, 10000);
    ASSERT_EQ(waveform.peaks.size(), 4u);
    EXPECT_FLOAT_EQ(waveform.peaks[1], 3276.0f / 32767.0f);
    EXPECT_FLOAT_EQ(waveform.peaks[2], 6553.0f / 32767.0f);
    EXPECT_FLOAT_EQ(waveform.peaks[3], 1.0f);
}

TEST(AudioWaveformDataTests, PeaksTakeTheLoudestChannel) {
    // Left silent, right at half scale; the extreme negative sample reads slightly above 1.
    AudioSampleBuffer block{AudioStreamDescription{2, 1000}, {}};
    for (int i = 0; i < 1000; ++i) {
        block.samples.push_back(0);
        block.samples.push_back(static_cast<std::int16_t>(i % 2 ? 16384 : -16384));
    }
    block.samples.push_back(0);
    block.samples.push_back(-32768);
    BlockReader reader({block});
    const AudioWaveformData waveform = extractWaveform(reader, 10);
    ASSERT_EQ(waveform.peaks.size(), 11u);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(waveform.peaks[k], 0.5, 1e-4) << k;
    EXPECT_GT(waveform.peaks[10], 1.0f);
}

TEST(AudioWaveformDataTests, LayoutComesFromTheFirstDescribedBlockOnly) {
    // Without a description the reader assumes 2 channels at 48000 Hz; a later description does
    // not change the layout once frames were read.
    BlockReader undescribed({AudioSampleBuffer{std::nullopt, std::vector<std::int16_t>(960, 1)}});
    const AudioWaveformData assumed = extractWaveform(undescribed, 100);
    EXPECT_EQ(assumed.peaks.size(), 1u);  // 480 stereo frames: one bucket of 480
    EXPECT_DOUBLE_EQ(assumed.duration, 480.0 / 48000.0);

    BlockReader changing({constantBlock(1, 1000, 100, 1), constantBlock(2, 8000, 100, 1)});
    const AudioWaveformData kept = extractWaveform(changing, 10);
    EXPECT_EQ(kept.peaks.size(), 3u);  // 100 mono frames, then 200 more read as mono
    EXPECT_DOUBLE_EQ(kept.duration, 0.3);
}

TEST(AudioWaveformDataTests, ATrackThatCannotStartGivesNoPeaks) {
    BlockReader reader({constantBlock(1, 48000, 480, 1)}, /*starts=*/false);
    const AudioWaveformData waveform = extractWaveform(reader, 50);
    EXPECT_TRUE(waveform.peaks.empty());
    EXPECT_DOUBLE_EQ(waveform.sampleRate, 50);
    EXPECT_DOUBLE_EQ(waveform.duration, 0);

    BlockReader empty({});
    EXPECT_TRUE(extractWaveform(empty, 50).peaks.empty());
}

TEST(AudioWaveformDataTests, TheResolutionMustBeAPositiveNumber) {
    for (double bad : {0.0, -1.0, std::nan(""), double{INFINITY}}) {
        BlockReader reader({});
        EXPECT_THROW(extractWaveform(reader, bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace vexelo
