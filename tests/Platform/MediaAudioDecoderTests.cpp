/*
 * Writes or generates small media files in a temporary folder, decodes them and compares the
 * samples with what went in. Each test builds a decoder for a file and an audio track index, and
 * those expecting sound call start() before reading blocks until read() returns false. PCM must
 * match exactly, while compressed sound is judged by length and level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../Support/TestMedia.h"
#include "Vexelo/Platform/MediaAudioDecoder.h"
#include "Vexelo/Platform/MediaFileError.h"

namespace vexelo {
namespace {

// The channel count and rate are those of the last block. They stay untouched when no block
// arrives, so callers start them at 0 and an empty decode fails their checks.
std::vector<std::int16_t> decodeAll(MediaAudioDecoder& decoder, int& channels, int& rate) {
    std::vector<std::int16_t> all;
    MediaAudioBlock block;
    while (decoder.read(block)) {
        channels = block.channels;
        rate = block.sampleRate;
        all.insert(all.end(), block.samples.begin(), block.samples.end());
    }
    return all;
}

int loudest(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(MediaAudioDecoderTests, PCMComesBackSampleForSample) {
    testmedia::TemporaryFolder folder;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 44100; ++i) {
        // Left runs from -1000 to 999 and right from -32768 to -32762, so swapped channels, a
        // changed scale or a clipped lowest value would show.
        samples.push_back(static_cast<std::int16_t>(i % 2000 - 1000));
        samples.push_back(static_cast<std::int16_t>(-32768 + i % 7));
    }
    testmedia::writeWAV(folder / "stereo.wav", 44100, 2, samples);

    MediaAudioDecoder decoder(folder / "stereo.wav", 0);
    ASSERT_TRUE(decoder.start());
    int channels = 0, rate = 0;
    EXPECT_EQ(decodeAll(decoder, channels, rate), samples);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    MediaAudioBlock block;
    EXPECT_FALSE(decoder.read(block));  // stays at the end
}

TEST(MediaAudioDecoderTests, CompressedSoundIsConvertedToIntegers) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "clip.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 1.0, true));
    MediaAudioDecoder decoder(movie, 0);
    ASSERT_TRUE(decoder.start());
    int channels = 0, rate = 0;
    const auto samples = decodeAll(decoder, channels, rate);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 48000);
    EXPECT_NEAR(static_cast<double>(samples.size()), 48000, 2048);
    // The test tone is a sine at an eighth of full scale; its level is steady away from the
    // codec's first and last frames.
    double sumOfSquares = 0;
    // For 48000 samples this is the middle half, 12000 up to 36000.
    const std::size_t from = samples.size() / 4, to = 3 * samples.size() / 4;
    for (std::size_t i = from; i < to; ++i) sumOfSquares += double(samples[i]) * samples[i];
    // A sine's RMS is its peak over the square root of 2: 0.125 gives about 0.088.
    EXPECT_NEAR(std::sqrt(sumOfSquares / double(to - from)) / 32767.0, 0.125 / std::sqrt(2.0),
                0.005);
}

TEST(MediaAudioDecoderTests, TheIndexCountsAudioTracksOnly) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "two voices.mkv";
    ASSERT_TRUE(testmedia::runFFmpeg(
        {"-f",   "lavfi",     "-i",          "testsrc=size=64x48:rate=5:duration=0.5",
         "-f",   "lavfi",     "-i",          "aevalsrc=0.25*sin(2*PI*300*t):s=16000:d=0.5",
         "-f",   "lavfi",     "-i",          "aevalsrc=0.75*sin(2*PI*300*t):s=16000:d=0.5",
         "-map", "0",         "-map",        "1",
         "-map", "2",         "-c:v",        "mpeg4",
         "-c:a", "pcm_s16le", movie.string()}));
    // Stream 0 of the file is the picture, so audio index 0 means the file's second stream. The
    // two peaks, 0.25 and 0.75, tell which track was read.
    for (std::size_t index : {0u, 1u}) {
        MediaAudioDecoder decoder(movie, index);
        ASSERT_TRUE(decoder.start());
        int channels = 0, rate = 0;
        const auto samples = decodeAll(decoder, channels, rate);
        EXPECT_EQ(rate, 16000);
        EXPECT_NEAR(loudest(samples) / 32767.0, index == 0 ? 0.25 : 0.75, 0.01) << index;
    }
    // The file has three streams but two audio tracks, so index 2 would be accepted if the picture
    // were counted.
    EXPECT_THROW(MediaAudioDecoder(movie, 2), MediaFileError);
    testmedia::writeBytes(folder / "text.wav", "not audio");
    EXPECT_THROW(MediaAudioDecoder(folder / "text.wav", 0), MediaFileError);
}

}  // namespace
}  // namespace vexelo
