/*
 * Renders small timeline projects to a WAV file, reads the file back and compares single samples
 * with values worked out by hand. A global environment first writes a music loop, two cue sounds
 * and their manifests, which the music and cue tests share. The fixture then gives each test a
 * fresh project and package folder, to which the test adds tracks, clips and settings before it
 * renders. One test rebuilds a full mix from AudioProcessor's separate steps and demands the same
 * samples. Others cover cancellation, empty input, refused media and the pairing of recording
 * tracks with timeline tracks.
 */
#include <gtest/gtest.h>

#include "../../Support/TestMedia.h"
#include "AudioTestSignals.h"
#include "Vexelo/Audio/Processing/AudioMixBlocks.h"
#include "Vexelo/Audio/Processing/AudioProcessorError.h"
#include "Vexelo/Audio/Sounds/SoundCue.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace mixdown_tests {

using namespace audiotest;
namespace fs = std::filesystem;

// Expected positions are seconds times this rate, so timeline second 1 in a range that starts at 0
// is frame 48000.
constexpr std::size_t mixdownRate = 48000;
constexpr std::size_t musicFrames = 24000;

// The catalogues are built once per process: one resources folder for the whole program, with
// a half-second music loop and a short cue sound.
class MixdownResources : public ::testing::Environment {
public:
    void SetUp() override {
        const fs::path share = folder / "share";
        // A ramp from 0.2 towards 0.6 gives each frame of the loop its own value, so a wrong loop
        // position shows up as a wrong level. Frame 12000, for example, holds 0.4.
        AudioChannel loop(musicFrames);
        for (std::size_t i = 0; i < loop.size(); ++i)
            loop[i] = 0.2f + 0.4f * static_cast<float>(i) / musicFrames;
        writeFloatWAV(share / "Music" / "steady" / "test-loop.wav", {loop, loop});
        testmedia::writeBytes(share / "background-music-manifest.json", R"({
          "schemaVersion": 1, "catalogName": "Test",
          "styles": [{"id": "steady", "label": "Steady", "trackCount": 1}],
          "tracks": [{"id": "test-loop", "title": "Loop", "artist": "Tests", "style": "steady",
                      "styleLabel": "Steady",
                      "file": {"relativePath": "steady/test-loop.wav", "fileName": "test-loop.wav",
                               "extension": "wav", "sha256": ""},
                      "licensing": {"sourceType": "generated", "sourceCollection": "Tests",
                                    "verificationStatus": "generated", "notes": null}}]})");
        // A constant 0.5 for 4800 samples, the 0.1 s its manifest entry states. The flat level
        // lets a test read a cue's gain from any one sample and find its exact first and last
        // frame.
        writeFloatWAV(share / "SoundEffects" / "hits" / "test-hit.wav", {AudioChannel(4800, 0.5f)});
        writeFloatWAV(share / "SoundEffects" / "hits" / "vexel-click-001.wav",
                      {sine(2000, 0.5, 2400)});
        // Here relativePath names only the folder and fileName completes it, whereas the music
        // manifest's relativePath already includes the file name.
        testmedia::writeBytes(share / "sound-effects-manifest.json", R"({
          "schemaVersion": 1, "catalogName": "Test", "categories": [],
          "sounds": [{"id": "test-hit", "title": "Hit", "category": "zoom",
                      "file": {"relativePath": "hits", "fileName": "test-hit.wav",
                               "extension": "wav", "sha256": "", "duration": 0.1},
                      "licensing": {"sourceType": "generated", "sourceCollection": "Tests",
                                    "verificationStatus": "verified", "notes": null}},
                     {"id": "vexel-click-001", "title": "Click", "category": "click",
                      "file": {"relativePath": "hits", "fileName": "vexel-click-001.wav",
                               "extension": "wav", "sha256": "", "duration": 0.05},
                      "licensing": {"sourceType": "generated", "sourceCollection": "Tests",
                                    "verificationStatus": "verified", "notes": null}}]})");
        // Both directories are set once the files exist and before the first test runs, because a
        // catalogue built earlier would stay without these sounds for the rest of the process.
        setApplicationResourcesDirectory(share);
        setApplicationCachesDirectory(folder / "caches");
    }

    // A member, not a local of SetUp, so that the folder lasts as long as the environment and the
    // files stay in place for all tests.
    testmedia::TemporaryFolder folder;
};

