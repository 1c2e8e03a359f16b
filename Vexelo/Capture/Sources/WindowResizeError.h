#pragma once

// The error every window-helper operation throws: one case per way a call can fail, each with
// the text the user sees and, where the helper was reached, a diagnostic "stage=..." text shown
// under it.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

namespace vexelo {

class WindowResizeError : public std::exception {
public:
    struct HelperUnavailable {
        std::string debug;
        bool operator==(const HelperUnavailable&) const = default;
    };
    struct InvalidHelperResponse {
        std::string debug;
        bool operator==(const InvalidHelperResponse&) const = default;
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
        std::optional<std::int32_t> axErrorCode;
        std::string debug;
        bool operator==(const ResizeFailed&) const = default;
    };
    struct ActivationFailed {
        std::string debug;
        bool operator==(const ActivationFailed&) const = default;
    };
    struct NotWindowSource {
        bool operator==(const NotWindowSource&) const = default;
    };
    struct MissingOwningProcess {
        bool operator==(const MissingOwningProcess&) const = default;
    };
    using Case =
        std::variant<HelperUnavailable, InvalidHelperResponse, AccessibilityPermissionRequired,
                     NoAccessibleWindows, NoMatchingWindow, AmbiguousWindowMatch,
                     WindowNotResizable, CouldNotReadWindowGeometry, ResizeFailed, ActivationFailed,
                     NotWindowSource, MissingOwningProcess>;

    explicit WindowResizeError(Case errorCase);

    // The case the helper's failure stands for.
    static WindowResizeError fromFailure(const WindowResizeFailure& failure);

    const Case& errorCase() const { return m_case; }
    template <class C>
    bool is() const {
        return std::holds_alternative<C>(m_case);
    }
    // The user-facing text.
    const std::string& message() const { return m_message; }
    // The diagnostic text; empty for the two cases that carry none.
    std::string debug() const;
    const char* what() const noexcept override { return m_message.c_str(); }

    bool operator==(const WindowResizeError& other) const { return m_case == other.m_case; }

private:
    Case m_case;
    std::string m_message;
};

// "stage=<stage>" followed by the non-empty details, space-separated, trimmed of horizontal
// white space at both ends.
std::string stageDebugText(std::string_view stage, std::initializer_list<std::string_view> details);

}  // namespace vexelo
