/*
 * Drives a SubtitlesTab over a store and analysis passes, with a scripted double in place of
 * speech recognition and an executor that does queued work when the test tells it to. Starting a
 * run changes the tab's state at once; the transcriber is called in the background queue, and the
 * outcome comes back through the store-thread queue. Tests restart, cancel or close the tab
 * between those steps to see which run may still change the state or the cues. The remaining tests
 * cover number formatting and cue edits, which need no run.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitles_tab_tests {

using fixtures::fixtureID;

// Each call follows the next script: its progress reports, then its answer or its failure.
struct TranscriberDouble : TimelineSubtitleTranscribing {
    // Written in braces as reports, cues, failure. An empty failure means the call succeeds, so
    // {{0.3}, {}, "x"} reports 0.3 and then throws "x".
    struct Script {
        std::vector<double> reports;
        std::vector<TimelineSubtitleSegment> segments;
        std::string failure;
    };
    // Taken from the front, one for each call. Calling front() on an empty deque is undefined, so
    // a test must queue a script for each run it lets reach the background queue.
    std::deque<Script> scripts;
    // One entry for each call in call order, which lets a test tell the first run's setting from
    // the second's.
    std::vector<bool> cacheAllowed;

    Transcription transcribe(const TimelineProject&, bool allowCachedTranscription,
                             const Progress& progress) override {
        // Recorded before anything can throw, so a run that fails or is stopped still counts.
        cacheAllowed.push_back(allowCachedTranscription);
        // Copied and removed before the first report: a call that leaves early by an exception has
        // then used up its script, and the next call finds its own.
        Script script = scripts.front();
        scripts.pop_front();
        for (double fraction : script.reports) progress(fraction);
        // Thrown after the reports, so a failed run has already passed on its last fraction.
        if (!script.failure.empty()) throw std::runtime_error(script.failure);
        return {script.segments, {}};
    }
};

TimelineSubtitleSegment cue(int id, double start, double end, std::string text) {
    return {fixtureID(id), start, end, std::move(text)};
}

class SubtitlesTabTest : public ::testing::Test {
protected:
    // The default is a project without cues, the state a first transcription starts from. Calling
    // open() here works because the double and the executor have member initializers, which run
    // before the constructor's body.
    explicit SubtitlesTabTest(bool withCues = false) { open(withCues); }

    // May be called again inside a test to start over. The transcriber and the executor are kept,
    // so scripts already queued stay queued.
    void open(bool withCues) {
        TimelineProject project = fixtures::makeEditorFixture().project;
        if (!withCues) project.subtitleSegments = std::vector<TimelineSubtitleSegment>{};
        // The old tab and passes were built on the old store, so they go before the assignment
        // below destroys it.
        tab.reset();
        passes.reset();
        store = std::make_unique<TimelineEditorStore>(project);
        // Transcription is the one engine supplied; the tests here start no other analysis.
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store, TimelineAnalysisEngines{transcriber, nullptr, nullptr}, executor);
        tab = std::make_unique<SubtitlesTab>(*store, *passes, executor);
    }

    const TimelineSubtitlesTabState& state() const { return tab->state(); }
    std::vector<std::string> cueTexts() const {
        std::vector<std::string> texts;
        for (const auto& segment : store->project().subtitleSegments) texts.push_back(segment.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the tab goes first, then the passes, then the
    // store they were built on.
    std::shared_ptr<TranscriberDouble> transcriber = std::make_shared<TranscriberDouble>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<SubtitlesTab> tab;
};

TEST_F(SubtitlesTabTest, ARunShowsClampedProgressThenInstallsAndHidesTheRow) {
    // The report of 1.2 lies above the valid range and must show as 1.0.
    transcriber->scripts.push_back({{0.2, 1.2}, {cue(1, 1, 2, "Hello")}, {}});
    EXPECT_EQ(tab->transcriptionButtonTitle(), "Transcribe Audio");
    std::vector<double> shown;
    // Progress is noted while a run is on, so the notice that ends the run adds no second 1.0. The
    // subscription object is kept in a variable to hold it for the rest of the test.
    Subscription watch = tab->subscribe([&](const TimelineSubtitlesTabState& s) {
        if (s.isTranscribingSubtitles) shown.push_back(s.subtitleTranscriptionProgress);
    });

    // The executor has not run yet, so the checks that follow see what the start itself sets.
    tab->startSubtitleTranscription();
    EXPECT_TRUE(state().isTranscribingSubtitles);
    EXPECT_FALSE(tab->isTranscriptionButtonEnabled());
    EXPECT_EQ(tab->transcriptionStatusText(), "Running on-device transcription...");
    executor->runUntilIdle();

    // The 0 comes from the start, 0.2 is passed on as reported, and 1.2 is cut to 1.0.
    EXPECT_EQ(shown, (std::vector<double>{0, 0.2, 1.0}));
    EXPECT_FALSE(state().isTranscribingSubtitles);
    EXPECT_FALSE(state().subtitleTranscriptionTask);
    EXPECT_EQ(state().subtitleTranscriptionProgress, 1.0) << "left as it was";
    EXPECT_EQ(tab->transcriptionStatusText(), std::nullopt);
    EXPECT_EQ(cueTexts(), std::vector<std::string>{"Hello"});
    EXPECT_EQ(tab->transcriptionButtonTitle(), "Re-transcribe");
    EXPECT_EQ(transcriber->cacheAllowed, std::vector<bool>{true});

    // A re-transcription runs afresh and starts its progress from 0.
    transcriber->scripts.push_back({{}, {cue(2, 1, 2, "Again")}, {}});
    // Progress still stood at 1.0 from the first run, so the 0 below shows that starting resets
    // it.
    tab->startSubtitleTranscription();
    EXPECT_EQ(state().subtitleTranscriptionProgress, 0.0);
    executor->runUntilIdle();
    // With cues already installed the second run must not be answered from the cache.
    EXPECT_EQ(transcriber->cacheAllowed, (std::vector<bool>{true, false}));
    EXPECT_EQ(cueTexts(), std::vector<std::string>{"Again"});
}

TEST_F(SubtitlesTabTest, AFailureShowsItsMessageUntilTheNextStart) {
    transcriber->scripts.push_back({{0.3}, {}, "Speech recognition failed."});
    tab->startSubtitleTranscription();
    executor->runUntilIdle();
    EXPECT_FALSE(state().isTranscribingSubtitles);
    EXPECT_TRUE(tab->isTranscriptionButtonEnabled());
    EXPECT_TRUE(tab->showsTranscriptionError());
    EXPECT_EQ(tab->transcriptionStatusText(), "Speech recognition failed.");

    transcriber->scripts.push_back({{}, {cue(1, 1, 2, "Hi")}, {}});
    tab->startSubtitleTranscription();
    // Read before the executor runs: the start clears the message, not the later success.
    EXPECT_FALSE(state().subtitleTranscriptionError);
    executor->runUntilIdle();
    EXPECT_FALSE(tab->showsTranscriptionError());
}

TEST_F(SubtitlesTabTest, AFailureGoesWhenSubtitlesAreMadeAnotherWay) {
    const std::string noSpeech =
        "Could not generate subtitles from this recording: no speech found on the microphone "
        "track.";
    transcriber->scripts.push_back({{}, {}, noSpeech});
    tab->startSubtitleTranscription();
    executor->runUntilIdle();
    // Asserted, because the checks below mean nothing if the message never appeared.
    ASSERT_EQ(tab->transcriptionStatusText(), noSpeech);

    // An edit that makes no cues leaves the message.
    store->apply(TimelineEditOperation::SetPlayhead{1.0});
    EXPECT_EQ(tab->transcriptionStatusText(), noSpeech);

    int notices = 0;
    // Subscribed after the playhead edit, so the count covers the script's cues alone.
    Subscription watch = tab->subscribe([&](const TimelineSubtitlesTabState&) { ++notices; });
    SubtitleScriptCardState script;
    script.subtitleScriptDraft = "Welcome to the demo\nHere is the build";
    // This goes to the store without passing through the tab, so the tab has to notice the new
    // cues from the store's change.
    script.createSubtitlesFromScript(*store);
    ASSERT_EQ(cueTexts().size(), 2u);
    EXPECT_FALSE(tab->showsTranscriptionError());
    EXPECT_EQ(tab->transcriptionStatusText(), std::nullopt);
    // The new cues and the cleared message must reach subscribers as one notice, not two.
    EXPECT_EQ(notices, 1);
}

TEST_F(SubtitlesTabTest, AFailedReTranscriptionKeepsItsMessageOverTheCuesItLeft) {
    // Replaces the empty project from the constructor with one that has cues.
    open(true);
    ASSERT_FALSE(cueTexts().empty());
    transcriber->scripts.push_back({{}, {}, "Speech recognition failed."});
    tab->startSubtitleTranscription();
    executor->runUntilIdle();
    // Cues exist here, yet this edit does not change them. The message must go when cues are made,
    // not whenever some are found after an edit.
    store->apply(TimelineEditOperation::SetPlayhead{1.0});
    EXPECT_EQ(tab->transcriptionStatusText(), "Speech recognition failed.");
}

TEST_F(SubtitlesTabTest, AReplacedRunNeitherInstallsNorTouchesTheNewerRunsState) {
    // The first run reports once more after it was replaced, and would answer "Old".
    transcriber->scripts.push_back({{0.5}, {cue(1, 1, 2, "Old")}, {}});
    transcriber->scripts.push_back({{0.25}, {}, "New failure"});
    tab->startSubtitleTranscription();
    // A copy is needed, because state() returns a reference to the state that the second start
    // overwrites.
    const auto firstTask = state().subtitleTranscriptionTask;
    tab->startSubtitleTranscription();
    EXPECT_NE(state().subtitleTranscriptionTask, firstTask);

    executor->runBackgroundWork();  // both analyses run; the first stops at its report
    EXPECT_TRUE(state().isTranscribingSubtitles);
    executor->runUntilIdle();
    EXPECT_TRUE(cueTexts().empty()) << "the replaced run installed nothing";
    EXPECT_FALSE(state().isTranscribingSubtitles);
    EXPECT_EQ(state().subtitleTranscriptionError, "New failure")
        << "the newer run owns the state; the replaced run's stop is no error";
    // 0.25 is the newer run's report; 0.5 would mean the replaced run had still written its
    // progress.
    EXPECT_EQ(state().subtitleTranscriptionProgress, 0.25);
}

TEST_F(SubtitlesTabTest, AReplacedRunsLateFailureLeavesTheNewerRunRunning) {
    transcriber->scripts.push_back({{}, {}, "Old failure"});
    tab->startSubtitleTranscription();
    executor->runBackgroundWork();  // the first run fails; its outcome waits for the store thread
    tab->startSubtitleTranscription();
    // Delivers the old failure and nothing more. The second run has no script, so running the
    // background queue here would read an empty deque.
    executor->runStoreThreadWork();
    EXPECT_TRUE(state().isTranscribingSubtitles);
    EXPECT_FALSE(tab->isTranscriptionButtonEnabled());
    EXPECT_FALSE(state().subtitleTranscriptionError);
}

TEST_F(SubtitlesTabTest, ACancelledRunStopsAtItsReportAndLeavesNoErrorOrCues) {
    transcriber->scripts.push_back({{0.5}, {cue(1, 1, 2, "Late")}, {}});
    tab->startSubtitleTranscription();
    // Cancelled before the background work has begun. The work is still queued, and its report of
    // 0.5 is the point where it stops.
    tab->cancelSubtitleTranscription();
    EXPECT_FALSE(state().isTranscribingSubtitles);
    EXPECT_FALSE(state().subtitleTranscriptionTask);
    EXPECT_TRUE(tab->isTranscriptionButtonEnabled());
    executor->runUntilIdle();
    EXPECT_TRUE(cueTexts().empty()) << "the run stopped at its report";
    EXPECT_FALSE(state().subtitleTranscriptionError);
    EXPECT_FALSE(state().isTranscribingSubtitles);
    tab->cancelSubtitleTranscription();  // none runs: nothing happens
    EXPECT_FALSE(state().subtitleTranscriptionError);
}

TEST_F(SubtitlesTabTest, ATabClosedMidRunIgnoresTheOutcome) {
    transcriber->scripts.push_back({{0.5}, {cue(1, 1, 2, "Late")}, {}});
    tab->startSubtitleTranscription();
    // From here state() must not be called, since it reads through the tab. cueTexts() still works
    // because it reads the store.
    tab.reset();
    executor->runUntilIdle();
    EXPECT_TRUE(cueTexts().empty()) << "the run stopped at its report";
}

TEST(SubtitlesTabTexts, PercentAndCueTimes) {
    // Rounded to the nearest whole percent with halves going up: 0.456 is 45.6 and gives 46%,
    // 0.005 is 0.5 and gives 1%.
    const std::vector<std::pair<double, std::string>> percents = {
        {1.0, "100%"}, {0.0, "0%"}, {0.456, "46%"}, {0.005, "1%"}, {0.2, "20%"}};
    for (const auto& [progress, text] : percents)
        EXPECT_EQ(SubtitlesTab::subtitleTranscriptionPercentText(progress), text) << progress;

    // Hundredths are cut, not rounded: 61.257 is 1 minute and 1.257 seconds, shown as 01.25.
    // Minutes run on past 59, so 3725.5 is 62 minutes and 5.5 seconds, and a negative time shows
    // as zero.
    const std::vector<std::pair<double, std::string>> times = {
        {0, "00:00.00"}, {61.257, "01:01.25"}, {3725.5, "62:05.50"}, {-1, "00:00.00"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(SubtitlesTab::subtitleCueTimeText(seconds), text) << seconds;
}

// The same setup, opened with the fixture project's cues in place.
class SubtitlesTabCueTest : public SubtitlesTabTest {
protected:
    SubtitlesTabCueTest() : SubtitlesTabTest(true) {}
};

TEST_F(SubtitlesTabCueTest, EveryKeystrokeIsOneEditAndRemovedCuesReadEmpty) {
    // Read from a second EditorFixture, not the one the store was made from, so the test relies on
    // fixture ids being the same each time.
    const Uuid hello = fixtures::EditorFixture{}.subtitleHello;
    const std::string before = tab->subtitleCueText(hello);
    const size_t undoDepth = store->undoStack().size();
    // The whole text is sent after each character, as a text field would do it. Three characters
    // must give three undo steps, with no merging.
    std::string typed = before;
    for (char c : std::string("abc")) {
        typed.push_back(c);
        tab->updateSubtitleSegmentText(hello, typed);
    }
    EXPECT_EQ(tab->subtitleCueText(hello), before + "abc");
    EXPECT_EQ(store->undoStack().size(), undoDepth + 3);

    tab->selectSubtitleSegment(hello);
    EXPECT_TRUE(tab->isSubtitleCueSelected(hello));
    tab->deleteSubtitleSegment(hello);
    // Asking for a removed cue's text gives an empty string and does not fail, so a row that
    // outlives its cue can still ask.
    EXPECT_EQ(tab->subtitleCueText(hello), "");
    EXPECT_EQ(store->project().subtitleSegments.size(), 2u);
}

}  // namespace subtitles_tab_tests
}  // namespace vexelo
