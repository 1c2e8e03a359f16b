/*
 * Exercises the assistant's conversation state and the free functions beside it. The state holds
 * the messages and an optional progress task; replies are appended, drafts are marked applied by
 * message and draft id, and the open clarification follows from the message list as it stands. The
 * other tests turn planner actions into drafts, check labels and wording, and undo a store edit.
 */
#include <gtest/gtest.h>

#include "AssistantLogCapture.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace assistant_state_tests {

using Kind = TimelineAssistantActionKind;
using State = TimelineAssistantMessageState;

TimelineAssistantMessage messageOf(TimelineAssistantRole role, std::optional<State> state) {
    TimelineAssistantMessage message;
    message.role = role;
    message.text = "text";
    message.state = state;
    return message;
}

TimelineAssistantMessage assistantSaying(std::optional<State> state) {
    return messageOf(TimelineAssistantRole::assistant, state);
}

TimelineAssistantMessage userSaying() {
    return messageOf(TimelineAssistantRole::user, std::nullopt);
}

// Going back from the newest message, user messages and loading replies are passed over, and the
// first other reply decides. The clarification is open only if it is that reply; a reply without a
// state counts as settled and closes it.
TEST(AssistantState, OpenClarificationIsTheNewestSettledReply) {
    TimelineAssistantState state;
    EXPECT_EQ(state.pendingClarificationMessage(), nullptr);

    const auto clarification = assistantSaying(State::clarification);
    const struct {
        std::vector<TimelineAssistantMessage> after;
        bool stillOpen;
    } cases[] = {
        {{}, true},
        {{userSaying()}, true},
        {{assistantSaying(State::loading)}, true},
        {{userSaying(), assistantSaying(State::loading)}, true},
        {{assistantSaying(State::suggestion)}, false},
        {{assistantSaying(std::nullopt)}, false},
        {{assistantSaying(State::error), userSaying()}, false},
    };
    for (const auto& c : cases) {
        // The list is rebuilt for each case. Copying a message keeps its id, which is how the
        // result is matched to the clarification.
        state.messages = {clarification};
        state.messages.insert(state.messages.end(), c.after.begin(), c.after.end());
        const TimelineAssistantMessage* open = state.pendingClarificationMessage();
        if (c.stillOpen) {
            ASSERT_NE(open, nullptr) << c.after.size();
            EXPECT_EQ(open->id, clarification.id);
        } else {
            EXPECT_EQ(open, nullptr) << c.after.size();
        }
    }
    // An older clarification behind a newer settled reply stays closed.
    state.messages = {clarification, assistantSaying(State::applied), userSaying()};
    EXPECT_EQ(state.pendingClarificationMessage(), nullptr);
}

TEST(AssistantState, AppendedMessagesAreAssistantRepliesAtTheEnd) {
    TimelineAssistantState state;
    state.messages = {userSaying()};
    state.appendMessage("Stopped.");
    state.appendMessage("Failed.", State::error);
    ASSERT_EQ(state.messages.size(), 3u);
    const auto& plain = state.messages[1];
    EXPECT_EQ(plain.role, TimelineAssistantRole::assistant);
    EXPECT_EQ(plain.text, "Stopped.");
    EXPECT_EQ(plain.state, std::nullopt);
    EXPECT_TRUE(plain.actions.empty());
    EXPECT_EQ(state.messages[2].state, State::error);
    EXPECT_NE(state.messages[1].id, state.messages[2].id);
}

struct CountingTask final : TimelineAssistantTask {
    int cancels = 0;
    void cancel() override { ++cancels; }
};

// Stopping without a task does nothing, and a second stop doesn't cancel again because the first
// one reset the pointer.
TEST(AssistantState, StoppingTheRotationCancelsAndDropsTheTask) {
    TimelineAssistantState state;
    state.stopProgressRotation();
    // The test keeps its own shared_ptr, so the count can still be read after the state has
    // dropped the task.
    auto task = std::make_shared<CountingTask>();
    state.loadingMessageTask = task;
    state.stopProgressRotation();
    EXPECT_EQ(task->cancels, 1);
    EXPECT_EQ(state.loadingMessageTask, nullptr);
    state.stopProgressRotation();
    EXPECT_EQ(task->cancels, 1);
}

