/*
 * Builds the string keys that match a timeline selection to its inspector card or row, and works
 * out the clamped scroll offset that brings it into view.
 */
#include "Vexelo/Editor/Inspector/InspectorFocus.h"

#include <algorithm>
#include <variant>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

std::string inspectorFocusKey(const TimelineSelectionItem& item) {
    std::string key(item.caseName());
    key += ':';
    std::visit(
        [&](const auto& carried) {
            using Carried = std::decay_t<decltype(carried.value)>;
            // The branch is picked at compile time by the carried type; types other than these two
            // must have a rawValue.
            if constexpr (std::is_same_v<Carried, Uuid>)
                key += carried.value.uuidString();
            else if constexpr (std::is_same_v<Carried, TimelineGapSelection>)
                key += carried.value.id();
            else
                key += rawValue(carried.value);
        },
        item.value);
    return key;
}

std::string inspectorKeyframeFocusKey(const Uuid& keyframe) {
    return "zoomCameraKeyframe:" + keyframe.uuidString();
}

int inspectorFocusScrollValue(int cardTop, int cardHeight, int viewportHeight, int maximum,
                              InspectorFocusAnchor anchor) {
    // Centring a card at 500, 100 high, in a viewport of 300 gives 500 + 50 - 150 = 400.
    const int wanted = anchor == InspectorFocusAnchor::top
                           ? cardTop
                           : cardTop + cardHeight / 2 - viewportHeight / 2;
    // A negative maximum counts as 0, since std::clamp needs its bounds in order.
    return std::clamp(wanted, 0, std::max(0, maximum));
}

}  // namespace vexelo
