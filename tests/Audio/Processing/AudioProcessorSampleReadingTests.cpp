/*
 * Writes small WAV and AAC files to a temporary folder, reads spans of them back with
 * AudioProcessor::readSamples and checks the samples by position and value. The span is given as
 * start and duration in seconds, and the expected counts and indices assume 48000 samples per
 * second whatever the file's own rate. The tests further down need no files: they check the
 * resampler as a whole-array call and as a stream, then the helpers that fit, scale and convert
 * channels.
 */
#include <gtest/gtest.h>

#include "../../Support/TestMedia.h"
#include "AudioTestSignals.h"
#include "Vexelo/Audio/Processing/AudioStreamStages.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Platform/MediaFileError.h"

namespace vexelo {
namespace sample_reading_tests {

using namespace audiotest;

class SampleReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Left a ramp of the frame index, right its negative: every frame is recognisable.
        AudioChannel left(96000), right(96000);
        // 96000 frames are 2 s at 48000 Hz, so a time of t seconds lies at index t * 48000 and the
        // left channel there holds t / 2.
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = static_cast<float>(i) / 96000.0f;
            right[i] = -left[i] * 0.5f;
        }
        writeFloatWAV(stereo(), {left, right});
        writeFloatWAV(mono(), {left});
    }
    std::filesystem::path stereo() const { return folder / "stereo.wav"; }
    std::filesystem::path mono() const { return folder / "mono.wav"; }

    testmedia::TemporaryFolder folder;
};

TEST_F(SampleReadingTest, ReadsExactlyTheSpanFromItsFirstSample) {
    // The start 0.5 s is frame 24000 and 0.25 s are 12000 frames, so the last one is 35999; a span
    // that included its end would give 12001 frames.
    const AudioChannelSet read = AudioProcessor::readSamples({stereo(), 0}, {0.5, 0.25}, 2);
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(read[0].size(), 12000u);
    EXPECT_FLOAT_EQ(read[0].front(), 24000.0f / 96000.0f);
    EXPECT_FLOAT_EQ(read[0].back(), 35999.0f / 96000.0f);
    EXPECT_FLOAT_EQ(read[1][100], -0.5f * 24100.0f / 96000.0f);
}

TEST_F(SampleReadingTest, DownMixesToOneChannelAndDoublesAMonoTrack) {
    const AudioChannelSet down = AudioProcessor::readSamples({stereo(), 0}, {1, 0.01}, 1);
    ASSERT_EQ(down.size(), 1u);
    // At 1 s the left channel is 0.5 and the right -0.25; their average is 0.125, which is 0.25 *
    // 0.5. A sum would give 0.25 instead.
    EXPECT_FLOAT_EQ(down[0][0], 0.25f * 48000.0f / 96000.0f);

    const AudioChannelSet up = AudioProcessor::readSamples({mono(), 0}, {1, 0.01}, 2);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], up[1]);
    EXPECT_EQ(up[0].size(), 480u);
}

TEST_F(SampleReadingTest, ConvertsOtherRatesTo48000) {
    std::vector<std::int16_t> pcm(44100);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] =
            static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
    testmedia::writeWAV(folder / "cd.wav", 44100, 1, pcm);
    const AudioChannelSet read = AudioProcessor::readSamples({folder / "cd.wav", 0}, {0, 1}, 1);
    // A rate converter may come out a few samples short or long at the ends of the stream, so the
    // length has a tolerance of 64 samples. The peak is taken from 1000 to 40000 to stay clear of
    // both ends.
    EXPECT_NEAR(static_cast<double>(read[0].size()), 48000, 64);
    EXPECT_NEAR(peak(read[0], 1000, 40000), 16000.0 / 32768, 0.01);
}

