/*
 * Runs the speech recogniser on ready-made spoken movies and checks the subtitles, the cache,
 * cancellation and the hand-over to the editor store. The fixture keeps the movies, a scratch
 * folder and one lazily made transcriber for the suite, while the project's package folder is new
 * for each case. Cases that count recogniser loads or need another model build their own
 * transcriber. The progress callback doubles as a hook: at 0.2 or 0.8 a test cancels the run or
 * starts another inside it, which makes overlapping runs repeatable without timing. Many cases end
 * by checking that the temporary folder is empty.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "SpokenMovies.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"
#include "Vexelo/Subtitles/Transcripts/TranscriptionCache.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_transcriber_tests {

namespace fs = std::filesystem;

const std::string spokenSentence = spokenmovies::sentence;
constexpr double spokenMovieSeconds = spokenmovies::movieSeconds;
constexpr double delayBeforeSpeech = spokenmovies::speechDelay;

// The movies shared by the suite, made when the tests were built.
class SpokenMovies {
public:
    fs::path twoTracks() const { return spokenmovies::twoTracks(folder); }
    fs::path oneTrack() const { return spokenmovies::oneTrack(folder); }
    fs::path shortTwoTracks() const { return spokenmovies::shortTwoTracks(folder); }
    fs::path silentMicrophone() const { return spokenmovies::silentMicrophone(folder); }

    // Must stay declared before ok, whose initialiser reads it; members are initialised in order
    // of declaration.
    const fs::path folder = VEXELO_SPOKEN_MOVIES;
    const bool ok = spokenmovies::present(folder);
};

// Feeds the failure messages, so a low recall shows what was actually heard.
std::vector<std::string> wordTexts(const std::vector<TimelineTranscriptWord>& words) {
    std::vector<std::string> texts;
    for (const auto& word : words) texts.push_back(word.text);
    return texts;
}

// The share of the words of `sentence` that were heard, each counted once.
double recall(const std::vector<TimelineTranscriptWord>& words,
              const std::string& sentence = spokenSentence) {
    // A multiset keeps repeats: a word that occurs twice in the sentence must be heard twice to
    // count twice. The order of the words plays no part.
    std::multiset<std::string> heard;
    for (const auto& word : words) heard.insert(word.text);
    std::istringstream in(sentence);
    std::size_t found = 0;
    std::size_t wanted = 0;
    // Counting in the loop header means that words skipped by continue still count as wanted.
    for (std::string word; in >> word; ++wanted) {
        const auto it = heard.find(word);
        if (it == heard.end()) continue;
        // Erasing by iterator removes one copy; erasing by value would remove all equal words and
        // make later repeats look unheard.
        heard.erase(it);
        ++found;
    }
    // The sentence needs at least one word, or this is 0 / 0. With 6 of 10 words heard the result
    // is 0.6, the lowest share the tests accept.
    return double(found) / double(wanted);
}

class SubtitleTranscriberTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        movies = new SpokenMovies();
        scratch = new testmedia::TemporaryFolder();
    }
    static void TearDownTestSuite() {
        // The shared transcriber is released first, because it is configured with a folder inside
        // scratch. Left alone, it would live on until the program ends.
        s_shared.reset();
        delete scratch;
        scratch = nullptr;
        delete movies;
        movies = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so missing movies give this
        // message instead of a chain of later errors.
        ASSERT_TRUE(movies->ok) << "espeak-ng or ffmpeg could not make the test movies";
        // Emptied for every case, so what a failed case left behind fails only that case.
        fs::remove_all(temporary());
        fs::create_directories(temporary());
        // The package folder that project() names. gtest builds a new fixture object per test, so
        // this folder starts without a cache file.
        fs::create_directories(folder / "Demo.vexel");
    }

    // Every transcriber of the suite writes its microphone audio here.
    static fs::path temporary() { return *scratch / "tmp"; }
    // The folder itself must exist, since is_empty throws on a missing path; SetUp recreates it
    // before each case.
    static bool temporaryFolderIsEmpty() { return fs::is_empty(temporary()); }

    // One transcriber for the cases that do not count its recogniser loads: a load costs about
    // a CPU second, and the cases' projects differ (each case's own package folder), so no
    // result or delivery of one case reaches another.
    static const std::shared_ptr<SubtitleTranscriber>& sharedTranscriber() {
        // Made on first use, after SetUpTestSuite has created scratch, which configuration()
        // reads.
        if (!s_shared) s_shared = std::make_shared<SubtitleTranscriber>(configuration());
        return s_shared;
    }

    static SubtitleTranscriberConfiguration configuration() {
        SubtitleTranscriberConfiguration c;
        c.temporaryFolder = temporary();
        return c;
    }

    // The two-track movie with the microphone on its own project track and, unless told
    // otherwise, one clip playing all of it from timeline time 0.
    TimelineProject project(fs::path movie = {}, double seconds = spokenMovieSeconds) const {
        TimelineProject p;
        p.packageURL = folder / "Demo.vexel";
        // An empty path stands for the two-track movie.
        p.mediaURL = movie.empty() ? movies->twoTracks() : movie;
        p.duration = seconds;
        p.sourceDuration = seconds;
        TimelineTrack system;
        system.id = "system_audio";
        system.kind = TimelineTrackKind::audio;
        system.source = "Computer audio";
        TimelineTrack mic;
        mic.id = "microphone";
        mic.kind = TimelineTrackKind::audio;
        mic.source = "Microphone";
        // The order matters: the microphone is second in the project, and that place selects the
        // second audio track of the movie.
        p.tracks = std::vector{system, mic};
        p.trackClips = std::vector{micClip(0, seconds, 0, seconds)};
        return p;
    }

    // The same with the short sentence, for cases about the flow of a transcription.
    TimelineProject shortProject() const {
        return project(movies->shortTwoTracks(), spokenmovies::shortMovieSeconds);
    }

    // Static, so that the capture-free lambdas in the table of edits can call it. Start and end
    // must differ, because the speed is divided by their distance without a floor.
    static TimelineTrackClip micClip(double start, double end, double sourceStart,
                                     double sourceEnd) {
        TimelineTrackClip clip;
        clip.id = Uuid::random();
        clip.trackID = "microphone";
        clip.start = start;
        clip.end = end;
        clip.sourceStart = sourceStart;
        clip.sourceEnd = sourceEnd;
        clip.speed = (sourceEnd - sourceStart) / (end - start);
        return clip;
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite, not by
    // single cases.
    static SpokenMovies* movies;
    static testmedia::TemporaryFolder* scratch;
    static inline std::shared_ptr<SubtitleTranscriber> s_shared;
    // Not static, unlike scratch, so packages and caches of one case are out of reach of the next.
    testmedia::TemporaryFolder folder;
};

SpokenMovies* SubtitleTranscriberTest::movies = nullptr;
testmedia::TemporaryFolder* SubtitleTranscriberTest::scratch = nullptr;

// Each row edits the same base project, and the first spoken word then has to appear where the
// edited clip plays it. The last two rows have no microphone clips, so the recording's own times
// are expected unchanged.
TEST_F(SubtitleTranscriberTest, SpeechLandsWhereTheTimelinePlaysIt) {
    struct Row {
        const char* name;
        std::function<void(TimelineProject&)> edit;
        // Where the first spoken word starts on the timeline.
        double firstWord;
    };
    const std::vector<Row> rows = {
        {"microphone clip moved 1 s later",
         [](TimelineProject& p) {
             // The project is lengthened so that the clip's end at 9 still lies inside it;
             // otherwise the last cues would be cut off.
             p.duration = 10;
             p.trackClips = std::vector{micClip(1, 9, 0, spokenMovieSeconds)};
         },
         delayBeforeSpeech + 1},
        {"microphone clip at double speed",
         [](TimelineProject& p) {
             // The project shrinks with the clip, so the check of cue.end against the duration
             // below would also catch times left at normal speed.
             p.duration = 4;
             p.trackClips = std::vector{micClip(0, 4, 0, spokenMovieSeconds)};
         },
         delayBeforeSpeech / 2},
        {"microphone track without clips", [](TimelineProject& p) { p.trackClips = {}; },
         delayBeforeSpeech},
        {"one audio track and no microphone track",
         [](TimelineProject& p) {
             p.mediaURL = movies->oneTrack();
             p.tracks = std::vector{p.tracks[0]};
             p.trackClips = {};
         },
         delayBeforeSpeech},
    };
    SubtitleTranscriber transcriber(configuration());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p = project();
        row.edit(p);
        std::vector<double> progress;
        // The cache is refused, because the rows share one package folder and each of them has to
        // run the recogniser.
        const auto result =
            transcriber.transcribe(p, false, [&](double f) { progress.push_back(f); });

        // The recognition fills 0.2 to 0.8 chunk by chunk, so a long take shows it moving.
        ASSERT_GE(progress.size(), 5u);
        // The doubles are compared exactly on purpose: other tests wait for f == 0.2 or f == 0.8,
        // and would never act if these values drifted. The size check above makes the iterator
        // arithmetic valid.
        EXPECT_EQ(std::vector(progress.begin(), progress.begin() + 2), (std::vector{0.05, 0.2}));
        EXPECT_EQ(std::vector(progress.end() - 2, progress.end()), (std::vector{0.8, 1.0}));
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        // With at least five reports, the third comes before the closing 0.8 and 1.0, so it is a
        // step from within the recognition.
        EXPECT_GT(progress[2], 0.2);
        EXPECT_GE(recall(result.words), 0.6) << ::testing::PrintToString(wordTexts(result.words));
        ASSERT_FALSE(result.words.empty());
        // The tolerance of 0.35 s allows for an imprecise word start but is well below the 1 s
        // shift of the first row, so an unmapped time would fail.
        EXPECT_NEAR(result.words.front().start, row.firstWord, 0.35);
        ASSERT_FALSE(result.segments.empty());
        for (std::size_t i = 0; i < result.segments.size(); ++i) {
            const auto& cue = result.segments[i];
            EXPECT_GE(cue.start, 0);
            EXPECT_LE(cue.end, p.duration);
            EXPECT_LT(cue.start, cue.end);
            if (i > 0) {
                // Cues may touch but not overlap; the small allowance only covers rounding.
                EXPECT_GE(cue.start, result.segments[i - 1].end - 1e-6);
            }
        }
        EXPECT_TRUE(temporaryFolderIsEmpty());
    }
}

TEST_F(SubtitleTranscriberTest, CachedResultAnswersUntilTheCacheIsRefused) {
    SubtitleTranscriber& transcriber = *sharedTranscriber();
    const TimelineProject p = shortProject();
    // The cache is allowed but still empty in a fresh package folder, so this run recognises the
    // speech and writes the file.
    const auto first = transcriber.transcribe(p, true, nullptr);
    const fs::path cache = TranscriptionCache::cacheURL(p);
    ASSERT_TRUE(fs::exists(cache));

    // A transcriber of a later run answers from the file without loading the recogniser.
    SubtitleTranscriber later(configuration());
    std::vector<double> progress;
    const auto cached = later.transcribe(p, true, [&](double f) { progress.push_back(f); });
    // A cached answer jumps from 0.05 to 1.0. The 0.2 and 0.8 of a real recognition are absent,
    // which together with the load count shows that the file was used.
    EXPECT_EQ(progress, (std::vector{0.05, 1.0}));
    EXPECT_EQ(later.engineLoads(), 0u);
    EXPECT_EQ(cached.segments, first.segments);
    EXPECT_EQ(cached.words, first.words);

    // Refusing the cache runs the recogniser again (new ids) and rewrites the file with them.
    const auto fresh = transcriber.transcribe(p, false, nullptr);
    EXPECT_NE(fresh.segments.front().id, first.segments.front().id);
    // Reading back with the signature of the current microphone clips shows that the rewritten
    // file is accepted for this very project.
    const auto stored = TranscriptionCache::loadCachedTranscription(
        p, TranscriptionCache::timelineSignature(p, SubtitleTranscriber::microphoneClips(p)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->segments, fresh.segments);
}

TEST_F(SubtitleTranscriberTest, SilenceFailsWithoutTouchingTheCache) {
    SubtitleTranscriber& transcriber = *sharedTranscriber();
    const TimelineProject p = project(movies->silentMicrophone());
    try {
        transcriber.transcribe(p, true, nullptr);
        // Reached only if transcribe returns normally; FAIL then leaves the test.
        FAIL() << "silence gave subtitles";
    } catch (const SubtitleTranscriberError& error) {
        EXPECT_EQ(error.kind(), SubtitleTranscriberError::Kind::transcriptionFailed);
        // Only the microphone is heard, and the message says so.
        EXPECT_STREQ(error.what(),
                     "Could not generate subtitles from this recording: no speech found on the "
                     "microphone track.");
    }
    // The run was allowed to use the cache, yet a failure must not be stored, or a later request
    // could be answered with an empty result.
    EXPECT_FALSE(fs::exists(TranscriptionCache::cacheURL(p)));
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(SubtitleTranscriberTest, MissingModelIsReportedAndRetriedNextTime) {
    SubtitleTranscriberConfiguration c = configuration();
    // This folder does not exist in the new case folder, so loading has to fail.
    c.model = SpeechToTextModel::inFolder(folder / "no-model");
    SubtitleTranscriber transcriber(c);
    // The second attempt uses the same transcriber and must report the same error, so a failed
    // load may not leave it in a state that behaves as if the model were there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            transcriber.transcribe(project(), false, nullptr);
            FAIL() << "transcribed without a model";
        } catch (const SubtitleTranscriberError& error) {
            EXPECT_EQ(error.kind(), SubtitleTranscriberError::Kind::modelDownloadUnavailable);
            const std::string text = error.what();
            EXPECT_TRUE(
                text.starts_with("The speech model is not installed. Install the "
                                 "pocketsphinx-en-us package and try again.\nDetails: "
                                 "The speech model file "))
                << text;
            EXPECT_NE(text.find("could not be found"), std::string::npos);
            // Nothing is fetched, so no network can be the cure.
            for (const char* word : {"internet", "network", "download"})
                EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
        }
    }
    // Only successful loads are counted, and both attempts failed.
    EXPECT_EQ(transcriber.engineLoads(), 0u);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(SubtitleTranscriberTest, CancelledRunInstallsNothingAndLeavesNoFile) {
    SubtitleTranscriber& transcriber = *sharedTranscriber();
    const TimelineProject p = shortProject();
    // Cancelled once the recogniser has answered, while the microphone file still exists.
    const auto cancelLate = [&](double f) {
        // The transcriber is called from within its own progress callback, so it must not hold a
        // lock there that cancelRunningTranscriptions needs, or this would deadlock.
        if (f == 0.8) transcriber.cancelRunningTranscriptions();
    };
    EXPECT_THROW(transcriber.transcribe(p, false, cancelLate), SubtitleTranscriptionCancelled);
    EXPECT_FALSE(fs::exists(TranscriptionCache::cacheURL(p)));
    EXPECT_TRUE(temporaryFolderIsEmpty());

    std::stop_source stop;
    // Stop is requested before the run begins, so the token has to be honoured even when no change
    // arrives during the run.
    stop.request_stop();
    EXPECT_THROW(transcriber.transcribe(p, false, nullptr, stop.get_token()),
                 SubtitleTranscriptionCancelled);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(SubtitleTranscriberTest, CancellingAnOlderRunSparesANewerOne) {
    SubtitleTranscriber& transcriber = *sharedTranscriber();
    const TimelineProject p = shortProject();
    std::optional<SubtitleTranscriber::Transcription> newer;
    const auto cancelThenStartAnother = [&](double f) {
        // Acts once, at the first 0.2. The inner run gets no callback, so it cannot nest further.
        if (f != 0.2 || newer) return;
        transcriber.cancelRunningTranscriptions();
        // The newer run goes from start to finish while the older one waits in its callback. The
        // cancel came just before it, so only runs already started may be affected.
        newer = transcriber.transcribe(p, false, nullptr);
    };
    EXPECT_THROW(transcriber.transcribe(p, false, cancelThenStartAnother),
                 SubtitleTranscriptionCancelled);
    ASSERT_TRUE(newer);
    EXPECT_FALSE(newer->segments.empty());
}

TEST_F(SubtitleTranscriberTest, OlderRunFinishingLastNeverOverwritesTheNewerResult) {
    SubtitleTranscriber& transcriber = *sharedTranscriber();
    const TimelineProject p = shortProject();
    std::optional<SubtitleTranscriber::Transcription> newer;
    // The older run is still working when a newer one starts and finishes.
    const auto startNewer = [&](double f) {
        // Nobody cancels here: starting a newer run for the same project is enough to make the
        // older one end as cancelled, although its recognition was already complete.
        if (f == 0.8 && !newer) newer = transcriber.transcribe(p, false, nullptr);
    };
    EXPECT_THROW(transcriber.transcribe(p, false, startNewer), SubtitleTranscriptionCancelled);
    ASSERT_TRUE(newer);
    // Whichever run finishes last, the file must hold the newer result. Had the older run written
    // too, its cues with other ids would be found here.
    const auto stored = TranscriptionCache::loadCachedTranscription(
        p, TranscriptionCache::timelineSignature(p, SubtitleTranscriber::microphoneClips(p)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->segments, newer->segments);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(SubtitleTranscriberTest, ConcurrentTranscriptionsShareOneEngineLoad) {
    // A transcriber of its own, so the load count starts at zero.
    SubtitleTranscriber transcriber(configuration());
    TimelineProject a = shortProject();
    TimelineProject b = shortProject();
    // A different package makes these two projects; for one project the newer run would cancel the
    // older.
    b.packageURL = folder / "Other.vexel";
    std::vector<std::size_t> cues(2, 0);
    {
        // The threads write to separate elements and are joined at the end of this block, so the
        // counts are complete and free of a data race when read below.
        std::jthread first(
            [&] { cues[0] = transcriber.transcribe(a, false, nullptr).segments.size(); });
        std::jthread second(
            [&] { cues[1] = transcriber.transcribe(b, false, nullptr).segments.size(); });
    }
    EXPECT_GT(cues[0], 0u);
    EXPECT_GT(cues[1], 0u);
    EXPECT_EQ(transcriber.engineLoads(), 1u);
}

TEST_F(SubtitleTranscriberTest, FailedCacheWriteIsLoggedAndTheResultKept) {
    // A folder where the cache file should be makes every cache write fail.
    const TimelineProject p = shortProject();
    fs::create_directories(TranscriptionCache::cacheURL(p));
    std::vector<std::string> errors;
    // The sink captures the local errors by reference and must be removed before the test returns.
    Logger::setSink([&](LogLevel level, std::string_view, std::string_view message) {
        if (level == LogLevel::error) errors.emplace_back(message);
    });
    std::optional<SubtitleTranscriber::Transcription> result;
    // EXPECT rather than ASSERT, so that even after an exception the sink is reset on the next
    // line.
    EXPECT_NO_THROW(result = sharedTranscriber()->transcribe(p, false, nullptr));
    Logger::setSink({});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->segments.empty());
    // Exactly one error: the failed write is reported once, and the run reports nothing else at
    // that level.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Transcription cache could not be written")) << errors[0];
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(SubtitleTranscriberTest, StoreInstallsOnlyAFinishedTranscription) {
    const std::shared_ptr<SubtitleTranscriber>& transcriber = sharedTranscriber();
    // The executor does its work when runUntilIdle is called, so after that call the outcome can
    // be checked without waiting.
    auto executor = std::make_shared<ManualTaskExecutor>();
    TimelineEditorStore store(shortProject());
    TimelineAnalysisPasses passes(store, {.transcriber = transcriber}, executor);
    std::vector<TimelineAnalysisOutcome<std::int64_t>> outcomes;
    const auto collect = [&](TimelineAnalysisOutcome<std::int64_t> outcome) {
        outcomes.push_back(std::move(outcome));
    };

    passes.transcribeSubtitles(
        false,
        [&](double f) {
            if (f == 0.8) transcriber->cancelRunningTranscriptions();
        },
        collect);
    executor->runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    // A cancelled pass still delivers an outcome; asking for its value rethrows the cancellation.
    EXPECT_THROW(outcomes[0].value(), SubtitleTranscriptionCancelled);
    EXPECT_TRUE(store.project().subtitleSegments.empty());
    EXPECT_TRUE(store.project().transcriptWords.empty());

    // The same passes and transcriber are used again, so the earlier cancel must not stick to
    // later requests.
    passes.transcribeSubtitles(false, nullptr, collect);
    executor->runUntilIdle();
    ASSERT_EQ(outcomes.size(), 2u);
    const auto& p = store.project();
    // The value delivered is the number of cues installed in the store.
    EXPECT_EQ(outcomes[1].value(), static_cast<std::int64_t>(p.subtitleSegments.size()));
    EXPECT_GT(p.subtitleSegments.size(), 0u);
    EXPECT_GE(recall(p.transcriptWords.toVector(), spokenmovies::shortSentence), 0.6)
        << ::testing::PrintToString(wordTexts(p.transcriptWords.toVector()));
    EXPECT_EQ(p.selectedSubtitleSegmentID, p.subtitleSegments.front().id);
}

}  // namespace subtitle_transcriber_tests
}  // namespace vexelo
