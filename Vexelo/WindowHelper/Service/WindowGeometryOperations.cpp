// Setting a window's size and position until it is within 2 points of the request or the
// attempts are used up, reading it back after a fixed wait each time.

#include <algorithm>
#include <cmath>

#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

namespace {

// Two routes change a window. resizeToSize sets a size and, where the window can be moved, centres
// it before and after; applyExactFrame sets size and origin together and requires both to be
// settable. Both follow a setting with a wait and a fresh read, because the window may settle on
// something other than what was asked. A refused size setting throws, but running out of attempts
// does not, so a normal return is no proof that the target was reached.
constexpr int sizeSettings = 4;
constexpr int positionSettings = 3;
// With three position settings in a pass, an exact frame takes at most 4 size and 12 position
// settings.
constexpr int exactFramePasses = 4;

bool withinTolerance(double a, double b) {
    return std::fabs(a - b) <= WindowResizeHelperService::tolerance;
}

// A frame that could not be read counts as not reached, so the caller tries again.
bool originReached(const std::optional<WindowResizeRect>& frame, WindowHelperPoint target) {
    return frame && withinTolerance(frame->x, target.x) && withinTolerance(frame->y, target.y);
}

bool sizeReached(const WindowResizeRect& frame, WindowResizeSize size) {
    return withinTolerance(frame.width, size.width) && withinTolerance(frame.height, size.height);
}

// originReached must come first: it is false for a missing frame, and that keeps the dereference
// after it from running.
bool frameReached(const std::optional<WindowResizeRect>& frame, const WindowResizeRect& target) {
    return originReached(frame, {target.x, target.y}) &&
           sizeReached(*frame, {target.width, target.height});
}

std::string_view settableText(bool settable) {
    return settable ? "true" : "false";
}

std::string numbered(std::string_view name, long long value) {
    return std::string(name) + std::to_string(value);
}

}  // namespace

// Empty when no screen is chosen for the frame; callers then do without screen limits.
std::optional<WindowResizeScreenFrame> WindowResizeHelperService::screen(
    const WindowResizeRect& windowFrame) {
    const std::vector<WindowResizeScreenFrame> screens = m_system.screens();
    const auto index = WindowResizeScreenFrame::bestScreenIndex(screens, windowFrame);
    if (!index) return std::nullopt;
    return screens[*index];
}

// The part of the screen that the window's content may fill. With a visible area of 1920x1055 at y
// 25 and a title bar of 30, it is 1920x1025 at y 55. Decorations larger than the screen still
// leave a size of 1, not zero or less.
std::optional<WindowResizeRect> WindowResizeHelperService::clientRoom(
    const WindowResizeRect& windowFrame, const WindowHelperDecorations& decorations) {
    const auto found = screen(windowFrame);
    if (!found) return std::nullopt;
    // The title bar and borders must stay on the screen too.
    const WindowResizeRect& visible = found->visibleFrame;
    return WindowResizeRect{visible.x + decorations.left, visible.y + decorations.top,
                            std::max(1.0, visible.width - decorations.left - decorations.right),
                            std::max(1.0, visible.height - decorations.top - decorations.bottom)};
}

// With no screen found, the preset is worked out from an empty room.
WindowResizeSize WindowResizeHelperService::presetSize(WindowResizePreset preset,
                                                       const WindowResizeRect& windowFrame,
                                                       const WindowHelperDecorations& decorations) {
    return windowResizePresetSize(preset, clientRoom(windowFrame, decorations));
}

// Without a screen the answer is the window's present origin, so the move that follows leaves it
// where it is.
WindowHelperPoint WindowResizeHelperService::centeredOrigin(
    WindowResizeSize size, const WindowResizeRect& windowFrame,
    const WindowHelperDecorations& decorations) {
    const auto room = clientRoom(windowFrame, decorations);
    if (!room) return {windowFrame.x, windowFrame.y};
    return WindowResizeScreenFrame::centeredOrigin(size, *room);
}

