#pragma once

// The cursor tracker's platform on X11: global monitors from XInput2 raw events, the pointer
// location flipped into bottom-left screen points (the X screen stands for the first screen),
// and the pointer shape from the XFixes name of the current pointer image.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Capture/PointerMonitorPlatform.h"

namespace vexelo {

class X11RawInputListener;
class X11PointerState;
struct X11ButtonInput;

class X11PointerMonitorPlatform final : public PointerMonitorPlatform {
public:
    // An empty name means $DISPLAY.
    explicit X11PointerMonitorPlatform(std::string displayName = {});
    ~X11PointerMonitorPlatform() override;

    // Nothing when the display is out of reach or lacks XInput 2.2.
    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t eventMask,
                                                 std::function<void()> handler) override;
    void removeMonitor(MonitorToken token) override;
    // The last location read when the server does not answer.
    CanvasPoint mouseLocation() override;
    SyntheticCursorKind currentSystemCursorKind() override;

    // The shape a cursor theme's image name stands for; arrow for names it does not know.
    static SyntheticCursorKind cursorKindForName(std::string_view name);

private:
    struct Monitor {
        MonitorToken token;
        std::uint64_t mask;
        std::shared_ptr<std::function<void()>> handler;
    };

    void deliver(std::uint64_t eventMask);
    void handleButton(const X11ButtonInput& input);
    X11PointerState* pointerState();

    std::string m_displayName;
    std::unique_ptr<X11RawInputListener> m_listener;
    std::unique_ptr<X11PointerState> m_pointerState;
    std::vector<Monitor> m_monitors;
    MonitorToken m_nextToken = 1;
    CanvasPoint m_lastLocation;
};

}  // namespace vexelo
