#pragma once

// What the assistant panel's buttons do, without the panel: the tab an action's "Edit" opens,
// removing one action from its message, applying every action of a message in order, and the
// edits of a suggestion card. Applying an action itself is the caller's (`apply`).

#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"
#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineEditOperation;

// The identity of the conversation's last row, which the panel scrolls to after each change.
inline constexpr const char* assistantConversationBottomID = "assistant-conversation-bottom";

// The inspector tab "Edit" opens for an action of `kind`; none for the kinds that keep the
// assistant panel open instead.
std::optional<InspectorTab> assistantActionEditTab(TimelineAssistantActionKind kind);

// Removes the action with `actionID` from the message that holds it; whether one did.
bool dismissAssistantAction(std::vector<TimelineAssistantMessage>& messages, const Uuid& actionID);

// Applies each action of the message with `messageID`, in order; nothing when no message has
// that id. Returns how many actions were handed to `apply`.
std::size_t applyAllAssistantActions(
    const std::vector<TimelineAssistantMessage>& messages, const Uuid& messageID,
    const std::function<void(const TimelineAssistantActionDraft&)>& apply);

// The edits of a suggestion card's "Apply" and "Dismiss".
TimelineEditOperation applyAutoEditSuggestionEdit(const Uuid& suggestionID);
TimelineEditOperation dismissAutoEditSuggestionEdit(const Uuid& suggestionID);

}  // namespace vexelo