// Tries up to three times and reports nothing to the caller. What setPosition returns is not
// looked at; the frame read back decides.
void WindowResizeHelperService::moveWithVerification(WindowHelperElement window,
                                                     std::string_view stage, std::string_view title,
                                                     bool traced, WindowHelperPoint target) {
    // An origin that cannot be passed on as a value is dropped quietly, leaving the window in
    // place.
    if (!windowHelperPointValueFits(target)) return;
    for (int attempt = 1; attempt <= positionSettings; ++attempt) {
        m_system.setPosition(window, target);
        m_system.wait(positionSettleWait);
        const auto frame = windowFrame(window);
        if (traced)
            trace(true, debugText(std::string(stage) + "-attempt-" + std::to_string(attempt),
                                  {"window=" + std::string(title),
                                   "requestedOrigin=" + pointDescription(target),
                                   "appliedFrame=" + (frame ? rectDescription(*frame) : "nil")}));
        if (originReached(frame, target)) return;
    }
}

// Both checks that can refuse the request outright run before the window is touched. The
// currentFrame passed in is a fallback, replaced whenever a fresh frame can be read.
void WindowResizeHelperService::resizeToSize(WindowHelperElement window, std::string_view title,
                                             bool traced, WindowResizeSize size,
                                             WindowResizeRect currentFrame) {
    const WindowHelperSettable sizeSettable =
        m_system.isSettable(window, WindowHelperAttribute::size);
    if (sizeSettable.result != windowHelperResult::success || !sizeSettable.settable) {
        const std::string debug = debugText(
            "size-settable", {numbered("result=", sizeSettable.result),
                              "settable=" + std::string(settableText(sizeSettable.settable))});
        logger().error("Window is not resizable. {}", debug);
        throw WindowResizeHelperError(WindowResizeHelperError::WindowNotResizable{debug});
    }
    if (!windowHelperSizeValueFits(size)) {
        const std::string debug = debugText("size-value", {"requested=" + sizeDescription(size)});
        logger().error("Failed creating AX size value. {}", debug);
        throw WindowResizeHelperError(
            WindowResizeHelperError::ResizeFailed{windowHelperResult::illegalArgument, debug});
    }
    if (const auto frame = windowFrame(window)) currentFrame = *frame;
    const WindowHelperDecorations decorations = m_system.decorations(window);
    const WindowHelperSettable positionSettable =
        m_system.isSettable(window, WindowHelperAttribute::position);
    // A window that cannot be moved is still resized, merely without centring; applyExactFrame
    // refuses it instead.
    const bool movable =
        positionSettable.result == windowHelperResult::success && positionSettable.settable;
    if (movable) {
        // Centred for the requested size before resizing, so that a growing window has room on the
        // screen and is less likely to be held back by its edge.
        moveWithVerification(window, "pre-center", title, traced,
                             centeredOrigin(size, currentFrame, decorations));
        if (const auto frame = windowFrame(window)) currentFrame = *frame;
    }

    // Logs and builds the error but leaves the throw to the caller, with the number of the attempt
    // that was refused.
    const auto failedSetting = [&](int attempt, std::int32_t result) {
        const std::string debug =
            debugText("resize-call", {numbered("attempt=", attempt), numbered("result=", result),
                                      "requested=" + sizeDescription(size)});
        logger().error("Resize call failed. {}", debug);
        return WindowResizeHelperError(WindowResizeHelperError::ResizeFailed{result, debug});
    };
    // The first setting stands before the loop so that each round can begin with the wait and the
    // read.
    int attempt = 1;
    if (const auto result = m_system.setSize(window, size); result != windowHelperResult::success)
        throw failedSetting(attempt, result);
    for (;;) {
        m_system.wait(sizeSettleWait);
        // If the read fails, the previous frame is kept and compared again, which normally leads
        // to another attempt.
        if (const auto frame = windowFrame(window)) currentFrame = *frame;
        if (traced)
            trace(true, debugText(numbered("resize-attempt-", attempt),
                                  {"window=" + std::string(title),
                                   "requestedSize=" + sizeDescription(size),
                                   "appliedFrame=" + rectDescription(currentFrame)}));
        // Stops after the fourth setting has been read back, whether or not the size was reached.
        if (sizeReached(currentFrame, size) || attempt == sizeSettings) break;
        ++attempt;
        if (const auto result = m_system.setSize(window, size);
            result != windowHelperResult::success)
            throw failedSetting(attempt, result);
    }
    // Uses the size the window really took: if 1280x720 was asked for and it settled at 1276x710,
    // it is centred as 1276x710.
    if (movable)
        moveWithVerification(
            window, "final-center", title, traced,
            centeredOrigin({currentFrame.width, currentFrame.height}, currentFrame, decorations));
}

