/*
 * Checks which audio sources a timeline project yields and how their waveforms are extracted,
 * stored in the editor store and reported to callers. A fixture holds a project, a scripted media
 * reader and a manually driven executor, so no real file is decoded and nothing runs until a test
 * drains the queue. The usual path is to edit the project, make a store, start a load, run the
 * executor, then compare the store, the completion's dictionary and the reader's log of loaded and
 * opened files. Two halves of a load can be run apart: extraction as background work, and delivery
 * as store thread work.
 */
#include <gtest/gtest.h>

#include <set>

#include "../Import/ImportTestSupport.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/TimelineEditor/Audio/TimelineAudioWaveform.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using importtests::BlockReader;
using importtests::RecordedOperations;
using importtests::ScriptedMediaAssets;

TimelineTrack audioTrack(std::string id) {
    return {.id = std::move(id), .kind = TimelineTrackKind::audio};
}

// Every clip gets a fresh random id, so two clips with the same media path are still distinct
// clips and only the path can make them count as one source.
TimelineTrackClip clipOn(std::string trackID, std::optional<std::string> media) {
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = std::move(trackID);
    clip.end = 1;
    clip.mediaRelativePath = std::move(media);
    return clip;
}

// A mono track of `seconds` at 1000 Hz whose samples all have `level`.
std::unique_ptr<AudioSampleBufferReader> steadyTrack(double seconds, std::int16_t level) {
    // The sample count is seconds times 1000, cut to a whole number: 2 seconds give 2000 samples.
    // With one constant level, each bin's peak is that level, whatever the bin size.
    return std::make_unique<BlockReader>(std::vector<AudioSampleBuffer>{
        {AudioStreamDescription{1, 1000},
         std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000), level)}});
}

class TimelineAudioWaveformTests : public ::testing::Test {
protected:
    // Default member initializers run before this body, so assets already exists when its
    // callbacks are set. Tests may replace either callback later, before the load that should use
    // it.
    TimelineAudioWaveformTests() {
        project.packageURL = "/projects/Demo.vexelo";
        project.mediaURL = "/projects/Demo.vexelo/recording.mov";
        project.tracks = {{.id = "screen", .kind = TimelineTrackKind::screencast},
                          audioTrack("system_audio"),
                          audioTrack("microphone")};
        // Every movie has one audio track; the level tells the sources apart.
        assets->load = [](const fs::path&) { return TimelineMediaAsset{2, {}, 1}; };
        // The path is compared when a file is opened, not here. The project's own movie gives
        // level 1000 and any other file 2000, so a peak shows which file it came from.
        assets->open = [this](const fs::path& file, std::size_t) {
            return steadyTrack(2, file == project.mediaURL ? 1000 : 2000);
        };
    }

    // The store starts from the project as it is at this call, so tests finish their edits to the
    // fixture's project first. The recorder, reader and executor are shared pointers, which lets a
    // test inspect them and lets them outlive the store.
    TimelineEditorStore makeStore() {
        return TimelineEditorStore(project,
                                   importtests::recordingEnvironment(recorded, assets, executor));
    }

    // Runs a load to its end and returns what its completion received.
    AudioWaveformDictionary load(TimelineEditorStore& store, double bins = 10) {
        // The optional tells a completion that never ran from one that received an empty
        // dictionary; the first fails the expectation, and the second is a valid result.
        std::optional<AudioWaveformDictionary> received;
        loadAudioWaveforms(store, bins, [&](const AudioWaveformDictionary& d) { received = d; });
        // The completion writes to a local by reference, so the queue is drained before this
        // function returns.
        executor->runUntilIdle();
        EXPECT_TRUE(received.has_value());
        return received.value_or(AudioWaveformDictionary{});
    }

    TimelineProject project;
    std::shared_ptr<RecordedOperations> recorded = std::make_shared<RecordedOperations>();
    std::shared_ptr<ScriptedMediaAssets> assets = std::make_shared<ScriptedMediaAssets>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
};

// A sorted set makes key comparisons independent of the dictionary's iteration order.
std::set<std::string> keysOf(const AudioWaveformDictionary& waveforms) {
    std::set<std::string> keys;
    for (const auto& entry : waveforms) keys.insert(entry.first);
    return keys;
}

