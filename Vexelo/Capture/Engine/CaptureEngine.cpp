/*
 * Assembles the capture engine: it completes the environment with default platforms, builds the
 * trackers on top of them and sets the initial observed values. Objects made here are kept in one
 * owned structure, while the environment refers to them by plain pointers, so both caller-supplied
 * and default platforms are used the same way. The accessors hand out those parts by reference.
 * Two free helpers follow: one reads the input listening permission, the other races an operation
 * against a time limit.
 */
#include "Vexelo/Capture/Engine/CaptureEngine.h"

#include <chrono>
#include <thread>

#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/ContextCollector.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/WebcamCaptureManager.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureTimeoutBox.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"
#include "Vexelo/Capture/KeyboardTracker.h"
#include "Vexelo/Capture/QtCaptureRunLoop.h"
#include "Vexelo/Capture/ScrollTracker.h"
#include "Vexelo/Capture/Sources/PermissionPlatform.h"
#include "Vexelo/Capture/X11InputEventTapProvider.h"
#include "Vexelo/Capture/X11PointerMonitorPlatform.h"
#include "Vexelo/Capture/X11WorkspacePlatform.h"

namespace vexelo {

// The logger is made on first use, and the language guarantees that this happens once even if
// several threads call together.
const Logger& captureEngineLog() {
    static const Logger logger("CaptureEngine");
    return logger;
}

const Logger& capturePerformanceLog() {
    static const Logger logger("CapturePerformance");
    return logger;
}

// What the engine owns besides its observed state: the platforms it made itself when none were
// given, the trackers built on them, and the pause clock.
struct CaptureEngineOwned {
    // The platforms are declared before the trackers built on them. Members are destroyed in
    // reverse order, so the trackers go first; moving these lines below the trackers would reverse
    // that.
    std::unique_ptr<CaptureRunLoop> runLoop;
    std::unique_ptr<PointerMonitorPlatform> pointerPlatform;
    std::unique_ptr<InputEventTapProvider> inputTaps;
    std::unique_ptr<WorkspacePlatform> workspace;
    std::unique_ptr<PermissionPlatform> permissions;

