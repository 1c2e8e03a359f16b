/*
 * Derives what the composer shows and sends from the assistant state alone, changing nothing. The
 * selected tool comes first: activeAssistantCommand looks at the typed text only without one, and
 * composedAssistantPrompt puts the tool's trigger before that text. The popup and send checks
 * build on the same lookups, so they agree with each other.
 */
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantComposer.h"

#include <algorithm>

#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"

namespace vexelo {

namespace {

using Definition = TimelineAssistantCommandDefinition;

// Returns a copy of the first match, so table order decides if several rows fit.
std::optional<Definition> firstRow(const std::function<bool(const Definition&)>& matches) {
    const auto& rows = Definition::all();
    const auto found = std::find_if(rows.begin(), rows.end(), matches);
    if (found == rows.end()) return std::nullopt;
    return *found;
}

}  // namespace

std::optional<Definition> selectedAssistantTool(const TimelineAssistantState& state) {
    if (!state.selectedToolTrigger) return std::nullopt;
    return firstRow(
        [&](const Definition& row) { return row.trigger == *state.selectedToolTrigger; });
}

std::optional<Definition> activeAssistantCommand(const TimelineAssistantState& state) {
    if (auto tool = selectedAssistantTool(state)) return tool;
    const std::string_view text = assistantTrimmed(state.draftPrompt);
    // The added space keeps a longer word from matching: "/abc" is named by "/abc x" but not by
    // "/abcd".
    return firstRow([&](const Definition& row) {
        return text == row.trigger || text.starts_with(row.trigger + " ");
    });
}

std::vector<Definition> assistantCommandSuggestions(const TimelineAssistantState& state) {
    std::vector<Definition> rows = Definition::suggestions(state.draftPrompt);
    if (rows.size() > assistantCommandSuggestionLimit) rows.resize(assistantCommandSuggestionLimit);
    return rows;
}

bool isShowingAssistantCommandSuggestions(const TimelineAssistantState& state) {
    // A selected tool counts as a command, so it hides the popup even when the text starts with
    // "/".
    return assistantTrimmed(state.draftPrompt).starts_with('/') && !activeAssistantCommand(state);
}

bool canSendAssistantPrompt(const TimelineAssistantState& state) {
    if (state.isSending) return false;
    return !assistantTrimmed(state.draftPrompt).empty() || selectedAssistantTool(state) ||
           !state.imageAttachments.empty();
}

std::string composedAssistantPrompt(const TimelineAssistantState& state) {
    const std::string text(assistantTrimmed(state.draftPrompt));
    const auto tool = selectedAssistantTool(state);
    if (!tool) return text;
    return text.empty() ? tool->trigger : tool->trigger + " " + text;
}

}  // namespace vexelo
