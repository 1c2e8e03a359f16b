#pragma once

// Slash commands answered on this machine, without the planner: a usage reply, the refusal of
// the destructive selection commands, one previewed edit plan when every proposed action can be
// written as a plan operation, or else the action drafts themselves. Nothing here changes the
// project; the plan is previewed by the edit plan engine and only proposed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"

namespace vexelo {

class TimelineEditorStore;

struct TimelineAssistantLocalContext {
    std::string prompt;
    // The texts of the conversation's last six user messages, oldest first.
    std::vector<std::string> recentUserTexts;
};

TimelineAssistantLocalContext assistantLocalContext(
    std::string_view prompt, const std::vector<TimelineAssistantMessage>& conversation);

// The reply to a prompt that begins with "/" and names a local command; nothing otherwise.
std::optional<TimelineAssistantMessage> localAssistantReply(
    std::string_view prompt, const std::vector<TimelineAssistantMessage>& conversation,
    const TimelineEditorStore& store);

TimelineAssistantMessage resolveLocalAssistantCommands(
    const std::vector<TimelineAssistantLocalCommand>& commands, std::string_view prompt,
    const TimelineAssistantLocalContext& context, const TimelineEditorStore& store);

// One "editPlan" draft with the engine's preview of the drafts' operations, the engine's error
// as an error reply, or nothing when a draft has no plan operation.
std::optional<TimelineAssistantMessage> localEditPlanMessage(
    const std::vector<TimelineAssistantActionDraft>& drafts, std::string_view text,
    const TimelineEditorStore& store);

std::optional<VexelEditPlanOperation> assistantEditPlanOperation(
    const TimelineAssistantActionDraft& draft);

// The text an overlay command asks for: quoted, after "saying"/"text"-like words, or what
// follows the tool name.
std::optional<std::string> assistantOverlayText(std::string_view toolName, std::string_view prompt,
                                                const std::vector<std::string>& recentUserTexts);
std::optional<std::string> extractAssistantOverlayText(std::string_view text);
// The text without a leading overlay kind ("lower third", "title card", "callout", ...).
std::optional<std::string> stripOverlayKindWord(std::string_view text);

}  // namespace vexelo
