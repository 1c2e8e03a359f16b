#pragma once

// The assistant of one editor window: it owns the conversation and the composer, sends prompts
// to the planner or answers slash commands here, applies the replies' drafts and plans through
// the window's store, runs the smart-edit and filler-word passes and reports the editor's other
// analyses. Lives on the GUI thread with the store; the panel reads it and calls it.
//
// Each planner request has a generation: a request stopped or replaced by a newer one ends
// silently, so it never touches the newer request's messages or flags. Attached pictures go into
// the project only once their request has come back with a reply.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelModel.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class TimelineAssistantPlannerClient;
class TimelineAssistantPlannerTransport;
class TimelineAssistantTimers;
class TimelineSmartEditEnvironment;
struct EditorContext;
struct TimelineEditorState;

struct TimelineAssistantControllerPorts {
    // The planner's network exchange; none: the application's shared planner client.
    std::shared_ptr<TimelineAssistantPlannerTransport> plannerTransport;
    // None: Qt timers on the GUI thread.
    std::shared_ptr<TimelineAssistantTimers> timers;
    // The smart-edit pass's waveforms and window; none: the store's waveforms and the balanced
    // policy's window.
    std::shared_ptr<TimelineSmartEditEnvironment> smartEditEnvironment;
    // The transcription and the secret scan, which their tabs own and show; the activity reads
    // their state (the transcription and scan fields).
    std::function<void()> startSubtitleTranscription;
    std::function<void()> cancelSubtitleTranscription;
    std::function<void()> startRedactionScan;
    std::function<TimelineAssistantActivity()> editorActivity;
    // Sends a usage event with its "reason"; none: the failure is only logged.
    std::function<void(const std::string& event, const std::string& reason)> trackUsageEvent;
    // Changes the session state and lets the editor catch up; none: the state is changed alone.
    std::function<void(const std::function<void(TimelineEditorState&)>&)> updateEditorState;
    // Where attached pictures are copied; empty: the user's runtime (or cache) folder.
    std::filesystem::path attachmentFolder;
    // Why an attached picture cannot be drawn; none: only the size its header gives is checked.
    std::function<std::optional<std::string>(const std::filesystem::path&)> pictureDrawingCheck;
};

class TimelineAssistantController final : public TimelineAssistantPanelModel {
public:
    // The context (and its store, state and analyses) must outlive the controller.
    TimelineAssistantController(EditorContext& context,
                                TimelineAssistantControllerPorts ports = {});
    ~TimelineAssistantController() override;

    TimelineAssistantController(const TimelineAssistantController&) = delete;
    TimelineAssistantController& operator=(const TimelineAssistantController&) = delete;

    // The transcription or the scan changed: the panel redraws.
    void editorActivityChanged();
    // The editor left the screen: the request and the rotation stop; the conversation stays.
    void editorDisappeared();

    void setChangedHandler(std::function<void()> handler) override;
    const TimelineAssistantState& assistantState() const override;
    const TimelineAssistantActivity& assistantActivity() const override;

    std::optional<TimelineAssistantCommandDefinition> selectedAssistantTool() const override;
    std::optional<TimelineAssistantCommandDefinition> activeAssistantCommand() const override;
    std::vector<TimelineAssistantCommandDefinition> assistantCommandSuggestions() const override;
    bool isShowingAssistantCommandSuggestions() const override;
    bool canSendAssistantPrompt() const override;
    bool isAssistantBusy() const override;
    std::optional<std::string> assistantEditUndoBlocker(const Uuid& messageID) const override;

    void setAssistantDraftPrompt(std::string text) override;
    void setAssistantComposerFocused(bool focused) override;
    void setSelectedAssistantCommandSuggestionIndex(int index) override;
    void clearSelectedAssistantTool() override;
    void setAssistantActionPickerPresented(bool presented) override;

    void submitAssistantComposer() override;
    void stopAssistantRequest() override;
    void chooseAssistantTool(const TimelineAssistantCommandDefinition& definition) override;
    void applyAssistantCommand(const TimelineAssistantCommandDefinition& definition) override;
    bool acceptHighlightedAssistantCommandSuggestion() override;

    void addAssistantImageAttachments(const std::vector<std::string>& paths) override;
    void removeAssistantImageAttachment(const Uuid& attachmentID) override;
    void setAssistantImageImporterPresented(bool presented) override;

    void applyAssistantAction(const Uuid& messageID, const Uuid& actionID) override;
    void applyAllAssistantActions(const Uuid& messageID) override;
    void dismissAssistantAction(const Uuid& actionID) override;
    void revealAssistantActionInInspector(const Uuid& messageID, const Uuid& actionID) override;
    void undoAssistantEdit(const Uuid& messageID) override;
    void applyAutoEditSuggestion(const Uuid& suggestionID) override;
    void dismissAutoEditSuggestion(const Uuid& suggestionID) override;

    void closeAssistantPanel() override;

    // The request flow's entry: the composer's text and pictures, as they are, go out.
    void sendAssistantRequest();

    // How long the analysis of the last smart-edit pass that succeeded took, for the
    // performance badge; none before the first.
    std::optional<double> lastSmartEditAnalysisDurationMs() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vexelo
