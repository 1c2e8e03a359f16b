/*
 * Carries out the onboarding's actions on the shared window state and reports them as usage
 * events. Showing the screen runs prepare(), which may later move the step on by itself; buttons
 * go through setStep(), the request methods and finally complete(). Requests that answer later
 * hold a weak pointer to m_lifetime and do nothing once the flow is gone. Both step changes and
 * the first view send the same event name, so a step reached automatically is reported like one
 * reached by a button.
 */
#include "Vexelo/App/Onboarding/OnboardingFlow.h"

#include <QCoreApplication>
#include <QSettings>

#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/RecordingSettings/IntegrationManagers.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"

namespace vexelo {

// Keeps a reference to the state, which must therefore outlive the flow.
OnboardingFlow::OnboardingFlow(RecordingWindowState& state, Environment environment)
    : m_state(state), m_environment(std::move(environment)) {
    m_browserExtensions = m_state.environment().browserExtensions;
    // After this fallback the pointer is used without a null test throughout the class, and
    // browserExtensions() dereferences it.
    if (!m_browserExtensions)
        m_browserExtensions = unavailableIntegrationManagers().browserExtensions;
    if (m_environment.launchArguments.isEmpty())
        m_environment.launchArguments = QCoreApplication::arguments();
}

OnboardingFlow::~OnboardingFlow() = default;

// Can be null, which is why prepare() and refreshBrowsers() test it before use.
BrowserBridge* OnboardingFlow::browserBridge() const {
    return m_state.environment().browserBridge;
}

void OnboardingFlow::sendEvent(const std::string& name, UsageEventProperties properties) const {
    // Matches a whole argument: "-uiTesting" silences events, "-uiTesting=1" does not. The test
    // comes first, so it also silences a sender supplied in the environment.
    if (m_environment.launchArguments.contains(QStringLiteral("-uiTesting"))) return;
    // A supplied sender replaces the state's usage log; an event never goes to both.
    if (m_environment.sendUsageEvent)
        m_environment.sendUsageEvent(name, properties);
    else
        m_state.sendUsageEvent(name, std::move(properties));
}

void OnboardingFlow::prepare() {
    // A grant seen since the last launch moves on by itself, once the check answers.
    m_state.permissionsCoordinator().refreshAsync([this, alive = std::weak_ptr<int>(m_lifetime)] {
        // The flow may be destroyed before the check answers, so this test must come before any
        // use of a member.
        if (!alive.lock()) return;
        // The step is read when the answer arrives, not when the check was started. A user still
        // on the welcome step, or already on the optional one, is not moved.
        if (m_state.onboardingStep() == OnboardingStep::required &&
            m_state.permissionsCoordinator().screenRecording() == PermissionState::granted)
            setStep(OnboardingStep::optional);
    });
    if (BrowserBridge* bridge = browserBridge()) bridge->start();
    // Showing the step is no refresh the user asked for: it says nothing about one.
    m_browserExtensions->lookAgain();
    // Sent directly, since setStep() ignores an unchanged step and would report nothing here. If
    // the permission check then advances the flow, a second event follows for the optional step.
    sendEvent("onboarding_step_viewed",
              {{"step", std::string(rawValue(m_state.onboardingStep()))}});
}

void OnboardingFlow::setStep(OnboardingStep step) {
    // Choosing the current step again neither stores it nor sends a duplicate event.
    if (m_state.onboardingStep() == step) return;
    m_state.setOnboardingStep(step);
    sendEvent("onboarding_step_viewed", {{"step", std::string(rawValue(step))}});
}

void OnboardingFlow::refreshAfterRequest() {
    m_state.refreshCaptureEnvironment(false);
    m_state.recheckCaptureEnvironment(false);
}

void OnboardingFlow::enableScreenRecording() {
    PermissionsCoordinator& permissions = m_state.permissionsCoordinator();
    // Refused is only for the system settings to change; there is nothing to ask then.
    if (permissions.screenRecording() != PermissionState::denied)
        permissions.requestScreenRecordingPermission();
    // Set even when the state is denied and nothing was asked. With the flag true and the state
    // denied, showsScreenRecordingRestartNotice() answers true.
    m_state.setDidRequestScreenRecording();
    refreshAfterRequest();
}

void OnboardingFlow::requestPermission(OnboardingPermission permission) {
    PermissionsCoordinator& permissions = m_state.permissionsCoordinator();
    // Uses the rule that decides the button's title, so a permission whose row offers no button
    // cannot be requested from here either. A granted or denied microphone, for example, returns
    // at once.
    if (!onboardingPermissionButtonTitle(permission,
                                         onboardingPermissionState(permissions, permission)))
        return;
    // The request answers later; the refreshes follow its answer while the window lives.
    auto refreshed = [this, alive = std::weak_ptr<int>(m_lifetime)] {
        if (alive.lock()) refreshAfterRequest();
    };
    switch (permission) {
        case OnboardingPermission::microphone:
            permissions.requestMicrophonePermission(refreshed);
            return;
        case OnboardingPermission::camera:
            permissions.requestCameraPermission(refreshed);
            return;
        case OnboardingPermission::inputMonitoring:
            // This request takes no callback, so the refresh runs directly after it.
            permissions.requestInputMonitoringPermission();
            refreshAfterRequest();
            return;
        case OnboardingPermission::accessibility:
            permissions.requestAccessibilityPermission(refreshed);
            return;
    }
}

void OnboardingFlow::performBrowserInstallAction(BrowserTelemetryBrowser browser) {
    if (m_browserExtensions->installAvailability(browser).kind ==
        BrowserInstallAvailability::Kind::unavailable)
        return;
    m_browserExtensions->performInstallAction(browser);
}

void OnboardingFlow::refreshBrowsers() {
    // Restarts the bridge, where prepare() merely starts it, and does so before the extensions are
    // refreshed.
    if (BrowserBridge* bridge = browserBridge()) bridge->restart();
    m_browserExtensions->refresh();
}

// The tutorial flag is read first, so nothing done while finishing can change the decision. The
// tour is started last, after the state has been told that onboarding is complete, and is skipped
// if the window supplies no way to start it.
void OnboardingFlow::complete() {
    const bool tutorialDone =
        m_state.settings().value(hasCompletedProductTutorialKey, false).toBool();
    sendEvent("onboarding_completed", {});
    // The sources are listed even when the screen check still says no.
    m_state.refreshCaptureEnvironment(true);
    m_state.completeOnboarding();
    if (!tutorialDone && m_state.environment().startProductTutorial)
        m_state.environment().startProductTutorial();
}

}  // namespace vexelo
