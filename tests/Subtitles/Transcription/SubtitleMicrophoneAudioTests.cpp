/*
 * Checks how microphone sound is found, timed and written to a file for the recogniser. The first
 * cases cover the parts: writing samples, finding where speech begins, and the offset of a sound
 * stream that starts late. The fixture cases run the whole isolation on a project with a system
 * audio and a microphone track, then read the resulting file back with the engine's own reader.
 * Tones stand for the microphone, so a peak above 1000 tells its sound from silence.
 */
#include <gtest/gtest.h>

#include <random>

#include "SpokenMovies.h"
#include "Vexelo/Subtitles/Transcription/SubtitleMicrophoneAudio.h"

namespace vexelo {
namespace subtitle_microphone_audio_tests {

namespace fs = std::filesystem;

TEST(SubtitleMicrophoneAudio, SpeechFileKeepsEverySample) {
    testmedia::TemporaryFolder folder;
    // The fixed seed gives the same noise on each run. Noise over the full 16-bit range would not
    // survive a lossy codec, so equality at the end shows that the file is lossless.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-32768, 32767);
    // 48123 samples, an odd number, so frames of an even size cannot be filled exactly and the end
    // of the file is tested too.
    std::vector<std::int16_t> samples(16000 * 3 + 123);
    for (auto& s : samples) s = static_cast<std::int16_t>(value(random));

    const fs::path file = temporaryMicrophoneAudioPath(folder.path());
    EXPECT_TRUE(file.filename().string().starts_with("vexel-mic-"));
    EXPECT_EQ(file.extension(), ".m4a");
    writeSpeechAudioFile(file, samples);
    auto read = SpeechToTextEngine::readSpeechSamples(file, 0);
    // Must stop the test if it fails, because the iterator below would otherwise start past the
    // end.
    ASSERT_GE(read.size(), samples.size());
    // A last frame the encoder pads holds silence only.
    EXPECT_TRUE(std::all_of(read.begin() + static_cast<std::ptrdiff_t>(samples.size()), read.end(),
                            [](std::int16_t s) { return s == 0; }));
    // Drops the padding just checked, so that the comparison covers the original samples alone.
    read.resize(samples.size());
    EXPECT_EQ(read, samples);
}

TEST(SubtitleMicrophoneAudio, SpeechOnsetNeedsAHundredAndFiftyLoudMilliseconds) {
    testmedia::TemporaryFolder folder;
    // `quiet` seconds of silence, then a square wave of `level` (fraction of full scale).
    const auto make = [&](const std::string& name, double quiet, double level) {
        const int rate = 48000;
        std::vector<std::int16_t> samples(static_cast<std::size_t>(quiet * rate), 0);
        // One second of sound, far more than the 150 ms needed. The sign flips every 40 samples,
        // which at 48 kHz makes a 600 Hz square wave whose samples all have the same loudness.
        for (int i = 0; i < rate; ++i)
            samples.push_back(static_cast<std::int16_t>(32767 * level * ((i / 40) % 2 ? 1 : -1)));
        testmedia::writeWAV(folder / name, rate, 1, samples);
        return folder / name;
    };
    const auto onset = detectSpeechOnset(make("loud.wav", 1.3, 0.5));
    ASSERT_TRUE(onset);
    // The onset is 1.40 s: the sound starts at 1.3, has been loud for 150 ms at 1.45, and 50 ms
    // are taken off.
    EXPECT_NEAR(*onset, 1.3 + 0.15 - 0.05, 0.001);
    // The same shape at a tenth of the level is too quiet to count as speech.
    EXPECT_FALSE(detectSpeechOnset(make("quiet.wav", 1.3, 0.05)));
    // A file that cannot be opened gives no onset rather than an exception.
    EXPECT_FALSE(detectSpeechOnset(folder / "missing.wav"));
}

// A sound stream that starts after the picture: the offset added to the recogniser's times and
// the onset they are checked against both count from the movie's start, where the sound plays.
TEST(SubtitleMicrophoneAudio, ASoundThatStartsLateIsTimedFromTheMoviesStart) {
    const fs::path movie = fs::path(VEXELO_LATE_AUDIO_MEDIA) / "late-audio.mkv";
    ASSERT_TRUE(fs::exists(movie)) << "ffmpeg made no late-audio movie";
    EXPECT_NEAR(sourceAudioStartOffset(movie), 1.9, 0.01);

    // The same late start with a sound loud enough to be taken for speech from its first sample.
    testmedia::TemporaryFolder folder;
    const fs::path loud = folder / "late-loud.mkv";
    // -itsoffset applies to the input that follows it, so the picture starts at 0 and only the
    // sound is moved to 1.3 s.
    ASSERT_TRUE(testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=10:d=4",
                                      "-itsoffset", "1.3", "-f", "lavfi", "-i",
                                      "aevalsrc=0.5*sgn(sin(2*PI*300*t)):s=48000:d=2", "-c:v",
                                      "mpeg4", "-c:a", "flac", loud.string()}));
    EXPECT_NEAR(sourceAudioStartOffset(loud), 1.3, 0.01);
    const auto onset = detectSpeechOnset(loud);
    ASSERT_TRUE(onset);
    // Counted from the sound's own first sample the onset would be 0.10; counted from the movie's
    // start it is 1.40.
    EXPECT_NEAR(*onset, 1.3 + 0.15 - 0.05, 0.01);
}