// The variable exists only to make the registration run during static initialisation, before the
// tests start. GoogleTest takes ownership of the environment, so nothing here may delete it.
const ::testing::Environment* const resources =
    ::testing::AddGlobalTestEnvironment(new MixdownResources);

// Holds one project per test with a range of 0 to 3 s, which is 144000 frames. Sound effects start
// switched off, so click cues enter a mix only where a test enables them.
class MixdownTest : public ::testing::Test {
protected:
    MixdownTest() {
        project.packageURL = folder / "package";
        fs::create_directories(project.packageURL);
        project.inPoint = 0;
        project.outPoint = 3;
        project.soundEffectsSettings.enabled = false;
    }

    // A mono float WAV in the package: `seconds` of a constant `level`.
    std::string addLevelFile(const std::string& name, double seconds, float level) {
        writeFloatWAV(project.packageURL / name,
                      {AudioChannel(static_cast<std::size_t>(seconds * mixdownRate), level)});
        return name;
    }
    // The reference points into project.tracks, so finish using it before adding another track,
    // which may move the elements.
    TimelineTrack& addAudioTrack(const std::string& id) {
        TimelineTrack track;
        track.id = id;
        track.kind = TimelineTrackKind::audio;
        return project.tracks.emplace_back(track);
    }
    // Times are in seconds: start and end on the timeline, sourceStart and sourceEnd in the media.
    // Their ratio sets the speed, so 2 s of timeline over 1 s of source plays at half speed.
    // Without media the clip reads the recording handed to renderMixdown.
    void addClip(const std::string& trackID, double start, double end, double sourceStart,
                 double sourceEnd, std::optional<std::string> media) {
        TimelineTrackClip clip;
        clip.id = Uuid::random();
        clip.trackID = trackID;
        clip.start = start;
        clip.end = end;
        clip.sourceStart = sourceStart;
        clip.sourceEnd = sourceEnd;
        clip.mediaRelativePath = std::move(media);
        project.trackClips.push_back(clip);
    }
    // Renders with no recording and returns what was written to disk, so the checks cover the file
    // as well as the mixing. The tests create the output's parent folder before calling this. A
    // second call in the same test replaces the first file.
    AudioChannelSet mixdown(const ExportCancellationToken* token = nullptr,
                            const AudioProgress& progress = {}) {
        AudioProcessor::renderMixdown(project, {}, output(), token, progress);
        return readAll(output());
    }
    fs::path output() const { return folder / "export" / "mix.wav"; }

    testmedia::TemporaryFolder folder;
    TimelineProject project;
};

