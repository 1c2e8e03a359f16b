/*
 * Feeds slash commands to localAssistantReply and checks the message it builds from the prompt,
 * the conversation and the editor store. A resolved command comes back as a suggestion with one
 * draft, either an edit plan or a plain app action; a malformed or destructive one comes back as a
 * clarification, and the other prompts tried yield no value. Drafting leaves the store alone, and
 * only the webcam test goes on to apply a plan. The last tests call the plan builder, the context
 * collector and the text helpers directly.
 */
#include <gtest/gtest.h>

#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantLocalResolution.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace local_resolution_tests {

using Kind = TimelineAssistantActionKind;
using State = TimelineAssistantMessageState;
using Type = VexelEditPlanOperationType;

TimelineProject projectAt(double playhead) {
    TimelineProject project;
    // The ".." segment lets the preview test see the path normalised: its targetID reads
    // /tmp/assistant/Demo.vexelo.
    project.packageURL = "/tmp/assistant/../assistant/Demo.vexelo";
    project.duration = 60;
    project.playhead = playhead;
    return project;
}

TimelineAssistantMessage userMessage(std::string text) {
    TimelineAssistantMessage message;
    message.role = TimelineAssistantRole::user;
    message.text = std::move(text);
    return message;
}

class LocalResolution : public ::testing::Test {
protected:
    // The request flow has appended the prompt as the newest user message.
    std::optional<TimelineAssistantMessage> reply(
        const std::string& prompt, std::vector<TimelineAssistantMessage> earlier = {}) {
        // The history is a by-value copy, so adding the prompt here leaves the caller's table rows
        // unchanged.
        earlier.push_back(userMessage(prompt));
        return localAssistantReply(prompt, earlier, store);
    }

    // The one plan operation of a single-draft plan reply.
    const VexelEditPlanOperation& onlyOperation(const TimelineAssistantMessage& message) {
        EXPECT_EQ(message.state, State::suggestion) << message.text;
        EXPECT_EQ(message.actions.size(), 1u);
        EXPECT_EQ(message.actions.at(0).kind, Kind::editPlan);
        EXPECT_EQ(message.actions.at(0).editPlan->operations.size(), 1u);
        return message.actions.at(0).editPlan->operations.at(0);
    }

    TimelineEditorStore store{projectAt(10)};
};

// A subtitle starts at the playhead and lasts 2.5 seconds, so a playhead at 10 gives 10 to 12.5.
// With the playhead at 59 the end would be 61.5 and is cut to the project's 60.
TEST_F(LocalResolution, SubtitleBecomesAPreviewedPlanAndChangesNothing) {
    const auto message = reply("/subtitle Welcome back");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->role, TimelineAssistantRole::assistant);
    EXPECT_EQ(message->text,
              "Tool /subtitle resolved locally. Review the deterministic edit plan below.");
    const auto& operation = onlyOperation(*message);
    EXPECT_EQ(operation.type, Type::addSubtitleSegment);
    EXPECT_EQ(operation.readNumber("start"), 10.0);
    EXPECT_EQ(operation.readNumber("end"), 12.5);
    EXPECT_EQ(operation.readString("text"), "Welcome back");

    const auto& draft = message->actions[0];
    ASSERT_TRUE(draft.editPlanPreview);
    EXPECT_EQ(draft.editPlanPreview->targetID, "/tmp/assistant/Demo.vexelo");
    EXPECT_GE(draft.editPlanPreview->operationCount, 1);
    std::string joined;
    for (const auto& line : draft.editPlanPreview->operations)
        joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(draft.summary, joined);
    EXPECT_EQ(store.project().subtitleSegments.size(), 0u);
    EXPECT_TRUE(store.undoStack().empty());

    TimelineEditorStore nearTheEnd{projectAt(59)};
    const auto late =
        localAssistantReply("/subtitle Bye", {userMessage("/subtitle Bye")}, nearTheEnd);
    ASSERT_TRUE(late);
    EXPECT_EQ(onlyOperation(*late).readNumber("end"), 60.0);
}

