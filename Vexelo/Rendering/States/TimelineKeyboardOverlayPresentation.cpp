#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

constexpr std::array<std::string_view, 4> modifierSymbols = {"\u2303", "\u2325", "\u21E7",
                                                             "\u2318"};

struct NamedKey {
    std::uint16_t keyCode;
    std::string_view name;
};

constexpr NamedKey namedKeys[] = {
    {36, "Return"}, {48, "Tab"},   {49, "Space"},  {51, "Delete"}, {53, "Esc"},
    {117, "Del"},   {123, "Left"}, {124, "Right"}, {125, "Down"},  {126, "Up"},
};

bool isNamedKey(std::uint16_t keyCode) {
    return std::any_of(std::begin(namedKeys), std::end(namedKeys),
                       [keyCode](const NamedKey& key) { return key.keyCode == keyCode; });
}

bool isModifierSymbol(std::string_view character) {
    return std::find(modifierSymbols.begin(), modifierSymbols.end(), character) !=
           modifierSymbols.end();
}

constexpr std::uint16_t spaceKeyCode = 49;
const std::string_view shiftSymbol = "\u21E7";

// The combo's text after a lone leading shift symbol, or the whole combo without modifiers;
// none for a combo with other modifiers.
std::optional<std::string_view> typedText(const TimelineKeystrokeEvent& event) {
    std::string_view combo = event.combo;
    if (!event.hasModifiers) return combo;
    if (!combo.starts_with(shiftSymbol)) return std::nullopt;
    combo.remove_prefix(shiftSymbol.size());
    if (isModifierSymbol(userPerceivedPrefix(combo, 1))) return std::nullopt;
    return combo;
}

// A character of typing: plain or shifted only, one or two characters once trimmed, no named
// key.
bool isTypedCharacter(const TimelineKeystrokeEvent& event) {
    if (isNamedKey(event.keyCode)) return false;
    const auto text = typedText(event);
    if (!text) return false;
    const std::string_view trimmed = trimmedWhitespaceAndNewlinesView(*text);
    return !trimmed.empty() && userPerceivedPrefix(trimmed, 2).size() == trimmed.size();
}

bool isTypedSpace(const TimelineKeystrokeEvent& event) {
    return event.keyCode == spaceKeyCode && !event.hasModifiers;
}

// What one key of a typing run adds to the word: a space for the space bar, a shifted key's
// character as recorded, and a plain key's letters in lower case (the recorder writes every
// combo upper-cased, but without shift the letter was typed small).
std::string typedContribution(const TimelineKeystrokeEvent& event) {
    if (isTypedSpace(event)) return " ";
    if (event.hasModifiers) return std::string(*typedText(event));
    std::string text = event.combo;
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The index range of the keystrokes whose times may lie in lo…hi; the whole lane when it is not
// in time order. Callers still test each time exactly.
std::pair<std::size_t, std::size_t> keystrokeIndexRange(
    const RecordedLane<TimelineKeystrokeEvent>& events, double lo, double hi) {
    if (!events.isSortedByTime() || !std::isfinite(lo) || !std::isfinite(hi))
        return {0, events.size()};
    // A second of slack on each side keeps rounding of the caller's subtraction out of the
    // search.
    return {events.lowerBoundTime(lo - 1), events.upperBoundTime(hi + 1)};
}

}  // namespace

bool TimelineKeyboardOverlayPresentation::operator==(
    const TimelineKeyboardOverlayPresentation&) const = default;

