// Bringing the window the request names to the front: its application activated, the window
// raised, and the application checked to be the active one or the window to be shown on top.

#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

void WindowResizeHelperService::reveal(const WindowResizeRequest& request) {
    using Error = WindowResizeHelperError;
    if (request.windowID == 0)
        throw Error(Error::InvalidRequest{debugText("request", {"windowID=0"})});
    if (request.pid < 1)
        throw Error(
            Error::InvalidRequest{debugText("request", {"pid=" + std::to_string(request.pid)})});
    logger().info("Starting helper reveal for title={} windowID={} pid={}", request.title,
                  request.windowID, request.pid);
    requireAccessibilityTrust();
    const WindowCandidate chosen = findWindow(request);
    activateAndRaise(chosen.element, request.pid, request.title);
}

void WindowResizeHelperService::activateAndRaise(WindowHelperElement window, std::int32_t pid,
                                                 std::string_view title) {
    const std::string pidDetail = "pid=" + std::to_string(pid);
    const std::string titleDetail = "title=" + std::string(title);
    const auto failed = [&](std::string_view stage, const std::string& detail) {
        return WindowResizeHelperError(WindowResizeHelperError::ActivationFailed{
            debugText(stage, {pidDetail, titleDetail, detail})});
    };
    if (!m_system.runningApplication(pid))
        throw failed("activate-application", "runningApplication=missing");
    if (!m_system.activateApplication(pid, true))
        throw failed("activate-application", "activate=false");
    m_system.wait(activationWait);
    if (const auto result = m_system.raise(window); result != windowHelperResult::success)
        throw failed("raise-window", "axError=" + std::to_string(result));
    m_system.wait(raiseWait);
    // A window that declines the input focus is in front once it is raised and shown.
    if (!m_system.isApplicationActive(pid) && !m_system.isInFront(window))
        throw failed("verify-active-application", "isActive=false");
}

}  // namespace vexelo
