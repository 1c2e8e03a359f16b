#pragma once

// What the composer shows and sends, read from the assistant state on each use: the chosen tool,
// the command its text names, the slash popup's rows and whether it shows, whether a prompt can
// go, and the prompt the tool and the text make together.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"

namespace vexelo {

inline constexpr std::size_t assistantCommandSuggestionLimit = 6;

// The table row whose trigger is exactly the selected one.
std::optional<TimelineAssistantCommandDefinition> selectedAssistantTool(
    const TimelineAssistantState& state);
// The selected tool, else the row the text names: its trigger alone or followed by a space.
std::optional<TimelineAssistantCommandDefinition> activeAssistantCommand(
    const TimelineAssistantState& state);
// The popup's rows for the text, at most six.
std::vector<TimelineAssistantCommandDefinition> assistantCommandSuggestions(
    const TimelineAssistantState& state);
// The text begins with "/" and names no command yet.
bool isShowingAssistantCommandSuggestions(const TimelineAssistantState& state);
bool canSendAssistantPrompt(const TimelineAssistantState& state);
// The tool's trigger, then the trimmed text after one space; or the trimmed text alone.
std::string composedAssistantPrompt(const TimelineAssistantState& state);

}  // namespace vexelo
