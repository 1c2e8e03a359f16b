#include "Vexelo/Editor/Inspector/InspectorRail.h"

#include <algorithm>

namespace vexelo {

std::vector<InspectorTab> availableInspectorTabs(
    const std::function<bool(InspectorTab)>& isAvailable) {
    std::vector<InspectorTab> tabs;
    for (InspectorTab tab : allInspectorTabs())
        if (!isAvailable || isAvailable(tab)) tabs.push_back(tab);
    return tabs;
}

std::optional<int> inspectorRailHoverTitleY(const std::vector<InspectorTab>& available,
                                            std::optional<InspectorTab> hovered) {
    if (!hovered) return std::nullopt;
    const auto found = std::find(available.begin(), available.end(), *hovered);
    if (found == available.end()) return std::nullopt;
    using M = InspectorRailMetrics;
    // Level with the button: one button and one spacing per row, the top padding, and 5 to
    // centre the title's line on the 36-point button.
    return int(found - available.begin()) * (M::buttonSize + M::buttonSpacing) + M::topPadding + 5;
}

std::optional<InspectorTab> inspectorRailHoverAfter(std::optional<InspectorTab> hovered,
                                                    InspectorTab tab, bool entered) {
    if (entered) return tab;
    if (hovered == tab) return std::nullopt;
    return hovered;
}

double inspectorTabButtonOpacity(bool selected, bool hovered) {
    if (selected) return 1.0;
    return hovered ? 0.82 : 0.54;
}

}  // namespace vexelo