TEST_F(SampleReadingTest, ZeroDurationAndCancellationEndQuietlyWithProgressZeroThenOne) {
    std::vector<double> reports;
    const AudioChannelSet empty = AudioProcessor::readSamples(
        {stereo(), 0}, {0.5, 0}, 2, nullptr, [&](double p) { reports.push_back(p); });
    // A read of no duration still returns its channels, just without samples, so callers may index
    // them. Progress reports both its start and its end even though nothing was read.
    EXPECT_TRUE(empty[0].empty());
    EXPECT_EQ(reports, (std::vector<double>{0, 1}));

    ExportCancellationToken token;
    // The token is cancelled before the call: the read then returns two empty channels instead of
    // throwing, so a caller has to ask the token whether the result is whole.
    token.cancel();
    const AudioChannelSet partial = AudioProcessor::readSamples({stereo(), 0}, {0, 2}, 2, &token);
    EXPECT_EQ(partial.size(), 2u);
    EXPECT_TRUE(partial[0].empty());
}

// The first sample louder than `threshold`.
std::size_t onset(const AudioChannel& x, float threshold = 0.05f) {
    // With no sample above the threshold this gives x.size(), which the position checks below
    // would see as a wrong onset.
    return static_cast<std::size_t>(
        std::find_if(x.begin(), x.end(), [&](float v) { return std::fabs(v) > threshold; }) -
        x.begin());
}

TEST_F(SampleReadingTest, CompressedAudioIsPlacedByItsTimeStampsAlsoAfterASeek) {
    AudioChannel burst(3 * 48000, 0.0f);
    const AudioChannel tone = sine(1000, 0.5, 48000);
    // The tone fills samples 96000 to 143999, exactly the rest of the 3 s buffer; a longer tone
    // would be copied past its end.
    std::copy(tone.begin(), tone.end(), burst.begin() + 96000);
    writeFloatWAV(folder / "burst.wav", {burst});
    ASSERT_TRUE(testmedia::runFFmpeg(
        {"-i", (folder / "burst.wav").string(), "-c:a", "aac", (folder / "burst.m4a").string()}));
    const AudioChannelSet whole = AudioProcessor::readSamples({folder / "burst.m4a", 0}, {0, 3}, 1);
    // An AAC encoder puts priming samples before the sound, so counting decoded samples from the
    // first packet would place the tone late. The tolerance of 48 samples is 1 ms.
    EXPECT_NEAR(static_cast<double>(onset(whole[0])), 96000, 48);
    const AudioChannelSet sought =
        AudioProcessor::readSamples({folder / "burst.m4a", 0}, {1.9, 0.3}, 1);
    EXPECT_EQ(sought[0].size(), 14400u);
    // The span starts at 1.9 s and the tone at 2 s, so the onset lies 0.1 s, or 4800 samples, into
    // the result. Decoding after a seek may begin at an earlier packet, whose surplus has to be
    // dropped.
    EXPECT_NEAR(static_cast<double>(onset(sought[0])), 4800, 48);
}

TEST_F(SampleReadingTest, AMissingTrackOrFileThrows) {
    // Tracks count from 0 and the file has one, so index 1 is the first that does not exist.
    EXPECT_THROW(AudioProcessor::readSamples({stereo(), 1}, {0, 1}, 2), MediaFileError);
    EXPECT_THROW(AudioProcessor::readSamples({folder / "none.wav", 0}, {0, 1}, 2), MediaFileError);
}

