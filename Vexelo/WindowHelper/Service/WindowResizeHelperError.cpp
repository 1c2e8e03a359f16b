#include "Vexelo/WindowHelper/Service/WindowResizeHelperError.h"

namespace vexelo {

WindowResizeHelperError::WindowResizeHelperError(Case errorCase) : m_case(std::move(errorCase)) {}

const std::string& WindowResizeHelperError::debug() const {
    return std::visit([](const auto& c) -> const std::string& { return c.debug; }, m_case);
}

const char* WindowResizeHelperError::what() const noexcept {
    return debug().c_str();
}

namespace {

using HelperError = WindowResizeHelperError;
using Code = WindowResizeFailureCode;

Code failureCodeOf(const HelperError::InvalidRequest&) {
    return Code::invalidRequest;
}
Code failureCodeOf(const HelperError::AccessibilityPermissionRequired&) {
    return Code::accessibilityPermissionRequired;
}
Code failureCodeOf(const HelperError::NoAccessibleWindows&) {
    return Code::noAccessibleWindows;
}
Code failureCodeOf(const HelperError::NoMatchingWindow&) {
    return Code::noMatchingWindow;
}
Code failureCodeOf(const HelperError::AmbiguousWindowMatch&) {
    return Code::ambiguousWindowMatch;
}
Code failureCodeOf(const HelperError::WindowNotResizable&) {
    return Code::windowNotResizable;
}
Code failureCodeOf(const HelperError::CouldNotReadWindowGeometry&) {
    return Code::couldNotReadWindowGeometry;
}
Code failureCodeOf(const HelperError::ResizeFailed&) {
    return Code::resizeFailed;
}
Code failureCodeOf(const HelperError::ActivationFailed&) {
    return Code::activationFailed;
}

}  // namespace

WindowResizeFailure WindowResizeHelperError::failure() const {
    WindowResizeFailure failure;
    std::visit(
        [&](const auto& c) {
            failure.code = failureCodeOf(c);
            failure.debug = c.debug;
        },
        m_case);
    if (const auto* c = std::get_if<ResizeFailed>(&m_case)) failure.axErrorCode = c->errorCode;
    if (const auto* c = std::get_if<AccessibilityPermissionRequired>(&m_case))
        failure.runningUnderXcode = c->runningUnderXcode;
    return failure;
}

}  // namespace vexelo
