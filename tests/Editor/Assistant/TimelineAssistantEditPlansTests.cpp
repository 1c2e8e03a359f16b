/*
 * Checks how a planner response becomes an assistant message and how its edit plan reaches the
 * project. A test writes a response as JSON, the fixture reads it and hands it on with its store,
 * and the test then looks at the message, the project and the undo stack. A plan either runs while
 * the reply is made or waits on its card until `applyAssistantEditPlanDraft` runs it; both ways,
 * the whole plan makes one undo step. Making a reply can change the store, so the number and order
 * of these calls within a test matter.
 */
#include <gtest/gtest.h>

#include "AssistantLogCapture.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantActionValidation.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantEditPlans.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace assistant_edit_plan_tests {

using Kind = TimelineAssistantActionKind;
using State = TimelineAssistantMessageState;

// One JSON text, joined from adjacent literals. Its operations touch three separate parts of the
// project, so a test can tell whether the whole plan was applied or undone. The title card ends up
// among the annotations.
constexpr const char* threeOperations =
    R"({"version": 2, "operations": [)"
    R"({"type": "addSubtitleSegment", "start": 1, "end": 2, "text": "Hi"},)"
    R"({"type": "addTitleCard", "start": 3, "end": 6, "text": "Intro"},)"
    R"({"type": "setWebcamPip", "webcamShape": "circle"}]})";
constexpr const char* noOperations = R"({"version": 2, "operations": []})";
// Names no webcam change, which the engine refuses.
constexpr const char* refusedPlan = R"({"version": 2, "operations": [{"type": "setWebcamPip"}]})";

TimelineProject minuteProject() {
    TimelineProject project;
    // The `./` in the path lets a test see that the preview's target is normalised, to
    // `/tmp/plans/Demo.vexelo`.
    project.packageURL = "/tmp/plans/./Demo.vexelo";
    project.duration = 60;
    return project;
}

// Holds a response in pieces; the defaults make a valid one without a plan or actions. The message
// is put between quotes as it stands, so it must hold nothing that JSON needs escaped. The other
// strings are raw JSON: `null` is a JSON null, and a clarification question must bring its own
// quotes.
struct ResponseText {
    std::string message = "Updating the intro.";
    bool needsConfirmation = false;
    bool needsClarification = false;
    std::string clarificationQuestion = "null";
    std::string editPlan = "null";
    std::string actions = "[]";
    std::string warnings = "[]";
    std::string unsupportedReasons = "[]";

    TimelineAssistantPlannerResponse read() const {
        const std::string body =
            "{\"message\": \"" + message +
            "\", \"needsConfirmation\": " + (needsConfirmation ? "true" : "false") +
            ", \"needsClarification\": " + (needsClarification ? "true" : "false") +
            ", \"clarificationQuestion\": " + clarificationQuestion +
            ", \"editPlan\": " + editPlan + ", \"actions\": " + actions +
            ", \"warnings\": " + warnings + ", \"unsupportedReasons\": " + unsupportedReasons + "}";
        // A body that cannot be read fails the test and is printed. An empty response then takes
        // its place, so the test runs on instead of reading an empty optional.
        auto response = readPlannerResponse(body);
        EXPECT_TRUE(response) << body;
        return response.value_or(TimelineAssistantPlannerResponse{});
    }
};

constexpr const char* oneCallout =
    R"([{"id": "a", "type": "addCallout", "summary": "Add a callout.", "startTime": 1,)"
    R"( "endTime": 3, "text": "Look"}])";

// GoogleTest makes a new fixture object for each test, so each starts with its own store and
// nothing to undo.
class AssistantEditPlans : public ::testing::Test {
protected:
    // More than a conversion: a plan with edits is applied to the store here, unless the response
    // asks for confirmation. Calling this twice with such a plan would apply it twice.
    TimelineAssistantMessage reply(const ResponseText& response) {
        return assistantReplyMessage(response.read(), store);
    }
    TimelineEditorStore store{minuteProject()};
};

