/*
 * Works on the assistant's conversation in place: it finds the open question, adds replies, and
 * settles a message as its drafts are applied. Planner actions enter through the draft conversion,
 * which leaves a title card with a single text, and later calls find those drafts by message id
 * and action id. Messages live in one vector, so pointers into it hold only until it changes. The
 * remaining functions read the project's selection, step the store back and reword progress text.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// Walks from the newest message back and lets the first settled assistant reply decide. With a
// clarification, then a user answer, then a loading reply, the clarification is still returned;
// once that loading reply settles as anything else, the result is null.
const TimelineAssistantMessage* TimelineAssistantState::pendingClarificationMessage() const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->role == TimelineAssistantRole::user) continue;
        if (it->state == TimelineAssistantMessageState::loading) continue;
        // Returns here even when the state does not match, so an older question is not reopened
        // behind a newer reply.
        return it->state == TimelineAssistantMessageState::clarification ? &*it : nullptr;
    }
    return nullptr;
}

void TimelineAssistantState::appendMessage(std::string text,
                                           std::optional<TimelineAssistantMessageState> state) {
    TimelineAssistantMessage message;
    message.role = TimelineAssistantRole::assistant;
    message.text = std::move(text);
    message.state = state;
    messages.push_back(std::move(message));
}

void TimelineAssistantState::stopProgressRotation() {
    // Cancelling only asks the task to stop, so it may still be running after the pointer is
    // dropped. A second call finds no task and does nothing.
    if (loadingMessageTask) loadingMessageTask->cancel();
    loadingMessageTask.reset();
}

void TimelineAssistantState::markActionApplied(const Uuid& messageID, const Uuid& actionID) {
    const auto message = std::find_if(messages.begin(), messages.end(),
                                      [&](const auto& m) { return m.id == messageID; });
    if (message == messages.end()) return;
    const auto draft = std::find_if(message->actions.begin(), message->actions.end(),
                                    [&](const auto& d) { return d.id == actionID; });
    if (draft == message->actions.end()) return;
    timelineAssistantLogger().info("apply_action kind={}", rawValue(draft->kind));
    draft->isApplied = true;
    // The draft found above guarantees at least one action, so this test cannot pass on an empty
    // list. With two drafts, the first one applied leaves the message state alone and the second
    // one changes it.
    if (std::all_of(message->actions.begin(), message->actions.end(),
                    [](const auto& d) { return d.isApplied; }))
        message->state = TimelineAssistantMessageState::applied;
}

std::string_view assistantSelectionLabel(const TimelineProject& project) {
    if (project.selectedVisualAssetID) return "Canvas Asset";
    if (project.selectedAnnotationID) return "Annotation";
    if (project.selectedSubtitleSegmentID) return "Subtitle";
    if (project.selectedAutoEditSuggestionID) return "Smart Edit";
    if (project.selectedWebcamLayoutSegmentID) return "Webcam";
    // An event id that no longer resolves falls through, so a selected clip or zoom behind it can
    // still supply the label.
    if (selectedIDEEvent(project)) return "Editor Event";
    if (project.selectedClipID) return "Clip";
    if (project.selectedZoomSegmentID) return "Zoom";
    if (project.selectedPunch3DSegmentID) return "3D Punch";
    return "None";
}

void undoAssistantEdit(TimelineEditorStore& store) {
    store.undo();
}

TimelineAssistantActionDraft assistantActionDraft(const TimelineAssistantPlannerAction& action) {
    TimelineAssistantActionDraft draft;
    draft.kind = action.type;
    draft.summary = action.summary;
    draft.startTime = action.startTime;
    draft.endTime = action.endTime;
    draft.time = action.time;
    draft.title = action.title;
    draft.subtitle = action.subtitle;
    draft.text = action.text;
    draft.positionPreset = action.positionPreset;
    draft.numericValue = action.numericValue;
    draft.subtitleStylePreset = action.subtitleStylePreset;
    draft.subtitlePosition = action.subtitlePosition;
    // The folding must come before the resets because it reads the title and subtitle. When all
    // three are blank the existing text stays as it was, whether unset or only white space.
    if (draft.kind == TimelineAssistantActionKind::addTitleCard) {
        if (std::string text = assistantTitleCardText(draft); !text.empty())
            draft.text = std::move(text);
        draft.title.reset();
        draft.subtitle.reset();
    }
    return draft;
}

std::string assistantTitleCardText(const TimelineAssistantActionDraft& draft) {
    const auto trimmed = [](const std::optional<std::string>& text) {
        return text ? assistantTrimmed(*text) : std::string_view();
    };
    // Text made only of white space counts as absent here, so the title and subtitle are used
    // instead.
    if (const std::string_view text = trimmed(draft.text); !text.empty()) return std::string(text);
    const std::string_view title = trimmed(draft.title);
    const std::string_view subtitle = trimmed(draft.subtitle);
    std::string joined(title);
    // The line break goes in only between two non-empty parts: " Intro " and "Part 1" give
    // "Intro\nPart 1", while a lone subtitle gives just "Part 1".
    if (!title.empty() && !subtitle.empty()) joined += '\n';
    joined += subtitle;
    return joined;
}

// Matching is case-sensitive and includes the trailing space, so "Adding a title" becomes "Added a
// title" while "adding a title" is only trimmed.
std::string pastTenseAssistantText(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> verbs{{
        {"Updating ", "Updated "},
        {"Changing ", "Changed "},
        {"Setting ", "Set "},
        {"Adding ", "Added "},
        {"Moving ", "Moved "},
    }};
    const std::string_view trimmed = assistantTrimmed(text);
    for (const auto& [present, past] : verbs)
        if (trimmed.starts_with(present))
            return std::string(past) + std::string(trimmed.substr(present.size()));
    return std::string(trimmed);
}

const Logger& timelineAssistantLogger() {
    static const Logger logger("TimelineAssistant");
    return logger;
}

}  // namespace vexelo