TEST(AssistantState, MarkingDraftsAppliedOneByOne) {
    AssistantLogCapture log;
    TimelineAssistantState state;
    auto reply = assistantSaying(State::suggestion);
    TimelineAssistantActionDraft first, second;
    first.kind = Kind::addCallout;
    second.kind = Kind::cutRange;
    reply.actions = {first, second};
    // The state gets a copy of the reply. From here on the local one only supplies its id, and
    // results are read from state.messages.
    state.messages = {reply};

    state.markActionApplied(reply.id, first.id);
    EXPECT_TRUE(state.messages[0].actions[0].isApplied);
    EXPECT_FALSE(state.messages[0].actions[1].isApplied);
    // One draft is still open, so the message stays a suggestion; it turns to applied with the
    // last draft.
    EXPECT_EQ(state.messages[0].state, State::suggestion);
    state.markActionApplied(reply.id, second.id);
    EXPECT_TRUE(state.messages[0].actions[1].isApplied);
    EXPECT_EQ(state.messages[0].state, State::applied);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"info apply_action kind=addCallout",
                                                   "info apply_action kind=cutRange"}));

    // A message that has left the conversation, or a draft it does not hold: nothing at all.
    const auto before = state.messages;
    // The first call pairs an unknown message with a real draft, the second a real message with an
    // unknown draft; both ids must match.
    state.markActionApplied(Uuid::random(), first.id);
    state.markActionApplied(reply.id, Uuid::random());
    EXPECT_EQ(state.messages, before);
    EXPECT_EQ(log.lines.size(), 2u);
}

// Ids are set from the lowest rank to the highest and never cleared, so each new label shows that
// its kind outranks those set before it. Canvas Asset ends up on top and 3D Punch at the bottom.
TEST(AssistantState, SelectionLabelTakesTheFirstSelectedKind) {
    TimelineProject project;
    EXPECT_EQ(assistantSelectionLabel(project), "None");
    project.selectedPunch3DSegmentID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "3D Punch");
    project.selectedZoomSegmentID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "Zoom");
    // Set ids count even when they name nothing.
    project.selectedClipID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "Clip");
    // The editor event is looked up: a signature that names no event is passed over.
    project.selectedIDEEventSignature = "missing";
    EXPECT_EQ(assistantSelectionLabel(project), "Clip");
    project.selectedWebcamLayoutSegmentID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "Webcam");
    project.selectedAutoEditSuggestionID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "Smart Edit");
    project.selectedSubtitleSegmentID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "Subtitle");
    project.selectedAnnotationID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "Annotation");
    project.selectedVisualAssetID = Uuid::random();
    EXPECT_EQ(assistantSelectionLabel(project), "Canvas Asset");
}

// Each apply is its own undo step, so the undo removes only the segment from 3 to 4 and puts one
// entry on the redo stack.
TEST(AssistantState, UndoTakesBackTheNewestEditOnly) {
    TimelineProject project;
    project.duration = 60;
    TimelineEditorStore store(project);
    store.apply(TimelineEditOperation::AddSubtitleSegment{1, 2, "one"});
    store.apply(TimelineEditOperation::AddSubtitleSegment{3, 4, "two"});
    undoAssistantEdit(store);
    ASSERT_EQ(store.project().subtitleSegments.size(), 1u);
    EXPECT_EQ(store.project().subtitleSegments[0].text, "one");
    EXPECT_EQ(store.redoStack().size(), 1u);
}