// Throws before any change if size or position is not settable or the size does not fit. The
// target is taken as it is, without screen limits or decorations.
void WindowResizeHelperService::applyExactFrame(WindowHelperElement window, std::string_view title,
                                                bool traced, const WindowResizeRect& target) {
    const WindowHelperSettable sizeSettable =
        m_system.isSettable(window, WindowHelperAttribute::size);
    if (sizeSettable.result != windowHelperResult::success || !sizeSettable.settable)
        throw WindowResizeHelperError(WindowResizeHelperError::WindowNotResizable{
            debugText("exact-size-settable",
                      {numbered("result=", sizeSettable.result),
                       "settable=" + std::string(settableText(sizeSettable.settable))})});
    const WindowHelperSettable positionSettable =
        m_system.isSettable(window, WindowHelperAttribute::position);
    if (positionSettable.result != windowHelperResult::success || !positionSettable.settable) {
        // The query can succeed and still say no. The error then carries attributeUnsupported,
        // since a success code would make no sense as the reason for a failure.
        const std::int32_t code = positionSettable.result != windowHelperResult::success
                                      ? positionSettable.result
                                      : windowHelperResult::attributeUnsupported;
        throw WindowResizeHelperError(WindowResizeHelperError::ResizeFailed{
            code, debugText("exact-position-settable",
                            {numbered("result=", positionSettable.result),
                             "settable=" + std::string(settableText(positionSettable.settable))})});
    }
    const WindowResizeSize size{target.width, target.height};
    if (!windowHelperSizeValueFits(size))
        throw WindowResizeHelperError(WindowResizeHelperError::ResizeFailed{
            windowHelperResult::illegalArgument,
            debugText("exact-size-value", {"requested=" + sizeDescription(size)})});
    const auto failedSetting = [&](int pass, std::int32_t result) {
        return WindowResizeHelperError(WindowResizeHelperError::ResizeFailed{
            result, debugText("exact-resize-call", {numbered("attempt=", pass),
                                                    "requested=" + rectDescription(target)})});
    };
    // Size goes first; the passes below then correct the origin, which a resize may have shifted.
    if (const auto result = m_system.setSize(window, size); result != windowHelperResult::success)
        throw failedSetting(1, result);
    const WindowHelperPoint origin{target.x, target.y};
    // One pass waits for the last size setting, moves the window up to three times, checks the
    // whole frame and, if it is off, sets the size again for the next pass.
    for (int pass = 1; pass <= exactFramePasses; ++pass) {
        m_system.wait(sizeSettleWait);
        // If the origin does not fit, the moves are skipped but the size is still worked on, and
        // the frame is judged from where the window stands.
        if (windowHelperPointValueFits(origin)) {
            for (int attempt = 1; attempt <= positionSettings; ++attempt) {
                m_system.setPosition(window, origin);
                m_system.wait(positionSettleWait);
                const auto frame = windowFrame(window);
                if (traced)
                    trace(true,
                          debugText(numbered("exact-position-attempt-", attempt),
                                    {"window=" + std::string(title),
                                     "requestedOrigin=" + pointDescription(origin),
                                     "appliedFrame=" + (frame ? rectDescription(*frame) : "nil")}));
                if (originReached(frame, origin)) break;
            }
        }
        // Read afresh after the moves, because moving a window can change its size as well.
        if (frameReached(windowFrame(window), target)) return;
        // Leaves before a fifth size setting that no pass would check.
        if (pass == exactFramePasses) return;
        // This setting belongs to the next pass, hence pass + 1 in the error: a refusal after the
        // first pass is reported as attempt 2.
        if (const auto result = m_system.setSize(window, size);
            result != windowHelperResult::success)
            throw failedSetting(pass + 1, result);
    }
}

}  // namespace vexelo
