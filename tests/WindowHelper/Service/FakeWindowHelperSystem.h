#pragma once

// A window system in memory for the helper's tests: windows with frames, titles and states that
// take the sizes and positions they are given (within their own limits), an element tree for
// the point lookup, applications with activation, screens, and a record of every call and wait.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/WindowHelper/Service/WindowHelperSystem.h"

namespace vexelo::test {

struct FakeWindow {
    std::int32_t pid = 0;
    std::optional<std::string> title;
    WindowResizeRect frame;
    std::optional<bool> minimized;
    bool frameReadable = true;
    // Reads of the frame that fail from the n-th one on (1 = the first), as a window that went.
    std::optional<int> frameFailsFromRead;
    bool isWindow = true;
    std::optional<WindowHelperElement> parent;
    WindowHelperSettable sizeSettable{windowHelperResult::success, true};
    WindowHelperSettable positionSettable{windowHelperResult::success, true};
    // The size the window settles at for a requested one; by default the request.
    std::function<WindowResizeSize(WindowResizeSize)> settle;
    // Results of the size settings in turn; success once they run out.
    std::vector<std::int32_t> setSizeResults;
    // What the window manager's title bar and borders add around the client area.
    WindowHelperDecorations decorations;
    // Where a position setting really lands, off by this much.
    WindowHelperPoint positionError;
    std::int32_t raiseResult = windowHelperResult::success;
    // Whether a raise leaves it shown on top; one that another window keeps covered does not.
    bool raisesToFront = true;
    WindowHelperSizeHints sizeHints;
    int frameReads = 0;
};

class FakeWindowHelperSystem : public WindowHelperSystem {
public:
    bool trusted = true;
    int prompts = 0;
    std::map<std::string, std::string> environment;
    std::optional<bool> traced = false;

    std::map<WindowHelperElement, FakeWindow> windows;
    // Listing order per application; by default every window of the pid in number order.
    std::map<std::int32_t, std::vector<WindowHelperElement>> listed;
    std::map<std::int32_t, WindowHelperElement> focused;
    std::map<std::int32_t, WindowHelperElement> main;
    // The window server's bounds per number; by default the frame of that window.
    std::map<std::uint32_t, std::optional<WindowResizeRect>> serverBounds;
    // The answer of the point lookup; by default the topmost window under the point.
    std::optional<WindowHelperElementAtPosition> hit;

    std::map<std::int32_t, WindowHelperRunningApplication> applications;
    bool activationSucceeds = true;
    // Whether the activated application reports itself active afterwards.
    bool becomesActive = true;
    std::optional<std::int32_t> activePid;
    // The window a raise left on top.
    std::optional<WindowHelperElement> frontWindow;

    std::vector<WindowResizeScreenFrame> screenList;

    // What happened, in order: "setSize 1280x720", "setPosition 10,20", "raise 7",
    // "activate 42 all", "wait 0.08".
    std::vector<std::string> calls;
    std::vector<double> waits;

    WindowHelperElement addWindow(WindowHelperElement id, FakeWindow window);
    int count(std::string_view prefix) const;

    bool isProcessTrusted() override { return trusted; }
    void promptForTrust() override { ++prompts; }
    std::optional<std::string> environmentValue(const std::string& name) override;
    std::optional<bool> isProcessTraced() override { return traced; }

    std::vector<WindowHelperElement> applicationWindows(std::int32_t pid) override;
    std::optional<WindowHelperElement> focusedWindow(std::int32_t pid) override;
    std::optional<WindowHelperElement> mainWindow(std::int32_t pid) override;

    std::optional<WindowResizeRect> windowServerBounds(std::uint32_t windowID) override;
    WindowHelperElementAtPosition elementAtPosition(WindowHelperPoint point) override;
    bool isWindow(WindowHelperElement element) override;
    std::optional<WindowHelperElement> parent(WindowHelperElement element) override;
    std::optional<std::int32_t> processIdentifier(WindowHelperElement element) override;

    std::optional<bool> isMinimized(WindowHelperElement window) override;
    std::optional<std::string> title(WindowHelperElement window) override;
    std::optional<WindowResizeRect> frame(WindowHelperElement window) override;
    WindowHelperSettable isSettable(WindowHelperElement window,
                                    WindowHelperAttribute attribute) override;
    WindowHelperSizeHints sizeHints(WindowHelperElement window) override;
    WindowHelperDecorations decorations(WindowHelperElement window) override {
        const auto found = windows.find(window);
        return found == windows.end() ? WindowHelperDecorations{} : found->second.decorations;
    }
    std::int32_t setSize(WindowHelperElement window, WindowResizeSize size) override;
    std::int32_t setPosition(WindowHelperElement window, WindowHelperPoint origin) override;
    std::int32_t raise(WindowHelperElement window) override;

    std::optional<WindowHelperRunningApplication> runningApplication(std::int32_t pid) override;
    bool activateApplication(std::int32_t pid, bool allWindows) override;
    bool isApplicationActive(std::int32_t pid) override;
    bool isInFront(WindowHelperElement window) override { return frontWindow == window; }

    std::vector<WindowResizeScreenFrame> screens() override { return screenList; }
    void wait(double seconds) override;
};

}  // namespace vexelo::test
