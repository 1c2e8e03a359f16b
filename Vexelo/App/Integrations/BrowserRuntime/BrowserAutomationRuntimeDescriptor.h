#pragma once

// "browser-automation.json": which Node.js runtime the application installed, for which
// processor, where its `node` is, that file's SHA-256, and whether agents may use it. The MCP
// server reads the same file before it starts the browser sidecar.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/Date.h"

namespace vexelo {

// The runtime this build installs, and the version of the file's contract.
inline constexpr const char* pinnedBrowserAutomationNodeVersion = "24.13.0";
inline constexpr std::int64_t browserAutomationProtocolVersion = 1;

struct BrowserAutomationRuntimeDescriptor {
    std::string version;
    std::int64_t protocolVersion = 0;
    std::string architecture;
    std::string nodePath;
    bool enabled = false;
    Date installedAt;
    // Of the file at `nodePath`, 64 lowercase hexadecimal digits: the MCP server runs only that
    // file.
    std::string nodeSHA256;

    bool operator==(const BrowserAutomationRuntimeDescriptor&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserAutomationRuntimeDescriptor fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
};

// Pretty-printed with sorted keys; dates as seconds since 2001.
std::string browserAutomationDescriptorText(const BrowserAutomationRuntimeDescriptor& descriptor);
// Every key required with its JSON type; others ignored. Throws DecodingError.
BrowserAutomationRuntimeDescriptor decodeBrowserAutomationDescriptor(std::string_view text);

// The agent API folder under `home`, and the file and the runtime folder in it.
std::filesystem::path browserAutomationDescriptorPath(const std::filesystem::path& home);
std::filesystem::path browserAutomationDirectory(const std::filesystem::path& home);

}  // namespace vexelo
