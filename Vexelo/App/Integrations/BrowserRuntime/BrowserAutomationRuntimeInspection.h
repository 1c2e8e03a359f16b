#pragma once

// The runtime's files as the manager reads and changes them, away from the main thread: what
// the descriptor says is installed, writing it, and removing what an install made. Removal and
// update delete only a folder "runtime-*" directly inside the "BrowserAutomation" folder,
// whatever a hand-edited descriptor names.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h"

namespace vexelo {

struct BrowserAutomationRuntimeInspection {
    BrowserAutomationRuntimeState state;
    std::optional<BrowserAutomationRuntimeDescriptor> descriptor;
    // Of the descriptor's node.
    std::optional<std::int64_t> nodeSize;
};

// Reads the descriptor under `home` (creating the agent API folder): no file, another processor
// or a node that is not an executable regular file is no installation; another version or
// contract asks for an update. A file that cannot be read or decoded is a failure, left in place.
BrowserAutomationRuntimeInspection inspectBrowserAutomationRuntime(
    const std::filesystem::path& home, const std::string& architecture,
    const std::string& currentVersion = pinnedBrowserAutomationNodeVersion);

// Creates the runtime folder's parents and replaces the descriptor atomically. Throws the file or
// encoding error.
void writeBrowserAutomationDescriptor(const std::filesystem::path& home,
                                      const BrowserAutomationRuntimeDescriptor& descriptor);

// Whether `folder` is one an install made: a real folder (no link) "runtime-*" directly inside
// the "BrowserAutomation" folder under `home`.
bool isInstalledRuntimeFolder(const std::filesystem::path& home,
                              const std::filesystem::path& folder);

// Deletes the descriptor file and, when `nodePath` lies in a folder an install made, that
// folder. Throws the file error of the first deletion that fails.
void removeBrowserAutomationRuntime(const std::filesystem::path& home,
                                    const std::optional<std::string>& nodePath);

// The size of the file at `path`; nothing when it cannot be read.
std::optional<std::int64_t> fileSize(const std::filesystem::path& path);

}  // namespace vexelo
