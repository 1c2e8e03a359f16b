#pragma once

// The assistant's state in one editor window, and the small operations on it that the request
// flow, the cards and the suggestion passes share. Whether the panel is showing is the session's
// `TimelineEditorState::isAssistantPanelOpen`; everything else of the assistant is here. None of
// it is saved: a project opens with an empty conversation, and closing the panel keeps it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"

namespace vexelo {

class Logger;
class TimelineEditorStore;
struct TimelineProject;

// Work the assistant may stop: the planning request, the rotation of the loading text.
class TimelineAssistantTask {
public:
    virtual ~TimelineAssistantTask() = default;
    // Asks the work to stop; it does not wait for it.
    virtual void cancel() = 0;
};

struct TimelineAssistantState {
    bool isActionPickerPresented = false;
    bool composerIsFocused = false;
    // The highlighted row of the slash-command popup.
    int selectedCommandSuggestionIndex = 0;
    // The trigger of the command chosen as the composer's tool.
    std::optional<std::string> selectedToolTrigger;
    std::string draftPrompt;
    std::vector<TimelineAssistantPlannerAttachment> imageAttachments;
    bool isImageImporterPresented = false;
    std::optional<std::string> attachmentError;
    // In display order, the newest last.
    std::vector<TimelineAssistantMessage> messages;
    // The message standing for the pending reply.
    std::optional<Uuid> loadingMessageID;
    bool isSending = false;
    std::shared_ptr<TimelineAssistantTask> planningTask;
    std::shared_ptr<TimelineAssistantTask> loadingMessageTask;

    // The open clarification: the newest settled assistant reply (user messages and loading
    // replies are passed over) when it asks a question, else none. Valid until `messages`
    // changes.
    const TimelineAssistantMessage* pendingClarificationMessage() const;
    // A new assistant message at the end, with no actions.
    void appendMessage(std::string text,
                       std::optional<TimelineAssistantMessageState> state = std::nullopt);
    void stopProgressRotation();
    // Marks the draft applied, and the message applied once all its drafts are; nothing (and no
    // log line) when either is gone.
    void markActionApplied(const Uuid& messageID, const Uuid& actionID);
};

// The kind of what is selected on the timeline, for the context chip and the planner: "Canvas
// Asset", "Annotation", "Subtitle", "Smart Edit", "Webcam", "Editor Event", "Clip", "Zoom",
// "3D Punch" or "None", the first that applies in that order. Only the editor event is looked
// up; the others count as selected while their id is set.
std::string_view assistantSelectionLabel(const TimelineProject& project);

// The store's newest undo step undone; the conversation is left as it is.
void undoAssistantEdit(TimelineEditorStore& store);

// The draft of a planner action, with a fresh id. A title card's title and subtitle are folded
// into its one text.
TimelineAssistantActionDraft assistantActionDraft(const TimelineAssistantPlannerAction& action);

// The one text of a title card: its trimmed text, else its trimmed title and subtitle (those not
// empty) on separate lines; possibly empty.
std::string assistantTitleCardText(const TimelineAssistantActionDraft& draft);

// The trimmed text with an opening "Updating ", "Changing ", "Setting ", "Adding " or "Moving "
// put in the past tense.
std::string pastTenseAssistantText(std::string_view text);

// Every assistant log line goes through this one.
const Logger& timelineAssistantLogger();

}  // namespace vexelo
