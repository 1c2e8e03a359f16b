/*
 * Turns permission states and browser findings into the texts, chips and buttons of the onboarding
 * steps. The functions keep no state of their own: each answer follows from its arguments, so a
 * view has to ask again after a refresh. A permission row combines several of them:
 * onboardingPermissionState() picks the state, which then decides the chip, the button title and
 * the reason shown when nothing can be pressed. OnboardingFlow uses the button rule too, so
 * changing it changes which requests are carried out as well as what is drawn.
 */
#include "Vexelo/App/Onboarding/OnboardingRules.h"

namespace vexelo {

int onboardingStepIndex(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::welcome:
            return 0;
        case OnboardingStep::required:
            return 1;
        case OnboardingStep::optional:
            return 2;
    }
    // Reached only by a value outside the enumerators; it counts as the first step.
    return 0;
}

// Takes the zero-based index from onboardingStepIndex(): the required step gives 1 and reads "Step
// 2 of 3". The total is fixed text, so a further step needs a change here and in the index.
std::string onboardingStepIndicatorLabel(int current) {
    return "Step " + std::to_string(current + 1) + " of 3";
}

// The flag beside the text is true for granted alone; the other states differ only in wording.
SettingsChip onboardingPermissionChip(PermissionState state) {
    switch (state) {
        case PermissionState::granted:
            return {"Enabled", true};
        case PermissionState::notDetermined:
            return {"Not Set", false};
        case PermissionState::denied:
            // Nothing on this desktop grants it: the device or service is not there.
            return {"Not Available", false};
        case PermissionState::optionalNotGranted:
            return {"Optional", false};
    }
    return {"Not Set", false};
}

// Denied keeps the tag too: it disappears only once the permission is granted.
bool showsOnboardingRequirementTag(PermissionState state) {
    return state != PermissionState::granted;
}

// Compares the text itself, including case: "Required" is destructive, while "required" or an
// empty string is neutral.
OnboardingRequirementTone onboardingRequirementTone(const std::string& requirement) {
    return requirement == onboardingRequired ? OnboardingRequirementTone::destructive
                                             : OnboardingRequirementTone::neutral;
}

// Leaves a button for two states, notDetermined and optionalNotGranted. For denied there is
// nothing to ask, which matches enableScreenRecording() making no request then.
std::optional<std::string> screenRecordingButtonTitle(PermissionState state) {
    if (state == PermissionState::granted || state == PermissionState::denied) return std::nullopt;
    return std::string("Enable");
}

std::string onboardingRequiredContinueTitle(PermissionState screenRecording) {
    // Asks the same gate that enables the button, so the title cannot say "Continue" while the
    // button is disabled.
    return onboardingRequiredContinueEnabled(screenRecording)
               ? "Continue"
               : "Enable Screen Recording to Continue";
}

bool onboardingRequiredContinueEnabled(PermissionState screenRecording) {
    return screenRecording == PermissionState::granted;
}

bool showsScreenRecordingRestartNotice(bool didRequestScreenRecording, PermissionState state) {
    // Both conditions are needed: before a request the notice stays hidden, and a grant hides it
    // again even though the request flag remains set.
    return didRequestScreenRecording && state != PermissionState::granted;
}

// Built once on the first call and returned by reference, so callers may keep references to the
// rows. The array's order is the display order, and its size is part of the type: a fifth row
// means changing the declaration as well.
const std::array<OnboardingPermissionRow, 4>& onboardingPermissionRows() {
    static const std::array<OnboardingPermissionRow, 4> rows = {{
        {OnboardingPermission::microphone, "mic", "Microphone",
         "Records your voice narration alongside the screen."},
        {OnboardingPermission::camera, "camera", "Camera",
         "Adds a webcam overlay to your recording."},
        {OnboardingPermission::inputMonitoring, "keyboard", "Input Monitoring",
         "Captures keystrokes and scrolls locally to power smarter auto-edits and zoom. This "
         "metadata stays on your device."},
        {OnboardingPermission::accessibility, "macwindow.on.rectangle", "Accessibility",
         "Lets the window helper resize and reveal app windows for clean, consistent demo "
         "recordings."},
    }};
    return rows;
}