TEST_F(TimelineAudioWaveformTests, RequestsForTheProjectTracksThenTheirClipMedia) {
    // Of these six clips only two add a request. The first path is trimmed, the screen clip is on
    // a non-audio track, the third repeats the trimmed path of the first, and the blank and absent
    // paths name no media.
    project.trackClips = {
        clipOn("microphone", " \tassets/voice over.m4a\n "),
        clipOn("screen", "assets/media/screen-only.mov"),  // not an audio track
        clipOn("system_audio", "assets/voice over.m4a"),   // the same path again
        clipOn("microphone", "   "),
        clipOn("microphone", std::nullopt),
        clipOn("system_audio", "assets/media/music.mp3"),
    };
    TimelineEditorStore store = makeStore();

    const std::vector<AudioWaveformRequest> requests = buildWaveformRequests(store.project());

    // Clip paths are expected below the canonical package folder. The weak form also accepts a
    // path that does not exist on disk, as here.
    const fs::path package = fs::weakly_canonical(project.packageURL);
    // Order matters: project tracks first, in track order with indexes 0 and 1, then clip media in
    // order of first appearance. Clip requests use index 0, a "media:" key and an empty last
    // field.
    EXPECT_EQ(requests,
              (std::vector<AudioWaveformRequest>{
                  {"system_audio", project.mediaURL, 0, "system_audio"},
                  {"microphone", project.mediaURL, 1, "microphone"},
                  {"media:assets/voice over.m4a", package / "assets/voice over.m4a", 0, ""},
                  {"media:assets/media/music.mp3", package / "assets/media/music.mp3", 0, ""},
              }));
}

// The clip does have a media path, but with no audio track there is nothing to request. The load
// still answers, with an empty dictionary and without touching the reader.
TEST_F(TimelineAudioWaveformTests, WithoutAudioTracksClipMediaAreNotConsidered) {
    project.tracks = {{.id = "screen", .kind = TimelineTrackKind::screencast}};
    project.trackClips = {clipOn("screen", "assets/media/a.mov")};
    TimelineEditorStore store = makeStore();
    EXPECT_TRUE(buildWaveformRequests(store.project()).empty());

    EXPECT_TRUE(load(store).empty());
    EXPECT_TRUE(assets->loaded.empty());
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
}

TEST_F(TimelineAudioWaveformTests, ClipMediaOutsideThePackageAreNotRead) {
    // One path climbs out with "..", the other is absolute. Both are dropped while the requests
    // are built, before any file could be opened.
    project.trackClips = {clipOn("microphone", "../../etc/secret.wav"),
                          clipOn("microphone", "/etc/secret.wav")};
    TimelineEditorStore store = makeStore();
    EXPECT_EQ(buildWaveformRequests(store.project()).size(), 2u);  // the two project tracks only
}

TEST_F(TimelineAudioWaveformTests, LoadsEverySourceOnceAndTheNextCallReturnsAtOnce) {
    project.trackClips = {clipOn("microphone", "assets/voice.m4a")};
    TimelineEditorStore store = makeStore();
    // Each notification adds 0 or 1 to a counter, because contains yields a bool. The counters
    // therefore count notifications, not entries.
    int waveformChanges = 0, taskChanges = 0;
    const Subscription subscription =
        store.subscribe([&](const TimelineEditorStoreChanges& changes) {
            waveformChanges += changes.contains(TimelineEditorStoreProperty::audioWaveforms);
            taskChanges += changes.contains(TimelineEditorStoreProperty::waveformLoadTask);
        });

    bool done = false;
    loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary&) { done = true; });
    // The work waits for the background; the store shows the running task.
    EXPECT_FALSE(done);
    EXPECT_NE(store.waveformLoadTask(), nullptr);
    EXPECT_EQ(executor->pendingBackgroundWork(), 1u);
    executor->runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(store.waveformLoadTask(), nullptr);
    // The task property changes twice, once when the task is set and once when it is cleared. The
    // three waveforms arrive in a single change, not one by one.
    EXPECT_EQ(taskChanges, 2);
    EXPECT_EQ(waveformChanges, 1);

    const AudioWaveformDictionary& waveforms = store.audioWaveforms();
    EXPECT_EQ(keysOf(waveforms),
              (std::set<std::string>{"system_audio", "microphone", "media:assets/voice.m4a"}));
    const AudioWaveformData& voice = waveforms.at("media:assets/voice.m4a");
    // 2 seconds at 10 bins a second make 20 peaks.
    EXPECT_EQ(voice.peaks.size(), 20u);
    // A peak is the sample's level divided by the largest 16-bit value. The clip's file gives 2000
    // and the movie 1000, which proves each key got its own source.
    EXPECT_FLOAT_EQ(voice.peaks[0], 2000.0f / 32767.0f);
    EXPECT_FLOAT_EQ(waveforms.at("microphone").peaks[0], 1000.0f / 32767.0f);
    EXPECT_DOUBLE_EQ(voice.sampleRate, 10);
    EXPECT_DOUBLE_EQ(voice.duration, 2);
    // The main movie's single audio track serves both project tracks.
    EXPECT_EQ(assets->opened[0].second, 0u);
    // The microphone's request carries index 1, but this movie has one audio track, so track 0 is
    // opened instead.
    EXPECT_EQ(assets->opened[1].second, 0u);

    // The read count is taken before the second call; an unchanged count afterwards shows that the
    // stored waveforms were reused.
    const std::size_t reads = assets->loaded.size();
    bool again = false;
    loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary& d) {
        again = true;
        EXPECT_EQ(keysOf(d).size(), 3u);
    });
    EXPECT_TRUE(again);  // at once, without a task
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
    EXPECT_EQ(assets->loaded.size(), reads);
}

