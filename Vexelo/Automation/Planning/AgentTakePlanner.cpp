#include "Vexelo/Automation/Planning/AgentTakePlanner.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vexelo::AgentTakePlanner {

namespace {

std::string_view trimmedTakeLabel(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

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
        if (!result.empty() && result.back().windowKey == key) continue;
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
    for (std::size_t i = 1; i < all.size(); ++i)
        if (times.empty() || times.back() != all[i].time) times.push_back(all[i].time);
    return times;
}

}  // namespace vexelo::AgentTakePlanner
