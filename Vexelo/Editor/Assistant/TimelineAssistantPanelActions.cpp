/*
 * Holds the panel's decisions as free functions over the message list, with no state of their own.
 * Dismissing edits the list in place, applying a whole message goes through the caller's callback,
 * and the suggestion functions only build an edit operation for the caller to carry out.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantPanelActions.h"

#include <algorithm>

#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {

std::optional<InspectorTab> assistantActionEditTab(TimelineAssistantActionKind kind) {
    using K = TimelineAssistantActionKind;
    // Every kind is listed and there is no default, so a compiler that warns about unhandled enum
    // values can point at a newly added kind. The return after the switch covers values outside
    // the enum.
    switch (kind) {
        case K::setPlayhead:
        case K::setSelectedClipSpeed:
            return InspectorTab::info;
        case K::addLowerThird:
        case K::addTitleCard:
        case K::addCallout:
            return InspectorTab::annotations;
        case K::addSubtitleSegment:
        case K::transcribeSubtitles:
        case K::applySubtitleStylePreset:
        case K::setSubtitlePosition:
            return InspectorTab::subtitles;
        case K::runRedactionOCR:
            return InspectorTab::privacy;
        case K::setWebcamPipPosition:
        case K::setWebcamPipShape:
            return InspectorTab::camera;
        case K::undo:
        case K::redo:
        case K::editPlan:
        case K::suggestSmartTrim:
        case K::suggestFillerCuts:
        case K::suggestSpeedUpTyping:
        case K::cutRange:
            return std::nullopt;
    }
    return std::nullopt;
}

bool dismissAssistantAction(std::vector<TimelineAssistantMessage>& messages, const Uuid& actionID) {
    for (TimelineAssistantMessage& message : messages) {
        auto& actions = message.actions;
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [&](const auto& action) { return action.id == actionID; });
        if (found == actions.end()) continue;
        // The message stays in the list even when this was its last action. Returning at once
        // matters too, since the erase has invalidated iterators into `actions`.
        actions.erase(found);
        return true;
    }
    return false;
}

std::size_t applyAllAssistantActions(
    const std::vector<TimelineAssistantMessage>& messages, const Uuid& messageID,
    const std::function<void(const TimelineAssistantActionDraft&)>& apply) {
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const auto& message) { return message.id == messageID; });
    if (found == messages.end()) return 0;
    // A copy: applying may change the conversation the actions came from.
    const std::vector<TimelineAssistantActionDraft> actions = found->actions;
    for (const TimelineAssistantActionDraft& action : actions) apply(action);
    // The number of actions handed over, not of those that succeeded: `apply` returns nothing. An
    // unknown message and a message without actions both give 0.
    return actions.size();
}

TimelineEditOperation applyAutoEditSuggestionEdit(const Uuid& suggestionID) {
    return TimelineEditOperation::ApplyAutoEditSuggestion{suggestionID};
}

TimelineEditOperation dismissAutoEditSuggestionEdit(const Uuid& suggestionID) {
    return TimelineEditOperation::DismissAutoEditSuggestion{suggestionID};
}

}  // namespace vexelo
