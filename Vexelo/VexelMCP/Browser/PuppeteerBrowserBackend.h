#pragma once

// The ten browser tools: one private browser session at a time, started with a throw-away profile
// and driven through the Node.js sidecar, which performs every page action.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Browser/BrowserAutomationRuntime.h"
#include "Vexelo/VexelMCP/Browser/SidecarRPCClient.h"
#include "Vexelo/VexelMCP/Messages/JSONValue.h"

namespace vexelo {

class PuppeteerBrowserBackend {
public:
    struct Options {
        std::filesystem::path home;
        std::filesystem::path resources;                      // holds the sidecar script
        std::vector<std::filesystem::path> chromeCandidates;  // empty: the installed browsers
    };

    explicit PuppeteerBrowserBackend(Options options);
    ~PuppeteerBrowserBackend();

    static bool isBrowserTool(const std::string& name);
    JSONValue callTool(const std::string& name, const JSONValue& arguments);
    // Exit clean-up: stops the sidecar and ends the recorded browser with its profile.
    void shutdown();

private:
    JSONValue launch(const JSONValue& arguments);
    JSONValue status();
    JSONValue pageAction(const char* method, const JSONValue& arguments, double timeoutSeconds);
    JSONValue close();
    SidecarRPCClient& activeSidecar();
    bool chromeRunning();
    void teardown();

    Options m_options;
    BrowserAutomationRuntimeResolver m_runtime;
    // The status is read beside the other tools, which start and end the session.
    std::mutex m_stateLock;
    std::optional<pid_t> m_chromePID;
    bool m_chromeReaped = false;
    std::optional<std::filesystem::path> m_profileDirectory;
    std::optional<Uuid> m_sessionID;
    std::mutex m_sidecarLock;  // the exit clean-up may run beside a tool call
    std::shared_ptr<SidecarRPCClient> m_sidecar;
};

// Absolute http or https with a host and no user or password part, at most 8,192 characters;
// throws MCPRuntimeError otherwise.
void validateNavigationURL(const std::string& text);

}  // namespace vexelo