// An 8 s project over the shared tone movie, with the system audio listed before the microphone.
// The shared movies are only read; what a case makes goes into its own temporary folder.
class IsolatedMicrophoneAudioTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the cases can rely on the movies
    // being there.
    void SetUp() override {
        // Made when the tests were built; only read here.
        ASSERT_TRUE(spokenmovies::present(media))
            << "espeak-ng or ffmpeg could not make the test movies";
        fs::create_directories(temporary());
        project.mediaURL = movie();
        project.duration = 8;
        project.sourceDuration = 8;
        TimelineTrack system;
        system.id = "system_audio";
        system.kind = TimelineTrackKind::audio;
        // Copied from the system track to take over its audio kind; the id and source are then
        // replaced.
        TimelineTrack mic = system;
        mic.id = "microphone";
        mic.source = "Microphone";
        project.tracks = std::vector{system, mic};
    }

    fs::path movie() const { return spokenmovies::toneMicrophone(media); }
    // A subfolder of its own, so that a case can check it for leftovers without meeting other
    // files in the test folder.
    fs::path temporary() const { return folder / "tmp"; }

    // Places the recording's seconds sourceStart to sourceEnd at start to end on the timeline,
    // under a fresh id.
    static TimelineTrackClip clip(double start, double end, double sourceStart, double sourceEnd) {
        TimelineTrackClip c;
        c.id = Uuid::random();
        c.trackID = "microphone";
        c.start = start;
        c.end = end;
        c.sourceStart = sourceStart;
        c.sourceEnd = sourceEnd;
        return c;
    }

    const fs::path media = VEXELO_SPOKEN_MOVIES;
    testmedia::TemporaryFolder folder;
    TimelineProject project;
};

