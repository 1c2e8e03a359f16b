#pragma once

// The orders in which inspector lists show project items. Each is a strict total order, so a
// list with items at equal or nearly equal times sorts the same way every time and each row
// keeps the index of its item in the project's list.

#include <cstddef>
#include <utility>
#include <vector>

namespace vexelo {

struct BrowserRecordedEventPayload;
struct IDERecordedEventPayload;
struct TimelineTextReplacementOverlay;

// By start; equal starts keep their stored order.
void sortTextReplacementOverlaysByStart(std::vector<TimelineTextReplacementOverlay>& overlays);

// By time, then by the event's semantic fingerprint, then by the index in the project's list.
void sortIDEEventsByTime(std::vector<std::pair<std::size_t, IDERecordedEventPayload>>& events);

// By time, a missing time counting as 0, then by the index in the project's list.
void sortBrowserEventsByTime(
    std::vector<std::pair<std::size_t, BrowserRecordedEventPayload>>& events);

}  // namespace vexelo