TEST_F(AssistantEditPlans, AReplyHoldsAtMostTheBoundOfDraftsAndSaysHowManyMore) {
    ResponseText text;
    text.message = "Many callouts.";
    std::string actions = "[";
    // Goes far beyond the limit of 50, so the list has to be cut. The text then gives the full
    // number, so the user knows that something is left out.
    for (int i = 0; i < 20'000; ++i)
        actions += std::string(i ? "," : "") + R"({"id": ")" + std::to_string(i) +
                   R"(", "type": "addCallout", "summary": "Callout.", "text": "Look"})";
    text.actions = actions + "]";
    const auto many = reply(text);
    EXPECT_EQ(many.actions.size(), assistantShownActionLimit);
    EXPECT_EQ(many.text,
              "Many callouts.\n\nThe planner proposed 20000 actions; only the first 50 are shown "
              "here.");

    // A plan applies whole, however long; its card lists the first edits and counts the rest.
    std::string operations;
    for (int i = 0; i < 60; ++i)
        operations += std::string(i ? "," : "") + R"({"type": "addChapter", "time": )" +
                      std::to_string(i) + R"(, "title": "C"})";
    // Resets the response, so neither the long action list nor its message carries over into the
    // one with the plan.
    text = {};
    text.editPlan = R"({"version": 2, "operations": [)" + operations + "]}";
    const auto plan = reply(text);
    ASSERT_EQ(plan.actions.size(), 1u);
    EXPECT_EQ(store.project().chapters.size(), 60u);
    const std::string& summary = plan.actions[0].summary;
    // The 50 edits listed have 49 line breaks between them, and one more comes before the closing
    // line, which counts the other 60 - 50 = 10.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 50);
    EXPECT_TRUE(summary.ends_with("\n…and 10 more edits.")) << summary;
}

TEST_F(AssistantEditPlans, RepliesWithoutAPlan) {
    ResponseText text;
    text.message = "Here is a callout.";
    text.actions = oneCallout;
    text.warnings = R"(["Check the time.", "Short."])";
    const auto suggestion = reply(text);
    EXPECT_EQ(suggestion.role, TimelineAssistantRole::assistant);
    // A blank line sets the warnings apart from the message, and single line breaks part them from
    // each other.
    EXPECT_EQ(suggestion.text, "Here is a callout.\n\nCheck the time.\nShort.");
    EXPECT_EQ(suggestion.state, State::suggestion);
    ASSERT_EQ(suggestion.actions.size(), 1u);
    EXPECT_EQ(suggestion.actions[0].kind, Kind::addCallout);
    EXPECT_EQ(suggestion.actions[0].text, "Look");
    EXPECT_FALSE(suggestion.actions[0].isApplied);

    // Unsupported with nothing proposed is an error; with an action, a suggestion.
    text.warnings = "[]";
    text.unsupportedReasons = R"(["No 3D text."])";
    EXPECT_EQ(reply(text).state, State::suggestion);
    EXPECT_EQ(reply(text).text, "Here is a callout.\n\nNo 3D text.");
    text.actions = "[]";
    EXPECT_EQ(reply(text).state, State::error);

    // A question, even an empty one, closes the text.
    text.needsClarification = true;
    text.clarificationQuestion = R"("")";
    const auto question = reply(text);
    EXPECT_EQ(question.state, State::clarification);
    // The empty question still adds its blank line, which leaves the two line breaks at the end.
    // The null question further down adds nothing.
    EXPECT_EQ(question.text, "Here is a callout.\n\nNo 3D text.\n\n");
    text.clarificationQuestion = R"("Which one?")";
    EXPECT_EQ(reply(text).text, "Here is a callout.\n\nNo 3D text.\n\nWhich one?");
    text.clarificationQuestion = "null";
    EXPECT_EQ(reply(text).text, "Here is a callout.\n\nNo 3D text.");
    // None of these responses had a plan, and proposed actions do not touch the project by
    // themselves.
    EXPECT_TRUE(store.undoStack().empty());
}

