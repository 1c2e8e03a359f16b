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

// Where the private browser shows its window: on the display VexelMCP was started with, else on
// the one the running application published, else nowhere (headless). Without a display in its
// environment the browser would exit at once.
struct BrowserDisplay {
    // "NAME=value" entries the browser is started with.
    std::vector<std::string> environment;
    bool headless = false;
};
BrowserDisplay browserDisplay(const std::optional<std::string>& ownDisplay,
                              const std::optional<std::string>& applicationDisplay,
                              const std::optional<std::string>& applicationXAuthority);

std::vector<std::string> chromeLaunchArguments(const std::filesystem::path& sessionFolder,
                                               const std::string& launchURL, bool headless = false);

// The file inside the session folder the browser's standard error goes to: what it says as it
// fails to start is the reason the launch gives.
std::filesystem::path chromeErrorLogPath(const std::filesystem::path& sessionFolder);

void writeChromeOwnerFile(pid_t chromePID, const std::filesystem::path& sessionFolder);

struct DevToolsEndpoint {
    int port = 0;
    std::string path;
};
std::optional<DevToolsEndpoint> parseDevToolsActivePort(const std::string& text);
// Polls "DevToolsActivePort" until it names an endpoint; throws when the deadline passes or the
// browser (process `browser`) exits first (`running` tells), then with the last lines of its
// error log.
DevToolsEndpoint waitForDevToolsActivePort(const std::filesystem::path& sessionFolder,
                                           const std::function<bool()>& running,
                                           std::chrono::milliseconds timeout, pid_t browser);

bool isProcessAlive(pid_t pid);
// True only when the process runs the browser's real executable (Debian's wrapper script execs
// /usr/lib/chromium/chromium): a process id the system gave to another program is never signalled.
bool isGoogleChromeProcess(pid_t pid);
void terminateOwnedChromeProcess(pid_t pid);
// Ends a browser started in a process group of its own (`group` is its pid) with every helper
// process it started, and returns once none of them is left (SIGTERM, then SIGKILL after 2 s), so
// that nothing writes into its profile any more. `reap` collects the browser itself when it is
// this process's child (a zombie still counts as a member of the group).
void endBrowserProcessGroup(pid_t group, const std::function<void()>& reap);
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
