/*
 * Checks the analysis passes: transcription, secret scan, smart trim and filler words. The first
 * three take a snapshot of the project, run their engine in the background and later deliver the
 * result, which is installed through the store's reducer if the clips are still the same. The
 * filler word pass runs at once and returns its cuts directly. Fake engines supply answers or
 * errors, and a manual executor lets a test stop between the analysis and the delivery to edit the
 * project or destroy the passes. Captured keeps the outcome that a completion receives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "AgentPlanningDoubles.h"
#include "EditorFixtures.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {
namespace {

using fixtures::fixtureID;
using Op = TimelineEditOperation;

// The install and select cases as the reducer carries them out: each list stored by start
// (stable), each selection set, the playhead clamped and never reported as a change.
bool analysisReducer(TimelineEditContext& context, const TimelineEditOperation& operation) {
    TimelineProject& p = context.project;
    // Takes the list by value, so the sort works on a copy and the operation's payload keeps its
    // order. The parameter is generic because four element types pass through it, each with a
    // start.
    auto byStart = [](auto list) {
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        return list;
    };
    if (auto* set = operation.payloadIf<Op::SetSubtitleSegments>()) {
        p.subtitleSegments = byStart(set->value);
        return true;
    }
    if (auto* set = operation.payloadIf<Op::SetTranscriptWords>()) {
        p.transcriptWords = byStart(set->value);
        return true;
    }
    if (auto* set = operation.payloadIf<Op::SetAutoEditSuggestions>()) {
        p.autoEditSuggestions = byStart(set->value);
        return true;
    }
    if (auto* set = operation.payloadIf<Op::SetRedactionDetections>()) {
        p.redactionDetections = byStart(set->value);
        return true;
    }
    if (auto* select = operation.payloadIf<Op::SelectSubtitleSegment>()) {
        p.selectedSubtitleSegmentID = select->value;
        return true;
    }
    if (auto* select = operation.payloadIf<Op::SelectAutoEditSuggestion>()) {
        p.selectedAutoEditSuggestionID = select->value;
        return true;
    }
    if (auto* select = operation.payloadIf<Op::SelectRedactionDetection>()) {
        p.selectedRedactionDetectionID = select->value;
        return true;
    }
    if (auto* playhead = operation.payloadIf<Op::SetPlayhead>()) {
        // std::clamp needs a duration of at least 0. A playhead at 14 stays 14 in a longer
        // project, while one past the end lands on the end.
        p.playhead = std::clamp(playhead->value, 0.0, p.duration);
        // False although the playhead was written, so that moving it does not count as an edit.
        return false;
    }
    return false;
}

// A type of its own lets the tests tell an engine's error, passed on unchanged, from the
// TimelineAnalysisError that the passes raise themselves.
class AnalysisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Records its arguments before it reports progress or fails, so a failing call leaves a trace too.
struct FakeTranscriber : TimelineSubtitleTranscribing {
    Transcription answer;
    std::optional<std::string> failure;
    std::vector<bool> cacheAllowed;
    std::vector<TimelineProject> projects;

    Transcription transcribe(const TimelineProject& project, bool allowCachedTranscription,
                             const Progress& progress) override {
        cacheAllowed.push_back(allowCachedTranscription);
        // Kept as a copy, so a test can later compare what the engine saw with a project edited
        // since.
        projects.push_back(project);
        // The callback may be empty, as when a test passes nullptr, and calling an empty
        // std::function would throw.
        if (progress) progress(0.5);
        if (failure) throw AnalysisError(*failure);
        return answer;
    }
};

struct FakeScanner : TimelineSecretScanning {
    std::vector<TimelineRedactionDetection> answer;
    std::optional<std::string> failure;

    std::vector<TimelineRedactionDetection> analyze(const TimelineProject&,
                                                    const Progress& progress) override {
        if (progress) progress("Preparing scan…", 0);
        // Thrown between the two reports, so a failing scan announces its start but never its
        // completion.
        if (failure) throw AnalysisError(*failure);
        if (progress) progress("Scan complete.", 1);
        return answer;
    }
};

// Holds the scripted smart edit answer and notes what it was called with. The filler word part
// works from the words it is given and ignores both answer and failure.
struct FakeSmartEdit : TimelineSmartEditAnalyzing {
    std::vector<TimelineAutoEditSuggestion> answer;
    std::optional<std::string> failure;
    int calls = 0;
    std::vector<std::string> waveformKeys;
    double samplingInterval = 0;

    std::vector<TimelineAutoEditSuggestion> analyze(const TimelineProject&,
                                                    const AudioWaveformDictionary& waveforms,
                                                    double interval) override {
        // Counted before a scripted failure can throw, so a count of 0 proves that the engine was
        // never reached.
        ++calls;
        for (const auto& [key, data] : waveforms) waveformKeys.push_back(key);
        samplingInterval = interval;
        if (failure) throw AnalysisError(*failure);
        return answer;
    }
    // One cut per word reading "um".
    std::vector<TimelineAutoEditSuggestion> fillerWordSuggestions(
        const std::vector<TimelineTranscriptWord>& words) const override {
        std::vector<TimelineAutoEditSuggestion> cuts;
        for (const auto& word : words) {
            // An exact comparison: "Um" or "um," would not match.
            if (word.text != "um") continue;
            TimelineAutoEditSuggestion cut;
            // The ids differ on each run, so a test has to compare the stored cuts with the
            // returned ones instead of with cuts made beforehand.
            cut.id = Uuid::random();
            cut.start = word.start;
            cut.end = word.end;
            cut.summary = "Filler word";
            cuts.push_back(cut);
        }
        return cuts;
    }
};

TimelineAutoEditSuggestion suggestion(TimelineAutoEditSuggestionKind kind, double start,
                                      double end) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = kind;
    s.start = start;
    s.end = end;
    return s;
}

template <class T>
struct Captured {
    std::optional<TimelineAnalysisOutcome<T>> outcome;
    TimelineAnalysisCompletion<T> completion() {
        // The callback points at this object, so a Captured must stay alive until its pass has
        // delivered.
        return [this](TimelineAnalysisOutcome<T> result) { outcome.emplace(std::move(result)); };
    }
};

class AnalysisPassesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }

    AnalysisPassesTest() {
        // Hidden on purpose before the store is built, so a test can see that installing a
        // transcription makes the track visible.
        fixture.project.tracks[8].isVisible = false;  // the subtitles track
        store = std::make_unique<TimelineEditorStore>(
            fixture.project, TimelineEditorStoreEnvironment{.reducer = analysisReducer});
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store, TimelineAnalysisEngines{transcriber, scanner, smartEdit}, executor);
        // Read back from the store, because opening the project may already have altered it;
        // comparing with fixture.project could then fail without any pass having run.
        initial = store->project();
    }

    const TimelineTrack& subtitlesTrack() const { return store->project().tracks[8]; }

    // Moves the second screen clip a second later, as a trim in the editor would.
    void moveAClip() {
        store->changeProject(
            [&](TimelineProject& p) {
                // Changes the start alone. That is enough to make the clips differ from those an
                // analysis was given.
                fixtures::findByID(p.trackClips, fixture.screenClipB)->start += 1;
            },
            TimelineProjectChangeHistory::recordUndoStep);
    }

    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    std::shared_ptr<FakeTranscriber> transcriber = std::make_shared<FakeTranscriber>();
    std::shared_ptr<FakeScanner> scanner = std::make_shared<FakeScanner>();
    std::shared_ptr<FakeSmartEdit> smartEdit = std::make_shared<FakeSmartEdit>();
    // Runs nothing by itself. runBackgroundWork carries out the analysis but leaves the delivery
    // waiting; runUntilIdle does both.
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    // Declared before the passes, which refer to it: members are destroyed in reverse order, so
    // the passes go first.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    // The project as the store opened it (with its text-replacement samples smoothed).
    TimelineProject initial;
};

// ---- Transcription -----------------------------------------------------------------------------

TEST_F(AnalysisPassesTest, TranscriptionInstallsSegmentsAndWordsAsTwoUndoSteps) {
    const TimelineSubtitleSegment later{Uuid::random(), 6, 8, "world"};
    const TimelineSubtitleSegment earlier{Uuid::random(), 2, 4, "hello"};
    // Returned out of order, so that the stored order (by start) and the selection (first as
    // returned) give different answers.
    transcriber->answer.segments = {later, earlier};
    transcriber->answer.words = {TimelineTranscriptWord{Uuid::random(), 2, 4, "hello"}};
    std::vector<double> progress;
    Captured<std::int64_t> result;

    passes->transcribeSubtitles(
        true, [&](double f) { progress.push_back(f); }, result.completion());
    // Nothing has happened yet: the analysis runs in the background.
    EXPECT_EQ(store->project(), initial);
    EXPECT_EQ(executor->pendingBackgroundWork(), 1u);
    executor->runUntilIdle();

    ASSERT_TRUE(result.outcome);
    // The value counts segments, not words: two segments and one word give 2.
    EXPECT_EQ(result.outcome->value(), 2);
    EXPECT_EQ(transcriber->cacheAllowed, (std::vector{true}));
    EXPECT_EQ(progress, (std::vector{0.5}));
    const TimelineProject& p = store->project();
    EXPECT_EQ(p.subtitleSegments, (std::vector{earlier, later}));
    EXPECT_EQ(p.transcriptWords, transcriber->answer.words);
    EXPECT_TRUE(subtitlesTrack().isVisible);
    // The first segment as the transcriber returned it is selected.
    EXPECT_EQ(p.selectedSubtitleSegmentID, later.id);
    // One step for the segments and one for the words.
    EXPECT_EQ(store->undoStack().size(), 2u);
    // Installing a result leaves the project with unsaved changes.
    EXPECT_NE(p.revision, store->lastSavedRevision());
}

TEST_F(AnalysisPassesTest, AnEmptyTranscriptionClearsTheSubtitles) {
    Captured<std::int64_t> result;
    // The transcriber's answer is left empty, which is a valid result and not an error. It
    // replaces what was there, and passing no progress callback is allowed.
    passes->transcribeSubtitles(false, nullptr, result.completion());
    executor->runUntilIdle();
    EXPECT_EQ(result.outcome->value(), 0);
    EXPECT_EQ(transcriber->cacheAllowed, (std::vector{false}));
    EXPECT_TRUE(store->project().subtitleSegments.empty());
    EXPECT_TRUE(store->project().transcriptWords.empty());
    // The track is shown even when there is nothing to show on it.
    EXPECT_TRUE(subtitlesTrack().isVisible);
    EXPECT_FALSE(store->project().selectedSubtitleSegmentID);
}

// ---- Errors ------------------------------------------------------------------------------------

TEST_F(AnalysisPassesTest, AnAnalyserErrorReachesTheCallerAndTouchesNothing) {
    transcriber->failure = "The speech model could not be downloaded.";
    scanner->failure = "scan failed";
    smartEdit->failure = "smart edit failed";
    // Gives the project a selection that a failed pass could wrongly clear. The empty undo stack
    // checked at the end also shows that selecting records no undo step.
    store->apply(Op::SelectSubtitleSegment{fixture.subtitleHello});
    const TimelineProject before = store->project();

    Captured<std::int64_t> transcription;
    Captured<std::vector<TimelineRedactionDetection>> scan;
    Captured<std::vector<TimelineAutoEditSuggestion>> trim;
    // All three passes are queued before any work runs, so one failure must not keep the others
    // from delivering theirs.
    passes->transcribeSubtitles(true, nullptr, transcription.completion());
    passes->detectRedactions(nullptr, scan.completion());
    passes->runSmartTrim({}, 2, nullptr, trim.completion());
    executor->runUntilIdle();

    // Checked first because the lines below dereference the outcomes.
    ASSERT_TRUE(transcription.outcome && scan.outcome && trim.outcome);
    EXPECT_FALSE(transcription.outcome->succeeded());
    // EXPECT_THROW looks at the type alone; catching by hand also lets the message be compared,
    // which must arrive word for word.
    try {
        transcription.outcome->value();
        ADD_FAILURE() << "value() of a failed pass must throw";
    } catch (const AnalysisError& error) {
        EXPECT_STREQ(error.what(), "The speech model could not be downloaded.");
    }
    EXPECT_THROW(scan.outcome->value(), AnalysisError);
    EXPECT_THROW(trim.outcome->value(), AnalysisError);
    EXPECT_EQ(store->project(), before);
    EXPECT_TRUE(store->undoStack().empty());
    EXPECT_TRUE(store->redoStack().empty());
}

TEST_F(AnalysisPassesTest, RequestsThatCannotRunFailWithoutCallingTheAnalyser) {
    // NaN needs its own case: it compares false with everything, so a plain test for interval <= 0
    // would let it through.
    for (double interval : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        Captured<std::vector<TimelineAutoEditSuggestion>> trim;
        // The refusal arrives through the completion like any other failure, not as an exception
        // from this call.
        passes->runSmartTrim({}, interval, nullptr, trim.completion());
        executor->runUntilIdle();
        ASSERT_TRUE(trim.outcome) << interval;
        try {
            trim.outcome->value();
            ADD_FAILURE() << interval;
        } catch (const TimelineAnalysisError& error) {
            EXPECT_EQ(error.kind(), TimelineAnalysisError::Kind::invalidRequest);
        }
    }
    EXPECT_EQ(smartEdit->calls, 0);

    // Passes without engines can be constructed; the missing engine matters only when a pass is
    // asked for.
    TimelineAnalysisPasses withoutEngines(*store, {}, executor);
    Captured<std::int64_t> transcription;
    withoutEngines.transcribeSubtitles(true, nullptr, transcription.completion());
    executor->runUntilIdle();
    EXPECT_THROW(transcription.outcome->value(), TimelineAnalysisError);
    // Filler words have no completion to report through, so the error is thrown straight at the
    // caller.
    EXPECT_THROW(withoutEngines.runFillerWordAnalysis(), TimelineAnalysisError);
    EXPECT_EQ(store->project(), initial);
}

// ---- Results computed on an older project ------------------------------------------------------

TEST_F(AnalysisPassesTest, EditsThatLeaveTheClipsAloneDoNotStopTheInstall) {
    transcriber->answer.segments = {TimelineSubtitleSegment{Uuid::random(), 1, 2, "new"}};
    Captured<std::int64_t> result;
    passes->transcribeSubtitles(true, nullptr, result.completion());
    // The analysis is finished, but its result has not been delivered yet, which leaves room for
    // the edit below.
    executor->runBackgroundWork();

    // While the result is on its way the user restyles the subtitles and adds a chapter.
    store->changeProject(
        [](TimelineProject& p) {
            // Neither the font size nor a chapter touches the track clips, so the times in the
            // result still match the footage.
            p.subtitleSettings.fontSize = 60;
            p.chapters.push_back(TimelineChapter{Uuid::random(), 5, "Added"});
        },
        TimelineProjectChangeHistory::recordUndoStep);
    executor->runUntilIdle();

    EXPECT_EQ(result.outcome->value(), 1);
    // The segments are written into the current project, not into the old snapshot, so the user's
    // edits survive beside them.
    EXPECT_EQ(store->project().subtitleSegments, transcriber->answer.segments);
    EXPECT_EQ(store->project().subtitleSettings.fontSize, 60);
    EXPECT_EQ(store->project().chapters.size(), 3u);
    // The analyser saw the project as it was when the pass began.
    EXPECT_EQ(transcriber->projects.front().chapters.size(), 2u);
}

TEST_F(AnalysisPassesTest, AResultIsDiscardedWhenTheClipsMovedMeanwhile) {
    transcriber->answer.segments = {TimelineSubtitleSegment{Uuid::random(), 1, 2, "new"}};
    scanner->answer = {fixture.project.redactionDetections[1]};
    Captured<std::int64_t> transcription;
    Captured<std::vector<TimelineRedactionDetection>> scan;
    passes->transcribeSubtitles(true, nullptr, transcription.completion());
    passes->detectRedactions(nullptr, scan.completion());
    executor->runBackgroundWork();

    // Falls between analysis and delivery. The results carry times for the old clip layout, so
    // neither may be installed.
    moveAClip();
    const TimelineProject edited = store->project();
    // The edit has its own undo step, so the depth is noted after it; a discarded result must add
    // none.
    const auto undoDepth = store->undoStack().size();
    executor->runUntilIdle();

    for (const std::exception_ptr& error :
         {transcription.outcome->error(), scan.outcome->error()}) {
        // Rethrowing an empty exception_ptr is undefined behaviour, so its presence is asserted
        // first.
        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const TimelineAnalysisError& e) {
            EXPECT_EQ(e.kind(), TimelineAnalysisError::Kind::projectChanged);
        }
    }
    EXPECT_EQ(store->project(), edited);
    EXPECT_EQ(store->undoStack().size(), undoDepth);

    // Run again on the edited project, the result fits and is installed.
    Captured<std::int64_t> again;
    // A new call takes a new snapshot with the moved clip, so comparing the clips at delivery
    // finds no difference.
    passes->transcribeSubtitles(true, nullptr, again.completion());
    executor->runUntilIdle();
    EXPECT_EQ(again.outcome->value(), 1);
}

TEST(TimelineAnalysisPasses, ResultsFitWhileTheRevisionOrTheClipsAreUnchanged) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineProject later = f.project;
    // The revision and the playhead both differ here, yet the result fits because the clips are
    // equal. A different revision alone does not rule a result out.
    later.revision += 3;
    later.playhead = 12;
    EXPECT_TRUE(analysisStillFits(f.project, f.project));
    EXPECT_TRUE(analysisStillFits(f.project, later));
    // One moved clip end is enough to reject the result once the revision differs as well.
    later.trackClips[2].end = 7.5;
    EXPECT_FALSE(analysisStillFits(f.project, later));
}

TEST_F(AnalysisPassesTest, ResultsArrivingAfterThePassesAreGoneAreNotInstalled) {
    transcriber->answer.segments = {TimelineSubtitleSegment{Uuid::random(), 1, 2, "late"}};
    Captured<std::int64_t> result;
    passes->transcribeSubtitles(true, nullptr, result.completion());
    executor->runBackgroundWork();
    // The analysis has already finished, but the object that would install its result is gone. The
    // executor is shared, so the waiting delivery survives and still has to call the completion,
    // with a cancelled error, without touching the passes.
    passes.reset();
    executor->runUntilIdle();

    ASSERT_TRUE(result.outcome);
    try {
        result.outcome->value();
        ADD_FAILURE();
    } catch (const TimelineAnalysisError& e) {
        EXPECT_EQ(e.kind(), TimelineAnalysisError::Kind::cancelled);
    }
    EXPECT_EQ(store->project(), initial);
}

// ---- Secret scan -------------------------------------------------------------------------------

TEST_F(AnalysisPassesTest, SecretScanSelectsTheFirstFindingAndMovesThePlayheadToIt) {
    // Copied from an existing detection to get complete fields, then given its own id and start so
    // that it counts as a separate finding.
    TimelineRedactionDetection later = fixture.project.redactionDetections[1];
    later.id = Uuid::random();
    later.start = 14;
    later.preview = "sk-n...0001";  // a new finding, not the earlier scan's
    TimelineRedactionDetection earlier = later;
    earlier.id = Uuid::random();
    earlier.start = 3;
    // The finding at 14 s comes first, so selecting the first as returned differs from selecting
    // the earliest, at 3 s.
    scanner->answer = {later, earlier};
    std::vector<std::string> statuses;
    Captured<std::vector<TimelineRedactionDetection>> result;

    passes->detectRedactions([&](const std::string& status, double) { statuses.push_back(status); },
                             result.completion());
    executor->runUntilIdle();

    // The caller gets the scanner's own order, while the store keeps the list by start.
    EXPECT_EQ(result.outcome->value(), scanner->answer);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Preparing scan…", "Scan complete."}));
    const TimelineProject& p = store->project();
    // The earlier scan's detection is replaced; the drawn redaction stays.
    EXPECT_EQ(p.redactionDetections.size(), 3u);
    EXPECT_FALSE(fixtures::findByID(p.redactionDetections, fixture.ocrRedaction));
    EXPECT_TRUE(fixtures::findByID(p.redactionDetections, fixture.manualRedaction));
    EXPECT_EQ(p.selectedRedactionDetectionID, later.id);
    // Follows the selected finding, not the earliest one.
    EXPECT_EQ(p.playhead, 14);
    // The list, the selection and the playhead move together make one undo step.
    EXPECT_EQ(store->undoStack().size(), 1u);

    // Nothing found: the detections and their selection are cleared, the playhead stays.
    scanner->answer = {};
    // Moved away from 14, where the first scan left it, so that staying at 9 shows the empty scan
    // did not move it.
    store->apply(Op::SetPlayhead{9});
    Captured<std::vector<TimelineRedactionDetection>> none;
    passes->detectRedactions(nullptr, none.completion());
    executor->runUntilIdle();
    EXPECT_TRUE(none.outcome->value().empty());
    ASSERT_EQ(store->project().redactionDetections.size(), 1u);
    EXPECT_EQ(store->project().redactionDetections[0].id, fixture.manualRedaction);
    EXPECT_FALSE(store->project().selectedRedactionDetectionID);
    EXPECT_EQ(store->project().playhead, 9);
}

// ---- Smart trim and filler words ---------------------------------------------------------------

TEST_F(AnalysisPassesTest, SmartTrimKeepsWhatThePredicateAcceptsAndReplacesEverySuggestion) {
    const auto cut = suggestion(TimelineAutoEditSuggestionKind::cut, 3, 4);
    const auto speedUp = suggestion(TimelineAutoEditSuggestionKind::speedUp, 5, 9);
    smartEdit->answer = {speedUp, cut};
    // Adds an agent suggestion, so the list holds more than one origin and the pass can be seen to
    // replace them all.
    store->changeProject(
        [](TimelineProject& p) {
            p.autoEditSuggestions.push_back(
                fixtures::agentSuggestion(TimelineAutoEditSuggestionKind::zoom, 1, 2));
        },
        TimelineProjectChangeHistory::recordUndoStep);
    const auto earlier = store->project().autoEditSuggestions;

    // A predicate that rejects everything installs an empty list; one undo brings the earlier
    // suggestions back, the agent's included.
    Captured<std::vector<TimelineAutoEditSuggestion>> rejected;
    passes->runSmartTrim(
        {}, 2, [](const auto&) { return false; }, rejected.completion());
    executor->runUntilIdle();
    EXPECT_TRUE(rejected.outcome->value().empty());
    EXPECT_TRUE(store->project().autoEditSuggestions.empty());
    EXPECT_FALSE(store->project().selectedAutoEditSuggestionID);
    store->undo();
    EXPECT_EQ(store->project().autoEditSuggestions, earlier);

    AudioWaveformDictionary waveforms;
    // The first run passed no waveforms, so the single key recorded below comes from this one.
    waveforms["microphone"] = AudioWaveformData{{0.5f}, 50, 0.02};
    Captured<std::vector<TimelineAutoEditSuggestion>> result;
    passes->runSmartTrim(
        waveforms, 2,
        [](const TimelineAutoEditSuggestion& s) {
            return s.kind == TimelineAutoEditSuggestionKind::speedUp;
        },
        result.completion());
    executor->runUntilIdle();

    // Both the caller and the store get the filtered list: the cut is dropped from each, and the
    // speed-up left over becomes the selection.
    EXPECT_EQ(result.outcome->value(), (std::vector{speedUp}));
    EXPECT_EQ(smartEdit->waveformKeys, (std::vector<std::string>{"microphone"}));
    EXPECT_EQ(smartEdit->samplingInterval, 2);
    EXPECT_EQ(store->project().autoEditSuggestions, (std::vector{speedUp}));
    EXPECT_EQ(store->project().selectedAutoEditSuggestionID, speedUp.id);
}

TEST_F(AnalysisPassesTest, FillerWordsRunAtOnce) {
    store->changeProject(
        [](TimelineProject& p) {
            p.transcriptWords = {TimelineTranscriptWord{Uuid::random(), 1, 1.5, "um"},
                                 TimelineTranscriptWord{Uuid::random(), 2, 3, "so"},
                                 TimelineTranscriptWord{Uuid::random(), 4, 4.5, "um"}};
        },
        TimelineProjectChangeHistory::noUndoStep);
    // The cuts come back as the return value, without the executor being run. Of the three words
    // only the two reading "um" yield a cut.
    const auto cuts = passes->runFillerWordAnalysis();
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(store->project().autoEditSuggestions, cuts);
    EXPECT_EQ(store->project().selectedAutoEditSuggestionID, cuts.front().id);
    // Nothing was queued, so the pass did its work within the call.
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);

    // Without words the pass installs an empty list.
    store->changeProject([](TimelineProject& p) { p.transcriptWords.clear(); },
                         TimelineProjectChangeHistory::noUndoStep);
    // An empty word list is a valid input and, unlike a missing engine, does not throw. The cuts
    // from the first run are replaced, and their selection goes with them.
    EXPECT_TRUE(passes->runFillerWordAnalysis().empty());
    EXPECT_TRUE(store->project().autoEditSuggestions.empty());
    EXPECT_FALSE(store->project().selectedAutoEditSuggestionID);
}

}  // namespace
}  // namespace vexelo
