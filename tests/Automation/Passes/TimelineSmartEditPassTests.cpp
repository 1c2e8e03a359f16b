/*
 * A smart edit pass is driven step by step, with the test deciding when anything asynchronous
 * happens. Starting a pass requests a waveform load whose completion EditorSide holds back;
 * finishLoad fires it, which queues the analysis on a ManualTaskExecutor, and runUntilIdle then
 * runs that work. The outcome reaches the completion callback, the pass state, the store's
 * suggestions and the performance log. Because a second start can be slipped in between these
 * steps, replacing a pass at either stage can be tested without threads or waiting.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Vexelo/Automation/Passes/TimelineSmartEditAnalysisEngine.h"
#include "Vexelo/Automation/Passes/TimelineSmartEditPass.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {
namespace smart_edit_pass_tests {

struct EditorSide : TimelineSmartEditEnvironment {
    // Entries are kept after they fire, so index i stays the load of the i-th start in a test,
    // counted from zero.
    std::vector<std::function<void(std::exception_ptr)>> pendingLoads;
    std::vector<std::string> reasons;
    // The value shows up in the log line, and zero makes the analysis fail.
    double windowSize = 0.4;
    // Counted in seconds and moved only by the tests, so measured durations are exact.
    double clock = 0;

    void loadAudioWaveforms(const std::string& reason,
                            std::function<void(std::exception_ptr)> done) override {
        reasons.push_back(reason);
        pendingLoads.push_back(std::move(done));
    }
    // With no waveforms, the suggestions in these tests rest on the transcript word alone.
    AudioWaveformDictionary audioWaveforms() const override { return {}; }
    double smartEditWindowSize() const override { return windowSize; }
    double now() const override { return clock; }
};

struct Assistant : TimelineSmartEditReplying {
    int applied = 0;
    std::vector<std::pair<MessageState, std::string>> messages;
    void markAssistantActionApplied() override { ++applied; }
    void appendAssistantMessage(MessageState state, const std::string& text) override {
        messages.push_back({state, text});
    }
};

class SmartEditPassTest : public ::testing::Test {
protected:
    SmartEditPassTest() {
        Logger::setMinimumLevel(LogLevel::info);
        // The sink captures this, and the category filter keeps unrelated log output out of the
        // exact comparisons on logLines.
        Logger::setSink([this](LogLevel, std::string_view category, std::string_view message) {
            if (category == "com.kelvar.EditorPerformance") logLines.emplace_back(message);
        });
        TimelineProject project;
        project.duration = 5;
        TimelineTranscriptWord word;
        word.id = Uuid::random();
        // One word from 1 to 1.5 in a 5 s project leaves a pause on either side, hence the two
        // suggestions the tests count on. Its capital and comma matter to the filler word test.
        word.start = 1;
        word.end = 1.5;
        word.text = "Um,";
        project.transcriptWords = {word};
        store = std::make_unique<TimelineEditorStore>(project);
        // Two engine slots stay null; the filler word test still gets its result with this setup.
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store,
            TimelineAnalysisEngines{nullptr, nullptr,
                                    std::make_shared<TimelineSmartEditAnalysisEngine>()},
            executor);
        pass = std::make_unique<TimelineSmartEditPass>(*passes, editor);
    }
    ~SmartEditPassTest() override {
        // Without this, a later log message would call into a destroyed fixture. The level is
        // shared in the same way and is restored too.
        Logger::setSink({});
        Logger::setMinimumLevel(LogLevel::notice);
    }

    TimelineSmartEditPass::Completion recordInto(
        std::vector<TimelineAnalysisOutcome<std::int64_t>>& outcomes) {
        // The vector is captured by reference and must outlive any call of the completion.
        return [&outcomes](TimelineAnalysisOutcome<std::int64_t> o) { outcomes.push_back(o); };
    }
    void finishLoad(std::size_t i, std::exception_ptr error = nullptr) {
        // A null error means the load succeeded. The at() call throws when a test finishes a load
        // that was not requested.
        editor.pendingLoads.at(i)(error);
    }

    // Members are destroyed in reverse order, so pass goes before the passes, store, executor and
    // editor it was built on.
    std::vector<std::string> logLines;
    EditorSide editor;
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<TimelineSmartEditPass> pass;
};

TEST_F(SmartEditPassTest, APassInstallsTimesLogsAndReports) {
    std::vector<TimelineAnalysisOutcome<std::int64_t>> outcomes;
    // An empty filter keeps all suggestions.
    pass->startSmartEditPass({}, recordInto(outcomes));
    EXPECT_TRUE(pass->state().smartEditIsAnalyzing);
    EXPECT_EQ(pass->state().smartEditProgress, 0.05);
    EXPECT_EQ(pass->state().smartEditStatus, "Preparing timeline signals...");
    EXPECT_EQ(editor.reasons, std::vector<std::string>{"smart-edit"});

    editor.clock = 100;  // the waveform load took 100 s and is not counted
    finishLoad(0);
    EXPECT_EQ(pass->state().smartEditProgress, 0.28);
    EXPECT_EQ(pass->state().smartEditStatus, "Reading audio, transcript, and activity...");
    // Timing starts when the load completes at 100, so the analysis that runs at 100.25 is logged
    // as 250 ms.
    editor.clock = 100.25;
    executor->runUntilIdle();

    const TimelineSmartEditPassState done = pass->state();
    EXPECT_FALSE(done.smartEditIsAnalyzing);
    // Progress, status and error are optional, and a finished pass leaves all of them empty.
    EXPECT_FALSE(done.hasSmartEditAnalysisTask || done.smartEditProgress || done.smartEditStatus ||
                 done.smartEditError);
    EXPECT_DOUBLE_EQ(*done.lastSmartEditAnalysisDurationMs, 250);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].value(), 2) << "the one word parts two pauses";
    // The size is asserted because the next lines read the first element.
    ASSERT_EQ(store->project().autoEditSuggestions.size(), 2u);
    EXPECT_EQ(store->project().autoEditSuggestions[0].summary, "Cut low-activity pause");
    EXPECT_EQ(store->project().selectedAutoEditSuggestionID,
              store->project().autoEditSuggestions[0].id);
    EXPECT_EQ(logLines, std::vector<std::string>{
                            "Smart edit durationMs=250.00 windowSize=0.40 suggestions=2"});

    Assistant assistant;
    // A success with a count above zero marks the action as applied and sends the text made by the
    // formatter.
    reportSmartEditResult(
        outcomes[0], assistant, [](std::int64_t n) { return std::to_string(n) + " found"; },
        "Nothing found");
    EXPECT_EQ(assistant.applied, 1);
    EXPECT_EQ(assistant.messages, (std::vector<std::pair<Assistant::MessageState, std::string>>{
                                      {Assistant::MessageState::suggestion, "2 found"}}));
}

TEST_F(SmartEditPassTest, AFilterThatKeepsNothingInstallsAnEmptyList) {
    std::vector<TimelineAnalysisOutcome<std::int64_t>> outcomes;
    pass->startSmartEditPass(
        [](const TimelineAutoEditSuggestion& s) {
            // The pass finds cuts for this project, so asking for speed-ups drops them all.
            return s.kind == TimelineAutoEditSuggestionKind::speedUp;
        },
        recordInto(outcomes));
    finishLoad(0);
    executor->runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    // Zero results are still a success: the empty list is installed and the selection is cleared.
    EXPECT_EQ(outcomes[0].value(), 0);
    EXPECT_TRUE(store->project().autoEditSuggestions.empty());
    EXPECT_EQ(store->project().selectedAutoEditSuggestionID, std::nullopt);

    Assistant assistant;
    // A count of zero takes the fallback text instead of calling the formatter, yet the action
    // still counts as applied.
    reportSmartEditResult(
        outcomes[0], assistant, [](std::int64_t) { return std::string("unused"); },
        "Nothing found");
    EXPECT_EQ(assistant.messages.at(0).second, "Nothing found");
    EXPECT_EQ(assistant.applied, 1);
}

TEST_F(SmartEditPassTest, AReplacedPassEndsSilentlyAndLeavesTheNewOnesState) {
    std::vector<TimelineAnalysisOutcome<std::int64_t>> older, newer;
    // Both starts have a load waiting, at index 0 and index 1, and only the second pass is
    // current.
    pass->startSmartEditPass({}, recordInto(older));
    pass->startSmartEditPass({}, recordInto(newer));
    finishLoad(0);  // the older pass's load ends after it was replaced
    // The replaced pass gets no completion call at all, not even one with a failure.
    EXPECT_TRUE(older.empty());
    EXPECT_TRUE(pass->state().smartEditIsAnalyzing);
    EXPECT_EQ(pass->state().smartEditProgress, 0.05) << "the newer pass has not moved on yet";
    EXPECT_TRUE(pass->state().hasSmartEditAnalysisTask);

    finishLoad(1);
    // Replaced once more while its smart trim runs: its result installs, but it reports nothing.
    std::vector<TimelineAnalysisOutcome<std::int64_t>> newest;
    // The second pass has its load behind it and its analysis queued, so this start overtakes it
    // one stage later than before.
    pass->startSmartEditPass({}, recordInto(newest));
    executor->runUntilIdle();
    EXPECT_TRUE(newer.empty());
    EXPECT_EQ(store->project().autoEditSuggestions.size(), 2u);
    // The state belongs to the newest pass, which still waits for load 2, so the older result must
    // not end the analysis shown.
    EXPECT_TRUE(pass->state().smartEditIsAnalyzing);
    EXPECT_TRUE(logLines.empty());

    finishLoad(2);
    executor->runUntilIdle();
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_FALSE(pass->state().smartEditIsAnalyzing);
    // Three starts give one log line, since only the pass that was not replaced logs its duration.
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_FALSE(pass->state().smartEditError);
}

TEST_F(SmartEditPassTest, AFailedPassShowsAndReportsItsError) {
    std::vector<TimelineAnalysisOutcome<std::int64_t>> outcomes;
    // The load succeeds, and the zero window then makes the analysis itself fail.
    editor.windowSize = 0;
    pass->startSmartEditPass({}, recordInto(outcomes));
    finishLoad(0);
    executor->runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].succeeded());
    EXPECT_FALSE(pass->state().smartEditIsAnalyzing);
    EXPECT_EQ(pass->state().smartEditError,
              "The sampling interval must be a positive number of seconds.");
    // Only a successful pass records a duration, and none has run in this fixture.
    EXPECT_EQ(pass->state().lastSmartEditAnalysisDurationMs, std::nullopt);
    EXPECT_TRUE(logLines.empty());

    Assistant assistant;
    // The formatter can stay empty because a failure does not reach it; the message joins a fixed
    // heading and the error's own text.
    reportSmartEditResult(outcomes[0], assistant, {}, "Nothing found");
    EXPECT_EQ(assistant.applied, 0);
    EXPECT_EQ(assistant.messages,
              (std::vector<std::pair<Assistant::MessageState, std::string>>{
                  {Assistant::MessageState::error,
                   "The local suggestion pass failed.\n\nThe sampling interval must be a "
                   "positive number of seconds."}}));

    // A failed waveform load fails the pass the same way; a new pass clears the old error.
    editor.windowSize = 0.25;
    pass->startSmartEditPass({}, recordInto(outcomes));
    // The old error goes away at the start, before the new load has ended.
    EXPECT_EQ(pass->state().smartEditError, std::nullopt);
    // The error ends the pass inside the load's completion, so the executor need not run. Index 1
    // is the second start of this test.
    finishLoad(1, std::make_exception_ptr(std::runtime_error("The audio could not be read.")));
    EXPECT_EQ(pass->state().smartEditError, "The audio could not be read.");
    EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(SmartEditPassTest, FillerWordsComeFromTheRealAnalyzer) {
    // This analysis needs neither a load nor the executor and returns what it installed. The word
    // "Um," is matched and named without its capital and comma.
    const auto installed = passes->runFillerWordAnalysis();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].summary, "Remove filler word 'um'");
    EXPECT_EQ(store->project().autoEditSuggestions.size(), 1u);
}

}  // namespace smart_edit_pass_tests
}  // namespace vexelo
