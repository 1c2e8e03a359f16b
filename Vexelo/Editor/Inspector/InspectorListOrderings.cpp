/*
 * Puts the inspector's lists in time order, in place, with a fixed rule for entries that share a
 * time. Overlays keep their incoming order on a tie, while the two event lists fall back on the
 * index paired with each event, IDE events comparing fingerprints first. Times are compared
 * exactly, without a tolerance.
 */
#include "Vexelo/Editor/Inspector/InspectorListOrderings.h"

#include <algorithm>
#include <string>

#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

void sortTextReplacementOverlaysByStart(std::vector<TimelineTextReplacementOverlay>& overlays) {
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const TimelineTextReplacementOverlay& a,
                        const TimelineTextReplacementOverlay& b) { return a.start < b.start; });
}

void sortIDEEventsByTime(std::vector<std::pair<std::size_t, IDERecordedEventPayload>>& events) {
    // Each fingerprint is made once; a comparison that treated near times as equal would not be
    // transitive (three events 0.00008 s apart), which std::sort may not be given.
    struct Keyed {
        double t;
        std::string fingerprint;
        std::size_t index;
        // Where the event sits in the input vector, unlike index, which is the number paired with
        // it and only breaks ties.
        std::size_t position;
    };
    std::vector<Keyed> keys;
    keys.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        keys.push_back(
            {events[i].second.t, events[i].second.semanticFingerprint(), events[i].first, i});
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.t != b.t) return a.t < b.t;
        if (a.fingerprint != b.fingerprint) return a.fingerprint < b.fingerprint;
        return a.index < b.index;
    });
    std::vector<std::pair<std::size_t, IDERecordedEventPayload>> sorted;
    sorted.reserve(events.size());
    // Each position occurs in one key, so no event is moved from twice.
    for (const Keyed& key : keys) sorted.push_back(std::move(events[key.position]));
    events = std::move(sorted);
}

void sortBrowserEventsByTime(
    std::vector<std::pair<std::size_t, BrowserRecordedEventPayload>>& events) {
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        // An event without a time sorts as 0: index 4 with none and index 2 at 0.0 tie, and 2
        // comes first.
        const double ta = a.second.t.value_or(0);
        const double tb = b.second.t.value_or(0);
        if (ta != tb) return ta < tb;
        return a.first < b.first;
    });
}

}  // namespace vexelo
