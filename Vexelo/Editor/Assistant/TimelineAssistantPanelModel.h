#pragma once

// What the assistant panel reads and calls. The editor's assistant session implements it over the
// window's store; the panel's views keep no state of their own, read everything here on each
// redraw and hand every press back through these operations.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"

namespace vexelo {

// The editor's longer analyses, shown in the panel while they run.
struct TimelineAssistantActivity {
    bool smartEditIsAnalyzing = false;
    std::optional<double> smartEditProgress;  // 0...1
    std::optional<std::string> smartEditStatus;
    std::optional<std::string> smartEditError;
    bool isTranscribingSubtitles = false;
    double subtitleTranscriptionProgress = 0;
    std::optional<std::string> subtitleTranscriptionError;
    bool redactionIsAnalyzing = false;
    std::optional<double> redactionAnalysisProgress;
    std::optional<std::string> redactionAnalysisStatus;
    std::optional<std::string> redactionAnalysisError;
    bool operator==(const TimelineAssistantActivity&) const = default;
};

class TimelineAssistantPanelModel {
public:
    virtual ~TimelineAssistantPanelModel() = default;

    // Called after every change of the state or the activity (several changes may come as one).
    virtual void setChangedHandler(std::function<void()> handler) = 0;

    virtual const TimelineAssistantState& assistantState() const = 0;
    virtual const TimelineAssistantActivity& assistantActivity() const = 0;

    // The composer's derived values.
    virtual std::optional<TimelineAssistantCommandDefinition> selectedAssistantTool() const = 0;
    virtual std::optional<TimelineAssistantCommandDefinition> activeAssistantCommand() const = 0;
    virtual std::vector<TimelineAssistantCommandDefinition> assistantCommandSuggestions() const = 0;
    virtual bool isShowingAssistantCommandSuggestions() const = 0;
    virtual bool canSendAssistantPrompt() const = 0;
    virtual bool isAssistantBusy() const = 0;
    // Why the edit a reply's plan made cannot be undone from its row now (later edits sit on top
    // of it, or it was undone); none when it can.
    virtual std::optional<std::string> assistantEditUndoBlocker(const Uuid& messageID) const = 0;

    // The composer's fields, as the user edits them.
    virtual void setAssistantDraftPrompt(std::string text) = 0;
    virtual void setAssistantComposerFocused(bool focused) = 0;
    virtual void setSelectedAssistantCommandSuggestionIndex(int index) = 0;
    virtual void clearSelectedAssistantTool() = 0;
    virtual void setAssistantActionPickerPresented(bool presented) = 0;

    // The composer's commands.
    virtual void submitAssistantComposer() = 0;
    virtual void stopAssistantRequest() = 0;
    virtual void chooseAssistantTool(const TimelineAssistantCommandDefinition& definition) = 0;
    virtual void applyAssistantCommand(const TimelineAssistantCommandDefinition& definition) = 0;
    virtual bool acceptHighlightedAssistantCommandSuggestion() = 0;

    // Attachments: files the user picked or dropped, in order, within the limit.
    virtual void addAssistantImageAttachments(const std::vector<std::string>& paths) = 0;
    virtual void removeAssistantImageAttachment(const Uuid& attachmentID) = 0;
    virtual void setAssistantImageImporterPresented(bool presented) = 0;

    // The cards.
    virtual void applyAssistantAction(const Uuid& messageID, const Uuid& actionID) = 0;
    virtual void applyAllAssistantActions(const Uuid& messageID) = 0;
    virtual void dismissAssistantAction(const Uuid& actionID) = 0;
    virtual void revealAssistantActionInInspector(const Uuid& messageID, const Uuid& actionID) = 0;
    // Undoes the edit of that reply's plan, when it is the newest step.
    virtual void undoAssistantEdit(const Uuid& messageID) = 0;
    virtual void applyAutoEditSuggestion(const Uuid& suggestionID) = 0;
    virtual void dismissAutoEditSuggestion(const Uuid& suggestionID) = 0;

    // The header.
    virtual void closeAssistantPanel() = 0;
};

}  // namespace vexelo