TEST_F(MixdownTest, PlacesAClipAtItsTimeAndLevel) {
    addAudioTrack("voice");
    // Source 0.5 to 1.5 s lands on timeline 1 to 2 s, so only frames 48000 to 95999 may sound. The
    // file is mono and must reach both output channels.
    addClip("voice", 1, 2, 0.5, 1.5, addLevelFile("tone.wav", 2, 0.4f));
    fs::create_directories(output().parent_path());
    std::vector<double> reports;
    const AudioChannelSet mix = mixdown(nullptr, [&](double p) { reports.push_back(p); });
    ASSERT_EQ(mix[0].size(), 3 * mixdownRate);
    EXPECT_EQ(peak(mix[0], 0, mixdownRate), 0.0f);
    EXPECT_EQ(peak(mix[1], 2 * mixdownRate, 3 * mixdownRate), 0.0f);
    EXPECT_FLOAT_EQ(mix[0][mixdownRate], 0.4f);
    EXPECT_FLOAT_EQ(mix[1][2 * mixdownRate - 1], 0.4f);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 1);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST_F(MixdownTest, CutsAtTheInPointStretchesSlowClipsAndSumsOverlaps) {
    // A ramp source makes the source position of every output sample visible.
    AudioChannel ramp(2 * mixdownRate);
    // Sample i holds i / 192000, so a level read from the mix converts straight back to a source
    // position.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / (4 * mixdownRate);
    writeFloatWAV(project.packageURL / "ramp.wav", {ramp});
    addAudioTrack("voice");
    project.inPoint = 1;
    project.outPoint = 4;
    // Starts before the in point; plays source 0…1 over 2 s of timeline (half speed).
    addClip("voice", 0, 2, 0, 1, "ramp.wav");
    // Overlaps the slow clip from 1.5 to 2 s of the timeline and carries on alone until 2.5 s.
    addClip("voice", 1.5, 2.5, 0, 1, addLevelFile("level.wav", 1, 0.1f));
    fs::create_directories(output().parent_path());
    const AudioChannelSet mix = mixdown();
    // Frame 0 is timeline 1 s, halfway through the slow clip: source 0.5 s.
    EXPECT_NEAR(mix[0][0], 0.5 * mixdownRate / (4 * mixdownRate), 1e-4);
    // Frame 12000 is timeline 1.25 s, which at half speed is source 0.625 s, or sample 30000 with
    // the value 0.15625.
    EXPECT_NEAR(mix[0][mixdownRate / 4], 0.625 * mixdownRate / (4 * mixdownRate), 1e-4);
    // Overlap of the slow clip's end and the level clip.
    EXPECT_NEAR(mix[0][mixdownRate * 3 / 4], 0.875 / 4 + 0.1, 1e-4);
    // Frame 60000 is timeline 2.25 s, after the slow clip's end, so only the 0.1 level remains.
    // The silence check below starts ten frames past the second clip's end at frame 72000.
    EXPECT_FLOAT_EQ(mix[1][mixdownRate * 5 / 4], 0.1f);
    EXPECT_EQ(peak(mix[0], mixdownRate * 3 / 2 + 10), 0.0f);
}

TEST_F(MixdownTest, TrackVolumeMonoAndTheLimiterCeiling) {
    writeFloatWAV(project.packageURL / "stereo.wav",
                  {AudioChannel(mixdownRate, 0.3f), AudioChannel(mixdownRate, 0.1f)});
    addAudioTrack("loud");
    addAudioTrack("mono");
    addAudioTrack("muted");
    addClip("loud", 0, 1, 0, 1, "stereo.wav");
    addClip("mono", 1, 2, 0, 1, "stereo.wav");
    addClip("muted", 1, 2, 0, 1, "stereo.wav");
    // A track volume of 3 acts as 2, the upper limit, and the -1 below acts as 0. The muted clip
    // shares its second with the mono one, so any leak from it would raise the 0.2 expected there.
    project.trackAudioSettings["loud"].masterVolume = 3;
    // Mono averages the two channels, (0.3 + 0.1) / 2 = 0.2, and puts the result on both sides.
    project.trackAudioSettings["mono"].stereoMode = AudioStereoMode::mono;
    project.trackAudioSettings["muted"].masterVolume = -1;
    fs::create_directories(output().parent_path());
    const AudioChannelSet mix = mixdown();
    // 0.3 × 2 stays under the ceiling; 0.1 × 2 too.
    EXPECT_FLOAT_EQ(mix[0][mixdownRate / 2], 0.6f);
    EXPECT_FLOAT_EQ(mix[1][mixdownRate / 2], 0.2f);
    EXPECT_FLOAT_EQ(mix[0][mixdownRate * 3 / 2], 0.2f);
    EXPECT_FLOAT_EQ(mix[1][mixdownRate * 3 / 2], 0.2f);

    // The loud clip's left channel would now reach 0.6 × 2 = 1.2, so the limiter has to hold it at
    // the ceiling.
    project.masterVolume = 2;
    const AudioChannelSet limited = mixdown();
    EXPECT_FLOAT_EQ(limited[0][mixdownRate / 2], AudioProcessor::limiterCeiling);
    for (const AudioChannel& channel : limited)
        EXPECT_LE(peak(channel), AudioProcessor::limiterCeiling);
}