TEST_F(AssistantEditPlans, APlanIsAppliedAtOnceAsOneUndoStep) {
    ResponseText text;
    text.editPlan = threeOperations;
    // With a plan present, the separate actions are left out: the reply has one card, and the
    // callout's start time does not leak into its draft.
    text.actions = oneCallout;
    const auto applied = reply(text);
    // Once the plan is applied, `Updating` in the message turns into `Updated`. A plan that still
    // waits, or that has no edits, leaves the text as it came.
    EXPECT_EQ(applied.text, "Updated the intro.");
    EXPECT_EQ(applied.state, State::applied);
    ASSERT_EQ(applied.actions.size(), 1u);
    const auto& draft = applied.actions[0];
    EXPECT_EQ(draft.kind, Kind::editPlan);
    EXPECT_TRUE(draft.isApplied);
    ASSERT_TRUE(draft.editPlanPreview);
    EXPECT_EQ(draft.editPlanPreview->operations.size(), 3u);
    EXPECT_EQ(draft.editPlanPreview->targetID, "/tmp/plans/Demo.vexelo");
    EXPECT_EQ(draft.summary, draft.editPlanPreview->operations[0] + "\n" +
                                 draft.editPlanPreview->operations[1] + "\n" +
                                 draft.editPlanPreview->operations[2]);
    EXPECT_EQ(draft.editPlan, text.read().editPlan);
    EXPECT_FALSE(draft.startTime);

    EXPECT_EQ(store.project().subtitleSegments.size(), 1u);
    EXPECT_EQ(store.project().annotations.size(), 1u);
    EXPECT_EQ(store.project().webcamPipShapeOverride, "circle");
    EXPECT_EQ(store.undoStack().size(), 1u);
    // A single undo has to take back all three operations, which is why each part of the project
    // is checked again.
    store.undo();
    EXPECT_EQ(store.project().subtitleSegments.size(), 0u);
    EXPECT_EQ(store.project().annotations.size(), 0u);
    EXPECT_EQ(store.project().webcamPipShapeOverride, std::nullopt);
}

TEST_F(AssistantEditPlans, APlanToConfirmWaitsForTheUser) {
    ResponseText text;
    text.needsConfirmation = true;
    text.editPlan = threeOperations;
    const auto proposed = reply(text);
    EXPECT_EQ(proposed.text, "Updating the intro.");
    EXPECT_EQ(proposed.state, State::suggestion);
    ASSERT_EQ(proposed.actions.size(), 1u);
    EXPECT_FALSE(proposed.actions[0].isApplied);
    // The preview is worked out without changing the project: nothing is on the undo stack and no
    // subtitle was added.
    EXPECT_EQ(proposed.actions[0].editPlanPreview->operations.size(), 3u);
    EXPECT_TRUE(store.undoStack().empty());
    EXPECT_EQ(store.project().subtitleSegments.size(), 0u);

    // Applied from its card: one step, and the reply is marked.
    TimelineAssistantState state;
    // The call finds the card through the message's id, so the state must hold the message first.
    // It marks the copy in the state, while `proposed` stays unapplied and serves for comparison
    // below.
    state.messages = {proposed};
    applyAssistantEditPlanDraft(state, proposed.id, proposed.actions[0], store);
    EXPECT_EQ(store.undoStack().size(), 1u);
    EXPECT_EQ(store.project().subtitleSegments.size(), 1u);
    EXPECT_TRUE(state.messages[0].actions[0].isApplied);
    EXPECT_EQ(state.messages[0].state, State::applied);
    // The card's stored preview stays as it was.
    EXPECT_EQ(state.messages[0].actions[0].editPlanPreview, proposed.actions[0].editPlanPreview);

    // Applied again, it runs again.
    applyAssistantEditPlanDraft(state, proposed.id, state.messages[0].actions[0], store);
    EXPECT_EQ(store.project().subtitleSegments.size(), 2u);
    // The second run is a step of its own, so the two runs can be undone one by one.
    EXPECT_EQ(store.undoStack().size(), 2u);
}

