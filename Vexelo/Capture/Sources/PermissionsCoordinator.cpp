/*
 * Keeps one state for each permission, fills it from the platform's raw answers through the
 * mapping functions, and tells listeners when a state changes. Full checks gather a PlatformAnswer
 * and hand it to take(), on the calling thread or by way of a pool worker; single requests ask
 * about one permission and set that state alone. State writes go through assign(), which is where
 * listeners are notified. Workers do not write states themselves: they queue a call through
 * onMainThread(), which keeps the coordinator alive while the call waits.
 */
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThreadPool>
#include <utility>

#include "Vexelo/Capture/Sources/SystemSettingsPanes.h"
#include "Vexelo/Capture/Sources/UsageEvents.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

const Logger& log() {
    static const Logger logger("PermissionsCoordinator");
    return logger;
}

// Returned by pointer because QSettings cannot be copied or moved and the two cases use different
// constructors. The default constructor relies on the organisation and application names set on
// QCoreApplication.
std::unique_ptr<QSettings> settingsOf(const QString& file) {
    if (file.isEmpty()) return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace

PermissionState screenRecordingStateFor(bool preflight) {
    // A refusal cannot be told from no answer.
    return preflight ? PermissionState::granted : PermissionState::notDetermined;
}

PermissionState captureStateFor(int authorizationStatus) {
    switch (authorizationStatus) {
        case captureStatusAuthorized:
            return PermissionState::granted;
        case captureStatusNotDetermined:
            return PermissionState::notDetermined;
        // Restricted (1) lands here with denied (2), as does a value outside the four constants,
        // so an unfamiliar status never shows as a grant.
        default:
            return PermissionState::denied;
    }
}

PermissionState listenEventStateFor(int access) {
    switch (access) {
        case listenAccessGranted:
            return PermissionState::granted;
        case listenAccessDenied:
            return PermissionState::denied;
        // listenAccessUnknown (2) and unfamiliar values count as not determined, unlike
        // captureStateFor(), where an unfamiliar value counts as denied.
        default:
            return PermissionState::notDetermined;
    }
}

// Accessibility never becomes denied or notDetermined, so code that tests for those two values
// will not catch a missing trust.
PermissionState accessibilityStateFor(bool trusted) {
    return trusted ? PermissionState::granted : PermissionState::optionalNotGranted;
}

std::shared_ptr<PermissionsCoordinator> PermissionsCoordinator::create(Environment environment) {
    // The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the
    // object before any asynchronous request, since those call shared_from_this(), which throws
    // without an owner.
    std::shared_ptr<PermissionsCoordinator> coordinator(
        new PermissionsCoordinator(std::move(environment)));
    if (!coordinator->m_environment.checksOnWorker) coordinator->refresh();
    return coordinator;
}

PermissionsCoordinator::PermissionsCoordinator(Environment environment)
    : m_environment(std::move(environment)) {
    // Filled in before anything is asked, as the launch checks below go through this pointer.
    if (!m_environment.platform)
        m_environment.platform =
            std::make_shared<LinuxPermissionPlatform>(LinuxPermissionPlatform::Options{});
    if (m_environment.usageEventLogPath.empty())
        m_environment.usageEventLogPath = defaultUsageEventLogPath();
    // QCoreApplication::arguments() needs an application object; without one the list stays empty
    // and no launch flag is seen.
    if (m_environment.launchArguments.isEmpty() && QCoreApplication::instance())
        m_environment.launchArguments = QCoreApplication::arguments();
    // A plain pointer that is not owned here: a client passed in must outlive the coordinator and
    // any accessibility request still on a worker.
    if (!m_environment.windowHelper)
        m_environment.windowHelper = &WindowResizeHelperClient::shared();
    // In worker mode both launch flags stay false here and are set from the first answer in
    // refreshAsync().
    if (m_environment.checksOnWorker) return;
    m_screenRecordingGrantedAtLaunch = m_environment.platform->preflightScreenCaptureAccess();
    m_inputMonitoringGrantedAtLaunch =
        m_environment.platform->checkListenEventAccess() == listenAccessGranted;
}

PermissionsCoordinator::~PermissionsCoordinator() = default;

Subscription PermissionsCoordinator::subscribe(
    std::function<void(const PermissionsCoordinatorChanges&)> listener) {
    return m_observable.subscribe(std::move(listener));
}

// The caller must pass the property that matches the field, as nothing here ties the two together.
// An unchanged value returns early, and the field is written before notify() so that a listener
// using the getters reads the new value.
void PermissionsCoordinator::assign(PermissionState& field, PermissionState value,
                                    PermissionsCoordinatorProperty property) {
    if (field == value) return;
    field = value;
    PermissionsCoordinatorChanges changes;
    changes.insert(property);
    m_observable.notify(changes);
}

void PermissionsCoordinator::noteScreenRecordingGranted() {
    assign(m_screenRecording, PermissionState::granted,
           PermissionsCoordinatorProperty::screenRecording);
}

// Each half needs a grant that was absent at launch and is present now: false at launch and
// granted later gives true, while granted at launch gives false for that half whatever follows.
// The other three permissions play no part.
bool PermissionsCoordinator::needsRestartToFinishEnabling() const {
    return (!m_screenRecordingGrantedAtLaunch && m_screenRecording == PermissionState::granted) ||
           (!m_inputMonitoringGrantedAtLaunch && m_inputMonitoring == PermissionState::granted);
}

// A snapshot in the platform's raw values with no link to the coordinator, so a worker can fill it
// and pass a copy to the main thread.
struct PermissionsCoordinator::PlatformAnswer {
    bool screen = false;
    int microphone = captureStatusNotDetermined;
    int camera = captureStatusNotDetermined;
    int listen = listenAccessUnknown;
    bool trusted = false;

    static PlatformAnswer of(PermissionPlatform& platform) {
        PlatformAnswer answer;
        answer.screen = platform.preflightScreenCaptureAccess();
        answer.microphone = platform.captureAuthorizationStatus(CaptureMediaType::audio);
        answer.camera = platform.captureAuthorizationStatus(CaptureMediaType::video);
        answer.listen = platform.checkListenEventAccess();
        answer.trusted = platform.isProcessTrusted();
        return answer;
    }
};

// Each changed state sends its own notification, so one answer can cause up to five, and a
// listener called for an early one still reads the old values of the states assigned after it.
void PermissionsCoordinator::take(const PlatformAnswer& answer) {
    using P = PermissionsCoordinatorProperty;
    assign(m_screenRecording, screenRecordingStateFor(answer.screen), P::screenRecording);
    assign(m_microphone, captureStateFor(answer.microphone), P::microphone);
    assign(m_camera, captureStateFor(answer.camera), P::camera);
    assign(m_inputMonitoring, listenEventStateFor(answer.listen), P::inputMonitoring);
    assign(m_accessibility, accessibilityStateFor(answer.trusted), P::accessibility);
    m_answered = true;
}

// Runs the checks on the calling thread even when checksOnWorker is set, and returns with the
// states updated.
void PermissionsCoordinator::refresh() {
    take(PlatformAnswer::of(*m_environment.platform));
}

void PermissionsCoordinator::refreshAsync(std::function<void()> answered) {
    if (!m_environment.checksOnWorker) {
        refresh();
        if (answered) answered();
        return;
    }
    // Stored before the test below, so a caller that arrives while a check is out is still served
    // when it returns.
    if (answered) m_waitingForAnswer.push_back(std::move(answered));
    // exchange() sets the flag and yields its old value: the first call gets false and starts a
    // worker, a second one during the check gets true and leaves. The flag has no lock and relies
    // on main-thread use.
    if (std::exchange(m_checking, true)) return;
    QThreadPool::globalInstance()->start([self = shared_from_this()]() mutable {
        const PlatformAnswer answer = PlatformAnswer::of(*self->m_environment.platform);
        PermissionsCoordinator& coordinator = *self;
        coordinator.onMainThread([answer](PermissionsCoordinator& c) {
            // The first answer is what the launch had.
            if (!c.m_answered) {
                // Set ahead of take(), as a listener notified there may ask
                // needsRestartToFinishEnabling() and would otherwise take a grant held at launch
                // for a new one.
                c.m_screenRecordingGrantedAtLaunch = answer.screen;
                c.m_inputMonitoringGrantedAtLaunch = answer.listen == listenAccessGranted;
            }
            // Already true when take() notifies, so a listener called for the first answer sees
            // hasAnswered() as true.
            c.m_answered = true;
            // Cleared before the callbacks run, so that one calling refreshAsync() starts a new
            // check.
            c.m_checking = false;
            c.take(answer);
            // The list is swapped out first, because a callback may push onto m_waitingForAnswer
            // through refreshAsync() and invalidate the loop's iterators.
            for (auto& answered : std::exchange(c.m_waitingForAnswer, {})) answered();
        });
        // The queued call holds its own reference, so the worker gives up this one now and not
        // when the pool destroys the closure.
        self.reset();
    });
}

void PermissionsCoordinator::requestScreenRecordingPermission() {
    const auto settings = settingsOf(m_environment.settingsFile);
    // Read before the key is set to true below, so the first request with these settings sees
    // false.
    const bool promptedBefore = settings->value(screenRecordingPromptedKey, false).toBool();
    PermissionPlatform& platform = *m_environment.platform;
    bool granted = platform.requestScreenCaptureAccess();
    if (!granted) granted = platform.preflightScreenCaptureAccess();
    assign(m_screenRecording, screenRecordingStateFor(granted),
           PermissionsCoordinatorProperty::screenRecording);
    // With the key not yet stored, a first refusal is not recorded; a refused second request is,
    // unless the launch flag is present.
    if (promptedBefore && !granted && !m_environment.launchArguments.contains("-uiTesting"))
        recordScreenRecordingDenied();
    settings->setValue(screenRecordingPromptedKey, true);
    settings->sync();
}

void PermissionsCoordinator::recordScreenRecordingDenied() {
    try {
        recordUsageEvent(m_environment.usageEventLogPath, "permission_denied",
                         {{"kind", "screen_recording"}});
    } catch (const std::exception& e) {
        // A usage event is not worth failing the user's request for.
        log().error("Could not record a usage event: {}", e.what());
    }
}

void PermissionsCoordinator::requestInputMonitoringPermission() {
    PermissionPlatform& platform = *m_environment.platform;
    // The request's own result is ignored: the check after it can tell denied from unknown, which
    // a bool cannot.
    platform.requestListenEventAccess();
    assign(m_inputMonitoring, listenEventStateFor(platform.checkListenEventAccess()),
           PermissionsCoordinatorProperty::inputMonitoring);
}

// Callable from a worker that still holds a reference. The closure takes another, so the
// coordinator outlasts the queued work.
void PermissionsCoordinator::onMainThread(std::function<void(PermissionsCoordinator&)> work) {
    m_mainThread.post([self = shared_from_this(), work = std::move(work)] { work(*self); });
}

void PermissionsCoordinator::requestCapture(CaptureMediaType type, std::function<void()> finished) {
    auto self = shared_from_this();
    QThreadPool::globalInstance()->start(
        [self = std::move(self), type, finished = std::move(finished)]() mutable {
            PermissionPlatform& platform = *self->m_environment.platform;
            const int status = platform.captureAuthorizationStatus(type);
            PermissionState state = captureStateFor(status);
            // Only status 0 leads to a request. If that is refused the status is read again: 2
            // gives denied, while one still at 0 leaves notDetermined.
            if (status == captureStatusNotDetermined)
                state = platform.requestCaptureAccess(type)
                            ? PermissionState::granted
                            : captureStateFor(platform.captureAuthorizationStatus(type));
            PermissionsCoordinator& coordinator = *self;
            coordinator.onMainThread(
                [type, state, finished = std::move(finished)](PermissionsCoordinator& c) {
                    if (type == CaptureMediaType::audio)
                        c.assign(c.m_microphone, state, PermissionsCoordinatorProperty::microphone);
                    else
                        c.assign(c.m_camera, state, PermissionsCoordinatorProperty::camera);
                    if (finished) finished();
                });
            self.reset();
        });
}

void PermissionsCoordinator::requestMicrophonePermission(std::function<void()> finished) {
    requestCapture(CaptureMediaType::audio, std::move(finished));
}

void PermissionsCoordinator::requestCameraPermission(std::function<void()> finished) {
    requestCapture(CaptureMediaType::video, std::move(finished));
}

// Unlike requestCapture(), the worker here only calls the helper; the trust is read in the queued
// call, after the helper has returned.
void PermissionsCoordinator::requestAccessibilityPermission(std::function<void()> finished) {
    auto self = shared_from_this();
    QThreadPool::globalInstance()->start(
        [self = std::move(self), finished = std::move(finished)]() mutable {
            try {
                self->m_environment.windowHelper->requestAccessibilityAccess();
            } catch (const WindowResizeError&) {
                // The pane is opened and the trust read again whatever the helper said.
            }
            PermissionsCoordinator& coordinator = *self;
            coordinator.onMainThread([finished = std::move(finished)](PermissionsCoordinator& c) {
                openAccessibilitySettings();
                c.assign(c.m_accessibility,
                         accessibilityStateFor(c.m_environment.platform->isProcessTrusted()),
                         PermissionsCoordinatorProperty::accessibility);
                if (finished) finished();
            });
            self.reset();
        });
}

}  // namespace vexelo
