#pragma once

// The first-run onboarding's flow over the recording window's state: what runs when its screen
// is shown, the step changes with their usage events, the Screen Recording request, the optional
// permission requests, the browser cards' actions and the end of the onboarding, which starts
// the tour unless it was completed before. The step itself, its stored mirror and the start
// step are the window state's. Main thread only.

#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "Vexelo/App/Onboarding/OnboardingRules.h"
#include "Vexelo/Capture/Sources/UsageEvents.h"

namespace vexelo {

class BrowserBridge;
class BrowserExtensionManager;
class RecordingWindowState;

class OnboardingFlow {
public:
    struct Environment {
        // Where events go; none: the window state's usage log.
        std::function<void(const std::string& name, const UsageEventProperties& properties)>
            sendUsageEvent;
        // Empty: the process's own; no event is sent when they hold "-uiTesting".
        QStringList launchArguments;
    };

    explicit OnboardingFlow(RecordingWindowState& state, Environment environment = {});
    ~OnboardingFlow();

    RecordingWindowState& state() const { return m_state; }
    // The window's browser bridge and extensions (a manager that finds none when the window has
    // none).
    BrowserBridge* browserBridge() const;
    BrowserExtensionManager& browserExtensions() const { return *m_browserExtensions; }

    // Each time the onboarding screen is shown: permissions read again, the browser bridge
    // started, the browsers found again, the Screen Recording step passed when the screen can
    // already be recorded, and the step shown reported.
    void prepare();
    // The steps' buttons. A change is stored by the state and reported here.
    void setStep(OnboardingStep step);
    // The Screen Recording card's button: asks, then reads the capture environment again now
    // and 0.25, 1.25 and 4.25 s later.
    void enableScreenRecording();
    // An optional permission card's button.
    void requestPermission(OnboardingPermission permission);
    // A browser card's buttons.
    void performBrowserInstallAction(BrowserTelemetryBrowser browser);
    void refreshBrowsers();
    // "Skip for Now" and "Continue" of the optional step alike.
    void complete();

private:
    void sendEvent(const std::string& name, UsageEventProperties properties) const;
    void refreshAfterRequest();

    RecordingWindowState& m_state;
    Environment m_environment;
    std::shared_ptr<BrowserExtensionManager> m_browserExtensions;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace vexelo
