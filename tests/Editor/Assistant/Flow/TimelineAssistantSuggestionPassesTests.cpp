/*
 * Takes the assistant's suggestion, transcription and scan drafts from prompt to result: a prompt
 * is submitted, the draft in its reply is applied, and the follow-up message, the draft's applied
 * flag and the editor state are checked. Trim and typing passes finish when runAnalyses() is
 * called, so a test can look at the state in between. Filler cuts answer within the apply call,
 * while a transcription ends when the test changes editorActivity and calls
 * editorActivityChanged(). The fixture keeps the id of the last command's reply, so applyDraft()
 * and reply() still reach that message after later ones have been added.
 */
#include <gtest/gtest.h>

#include "AssistantFlowFixture.h"

namespace vexelo {
namespace assistant_suggestion_pass_tests {

using Kind = TimelineAssistantActionKind;
using State = TimelineAssistantMessageState;
using test::AssistantFlowTest;

// Each call gets a fresh random id, so entries of one list stay distinct. The range is one second
// long: start 4 gives 4 to 5.
TimelineAutoEditSuggestion suggestion(TimelineAutoEditSuggestionKind kind, double start) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = kind;
    s.start = start;
    s.end = start + 1;
    s.summary = "Dead air";
    s.confidence = 0.8;
    return s;
}

// The passes answer for the draft of a slash command's reply.
class SuggestionPasses : public AssistantFlowTest {
protected:
    // Takes the newest message as the reply right after submit(), so it suits prompts answered
    // within that call. The result refers into the conversation; copy what is needed, such as the
    // id, before more messages are added.
    const TimelineAssistantMessage& command(const std::string& text) {
        submit(text);
        m_replyID = state().messages.back().id;
        // A fatal ASSERT needs a function returning void, so a wrong count is only recorded here.
        // With no action at all, applyDraft() then throws from at(0).
        EXPECT_EQ(state().messages.back().actions.size(), 1u) << text;
        return state().messages.back();
    }
    void applyDraft() { controller->applyAssistantAction(m_replyID, reply().actions.at(0).id); }
    // Searches by id on each call, so it sees the message's current flags and not those it had
    // when the command was sent.
    const TimelineAssistantMessage& reply() const {
        for (const auto& m : state().messages)
            if (m.id == m_replyID) return m;
        throw std::logic_error("reply gone");
    }

private:
    // Set by command() alone. A test that calls submit() itself has to pass the ids on its own, as
    // the scan test does.
    Uuid m_replyID;
};

TEST_F(SuggestionPasses, SmartTrimCountsWhatItFound) {
    using SK = TimelineAutoEditSuggestionKind;
    // "found" is what the analyzer returns, "kept" what the project must hold afterwards. They
    // differ in the typing row: two found, one kept.
    struct Row {
        const char* prompt;
        std::vector<TimelineAutoEditSuggestion> found;
        std::string text;
        std::size_t kept;
    };
    const Row rows[] = {
        {"/trim",
         {suggestion(SK::cut, 1)},
         "I found 1 smart edit suggestion. Review it below, under Reviewable Suggestions.",
         1},
        {"/trim",
         {suggestion(SK::cut, 1), suggestion(SK::speedUp, 4), suggestion(SK::cut, 8)},
         "I found 3 smart edit suggestions. Review them below, under Reviewable Suggestions.",
         3},
        {"/trim", {}, "I did not find any smart trim suggestions in the current timeline.", 0},
        {"/speedup typing",
         {suggestion(SK::cut, 1), suggestion(SK::speedUp, 4)},
         "I found 1 typing speed-up suggestion. Review it below, under Reviewable Suggestions.",
         1},
    };
    // The rows share one store, so "kept" also proves that a pass replaces the suggestions of the
    // one before: after the row with three, the empty row must leave 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        analyzer->suggestions = row.found;
        command(row.prompt);
        // Closed first, so that the open panel checked next can only come from applying the draft.
        editorState.isAssistantPanelOpen = false;
        applyDraft();
        EXPECT_TRUE(editorState.isAssistantPanelOpen);
        EXPECT_TRUE(controller->assistantActivity().smartEditIsAnalyzing);
        EXPECT_FALSE(reply().actions[0].isApplied);
        runAnalyses();
        EXPECT_FALSE(controller->assistantActivity().smartEditIsAnalyzing);
        // A pass that finds nothing still counts as applied, as the third row shows.
        EXPECT_TRUE(reply().actions[0].isApplied);
        EXPECT_EQ(lastMessage().text, row.text);
        EXPECT_EQ(lastMessage().state, State::suggestion);
        EXPECT_EQ(store->project().autoEditSuggestions.size(), row.kept);
    }
    // The typing pass kept only its speed-up; the cut that came with it is gone.
    EXPECT_EQ(store->project().autoEditSuggestions[0].kind, SK::speedUp);
}

