/*
 * Words the runtime's state, its chip and its node line for the settings. The functions are pure:
 * they depend only on their arguments.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeTexts.h"

#include <cstdio>

namespace vexelo {

std::string browserAutomationStatusLabel(const BrowserAutomationRuntimeState& state) {
    using Kind = BrowserAutomationRuntimeState::Kind;
    switch (state.kind) {
        case Kind::installed:
            return state.enabled ? "Enabled" : "Disabled";
        case Kind::updateRequired:
            return "Update required";
        case Kind::failed:
            return "Needs attention";
        case Kind::notInstalled:
            return "Not installed";
        case Kind::downloading:
            return "Installing";
    }
    return {};
}

// Follows the descriptor, not the state, so a runtime labelled "Update required" still has an
// active chip if it was left enabled.
bool browserAutomationChipActive(const std::optional<BrowserAutomationRuntimeDescriptor>& d) {
    return d && d->enabled;
}

std::string fileSizeText(std::int64_t bytes) {
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes);
    // Starts below the first unit because each division moves one up, and at least one always
    // happens here. So 118,400,000 becomes 118,400, then 118.4 with `unit` 1: "118.4 MB". The
    // limit of 4 stops at "PB", the last entry.
    int unit = -1;
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // Kilobytes whole, larger units with one decimal, as file sizes are usually shown.
    if (unit == 0)
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::optional<std::string> browserAutomationNodeLine(
    const std::optional<BrowserAutomationRuntimeDescriptor>& descriptor,
    std::optional<std::int64_t> nodeSize) {
    // Needs both values, so a descriptor without a known size gives no line rather than half of
    // one.
    if (!descriptor || !nodeSize) return std::nullopt;
    return "Node " + descriptor->version + " · " + fileSizeText(*nodeSize);
}

}  // namespace vexelo
