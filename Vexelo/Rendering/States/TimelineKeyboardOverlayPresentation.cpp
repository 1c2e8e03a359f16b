#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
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

constexpr std::uint16_t returnKeyCode = 36;
constexpr std::uint16_t keypadEnterKeyCode = 76;
// The longest pause inside one stretch of typing, as a typing run's gap at most is.
constexpr double typingPause = 0.8;
// The longest a secret's line is typed for: typing a minute after its first key is another's.
constexpr double longestSecretTyping = 60;
// How far from a Return a secret that the command printed starts: its output follows within a
// frame or two, and the scan starts a detection at the last frame it read without it.
constexpr double printedOutputLag = 0.15;

bool typesText(const TimelineKeystrokeEvent& event) {
    return isTypedCharacter(event) || isTypedSpace(event);
}

// The keystrokes of a lane in time order, without copying them; those of a lane stored out of
// order through a sorted index, those at no finite time left out.
class KeysInTimeOrder {
public:
    explicit KeysInTimeOrder(const RecordedLane<TimelineKeystrokeEvent>& lane) : m_lane(lane) {
        if (lane.isSortedByTime()) return;
        m_order.reserve(lane.size());
        for (std::size_t i = 0; i < lane.size(); ++i)
            if (std::isfinite(lane.timeAt(i))) m_order.push_back(i);
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
            return lane.timeAt(a) < lane.timeAt(b);
        });
        m_indexed = true;
    }

    std::size_t size() const { return m_indexed ? m_order.size() : m_lane.size(); }
    double time(std::size_t p) const { return m_lane.timeAt(index(p)); }
    const TimelineKeystrokeEvent& key(std::size_t p) const {
        return m_lane.storedAt(index(p)).first;
    }
    // The first place whose time is not before `t`.
    std::size_t firstFrom(double t) const {
        if (!m_indexed) return m_lane.lowerBoundTime(t);
        return static_cast<std::size_t>(
            std::partition_point(m_order.begin(), m_order.end(),
                                 [&](std::size_t i) { return m_lane.timeAt(i) < t; }) -
            m_order.begin());
    }
    bool endsLine(std::size_t p) const {
        const std::uint16_t code = key(p).keyCode;
        return code == returnKeyCode || code == keypadEnterKeyCode;
    }

private:
    std::size_t index(std::size_t p) const { return m_indexed ? m_order[p] : p; }

    const RecordedLane<TimelineKeystrokeEvent>& m_lane;
    std::vector<std::size_t> m_order;
    bool m_indexed = false;
};

// When the front application or window changed: the window of a key is the one in front at its
// time.
class FrontWindowChanges {
public:
    explicit FrontWindowChanges(const RecordedLane<TimelineContextEvent>& lane) : m_lane(lane) {
        if (lane.isSortedByTime()) return;
        for (std::size_t i = 0; i < lane.size(); ++i)
            if (std::isfinite(lane.timeAt(i))) m_times.push_back(lane.timeAt(i));
        std::sort(m_times.begin(), m_times.end());
        m_indexed = true;
    }

    // The first change after `t`, or infinity.
    double after(double t) const {
        if (m_indexed) {
            const auto at = std::upper_bound(m_times.begin(), m_times.end(), t);
            return at == m_times.end() ? HUGE_VAL : *at;
        }
        const std::size_t at = m_lane.upperBoundTime(t);
        return at == m_lane.size() ? HUGE_VAL : m_lane.timeAt(at);
    }
    // The last change at or before `t`, or minus infinity.
    double atOrBefore(double t) const {
        if (m_indexed) {
            const auto at = std::upper_bound(m_times.begin(), m_times.end(), t);
            return at == m_times.begin() ? -HUGE_VAL : *(at - 1);
        }
        const std::size_t at = m_lane.upperBoundTime(t);
        return at == 0 ? -HUGE_VAL : m_lane.timeAt(at - 1);
    }

private:
    const RecordedLane<TimelineContextEvent>& m_lane;
    std::vector<double> m_times;
    bool m_indexed = false;
};

