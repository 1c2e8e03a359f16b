/*
 * Pins down the text of the helper's diagnostics and the failure that an error becomes for the
 * caller. debugText puts the stage in front of the details, and the description functions write
 * the rectangles, points and sizes that go into such details. All of it works on plain values, so
 * no window system is needed.
 */
#include <gtest/gtest.h>

#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {
namespace helper_diagnostics_tests {

using Service = WindowResizeHelperService;
using Error = WindowResizeHelperError;

TEST(WindowHelperDebugText, JoinsTheDetailsThatAreNotEmpty) {
    EXPECT_EQ(Service::debugText("request", {"windowID=0"}), "stage=request windowID=0");
    // An empty detail is dropped together with its separator, so callers can pass optional parts
    // without leaving double blanks.
    EXPECT_EQ(Service::debugText("candidate-match", {"", "threshold=90", "", "best=-1"}),
              "stage=candidate-match threshold=90 best=-1");
    // No trailing blank when every detail is empty.
    EXPECT_EQ(Service::debugText("accessibility-trust", {"", ""}), "stage=accessibility-trust");
    EXPECT_EQ(Service::debugText("accessibility-trust", {}), "stage=accessibility-trust");
    // Blanks and tabs at the ends go; those inside a detail stay.
    EXPECT_EQ(Service::debugText("s", {"a=1\t"}), "stage=s a=1");
    EXPECT_EQ(Service::debugText("s", {"title=a  b"}), "stage=s title=a  b");
}

TEST(WindowHelperDebugText, NumbersAreWholePointsRoundedHalfAwayFromZero) {
    EXPECT_EQ(Service::rectDescription({10.4, 20.5, 1279.6, 720}), "x:10 y:21 w:1280 h:720");
    // -0.5 becomes -1, where rounding halves upwards would give 0.
    EXPECT_EQ(Service::rectDescription({0.5, -0.5, 1279.5, 719.4}), "x:1 y:-1 w:1280 h:719");
    // The lengths are the rectangle's absolute ones.
    EXPECT_EQ(Service::rectDescription({5, 6, -640, -480}), "x:5 y:6 w:640 h:480");
    EXPECT_EQ(Service::pointDescription({-5.2, 11.5}), "x:-5 y:12");
    EXPECT_EQ(Service::pointDescription({-0.5, 0.49}), "x:-1 y:0");
    EXPECT_EQ(Service::sizeDescription({1280, 720}), "1280x720");
    // 592.5 and 1054.5 tell this rounding from half to even, which would give 592x1054.
    EXPECT_EQ(Service::sizeDescription({592.5, 1054.5}), "593x1055");
}

TEST(WindowHelperErrorFailure, EachCaseBecomesItsFailure) {
    using Code = WindowResizeFailureCode;
    struct Case {
        Error error;
        Code code;
        std::optional<std::int32_t> axErrorCode;
        bool runningUnderXcode;
    };
    // ResizeFailed is the one case that carries a system error code, and the permission case the
    // one that can set runningUnderXcode; the other rows check that both stay at their defaults.
    const Case cases[] = {
        {Error(Error::InvalidRequest{"stage=a"}), Code::invalidRequest, std::nullopt, false},
        {Error(Error::AccessibilityPermissionRequired{true, "stage=a"}),
         Code::accessibilityPermissionRequired, std::nullopt, true},
        {Error(Error::AccessibilityPermissionRequired{false, "stage=a"}),
         Code::accessibilityPermissionRequired, std::nullopt, false},
        {Error(Error::NoAccessibleWindows{"stage=a"}), Code::noAccessibleWindows, std::nullopt,
         false},
        {Error(Error::NoMatchingWindow{"stage=a"}), Code::noMatchingWindow, std::nullopt, false},
        {Error(Error::AmbiguousWindowMatch{"stage=a"}), Code::ambiguousWindowMatch, std::nullopt,
         false},
        {Error(Error::WindowNotResizable{"stage=a"}), Code::windowNotResizable, std::nullopt,
         false},
        {Error(Error::CouldNotReadWindowGeometry{"stage=a"}), Code::couldNotReadWindowGeometry,
         std::nullopt, false},
        {Error(Error::ResizeFailed{-25205, "stage=a"}), Code::resizeFailed, -25205, false},
        {Error(Error::ActivationFailed{"stage=a"}), Code::activationFailed, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const WindowResizeFailure failure = c.error.failure();
        // Names the row by its code in a failure message; the two permission rows share a name and
        // differ in the flag.
        SCOPED_TRACE(std::string(rawValue(c.code)));
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.debug, std::optional<std::string>("stage=a"));
        EXPECT_EQ(failure.axErrorCode, c.axErrorCode);
        EXPECT_EQ(failure.runningUnderXcode, c.runningUnderXcode);
        // None of the service's own errors may pass for a helper that could not be reached.
        EXPECT_NE(failure.code, Code::helperUnavailable);
    }
}

}  // namespace helper_diagnostics_tests
}  // namespace vexelo
