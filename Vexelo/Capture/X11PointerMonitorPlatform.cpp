#include "Vexelo/Capture/X11PointerMonitorPlatform.h"

#include <algorithm>
#include <utility>

#include "Vexelo/Platform/X11/X11PointerState.h"
#include "Vexelo/Platform/X11/X11RawInputListener.h"

namespace vexelo {

namespace {

constexpr std::uint64_t bit(std::uint32_t type) {
    return std::uint64_t{1} << type;
}

constexpr std::uint64_t motionMask =
    bit(pointerEventMouseMoved) | bit(pointerEventLeftMouseDragged) |
    bit(pointerEventRightMouseDragged) | bit(pointerEventOtherMouseDragged);

// Names of the common cursor themes and of the X cursor font, with the CSS names toolkits use.
constexpr std::pair<std::string_view, SyntheticCursorKind> cursorNames[] = {
    {"left_ptr", SyntheticCursorKind::arrow},
    {"default", SyntheticCursorKind::arrow},
    {"arrow", SyntheticCursorKind::arrow},
    {"top_left_arrow", SyntheticCursorKind::arrow},
    {"xterm", SyntheticCursorKind::ibeam},
    {"text", SyntheticCursorKind::ibeam},
    {"ibeam", SyntheticCursorKind::ibeam},
    {"vertical-text", SyntheticCursorKind::ibeam},
    {"hand1", SyntheticCursorKind::pointingHand},
    {"hand2", SyntheticCursorKind::pointingHand},
    {"pointer", SyntheticCursorKind::pointingHand},
    {"pointing_hand", SyntheticCursorKind::pointingHand},
    {"sb_h_double_arrow", SyntheticCursorKind::resizeLeftRight},
    {"h_double_arrow", SyntheticCursorKind::resizeLeftRight},
    {"ew-resize", SyntheticCursorKind::resizeLeftRight},
    {"col-resize", SyntheticCursorKind::resizeLeftRight},
    {"size_hor", SyntheticCursorKind::resizeLeftRight},
    {"left_side", SyntheticCursorKind::resizeLeftRight},
    {"right_side", SyntheticCursorKind::resizeLeftRight},
    {"e-resize", SyntheticCursorKind::resizeLeftRight},
    {"w-resize", SyntheticCursorKind::resizeLeftRight},
    {"sb_v_double_arrow", SyntheticCursorKind::resizeUpDown},
    {"v_double_arrow", SyntheticCursorKind::resizeUpDown},
    {"ns-resize", SyntheticCursorKind::resizeUpDown},
    {"row-resize", SyntheticCursorKind::resizeUpDown},
    {"size_ver", SyntheticCursorKind::resizeUpDown},
    {"top_side", SyntheticCursorKind::resizeUpDown},
    {"bottom_side", SyntheticCursorKind::resizeUpDown},
    {"n-resize", SyntheticCursorKind::resizeUpDown},
    {"s-resize", SyntheticCursorKind::resizeUpDown},
    {"nwse-resize", SyntheticCursorKind::resizeDiagonalNWSE},
    {"size_fdiag", SyntheticCursorKind::resizeDiagonalNWSE},
    {"bd_double_arrow", SyntheticCursorKind::resizeDiagonalNWSE},
    {"top_left_corner", SyntheticCursorKind::resizeDiagonalNWSE},
    {"bottom_right_corner", SyntheticCursorKind::resizeDiagonalNWSE},
    {"nw-resize", SyntheticCursorKind::resizeDiagonalNWSE},
    {"se-resize", SyntheticCursorKind::resizeDiagonalNWSE},
    {"nesw-resize", SyntheticCursorKind::resizeDiagonalNESW},
    {"size_bdiag", SyntheticCursorKind::resizeDiagonalNESW},
    {"fd_double_arrow", SyntheticCursorKind::resizeDiagonalNESW},
    {"top_right_corner", SyntheticCursorKind::resizeDiagonalNESW},
    {"bottom_left_corner", SyntheticCursorKind::resizeDiagonalNESW},
    {"ne-resize", SyntheticCursorKind::resizeDiagonalNESW},
    {"sw-resize", SyntheticCursorKind::resizeDiagonalNESW},
    {"openhand", SyntheticCursorKind::openHand},
    {"grab", SyntheticCursorKind::openHand},
    {"closedhand", SyntheticCursorKind::closedHand},
    {"grabbing", SyntheticCursorKind::closedHand},
    {"dnd-move", SyntheticCursorKind::closedHand},
    {"crosshair", SyntheticCursorKind::crosshair},
    {"cross", SyntheticCursorKind::crosshair},
    {"tcross", SyntheticCursorKind::crosshair},
};

}  // namespace

X11PointerMonitorPlatform::X11PointerMonitorPlatform(std::string displayName)
    : m_displayName(std::move(displayName)) {}

X11PointerMonitorPlatform::~X11PointerMonitorPlatform() = default;

SyntheticCursorKind X11PointerMonitorPlatform::cursorKindForName(std::string_view name) {
    for (const auto& [known, kind] : cursorNames)
        if (known == name) return kind;
    return SyntheticCursorKind::arrow;
}

std::optional<PointerMonitorPlatform::MonitorToken> X11PointerMonitorPlatform::addGlobalMonitor(
    std::uint64_t eventMask, std::function<void()> handler) {
    if (!m_listener) {
        X11RawInputListener::Handlers handlers;
        handlers.button = [this](const X11ButtonInput& input) { handleButton(input); };
        handlers.motion = [this] { deliver(motionMask); };
        m_listener =
            X11RawInputListener::open(X11RawInputListener::buttons | X11RawInputListener::motion,
                                      std::move(handlers), m_displayName);
        if (!m_listener) return std::nullopt;
        m_listener->setEnabled(true);
    }
    const MonitorToken token = m_nextToken++;
    m_monitors.push_back(
        {token, eventMask, std::make_shared<std::function<void()>>(std::move(handler))});
    return token;
}

void X11PointerMonitorPlatform::removeMonitor(MonitorToken token) {
    std::erase_if(m_monitors, [&](const Monitor& m) { return m.token == token; });
    // The raw event stream is not free: close it with the last monitor.
    if (m_monitors.empty()) m_listener.reset();
}

void X11PointerMonitorPlatform::handleButton(const X11ButtonInput& input) {
    // Only the left and right buttons; the wheel and other buttons are no clicks.
    if (input.button == 1)
        deliver(bit(input.isPress ? pointerEventLeftMouseDown : pointerEventLeftMouseUp));
    else if (input.button == 3)
        deliver(bit(input.isPress ? pointerEventRightMouseDown : pointerEventRightMouseUp));
}

void X11PointerMonitorPlatform::deliver(std::uint64_t eventMask) {
    const auto monitors = m_monitors;  // a handler may remove monitors
    for (const auto& monitor : monitors)
        if (monitor.mask & eventMask) (*monitor.handler)();
}

X11PointerState* X11PointerMonitorPlatform::pointerState() {
    if (!m_pointerState) m_pointerState = X11PointerState::open(m_displayName);
    return m_pointerState.get();
}

CanvasPoint X11PointerMonitorPlatform::mouseLocation() {
    if (auto* state = pointerState()) {
        if (const auto location = state->location())
            m_lastLocation = CanvasPoint{static_cast<double>(location->x),
                                         static_cast<double>(location->screenHeight - location->y)};
    }
    return m_lastLocation;
}

SyntheticCursorKind X11PointerMonitorPlatform::currentSystemCursorKind() {
    auto* state = pointerState();
    const auto name = state ? state->cursorName() : std::nullopt;
    return name ? cursorKindForName(*name) : SyntheticCursorKind::arrow;
}

}  // namespace vexelo
