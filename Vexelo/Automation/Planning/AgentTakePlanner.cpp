/*
 * Turns the window switches among a session's events into takes, and the takes into the times at
 * which the window in front changes. Events are filtered, sorted by time and then merged, in that
 * order, because merging compares a switch with the take just before it. The boundary times are
 * derived from the finished takes, so both results agree on what counts as a change.
 */
#include "Vexelo/Automation/Planning/AgentTakePlanner.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo::AgentTakePlanner {

namespace {

bool isTakeLabelSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The label without the white space and line breaks around it, Unicode's as well as ASCII's.
std::string_view trimmedTakeLabel(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = 0;  // one past the last byte that is not space
    bool seenText = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<UTF8Scalar> scalar = decodeUTF8Scalar(text, i);
        // A byte that does not decode counts as one byte of text, so it is kept and the loop still
        // advances.
        const std::size_t length = scalar ? scalar->length : 1;
        if (!scalar || !isTakeLabelSpace(scalar->value)) {
            if (!seenText) first = i;
            seenText = true;
            // Moves on with each character that is not space, so inner spaces survive: two spaces,
            // "a b" and one space give first 2 and last 5.
            last = i + length;
        }
        i += length;
    }
    return seenText ? text.substr(first, last - first) : std::string_view();
}

// The check for a non-empty key must hold before takes() dereferences windowKey.
bool isTakeEvent(const AgentSessionEvent& event) {
    return event.kind == AgentSessionEventKind::windowTake && !event.isSidechain &&
           std::isfinite(event.t) && event.t >= 0 && event.windowKey && !event.windowKey->empty();
}

}  // namespace

std::vector<WindowTake> takes(const std::vector<AgentSessionEvent>& events) {
    std::vector<const AgentSessionEvent*> kept;
    for (const AgentSessionEvent& event : events)
        if (isTakeEvent(event)) kept.push_back(&event);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto* a, const auto* b) { return a->t < b->t; });

    std::vector<WindowTake> result;
    for (const AgentSessionEvent* event : kept) {
        const std::string& key = *event->windowKey;
        // Compares with the latest take alone, so keys A, A, B, A give three takes: A, B, A.
        if (!result.empty() && result.back().windowKey == key) continue;
        // A label of nothing but white space comes back empty, and the key then serves as the
        // name.
        const std::string_view name = trimmedTakeLabel(event->label);
        // -0 starts the recording like 0.
        result.push_back(
            {event->t == 0 ? 0.0 : event->t, key, name.empty() ? key : std::string(name)});
    }
    return result;
}

std::vector<double> boundaryTimes(const std::vector<AgentSessionEvent>& events) {
    const std::vector<WindowTake> all = takes(events);
    std::vector<double> times;
    // Starts at 1 because the first take opens the recording instead of dividing it. Times ascend,
    // so comparing with the last one added is enough to drop repeats.
    for (std::size_t i = 1; i < all.size(); ++i)
        if (times.empty() || times.back() != all[i].time) times.push_back(all[i].time);
    return times;
}

}  // namespace vexelo::AgentTakePlanner
