/*
 * Checks what the composer makes of its draft text, its chosen tool and its pictures, and what
 * happens when a command is picked, sent or stopped. The first test fills in a bare state and
 * reads the derived values from it. The others drive the controller: a command either goes out at
 * once or becomes the selected tool and waits for text, and focus arrives only once the posted
 * callbacks have run.
 */
#include <gtest/gtest.h>

#include "AssistantFlowFixture.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantComposer.h"

namespace vexelo {
namespace assistant_composer_tests {

using Definition = TimelineAssistantCommandDefinition;
using test::AssistantFlowTest;

// Finds a command by its exact trigger. A trigger that is not in the list throws, which fails the
// test by name instead of passing a wrong command on.
const Definition& row(const std::string& trigger) {
    for (const auto& definition : Definition::all())
        if (definition.trigger == trigger) return definition;
    throw std::logic_error("no row " + trigger);
}

TEST(AssistantComposer, DerivedValues) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<std::string> tool;
        std::optional<std::string> active;
        bool popup;
        bool canSend;
        std::string prompt;
    };
    // A trigger counts only as a whole word, so "/webcamx" has no active command and still shows
    // the popup. A selected tool hides the popup, and its trigger is put before the trimmed text
    // with one space. The tool's case matters: "/WEBCAM" matches no command and is left out of the
    // prompt, which is then just "x".
    const Row rows[] = {
        {"trigger alone", "/webcam", std::nullopt, "/webcam", false, true, "/webcam"},
        {"trigger and words", "/webcam circle", std::nullopt, "/webcam", false, true,
         "/webcam circle"},
        {"longer word", "/webcamx", std::nullopt, std::nullopt, true, true, "/webcamx"},
        {"unfinished trigger", " /web", std::nullopt, std::nullopt, true, true, "/web"},
        {"tool and text", " circle top-left \n", "/webcam", "/webcam", false, true,
         "/webcam circle top-left"},
        {"tool alone", "", "/trim", "/trim", false, true, "/trim"},
        {"tool in other case", "x", "/WEBCAM", std::nullopt, false, true, "x"},
        {"only white space", " \n\t ", std::nullopt, std::nullopt, false, false, ""},
        {"plain words", "  make it shorter ", std::nullopt, std::nullopt, false, true,
         "make it shorter"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineAssistantState state;
        state.draftPrompt = r.text;
        state.selectedToolTrigger = r.tool;
        const auto active = activeAssistantCommand(state);
        EXPECT_EQ(active ? std::optional(active->trigger) : std::nullopt, r.active);
        EXPECT_EQ(isShowingAssistantCommandSuggestions(state), r.popup);
        EXPECT_EQ(canSendAssistantPrompt(state), r.canSend);
        EXPECT_EQ(composedAssistantPrompt(state), r.prompt);
    }
    TimelineAssistantState sending;
    sending.draftPrompt = "hello";
    sending.isSending = true;
    EXPECT_FALSE(canSendAssistantPrompt(sending));
    // A picture is enough to send, even with no text and no tool.
    TimelineAssistantState pictureOnly;
    pictureOnly.imageAttachments.resize(1);
    EXPECT_TRUE(canSendAssistantPrompt(pictureOnly));
    TimelineAssistantState slash;
    slash.draftPrompt = "/";
    EXPECT_EQ(assistantCommandSuggestions(slash).size(), 6u);
}

TEST_F(AssistantFlowTest, CommandsFromAListSendOrWaitForText) {
    struct Row {
        std::string trigger;
        bool sends;
    };
    const Row rows[] = {{"/trim", true},        {"/fillers", true}, {"/subtitles", true},
                        {"/lower-third", true}, {"/webcam", false}, {"/title", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.trigger);
        // Closed again for each row, so that it is the command that has to open it.
        editorState.isAssistantPanelOpen = false;
        const auto messages = state().messages.size();
        controller->applyAssistantCommand(row(r.trigger));
        EXPECT_TRUE(editorState.isAssistantPanelOpen);
        EXPECT_EQ(state().messages.size() > messages, r.sends);
        EXPECT_EQ(transport->posts, 0);
        if (r.sends) {
            // The count taken before the call is the index of the first message added by it, which
            // is the user's own.
            EXPECT_EQ(state().messages[messages].text, r.trigger);
            EXPECT_FALSE(state().selectedToolTrigger);
        } else {
            EXPECT_EQ(state().selectedToolTrigger, r.trigger);
            EXPECT_EQ(state().draftPrompt, "");
            EXPECT_FALSE(state().composerIsFocused);
            timers->runPosted();
            EXPECT_TRUE(state().composerIsFocused);
            // Focus and tool are put back, or the next row would find the composer focused before
            // its callbacks ran.
            controller->setAssistantComposerFocused(false);
            controller->clearSelectedAssistantTool();
        }
    }
}

TEST_F(AssistantFlowTest, ToolAndTextGoOutAsOnePrompt) {
    controller->chooseAssistantTool(row("/webcam"));
    controller->setAssistantDraftPrompt(" circle top-left ");
    controller->submitAssistantComposer();
    ASSERT_FALSE(state().messages.empty());
    EXPECT_EQ(state().messages[0].text, "/webcam circle top-left");
    EXPECT_FALSE(state().selectedToolTrigger);
    EXPECT_EQ(state().draftPrompt, "");

    const auto count = state().messages.size();
    // White space alone adds no message at all, not even an error reply.
    submit(" \n ");
    EXPECT_EQ(state().messages.size(), count);
}

TEST_F(AssistantFlowTest, ReturnTakesTheHighlightedRow) {
    controller->setAssistantDraftPrompt("/");
    // The index counts from zero, so this highlights the third row.
    controller->setSelectedAssistantCommandSuggestionIndex(2);
    const auto rows = controller->assistantCommandSuggestions();
    ASSERT_GT(rows.size(), 2u);
    EXPECT_TRUE(controller->acceptHighlightedAssistantCommandSuggestion());
    EXPECT_EQ(state().selectedToolTrigger, rows[2].trigger);
    EXPECT_EQ(state().draftPrompt, "");
    // Taking a row only selects the tool; nothing is sent yet.
    EXPECT_TRUE(state().messages.empty());
    timers->runPosted();
    EXPECT_TRUE(state().composerIsFocused);

    // Past the end it takes the last row; with no popup there is nothing to take.
    controller->clearSelectedAssistantTool();
    controller->setAssistantDraftPrompt("/");
    controller->setSelectedAssistantCommandSuggestionIndex(40);
    EXPECT_TRUE(controller->acceptHighlightedAssistantCommandSuggestion());
    // The index is clamped and stored back: with the six rows a bare slash gives, 40 becomes 5.
    EXPECT_EQ(state().selectedCommandSuggestionIndex, static_cast<int>(rows.size()) - 1);
    controller->clearSelectedAssistantTool();
    controller->setAssistantDraftPrompt("hello");
    EXPECT_FALSE(controller->acceptHighlightedAssistantCommandSuggestion());
}

TEST_F(AssistantFlowTest, StopWithoutARequestSaysStoppedAndClearsTheBusyPasses) {
    // With one suggestion ready, /trim is answered with an action, and applying that action starts
    // a pass that keeps the assistant busy without a planner request.
    analyzer->suggestions.resize(1);
    controller->applyAssistantCommand(row("/trim"));
    controller->applyAssistantAction(state().messages.back().id,
                                     state().messages.back().actions.at(0).id);
    EXPECT_TRUE(controller->isAssistantBusy());
    controller->stopAssistantRequest();
    EXPECT_FALSE(controller->isAssistantBusy());
    EXPECT_FALSE(controller->assistantActivity().smartEditIsAnalyzing);
    EXPECT_EQ(state().messages.back().text, "Stopped.");
    EXPECT_EQ(transcriptionsCancelled, 1);
    // The stopped pass answers nobody.
    runAnalyses();
    EXPECT_EQ(state().messages.back().text, "Stopped.");
}

}  // namespace assistant_composer_tests
}  // namespace vexelo