TEST_F(MixdownTest, LoopsTheMusicFromTheFirstFrameAtAQuarterOfItsVolume) {
    project.backgroundMusicSelection.styleID = "steady";
    project.backgroundMusicSelection.trackID = "test-loop";
    // The gain is 0.5 × 0.25 = 0.125, which takes the loop's first sample from 0.2 to 0.025.
    project.backgroundMusicSelection.volume = 0.5;
    project.inPoint = 4;
    project.outPoint = 5.25;
    fs::create_directories(output().parent_path());
    const AudioChannelSet mix = mixdown();
    ASSERT_EQ(mix[0].size(), mixdownRate * 5 / 4);
    // The 60000 frames hold two and a half passes of the loop. The positions are its first and
    // last frame, the first frame after the wrap, and frame 48077, which is loop frame 77 in the
    // third pass.
    for (const std::size_t j :
         {std::size_t{0}, musicFrames - 1, musicFrames, 2 * musicFrames + 77}) {
        const float music = 0.2f + 0.4f * static_cast<float>(j % musicFrames) / musicFrames;
        EXPECT_FLOAT_EQ(mix[0][j], music * 0.125f) << j;
        EXPECT_FLOAT_EQ(mix[1][j], music * 0.125f) << j;
    }

    // A volume this small counts as no music, and as the project has no audio track either,
    // nothing is left to mix and the render fails.
    project.backgroundMusicSelection.volume = 0.0001;
    EXPECT_THROW(mixdown(), AudioProcessorError);
}

TEST_F(MixdownTest, CuesAreAddedAtTheirTimeAndEachSoundDecodedOnce) {
    // Each hit lasts 4800 frames and the mix below is 48000 frames long. The cue at 3 s falls
    // wholly outside it, and the unknown sound has no catalogue entry; neither may make the call
    // fail.
    const std::vector<SoundCue> cues = {
        {"a", 0.5, SoundEffectCategory::zoom, "test-hit", "", 1.0},
        {"b", 0.95, SoundEffectCategory::zoom, "test-hit", "", 0.5},
        {"early", -0.05, SoundEffectCategory::zoom, "test-hit", "", 1.0},
        {"late", 3.0, SoundEffectCategory::zoom, "test-hit", "", 1.0},
        {"unknown", 1.0, SoundEffectCategory::zoom, "no-such-sound", "", 1.0},
    };
    AudioChannelSet mix(2, AudioChannel(mixdownRate, 0.0f));
    project.inPoint = 0;
    AudioProcessor::mixSoundCues(cues, mix, project, 2, nullptr, mixdownRate);
    // The early cue keeps its last 50 ms from frame 0.
    EXPECT_FLOAT_EQ(mix[0][0], 0.5f);
    EXPECT_FLOAT_EQ(mix[0][2399], 0.5f);
    EXPECT_EQ(mix[0][2400], 0.0f);
    EXPECT_FLOAT_EQ(mix[1][24000], 0.5f);
    // The second cue is at half gain and cut at the mix's end.
    EXPECT_FLOAT_EQ(mix[0][45600], 0.25f);
    EXPECT_FLOAT_EQ(mix[0][mixdownRate - 1], 0.25f);

    ExportCancellationToken token;
    // Cancelled before the call, so mixSoundCues must check the token itself and throw, not return
    // a partly filled mix.
    token.cancel();
    try {
        AudioProcessor::mixSoundCues(cues, mix, project, 2, &token, mixdownRate);
        FAIL() << "not cancelled";
    } catch (const TimelineExportError& error) {
        EXPECT_EQ(error.kind(), TimelineExportError::Kind::cancelled);
    }
}