TEST_F(LocalResolution, AppActionsForCutsSpeedAndScans) {
    const auto transcribe = reply("/subtitles");
    ASSERT_TRUE(transcribe);
    EXPECT_EQ(transcribe->text,
              "Tool /subtitles resolved locally. Review the deterministic app action below.");
    EXPECT_EQ(transcribe->state, State::suggestion);
    ASSERT_EQ(transcribe->actions.size(), 1u);
    EXPECT_EQ(transcribe->actions[0].kind, Kind::transcribeSubtitles);

    const auto cut = reply("/cut-range 0:50 to 1:30");
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->actions.size(), 1u);
    EXPECT_EQ(cut->actions[0].kind, Kind::cutRange);
    // The typed 0:50 is 50 seconds and 1:30 is 90. The end is clamped to the 60 second duration,
    // while the summary still shows the 1:30.00 that was asked for.
    EXPECT_EQ(cut->actions[0].startTime, 50.0);
    EXPECT_EQ(cut->actions[0].endTime, 60.0);
    EXPECT_EQ(cut->actions[0].summary,
              "Cut the range 0:50.00 to 1:30.00 and ripple related timeline segments.");

    // The trailing x is optional in the prompt, and the summary prints the factor without padding
    // zeros. The three factors are exact in binary, so EXPECT_EQ on doubles holds.
    for (const auto& [prompt, summary, speed] :
         std::vector<std::tuple<const char*, const char*, double>>{
             {"/speedup 1.5", "Set the selected clip speed to 1.5x.", 1.5},
             {"/speedup 2", "Set the selected clip speed to 2x.", 2},
             {"/speedup 0.25x", "Set the selected clip speed to 0.25x.", 0.25}}) {
        const auto message = reply(prompt);
        ASSERT_TRUE(message);
        ASSERT_EQ(message->actions.size(), 1u);
        EXPECT_EQ(message->actions[0].kind, Kind::setSelectedClipSpeed);
        EXPECT_EQ(message->actions[0].summary, summary);
        EXPECT_EQ(message->actions[0].numericValue, speed);
    }
}

// A shape word and a place word give two setWebcamPip operations in one plan, shape first. The
// words are translated on the way: rounded becomes roundedRect and top-left becomes topLeft.
TEST_F(LocalResolution, WebcamShapeAndPlaceMakeOnePlanTheEngineApplies) {
    const auto message = reply("/webcam rounded top-left");
    ASSERT_TRUE(message);
    ASSERT_EQ(message->actions.size(), 1u);
    const auto& plan = *message->actions[0].editPlan;
    ASSERT_EQ(plan.operations.size(), 2u);
    EXPECT_EQ(plan.operations[0].type, Type::setWebcamPip);
    EXPECT_EQ(plan.operations[0].readString("webcamShape"), "roundedRect");
    EXPECT_EQ(plan.operations[1].type, Type::setWebcamPip);
    EXPECT_EQ(plan.operations[1].readString("position"), "topLeft");

    // The shape word is one the project keeps, as the camera inspector and renderers read it.
    applyEditPlan(plan, store, "/tmp/assistant/Demo.vexelo", "timelineAssistant", false);
    EXPECT_EQ(store.project().webcamPipShapeOverride, "roundedRect");
}

// The overlay text comes from the prompt when it holds one, quoted or bare, then from an earlier
// user message, and last from a fallback word, Title or Note. A title card lasts 3 seconds by
// default, from 10 to 13.
TEST_F(LocalResolution, OverlayTexts) {
    // The key differs by type: a lower third keeps its main text under title, while title cards
    // and callouts use text.
    struct Row {
        const char* prompt;
        std::vector<TimelineAssistantMessage> earlier;
        Type type;
        const char* key;
        const char* text;
    };
    // A bare /title looks at the earlier message: a saying phrase yields Hello, and quotes yield
    // Q3 review. In the prompt itself, "with text" is dropped as a lead-in and leaves Big News.
    // The words after /overlay pick the type and are stripped, so a callout with nothing behind it
    // falls back to Note.
    const std::vector<Row> rows = {
        {"/title \"Launch Day\"", {}, Type::addTitleCard, "text", "Launch Day"},
        {"/title Launch Day", {}, Type::addTitleCard, "text", "Launch Day"},
        {"/title", {}, Type::addTitleCard, "text", "Title"},
        {"/title", {userMessage("make one saying Hello")}, Type::addTitleCard, "text", "Hello"},
        {"/title", {userMessage("call it 'Q3 review'")}, Type::addTitleCard, "text", "Q3 review"},
        // Phrases start at word boundaries: "Context" holds no "text" phrase.
        {"/title Context matters", {}, Type::addTitleCard, "text", "Context matters"},
        {"/title with text Big News", {}, Type::addTitleCard, "text", "Big News"},
        {"/overlay lower third Jane Doe", {}, Type::addLowerThird, "title", "Jane Doe"},
        {"/overlay callout", {}, Type::addCallout, "text", "Note"},
        {"/callout Click here", {}, Type::addCallout, "text", "Click here"},
    };
    for (const auto& row : rows) {
        const auto message = reply(row.prompt, row.earlier);
        ASSERT_TRUE(message) << row.prompt;
        const auto& operation = onlyOperation(*message);
        EXPECT_EQ(operation.type, row.type) << row.prompt;
        EXPECT_EQ(operation.readString(row.key), row.text) << row.prompt;
    }

    const auto title = reply("/title Launch Day");
    const auto& titleOperation = onlyOperation(*title);
    EXPECT_EQ(titleOperation.readNumber("start"), 10.0);
    EXPECT_EQ(titleOperation.readNumber("end"), 13.0);
    EXPECT_EQ(titleOperation.readString("position"), "center");

    const auto lowerThird = reply("/overlay lower third Jane Doe");
    // The subtitle is present and empty here; an absent value would not equal an empty string.
    EXPECT_EQ(onlyOperation(*lowerThird).readString("subtitle"), "");
    EXPECT_EQ(onlyOperation(*lowerThird).readString("position"), "bottomLeft");
}

