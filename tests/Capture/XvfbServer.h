#pragma once

// A private Xvfb for tests that need an X server, so that no other test's pointer or keys reach
// them, and a way to drive it with xdotool.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vexelo::test {

class XvfbServer {
public:
    static constexpr int width = 1280;
    static constexpr int height = 800;

    static bool isInstalled();
    // Starts Xvfb on a display number it picks itself; nothing when it does not come up.
    static std::unique_ptr<XvfbServer> start() { return start(width, height); }
    // The same with a screen of another size (the recording benchmark's 1080p and 4K).
    static std::unique_ptr<XvfbServer> start(int screenWidth, int screenHeight);
    // A server that ends when its last client leaves, where the others carry on: as a desktop's
    // bare server resets then, which a client connecting meanwhile waits out or fails in.
    static std::unique_ptr<XvfbServer> startEndingWithItsLastClient();
    ~XvfbServer();

    const std::string& display() const { return m_display; }
    pid_t pid() const { return m_pid; }
    // Runs `xdotool <arguments>` against this server and returns its exit status.
    int xdotool(const std::string& arguments) const;

private:
    static std::unique_ptr<XvfbServer> start(int screenWidth, int screenHeight,
                                             const char* lastClientOption);
    XvfbServer(pid_t pid, std::string display) : m_pid(pid), m_display(std::move(display)) {}
    pid_t m_pid;
    std::string m_display;
};

// One server for the whole program, started on first use and stopped at exit; nothing when Xvfb
// does not start. A case that uses it removes what it made (windows, root properties), so that
// the next case finds the screen empty.
XvfbServer* sharedXvfbServer();

// Creates the Qt core application the X stand-ins need, once per process.
void ensureQtCoreApplication();

// Runs the Qt event loop until `done` holds or `timeout` passes; answers `done()`.
bool pumpEventsUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace vexelo::test