// For a lower third the fields are copied across one to one, while a title card has its title and
// subtitle folded into the text.
TEST(AssistantState, PlannerActionsBecomeDrafts) {
    TimelineAssistantPlannerAction action;
    action.id = "planner-1";
    action.type = Kind::addLowerThird;
    action.summary = "Add a lower third.";
    action.startTime = 1;
    action.endTime = 4;
    action.time = 2;
    action.title = "Jane";
    action.subtitle = "Engineer";
    action.text = "extra";
    action.positionPreset = TimelineAssistantPositionPreset::bottomLeft;
    action.numericValue = 1.5;
    action.subtitleStylePreset = TimelineSubtitleStylePreset::bold;
    action.subtitlePosition = SubtitlePosition::top;
    const auto draft = assistantActionDraft(action);
    EXPECT_EQ(draft.kind, Kind::addLowerThird);
    EXPECT_EQ(draft.summary, "Add a lower third.");
    EXPECT_EQ(draft.startTime, 1.0);
    EXPECT_EQ(draft.endTime, 4.0);
    EXPECT_EQ(draft.time, 2.0);
    EXPECT_EQ(draft.title, "Jane");
    EXPECT_EQ(draft.subtitle, "Engineer");
    EXPECT_EQ(draft.text, "extra");
    EXPECT_EQ(draft.positionPreset, TimelineAssistantPositionPreset::bottomLeft);
    EXPECT_EQ(draft.numericValue, 1.5);
    EXPECT_EQ(draft.subtitleStylePreset, TimelineSubtitleStylePreset::bold);
    EXPECT_EQ(draft.subtitlePosition, SubtitlePosition::top);
    EXPECT_FALSE(draft.editPlan);
    EXPECT_FALSE(draft.isApplied);
    // The planner's string id isn't reused: converting the same action twice gives two drafts with
    // different ids.
    EXPECT_NE(draft.id, assistantActionDraft(action).id);

    // A title card keeps one text.
    action.type = Kind::addTitleCard;
    // With no text of its own, the card takes the trimmed title and the subtitle left over from
    // above, joined by a newline: Intro, then Engineer. Title and subtitle are cleared, so the
    // words aren't held twice.
    action.title = " Intro ";
    action.text = std::nullopt;
    const auto folded = assistantActionDraft(action);
    EXPECT_EQ(folded.text, "Intro\nEngineer");
    EXPECT_EQ(folded.title, std::nullopt);
    EXPECT_EQ(folded.subtitle, std::nullopt);
    // With all three blank there is nothing to fold in, so the given text stays as it is, a single
    // space, and the other two are still cleared.
    action.title = "  ";
    action.subtitle = "\n";
    action.text = " ";
    const auto blank = assistantActionDraft(action);
    EXPECT_EQ(blank.text, " ");
    EXPECT_EQ(blank.title, std::nullopt);
    EXPECT_EQ(blank.subtitle, std::nullopt);
}

// The draft's own text wins if it isn't blank; otherwise title and subtitle are joined by a
// newline, leaving out a missing one. Whitespace is trimmed, so three spaces count as no text and
// the result falls back to First over Second.
TEST(AssistantState, TitleCardText) {
    TimelineAssistantActionDraft draft;
    EXPECT_EQ(assistantTitleCardText(draft), "");
    draft.subtitle = " Second ";
    EXPECT_EQ(assistantTitleCardText(draft), "Second");
    draft.title = "First";
    EXPECT_EQ(assistantTitleCardText(draft), "First\nSecond");
    draft.text = "   ";
    EXPECT_EQ(assistantTitleCardText(draft), "First\nSecond");
    draft.text = "\tOwn text\n";
    EXPECT_EQ(assistantTitleCardText(draft), "Own text");
}

// Only a verb at the very start is changed, with its capital and with text after it, so "updating
// the title." and a lone Updating stay as they are. Outer whitespace is trimmed, and a verb in a
// later sentence or paragraph is left alone.
TEST(AssistantState, PastTenseOfTheOpeningVerb) {
    const struct {
        const char* text;
        const char* past;
    } cases[] = {
        {"Updating the title.", "Updated the title."},
        {"Changing the speed.", "Changed the speed."},
        {"Setting the shape.", "Set the shape."},
        {"  Adding a callout.\n", "Added a callout."},
        {"Moving the webcam.", "Moved the webcam."},
        {"Update the title.", "Update the title."},
        {"updating the title.", "updating the title."},
        {"Updating", "Updating"},
        {"Done. Adding more later.", "Done. Adding more later."},
        {"Adding a card.\n\nSetting was kept.", "Added a card.\n\nSetting was kept."},
    };
    for (const auto& c : cases) EXPECT_EQ(pastTenseAssistantText(c.text), c.past) << c.text;
}

}  // namespace assistant_state_tests
}  // namespace vexelo
