#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "../../../Support/TestMedia.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioTrack.h"

namespace vexelo {
namespace preview_audio_tests {

double rms(const float* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0;
}

TEST(PreviewAudioReader, ReadsFromASeekAtEachStreamsGain) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "tone.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 2, true));
    PreviewAudioReader reader(movie);
    ASSERT_EQ(reader.streamCount(), 1);

    std::vector<float> loud;
    reader.seek(0.5);
    while (loud.size() < 48'000 && reader.read(4096, {1.0f}, loud)) {
    }
    ASSERT_GE(loud.size(), 48'000u);
    // ffmpeg's sine source has amplitude 1/8, on both channels: an RMS of about 0.088.
    EXPECT_NEAR(rms(loud.data() + 4096, 40'000), 0.125 / std::sqrt(2.0), 0.02);

    std::vector<float> quiet;
    reader.seek(0.5);
    reader.read(4096, {0.25f}, quiet);
    ASSERT_FALSE(quiet.empty());
    EXPECT_NEAR(rms(quiet.data() + 1024, quiet.size() - 1024),
                0.25 * rms(loud.data() + 1024, quiet.size() - 1024), 0.005);

    // From 1.5 s there is half a second left, then the end.
    std::vector<float> tail;
    reader.seek(1.5);
    while (reader.read(4096, {}, tail)) {
    }
    EXPECT_NEAR(double(tail.size()) / 2 / 48'000, 0.5, 0.05);

    PreviewAudioReader silent(
        testmedia::makeMovie(folder / "mute.mp4", 1, false) ? folder / "mute.mp4" : movie);
    EXPECT_EQ(silent.streamCount(), 0);
    std::vector<float> none;
    EXPECT_FALSE(silent.read(1024, {}, none));
}

TEST(PreviewAudioTrack, SoundsOnlyWhileAudibleAtItsVolume) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "tone.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 2, true));
    PreviewAudioTrack track;
    track.setFile(movie);
    const auto pull = [&](int frames) {
        std::vector<float> mix(std::size_t(frames) * 2, 0.0f);
        int got = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got < frames && std::chrono::steady_clock::now() < deadline) {
            const int n = track.mixInto(mix.data() + std::size_t(got) * 2, frames - got);
            got += n;
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        mix.resize(std::size_t(got) * 2);
        return mix;
    };
    track.restart(0.5, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(pull(100).empty()) << "a paused player is silent";

    track.restart(0.5, true);
    const std::vector<float> full = pull(9600);
    ASSERT_EQ(full.size(), 19'200u);
    EXPECT_NEAR(rms(full.data(), full.size()), 0.125 / std::sqrt(2.0), 0.02);
    EXPECT_EQ(track.consumedFrames(), 9600);

    track.setVolume(0.5f);
    const std::vector<float> half = pull(9600);
    ASSERT_EQ(half.size(), 19'200u);
    EXPECT_NEAR(rms(half.data(), half.size()), 0.5 * rms(full.data(), full.size()), 0.01);
}

}  // namespace preview_audio_tests
}  // namespace vexelo