TEST(AudioResample, KeepsEndsAndInterpolatesLinearly) {
    AudioChannel ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
    const AudioChannel doubled = AudioProcessor::resample(ramp, 2000);
    ASSERT_EQ(doubled.size(), 2000u);
    EXPECT_EQ(doubled.front(), 0.0f);
    EXPECT_EQ(doubled.back(), 999.0f);
    // Output k is read at input position k * (n - 1) / (m - 1), which maps the last sample onto
    // the last. Here 1000 * 999 / 1999 is about 499.75, and in a ramp the value equals the
    // position.
    EXPECT_NEAR(doubled[1000], 1000.0 / 1999 * 999, 1e-3);

    struct Case {
        const char* name;
        AudioChannel input;
        std::int64_t target;
        AudioChannel expected;
    };
    // Sizes where that formula has no usable divisor or no input are covered here too. Going from
    // 5 samples to 3 gives a step of 4 / 2 = 2, hence 0, 2, 4.
    const Case cases[] = {
        {"same count is unchanged", {1, 2, 3}, 3, {1, 2, 3}},
        {"one sample fills", {0.5f}, 4, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"target 0 is empty", {1, 2}, 0, {}},
        {"empty input gives zeros", {}, 3, {0, 0, 0}},
        {"halving keeps the ends", {0, 1, 2, 3, 4}, 3, {0, 2, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioProcessor::resample(c.input, c.target), c.expected) << c.name;
}

TEST(AudioResample, TheStreamingFormMatchesTheWholeArrayWhateverTheBlocks) {
    const AudioChannel input = noise(0.8, 10007);
    for (const std::int64_t target :
         {std::int64_t{10007}, std::int64_t{20011}, std::int64_t{4999}, std::int64_t{1}}) {
        const AudioChannel whole = AudioProcessor::resample(input, target);
        LinearResamplerStream stream(static_cast<std::int64_t>(input.size()), target);
        AudioChannel pieces;
        // The block sizes run 1, 4, 13, 40, 121, 364, 96 and so on, so block edges fall at
        // changing places between output samples. The start advances by the old size before the
        // size changes, and std::min cuts the last block to what is left.
        for (std::size_t start = 0, size = 1; start < input.size();
             start += size, size = size * 3 % 997 + 1)
            stream.process(input.data() + start, std::min(size, input.size() - start), pieces);
        // process appends to `pieces`, and the comparison is exact: the stream has to compute each
        // position as the whole-array form does, without rounding that builds up from block to
        // block.
        EXPECT_EQ(pieces, whole) << target;
    }
}

TEST(AudioChannels, FitChannelsCopiesPadsAndCuts) {
    const AudioChannelSet one = {{1, 2}};
    // A length of 0 with the last argument true keeps the two samples as they are and copies the
    // one channel into the second.
    EXPECT_EQ(AudioProcessor::fitChannels(one, 2, 0, true), (AudioChannelSet{{1, 2}, {1, 2}}));
    const AudioChannelSet two = {AudioChannel(10, 1.0f), {1, 2}};
    const AudioChannelSet fitted = AudioProcessor::fitChannels(two, 2, 4, false);
    EXPECT_EQ(fitted[0], AudioChannel(4, 1.0f));
    EXPECT_EQ(fitted[1], (AudioChannel{1, 2, 0, 0}));
    // No input and a channel count of 0 still give one channel, filled with zeros to the asked
    // length.
    EXPECT_EQ(AudioProcessor::fitChannels({}, 0, 2, false), (AudioChannelSet{{0, 0}}));
}

TEST(AudioChannels, GainNearOneChangesNothingAndZeroSilences) {
    AudioChannelSet set = {{0.3f, -0.7f}};
    // A gain this close to 1 has to be skipped, not applied: 0.3 * 1.0005 would already differ and
    // fail the exact comparison.
    AudioProcessor::applyGain(set, 1.0005f);
    EXPECT_EQ(set, (AudioChannelSet{{0.3f, -0.7f}}));
    AudioProcessor::applyGain(set, 0);
    EXPECT_EQ(set, (AudioChannelSet{{0, 0}}));
}

TEST(AudioChannels, AppendConvertedAveragesOrDoubles) {
    const float stereoBlock[] = {1, 0, 0.5f, 0.5f, -1, 1};
    AudioChannelSet mono(1);
    // The count is in frames, not floats: 3 frames of 2 channels are the 6 values above. The size
    // of the target set chooses the conversion, here the averages (1 + 0) / 2, (0.5 + 0.5) / 2 and
    // (-1 + 1) / 2.
    AudioProcessor::appendConverted(stereoBlock, 3, 2, mono);
    EXPECT_EQ(mono[0], (AudioChannel{0.5f, 0.5f, 0}));
    const float monoBlock[] = {0.25f, -0.25f};
    AudioChannelSet two(2);
    AudioProcessor::appendConverted(monoBlock, 2, 1, two);
    EXPECT_EQ(two[0], two[1]);
    EXPECT_EQ(two[0], (AudioChannel{0.25f, -0.25f}));
}

}  // namespace sample_reading_tests
}  // namespace vexelo