TEST_F(AssistantEditPlans, APlanWithoutEditsIsNotApplied) {
    ResponseText text;
    text.editPlan = noOperations;
    text.actions = oneCallout;
    const auto message = reply(text);
    EXPECT_EQ(message.text, "Updating the intro.");
    EXPECT_EQ(message.state, State::suggestion);
    // Even an empty plan takes the place of the proposed callout, so the single draft here is the
    // plan's.
    ASSERT_EQ(message.actions.size(), 1u);
    const auto& draft = message.actions[0];
    EXPECT_EQ(draft.kind, Kind::editPlan);
    EXPECT_EQ(draft.summary, "No timeline edits were produced.");
    EXPECT_FALSE(draft.isApplied);
    EXPECT_EQ(assistantActionIssue(draft, store).notes,
              std::vector<std::string>{"The plan did not produce any timeline operations."});
    EXPECT_TRUE(store.undoStack().empty());
}

TEST_F(AssistantEditPlans, TheEnginesRefusalChangesNothing) {
    ResponseText text;
    text.editPlan = refusedPlan;
    // A copy, not a reference, as it must keep the project from before the call.
    const TimelineProject before = store.project();
    // The engine's error leaves `assistantReplyMessage` as an exception, so a caller has to handle
    // it. The card's path below turns the same error into a message instead.
    EXPECT_THROW(reply(text), std::exception);
    EXPECT_EQ(store.project(), before);
    EXPECT_TRUE(store.undoStack().empty());

    // From its card: the engine's text as an error reply, logged, the draft left unapplied.
    AssistantLogCapture log;
    TimelineAssistantState state;
    TimelineAssistantMessage card;
    card.role = TimelineAssistantRole::assistant;
    card.state = State::suggestion;
    TimelineAssistantActionDraft draft;
    draft.kind = Kind::editPlan;
    draft.editPlan = text.read().editPlan;
    // The card holds a copy of the draft that is passed to the call, with the same id, so the
    // later check that it stays unapplied looks at the right draft.
    card.actions = {draft};
    state.messages = {card};
    applyAssistantEditPlanDraft(state, card.id, draft, store);
    const std::string engineText =
        "setWebcamPip needs a position, shape, size, style, or background mode.";
    // An assert, as the lines after it index the second message.
    ASSERT_EQ(state.messages.size(), 2u);
    EXPECT_EQ(state.messages[1].text, engineText);
    EXPECT_EQ(state.messages[1].state, State::error);
    EXPECT_TRUE(state.messages[1].actions.empty());
    EXPECT_FALSE(state.messages[0].actions[0].isApplied);
    EXPECT_EQ(log.lines, std::vector<std::string>{"error apply_plan_error " + engineText});
    EXPECT_EQ(store.project(), before);
    EXPECT_TRUE(store.undoStack().empty());

    // A draft without a plan does nothing.
    draft.editPlan.reset();
    // Neither an error message nor any other reply is added, so the count stays at 2.
    applyAssistantEditPlanDraft(state, card.id, draft, store);
    EXPECT_EQ(state.messages.size(), 2u);
}

TEST_F(AssistantEditPlans, AppliedAsTheEngineAppliesIt) {
    // The same plan through the engine directly makes the same project.
    const auto plan = ResponseText{.editPlan = threeOperations}.read().editPlan;
    ASSERT_TRUE(plan);
    TimelineEditorStore direct{minuteProject()};
    // Goes to the engine without the assistant, on a second store made from an equal project.
    applyEditPlan(*plan, direct, "/tmp/plans/Demo.vexelo", "timelineAssistant", false);
    EXPECT_TRUE(applyAssistantEditPlan(*plan, store));
    // Ids of made items differ between runs; compare what the user sees.
    EXPECT_EQ(store.project().subtitleSegments[0].text, direct.project().subtitleSegments[0].text);
    EXPECT_EQ(store.project().annotations[0].startTime, direct.project().annotations[0].startTime);
    EXPECT_EQ(store.project().webcamPipShapeOverride, direct.project().webcamPipShapeOverride);
    // Called directly, the engine records one undo step per operation, 3 here, while the
    // assistant's path folds them into one.
    EXPECT_EQ(direct.undoStack().size(), 3u);
    EXPECT_EQ(store.undoStack().size(), 1u);
}

}  // namespace assistant_edit_plan_tests
}  // namespace vexelo