TEST_F(SuggestionPasses, TheAnalysisTimeOfTheLastPassThatSucceededIsKeptForTheBadge) {
    // There is no value at all before the first successful pass, which is different from a
    // duration of 0.
    EXPECT_FALSE(controller->lastSmartEditAnalysisDurationMs());
    analyzer->suggestions = {suggestion(TimelineAutoEditSuggestionKind::cut, 1)};
    command("/trim");
    applyDraft();
    runAnalyses();
    // The environment's clock moves an eighth of a second between the analysis's two looks.
    EXPECT_EQ(controller->lastSmartEditAnalysisDurationMs(), 125);
    // A failed pass leaves the time of the one before.
    analyzer->failure = "The audio could not be read.";
    command("/trim");
    applyDraft();
    runAnalyses();
    EXPECT_EQ(controller->lastSmartEditAnalysisDurationMs(), 125);
}

TEST_F(SuggestionPasses, WithoutAnEnvironmentThePassReadsTheStoresWaveforms) {
    // Built before the prompt is submitted, so that the prompt, the draft and the pass all go
    // through this controller.
    makeController({}, true);
    analyzer->suggestions = {suggestion(TimelineAutoEditSuggestionKind::cut, 1)};
    command("/trim");
    applyDraft();
    runAnalyses();
    EXPECT_EQ(lastMessage().text,
              "I found 1 smart edit suggestion. Review it below, under Reviewable Suggestions.");
    EXPECT_TRUE(reply().actions[0].isApplied);
}

TEST_F(SuggestionPasses, FailedPassAnswersWithTheErrorAndLeavesTheDraft) {
    analyzer->failure = "The audio could not be read.";
    command("/trim");
    applyDraft();
    runAnalyses();
    // The message joins a fixed first line, a blank line and the analyzer's text; smartEditError
    // below holds the analyzer's text alone.
    EXPECT_EQ(lastMessage().text,
              "The local suggestion pass failed.\n\nThe audio could not be read.");
    EXPECT_EQ(lastMessage().state, State::error);
    EXPECT_FALSE(reply().actions[0].isApplied);
    EXPECT_EQ(controller->assistantActivity().smartEditError, "The audio could not be read.");
}

TEST_F(SuggestionPasses, ANewPassSilencesTheOneItReplaces) {
    analyzer->suggestions = {suggestion(TimelineAutoEditSuggestionKind::cut, 1)};
    // The id is copied at once, because the next command() overwrites the one that reply() looks
    // for.
    const Uuid first = command("/trim").id;
    applyDraft();
    command("/trim");
    applyDraft();
    runAnalyses();
    // Both passes were started before either could finish. One match means that the first stayed
    // silent and the second answered; two would mean that the replaced pass still reported.
    const auto replies = std::count_if(state().messages.begin(), state().messages.end(),
                                       [](const auto& m) { return m.text.starts_with("I found"); });
    EXPECT_EQ(replies, 1);
    for (const auto& m : state().messages)
        if (m.id == first) EXPECT_FALSE(m.actions[0].isApplied);
    EXPECT_TRUE(reply().actions[0].isApplied);
}

