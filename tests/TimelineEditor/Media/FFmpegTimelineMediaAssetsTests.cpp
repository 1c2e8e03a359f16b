/*
 * Checks the FFmpeg-backed media reader through real files: importing movies and sound, reading
 * waveforms, and failing on files that are not media. The fixture sets up a package folder and a
 * project, and makeStore joins them with the reader and an executor into a store. Tests write
 * their media with testmedia, complete the project, create the store and then import or load.
 * Waveform loading runs as queued tasks, so results appear only after the executor has been run.
 * The last test uses a real worker thread instead and plays the store's thread itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "../../Support/TestMedia.h"
#include "Vexelo/TimelineEditor/Audio/TimelineAudioWaveform.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder, project, reader and executor. The folder is declared first
// because the constructor builds the package path from it; it is therefore also destroyed last,
// after the reader and the executor.
class FFmpegTimelineMediaAssetsTests : public ::testing::Test {
protected:
    FFmpegTimelineMediaAssetsTests() {
        project.packageURL = folder / "Demo.vexelo";
        fs::create_directories(project.packageURL);
        project.duration = project.outPoint = 20;
    }
    // Call this once the project is complete, since the store is built from the project as it is
    // at that moment. The store is constructed directly in the caller's variable, so it does not
    // have to be movable.
    TimelineEditorStore makeStore() {
        TimelineEditorStoreEnvironment environment;
        environment.mediaAssets = assets;
        environment.taskExecutor = executor;
        return TimelineEditorStore(project, environment);
    }
    std::size_t copiesInPackage() const {
        const fs::path media = project.packageURL / "assets" / "media";
        // Iterating over a folder that does not exist would throw. A package without a media
        // folder simply holds no copies.
        if (!fs::exists(media)) return 0;
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(media), fs::directory_iterator()));
    }

    testmedia::TemporaryFolder folder;
    TimelineProject project;
    std::shared_ptr<FFmpegTimelineMediaAssets> assets =
        std::make_shared<FFmpegTimelineMediaAssets>();
    // Tasks given to this executor wait until the test calls runUntilIdle, which keeps loading on
    // the test's own thread and in a fixed order.
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
};

TEST_F(FFmpegTimelineMediaAssetsTests, ImportedMoviesAreMeasured) {
    // The files lie outside the package, so whatever copiesInPackage finds was put there by the
    // import. The capital extension tests that the copy's name ends in lower case.
    const fs::path movie = folder / "picked" / "Screen Take.MP4";
    const fs::path sound = folder / "picked" / "voice.m4a";
    fs::create_directories(movie.parent_path());
    ASSERT_TRUE(testmedia::makeMovie(movie, 1.5, true, 640, 360));
    ASSERT_TRUE(testmedia::runFFmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=300:duration=2", "-c:a", "aac", sound.string()}));
    TimelineEditorStore store = makeStore();

    const auto added = importMedia(store, {movie, sound}, true);

    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].displayName, "Screen Take");
    EXPECT_TRUE(added[0].relativePath->ends_with(".mp4"));
    // The lengths are only approximate because encoded video and audio come in whole frames.
    EXPECT_NEAR(added[0].duration, 1.5, 0.1);
    EXPECT_EQ(added[0].naturalWidth, 640);
    EXPECT_EQ(added[0].naturalHeight, 360);
    // MPEG-4 audio passes as a movie, without a picture size.
    EXPECT_NEAR(added[1].duration, 2.0, 0.1);
    EXPECT_EQ(added[1].naturalWidth, std::nullopt);
    EXPECT_EQ(copiesInPackage(), 2u);
}

TEST_F(FFmpegTimelineMediaAssetsTests, AFileThatOnlyLooksLikeAMovieLeavesNothingBehind) {
    const fs::path fake = folder / "picked" / "holiday.mov";
    // The extension promises a movie but the content is plain text, so the import has to open the
    // file to find out.
    testmedia::writeBytes(fake, "a shopping list, not a movie");
    TimelineEditorStore store = makeStore();
    EXPECT_THROW(importMedia(store, {fake}, true), TimelineMediaAssetError);
    // A failed import must leave no trace: no copy in the package, no library entry and no undo
    // step.
    EXPECT_EQ(copiesInPackage(), 0u);
    EXPECT_TRUE(store.project().mediaLibrary.empty());
    EXPECT_TRUE(store.undoStack().empty());
}

TEST_F(FFmpegTimelineMediaAssetsTests, WaveformsFollowTheSignal) {
    // The main recording: stereo, left silent, right a steady square wave at 0.5. A voice-over
    // clip: 0.25 for the first half second, then 0.75.
    const int rate = 8000;
    // The samples are interleaved, left then right, so one second holds 16000 values for 8000
    // frames.
    std::vector<std::int16_t> recording;
    for (int i = 0; i < rate; ++i) {
        recording.push_back(0);
        recording.push_back(static_cast<std::int16_t>(i % 2 ? 16384 : -16384));
    }
    project.mediaURL = project.packageURL / "recording.wav";
    testmedia::writeWAV(project.mediaURL, rate, 2, recording);
    std::vector<std::int16_t> voice;
    for (int i = 0; i < rate; ++i)
        voice.push_back(static_cast<std::int16_t>(i < rate / 2 ? 8192 : -24576));
    testmedia::writeWAV(project.packageURL / "assets" / "voice.wav", rate, 1, voice);

    // Neither track has a source of its own, and the recording has a single audio stream, so both
    // ids are expected to show that stream.
    project.tracks = {{.id = "system_audio", .kind = TimelineTrackKind::audio},
                      {.id = "microphone", .kind = TimelineTrackKind::audio}};
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "microphone";
    clip.end = 1;
    clip.mediaRelativePath = "assets/voice.wav";
    project.trackClips = {clip};
    TimelineEditorStore store = makeStore();

    std::optional<AudioWaveformDictionary> loaded;
    loadAudioWaveforms(store, 100, [&](const AudioWaveformDictionary& d) { loaded = d; });
    // Nothing has been delivered before this call; the callback fills in the result while the
    // queue is worked off.
    executor->runUntilIdle();
    ASSERT_TRUE(loaded);
    // Two entries belong to the tracks and the third to the clip's own file, under its relative
    // path with "media:" in front. The clip lies on the microphone track but does not replace that
    // track's entry.
    ASSERT_EQ(loaded->size(), 3u);

    for (const char* key : {"system_audio", "microphone"}) {
        const AudioWaveformData& waveform = loaded->at(key);
        EXPECT_EQ(waveform.peaks.size(), 100u) << key;
        EXPECT_DOUBLE_EQ(waveform.duration, 1.0) << key;
        // A peak takes the louder channel and not the mean: with the left side silent, averaging
        // would halve the value to 8192.
        for (float peak : waveform.peaks) EXPECT_FLOAT_EQ(peak, 16384.0f / 32767.0f) << key;
    }
    const AudioWaveformData& voiceWaveform = loaded->at("media:assets/voice.wav");
    ASSERT_EQ(voiceWaveform.peaks.size(), 100u);
    // This rate counts peaks per second, as asked for in the load call, and not the 8000 samples
    // of the file.
    EXPECT_DOUBLE_EQ(voiceWaveform.sampleRate, 100);
    // Each peak covers 8000 / 100 = 80 samples, so the level change at sample 4000 falls exactly
    // on peak 50. The second half is negative in the file, and the peak is its absolute value.
    for (int k = 0; k < 100; ++k)
        EXPECT_FLOAT_EQ(voiceWaveform.peaks[k], (k < 50 ? 8192.0f : 24576.0f) / 32767.0f) << k;
}

TEST_F(FFmpegTimelineMediaAssetsTests, WaveformOfACompressedMovie) {
    project.mediaURL = project.packageURL / "recording.mp4";
    ASSERT_TRUE(testmedia::makeMovie(project.mediaURL, 2.0, true));
    project.tracks = {{.id = "system_audio", .kind = TimelineTrackKind::audio}};
    TimelineEditorStore store = makeStore();

    loadAudioWaveforms(store, 50, [](const AudioWaveformDictionary&) {});
    executor->runUntilIdle();

    const AudioWaveformData& waveform = store.audioWaveforms().at("system_audio");
    EXPECT_NEAR(waveform.duration, 2.0, 0.05);
    // Two seconds at 50 peaks per second make 100, give or take what the codec adds or trims at
    // the ends.
    EXPECT_NEAR(static_cast<double>(waveform.peaks.size()), 100, 3);
    // A tone at an eighth of full scale; the codec's first and last frames may differ.
    std::vector<float> middle(waveform.peaks.begin() + 5, waveform.peaks.end() - 5);
    // Sorting puts the median in the middle, so a few stray peaks cannot decide the result.
    std::sort(middle.begin(), middle.end());
    EXPECT_NEAR(middle[middle.size() / 2], 0.125, 0.01);
}

// A recording's movie with a silent system-audio track and a loud tone on the microphone track,
// in either order in the file, named as a recording names them or (an older recording) unnamed
// in the recording's order. The project lists the microphone first, as a loaded project does.
TEST_F(FFmpegTimelineMediaAssetsTests, EachAudioTrackIsReadFromItsOwnMovieTrack) {
    struct Case {
        const char* name;
        bool systemFirst;
        bool named;
    };
    // The third case has only the position in the file to go by. The project lists the microphone
    // first, so matching by project order would swap the two lanes there.
    const Case cases[] = {{"named, system audio first", true, true},
                          {"named, microphone first", false, true},
                          {"unnamed, system audio first", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name goes into the file name, so each case reads its own movie and not one
        // left by the case before.
        project.mediaURL = project.packageURL / (std::string(c.name) + ".mov");
        // These are FFmpeg input numbers: 0 is the picture, 1 the silence and 2 the tone. The
        // order of the -map arguments below decides the order of the tracks in the file. The
        // silent source has no end of its own, so "-t 2" is needed to stop the encoding.
        const std::string silence = "1:a", tone = "2:a";
        std::vector<std::string> args = {"-f",   "lavfi",
                                         "-i",   "testsrc=size=160x120:rate=10:duration=2",
                                         "-f",   "lavfi",
                                         "-i",   "anullsrc=r=48000:cl=stereo",
                                         "-f",   "lavfi",
                                         "-i",   "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=2",
                                         "-map", "0:v",
                                         "-map", c.systemFirst ? silence : tone,
                                         "-map", c.systemFirst ? tone : silence,
                                         "-t",   "2",
                                         "-c:v", "mpeg4",
                                         "-c:a", "aac"};
        if (c.named) {
            // The names follow the mapping: "s:a:0" is the first audio track written, whichever
            // sound that is.
            const std::string first = c.systemFirst ? "system_audio" : "microphone";
            const std::string second = c.systemFirst ? "microphone" : "system_audio";
            args.insert(args.end(), {"-metadata:s:a:0", "handler_name=" + first, "-metadata:s:a:1",
                                     "handler_name=" + second});
        }
        args.push_back(project.mediaURL.string());
        ASSERT_TRUE(testmedia::runFFmpeg(args));

        project.tracks = {
            {.id = "screencast", .kind = TimelineTrackKind::screencast},
            {.id = "microphone", .kind = TimelineTrackKind::audio, .source = "Default Mic"},
            {.id = "system_audio", .kind = TimelineTrackKind::audio, .source = "Computer Audio"}};
        TimelineEditorStore store = makeStore();
        loadAudioWaveforms(store, 50, [](const AudioWaveformDictionary&) {});
        executor->runUntilIdle();

        const AudioWaveformDictionary& waveforms = store.audioWaveforms();
        ASSERT_TRUE(waveforms.contains("microphone"));
        ASSERT_TRUE(waveforms.contains("system_audio"));
        // A full band on the microphone's lane: the tone's level all along (the codec's first
        // and last frames aside, and its overshoots above the level).
        std::vector<float> microphone = waveforms.at("microphone").peaks;
        // Five peaks are cut from each end next, which needs a list longer than that.
        ASSERT_GT(microphone.size(), 20u);
        microphone = std::vector<float>(microphone.begin() + 5, microphone.end() - 5);
        // At 50 peaks per second each one spans 20 ms, almost nine cycles of the 440 Hz tone, so
        // each holds a crest. This loop runs before the sort, so that the index in a failure
        // message is a position in time.
        for (std::size_t i = 0; i < microphone.size(); ++i) EXPECT_GT(microphone[i], 0.45f) << i;
        std::sort(microphone.begin(), microphone.end());
        EXPECT_NEAR(microphone[microphone.size() / 2], 0.5, 0.03);
        // A flat line on the system audio's.
        const std::vector<float>& system = waveforms.at("system_audio").peaks;
        // The maximum is checked and not the median, so even a short stretch of the tone on this
        // lane fails. The small allowance covers codec noise.
        EXPECT_LT(*std::max_element(system.begin(), system.end()), 0.01f);
    }
}

TEST_F(FFmpegTimelineMediaAssetsTests, ReadersFailWithTheFilesName) {
    testmedia::writeBytes(folder / "bad.mp4", "nothing");
    try {
        assets->loadAsset(folder / "bad.mp4");
        // Reached only if loadAsset did not throw. FAIL returns from the test, so the handler
        // below does not see it.
        FAIL();
    } catch (const TimelineMediaAssetError& error) {
        EXPECT_NE(std::string(error.what()).find("bad.mp4"), std::string::npos);
    }
    EXPECT_THROW(assets->openAudioTrack(folder / "bad.mp4", 0), TimelineMediaAssetError);
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

TEST_F(FFmpegTimelineMediaAssetsTests, WaveformsLoadOnAWorkerThread) {
    project.mediaURL = project.packageURL / "recording.wav";
    // 16000 samples at 8000 per second are 2 s, which gives the 40 peaks expected at 20 per
    // second. The constant is negative, so the peaks again show its absolute value.
    testmedia::writeWAV(project.mediaURL, 8000, 1, std::vector<std::int16_t>(16000, -12000));
    project.tracks = {{.id = "system_audio", .kind = TimelineTrackKind::audio}};

    // The test's thread is the store's: continuations wait in this queue until it runs them.
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> storeQueue;
    // The worker calls this function to hand over a continuation. It captures the mutex, the
    // condition and the queue by reference; they are declared earlier and so outlive the worker
    // and the store.
    auto worker = std::make_shared<WorkerThreadTaskExecutor>([&](std::function<void()> c) {
        {
            std::lock_guard lock(mutex);
            storeQueue.push_back(std::move(c));
        }
        // Notifying after the lock is released lets the waiting thread take the mutex at once.
        // There is a single waiter, so notify_one is enough.
        arrived.notify_one();
    });
    TimelineEditorStoreEnvironment environment;
    environment.mediaAssets = assets;
    environment.taskExecutor = worker;
    TimelineEditorStore store(project, environment);

    // A plain bool will do, because the continuations that set it run on this thread, in the loop
    // below.
    bool done = false;
    loadAudioWaveforms(store, 20, [&](const AudioWaveformDictionary&) { done = true; });
    while (!done) {
        std::unique_lock lock(mutex);
        // The condition is checked before sleeping, so a continuation that arrived earlier is not
        // missed, and a spurious wake-up does not lead to front() on an empty queue.
        arrived.wait(lock, [&] { return !storeQueue.empty(); });
        auto next = std::move(storeQueue.front());
        storeQueue.pop_front();
        // The lock must be released before the continuation runs. If running it led to another
        // hand-over on this thread, locking the same mutex again would be undefined behaviour, and
        // the worker would be held up meanwhile.
        lock.unlock();
        next();
    }
    const AudioWaveformData& waveform = store.audioWaveforms().at("system_audio");
    EXPECT_EQ(waveform.peaks.size(), 40u);
    EXPECT_DOUBLE_EQ(waveform.duration, 2.0);
    EXPECT_FLOAT_EQ(waveform.peaks.back(), 12000.0f / 32767.0f);
    // Once the load has finished, the store no longer holds a task for it.
    EXPECT_EQ(store.waveformLoadTask(), nullptr);
}

}  // namespace
}  // namespace vexelo
