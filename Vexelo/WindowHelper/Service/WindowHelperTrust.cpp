// Whether the helper may work on other applications' windows, and whether it runs under Xcode.

#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

namespace {

std::string_view trueOrFalse(bool value) {
    return value ? "true" : "false";
}

}  // namespace

void WindowResizeHelperService::requireAccessibilityTrust() {
    if (m_system.isProcessTrusted()) return;
    // The exchange lets only the first of several simultaneous requests ask for the prompt.
    if (!m_trust.hasPromptedForAccessibility.exchange(true)) m_system.promptForTrust();
    const bool underXcode = isRunningUnderXcode();
    const std::string prompted =
        "prompted=" + std::string(trueOrFalse(m_trust.hasPromptedForAccessibility.load()));
    const std::string xcode = "xcode=" + std::string(trueOrFalse(underXcode));
    const std::string debug = debugText("accessibility-trust", {"trusted=false", prompted, xcode});
    logger().error("Accessibility trust missing. {}", debug);
    throw WindowResizeHelperError(
        WindowResizeHelperError::AccessibilityPermissionRequired{underXcode, debug});
}

bool WindowResizeHelperService::isRunningUnderXcode() {
    if (m_system.environmentValue("XCODE_RUNNING_FOR_PREVIEWS") == std::optional<std::string>("1"))
        return true;
    return isDebuggerAttached();
}

bool WindowResizeHelperService::isDebuggerAttached() {
    return m_system.isProcessTraced().value_or(false);
}

}  // namespace vexelo