TEST_F(SuggestionPasses, FillerCutsNeedTheTranscript) {
    analyzer->fillerCuts = {suggestion(TimelineAutoEditSuggestionKind::cut, 2),
                            suggestion(TimelineAutoEditSuggestionKind::cut, 5)};
    command("/fillers");
    applyDraft();
    // Runs at once: the answer is there when the call returns.
    EXPECT_EQ(lastMessage().text,
              "I found 2 filler-word cut suggestions. Review them below, under Reviewable "
              "Suggestions.");
    EXPECT_TRUE(reply().actions[0].isApplied);

    // The project is copied, emptied of its words and set back, so the same command now takes the
    // path that has to transcribe first.
    TimelineProject project = store->project();
    project.transcriptWords = {};
    store->setProject(project);
    command("/fillers");
    applyDraft();
    EXPECT_EQ(transcriptionsStarted, 1);
    EXPECT_EQ(lastMessage().text,
              "I need transcript words before suggesting filler cuts, so I started "
              "recorded-audio transcription in the background.");
    EXPECT_EQ(lastMessage().state, State::suggestion);
    // Starting a transcription is not yet a filler cut, so the draft stays open.
    EXPECT_FALSE(reply().actions[0].isApplied);
    // The transcription it started fails: the conversation says so where it happened.
    editorActivity.isTranscribingSubtitles = false;
    editorActivity.subtitleTranscriptionError = "The recording has no audio track.";
    // The changed fields reach the conversation through this call, so both must be set before it.
    controller->editorActivityChanged();
    EXPECT_EQ(lastMessage().state, State::error);
    EXPECT_EQ(lastMessage().text,
              "The transcription failed, so nothing was applied.\n\nThe recording has no audio "
              "track.");
    EXPECT_FALSE(reply().actions[0].isApplied);
}

// Follows one transcription that succeeds and one that fails. Unlike a scan, the draft is applied
// when the run ends, not when it starts.
TEST_F(SuggestionPasses, TranscriptionIsAppliedOnceItHasRunAndAFailureIsSaid) {
    command("/subtitles");
    applyDraft();
    EXPECT_EQ(transcriptionsStarted, 1);
    EXPECT_EQ(editorState.selectedInspectorTab, InspectorTab::subtitles);
    // Running: not applied yet.
    EXPECT_FALSE(reply().actions[0].isApplied);
    editorActivity.isTranscribingSubtitles = false;
    controller->editorActivityChanged();
    EXPECT_TRUE(reply().actions[0].isApplied);

    // One that fails leaves its draft to be applied again, and says why.
    command("/subtitles");
    applyDraft();
    editorActivity.isTranscribingSubtitles = false;
    // The error is what tells the two endings apart: above, the same cleared flag without an error
    // marked the draft as applied.
    editorActivity.subtitleTranscriptionError = "The recording has no audio track.";
    controller->editorActivityChanged();
    EXPECT_EQ(lastMessage().state, State::error);
    EXPECT_TRUE(lastMessage().text.starts_with("The transcription failed"));
    // Starts as true so that the check also fails when no transcription draft is found. Each match
    // overwrites the value, so the last one decides, which is the second command's draft; the
    // first one is already applied.
    bool failedDraftApplied = true;
    for (const auto& m : state().messages)
        if (!m.actions.empty() && m.actions[0].kind == Kind::transcribeSubtitles)
            failedDraftApplied = m.actions[0].isApplied;
    EXPECT_FALSE(failedDraftApplied);
}

TEST_F(SuggestionPasses, ScanIsAppliedOnceStarted) {
    // A scan has no slash command: it comes from the planner.
    planner.setScript({.body = R"({"message":"Scanning.","needsConfirmation":false,)"
                               R"("needsClarification":false,"actions":[{"id":"s",)"
                               R"("type":"runRedactionOCR","summary":"Scan"}],)"
                               R"("warnings":[],"unsupportedReasons":[]})"});
    submit("Hide my secrets");
    // The planner's answer has to be waited for, unlike a slash command's reply. The script set
    // above serves both prompts of this test.
    waitForReply();
    controller->applyAssistantAction(lastMessage().id, lastMessage().actions.at(0).id);
    EXPECT_EQ(scansStarted, 1);
    EXPECT_EQ(editorState.selectedInspectorTab, InspectorTab::privacy);
    // A scan that starts adds no message, so the last message is still the one with the draft.
    EXPECT_TRUE(lastMessage().actions[0].isApplied);

    // A scan that cannot start says why and leaves its draft to be applied again.
    submit("Hide my secrets again");
    waitForReply();
    const Uuid messageID = lastMessage().id;
    // Makes the next start be refused.
    scanRunning = true;
    controller->applyAssistantAction(messageID, lastMessage().actions.at(0).id);
    EXPECT_EQ(lastMessage().text, "A scan for secrets is already running.");
    EXPECT_EQ(lastMessage().state, State::error);
    // The refusal was added as a new message, so the draft now sits in the one before the last.
    EXPECT_FALSE(state().messages.at(state().messages.size() - 2).actions.at(0).isApplied);
}

}  // namespace assistant_suggestion_pass_tests
}  // namespace vexelo