TEST_F(TimelineAudioWaveformTests, TheTrackIndexPicksTheMoviesAudioTrack) {
    // With two audio tracks in the movie, the microphone's index 1 is valid and is used as it is.
    assets->load = [](const fs::path&) { return TimelineMediaAsset{2, {}, 2}; };
    TimelineEditorStore store = makeStore();
    load(store);
    ASSERT_EQ(assets->opened.size(), 2u);
    EXPECT_EQ(assets->opened[0].second, 0u);
    EXPECT_EQ(assets->opened[1].second, 1u);
}

// A movie track is found by the source it holds, not by the project track's place: by its name,
// and in a movie without names by the recording's order (system audio first).
TEST_F(TimelineAudioWaveformTests, EachProjectTrackReadsTheMovieTrackOfItsSource) {
    project.tracks = {
        {.id = "screen", .kind = TimelineTrackKind::screencast},
        {.id = "voice", .kind = TimelineTrackKind::audio, .source = "Default Mic"},
        {.id = "computer", .kind = TimelineTrackKind::audio, .source = "Computer audio"}};
    // With names, "Default Mic" matches "microphone" at 0 and "Computer audio" matches
    // "system_audio" at 2. Without names, system audio is taken as 0 and the microphone as 1.
    const std::vector<std::string> named = {"microphone", "SoundHandler", "system_audio"};
    for (const bool withNames : {true, false}) {
        // The reader is shared by both passes, so its log is emptied to keep indexes 0 and 1
        // pointing at this pass's files.
        assets->opened.clear();
        assets->load = [&](const fs::path&) {
            return TimelineMediaAsset{2, {}, 3, withNames ? named : std::vector<std::string>{}};
        };
        // Each pass needs a new store, since one that already holds both waveforms would answer
        // without opening anything.
        TimelineEditorStore store = makeStore();
        load(store);
        ASSERT_EQ(assets->opened.size(), 2u);
        // The requests go in project order: the microphone's first.
        EXPECT_EQ(assets->opened[0].second, withNames ? 0u : 1u) << withNames;
        EXPECT_EQ(assets->opened[1].second, withNames ? 2u : 0u) << withNames;
    }
}

TEST_F(TimelineAudioWaveformTests, OverlappingCallsShareOneExtraction) {
    TimelineEditorStore store = makeStore();
    std::vector<std::string> order;
    loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary& d) {
        order.push_back("first:" + std::to_string(d.size()));
    });
    // This call comes before the executor has run, so it waits for the first call's task instead
    // of queuing a second. Completions then run in call order.
    loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary& d) {
        order.push_back("second:" + std::to_string(d.size()));
    });
    EXPECT_EQ(executor->pendingBackgroundWork(), 1u);
    executor->runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"first:2", "second:2"}));
    // The movie is loaded once per source, so two sources in the same file count as two loads.
    EXPECT_EQ(assets->loaded.size(), 2u);  // one extraction over the two sources
}

TEST_F(TimelineAudioWaveformTests, AWaitingCallStartsItsOwnTaskForSourcesStillMissing) {
    TimelineEditorStore store = makeStore();
    bool firstDone = false, secondDone = false;
    loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary&) { firstDone = true; });
    // Only the extraction runs here. The result waits for the store thread, so the first task
    // still counts as running when the project changes.
    executor->runBackgroundWork();  // extracted, not yet back on the store thread

    // A new source appears before the second call: the running task cannot cover it.
    TimelineProject changed = store.project();
    changed.trackClips = {clipOn("microphone", "assets/voice.m4a")};
    store.setProject(changed);
    loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary& d) {
        secondDone = true;
        EXPECT_EQ(d.size(), 3u);
    });
    // The second call queues nothing yet; it waits for the running task even though that task
    // lacks the new source.
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
    // Delivering the first result completes the first call. The second then finds the clip's
    // waveform missing and starts its own task.
    executor->runStoreThreadWork();
    EXPECT_TRUE(firstDone);
    EXPECT_FALSE(secondDone);
    EXPECT_NE(store.waveformLoadTask(), nullptr);  // the second call's own task
    executor->runUntilIdle();
    EXPECT_TRUE(secondDone);
    // The second extraction covered every source again, not only the new one.
    EXPECT_EQ(assets->loaded.size(), 5u);
}

