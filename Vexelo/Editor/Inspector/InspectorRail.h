#pragma once

// The rules of the inspector's tab rail: which buttons it shows, where the floating title of the
// hovered one sits, how the hover follows the pointer across buttons and how bright each button
// is. The rail view only draws what these say.

#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Session/InspectorTab.h"

namespace vexelo {

struct InspectorRailMetrics {
    static constexpr int railWidth = 48;
    static constexpr int buttonSize = 36;
    static constexpr int buttonSpacing = 12;
    static constexpr int topPadding = 4;
    // The selected tab's shape reaches towards the panel.
    static constexpr int selectedShapeWidth = 52;
    static constexpr int selectedShapeHeight = 42;
    static constexpr int selectedShapeShift = 8;
    static constexpr int selectedShapeRadius = 12;
    static constexpr int unselectedShapeSize = 38;
    static constexpr int unselectedShapeRadius = 10;
    // The icon moves this far towards the panel while its tab is selected.
    static constexpr int selectedIconShift = 4;
    // The hovered tab's title, just left of the rail.
    static constexpr int hoverTitleFrameWidth = 120;
    static constexpr int hoverTitleOffsetX = -42;
    static constexpr int hoverTitleHorizontalPadding = 8;
    static constexpr int hoverTitleVerticalPadding = 4;
    static constexpr int hoverTitleRadius = 7;
};

// The rail's buttons, in rail order.
std::vector<InspectorTab> availableInspectorTabs(
    const std::function<bool(InspectorTab)>& isAvailable);

// The top of the hovered tab's title, from the rail's top, when that tab has a button.
std::optional<int> inspectorRailHoverTitleY(const std::vector<InspectorTab>& available,
                                            std::optional<InspectorTab> hovered);

// The hover after the pointer enters or leaves `tab`'s button: a leave clears it only while it
// still names that tab, whatever order the two notifications of a quick move come in.
std::optional<InspectorTab> inspectorRailHoverAfter(std::optional<InspectorTab> hovered,
                                                    InspectorTab tab, bool entered);

// 1 selected, 0.82 hovered, 0.54 otherwise.
double inspectorTabButtonOpacity(bool selected, bool hovered);

}  // namespace vexelo