TEST_F(LocalResolution, RepliesRefusalsAndPrompsForThePlanner) {
    const auto usage = reply("/cut-range 5");
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->text, "Use a range like `/cut-range 3:15 to 12:33`.");
    EXPECT_EQ(usage->state, State::clarification);
    EXPECT_TRUE(usage->actions.empty());

    for (const char* prompt : {"/delete", "/Duplicate all"}) {
        const auto refusal = reply(prompt);
        ASSERT_TRUE(refusal);
        // The refusal repeats the command as typed, without its arguments: "/Duplicate all" gives
        // /Duplicate with its capital kept. Where the prompt has no space, find returns npos and
        // substr takes the whole of it.
        const std::string tool = std::string(prompt).substr(0, std::string(prompt).find(' '));
        EXPECT_EQ(refusal->text, "Tool " + tool +
                                     " is recognized, but this destructive selection operation "
                                     "needs a dedicated preview before it can run safely.");
        EXPECT_EQ(refusal->state, State::clarification);
        EXPECT_TRUE(refusal->actions.empty());
    }

    EXPECT_FALSE(reply("/zoom in"));
    EXPECT_FALSE(reply("trim the pauses"));
    EXPECT_FALSE(reply("  "));

    // A lower third without text is the engine's to accept (it does) or refuse.
    const auto lowerThird = reply("/lower-third");
    ASSERT_TRUE(lowerThird);
    const auto& operation = onlyOperation(*lowerThird);
    EXPECT_EQ(operation.type, Type::addLowerThird);
    EXPECT_EQ(operation.readNumber("end"), 15.0);
    // No title is written at all, so the engine sees a missing field and not an empty one.
    EXPECT_FALSE(operation.readString("title"));
}

TEST_F(LocalResolution, PlanMessageNeedsEveryDraftAsAnOperationAndShowsTheEnginesRefusal) {
    TimelineAssistantActionDraft cut;
    cut.kind = Kind::cutRange;
    cut.startTime = 1;
    cut.endTime = 2;
    TimelineAssistantActionDraft subtitle;
    subtitle.kind = Kind::addSubtitleSegment;
    subtitle.startTime = 1;
    subtitle.endTime = 2;
    subtitle.text = "Hi";
    EXPECT_FALSE(localEditPlanMessage({}, "plan", store));
    // One draft that can't become an operation spoils the whole list. The subtitle isn't planned
    // alone, since the cut would then be dropped without notice.
    EXPECT_FALSE(localEditPlanMessage({subtitle, cut}, "plan", store));
    EXPECT_TRUE(localEditPlanMessage({subtitle}, "plan", store));

    // A webcam move without a place compiles to nothing, which the engine refuses.
    TimelineAssistantActionDraft nowhere;
    nowhere.kind = Kind::setWebcamPipPosition;
    const auto refused = localEditPlanMessage({nowhere}, "plan", store);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->state, State::error);
    EXPECT_EQ(refused->text,
              "I couldn't prepare that edit plan.\n\nEdit plan operation 1 of 1 (setWebcamPip) "
              "failed: setWebcamPip needs a position, shape, size, style, or background mode. "
              "Nothing was applied.");
    EXPECT_TRUE(refused->actions.empty());
}

// Eight questions with an answer after each make 16 messages. Answers are skipped and don't use up
// the limit of six, so ask 2 to ask 7 remain, oldest first.
TEST_F(LocalResolution, ContextKeepsTheLastSixUserTexts) {
    std::vector<TimelineAssistantMessage> conversation;
    for (int i = 0; i < 8; ++i) {
        conversation.push_back(userMessage("ask " + std::to_string(i)));
        TimelineAssistantMessage answer;
        answer.role = TimelineAssistantRole::assistant;
        answer.text = "answer";
        conversation.push_back(answer);
    }
    const auto context = assistantLocalContext("/title", conversation);
    EXPECT_EQ(context.prompt, "/title");
    EXPECT_EQ(context.recentUserTexts,
              (std::vector<std::string>{"ask 2", "ask 3", "ask 4", "ask 5", "ask 6", "ask 7"}));

    // The kind word matches despite its capitals and the en dash between its parts, and the spaces
    // after it go too. A kind word alone leaves no text, so the result is no value. In "titles of
    // note" the match would end inside a word, so the text stays whole.
    EXPECT_EQ(stripOverlayKindWord("Lower\u2013Third  Jane"), "Jane");
    EXPECT_EQ(stripOverlayKindWord("title"), std::nullopt);
    EXPECT_EQ(stripOverlayKindWord("titles of note"), "titles of note");
    // The first quoted part decides: it is blank, so the result is no value and the later Kept
    // isn't used.
    EXPECT_EQ(extractAssistantOverlayText("\"  \" then 'Kept'"), std::nullopt);
}

}  // namespace local_resolution_tests
}  // namespace vexelo
