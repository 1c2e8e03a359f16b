#pragma once

// What the window helper needs of the window system, in its own terms: an application's windows,
// one window's title, state and frame, setting its size and position, raising it, activating its
// application, the screens, and the facts the trust check reads about this process. The X11
// implementation speaks EWMH to the window manager; the tests use one in memory. Geometry is in
// global points with the origin at the top-left corner of the primary screen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"
#include "Vexelo/WindowHelper/Service/WindowResizeScreenFrame.h"

namespace vexelo {

// Result codes of the window system's calls; the application receives them as "axErrorCode".
namespace windowHelperResult {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t failure = -25200;
inline constexpr std::int32_t illegalArgument = -25201;
inline constexpr std::int32_t invalidElement = -25202;
inline constexpr std::int32_t cannotComplete = -25204;
inline constexpr std::int32_t attributeUnsupported = -25205;
}  // namespace windowHelperResult

// A window or a part of one, by the window system's number for it.
using WindowHelperElement = std::uint32_t;

enum class WindowHelperAttribute { size, position };

struct WindowHelperSettable {
    std::int32_t result = windowHelperResult::success;
    bool settable = false;
};

struct WindowHelperElementAtPosition {
    std::int32_t result = windowHelperResult::success;
    std::optional<WindowHelperElement> element;
};

// The sizes a window takes, as it states them: its least and greatest size, and the steps it
// grows in from a base size (a terminal's character cells). Nothing stated, any size.
struct WindowHelperSizeHints {
    std::optional<WindowResizeSize> minimum;
    std::optional<WindowResizeSize> maximum;
    WindowResizeSize base{0, 0};
    WindowResizeSize step{1, 1};
};

// The size nearest `size` on the window's steps, each side on its own. Its least and greatest
// size stay the window's to keep: a size beyond them is a miss the caller is told of.
WindowResizeSize windowHelperAllowedSize(const WindowHelperSizeHints& hints, WindowResizeSize size);
// The largest size on the window's steps that `size` holds, each side on its own; its least and
// greatest size stay the window's as above.
WindowResizeSize windowHelperAllowedSizeWithin(const WindowHelperSizeHints& hints,
                                               WindowResizeSize size);

// The widths the window manager's decorations (title bar, borders) add around a client area.
struct WindowHelperDecorations {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

struct WindowHelperRunningApplication {
    std::string bundleIdentifier;
    std::string localizedName;
};

class WindowHelperSystem {
public:
    virtual ~WindowHelperSystem();

    // Whether this process may read and move other applications' windows.
    virtual bool isProcessTrusted() = 0;
    // Asks the system to tell the user that trust is missing.
    virtual void promptForTrust() = 0;
    virtual std::optional<std::string> environmentValue(const std::string& name) = 0;
    // Whether a debugger traces this process; nothing when the process's state cannot be read.
    virtual std::optional<bool> isProcessTraced() = 0;

    // The application's windows in the order it lists them.
    virtual std::vector<WindowHelperElement> applicationWindows(std::int32_t pid) = 0;
    virtual std::optional<WindowHelperElement> focusedWindow(std::int32_t pid) = 0;
    virtual std::optional<WindowHelperElement> mainWindow(std::int32_t pid) = 0;

    // Any window of the session by its number, as the window server places it.
    virtual std::optional<WindowResizeRect> windowServerBounds(std::uint32_t windowID) = 0;
    // The innermost element shown at a point.
    virtual WindowHelperElementAtPosition elementAtPosition(WindowHelperPoint point) = 0;
    virtual bool isWindow(WindowHelperElement element) = 0;
    virtual std::optional<WindowHelperElement> parent(WindowHelperElement element) = 0;
    virtual std::optional<std::int32_t> processIdentifier(WindowHelperElement element) = 0;

    // Nothing where the window lacks the value or cannot be read.
    virtual std::optional<bool> isMinimized(WindowHelperElement window) = 0;
    virtual std::optional<std::string> title(WindowHelperElement window) = 0;
    virtual std::optional<WindowResizeRect> frame(WindowHelperElement window) = 0;
    virtual WindowHelperSettable isSettable(WindowHelperElement window,
                                            WindowHelperAttribute attribute) = 0;
    virtual WindowHelperSizeHints sizeHints(WindowHelperElement window) = 0;
    // None where the window system does not say.
    virtual WindowHelperDecorations decorations(WindowHelperElement) { return {}; }
    // Both answer a result code; a success means the request was made, not that it took.
    virtual std::int32_t setSize(WindowHelperElement window, WindowResizeSize size) = 0;
    virtual std::int32_t setPosition(WindowHelperElement window, WindowHelperPoint origin) = 0;
    virtual std::int32_t raise(WindowHelperElement window) = 0;

    virtual std::optional<WindowHelperRunningApplication> runningApplication(std::int32_t pid) = 0;
    // With `allWindows`, every window of the application comes forward, not only its front one.
    // False when the activation could not be asked for.
    virtual bool activateApplication(std::int32_t pid, bool allWindows) = 0;
    virtual bool isApplicationActive(std::int32_t pid) = 0;
    // Whether the window is shown with no other window over it: raised and mapped, whether or
    // not it took the input focus (a window may decline it).
    virtual bool isInFront(WindowHelperElement window) = 0;

    // In the system's order, the primary screen first.
    virtual std::vector<WindowResizeScreenFrame> screens() = 0;

    // Blocks the calling thread; fixed waits give the window manager time to act.
    virtual void wait(double seconds) = 0;
};

// Whether a size or a point can be handed to the window system at all: finite, and within the
// range of its whole-point coordinates.
bool windowHelperSizeValueFits(WindowResizeSize size);
bool windowHelperPointValueFits(WindowHelperPoint point);

}  // namespace vexelo