TEST_F(IsolatedMicrophoneAudioTest, ClipsFollowOneAnotherWithAPauseBetween) {
    // Given out of timeline order: the second clip plays first. The third asks for seconds 20 to
    // 21 of an 8 s recording.
    project.trackClips = std::vector{clip(5, 6, 6, 7), clip(0, 2, 1, 3), clip(7, 8, 20, 21)};
    const auto audio = isolatedMicrophoneAudio(
        project, SubtitleTranscriber::microphoneClips(project), temporary(), {});
    ASSERT_TRUE(audio);
    EXPECT_TRUE(audio->usesTimelineTiming);
    EXPECT_EQ(audio->url.parent_path(), temporary());
    // The clip beyond the recording's end gives nothing.
    ASSERT_EQ(audio->pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(audio->pieces[0].fileStart, 0);
    EXPECT_NEAR(audio->pieces[0].sourceStart, 1, 1e-9);
    EXPECT_NEAR(audio->pieces[0].sourceEnd, 3, 1e-4);
    // The second piece follows the first one's 2 s and the gap, not its timeline start of 5.
    EXPECT_NEAR(audio->pieces[1].fileStart, 2 + microphonePieceGap, 1e-4);
    EXPECT_NEAR(audio->pieces[1].sourceStart, 6, 1e-9);

    const auto samples = SpeechToTextEngine::readSpeechSamples(audio->url, 0);
    const double seconds = double(samples.size()) / SpeechToTextEngine::sampleRate;
    // Two seconds and one second of clips, with a single gap between them.
    EXPECT_NEAR(seconds, 3 + microphonePieceGap, 0.3);
    // The pause between the clips is silent; the clips hold the tone.
    const auto at = [&](double t) {
        // Widened to int first, because -32768 has no positive counterpart in 16 bits.
        return std::abs(int(samples[static_cast<std::size_t>(t * SpeechToTextEngine::sampleRate)]));
    };
    int pause = 0;
    int tone = 0;
    // Takes the peak of 400 samples 1 ms apart, since a single sample of a tone may fall near
    // zero. The pause is probed from 2.05 to about 2.45 s, so the gap must stay longer than 0.45 s
    // for this to hold.
    for (int i = 0; i < 400; ++i) {
        pause = std::max(pause, at(2.05 + i * 0.001));
        tone = std::max(tone, at(1.0 + i * 0.001));
    }
    EXPECT_EQ(pause, 0);
    EXPECT_GT(tone, 1000);
}

TEST_F(IsolatedMicrophoneAudioTest, NoMicrophoneAudioLeavesNoFile) {
    // Each row changes a fresh copy of the project into one that has no microphone sound to offer.
    struct Row {
        const char* name;
        std::function<void(TimelineProject&)> edit;
    };
    const std::vector<Row> rows = {
        {"every clip beyond the recording",
         [](TimelineProject& p) { p.trackClips = std::vector{clip(0, 1, 30, 31)}; }},
        {"one audio track and no microphone track",
         [this](TimelineProject& p) {
             // This movie has a single audio track, and the one project track that is kept is the
             // system audio.
             p.mediaURL = spokenmovies::plainMovie(media);
             p.tracks = std::vector{p.tracks[0]};
         }},
    };
    for (const Row& row : rows) {
        TimelineProject p = project;
        row.edit(p);
        EXPECT_FALSE(
            isolatedMicrophoneAudio(p, SubtitleTranscriber::microphoneClips(p), temporary(), {}))
            << row.name;
        // Returning nothing is not enough: a file begun before the sound proved missing must be
        // gone as well.
        EXPECT_TRUE(fs::is_empty(temporary())) << row.name;
    }
}

TEST_F(IsolatedMicrophoneAudioTest, WholeTrackWithoutClipsStartsAtTheTrackStart) {
    // With an empty clip list the whole track is taken. Its times then count from startOffset
    // instead of the timeline.
    const auto audio = isolatedMicrophoneAudio(project, {}, temporary(), {});
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->usesTimelineTiming);
    EXPECT_DOUBLE_EQ(audio->startOffset, 0);
    EXPECT_DOUBLE_EQ(sourceAudioStartOffset(movie()), 0);
    // A missing movie gives an offset of 0 and does not throw.
    EXPECT_DOUBLE_EQ(sourceAudioStartOffset(folder / "missing.mov"), 0);
    const auto samples = SpeechToTextEngine::readSpeechSamples(audio->url, 0);
    EXPECT_NEAR(double(samples.size()) / SpeechToTextEngine::sampleRate, 8, 0.3);
}

TEST_F(IsolatedMicrophoneAudioTest, TheMicrophoneIsReadFromTheTrackThatBearsItsName) {
    // The microphone's tone first in the file, the silent system audio second, while the project
    // lists the system audio first: only the name tells them apart.
    const fs::path named = folder / "named.mov";
    // The maps put the picture first, then the tone as audio stream 0 and the silence as stream 1.
    // The handler_name entries give those streams the names that the lookup goes by.
    ASSERT_TRUE(testmedia::runFFmpeg({"-f",
                                      "lavfi",
                                      "-i",
                                      "color=c=black:s=64x48:r=10:d=3",
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      "sine=frequency=440:sample_rate=48000:d=3",
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      "anullsrc=r=48000:cl=mono:d=3",
                                      "-map",
                                      "0",
                                      "-map",
                                      "1",
                                      "-map",
                                      "2",
                                      "-c:v",
                                      "mpeg4",
                                      "-c:a",
                                      "aac",
                                      "-metadata:s:a:0",
                                      "handler_name=microphone",
                                      "-metadata:s:a:1",
                                      "handler_name=system_audio",
                                      "-shortest",
                                      named.string()}));
    project.mediaURL = named;
    const auto audio = isolatedMicrophoneAudio(project, {}, temporary(), {});
    // Choosing by position would take the second audio stream, as the microphone is second in the
    // project, and that one is silent.
    ASSERT_TRUE(audio);
    const auto samples = SpeechToTextEngine::readSpeechSamples(audio->url, 0);
    // Asks for more than a second of sound, so a nearly empty file fails here and not as a wrong
    // track below.
    ASSERT_GT(samples.size(), std::size_t(SpeechToTextEngine::sampleRate));
    int loudest = 0;
    for (std::int16_t s : samples) loudest = std::max(loudest, std::abs(int(s)));
    EXPECT_GT(loudest, 1000) << "the silent system audio was read";
}

}  // namespace subtitle_microphone_audio_tests
}  // namespace vexelo
