#pragma once

// Bringing one card of the inspector into view. A card that the timeline can ask for carries
// its item's key; a camera keyframe row carries its keyframe's. The scroll runs on the next
// turn of the event loop, when the newly selected tab's page exists, and clears the request
// only while it is still the one it served.

#include <optional>
#include <string>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// "zoomSegment:<uuid>", "boundaryTransition:intro", "gap:zoomSegment-global-2.0-3.5".
std::string inspectorFocusKey(const TimelineSelectionItem& item);
// "zoomCameraKeyframe:<uuid>".
std::string inspectorKeyframeFocusKey(const Uuid& keyframe);

// Where the found card or row lands in the panel.
enum class InspectorFocusAnchor { top, center };

// The request left after a scroll that served `served`: cleared while unchanged, else kept.
template <class Request>
std::optional<Request> inspectorFocusAfterScroll(const std::optional<Request>& pending,
                                                 const Request& served) {
    if (pending && *pending == served) return std::nullopt;
    return pending;
}

// The scroll offset that puts a card at `cardTop` with `cardHeight` at the panel's top or
// centre, inside 0…maximum.
int inspectorFocusScrollValue(int cardTop, int cardHeight, int viewportHeight, int maximum,
                              InspectorFocusAnchor anchor);

}  // namespace vexelo
