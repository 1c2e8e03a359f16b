#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "../../../Support/TestMedia.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"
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

// A movie in fragments that another file took the place of, as the background rewrite gives a
// recording its index at the end: the next seek reads the new file and lets the old one go.
TEST(PreviewAudioReader, MovesToTheMovieThatTookTheNameAtItsNextSeek) {
    testmedia::TemporaryFolder folder;
    const auto tone = folder / "tone.mov";
    const auto movie = folder / "recording.mov";
    const auto indexed = folder / "indexed.mov";
    ASSERT_TRUE(testmedia::makeMovie(tone, 2, true));
    ASSERT_TRUE(testmedia::makeFragmentedAndIndexed(tone, movie, indexed));
    PreviewAudioReader reader(movie);
    ASSERT_EQ(reader.streamCount(), 1);
    std::vector<float> head;
    reader.seek(0.5);
    ASSERT_TRUE(reader.read(4096, {1.0f}, head));
    std::filesystem::rename(indexed, movie);
    ASSERT_TRUE(testmedia::holdsRemovedFile(movie)) << "the fragments, read until the next seek";
    std::vector<float> tail;
    reader.seek(1.5);
    while (reader.read(4096, {1.0f}, tail)) {
    }
    EXPECT_FALSE(testmedia::holdsRemovedFile(movie));
    EXPECT_NEAR(double(tail.size()) / 2 / 48'000, 0.5, 0.05);
    ASSERT_GT(tail.size(), 8192u);
    EXPECT_NEAR(rms(tail.data() + 4096, 4096), 0.125 / std::sqrt(2.0), 0.02);
}

// An output that waits for the track: each pull goes on at the frame after the last one mixed,
// as long as the track gives sound within two seconds.
struct WaitingOutput {
    PreviewAudioTrack& track;
    std::int64_t frame = 0;

    std::vector<float> pull(int frames) {
        std::vector<float> mix(std::size_t(frames) * 2, 0.0f);
        int got = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got < frames && std::chrono::steady_clock::now() < deadline) {
            const int n = track.mixInto(mix.data() + std::size_t(got) * 2, frames - got, frame);
            got += n;
            frame += n;
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        mix.resize(std::size_t(got) * 2);
        return mix;
    }
};

// Sign changes of the left channel per second.
double frequency(const std::vector<float>& stereo) {
    int crossings = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++crossings;
    return crossings / 2.0 / (double(stereo.size()) / 2 / 48'000);
}

TEST(PreviewAudioTrack, SoundsWhilePlayingAtItsVolumeAndSpeed) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "tone.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 3, true));
    PreviewAudioTrack track;
    track.setFile(movie);
    WaitingOutput output{track};
    track.restart(0.5, 0, output.frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(output.pull(100).empty()) << "a paused player is silent";

    track.restart(0.5, 1, output.frame);
    const std::vector<float> full = output.pull(9600);
    ASSERT_EQ(full.size(), 19'200u);
    EXPECT_NEAR(rms(full.data(), full.size()), 0.125 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(frequency(full), 440, 5);
    EXPECT_EQ(track.consumedFrames(), 9600);

    track.setVolume(0.5f);
    const std::vector<float> half = output.pull(9600);
    ASSERT_EQ(half.size(), 19'200u);
    EXPECT_NEAR(rms(half.data(), half.size()), 0.5 * rms(full.data(), full.size()), 0.01);

    // Twice the speed: the file goes by twice as fast and its pitch rises with it, as the export
    // plays a faster clip; half the speed the other way.
    track.setVolume(1);
    for (const double rate : {2.0, 0.5}) {
        track.restart(0.5, rate, output.frame);
        const std::vector<float> sped = output.pull(9600);
        ASSERT_EQ(sped.size(), 19'200u) << rate;
        EXPECT_NEAR(frequency(sped), 440 * rate, 8) << rate;
        EXPECT_NEAR(rms(sped.data(), sped.size()), 0.125 / std::sqrt(2.0), 0.02) << rate;
        EXPECT_NEAR(track.consumedFrames(), 9600 * rate, 2) << rate;
    }
}

TEST(PreviewAudioTrack, KeepsToTheOutputFrameItWasStartedAt) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "tone.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 3, true));
    PreviewAudioTrack track;
    track.setFile(movie);
    // Started for frame 1000; the output comes at frame 1000 + 4800: the first tenth of a second
    // was not heard in time and is skipped.
    track.restart(0.5, 1, 1000);
    std::vector<float> mix(2 * 480, 0.0f);
    int got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got == 0 && std::chrono::steady_clock::now() < deadline) {
        got = track.mixInto(mix.data(), 480, 5800);
        if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(got, 480);
    EXPECT_EQ(track.consumedFrames(), 4800 + 480);

    // Started for a frame inside the next block: it begins part way into it.
    track.restart(0.5, 1, 20'000 + 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::fill(mix.begin(), mix.end(), 0.0f);
    ASSERT_EQ(track.mixInto(mix.data(), 480, 20'000), 380);
    EXPECT_EQ(rms(mix.data(), 200), 0);
    EXPECT_GT(rms(mix.data() + 200, 760), 0.05);
}

// The music's rule in the export: frame k of the mix plays frame k modulo the file's length.
TEST(PreviewAudioTrack, ALoopGoesOnFromTheStartWithoutAGap) {
    testmedia::TemporaryFolder folder;
    const auto music = folder / "loop.wav";
    constexpr int length = 4800;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < length; ++i) {
        const auto v =
            static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 3 * i / length) + 4 * (i % 1000));
        samples.push_back(v);
        samples.push_back(static_cast<std::int16_t>(-v));
    }
    testmedia::writeWAV(music, 48'000, 2, samples);
    PreviewAudioTrack track;
    track.setFile(music);
    track.setLoops(true);
    WaitingOutput output{track};
    track.restart(0.025, 1, output.frame);
    const std::vector<float> heard = output.pull(length * 3);
    ASSERT_EQ(heard.size(), std::size_t(length) * 6);
    int wrong = 0;
    for (int k = 0; k < length * 3; ++k) {
        const int source = (k + 1200) % length;
        if (std::abs(heard[2 * std::size_t(k)] - samples[2 * std::size_t(source)] / 32768.0f) >
            1e-4f)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// The clock the pictures and the playhead keep to: the device's played time, ahead of which
// sound handed over now is heard by what the device still holds; steady time while the device
// plays nothing and after it fails, never going back.
TEST(PreviewAudioOutput, ItsClockIsTheSoundThePlayingDeviceHasPlayed) {
    PreviewAudioOutput& output = PreviewAudioOutput::shared();
    ASSERT_FALSE(output.isRunning()) << "no sound device in this program";
    const auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    output.deviceStarted();
    const double start = output.clock();
    std::vector<float> block(2 * 4800);
    output.mix(block.data(), 4800);
    output.devicePlayed(40'000);
    EXPECT_NEAR(output.clock() - start, 0.04, 0.021);
    const PreviewAudioAnchor anchor = output.anchor();
    EXPECT_NEAR(anchor.seconds - start, 0.1, 1e-9) << "after the 0.1 s handed over";
    // Between the device's reports the clock runs on, but never past what was handed over.
    output.devicePlayed(100'000);
    sleep(30);
    EXPECT_NEAR(output.clock() - start, 0.1, 1e-9);

    // Stalled: steady time takes over, from where the device was.
    sleep(300);
    output.devicePlayed(100'000);
    EXPECT_FALSE(output.isRunning());
    const double stalled = output.clock();
    EXPECT_NEAR(stalled - start, 0.1, 0.02);
    sleep(50);
    EXPECT_NEAR(output.clock() - stalled, 0.05, 0.03);
    // Playing again, the device's time counts on from there.
    output.mix(block.data(), 4800);
    const double resumed = output.clock();
    output.devicePlayed(110'000);
    EXPECT_TRUE(output.isRunning());
    EXPECT_GE(output.clock(), resumed);
    EXPECT_LE(output.clock() - resumed, 0.031);
    output.devicePlayed(std::nullopt);
    EXPECT_FALSE(output.isRunning());
    const double lost = output.clock();
    sleep(20);
    EXPECT_GT(output.clock(), lost);
}

}  // namespace preview_audio_tests
}  // namespace vexelo