// The key presses that typed a secret the scan found, among those of lo…hi: the typing of the
// line the secret appeared on, while the redaction hides it. The scan starts a secret's detection
// at the last frame without it, so a key typed then (within a typing pause) is the secret's
// first, or was typed just before it; that key's line, from the typing that ran into it up to the
// line's end (Return, Enter, another front window, or a minute on), is the secret's typing.
// Shortcuts and named keys are never part of it, and a detection with no typing at its start, or
// one that starts at a Return (a secret the command printed), hides no key.
class SecretTyping {
public:
    SecretTyping(const TimelineProject& project, double lo, double hi) {
        const TimelineRedactionSettings& settings = project.redactionSettings;
        const auto& detections = project.redactionDetections;
        if (!settings.isEnabled || detections.empty() || project.keystrokeEvents.empty()) return;
        if (!std::isfinite(lo) || !std::isfinite(hi)) return;
        const KeysInTimeOrder keys(project.keystrokeEvents);
        const FrontWindowChanges windows(project.contextEvents);
        // Only a detection that starts near lo…hi can hide a key pressed in it: one that starts
        // later hides a key before its start only when the secret's first characters came
        // before the frame it starts at, a moment before at most.
        const double earliest = lo - longestSecretTyping - typingPause;
        const double latest = hi + typingPause;
        std::size_t first = 0;
        std::size_t last = detections.size();
        if (detections.isSortedByTime()) {
            first = detections.lowerBoundTime(earliest);
            last = detections.upperBoundTime(latest);
        }
        m_searchedDownTo = keys.firstFrom(lo);
        const auto& dismissed = settings.dismissedDetectionIDs;
        for (std::size_t i = first; i < last; ++i) {
            const auto [stored, map] = detections.storedAt(i);
            if (stored.origin != TimelineRedactionOrigin::ocr) continue;
            const double start = map(stored.start);
            const double end = map(stored.end);
            if (!(earliest <= start && start <= latest && end >= lo)) continue;
            if (std::find(dismissed.begin(), dismissed.end(), stored.id) != dismissed.end())
                continue;
            hideTypingAt(keys, start, std::min(end, hi), lo, windows.atOrBefore(start),
                         windows.after(start));
        }
    }

    bool hides(const Uuid& id) const {
        return std::find(m_hidden.begin(), m_hidden.end(), id) != m_hidden.end();
    }

private:
    // Hides the typing of the line on which a secret showed from `start`, as far as it lies in
    // lo…until; `windowFrom` and `windowUntil` bound the front window at `start`.
    void hideTypingAt(const KeysInTimeOrder& keys, double start, double until, double lo,
                      double windowFrom, double windowUntil) {
        for (std::size_t p = keys.firstFrom(start - printedOutputLag);
             p < keys.size() && keys.time(p) <= start + printedOutputLag; ++p)
            if (keys.endsLine(p)) return;
        const std::size_t first = keys.firstFrom(start);
        std::optional<std::size_t> anchor;
        for (std::size_t p = first; p < keys.size(); ++p) {
            const double t = keys.time(p);
            if (keys.endsLine(p) || t >= windowUntil || t - start > typingPause) break;
            if (typesText(keys.key(p))) {
                anchor = p;
                break;
            }
        }
        // A secret read only once its typing had stopped: the typing just before it.
        for (std::size_t p = first; !anchor && p-- > 0;) {
            const double t = keys.time(p);
            if (keys.endsLine(p) || t < windowFrom || start - t > typingPause) break;
            if (typesText(keys.key(p))) anchor = p;
        }
        if (!anchor) return;

        const double anchorTime = keys.time(*anchor);
        const double from = std::max({windowFrom, lo, anchorTime - longestSecretTyping});
        const double to = std::min(until, anchorTime + longestSecretTyping);
        double next = anchorTime;
        for (std::size_t p = *anchor; p-- > 0;) {
            const double t = keys.time(p);
            if (keys.endsLine(p) || t < from) break;
            if (!typesText(keys.key(p))) continue;
            if (next - t > typingPause) break;
            m_hidden.push_back(keys.key(p).id);
            next = t;
        }
        // A line that ended before lo hides nothing of it.
        if (anchorTime < lo && lineEndedBeforeWindowAfter(keys, anchorTime)) return;
        for (std::size_t p = anchorTime < lo ? keys.firstFrom(lo) : *anchor; p < keys.size(); ++p) {
            const double t = keys.time(p);
            if (keys.endsLine(p) || t >= windowUntil || t > to) break;
            if (typesText(keys.key(p))) m_hidden.push_back(keys.key(p).id);
        }
    }

