#pragma once

// The settings row's texts for the runtime: its status chip and the installed node's line.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h"

namespace vexelo {

std::string browserAutomationStatusLabel(const BrowserAutomationRuntimeState& state);
bool browserAutomationChipActive(const std::optional<BrowserAutomationRuntimeDescriptor>& d);
// "Node 24.13.0 · 96.3 MB", or nothing without a descriptor or a size.
std::optional<std::string> browserAutomationNodeLine(
    const std::optional<BrowserAutomationRuntimeDescriptor>& descriptor,
    std::optional<std::int64_t> nodeSize);
// A byte count in decimal units, as file sizes are shown: "96.3 MB", "512 bytes".
std::string fileSizeText(std::int64_t bytes);

}  // namespace vexelo
