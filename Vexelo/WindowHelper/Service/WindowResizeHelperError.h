#pragma once

// The one error of every window-helper operation: one case per way it stops, each with its
// "stage=..." diagnostic, turned into the failure the application receives.

#include <cstdint>
#include <exception>
#include <string>
#include <variant>

#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

namespace vexelo {

class WindowResizeHelperError : public std::exception {
public:
    struct InvalidRequest {
        std::string debug;
        bool operator==(const InvalidRequest&) const = default;
    };
    struct AccessibilityPermissionRequired {
        bool runningUnderXcode = false;
        std::string debug;
        bool operator==(const AccessibilityPermissionRequired&) const = default;
    };
    struct NoAccessibleWindows {
        std::string debug;
        bool operator==(const NoAccessibleWindows&) const = default;
    };
    struct NoMatchingWindow {
        std::string debug;
        bool operator==(const NoMatchingWindow&) const = default;
    };
    struct AmbiguousWindowMatch {
        std::string debug;
        bool operator==(const AmbiguousWindowMatch&) const = default;
    };
    struct WindowNotResizable {
        std::string debug;
        bool operator==(const WindowNotResizable&) const = default;
    };
    struct CouldNotReadWindowGeometry {
        std::string debug;
        bool operator==(const CouldNotReadWindowGeometry&) const = default;
    };
    struct ResizeFailed {
        std::int32_t errorCode = 0;
        std::string debug;
        bool operator==(const ResizeFailed&) const = default;
    };
    struct ActivationFailed {
        std::string debug;
        bool operator==(const ActivationFailed&) const = default;
    };
    using Case = std::variant<InvalidRequest, AccessibilityPermissionRequired, NoAccessibleWindows,
                              NoMatchingWindow, AmbiguousWindowMatch, WindowNotResizable,
                              CouldNotReadWindowGeometry, ResizeFailed, ActivationFailed>;

    explicit WindowResizeHelperError(Case errorCase);

    const Case& errorCase() const { return m_case; }
    template <class C>
    bool is() const {
        return std::holds_alternative<C>(m_case);
    }
    const std::string& debug() const;
    // What the application receives for this error.
    WindowResizeFailure failure() const;
    const char* what() const noexcept override;

    bool operator==(const WindowResizeHelperError& other) const { return m_case == other.m_case; }

private:
    Case m_case;
};

}  // namespace vexelo