std::optional<TimelineKeyboardOverlayPresentation> TimelineKeyboardOverlayPresentation::evaluate(
    const TimelineProject& project, double time) {
    const TimelineKeyboardOverlaySettings& settings = project.keyboardOverlaySettings;
    if (!settings.isEnabled) return std::nullopt;
    const double duration = settings.displayDuration;
    const auto& events = project.keystrokeEvents;
    // Keys after `time` are passed over in the walk; in a sorted lane they are skipped at once.
    const std::size_t end = keystrokeIndexRange(events, time, time).second;
    for (std::size_t i = end; i-- > 0;) {
        const TimelineKeystrokeEvent event = events[i];
        const double age = time - event.t;
        if (age < 0) continue;
        if (age > duration) return std::nullopt;
        if (settings.displayMode == TimelineKeyboardOverlayDisplayMode::shortcutsOnly &&
            !event.hasModifiers)
            continue;
        if (settings.displayMode == TimelineKeyboardOverlayDisplayMode::allKeys) {
            if (auto label = typingRunLabel(project, event, time, duration))
                return TimelineKeyboardOverlayPresentation{event.id, {std::move(*label)}, settings};
        }
        std::vector<std::string> labels = keyLabels(event);
        if (labels.empty()) continue;
        return TimelineKeyboardOverlayPresentation{event.id, std::move(labels), settings};
    }
    return std::nullopt;
}

std::vector<std::string> TimelineKeyboardOverlayPresentation::keyLabels(
    const TimelineKeystrokeEvent& event) {
    std::vector<std::string> labels;
    std::string_view rest = event.combo;
    while (!rest.empty()) {
        const std::string character = userPerceivedPrefix(rest, 1);
        // Bytes that start no character end the walk as the rest of the combo.
        if (character.empty() || !isModifierSymbol(character)) break;
        labels.push_back(character);
        rest.remove_prefix(character.size());
    }
    const std::string_view key = trimmedWhitespaceAndNewlinesView(rest);
    if (!key.empty()) {
        labels.emplace_back(key);
        return labels;
    }
    if (auto name = keyName(event.keyCode)) labels.push_back(std::move(*name));
    return labels;
}

std::optional<std::string> TimelineKeyboardOverlayPresentation::typingRunLabel(
    const TimelineProject& project, const TimelineKeystrokeEvent& event, double time,
    double displayDuration) {
    // A space continues the run it is typed in; one pressed on its own spells nothing and shows
    // as its key.
    if (!isTypedCharacter(event) && !isTypedSpace(event)) return std::nullopt;

    const auto& events = project.keystrokeEvents;
    const auto [first, end] = keystrokeIndexRange(events, time - displayDuration, time);
    std::vector<TimelineKeystrokeEvent> candidates;
    for (std::size_t i = first; i < end; ++i) {
        TimelineKeystrokeEvent candidate = events[i];
        const double age = time - candidate.t;
        if (age >= 0 && age <= displayDuration &&
            (isTypedCharacter(candidate) || isTypedSpace(candidate)))
            candidates.push_back(std::move(candidate));
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const TimelineKeystrokeEvent& a, const TimelineKeystrokeEvent& b) { return a.t < b.t; });

    const auto found =
        std::find_if(candidates.rbegin(), candidates.rend(),
                     [&](const auto& candidate) { return candidate.id == event.id; });
    if (found == candidates.rend()) return std::nullopt;
    const std::size_t last = static_cast<std::size_t>(candidates.rend() - found) - 1;

    // Short display durations make the run's gap limit shorter too.
    const double gapLimit = displayDuration > 0.8 ? 0.8 : displayDuration;
    std::size_t runStart = last;
    while (runStart > 0 && candidates[runStart].t - candidates[runStart - 1].t <= gapLimit)
        --runStart;

    std::string joined;
    for (std::size_t i = runStart; i <= last; ++i) joined += typedContribution(candidates[i]);
    std::string label = trimmedWhitespaceAndNewlines(joined);
    if (label.empty()) return std::nullopt;
    return label;
}

std::optional<std::string> TimelineKeyboardOverlayPresentation::keyName(std::uint16_t keyCode) {
    for (const NamedKey& key : namedKeys)
        if (key.keyCode == keyCode) return std::string(key.name);
    return std::nullopt;
}

double keyboardOverlayEdgePadding(TimelineKeyboardOverlayPosition position, bool subtitleVisible,
                                  double height) {
    if (position == TimelineKeyboardOverlayPosition::top) return std::max(24.0, 0.055 * height);
    return subtitleVisible ? std::max(64.0, 0.17 * height) : std::max(28.0, 0.07 * height);
}

}  // namespace vexelo
