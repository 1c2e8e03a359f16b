#include <gtest/gtest.h>

#include <limits>

#include "../../Support/TestMedia.h"
#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Model/AudioWaveformData.h"
#include "Vexelo/Platform/MediaFileError.h"

namespace vexelo {
namespace waveform_tests {

class WaveformTest : public ::testing::Test {
protected:
    // `frames` frames of `channels` channels, every sample `level`.
    std::filesystem::path steady(const std::string& name, int rate, int channels,
                                 std::size_t frames, std::int16_t level) {
        testmedia::writeWAV(
            folder / name, rate, channels,
            std::vector<std::int16_t>(frames * static_cast<std::size_t>(channels), level));
        return folder / name;
    }

    testmedia::TemporaryFolder folder;
};

TEST_F(WaveformTest, BucketsFollowTheTracksOwnRate) {
    const AudioWaveformData cd =
        AudioProcessor::extractWaveform({steady("cd.wav", 44100, 1, 44100, 16384), 0}, 100);
    EXPECT_EQ(cd.peaks.size(), 100u);
    EXPECT_DOUBLE_EQ(cd.duration, 1.0);
    EXPECT_DOUBLE_EQ(cd.sampleRate, 100);
    EXPECT_NEAR(cd.peaks[50], 0.5, 1e-4);

    const AudioWaveformData partial =
        AudioProcessor::extractWaveform({steady("partial.wav", 48000, 1, 48240, 1000), 0}, 100);
    EXPECT_EQ(partial.peaks.size(), 101u);

    // A bucket length of 0: a peak per frame.
    const AudioWaveformData fine =
        AudioProcessor::extractWaveform({steady("fine.wav", 8000, 1, 80, 1000), 0}, 10000);
    EXPECT_EQ(fine.peaks.size(), 80u);
}

TEST_F(WaveformTest, TheLoudestChannelMakesThePeak) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 4800; ++i) {
        samples.push_back(0);
        samples.push_back(static_cast<std::int16_t>(i % 2 ? 16384 : -16384));
    }
    testmedia::writeWAV(folder / "right.wav", 48000, 2, samples);
    const AudioWaveformData waveform =
        AudioProcessor::extractWaveform({folder / "right.wav", 0}, 10);
    ASSERT_EQ(waveform.peaks.size(), 1u);
    EXPECT_NEAR(waveform.peaks[0], 0.5, 1e-4);
}

TEST_F(WaveformTest, RefusesBadRatesAndUnreadableFiles) {
    const std::filesystem::path file = steady("a.wav", 48000, 1, 480, 1);
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()})
        EXPECT_THROW(AudioProcessor::extractWaveform({file, 0}, bad), std::invalid_argument) << bad;
    testmedia::writeBytes(folder / "junk.wav", "not a sound file at all");
    EXPECT_THROW(AudioProcessor::extractWaveform({folder / "junk.wav", 0}, 100), MediaFileError);
}

// A recording's sound stream may start after its picture: the peaks follow the sound where it
// plays, silent before its start, not from the movie's first second.
TEST_F(WaveformTest, ASoundStreamThatStartsLateIsDrawnWhereItPlays) {
    const std::filesystem::path movie =
        std::filesystem::path(VEXELO_LATE_AUDIO_MEDIA) / "late-audio.mkv";
    ASSERT_TRUE(std::filesystem::exists(movie)) << "ffmpeg made no late-audio movie";
    const AudioWaveformData waveform = AudioProcessor::extractWaveform({movie, 0}, 10);
    EXPECT_NEAR(waveform.duration, 8, 0.1);
    ASSERT_GE(waveform.peaks.size(), 79u);
    for (std::size_t i = 0; i < 18; ++i) EXPECT_LT(waveform.peaks[i], 0.01) << i;
    // The steady tone (an eighth of full scale) fills every bucket from its start to the end.
    for (std::size_t i = 20; i < 79; ++i) EXPECT_GT(waveform.peaks[i], 0.1) << i;
}

}  // namespace waveform_tests
}  // namespace vexelo