TEST_F(TimelineAudioWaveformTests, SourcesWithoutPeaksStayMissingAndAreTriedAgain) {
    std::vector<std::string> logged;
    Logger::setMinimumLevel(LogLevel::error);
    // The sink is global and may see other messages, so only those about waveforms are kept. With
    // the minimum level at error, just the failures logged as errors are seen.
    Logger::setSink([&](LogLevel, std::string_view, std::string_view message) {
        if (message.starts_with("Audio waveform")) logged.emplace_back(message);
    });
    project.trackClips = {clipOn("microphone", "assets/silent.mov"),
                          clipOn("microphone", "assets/broken.mov"),
                          clipOn("microphone", "assets/undecodable.mov")};
    assets->load = [](const fs::path& file) {
        // Three ways to end without peaks: broken.mov fails while loading, silent.mov has no audio
        // track, and undecodable.mov fails when opened. Only the first is expected in the error
        // log, and none stops the other sources.
        if (file.filename() == "broken.mov") throw TimelineMediaAssetError("damaged header");
        return TimelineMediaAsset{2, {}, file.filename() == "silent.mov" ? 0u : 1u};
    };
    assets->open = [](const fs::path& file,
                      std::size_t) -> std::unique_ptr<AudioSampleBufferReader> {
        if (file.filename() == "undecodable.mov") throw TimelineMediaAssetError("no decoder");
        return steadyTrack(1, 100);
    };
    TimelineEditorStore store = makeStore();

    EXPECT_EQ(keysOf(load(store)), (std::set<std::string>{"system_audio", "microphone"}));
    EXPECT_EQ(logged,
              std::vector<std::string>{
                  "Audio waveform extraction failed for media:assets/broken.mov: damaged header"});
    // Two project tracks and three clips give 5 loads, including the one that threw.
    const std::size_t reads = assets->loaded.size();
    EXPECT_EQ(reads, 5u);

    // Missing sources send every later call to extract everything again.
    load(store);
    EXPECT_EQ(assets->loaded.size(), 2 * reads);
    // The sink refers to a local vector, so it must be removed before the test ends. The
    // expectations above do not return early; an ASSERT among them could skip this reset.
    Logger::setSink({});
    Logger::setMinimumLevel(LogLevel::notice);
}

TEST_F(TimelineAudioWaveformTests, AddingASourceReextractsAndReplacesEveryEntry) {
    TimelineEditorStore store = makeStore();
    load(store);
    EXPECT_FLOAT_EQ(store.audioWaveforms().at("microphone").peaks[0], 1000.0f / 32767.0f);

    // The microphone already has a waveform at level 1000. Changing the level before the second
    // load shows whether old entries are kept or replaced.
    assets->open = [](const fs::path&, std::size_t) { return steadyTrack(2, 3000); };
    TimelineProject changed = store.project();
    changed.trackClips = {clipOn("microphone", "assets/voice.m4a")};
    store.setProject(changed);
    load(store);
    EXPECT_EQ(store.audioWaveforms().size(), 3u);
    EXPECT_FLOAT_EQ(store.audioWaveforms().at("microphone").peaks[0], 3000.0f / 32767.0f);
}

TEST_F(TimelineAudioWaveformTests, AStoreThatCannotReadAudioStillAnswers) {
    // This environment is built without a reader or executor, so the completion must run before
    // the call returns, with no task left in the store.
    TimelineEditorStore store(project, importtests::recordingEnvironment(recorded));
    bool done = false;
    loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary& d) {
        done = true;
        EXPECT_TRUE(d.empty());
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(store.waveformLoadTask(), nullptr);

    TimelineEditorStore withReader = makeStore();
    done = false;
    // Zero bins a second leave nothing to extract: the call completes at once even though this
    // store can read audio.
    loadAudioWaveforms(withReader, 0, [&](const AudioWaveformDictionary&) { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
}

TEST_F(TimelineAudioWaveformTests, ALoadOutlivingItsStoreTouchesNothing) {
    bool called = false;
    {
        // The store is destroyed at the end of this block with its load still queued. The executor
        // belongs to the fixture, so the work can still run afterwards, and it must not call the
        // completion.
        TimelineEditorStore store = makeStore();
        loadAudioWaveforms(store, 10, [&](const AudioWaveformDictionary&) { called = true; });
    }
    executor->runUntilIdle();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vexelo