// Reads the coordinator's current value without starting a check, so the result is as fresh as its
// last refresh.
PermissionState onboardingPermissionState(const PermissionsCoordinator& permissions,
                                          OnboardingPermission permission) {
    switch (permission) {
        case OnboardingPermission::microphone:
            return permissions.microphone();
        case OnboardingPermission::camera:
            return permissions.camera();
        case OnboardingPermission::inputMonitoring:
            return permissions.inputMonitoring();
        case OnboardingPermission::accessibility:
            return permissions.accessibility();
    }
    return PermissionState::notDetermined;
}

std::optional<std::string> onboardingPermissionButtonTitle(OnboardingPermission permission,
                                                           PermissionState state) {
    // Tested before the state, so Accessibility has no button even while notDetermined.
    if (permission == OnboardingPermission::accessibility) return std::nullopt;
    if (state == PermissionState::granted || state == PermissionState::denied) return std::nullopt;
    return std::string("Enable");
}

std::optional<std::string> onboardingPermissionUnavailableReason(OnboardingPermission permission,
                                                                 PermissionState state) {
    // A reason is given for denied only. For the other three permissions this complements the
    // button rule: denied gives a reason and no button, notDetermined a button and no reason,
    // granted neither.
    if (state != PermissionState::denied) return std::nullopt;
    switch (permission) {
        case OnboardingPermission::microphone:
            return std::string(
                "No microphone was found: the sound server (PulseAudio) offers no "
                "input to record from.");
        case OnboardingPermission::camera:
            return std::string(
                "No camera was found: there is no video device (/dev/video*) "
                "that Vexelo may open.");
        case OnboardingPermission::inputMonitoring:
            return std::string(
                "The X server does not offer the input extension (XInput 2) that "
                "keys and scrolls are read with.");
        case OnboardingPermission::accessibility:
            // A denied Accessibility row therefore has neither button nor reason, just the "Not
            // Available" chip.
            return std::nullopt;
    }
    return std::nullopt;
}

std::string onboardingBrowserCardTitle(BrowserTelemetryBrowser browser,
                                       const BrowserExtensionManager& manager) {
    return manager.browserName(browser) + " Browser";
}

std::string onboardingBrowserCardDescription(BrowserTelemetryBrowser browser,
                                             const BrowserExtensionManager& manager) {
    return "Streams page and tab context from " + manager.browserName(browser) +
           " to enrich auto-edits while recording in the browser.";
}

// Returns one or two chips, the telemetry chip first. The current time is passed in rather than
// read here, so the caller decides the moment the telemetry is judged against.
std::vector<SettingsChip> onboardingBrowserChips(BrowserTelemetryBrowser browser,
                                                 const BrowserExtensionManager& manager,
                                                 const BrowserTelemetryInputs& telemetry,
                                                 Date now) {
    std::vector<SettingsChip> chips{browserTelemetryStatusChip(telemetry, now)};
    // An entry in appURLs is what counts as found. If the manager names the browser Chromium, the
    // added chip reads "Chromium Found".
    if (manager.appURLs.count(browser))
        chips.push_back({manager.browserName(browser) + " Found", true});
    return chips;
}

std::optional<OnboardingMessageLine> onboardingBrowserMessageLine(
    const BrowserExtensionManager& manager) {
    // The error is tested first: when both messages are set, only the error is returned, marked as
    // a warning, and the status stays hidden until the error is cleared.
    if (manager.lastErrorMessage) return OnboardingMessageLine{*manager.lastErrorMessage, true};
    if (manager.lastStatusMessage) return OnboardingMessageLine{*manager.lastStatusMessage, false};
    return std::nullopt;
}

}  // namespace vexelo