    // Whether a line ended after `t` and before the window, looked for back from the window once
    // for every detection.
    bool lineEndedBeforeWindowAfter(const KeysInTimeOrder& keys, double t) {
        if (m_lineEndBeforeWindow) return *m_lineEndBeforeWindow > t;
        for (; m_searchedDownTo > 0 && keys.time(m_searchedDownTo - 1) > t; --m_searchedDownTo)
            if (keys.endsLine(m_searchedDownTo - 1)) {
                m_lineEndBeforeWindow = keys.time(m_searchedDownTo - 1);
                return true;
            }
        return false;
    }

    std::vector<Uuid> m_hidden;
    std::optional<double> m_lineEndBeforeWindow;
    std::size_t m_searchedDownTo = 0;
};

std::optional<std::string> runLabelEndingWith(const TimelineProject& project,
                                              const TimelineKeystrokeEvent& event, double time,
                                              double displayDuration, const SecretTyping& secret);

}  // namespace

bool TimelineKeyboardOverlayPresentation::operator==(
    const TimelineKeyboardOverlayPresentation&) const = default;

std::optional<TimelineKeyboardOverlayPresentation> TimelineKeyboardOverlayPresentation::evaluate(
    const TimelineProject& project, double time) {
    const TimelineKeyboardOverlaySettings& settings = project.keyboardOverlaySettings;
    if (!settings.isEnabled) return std::nullopt;
    const double duration = settings.displayDuration;
    const auto& events = project.keystrokeEvents;
    const SecretTyping secret(project, time - duration, time);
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
        if (secret.hides(event.id)) continue;
        if (settings.displayMode == TimelineKeyboardOverlayDisplayMode::allKeys) {
            if (auto label = runLabelEndingWith(project, event, time, duration, secret))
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
    return runLabelEndingWith(project, event, time, displayDuration,
                              SecretTyping(project, time - displayDuration, time));
}

namespace {

std::optional<std::string> runLabelEndingWith(const TimelineProject& project,
                                              const TimelineKeystrokeEvent& event, double time,
                                              double displayDuration, const SecretTyping& secret) {
    // A space continues the run it is typed in; one pressed on its own spells nothing and shows
    // as its key.
    if (!typesText(event) || secret.hides(event.id)) return std::nullopt;

    const auto& events = project.keystrokeEvents;
    const auto [first, end] = keystrokeIndexRange(events, time - displayDuration, time);
    std::vector<TimelineKeystrokeEvent> candidates;
    for (std::size_t i = first; i < end; ++i) {
        TimelineKeystrokeEvent candidate = events[i];
        const double age = time - candidate.t;
        if (age >= 0 && age <= displayDuration && typesText(candidate))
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

    // Short display durations make the run's gap limit shorter too. A key that typed a secret
    // ends the run before it.
    const double gapLimit = displayDuration > typingPause ? typingPause : displayDuration;
    std::size_t runStart = last;
    while (runStart > 0 && candidates[runStart].t - candidates[runStart - 1].t <= gapLimit &&
           !secret.hides(candidates[runStart - 1].id))
        --runStart;

    std::string joined;
    for (std::size_t i = runStart; i <= last; ++i) joined += typedContribution(candidates[i]);
    std::string label = trimmedWhitespaceAndNewlines(joined);
    if (label.empty()) return std::nullopt;
    return label;
}

}  // namespace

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
