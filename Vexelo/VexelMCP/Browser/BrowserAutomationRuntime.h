#pragma once

// Whether browser automation can run, and with which program: the Node.js runtime the
// application's integrations recorded in "browser-automation.json", and the sidecar script that
// ships with the application. Nothing is cached: every call reads the record again.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

class BrowserAutomationRuntimeResolver {
public:
    struct Descriptor {
        std::string version;
        double protocolVersion = 0;
        std::string architecture;
        std::string nodePath;
        bool enabled = false;
        // The installed node's SHA-256: a node that differs from it is never run.
        std::string nodeSHA256;
    };

    struct Launch {
        std::filesystem::path executable;
        std::vector<std::string> arguments;  // the sidecar script's path
    };

    struct Summary {
        bool installed = false;
        bool enabled = false;
        std::optional<std::string> runtimeVersion;
        std::optional<std::string> reason;
    };

    // `home` finds the record (the agent folder under it); `resources` is the application's
    // resources folder holding the sidecar script.
    BrowserAutomationRuntimeResolver(std::filesystem::path home, std::filesystem::path resources);

    std::filesystem::path descriptorPath() const;
    Descriptor loadDescriptor() const;
    Launch resolveLaunch() const;
    Summary runtimeStatus() const;
    std::optional<std::filesystem::path> sidecarScriptPath() const;

    // The resources folder beside the running program: <prefix>/share/vexelo for <prefix>/bin.
    static std::filesystem::path installedResourcesDirectory();

private:
    std::filesystem::path m_home;
    std::filesystem::path m_resources;
};

// The SHA-256 of a file's contents in lowercase hexadecimal, read in chunks. Throws
// MCPRuntimeError when the file cannot be read.
std::string fileSHA256Hex(const std::filesystem::path& file);

// Refuses to run a file that another user could have changed: it must exist, belong to this
// user or to the system, and be writable by its owner only (the folder holding it too).
// Throws MCPRuntimeError with the reason.
void checkTrustedRuntimeFile(const std::filesystem::path& file);

}  // namespace vexelo
