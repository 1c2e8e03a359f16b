/*
 * Turns the assistant's values into the short texts and labelled rows that its views show. The
 * functions keep no state: the row and chip builders pick the fields that are present and pass
 * them to the formatters, and a formatter that cannot show a value returns none so that its caller
 * leaves it out. Others decide whether a suggestion can still be applied, whether anything awaits
 * review, and which commands serve as examples.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanelText.h"

#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Whole numbers beyond this cannot be counted exactly, nor cast to an integer safely.
constexpr double largestCountedValue = 9.0e15;

}  // namespace

std::string assistantActionTitle(const TimelineAssistantActionDraft& draft) {
    using K = TimelineAssistantActionKind;
    switch (draft.kind) {
        case K::undo:
            return "Undo";
        case K::redo:
            return "Redo";
        case K::editPlan:
            // The one title that depends on more than the kind: it changes once the plan is
            // applied.
            return draft.isApplied ? "Applied Edit" : "Edit Plan";
        case K::setPlayhead:
            return "Move to Time";
        case K::addLowerThird:
            return "Add Lower Third";
        case K::addTitleCard:
            return "Add Title Card";
        case K::addCallout:
            return "Add Callout";
        case K::addSubtitleSegment:
            return "Add Subtitle";
        case K::suggestSmartTrim:
            return "Suggest Smart Trim";
        case K::suggestFillerCuts:
            return "Suggest Filler Cuts";
        case K::suggestSpeedUpTyping:
            return "Suggest Typing Speed-Up";
        case K::transcribeSubtitles:
            return "Transcribe Subtitles";
        case K::runRedactionOCR:
            return "Find Secrets";
        case K::cutRange:
            return "Cut Range";
        case K::setWebcamPipPosition:
            return "Move Webcam";
        case K::setWebcamPipShape:
            return "Set Webcam Shape";
        case K::applySubtitleStylePreset:
            return "Apply Subtitle Style";
        case K::setSubtitlePosition:
            return "Set Subtitle Position";
        case K::setSelectedClipSpeed:
            return "Set Clip Speed";
    }
    // Reached only by a value that matches no case above; the title is then empty.
    return {};
}

std::string assistantSubtitleStyleText(TimelineSubtitleStylePreset preset) {
    return assistantCapitalized(rawValue(preset));
}

std::string assistantNumericValueText(double value) {
    char text[64];
    // Trailing zeros are dropped, so 1.0 gives "1x" and 0.75 gives "0.75x". The decimal sign
    // follows the C locale. Nothing is checked here: assistantSuggestionSpeedText rules out
    // infinity and NaN before it calls this.
    std::snprintf(text, sizeof text, "%.2gx", value);
    return text;
}

std::string assistantSuggestionKindTitle(TimelineAutoEditSuggestionKind kind) {
    switch (kind) {
        case TimelineAutoEditSuggestionKind::cut:
            return "Cut";
        case TimelineAutoEditSuggestionKind::speedUp:
            return "Speed Up";
        case TimelineAutoEditSuggestionKind::zoom:
            return "Zoom";
    }
    return {};
}

std::optional<std::string> assistantSuggestionSpeedText(double speed) {
    if (!std::isfinite(speed)) return std::nullopt;
    // Whole speeds keep all their digits: 150 gives "150x", where the two-digit text would give
    // "1.5e+02x". A speed such as 1.333 goes on to that text and gives "1.3x".
    if (speed == std::trunc(speed)) {
        // Must come before the cast, since converting a double outside the integer's range is
        // undefined.
        if (std::abs(speed) > largestCountedValue) return std::nullopt;
        return std::to_string(static_cast<long long>(speed)) + "x";
    }
    return assistantNumericValueText(speed);
}

std::optional<std::string> assistantPercentText(double fraction) {
    const double scaled = fraction * 100;
    // The scaled value is tested, not the fraction, because a huge finite fraction can overflow to
    // infinity when multiplied. 0.125 becomes 12.5 and shows as "13%"; 1.5 shows as "150%".
    if (!std::isfinite(scaled) || std::abs(scaled) > largestCountedValue) return std::nullopt;
    // std::llround rounds halves away from zero.
    return std::to_string(std::llround(scaled)) + "%";
}

std::optional<std::string> assistantStatePillText(
    std::optional<TimelineAssistantMessageState> state) {
    if (!state) return std::nullopt;
    using S = TimelineAssistantMessageState;
    switch (*state) {
        case S::loading:
            return "Working";
        case S::suggestion:
            return "Ready";
        case S::clarification:
            return "More Detail Needed";
        case S::applied:
            return "Applied";
        case S::error:
            return "Error";
    }
    return std::nullopt;
}

std::vector<TimelineAssistantFieldRow> assistantActionTimeChips(
    const TimelineAssistantActionDraft& draft) {
    // A range needs both ends and wins over a single time. A draft with only a start falls
    // through: it shows its `time` if it has one, otherwise no chip.
    if (draft.startTime && draft.endTime)
        return {{"Start", formatPlayheadTime(*draft.startTime)},
                {"End", formatPlayheadTime(*draft.endTime)}};
    if (draft.time) return {{"Time", formatPlayheadTime(*draft.time)}};
    return {};
}

std::vector<TimelineAssistantFieldRow> assistantActionFieldRows(
    const TimelineAssistantActionDraft& draft) {
    // The tests are independent, so a draft shows as many rows as it has fields, in this fixed
    // order. A field that is present but empty still gets its row.
    std::vector<TimelineAssistantFieldRow> rows;
    if (draft.title) rows.push_back({"Title", *draft.title});
    if (draft.subtitle) rows.push_back({"Subtitle", *draft.subtitle});
    if (draft.text) rows.push_back({"Text", *draft.text});
    if (draft.positionPreset)
        rows.push_back({"Position", assistantPositionPresetText(*draft.positionPreset)});
    if (draft.numericValue)
        rows.push_back({"Value", assistantNumericValueText(*draft.numericValue)});
    if (draft.subtitleStylePreset)
        rows.push_back({"Style", assistantSubtitleStyleText(*draft.subtitleStylePreset)});
    if (draft.subtitlePosition)
        rows.push_back(
            {"Subtitle Position", assistantSubtitlePositionText(*draft.subtitlePosition)});
    return rows;
}

std::vector<TimelineAssistantFieldRow> assistantSuggestionChips(
    const TimelineAutoEditSuggestion& suggestion) {
    std::vector<TimelineAssistantFieldRow> chips{{"Start", formatPlayheadTime(suggestion.start)},
                                                 {"End", formatPlayheadTime(suggestion.end)}};
    // A speed that has no text is left out without a sign, and the card then shows just the start
    // and end.
    if (suggestion.suggestedSpeed)
        if (auto speed = assistantSuggestionSpeedText(*suggestion.suggestedSpeed))
            chips.push_back({"Speed", *speed});
    return chips;
}

std::optional<std::string> assistantSuggestionBlocker(const TimelineAutoEditSuggestion& suggestion,
                                                      double duration) {
    // Within a frame of the end there is nothing left to act on either.
    if (suggestion.start < duration - 1.0 / 120) return std::nullopt;
    // With a duration of 10 s the limit is about 9.9917 s: a start at 9.99 passes, one at 9.995 is
    // refused with this text. A NaN start fails the comparison and is refused too.
    return "This stretch starts after the recording ends at " + formatPlayheadTime(duration) +
           ", so there is nothing to apply.";
}

bool hasReviewableAssistantItems(const std::vector<TimelineAssistantMessage>& messages,
                                 const TimelineProject& project) {
    // One unapplied draft in any message settles it, even beside applied ones; the project's
    // suggestions count only when there is none.
    for (const TimelineAssistantMessage& message : messages)
        for (const TimelineAssistantActionDraft& draft : message.actions)
            if (!draft.isApplied) return true;
    return !project.autoEditSuggestions.empty();
}

std::vector<TimelineAssistantCommandDefinition> assistantExampleCommands() {
    std::vector<TimelineAssistantCommandDefinition> rows;
    // Walking the table keeps its order, whatever the order of the tests below. A trigger that the
    // table lacks simply gives no row.
    for (const TimelineAssistantCommandDefinition& d : TimelineAssistantCommandDefinition::all())
        if (d.trigger == "/trim" || d.trigger == "/webcam" || d.trigger == "/subtitles")
            rows.push_back(d);
    return rows;
}

std::string assistantComposerPlaceholder(const TimelineAssistantState& state) {
    // While a clarification is pending, the hint asks for a reply instead of a new request.
    return state.pendingClarificationMessage() ? "Reply to the assistant..."
                                               : "Add a lower third here\u2026";
}

}  // namespace vexelo
