#pragma once

// The texts the assistant panel shows for its values: card titles, the value chips' texts, the
// state pill, percentages and the composer's placeholder, and the panel's small derived tests
// (the "Review" badge, the intro card's examples). No widgets: the views call these each time
// they draw.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Model/TimelineSuggestions.h"

namespace vexelo {

struct TimelineProject;

std::string assistantActionTitle(const TimelineAssistantActionDraft& draft);
std::string assistantSubtitleStyleText(TimelineSubtitleStylePreset preset);
// Two significant digits and an "x": 0.5x, 12x, 1.5e+02x.
std::string assistantNumericValueText(double value);
std::string assistantSuggestionKindTitle(TimelineAutoEditSuggestionKind kind);
// A whole speed as "2x", any other as the numeric value text; none when it cannot be shown.
std::optional<std::string> assistantSuggestionSpeedText(double speed);
// The fraction times 100 to the nearest whole number, halves away from zero, not clamped, and a
// percent sign; none for a value that is not finite or too large to count.
std::optional<std::string> assistantPercentText(double fraction);

// The state pill's text; none for a message without state.
std::optional<std::string> assistantStatePillText(
    std::optional<TimelineAssistantMessageState> state);

// The labelled values of a card, in the card's order, those present only.
struct TimelineAssistantFieldRow {
    std::string label;
    std::string value;
    bool operator==(const TimelineAssistantFieldRow&) const = default;
};
std::vector<TimelineAssistantFieldRow> assistantActionTimeChips(
    const TimelineAssistantActionDraft& draft);
std::vector<TimelineAssistantFieldRow> assistantActionFieldRows(
    const TimelineAssistantActionDraft& draft);
std::vector<TimelineAssistantFieldRow> assistantSuggestionChips(
    const TimelineAutoEditSuggestion& suggestion);
// Why "Apply" cannot carry a suggestion out on a project `duration` seconds long: a stretch that
// starts where the picture has already ended holds nothing to cut, speed up or zoom.
std::optional<std::string> assistantSuggestionBlocker(const TimelineAutoEditSuggestion& suggestion,
                                                      double duration);

// Whether the "Review" badge shows: any draft not yet applied, else any suggestion.
bool hasReviewableAssistantItems(const std::vector<TimelineAssistantMessage>& messages,
                                 const TimelineProject& project);

// The commands offered on the intro card, in table order.
std::vector<TimelineAssistantCommandDefinition> assistantExampleCommands();

std::string assistantComposerPlaceholder(const TimelineAssistantState& state);

}  // namespace vexelo
