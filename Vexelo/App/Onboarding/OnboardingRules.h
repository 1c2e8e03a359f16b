#pragma once

// What the onboarding's steps show, by the states they read: the step indicator, the status
// chips and requirement tags of the permission cards, the permission rows with their buttons,
// the Screen Recording card and its gate, and the browser cards. No widget: the views draw what
// these say.
//
// This platform has no privacy panes to send the user to: where a card would offer to open the
// system settings, it offers nothing, and its chip says what the capability check found.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowSupportingTypes.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"

namespace vexelo {

// The step indicator: the zero-based index of a step, and the label screen readers read for the
// three dots ("Step 2 of 3").
int onboardingStepIndex(OnboardingStep step);
std::string onboardingStepIndicatorLabel(int current);

// The status chip of a permission card, and whether the card shows its requirement tag.
SettingsChip onboardingPermissionChip(PermissionState state);
bool showsOnboardingRequirementTag(PermissionState state);

// The requirement tag's colours: exactly "Required" is drawn in the warning-red tone, any other
// text in the neutral one.
enum class OnboardingRequirementTone { destructive, neutral };
OnboardingRequirementTone onboardingRequirementTone(const std::string& requirement);

inline constexpr const char* onboardingRequired = "Required";
inline constexpr const char* onboardingOptional = "Optional";

// The Screen Recording step.
inline constexpr const char* screenRecordingCardTitle = "Screen Recording";
inline constexpr const char* screenRecordingCardDescription =
    "Lets Vexelo capture your screen, a window, or a selected area. Recording cannot start "
    "without it.";
inline constexpr const char* screenRecordingRestartTitle = "Screen still not available?";
inline constexpr const char* screenRecordingRestartMessage =
    "Vexelo reads the display when it starts. Relaunch now to finish setup.";
// The card's button; none once the screen can be recorded, or where only the system settings
// could change it.
std::optional<std::string> screenRecordingButtonTitle(PermissionState state);
// "Continue" once the screen can be recorded, else what is missing.
std::string onboardingRequiredContinueTitle(PermissionState screenRecording);
bool onboardingRequiredContinueEnabled(PermissionState screenRecording);
// The restart notice: after a request, for as long as the screen still cannot be recorded.
bool showsScreenRecordingRestartNotice(bool didRequestScreenRecording, PermissionState state);

// The optional step's permission rows, in their order.
enum class OnboardingPermission { microphone, camera, inputMonitoring, accessibility };
struct OnboardingPermissionRow {
    OnboardingPermission permission;
    const char* symbol;
    const char* title;
    const char* description;
};
const std::array<OnboardingPermissionRow, 4>& onboardingPermissionRows();
PermissionState onboardingPermissionState(const PermissionsCoordinator& permissions,
                                          OnboardingPermission permission);
// "Enable" while the system can still be asked; none when granted, refused (only the system
// settings could change it) or, for Accessibility, ever (it is checked, never asked for).
// Why a permission cannot be had here, shown in its row where nothing can be pressed.
std::optional<std::string> onboardingPermissionUnavailableReason(OnboardingPermission permission,
                                                                 PermissionState state);
std::optional<std::string> onboardingPermissionButtonTitle(OnboardingPermission permission,
                                                           PermissionState state);

// The optional step's browser cards.
// The browser is named as the manager names what it found (Chromium for a Chromium program).
std::string onboardingBrowserCardTitle(BrowserTelemetryBrowser browser,
                                       const BrowserExtensionManager& manager);
std::string onboardingBrowserCardDescription(BrowserTelemetryBrowser browser,
                                             const BrowserExtensionManager& manager);
// The telemetry chip, then "<name> Found" when the browser was found.
std::vector<SettingsChip> onboardingBrowserChips(BrowserTelemetryBrowser browser,
                                                 const BrowserExtensionManager& manager,
                                                 const BrowserTelemetryInputs& telemetry, Date now);
// The manager's error line, else its status line (shared by every card), and whether it warns.
struct OnboardingMessageLine {
    std::string text;
    bool isWarning = false;
    bool operator==(const OnboardingMessageLine&) const = default;
};
std::optional<OnboardingMessageLine> onboardingBrowserMessageLine(
    const BrowserExtensionManager& manager);

}  // namespace vexelo
