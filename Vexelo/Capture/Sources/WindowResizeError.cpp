/*
 * Gives each way a window operation can fail a user-facing message and, for most cases, a
 * diagnostic text. The error holds a variant; its message is worked out once at construction,
 * while debug() reads the text out of the active case on demand. fromFailure() turns the helper's
 * failure code into a case and uses stageDebugText() where the helper sent no diagnostic.
 */
#include "Vexelo/Capture/Sources/WindowResizeError.h"

#include <type_traits>

namespace vexelo {

namespace {

// Joins several lambdas into one callable by inheriting their call operators, so that std::visit
// picks the lambda whose parameter type matches the active case.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the template arguments be deduced from the lambdas, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// There is no catch-all lambda, so a new alternative in Case fails to compile until it has a
// message here.
std::string messageOf(const WindowResizeError::Case& errorCase) {
    using E = WindowResizeError;
    return std::visit(
        Overloaded{
            [](const E::HelperUnavailable&) -> std::string {
                return "Vexelo could not connect to its window helper service.";
            },
            [](const E::InvalidHelperResponse&) -> std::string {
                return "Vexelo received an invalid response from its window helper.";
            },
            [](const E::AccessibilityPermissionRequired& c) -> std::string {
                if (c.runningUnderXcode)
                    return "Vexelo's window helper appears to be running from Xcode. Enable "
                           "Xcode in Accessibility settings, then relaunch Vexelo before trying "
                           "again.";
                return "Allow Vexelo's window helper in Accessibility settings, then relaunch "
                       "Vexelo before trying again.";
            },
            [](const E::NoAccessibleWindows&) -> std::string {
                return "Vexelo could not read any accessibility windows for this app.";
            },
            [](const E::NoMatchingWindow&) -> std::string {
                return "Vexelo could not match this capture source to a live app window.";
            },
            [](const E::AmbiguousWindowMatch&) -> std::string {
                return "Vexelo found multiple similar windows and could not safely choose one "
                       "to resize.";
            },
            [](const E::WindowNotResizable&) -> std::string {
                return "This window does not expose a resizable accessibility size attribute.";
            },
            [](const E::CouldNotReadWindowGeometry&) -> std::string {
                return "Vexelo could not read the target window geometry after resizing.";
            },
            [](const E::ResizeFailed& c) -> std::string {
                // The code is optional: 8 ends the message with "(8).", and with none the brackets
                // are left out.
                if (!c.axErrorCode)
                    return "The X server returned an error while resizing the window.";
                return "The X server returned an error while resizing the window (" +
                       std::to_string(*c.axErrorCode) + ").";
            },
            [](const E::ActivationFailed&) -> std::string {
                return "Vexelo could not bring the target application and window to the front.";
            },
            [](const E::NotWindowSource&) -> std::string {
                return "Only app windows can be resized from the Windows tab.";
            },
            [](const E::MissingOwningProcess&) -> std::string {
                return "Vexelo could not identify the app process for this window.";
            },
        },
        errorCase);
}

// Line breaks are left out on purpose of the test's name: '\n' and '\r' at the ends of a
// diagnostic survive the trimming.
bool isHorizontalSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

}  // namespace

// The message is built from m_case, not from the moved-from parameter. This relies on m_case being
// declared before m_message, since members are initialised in declaration order.
WindowResizeError::WindowResizeError(Case errorCase)
    : m_case(std::move(errorCase)), m_message(messageOf(m_case)) {}

std::string WindowResizeError::debug() const {
    return std::visit(
        [](const auto& c) -> std::string {
            // Decided at compile time for each alternative: those without a debug member take the
            // empty branch, so a new case needs no change here.
            if constexpr (requires { c.debug; })
                return c.debug;
            else
                return {};
        },
        m_case);
}

// NotWindowSource and MissingOwningProcess have no failure code and never come from here.
WindowResizeError WindowResizeError::fromFailure(const WindowResizeFailure& failure) {
    // The helper's own text wins whenever it is present, even if empty. Otherwise the stage name
    // stands alone: "helper-no-match" gives "stage=helper-no-match".
    const auto debugOr = [&](std::string_view stage) {
        return failure.debug ? *failure.debug : stageDebugText(stage, {});
    };
    using C = WindowResizeFailureCode;
    // Without a default label, compilers that check enum switches can point out a code that is not
    // handled.
    switch (failure.code) {
        case C::invalidRequest:
            return WindowResizeError(InvalidHelperResponse{debugOr("helper-invalid-request")});
        case C::helperUnavailable:
            return WindowResizeError(HelperUnavailable{debugOr("helper-unavailable")});
        case C::accessibilityPermissionRequired:
            return WindowResizeError(AccessibilityPermissionRequired{
                failure.runningUnderXcode, debugOr("helper-accessibility")});
        case C::noAccessibleWindows:
            return WindowResizeError(NoAccessibleWindows{debugOr("helper-no-windows")});
        case C::noMatchingWindow:
            return WindowResizeError(NoMatchingWindow{debugOr("helper-no-match")});
        case C::ambiguousWindowMatch:
            return WindowResizeError(AmbiguousWindowMatch{debugOr("helper-ambiguous")});
        case C::windowNotResizable:
            return WindowResizeError(WindowNotResizable{debugOr("helper-not-resizable")});
        case C::couldNotReadWindowGeometry:
            return WindowResizeError(CouldNotReadWindowGeometry{debugOr("helper-no-geometry")});
        case C::resizeFailed:
            return WindowResizeError(
                ResizeFailed{failure.axErrorCode, debugOr("helper-resize-failed")});
        case C::activationFailed:
            return WindowResizeError(ActivationFailed{debugOr("helper-activation-failed")});
    }
    // Reached when the code holds a value outside the listed ones; it is treated like
    // invalidRequest.
    return WindowResizeError(InvalidHelperResponse{debugOr("helper-invalid-request")});
}

// For stage "resize" and details "a", "" and "b" the result is "stage=resize a b".
std::string stageDebugText(std::string_view stage,
                           std::initializer_list<std::string_view> details) {
    std::string joined;
    for (const auto detail : details) {
        // Skipping empty details keeps them from leaving double spaces in the joined text.
        if (detail.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += detail;
    }
    // With no details this ends in a space, which the trimming below removes.
    std::string text = "stage=" + std::string(stage) + " " + joined;
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isHorizontalSpace(text[begin])) ++begin;
    while (end > begin && isHorizontalSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace vexelo
