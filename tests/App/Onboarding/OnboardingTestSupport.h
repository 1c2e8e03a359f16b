/*
 * Stands in for the system permissions and the browser extensions, and hands both to a recording
 * window through the environment the fixture builds. A test sets fields on the fakes, drives the
 * window, then reads the counters and the logged events back from the same fixture. The fakes are
 * shared with the environment, so a value changed after the window is built is still seen by later
 * calls.
 */
#pragma once

// The onboarding's tests: a recording window state over fakes whose screen check, browsers and
// tour the test sets, and the onboarding events it logged.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <string>
#include <vector>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingSettings/IntegrationManagers.h"

namespace vexelo::test {

// Counts what the onboarding asks of the permissions; the screen is granted when `screen` is.
class CountingPermissionPlatform final : public PermissionPlatform {
public:
    bool screen = true;
    int screenRequests = 0;
    int microphoneStatus = captureStatusNotDetermined;
    int microphoneRequests = 0;
    bool preflightScreenCaptureAccess() override { return screen; }
    // Asking changes nothing but the count: the answer is whatever the test put in `screen`.
    bool requestScreenCaptureAccess() override {
        ++screenRequests;
        return screen;
    }
    int captureAuthorizationStatus(CaptureMediaType type) override {
        return type == CaptureMediaType::video ? captureStatusDenied : microphoneStatus;
    }
    // Asking for anything but video grants the microphone at once: the status goes from not
    // determined to authorized and later status checks see it. Video is refused uncounted,
    // matching its fixed denied status.
    bool requestCaptureAccess(CaptureMediaType type) override {
        if (type == CaptureMediaType::video) return false;
        ++microphoneRequests;
        microphoneStatus = captureStatusAuthorized;
        return true;
    }
    int checkListenEventAccess() override { return listenAccessGranted; }
    bool requestListenEventAccess() override { return true; }
    bool isProcessTrusted() override { return true; }
};

// Browsers as the test lists them; counts refreshes, quiet looks and install actions.
class ListedBrowserExtensions final : public BrowserExtensionManager {
public:
    std::map<BrowserTelemetryBrowser, BrowserInstallAvailability> availability;
    int refreshes = 0;
    int quietLooks = 0;
    std::vector<BrowserTelemetryBrowser> installs;
    // A browser the test did not list gets a default-constructed availability, and the lookup adds
    // no entry to the map.
    BrowserInstallAvailability installAvailability(BrowserTelemetryBrowser browser) const override {
        const auto found = availability.find(browser);
        return found == availability.end() ? BrowserInstallAvailability{} : found->second;
    }
    // Signals even when nothing differs, so a test can edit `availability` and call this to make
    // listeners read it again.
    void refresh() override {
        ++refreshes;
        Q_EMIT changed();
    }
    void lookAgain() override {
        ++quietLooks;
        Q_EMIT changed();
    }
    // Only records the request, in order and with repeats; availability stays as it was and
    // nothing is signalled.
    void performInstallAction(BrowserTelemetryBrowser browser) override {
        installs.push_back(browser);
    }
};

struct OnboardingFixture : RecordingWindowFixture {
    OnboardingFixture() { browsers = std::make_shared<ListedBrowserExtensions>(); }

    // The lambdas capture this fixture, so it must outlive any window made from the result.
    RecordingWindowEnvironment environment() {
        // The qualified call is needed: this method hides the base's, and an unqualified one would
        // not reach it.
        RecordingWindowEnvironment environment = RecordingWindowFixture::environment();
        PermissionsCoordinator::Environment permissionEnvironment;
        permissionEnvironment.platform = platform;
        permissionEnvironment.settingsFile = scratch.filePath("permissions.ini");
        permissionEnvironment.usageEventLogPath = usageEventLog();
        environment.permissionsCoordinator = PermissionsCoordinator::create(permissionEnvironment);
        // Reads the field directly at each call, so a preflight never counts as a request.
        environment.screenCapturePreflight = [this] { return platform->screen; };
        environment.browserBridge = browserBridge.get();
        environment.browserExtensions = browsers;
        environment.startProductTutorial = [this] { ++toursStarted; };
        return environment;
    }

    // The "step" of every "onboarding_step_viewed" logged, in order; "completed" for an
    // "onboarding_completed".
    std::vector<std::string> onboardingEvents() const {
        // Lets pool tasks finish first, so a log line still being written there is not missed.
        QThreadPool::globalInstance()->waitForDone();
        std::vector<std::string> events;
        QFile file(QString::fromStdString(usageEventLog()));
        // A log that cannot be opened, such as one not yet created, reads as no events.
        if (!file.open(QIODevice::ReadOnly)) return events;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Text ending in a newline splits into a last empty piece: "a\nb\n" gives "a", "b" and
            // "".
            if (line.isEmpty()) continue;
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            const QString name = event["event"].toString();
            if (name == "onboarding_step_viewed")
                events.push_back(event["properties"]["step"].toString().toStdString());
            else if (name == "onboarding_completed")
                events.push_back("completed");
        }
        return events;
    }

    std::shared_ptr<CountingPermissionPlatform> platform =
        std::make_shared<CountingPermissionPlatform>();
    std::shared_ptr<ListedBrowserExtensions> browsers;
    int toursStarted = 0;
};

}  // namespace vexelo::test