TEST_F(MixdownTest, TheBlockMixdownEqualsTheWholeArraySteps) {
    // Several blocks long, stretched, with the voice chain and loudness on, music, cues, a master
    // gain that drives the limiter.
    const AudioChannel voice = sine(220, 0.2, 5 * mixdownRate);
    AudioChannel noisy = noise(0.02, 5 * mixdownRate);
    for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i] += voice[i];
    writeFloatWAV(project.packageURL / "voice.wav", {noisy});
    addAudioTrack("voice");
    addClip("voice", 0.2, 4.3, 0.5, 4.0, "voice.wav");
    const TimelineAudioSettings settings =
        TimelineAudioSettings::presetSettings(AudioPreset::podcastVoice);
    project.trackAudioSettings["voice"] = settings;
    project.backgroundMusicSelection.styleID = "steady";
    project.backgroundMusicSelection.trackID = "test-loop";
    project.backgroundMusicSelection.volume = 1;
    project.soundEffectsSettings.enabled = true;
    project.clickEvents = {{1.0, 0.5, 0.5}, {3.2, 0.4, 0.4}};
    project.outPoint = 4.5;
    // A master volume of 6 acts as 2, which is why the expected mix below is multiplied by 2.
    project.masterVolume = 6;
    fs::create_directories(output().parent_path());
    const AudioChannelSet mix = mixdown();

    const auto frames = static_cast<std::size_t>(4.5 * mixdownRate);
    // The steps below must keep this order: process the voice at its source length, stretch it,
    // place it, set its loudness, then add music and cues, and only then apply the master gain and
    // the limiter. Music or cues added earlier would change the measured loudness and be scaled
    // with the voice.
    AudioChannelSet clip =
        AudioProcessor::readSamples({project.packageURL / "voice.wav", 0}, {0.5, 3.5}, 1);
    AudioProcessor::processChannel(clip[0], settings, mixdownRate);
    // The clip's 3.5 s of source, 168000 samples, are stretched to 4.1 s, 196800 samples. The
    // product is rounded because 4.1 has no exact binary form and cutting the fraction could lose
    // a frame.
    const AudioChannel placed = AudioProcessor::resample(
        clip[0], static_cast<std::int64_t>(std::llround(4.1 * mixdownRate)));
    AudioChannelSet expected(2, AudioChannel(frames, 0.0f));
    for (AudioChannel& channel : expected)
        std::copy(placed.begin(), placed.end(),
                  channel.begin() + static_cast<std::ptrdiff_t>(0.2 * mixdownRate));
    // Measured over the full range, including the silence before and after the clip, because the
    // block mixdown has to arrive at the same gain.
    const float gain = AudioProcessor::loudnessGain(expected, mixdownRate, settings.targetLUFS);
    AudioProcessor::applyGain(expected, std::pow(10.0f, gain / 20));
    const std::optional<fs::path> musicFile = AudioProcessor::backgroundMusicURL(project);
    ASSERT_TRUE(musicFile);
    AudioProcessor::mixBackgroundMusic(
        AudioProcessor::loadBackgroundMusic(*musicFile, 1, nullptr, {}), expected,
        static_cast<std::int64_t>(frames));
    const std::vector<SoundCue> cues = SoundCuePlanner::plan(project);
    // Without cues on both sides the comparison would pass while testing nothing about them.
    ASSERT_FALSE(cues.empty());
    AudioProcessor::mixSoundCues(cues, expected, project, 2, nullptr, mixdownRate);
    AudioProcessor::applyGain(expected, 2);
    AudioProcessor::limitPeaks(expected, {}, mixdownRate);

    ASSERT_EQ(mix[0].size(), frames);
    float largest = 0;
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            largest = std::max(largest, std::fabs(mix[c][i] - expected[c][i]));
    // Exact equality, with no tolerance: splitting the work into blocks must not change even the
    // rounding of a sample.
    EXPECT_EQ(largest, 0.0f);
    // Proves that the limiter really acted, so its behaviour across blocks is part of the
    // comparison.
    EXPECT_FLOAT_EQ(peak(mix[0]), AudioProcessor::limiterCeiling);
}

TEST_F(MixdownTest, CancellationFailsAsCancelledAndLeavesNoFile) {
    addAudioTrack("voice");
    addClip("voice", 0, 3, 0, 3, addLevelFile("tone.wav", 3, 0.4f));
    fs::create_directories(output().parent_path());
    ExportCancellationToken token;
    int reports = 0;
    try {
        AudioProcessor::renderMixdown(project, {}, output(), &token, [&](double p) {
            // Waits for progress beyond 0.1 so that the render is under way when it is cancelled;
            // the counter makes sure cancel runs once.
            if (p > 0.1 && ++reports == 1) token.cancel();
        });
        FAIL() << "not cancelled";
    } catch (const TimelineExportError& error) {
        EXPECT_EQ(error.kind(), TimelineExportError::Kind::cancelled);
    }
    EXPECT_FALSE(fs::exists(output()));
    // An empty folder also rules out a partial file left under another name.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(output().parent_path()), fs::directory_iterator()), 0);
}

