/*
 * Holds the display names of positions and the copying, comparing and hashing of drafts and
 * messages. Equality and hashing work on the same fields, and a message hashes its drafts through
 * its actions, so a change in a draft also changes the hash of the message that holds it.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"

#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"

namespace vexelo {

const std::vector<TimelineAssistantPositionPreset>& allTimelineAssistantPositionPresets() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls allocate nothing.
    static const std::vector<TimelineAssistantPositionPreset> presets =
        allCases<TimelineAssistantPositionPreset>();
    return presets;
}

std::string assistantPositionPresetText(TimelineAssistantPositionPreset preset) {
    using P = TimelineAssistantPositionPreset;
    switch (preset) {
        case P::topLeft:
            return "Top Left";
        case P::topCenter:
            return "Top Center";
        case P::topRight:
            return "Top Right";
        case P::center:
            return "Center";
        case P::bottomLeft:
            return "Bottom Left";
        case P::bottomCenter:
            return "Bottom Center";
        case P::bottomRight:
            return "Bottom Right";
    }
    // Reached only by a value outside the seven enumerators; it gives an empty string.
    return {};
}

std::string assistantSubtitlePositionText(SubtitlePosition position) {
    return assistantCapitalized(rawValue(position));
}

// A copy keeps the id of its source, so it compares equal to it; only a newly constructed draft
// gets a random id.
TimelineAssistantActionDraft::TimelineAssistantActionDraft() = default;
TimelineAssistantActionDraft::TimelineAssistantActionDraft(const TimelineAssistantActionDraft&) =
    default;
TimelineAssistantActionDraft::TimelineAssistantActionDraft(
    TimelineAssistantActionDraft&&) noexcept = default;
TimelineAssistantActionDraft& TimelineAssistantActionDraft::operator=(
    const TimelineAssistantActionDraft&) = default;
TimelineAssistantActionDraft& TimelineAssistantActionDraft::operator=(
    TimelineAssistantActionDraft&&) noexcept = default;
TimelineAssistantActionDraft::~TimelineAssistantActionDraft() = default;
bool TimelineAssistantActionDraft::operator==(const TimelineAssistantActionDraft&) const = default;

// Equality is defaulted and picks up a new field by itself, but this list is kept by hand. A field
// left out here would make drafts that differ only in it collide.
void TimelineAssistantActionDraft::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(kind);
    h.combine(summary);
    h.combine(editPlan);
    h.combine(editPlanPreview);
    h.combine(startTime);
    h.combine(endTime);
    h.combine(time);
    h.combine(title);
    h.combine(subtitle);
    h.combine(text);
    h.combine(positionPreset);
    h.combine(numericValue);
    h.combine(subtitleStylePreset);
    h.combine(subtitlePosition);
    h.combine(isApplied);
}

TimelineAssistantMessage::TimelineAssistantMessage() = default;
TimelineAssistantMessage::TimelineAssistantMessage(const TimelineAssistantMessage&) = default;
TimelineAssistantMessage::TimelineAssistantMessage(TimelineAssistantMessage&&) noexcept = default;
TimelineAssistantMessage& TimelineAssistantMessage::operator=(const TimelineAssistantMessage&) =
    default;
TimelineAssistantMessage& TimelineAssistantMessage::operator=(TimelineAssistantMessage&&) noexcept =
    default;
TimelineAssistantMessage::~TimelineAssistantMessage() = default;
bool TimelineAssistantMessage::operator==(const TimelineAssistantMessage&) const = default;

void TimelineAssistantMessage::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(role);
    h.combine(text);
    h.combine(state);
    h.combine(actions);
}

}  // namespace vexelo