    std::unique_ptr<CursorTracker> cursorTracker;
    std::unique_ptr<KeyboardTracker> keyboardTracker;
    std::unique_ptr<ScrollTracker> scrollTracker;
    std::unique_ptr<ContextCollector> contextCollector;
    // Shared, unlike the other members, so that a holder of the pointer can keep the clock alive
    // after the engine is gone.
    std::shared_ptr<RecordingPauseClock> pauseClock;
};

namespace {

// Fills in the entries that are null and leaves the others as given, so a caller can replace a
// single platform. Default run loop, input, workspace and permission objects are stored in owned,
// which must therefore live as long as the returned environment is used. Platforms supplied by the
// caller are not taken over and must stay alive on their own.
CaptureEngine::Environment completedEnvironment(CaptureEngine::Environment environment,
                                                CaptureEngineOwned& owned) {
    if (!environment.mainQueue) environment.mainQueue = &qtCaptureMainQueue();
    if (!environment.runLoop) {
        owned.runLoop = std::make_unique<QtCaptureRunLoop>();
        environment.runLoop = owned.runLoop.get();
    }
    if (!environment.pointerPlatform) {
        // The defaults that talk to X11 receive the environment's display name, so they all work
        // on the same display.
        owned.pointerPlatform =
            std::make_unique<X11PointerMonitorPlatform>(environment.displayName);
        environment.pointerPlatform = owned.pointerPlatform.get();
    }
    if (!environment.inputTaps) {
        owned.inputTaps = std::make_unique<X11InputEventTapProvider>(environment.displayName);
        environment.inputTaps = owned.inputTaps.get();
    }
    if (!environment.workspace) {
        owned.workspace = std::make_unique<X11WorkspacePlatform>(environment.displayName);
        environment.workspace = owned.workspace.get();
    }
    if (!environment.permissions) {
        LinuxPermissionPlatform::Options options;
        options.displayName = environment.displayName;
        owned.permissions = std::make_unique<LinuxPermissionPlatform>(options);
        environment.permissions = owned.permissions.get();
    }
    // The bridges are shared instances, so they are not stored in owned. The webcam manager is
    // kept by the environment itself.
    if (!environment.ideBridge) environment.ideBridge = &IDEBridge::shared();
    if (!environment.browserBridge) environment.browserBridge = &BrowserBridge::shared();
    if (!environment.webcamManager) environment.webcamManager = WebcamCaptureManager::create();
    return environment;
}

}  // namespace

// An empty environment means that every entry gets its default.
CaptureEngine::CaptureEngine() : CaptureEngine(Environment{}) {}

CaptureEngine::CaptureEngine(Environment environment)
    : m_owned(std::make_unique<CaptureEngineOwned>()),
      m_self(std::make_shared<CaptureEngine*>(this)) {
    // The owned structure has to exist by now because the defaults are stored in it. The lines
    // below dereference the environment's pointers, which may be null until this call has filled
    // them.
    m_environment = completedEnvironment(std::move(environment), *m_owned);
    CaptureEngineOwned& owned = *m_owned;
    // Construction publishes nothing: the members take their values before anyone subscribes.
    const bool granted = listenEventAccessGranted(*m_environment.permissions);
    keyboardCaptureAvailable.set(granted);
    owned.cursorTracker =
        std::make_unique<CursorTracker>(*m_environment.runLoop, *m_environment.pointerPlatform);
    owned.keyboardTracker =
        std::make_unique<KeyboardTracker>(*m_environment.runLoop, *m_environment.inputTaps);
    owned.scrollTracker =
        std::make_unique<ScrollTracker>(*m_environment.runLoop, *m_environment.inputTaps);
    owned.contextCollector = std::make_unique<ContextCollector>(*m_environment.workspace);
    owned.pauseClock = std::make_shared<RecordingPauseClock>();
    zoomResolver.set(std::make_shared<ZoomTargetResolver>());
    // The time comes from the environment's run loop, so a supplied run loop also decides this
    // initial value.
    recordingStartedAtDate.set(m_environment.runLoop->now());
    keyboardCaptureAvailableAtRecordingStart.set(
        listenEventAccessGranted(*m_environment.permissions));
}

// Deleting through the unique pointer needs the full definition of CaptureEngineOwned, which is
// available at this point.
CaptureEngine::~CaptureEngine() = default;

// The reference points into what the engine owns, so it must not be kept beyond the engine's
// lifetime. The same holds for the other trackers and the context collector.
CursorTracker& CaptureEngine::cursorTracker() {
    return *m_owned->cursorTracker;
}
KeyboardTracker& CaptureEngine::keyboardTracker() {
    return *m_owned->keyboardTracker;
}
ScrollTracker& CaptureEngine::scrollTracker() {
    return *m_owned->scrollTracker;
}
WebcamCaptureManager& CaptureEngine::webcamManager() {
    return *m_environment.webcamManager;
}
ContextCollector& CaptureEngine::contextCollector() {
    return *m_owned->contextCollector;
}
IDEBridge& CaptureEngine::ideBridge() {
    return *m_environment.ideBridge;
}
BrowserBridge& CaptureEngine::browserBridge() {
    return *m_environment.browserBridge;
}
RecordingPauseClock& CaptureEngine::pauseClock() {
    return *m_owned->pauseClock;
}
// Returns the shared pointer itself, for users that need the clock to outlive the engine; copy it
// to gain a share.
const std::shared_ptr<RecordingPauseClock>& CaptureEngine::sharedPauseClock() const {
    return m_owned->pauseClock;
}

// Zero is the one result that counts as granted; other codes all read as no access.
bool listenEventAccessGranted(PermissionPlatform& permissions) {
    return permissions.checkListenEventAccess() == 0;
}

// Despite its name it does not block for the outcome: it starts the operation on the calling
// thread and reports through the completion. The time limit starts counting after the operation's
// call has returned, so an operation that blocks delays it. With a limit of 5 seconds, an answer
// after 2 wins and the timeout error is then ignored.
void awaitWithTimeout(double seconds, std::exception_ptr timeoutError,
                      std::function<void(CaptureCompletion)> operation,
                      CaptureCompletion completion) {
    auto box = std::make_shared<CaptureTimeoutBox<std::exception_ptr>>(std::move(completion));
    // The callback shares ownership of the box, so an answer arriving after the time limit still
    // finds it alive.
    operation([box](std::exception_ptr error) { box->resumeOnce(std::move(error)); });
    // The time limit runs on a thread of its own; it holds only the box, so an operation that
    // finished first leaves it nothing to do.
    std::thread([box, seconds, timeoutError] {
        // Fractions of a second are kept, so 0.5 waits at least half a second. The sleep is not
        // cut short by an early answer, so the box lives at least until it ends.
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        box->resumeOnce(timeoutError);
    }).detach();
}

}  // namespace vexelo
