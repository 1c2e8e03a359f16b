#pragma once

// The private browser processes VexelMCP starts: finding the browser, the per-session profile
// folders with their owner files, the launch arguments, waiting for the DevTools endpoint, ending
// a browser safely, cleaning up what servers that died left behind, and the process-wide record
// of the current browser that the exit path releases.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexelo {

// Chromium or Google Chrome, as Debian and Google install them; none when neither is there.
std::optional<std::filesystem::path> findChromeExecutable(
    const std::vector<std::filesystem::path>& candidates = {});

// <home>/.cache/Vexelo/VexelChromeSessions: private to the user (0700, checked) rather than a
// fixed name in the shared temporary folder. Created here; throws MCPRuntimeError when the folder
// exists but is not the user's alone.
std::filesystem::path chromeSessionsRoot(const std::filesystem::path& home);

std::vector<std::string> chromeLaunchArguments(const std::filesystem::path& sessionFolder,
                                               const std::string& launchURL);

void writeChromeOwnerFile(pid_t chromePID, const std::filesystem::path& sessionFolder);

struct DevToolsEndpoint {
    int port = 0;
    std::string path;
};
std::optional<DevToolsEndpoint> parseDevToolsActivePort(const std::string& text);
// Polls "DevToolsActivePort" until it names an endpoint; throws when the deadline passes or the
// browser exits first (`running` tells).
DevToolsEndpoint waitForDevToolsActivePort(const std::filesystem::path& sessionFolder,
                                           const std::function<bool()>& running,
                                           std::chrono::milliseconds timeout);

bool isProcessAlive(pid_t pid);
// True only when the process runs the browser's real executable (Debian's wrapper script execs
// /usr/lib/chromium/chromium): a process id the system gave to another program is never signalled.
bool isGoogleChromeProcess(pid_t pid);
void terminateOwnedChromeProcess(pid_t pid);
void cleanupStaleChromeSessions(const std::filesystem::path& home);

class OwnedChromeRegistry {
public:
    static OwnedChromeRegistry& shared();

    void record(pid_t chromePID, const std::filesystem::path& profile);
    void clear();
    // Ends the recorded browser and deletes its profile folder; the record is emptied first.
    void releaseOwnedChrome();

private:
    std::mutex m_lock;
    std::optional<pid_t> m_chromePID;
    std::optional<std::filesystem::path> m_profile;
};

}  // namespace vexelo