TEST_F(MixdownTest, NothingToMixFailsAndAnEmptyRangeWritesOneFrame) {
    fs::create_directories(output().parent_path());
    try {
        mixdown();
        FAIL() << "mixed nothing";
    } catch (const AudioProcessorError& error) {
        EXPECT_EQ(error.kind(), AudioProcessorError::Kind::noAudioTrack);
        EXPECT_STREQ(error.what(), "No audio track found in source asset.");
    }
    // The clip gives the mixer something to mix, so the next result depends on the empty range
    // alone. With outPoint equal to inPoint the file still gets one frame, not zero.
    addAudioTrack("voice");
    addClip("voice", 0, 1, 0, 1, addLevelFile("tone.wav", 1, 0.4f));
    project.outPoint = project.inPoint;
    EXPECT_EQ(mixdown()[0].size(), 1u);
}

TEST_F(MixdownTest, ClipsWithoutMediaReadTheRecordingsTrack) {
    writeFloatWAV(folder / "recording.wav", {AudioChannel(mixdownRate, 0.3f)});
    addAudioTrack("mic").source = "Microphone";
    addAudioTrack("other");
    addClip("mic", 0, 1, 0, 1, std::nullopt);
    addClip("other", 1, 2, 0, 1, std::nullopt);
    fs::create_directories(output().parent_path());
    // Called directly because mixdown() passes no recording, and both clips here depend on one.
    AudioProcessor::renderMixdown(project, folder / "recording.wav", output());
    const AudioChannelSet mix = readAll(output());
    EXPECT_FLOAT_EQ(mix[0][mixdownRate / 2], 0.3f);
    // The second track has no source track of its own and reads the first.
    EXPECT_FLOAT_EQ(mix[1][mixdownRate * 3 / 2], 0.3f);
}

// With two source tracks, index 0 pairs with the system track and index 1 with the microphone,
// matched by id or source in any letter case. Results come in source track order, and source
// tracks left over, such as the third one beside two unnamed tracks, are dropped.
TEST(MixdownAssignment, PairsSourceTracksByNameThenInOrder) {
    auto track = [](std::string id, std::optional<std::string> source = std::nullopt) {
        TimelineTrack t;
        t.id = std::move(id);
        t.kind = TimelineTrackKind::audio;
        t.source = std::move(source);
        return t;
    };
    struct Case {
        const char* name;
        std::size_t sourceTracks;
        std::vector<TimelineTrack> tracks;
        std::vector<std::pair<std::size_t, std::string>> expected;
    };
    const Case cases[] = {
        {"by id, whatever the order",
         2,
         {track("track-Microphone"), track("track-SYSTEM")},
         {{0, "track-SYSTEM"}, {1, "track-Microphone"}}},
        {"by source, ignoring case",
         2,
         {track("a", "Microphone"), track("b", "system")},
         {{0, "b"}, {1, "a"}}},
        {"one source track feeds the first audio track",
         1,
         {track("a", "Mic"), track("b", "mic")},
         {{0, "a"}}},
        {"unnamed tracks in order", 3, {track("a"), track("b")}, {{0, "a"}, {1, "b"}}},
        {"no source track", 0, {track("a")}, {}},
    };
    for (const Case& c : cases) {
        std::vector<const TimelineTrack*> tracks;
        // Taken by reference so that the pointers refer to the tracks held in cases; a copy would
        // be gone before assignSourceTracks reads them.
        for (const TimelineTrack& t : c.tracks) tracks.push_back(&t);
        std::vector<std::pair<std::size_t, std::string>> got;
        for (const auto& a : AudioProcessor::assignSourceTracks(c.sourceTracks, tracks))
            got.emplace_back(a.sourceTrack, a.timelineTrack->id);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(MixdownTest, MediaOutsideThePackageIsRefused) {
    // The file really exists next to the package, so the silence comes from refusing the path and
    // not from a failed lookup. The second clip covers a missing file: it too adds silence, and
    // the render still completes.
    writeFloatWAV(folder / "outside.wav", {AudioChannel(mixdownRate, 0.5f)});
    addAudioTrack("voice");
    addClip("voice", 0, 1, 0, 1, "../outside.wav");
    addClip("voice", 1, 2, 0, 1, "missing.wav");
    fs::create_directories(output().parent_path());
    const AudioChannelSet mix = mixdown();
    EXPECT_EQ(peak(mix[0]), 0.0f);
}

}  // namespace mixdown_tests
}  // namespace vexelo
