#pragma once

// The window helper's window system on X11: an application's windows are the window manager's
// clients (_NET_CLIENT_LIST) whose _NET_WM_PID is its process; sizes and positions are asked of
// the window manager with _NET_MOVERESIZE_WINDOW, raising and activation with _NET_ACTIVE_WINDOW
// and _NET_RESTACK_WINDOW; screens are the RandR monitors with _NET_WORKAREA as their free part.
// Without a window manager the windows are configured directly.
//
// Every frame is a window's client area (without decorations) in root coordinates, and moves
// place that area: a move asks for the frame's own corner (north-west gravity, the client area
// less the extents the window manager publishes), static gravity where it publishes none. One
// instance serves one thread.

#include <memory>
#include <string>

#include "Vexelo/WindowHelper/Service/WindowHelperSystem.h"

namespace vexelo {

class X11Connection;

class X11WindowHelperSystem final : public WindowHelperSystem {
public:
    // An unreachable display gives a system that is not trusted and finds no windows. An empty
    // name means $DISPLAY.
    static std::unique_ptr<X11WindowHelperSystem> open(const std::string& displayName = {});
    ~X11WindowHelperSystem() override;

    bool isProcessTrusted() override;
    void promptForTrust() override;
    std::optional<std::string> environmentValue(const std::string& name) override;
    std::optional<bool> isProcessTraced() override;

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
    WindowHelperDecorations decorations(WindowHelperElement window) override;
    std::int32_t setSize(WindowHelperElement window, WindowResizeSize size) override;
    std::int32_t setPosition(WindowHelperElement window, WindowHelperPoint origin) override;
    std::int32_t raise(WindowHelperElement window) override;

    std::optional<WindowHelperRunningApplication> runningApplication(std::int32_t pid) override;
    bool activateApplication(std::int32_t pid, bool allWindows) override;
    bool isApplicationActive(std::int32_t pid) override;
    bool isInFront(WindowHelperElement window) override;

    std::vector<WindowResizeScreenFrame> screens() override;
    void wait(double seconds) override;

    // The managed windows from the bottom of the stack to its top.
    std::vector<WindowHelperElement> stackingOrder();

private:
    explicit X11WindowHelperSystem(std::unique_ptr<X11Connection> x);

    bool connected() const;
    bool windowManagerSupports(const char* atomName);
    std::vector<std::uint32_t> rootWindows(const char* property);
    std::vector<WindowHelperElement> clientsOf(std::int32_t pid, const char* listProperty);
    std::optional<std::vector<std::uint32_t>> allowedActions(WindowHelperElement window);
    // The decorations' left and top widths, as the window manager publishes them.
    struct FrameExtents {
        std::int32_t left = 0;
        std::int32_t top = 0;
    };
    std::optional<FrameExtents> frameExtents(WindowHelperElement window);
    std::int32_t moveResize(WindowHelperElement window, std::optional<WindowHelperPoint> origin,
                            std::optional<WindowResizeSize> size);
    void sendToRoot(WindowHelperElement window, const char* message,
                    const std::uint32_t (&data)[5]);
    bool exists(WindowHelperElement window);

    std::unique_ptr<X11Connection> m_x;
};

}  // namespace vexelo
