/*
 * Keeps the choices made in the recording window and drives a take from start to finish. Setters
 * store a value, run its reaction and announce the change; bus signals and service subscriptions
 * lead into the same methods. A start runs through a chain of continuations (permissions, content
 * filter, countdown, output files, engine), and a stop hands its package to the editor, a waiting
 * agent or a waiting quit. Deferred work reaches the state through a weak reference that the
 * destructor empties. Blocking work runs on other threads, which post their result back to the
 * main thread before the members are touched.
 */
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Agent/Requests/VexelRecordingRequests.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"
#include "Vexelo/App/AreaSelection/AreaSelectionGeometry.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/RecordingSetup/SetupPreviewStream.h"
#include "Vexelo/App/WindowStaging/RecordingWindowStaging.h"
#include "Vexelo/App/WindowStaging/WindowStagingTexts.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Devices/CameraSelection.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureError.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"
#include "Vexelo/Capture/Sources/SystemSettingsPanes.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

constexpr const char* ideAutomationEnabledKey = "VexelIDEAutomationEnabled";
constexpr const char* hasCompletedOnboardingKey = "Vexel.hasCompletedOnboarding";
constexpr const char* onboardingStepKey = "Vexel.onboardingStep";
constexpr const char* countdownEnabledKey = "Vexel.Recording.CountdownEnabled";

// The waits before each try to bring a project's editor window forward.
constexpr int bringToFrontDelays[] = {0, 50, 150, 300, 600};
// A quit waiting for the take says so once it has taken longer than this.
constexpr int quitStatusDelayMilliseconds = 400;
// How often a quit looks whether the finished movie has its index yet.
constexpr int movieRewriteLookMilliseconds = 50;

std::string stateErrorText(const std::exception_ptr& error) {
    return vexelRequestErrorMessage(error);
}

// What a stop that failed as Vexelo quit said, for the next launch's window.
constexpr const char* stopFailedAtQuitKey = "Vexel.Recording.StopFailedAtQuit";

// "0:12.4", "12:05.0".
std::string takeClockText(double seconds) {
    // Rounding to tenths first lets a carry reach the minutes: 59.97 s becomes 600 tenths and
    // reads "1:00.0", not "0:60.0". For 725 s there are 7250 tenths: 7250 / 600 gives 12 minutes,
    // 725 % 60 gives 5 seconds, and the last digit is 0.
    const auto tenths = static_cast<long long>(std::llround(seconds * 10));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60,
                  tenths % 10);
    return text;
}

// A take whose movie's finish was cut off kept what reached the disk, with its session file:
// what the window says of it; none for any other failure.
std::optional<std::string> cutTakeMessage(const std::exception_ptr& error) {
    // An exception_ptr cannot be looked into, so the error is thrown again and sorted by the catch
    // clauses. It must not be null, since rethrowing a null pointer is undefined; stopRecording
    // checks that before it calls.
    try {
        std::rethrow_exception(error);
    } catch (const CaptureError& failure) {
        if (failure.kind() != CaptureError::Case::writerFinishTimedOut) return std::nullopt;
        // With 12.4 seconds kept the text begins "The recording was cut off at 0:12.4: its movie";
        // without a known length the " at 0:12.4" part is left out.
        const std::optional<double> kept = failure.keptSeconds();
        return "The recording was cut off" + (kept ? " at " + takeClockText(*kept) : "") +
               ": its movie could not be finished in time, so the project holds the take up to "
               "there.";
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// Takes Qt's application name as it is. When that is empty, the file name of the first argument
// serves with its first letter raised, so a program started as "/opt/bin/vexelo" gives "Vexelo".
// The result can be empty when there are no arguments either.
// RecordingWindowEnvironment::application() hands it to the X11 source platform.
std::string ownWindowClass() {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        const QStringList arguments = QCoreApplication::arguments();
        if (!arguments.isEmpty()) name = QFileInfo(arguments.front()).fileName();
        if (!name.isEmpty() && name.front().isLower()) name.front() = name.front().toUpper();
    }
    return name.toStdString();
}

// The special members are defined here, where CaptureEngine.h is included: destroying an engine
// the environment owns needs its complete type.
RecordingWindowEnvironment::RecordingWindowEnvironment() = default;
RecordingWindowEnvironment::RecordingWindowEnvironment(RecordingWindowEnvironment&&) noexcept =
    default;
RecordingWindowEnvironment& RecordingWindowEnvironment::operator=(
    RecordingWindowEnvironment&&) noexcept = default;
RecordingWindowEnvironment::~RecordingWindowEnvironment() = default;

// Wires the window to the running application. The engine, source provider, level monitor and
// permissions coordinator are made for this environment, while the stores and coordinators reached
// through shared() are borrowed as plain pointers. Settings, scheduler and tutorial are left
// unset, and the constructor of RecordingWindowState fills them in.
RecordingWindowEnvironment RecordingWindowEnvironment::application() {
    RecordingWindowEnvironment environment;
    environment.captureEngine = std::make_unique<CaptureEngine>();
    environment.sourceProvider = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(std::string{}, ownWindowClass()));
    environment.microphoneLevelMonitor = MicrophoneLevelMonitor::create();
    PermissionsCoordinator::Environment permissions;
    permissions.checksOnWorker = true;
    environment.permissionsCoordinator = PermissionsCoordinator::create(std::move(permissions));
    environment.performancePolicy = &PerformancePolicyStore::shared();
    environment.recordingCoordinator = &RecordingCoordinator::shared();
    environment.menuBarState = &MenuBarState::shared();
    environment.launchCoordinator = &RecordingWindowLaunchCoordinator::shared();
    environment.recentProjects = RecentProjectsEnvironment::application();
    // A callback rather than a fixed path: the videos folder is looked up when a new package is
    // about to be made, so a change during the run is followed.
    environment.recordingsFolder = []() -> std::optional<std::filesystem::path> {
        const auto movies = userMoviesFolder();
        if (!movies) return std::nullopt;
        return *movies / "Vexelo";
    };
    // Weak, because the callback is copied into the preview hooks, the staging services and the
    // worker of a start. None of these copies keeps the provider alive, and once it is gone they
    // get no filter.
    std::weak_ptr<CaptureSourceProvider> provider = environment.sourceProvider;
    environment.contentFilter =
        [provider](CaptureSourceType source) -> std::optional<CaptureContentFilter> {
        if (auto strong = provider.lock()) return strong->contentFilter(source);
        return std::nullopt;
    };
    environment.browserBridge = &BrowserBridge::shared();
    return environment;
}

// Fills in what the environment left empty, restores the first step and any message from the
// settings, and connects to the services at the end. The order counts: later lines read the menu
// bar state, the settings and the engine that earlier ones made sure of. m_self is a shared cell
// holding this pointer. Deferred work keeps a weak reference to the cell, so it can tell that the
// state is gone without owning it.
RecordingWindowState::RecordingWindowState(RecordingWindowEnvironment environment, QObject* parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_self(std::make_shared<RecordingWindowState*>(this)) {
    auto& env = m_environment;
    if (!env.launchCoordinator) env.launchCoordinator = &RecordingWindowLaunchCoordinator::shared();
    if (!env.menuBarState) env.menuBarState = &MenuBarState::shared();
    if (!env.recordingCoordinator) env.recordingCoordinator = &RecordingCoordinator::shared();
    if (!env.performancePolicy) env.performancePolicy = &PerformancePolicyStore::shared();
    if (!env.tutorial) env.tutorial = &TutorialCoordinator::shared();
    // The bus is the menu bar state's, so this has to follow the line that fills in menuBarState.
    if (!env.recentProjects.bus) env.recentProjects.bus = &env.menuBarState->bus();
    // Stays null when the environment brought no settings, and the recent-projects store then
    // turns to the application's own.
    if (!env.recentProjects.settings) env.recentProjects.settings = env.settings;
    if (!env.schedule)
        env.schedule = [](int milliseconds, std::function<void()> work) {
            QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(work));
        };
    // settings() dereferences either the environment's object or this one, so one of the two must
    // exist before the first read below.
    if (!env.settings) m_ownedSettings = std::make_unique<QSettings>();

    // The first step, before anything is shown.
    QSettings& stored = settings();
    m_ideAutomationEnabled = stored.value(ideAutomationEnabledKey, false).toBool();
    const bool onboardingCompleted = stored.value(hasCompletedOnboardingKey, false).toBool();
    // The intent is only looked at here, to open the right step from the beginning;
    // consumeLaunchIntent takes it once the initial set-up is through. The two intents that need
    // the recording setup go straight there. With another intent, or none, the stored onboarding
    // flag decides between chooser and onboarding.
    const auto pending = env.launchCoordinator->pending;
    if (pending == RecordingWindowLaunchIntent::showRecordingSettings ||
        pending == RecordingWindowLaunchIntent::startRecording)
        m_startStep = ContentStartStep::recordingSetup;
    else
        m_startStep =
            onboardingCompleted ? ContentStartStep::chooser : ContentStartStep::onboarding;
    // Said by the window that comes after a quit whose stop failed.
    if (const QString failed = stored.value(stopFailedAtQuitKey).toString(); !failed.isEmpty())
        m_errorMessage = failed.toStdString();
    // Removed as soon as it was read, so the message belongs to this one launch.
    stored.remove(stopFailedAtQuitKey);
    if (!onboardingCompleted) {
        // A stored value that is no string, or that names no known step, is passed over and
        // onboarding begins at the member's initial step.
        const QVariant step = stored.value(onboardingStepKey);
        if (step.typeId() == QMetaType::QString)
            if (auto restored = onboardingStepFromRawValue(step.toString().toStdString()))
                m_onboardingStep = *restored;
    }

    // The baseline for observeServices, which reacts when the engine's value differs from the last
    // one seen. An engine that is already recording or paused here is therefore not taken for a
    // change.
    m_lastEngineRecording = captureEngine().isRecording();
    m_lastEnginePaused = captureEngine().isPaused();
    SetupPreviewStream::Hooks preview;
    // The hooks hold a plain pointer to this state. That works because the state owns
    // m_setupPreview and destroys it in its destructor, while the members the hooks read still
    // exist.
    preview.selectedSource = [this] { return m_selectedSource; };
    preview.storeContentRect = [this](std::optional<CaptureSourceRect> rect) {
        // An equal rectangle is dropped, so a stream that reports the same content again does not
        // make the window update.
        if (m_selectedSourceContentRect == rect) return;
        m_selectedSourceContentRect = rect;
        notifyChanged();
    };
    preview.contentFilter = env.contentFilter;
    preview.showsCursor = [this] { return m_recordingConfig.showsCursor; };
    preview.resolvedMode = [this] { return performancePolicy().resolvedMode(); };
    m_setupPreview =
        std::make_unique<SetupPreviewStream>(captureEngine(), qtCaptureMainQueue(), preview);
    connect(this, &RecordingWindowState::setupPreviewRequested, this,
            [this](const CaptureSourceItem& source) { m_setupPreview->start(source); });
    // Connected after the members are set, so a reaction to the first signal finds the settings,
    // the baselines and the preview in place.
    observeServices();
    connectBus();
    connect(&tutorial(), &TutorialCoordinator::currentStepIndexChanged, this,
            &RecordingWindowState::handleTutorialStepChange);
}

RecordingWindowState::~RecordingWindowState() {
    // Calls waiting for a start of this window learn that it will not come.
    endStart(std::string(startWindowClosedMessage));
    // Dropped before the preview is torn down, so engine changes caused by that are not reported
    // to a state that is on its way out.
    m_subscriptions.clear();
    m_setupPreview.reset();
    // Work still queued finds the state gone.
    m_self.reset();
}

// The constructor sees to it that one of the two objects exists, so the reference is valid for the
// state's whole life.
QSettings& RecordingWindowState::settings() const {
    return m_environment.settings ? *m_environment.settings : *m_ownedSettings;
}

// Runs work after the delay if the state still exists, and drops it otherwise. The work receives
// the state as an argument, so it need not capture this. With the default scheduler a delay of 0
// does not mean at once: the work waits for the next turn of the event loop.
void RecordingWindowState::later(int milliseconds,
                                 std::function<void(RecordingWindowState&)> work) {
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    m_environment.schedule(milliseconds, [weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(**self);
    });
}

void RecordingWindowState::notifyChanged() {
    Q_EMIT changed();
}

void RecordingWindowState::observeServices() {
    m_subscriptions.push_back(
        captureEngine().observers().subscribe([this](const CaptureEngineChanges& changes) {
            if (changes.contains(CaptureEngineProperty::isRecording) &&
                captureEngine().isRecording() != m_lastEngineRecording) {
                // Stored before the reaction runs. handleRecordingStateChange can pause the
                // engine, which may report again from inside this call, and that nested report
                // must find the recording state already noted.
                m_lastEngineRecording = captureEngine().isRecording();
                handleRecordingStateChange();
                Q_EMIT recordingStateChanged();
                notifyChanged();
            }
            if (changes.contains(CaptureEngineProperty::isPaused) &&
                captureEngine().isPaused() != m_lastEnginePaused) {
                m_lastEnginePaused = captureEngine().isPaused();
                Q_EMIT recordingStateChanged();
                notifyChanged();
            }
        }));
    m_subscriptions.push_back(
        performancePolicy().subscribe([this](const PerformancePolicyStoreChanges& changes) {
            // These two properties hold what applyPerformancePolicy passes on: the selected mode,
            // and the signals with the low-power flag and the thermal state.
            if (changes.contains(PerformancePolicyStoreProperty::selectedMode) ||
                changes.contains(PerformancePolicyStoreProperty::performanceSignals))
                applyPerformancePolicy();
        }));
    m_subscriptions.push_back(sourceProvider().subscribe(
        [this](const CaptureSourceProviderChanges&) { notifyChanged(); }));
    m_subscriptions.push_back(permissionsCoordinator().subscribe(
        [this](const PermissionsCoordinatorChanges&) { notifyChanged(); }));
    connect(&recordingCoordinator(), &RecordingCoordinator::segmentTargetChanged, this,
            &RecordingWindowState::notifyChanged);
}

// Routes the bus signals to their handlers. This object is the receiver of each connection, so Qt
// ends them when the state is destroyed and the bus may outlive the window. Pause and resume share
// one handler that is told which of the two is wanted.
void RecordingWindowState::connectBus() {
    VexelRequestBus& bus = menuBarState().bus();
    connect(&bus, &VexelRequestBus::bindViewportRequested, this,
            &RecordingWindowState::handleBindViewportRequest);
    connect(&bus, &VexelRequestBus::markBeatRequested, this,
            &RecordingWindowState::handleMarkBeatRequest);
    connect(&bus, &VexelRequestBus::recordInteractionRequested, this,
            &RecordingWindowState::handleRecordInteractionRequest);
    connect(&bus, &VexelRequestBus::stageWindowRequested, this,
            &RecordingWindowState::handleStageWindowRequest);
    connect(&bus, &VexelRequestBus::stageLayoutRequested, this,
            &RecordingWindowState::handleStageLayoutRequest);
    connect(&bus, &VexelRequestBus::activateWindowRequested, this,
            &RecordingWindowState::handleActivateWindowRequest);
    connect(&bus, &VexelRequestBus::stopRecordingRequested, this,
            &RecordingWindowState::handleStopRequest);
    connect(&bus, &VexelRequestBus::pauseRecordingRequested, this,
            [this] { handlePauseResumeRequest(true); });
    connect(&bus, &VexelRequestBus::resumeRecordingRequested, this,
            [this] { handlePauseResumeRequest(false); });
    connect(&bus, &VexelRequestBus::showRecordingSettingsRequested, this,
            &RecordingWindowState::handleShowRecordingSettingsRequest);
    connect(&bus, &VexelRequestBus::showOnboardingRequested, this,
            &RecordingWindowState::handleShowOnboardingRequest);
    connect(&bus, &VexelRequestBus::replayTutorialRequested, this,
            &RecordingWindowState::handleReplayTutorialRequest);
    connect(&bus, &VexelRequestBus::startRecordingRequested, this,
            &RecordingWindowState::handleStartRequest);
    connect(&bus, &VexelRequestBus::openProjectRequested, this,
            &RecordingWindowState::handleOpenProjectRequest);
    connect(&bus, &VexelRequestBus::captureSourcesRequested, this,
            &RecordingWindowState::handleCaptureSourcesRequest);
    connect(&bus, &VexelRequestBus::configureRecordingRequested, this,
            &RecordingWindowState::handleConfigureRecordingRequest);
    connect(&bus, &VexelRequestBus::recentProjectsChanged, this,
            &RecordingWindowState::bumpRecentProjectsRefresh);
}

// Setters and their reactions.

void RecordingWindowState::setSelectedSource(std::optional<CaptureSourceItem> source) {
    // An equal value ends the call here, as in most of the setters below, so a reaction may set a
    // value again without going round in circles. The member is stored before the reaction,
    // because handleSelectedSourceChange reads the new source from it.
    if (m_selectedSource == source) return;
    m_selectedSource = std::move(source);
    handleSelectedSourceChange();
    notifyChanged();
}

void RecordingWindowState::setSelectedSourceMode(SourceSelectionMode mode) {
    if (m_selectedSourceMode == mode) return;
    m_selectedSourceMode = mode;
    handleSourceModeChange();
    notifyChanged();
}

void RecordingWindowState::setSelectedArea(std::optional<ContentAreaSelection> area) {
    if (m_selectedArea == area) return;
    m_selectedArea = std::move(area);
    refreshLivePreview();
    syncMenuBarState();
    notifyChanged();
}

void RecordingWindowState::setIncludesWebcamSource(bool value) {
    if (m_includesWebcamSource == value) return;
    m_includesWebcamSource = value;
    handleWebcamSourceToggle();
    notifyChanged();
}

void RecordingWindowState::setIncludesSystemAudioSource(bool value) {
    if (m_includesSystemAudioSource == value) return;
    m_includesSystemAudioSource = value;
    syncRecordingConfigFromToggles();
    notifyChanged();
}

void RecordingWindowState::setIncludesMicrophoneSource(bool value) {
    if (m_includesMicrophoneSource == value) return;
    m_includesMicrophoneSource = value;
    handleMicrophoneSourceToggle();
    notifyChanged();
}

// Stores the settings and lets handleRecordingConfigChange compare old with new. There is no early
// return for equal settings, so changed() is emitted in any case. A reaction may call this method
// again, as the resolution fallback does: that inner call ends because its own before and after
// soon stop differing.
void RecordingWindowState::setRecordingConfig(RecordingConfig config) {
    // The settings have no equality of their own; the reactions compare what they watch.
    const RecordingConfig before = std::exchange(m_recordingConfig, std::move(config));
    handleRecordingConfigChange(before);
    notifyChanged();
}

void RecordingWindowState::setErrorMessage(std::optional<std::string> message) {
    if (m_errorMessage == message) return;
    m_errorMessage = std::move(message);
    notifyChanged();
}

void RecordingWindowState::setSelectedSettingsTab(std::optional<RecordingSettingsTab> tab) {
    if (m_selectedSettingsTab == tab) return;
    m_selectedSettingsTab = tab;
    notifyChanged();
}

void RecordingWindowState::setStartStep(ContentStartStep step) {
    if (m_startStep == step) return;
    m_startStep = step;
    // The level meter belongs to the setup step: arriving there can start it, and leaving stops
    // it.
    updateMicrophoneLevelMonitor();
    notifyChanged();
}

void RecordingWindowState::setOnboardingStep(OnboardingStep step) {
    if (m_onboardingStep == step) return;
    m_onboardingStep = step;
    // Written at each change, so that a launch after an unfinished onboarding goes on from this
    // step; the constructor reads it back.
    settings().setValue(onboardingStepKey, QString::fromUtf8(rawValue(step).data()));
    notifyChanged();
}

void RecordingWindowState::setHoveredRecentProjectID(std::optional<std::string> id) {
    if (m_hoveredRecentProjectID == id) return;
    m_hoveredRecentProjectID = std::move(id);
    notifyChanged();
}

void RecordingWindowState::setWelcomeGlowPhase(bool value) {
    if (m_welcomeGlowPhase == value) return;
    m_welcomeGlowPhase = value;
    notifyChanged();
}

// The setting itself is the one copy, so there is no member that could fall out of step with it. A
// missing value counts as off.
bool RecordingWindowState::recordingCountdownEnabled() const {
    return settings().value(countdownEnabledKey, false).toBool();
}

void RecordingWindowState::setRecordingCountdownEnabled(bool value) {
    if (recordingCountdownEnabled() == value) return;
    settings().setValue(countdownEnabledKey, value);
    notifyChanged();
}

void RecordingWindowState::setShowContextDebugOverlay(bool value) {
    if (m_showContextDebugOverlay == value) return;
    m_showContextDebugOverlay = value;
    notifyChanged();
}

void RecordingWindowState::setIdeAutomationEnabled(bool value) {
    if (m_ideAutomationEnabled == value) return;
    m_ideAutomationEnabled = value;
    notifyChanged();
}

void RecordingWindowState::setBrowserAutomationEnabled(bool value) {
    if (m_browserAutomationEnabled == value) return;
    m_browserAutomationEnabled = value;
    notifyChanged();
}

void RecordingWindowState::setShowsExtensionTroubleshooting(bool value) {
    if (m_showsExtensionTroubleshooting == value) return;
    m_showsExtensionTroubleshooting = value;
    notifyChanged();
}

void RecordingWindowState::setRefreshingWebcamSetup(bool value) {
    if (m_isRefreshingWebcamSetup == value) return;
    m_isRefreshingWebcamSetup = value;
    notifyChanged();
}

void RecordingWindowState::showWebcamRefreshMessage(std::string message) {
    m_webcamRefreshStatusMessage = message;
    notifyChanged();
    later(2000, [message](RecordingWindowState& state) {
        // A different message shown within the 2 seconds has a timer of its own, so this one must
        // not clear it.
        if (state.m_webcamRefreshStatusMessage != message) return;
        state.m_webcamRefreshStatusMessage.reset();
        state.notifyChanged();
    });
}

// Checks the permissions afresh, then lists the cameras again and restarts the preview. done
// receives whether access was granted and whether the configured camera is still in the list;
// having none configured counts as kept. relist takes the state as its argument because it may run
// long after this call has returned, once the user has answered a permission question.
void RecordingWindowState::refreshCameraListAndPreview(
    std::function<void(bool granted, bool selectionKept)> done) {
    auto relist = [](RecordingWindowState& state) {
        const auto configured = state.m_recordingConfig.webcamDeviceID;
        state.refreshWebcamOptions();
        bool kept = true;
        if (configured) {
            kept = false;
            for (const auto& option : state.m_webcamOptions)
                if (option.id == *configured) kept = true;
        }
        // The configured camera is gone from the list, so the id is cleared and the default camera
        // takes its place. Going through setRecordingConfig lets the resolution list and the
        // preview follow.
        if (!kept) {
            RecordingConfig config = state.m_recordingConfig;
            config.webcamDeviceID.reset();
            state.setRecordingConfig(std::move(config));
        }
        if (state.m_recordingConfig.capturesWebcam) {
            // A fresh preview, also of the same camera.
            state.captureEngine().stopWebcamPreview();
            // Forgetting the key forces the restart: updateCameraPreview returns early while the
            // key still matches the same camera and format. It is told not to list the cameras, as
            // that has just been done above.
            state.m_cameraPreview.reset();
            state.updateCameraPreview(false);
        }
        state.notifyChanged();
        return kept;
    };
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    permissionsCoordinator().refreshAsync([weak, relist, done] {
        auto self = weak.lock();
        if (!self) return;
        (**self).refreshCameraListOnceChecked(relist, done);
    });
}

// With access granted, relist runs at once. Otherwise the permission is requested, and what
// happens next depends on the camera state found when the answer comes. done may be empty.
void RecordingWindowState::refreshCameraListOnceChecked(
    const std::function<bool(RecordingWindowState&)>& relist,
    const std::function<void(bool granted, bool selectionKept)>& done) {
    if (permissionsCoordinator().camera() == PermissionState::granted) {
        const bool kept = relist(*this);
        if (done) done(true, kept);
        return;
    }
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    // The request sets the camera's state as it answers.
    permissionsCoordinator().requestCameraPermission([weak, relist, done] {
        auto self = weak.lock();
        if (!self) return;
        RecordingWindowState& state = **self;
        if (state.permissionsCoordinator().camera() != PermissionState::granted) {
            // A refused camera turns the webcam off.
            if (state.m_includesWebcamSource) {
                state.m_includesWebcamSource = false;
                state.syncRecordingConfigFromToggles();
            }
            state.notifyChanged();
            // The camera list was not gone through, so the selection is reported as untouched.
            if (done) done(false, true);
            return;
        }
        const bool kept = relist(state);
        if (done) done(true, kept);
    });
}

bool RecordingWindowState::usesCompactWindow() const {
    return vexelo::usesCompactWindow(m_startStep, captureEngine().isRecording());
}

void RecordingWindowState::handleSelectedSourceChange() {
    // The rectangle describes the content of the former source and would be wrong for the new one.
    m_selectedSourceContentRect.reset();
    captureEngine().refreshKeyboardCaptureAvailability();
    refreshLivePreview();
    if (m_selectedSource)
        reconcileAreaSelection(*m_selectedSource);
    else
        m_selectedArea.reset();
    syncMenuBarState();
}

void RecordingWindowState::handleSourceModeChange() {
    captureEngine().refreshKeyboardCaptureAvailability();
    refreshLivePreview();
    syncMenuBarState();
}

// Switching off takes effect at once. Switching on waits for the camera permission, so the
// recording settings gain the webcam only after access was granted. After a refusal there is
// nothing left to do here, because requestCameraAccess has then switched the webcam off again and
// set the message.
void RecordingWindowState::handleWebcamSourceToggle() {
    if (!m_includesWebcamSource) {
        syncRecordingConfigFromToggles();
        return;
    }
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    requestCameraAccess([weak](bool granted) {
        auto self = weak.lock();
        if (!self || !granted) return;
        (*self)->syncRecordingConfigFromToggles();
        (*self)->notifyChanged();
    });
}

// Works like the webcam switch: off applies immediately, on waits for the permission. The settings
// are derived before the meter is updated, so the meter sees the state the recording would use.
void RecordingWindowState::handleMicrophoneSourceToggle() {
    if (!m_includesMicrophoneSource) {
        syncRecordingConfigFromToggles();
        updateMicrophoneLevelMonitor();
        return;
    }
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    ensureMicrophonePermission([weak](bool usable) {
        auto self = weak.lock();
        if (!self || !usable) return;
        (*self)->syncRecordingConfigFromToggles();
        (*self)->updateMicrophoneLevelMonitor();
        (*self)->notifyChanged();
    });
}

// Has the permissions checked anew before their state is read, since access can change outside the
// application. done gets true when the microphone may be used; with false, refuseMicrophone has
// already switched it off.
void RecordingWindowState::ensureMicrophonePermission(std::function<void(bool)> done) {
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    permissionsCoordinator().refreshAsync([weak, done = std::move(done)]() mutable {
        if (auto self = weak.lock())
            (**self).ensureMicrophonePermissionOnceChecked(std::move(done));
    });
}

// Asks the user only while the permission is undetermined. A state that is neither granted nor
// undetermined counts as refused without a question.
void RecordingWindowState::ensureMicrophonePermissionOnceChecked(std::function<void(bool)> done) {
    const PermissionState state = permissionsCoordinator().microphone();
    // Used on both ways to a grant. It takes the state as a parameter instead of capturing this,
    // because the second way runs after the user's answer, when the window may have closed.
    auto grant = [](RecordingWindowState& self, const std::function<void(bool)>& finish) {
        self.refreshMicrophoneOptions();
        self.updateMicrophoneLevelMonitor();
        finish(true);
    };
    if (state == PermissionState::granted) {
        grant(*this, done);
        return;
    }
    if (state != PermissionState::notDetermined) {
        refuseMicrophone();
        done(false);
        return;
    }
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    permissionsCoordinator().requestMicrophonePermission([weak, grant, done] {
        auto self = weak.lock();
        if (!self) return;
        RecordingWindowState& owner = **self;
        if (owner.permissionsCoordinator().microphone() == PermissionState::granted) {
            grant(owner, done);
            return;
        }
        owner.refuseMicrophone();
        done(false);
    });
}

void RecordingWindowState::refuseMicrophone() {
    sendUsageEvent("permission_denied", {{"kind", "microphone"}});
    // The switch goes off before the settings are derived from it, so the microphone drops out of
    // the audio mode: "both" becomes "system", and "microphone" becomes "off".
    m_includesMicrophoneSource = false;
    syncRecordingConfigFromToggles();
    updateMicrophoneLevelMonitor();
    openMicrophoneSettings();
    // This desktop has no privacy pane to open, so the window says what happened.
    m_errorMessage = microphoneRefusedMessage;
    notifyChanged();
}

// Requests the permission and reads the outcome from the coordinator, as the callback carries
// none. A grant refills the camera list before done runs, so done finds the cameras there. A
// refusal turns the webcam off and sets the message before done hears of it.
void RecordingWindowState::requestCameraAccess(std::function<void(bool)> done) {
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    permissionsCoordinator().requestCameraPermission([weak, done = std::move(done)] {
        auto self = weak.lock();
        if (!self) return;
        RecordingWindowState& state = **self;
        if (state.permissionsCoordinator().camera() == PermissionState::granted) {
            state.refreshWebcamOptions();
            state.notifyChanged();
            done(true);
            return;
        }
        state.sendUsageEvent("permission_denied", {{"kind", "camera"}});
        state.m_includesWebcamSource = false;
        state.syncRecordingConfigFromToggles();
        // No camera pane to open here either: the message stands in for it.
        state.m_errorMessage = cameraRefusedMessage;
        state.notifyChanged();
        done(false);
    });
}

// Compares the settings field by field and runs what depends on those that differ. `now` refers to
// the member, so a nested change is seen by the later comparisons. Say a new camera lacks the
// chosen resolution: refreshWebcamResolutionOptions sets it to automatic, and that inner call
// starts the preview. Back here the resolution differs too, but updateCameraPreview finds its key
// unchanged and leaves the running preview alone.
void RecordingWindowState::handleRecordingConfigChange(const RecordingConfig& before) {
    const RecordingConfig& now = m_recordingConfig;
    if (before.microphoneDeviceID != now.microphoneDeviceID) updateMicrophoneLevelMonitor();
    if (before.capturesWebcam != now.capturesWebcam) {
        updateCameraPreview(true);
        applyWebcamPresentation();
    }
    // The resolutions a camera offers are looked up for a frame rate, so the list is renewed
    // first; the preview then starts with a resolution that is still offered.
    if (before.frameRate != now.frameRate) {
        refreshWebcamResolutionOptions();
        updateCameraPreview(true);
    }
    if (before.webcamDeviceID != now.webcamDeviceID) {
        refreshWebcamResolutionOptions();
        updateCameraPreview(true);
    }
    if (before.webcamResolution != now.webcamResolution) updateCameraPreview(true);
    if (!(WebcamStyleObservation::of(before) == WebcamStyleObservation::of(now)))
        applyWebcamStyle();
    if (!(WebcamPresentationObservation::of(before) == WebcamPresentationObservation::of(now)))
        applyWebcamPresentation();
}

// Runs when the engine begins and when it ends a recording, whoever caused it. It moves the tour
// on, applies a wanted pause, and brings previews, meter and menu bar in line with the new state.
void RecordingWindowState::handleRecordingStateChange() {
    CaptureEngine& engine = captureEngine();
    // Whoever started the recording, the tour's record step is done.
    if (engine.isRecording()) advanceTutorialPast(TutorialStepID::recordButton);
    engine.refreshKeyboardCaptureAvailability();
    // The recording takes the camera over; afterwards its preview starts afresh.
    if (engine.isRecording()) m_cameraPreview.reset();
    // An agent-paced start is held paused before the engine takes its first frame.
    if (engine.isRecording() && m_pauseWhenRecordingStarts) {
        // Lowered before the pause, so that it counts for this one start and the next recording
        // does not begin paused.
        m_pauseWhenRecordingStarts = false;
        engine.pauseRecording();
    }
    // stopRecording raises this flag before the engine stops, so the end of its take does not
    // bring the previews back; resetAfterRecording tidies up instead. A take that ended without
    // passing through stopRecording finds the flag as it was, normally down, and takes the other
    // branch.
    if (m_suppressLivePreviewAfterRecording) {
        if (engine.isRecording()) {
            refreshLivePreview();
            updateCameraPreview(true);
        } else {
            m_selectedSourceContentRect.reset();
        }
    } else {
        // Serves both directions. When a recording begins, refreshLivePreview sees the engine
        // recording and stops the setup preview; when one ends, both previews start again if there
        // is a source or a webcam to show.
        refreshLivePreview();
        updateCameraPreview(true);
    }
    updateMicrophoneLevelMonitor();
    applyWebcamPresentation();
    syncMenuBarState();
}

// What the reactions call.

void RecordingWindowState::syncRecordingConfigFromToggles() {
    // The switches decide and the settings follow: system audio and microphone both on give
    // "both", one alone gives its own mode, and neither gives "off". The copy goes through
    // setRecordingConfig, so the reactions see what changed and start or stop the webcam preview.
    RecordingConfig config = m_recordingConfig;
    config.capturesWebcam = m_includesWebcamSource;
    if (m_includesSystemAudioSource && m_includesMicrophoneSource)
        config.audioMode = RecordingConfig::AudioInputMode::both;
    else if (m_includesSystemAudioSource)
        config.audioMode = RecordingConfig::AudioInputMode::system;
    else if (m_includesMicrophoneSource)
        config.audioMode = RecordingConfig::AudioInputMode::microphone;
    else
        config.audioMode = RecordingConfig::AudioInputMode::off;
    setRecordingConfig(std::move(config));
}

void RecordingWindowState::applyPerformancePolicy() {
    const auto& signals_ = performancePolicy().performanceSignals();
    captureEngine().applyPerformanceMode(performancePolicy().selectedMode(),
                                         signals_.isLowPowerModeEnabled, signals_.thermalState);
}

void RecordingWindowState::applyWebcamStyle() {
    CaptureEngine& engine = captureEngine();
    const RecordingConfig& config = m_recordingConfig;
    engine.webcamShape.set(config.webcamShape);
    engine.webcamPosition.set(config.webcamPosition);
    engine.webcamPositionX.set(config.webcamPositionX);
    engine.webcamPositionY.set(config.webcamPositionY);
    engine.webcamSize.set(config.webcamSize);
    engine.webcamOpacity.set(config.webcamOpacity);
    engine.webcamCornerRadius.set(config.webcamCornerRadius);
}

void RecordingWindowState::applyWebcamPresentation() {
    captureEngine().setWebcamPresentation(m_recordingConfig.webcamVisible,
                                          m_recordingConfig.webcamFullFrame);
}

// Brings the webcam preview in line with the settings. m_cameraPreview holds the camera,
// resolution and frame rate of the preview this state started, and is empty when it started none;
// that is how the method tells a preview to keep from one to replace.
void RecordingWindowState::updateCameraPreview(bool refreshCameraList) {
    CaptureEngine& engine = captureEngine();
    auto stopPreview = [&] {
        // The engine is told to stop only when the key shows that a preview was started from here.
        if (m_cameraPreview) engine.stopWebcamPreview();
        m_cameraPreview.reset();
    };
    if (m_suppressLivePreviewAfterRecording) {
        stopPreview();
        return;
    }
    // The camera belongs to the recording now, so it is neither stopped nor started. This test
    // comes after the one for the suppressed preview, which still gets its preview stopped.
    if (engine.isRecording()) return;
    if (!m_recordingConfig.capturesWebcam) {
        stopPreview();
        return;
    }
    // Has to come before the key is built. Refreshing can replace a resolution the camera lacks by
    // automatic through setRecordingConfig, and its reaction enters this method again and starts
    // the preview. The key below is then built from the corrected settings, equals the stored one,
    // and the outer call returns.
    if (refreshCameraList) refreshWebcamOptions();
    // A preview of the same camera in the same format keeps running.
    const CameraPreviewKey key{m_recordingConfig.webcamDeviceID, m_recordingConfig.webcamResolution,
                               static_cast<int>(m_recordingConfig.frameRate)};
    if (m_cameraPreview == key) return;
    engine.startWebcamPreview(key.deviceID, key.resolution, key.frameRate);
    m_cameraPreview = key;
}

// Decides between three outcomes: metering, wanted but without access, and not wanted. The meter
// runs on the setup step with the microphone on and no recording in progress. The callbacks are
// bound first, so the first report of a meter started here already has somewhere to go.
void RecordingWindowState::updateMicrophoneLevelMonitor() {
    bindMicrophoneLevelCallbacks();
    const bool wanted = m_startStep == ContentStartStep::recordingSetup &&
                        m_includesMicrophoneSource && !captureEngine().isRecording();
    if (wanted && permissionsCoordinator().microphone() == PermissionState::granted) {
        refreshMicrophoneOptions();
        // The meter of the same microphone keeps running.
        // (Compared inside: an empty outer would equal the default microphone's empty id.)
        if (m_meteredMicrophone && *m_meteredMicrophone == m_recordingConfig.microphoneDeviceID)
            return;
        // Set before the start, because the callbacks throw away reports while this is empty. The
        // outer optional says whether a meter runs and the inner one which microphone it listens
        // to; an empty inner value is the default microphone.
        m_meteredMicrophone.emplace(m_recordingConfig.microphoneDeviceID);
        microphoneLevelMonitor().start(m_recordingConfig.microphoneDeviceID);
        return;
    }
    if (wanted) {
        // Without access the meter says why it shows nothing.
        microphoneLevelMonitor().stop(false);
        m_meteredMicrophone.reset();
        // A permission that has not been asked for shows as idle, so the user does not read of a
        // refusal that never happened.
        m_microphoneLevelStatus = permissionsCoordinator().microphone() == PermissionState::denied
                                      ? MicrophoneLevelMonitorStatus::permissionDenied()
                                      : MicrophoneLevelMonitorStatus::idle();
        m_microphoneLevel = 0;
        return;
    }
    microphoneLevelMonitor().stop(true);
    m_meteredMicrophone.reset();
    m_microphoneLevel = 0;
    m_microphoneLevelStatus = MicrophoneLevelMonitorStatus::idle();
}

// Assigning replaces the former callbacks, so this can be called at each update without reports
// arriving twice.
void RecordingWindowState::bindMicrophoneLevelCallbacks() {
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    // A meter that was stopped may still report from its own queue: only the running one counts.
    microphoneLevelMonitor().onLevelChange = [weak](float level) {
        if (auto self = weak.lock(); self && (*self)->m_meteredMicrophone) {
            (*self)->m_microphoneLevel = level;
            (*self)->notifyChanged();
        }
    };
    microphoneLevelMonitor().onStatusChange = [weak](const MicrophoneLevelMonitorStatus& status) {
        if (auto self = weak.lock(); self && (*self)->m_meteredMicrophone) {
            (*self)->m_microphoneLevelStatus = status;
            (*self)->notifyChanged();
        }
    };
}

void RecordingWindowState::refreshMicrophoneOptions() {
    const auto devices = m_environment.microphoneDevices ? m_environment.microphoneDevices()
                                                         : availableMicrophoneDevices();
    std::vector<MicrophoneOption> options;
    options.reserve(devices.size());
    for (const auto& device : devices) options.push_back({device.uniqueID, device.localizedName});
    m_microphoneOptions = std::move(options);
}

// Decides whether the setup preview may run: not while it is held back after a take, not during a
// recording, and not without a source. Otherwise a start is asked for. When the preview goes, its
// content rectangle is forgotten with it.
void RecordingWindowState::refreshLivePreview() {
    if (m_suppressLivePreviewAfterRecording || captureEngine().isRecording() || !m_selectedSource) {
        m_selectedSourceContentRect.reset();
        stopLivePreview();
        return;
    }
    startLivePreview(*m_selectedSource);
}

void RecordingWindowState::startLivePreview(const CaptureSourceItem& source) {
    // On the next turn, so a burst of changes asks once for the source that stays selected.
    later(0, [source](RecordingWindowState& state) {
        // Looked at again when the turn comes, since a recording or another choice may have come
        // in between. The ids are compared and not the whole items, so a source whose frame
        // changed meanwhile still counts as the same one.
        if (state.captureEngine().isRecording() || !state.m_selectedSource ||
            state.m_selectedSource->id != source.id)
            return;
        Q_EMIT state.setupPreviewRequested(source);
    });
}

void RecordingWindowState::stopLivePreview() {
    // A new generation, so frames of the stream that ends are dropped.
    captureEngine().stopSetupPreview(true, [](std::exception_ptr) {});
}

void RecordingWindowState::refreshWebcamOptions() {
    const CameraDiscovery& discovery =
        m_environment.cameraDiscovery ? *m_environment.cameraDiscovery : systemCameraDiscovery();
    std::vector<WebcamOption> options;
    for (const auto& camera : availableCameraDevices(discovery))
        if (camera) options.push_back({camera->uniqueID(), camera->localizedName()});
    m_webcamOptions = std::move(options);
    // Which resolutions there are depends on the cameras found, so both lists are renewed
    // together.
    refreshWebcamResolutionOptions();
}

void RecordingWindowState::refreshWebcamResolutionOptions() {
    const CameraDiscovery& discovery =
        m_environment.cameraDiscovery ? *m_environment.cameraDiscovery : systemCameraDiscovery();
    std::vector<WebcamResolutionOption> options;
    for (auto resolution :
         supportedWebcamResolutions(m_recordingConfig.webcamDeviceID,
                                    static_cast<int>(m_recordingConfig.frameRate), discovery))
        options.push_back({resolution});
    // A camera that reports no resolutions still gets one default entry, so the list shown is not
    // empty.
    if (options.empty()) options.push_back({});
    m_webcamResolutionOptions = std::move(options);
    const bool offered =
        std::any_of(m_webcamResolutionOptions.begin(), m_webcamResolutionOptions.end(),
                    [this](const WebcamResolutionOption& option) {
                        return option.resolution == m_recordingConfig.webcamResolution;
                    });
    // A resolution missing from the new list would name something the camera cannot do, so it
    // becomes automatic. The change goes through setRecordingConfig, which runs the reactions; the
    // preview then follows without the caller's help. The options are stored before this point
    // because those reactions can come back to this method.
    if (!offered) {
        RecordingConfig config = m_recordingConfig;
        config.webcamResolution = RecordingConfig::WebcamResolution::automatic;
        setRecordingConfig(std::move(config));
    }
}

// The keys are those of an application bundle. When the environment does not answer for them, the
// short version is Qt's application version and there is no build number.
std::optional<std::string> RecordingWindowState::versionFooterText() const {
    const auto value = [this](const std::string& key) -> std::optional<std::string> {
        if (m_environment.bundleValue) return m_environment.bundleValue(key);
        if (key == "CFBundleShortVersionString")
            return QCoreApplication::applicationVersion().toStdString();
        return std::nullopt;
    };
    return vexelo::versionFooterText(value("CFBundleShortVersionString"), value("CFBundleVersion"));
}

// An area lies on one display, known by its number. It survives when that display is chosen, and
// is dropped when a window or another display is. An area on display 1, for example, stays while
// display 1 is chosen and goes with display 2.
void RecordingWindowState::reconcileAreaSelection(const CaptureSourceItem& item) {
    if (!m_selectedArea) return;
    if (item.id.isWindow() || item.id.number != m_selectedArea->displayID) m_selectedArea.reset();
}

// Start-up and the window's procedures.

void RecordingWindowState::runInitialSetup(std::function<void()> done) {
    // The switches and the performance policy are applied before the environment is refreshed,
    // because the camera preview and the meter that start at the end of the refresh already go by
    // these settings.
    syncRecordingConfigFromToggles();
    applyPerformancePolicy();
    // The listing can finish after the window closed: the rest of the set-up needs the state.
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    refreshCaptureEnvironment(false, [weak, done = std::move(done)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        RecordingWindowState& state = **self;
        state.bindMicrophoneLevelCallbacks();
        state.updateMicrophoneLevelMonitor();
        state.applyWebcamStyle();
        state.applyWebcamPresentation();
        // Left to the end, because an intent can start a recording, and that needs the sources,
        // devices and permissions found by now.
        state.consumeLaunchIntent(std::move(done));
    });
}

void RecordingWindowState::refreshCaptureEnvironment(bool forceSourceRefresh,
                                                     std::function<void()> done) {
    // The permission checks wait on the X server and the sound server: the rest goes on once
    // they have answered, on the main thread.
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    permissionsCoordinator().refreshAsync(
        [weak, forceSourceRefresh, done = std::move(done)]() mutable {
            if (auto self = weak.lock())
                (**self).refreshCaptureEnvironmentOnceChecked(forceSourceRefresh, std::move(done));
        });
}

void RecordingWindowState::refreshCaptureEnvironmentOnceChecked(bool forceSourceRefresh,
                                                                std::function<void()> done) {
    captureEngine().refreshKeyboardCaptureAvailability();
    refreshMicrophoneOptions();
    refreshWebcamOptions();
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    // Shared by the way without a listing and the way after it. From here on done is called even
    // when the state has gone, which lets enterRecordingSetup report false to its caller.
    auto finish = [weak, done = std::move(done)] {
        if (auto self = weak.lock()) {
            RecordingWindowState& state = **self;
            state.updateCameraPreview(true);
            state.updateMicrophoneLevelMonitor();
            state.syncMenuBarState();
            state.notifyChanged();
        }
        if (done) done();
    };
    const bool preflight =
        m_environment.screenCapturePreflight
            ? m_environment.screenCapturePreflight()
            : permissionsCoordinator().screenRecording() == PermissionState::granted;
    // Without access the listing is skipped, unless the caller insists. A forced listing may show
    // that access exists after all, which the permission check had not seen.
    if (!forceSourceRefresh && !preflight) {
        finish();
        return;
    }
    sourceProvider().refresh(true, [weak, finish = std::move(finish)] {
        if (auto self = weak.lock()) {
            RecordingWindowState& state = **self;
            // The listing has just proved access, so the coordinator is told; otherwise its older
            // answer would go on showing the permission as missing.
            if (state.sourceProvider().permissionGranted() &&
                state.permissionsCoordinator().screenRecording() != PermissionState::granted)
                state.permissionsCoordinator().noteScreenRecordingGranted();
            state.refreshLivePreview();
        }
        finish();
    });
}

// Opens the setup step right away and lists the sources afresh. After that the selection is one of
// the listed sources: the former one if it is still there, else the first display, else none. done
// gets whether the provider may see the screen, and false when the window has gone by the end of
// the listing.
void RecordingWindowState::enterRecordingSetup(std::function<void(bool)> done) {
    m_errorMessage.reset();
    // Lowered before the refresh, which brings the preview back at its end; with the flag up
    // refreshLivePreview would stop it instead.
    m_suppressLivePreviewAfterRecording = false;
    setStartStep(ContentStartStep::recordingSetup);
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    refreshCaptureEnvironment(true, [weak, done = std::move(done)] {
        auto self = weak.lock();
        if (!self) {
            if (done) done(false);
            return;
        }
        RecordingWindowState& state = **self;
        CaptureSourceProvider& provider = state.sourceProvider();
        const bool stillListed =
            state.m_selectedSource && provider.sourceItem(state.m_selectedSource->id).has_value();
        if (!stillListed) {
            if (!provider.displays().empty()) {
                state.setSelectedSource(provider.displays().front());
                state.setSelectedSourceMode(SourceSelectionMode::display);
            } else {
                state.setSelectedSource(std::nullopt);
            }
        }
        if (state.m_selectedSource)
            state.setSelectedSourceMode(state.m_selectedSource->id.isWindow()
                                            ? SourceSelectionMode::window
                                            : SourceSelectionMode::display);
        state.notifyChanged();
        // The tour's first step moves on once the setup it points to is open.
        state.advanceTutorialPast(TutorialStepID::chooserNewRecording);
        if (done) done(provider.permissionGranted());
    });
}

// Carries out what a launch asked of the window. take() hands the intent out and leaves none
// pending, so it is carried out once, even if the constructor has already opened the step that
// goes with it.
void RecordingWindowState::consumeLaunchIntent(std::function<void()> done) {
    const auto intent = m_environment.launchCoordinator->take();
    if (!intent) {
        if (done) done();
        return;
    }
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    switch (*intent) {
        case RecordingWindowLaunchIntent::showRecordingSettings:
            enterRecordingSetup([done = std::move(done)](bool) {
                if (done) done();
            });
            return;
        case RecordingWindowLaunchIntent::showOnboarding:
            refreshCaptureEnvironment(false, [weak, done = std::move(done)] {
                if (auto self = weak.lock()) (*self)->setStartStep(ContentStartStep::onboarding);
                if (done) done();
            });
            return;
        case RecordingWindowLaunchIntent::startRecording:
            // A take that already runs is left alone: the intent is dropped, and the break leads
            // to the done at the end.
            if (captureEngine().isRecording()) break;
            enterRecordingSetup([weak, done = std::move(done)](bool granted) mutable {
                auto self = weak.lock();
                if (!self || !granted) {
                    if (done) done();
                    return;
                }
                RecordingWindowState& state = **self;
                if (!state.hasRecordableSource()) {
                    state.setErrorMessage(std::string(selectSourceBeforeStartingMessage));
                    if (done) done();
                    return;
                }
                // done travels along the whole start, so the initial set-up counts as finished
                // only when the recording has begun or was given up.
                state.startRecording(std::move(done));
            });
            return;
        case RecordingWindowLaunchIntent::replayTutorial:
            if (captureEngine().isRecording()) break;
            refreshCaptureEnvironment(true, [weak, done = std::move(done)] {
                if (auto self = weak.lock()) (*self)->replayTutorial();
                if (done) done();
            });
            return;
    }
    if (done) done();
}

void RecordingWindowState::recheckCaptureEnvironment(bool forceSourceRefresh,
                                                     std::function<void()> done) {
    // Three refreshes, 0.25, 1 and 3 s after the end of the one before.
    auto third = [forceSourceRefresh, done = std::move(done)](RecordingWindowState& state) mutable {
        state.refreshCaptureEnvironment(forceSourceRefresh, std::move(done));
    };
    // Built from the last step to the first, because each step carries the one after it. The next
    // delay begins in the callback of the refresh before, so a slow listing cannot overlap with
    // the next one. done goes with the third refresh, and a window that closes ends the chain.
    auto second = [forceSourceRefresh,
                   third = std::move(third)](RecordingWindowState& state) mutable {
        state.refreshCaptureEnvironment(forceSourceRefresh,
                                        [weak = std::weak_ptr(state.m_self), third]() mutable {
                                            if (auto self = weak.lock())
                                                (*self)->later(3000, std::move(third));
                                        });
    };
    later(250,
          [forceSourceRefresh, second = std::move(second)](RecordingWindowState& state) mutable {
              state.refreshCaptureEnvironment(
                  forceSourceRefresh, [weak = std::weak_ptr(state.m_self), second]() mutable {
                      if (auto self = weak.lock()) (*self)->later(1000, std::move(second));
                  });
          });
}

void RecordingWindowState::openPendingProjects() {
    // A copy is taken and the list emptied before the first window opens, so that a project asked
    // for meanwhile stays pending and none of these is opened twice.
    const auto pending = menuBarState().pendingProjectURLs();
    menuBarState().clearPendingProjectURLs();
    for (const auto& url : pending) openProjectWindow(url, true);
}

void RecordingWindowState::completeOnboarding() {
    settings().setValue(hasCompletedOnboardingKey, true);
    settings().remove(onboardingStepKey);
    setStartStep(ContentStartStep::chooser);
}

void RecordingWindowState::setDidRequestScreenRecording() {
    if (m_didRequestScreenRecording) return;
    m_didRequestScreenRecording = true;
    notifyChanged();
}

bool RecordingWindowState::canCreateProjectFromVideos() const {
    return m_environment.chooseVideos && m_environment.createProjectFromVideos;
}

void RecordingWindowState::chooseVideosForNewProject() {
    // One import at a time: while a project is being built the dialog does not even open. No value
    // from the dialog leaves everything as it is, and createProjectFromVideos turns an empty
    // choice away.
    if (!canCreateProjectFromVideos() || m_isImportingMediaProject) return;
    const auto movies = m_environment.chooseVideos();
    if (movies) createProjectFromVideos(*movies);
}

void RecordingWindowState::createProjectFromVideos(
    const std::vector<std::filesystem::path>& movies) {
    if (movies.empty() || m_isImportingMediaProject || !m_environment.createProjectFromVideos)
        return;
    // Stays up until the result is back on the main thread, where it is lowered for success and
    // failure alike. It keeps a second import from starting while the first still builds.
    m_isImportingMediaProject = true;
    m_errorMessage.reset();
    notifyChanged();
    // Building probes the movies and writes the package: off the main thread, which gets only
    // the outcome.
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    auto build = m_environment.createProjectFromVideos;
    std::thread([weak, build = std::move(build), movies] {
        std::filesystem::path package;
        std::optional<std::string> failure;
        // An exception that leaves a thread's function ends the process, so both kinds are turned
        // into text here and shown by the window.
        try {
            package = build(movies);
        } catch (const std::exception& error) {
            failure = std::string("Could not create project: ") + error.what();
        } catch (...) {
            failure = std::string("Could not create project.");
        }
        // Posted to the application object and not to this state, which may be destroyed by then.
        // The weak reference is locked only once the call runs on the main thread, where the state
        // lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, package = std::move(package), failure = std::move(failure)] {
                auto self = weak.lock();
                if (!self) return;
                RecordingWindowState& state = **self;
                state.m_isImportingMediaProject = false;
                if (failure)
                    state.m_errorMessage = *failure;
                else
                    state.openProjectWindow(package, true);
                state.notifyChanged();
            },
            Qt::QueuedConnection);
    }).detach();
}

void RecordingWindowState::bumpRecentProjectsRefresh() {
    ++m_recentProjectsRefreshID;
    notifyChanged();
}

// Returns whether the drop was taken. An empty drop is refused; one without a single video is
// still taken, and the window says why nothing happens. Other files among videos are left out, so
// two movies and a text file make a project of the two movies.
bool RecordingWindowState::handleVideoDrop(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return false;
    const QMimeDatabase types;
    std::vector<std::filesystem::path> movies;
    for (const auto& file : files) {
        const QMimeType type = types.mimeTypeForFile(QString::fromStdString(file.string()),
                                                     QMimeDatabase::MatchDefault);
        // The inheritance tests also accept types that descend from MP4 or QuickTime under a name
        // that does not begin with "video/".
        if (type.name().startsWith(QStringLiteral("video/")) ||
            type.inherits(QStringLiteral("video/mp4")) ||
            type.inherits(QStringLiteral("video/quicktime")))
            movies.push_back(file);
    }
    if (movies.empty()) {
        setErrorMessage(std::string(noSupportedVideosDroppedMessage));
        return true;
    }
    createProjectFromVideos(movies);
    return true;
}

// Recording control.

bool RecordingWindowState::hasRecordableSource() const {
    if (!m_selectedSource) return false;
    // A display or a window can be recorded as soon as it is selected. In area mode the selected
    // area must also give a rectangle on that source.
    if (m_selectedSourceMode != SourceSelectionMode::area) return true;
    return areaCaptureRect(*m_selectedSource).has_value();
}

std::optional<CaptureSourceRect> RecordingWindowState::areaCaptureRect(
    const CaptureSourceItem& source, std::optional<CaptureSourceRect> displayBounds) const {
    // Areas are global, top-left like every frame here; the engine crops display-local, within
    // the display's content when it is known.
    const CaptureSourceRect bounds = displayBounds.value_or(source.frame);
    // The origin stays that of the source's frame, and only the size comes from the bounds handed
    // in. A display at (1920, 0) of 1920 x 1080, whose content is known to be 1600 x 900, is thus
    // cropped within (1920, 0, 1600, 900).
    return vexelo::areaCaptureRect(
        source, m_selectedArea,
        CaptureSourceRect{source.frame.x, source.frame.y, bounds.width, bounds.height});
}

// Gives an adjusted copy; the settings the user chose stay as they are, so a recording made under
// other conditions starts again from them.
RecordingConfig RecordingWindowState::effectiveRecordingConfig() const {
    const auto& signals_ = performancePolicy().performanceSignals();
    return adjustCaptureSettings(m_recordingConfig, performancePolicy().selectedMode(),
                                 signals_.isLowPowerModeEnabled, signals_.thermalState);
}

std::optional<std::string> RecordingWindowState::selectedMicrophoneName() const {
    if (!m_includesMicrophoneSource) return std::nullopt;
    const auto& id = m_recordingConfig.microphoneDeviceID;
    if (id)
        for (const auto& option : m_microphoneOptions)
            if (option.id == *id) return option.name;
    // Reached when no microphone is configured, and also when the configured one is no longer in
    // the list.
    return std::string("Default Mic");
}

std::optional<std::string> RecordingWindowState::selectedCameraName() const {
    if (!m_includesWebcamSource) return std::nullopt;
    const auto& id = m_recordingConfig.webcamDeviceID;
    if (id)
        for (const auto& option : m_webcamOptions)
            if (option.id == *id) return option.name;
    return std::string("Default Camera");
}

bool RecordingWindowState::canUseRecordButton() const {
    // The quit stops the take itself.
    if (!m_quitWaiters.empty()) return false;
    // During a take the button stops it, so it works even when the source has been deselected or
    // is gone.
    if (captureEngine().isRecording()) return true;
    if (m_isStartingRecording || !m_selectedSource) return false;
    return hasRecordableSource();
}

// Has to be called after whatever changes the recording state, the source or the area, since the
// menu bar state holds copies and does not ask back.
void RecordingWindowState::syncMenuBarState() {
    const bool recording = captureEngine().isRecording();
    menuBarState().setIsRecording(recording);
    menuBarState().setIsPaused(captureEngine().isPaused());
    menuBarState().setCanStartRecording(!recording && hasRecordableSource());
}

std::string RecordingWindowState::sourceKindName() const {
    switch (m_selectedSourceMode) {
        case SourceSelectionMode::display:
            return "display";
        case SourceSelectionMode::window:
            return "window";
        case SourceSelectionMode::area:
            return "area";
    }
    return "display";
}

void RecordingWindowState::sendUsageEvent(const std::string& name,
                                          UsageEventProperties properties) const {
    // Runs of the UI tests are not written to the usage log.
    if (QCoreApplication::arguments().contains(QStringLiteral("-uiTesting"))) return;
    std::string path = m_environment.usageEventLogPath.empty() ? defaultUsageEventLogPath()
                                                               : m_environment.usageEventLogPath;
    // An append to the log is disk work: off the main thread, and never worth a failure. The
    // events wait in one queue that whichever worker runs first empties in order, so the log
    // keeps the order they were sent in.
    struct PendingEvent {
        std::string path;
        std::string name;
        UsageEventProperties properties;
    };
    // Two locks, so that the sender never waits for the disk. queueLock guards the queue for the
    // moment of a push or pop, while writeLock lets one worker write at a time and so keeps the
    // order. A worker takes writeLock first and queueLock inside it; the sender takes queueLock
    // alone, so the two cannot block each other for good.
    static std::mutex queueLock;
    static std::mutex writeLock;
    static std::deque<PendingEvent> queue;
    {
        const std::lock_guard<std::mutex> lock(queueLock);
        queue.push_back({std::move(path), name, std::move(properties)});
    }
    // One job is started per event, but the first to run may write several. The jobs after it then
    // find the queue empty and return.
    QThreadPool::globalInstance()->start([] {
        const std::lock_guard<std::mutex> writing(writeLock);
        for (;;) {
            PendingEvent event;
            {
                const std::lock_guard<std::mutex> lock(queueLock);
                if (queue.empty()) return;
                event = std::move(queue.front());
                queue.pop_front();
            }
            try {
                recordUsageEvent(event.path, event.name, event.properties);
            } catch (const std::exception&) {
            }
        }
    });
}

void RecordingWindowState::setRecordingCountdownRunner(CountdownRunner runner) {
    m_countdownRunner = std::move(runner);
}

// First link in the chain of a start. After it come the permissions, the content filter found on
// another thread, the optional countdown, the output files and the engine. m_isStartingRecording
// stays up from here until the engine has answered or abandonStart has run, and done is passed
// along from step to step. A start that cannot begin calls done at once.
void RecordingWindowState::startRecording(std::function<void()> done) {
    // Calling an empty std::function throws, so a missing callback is replaced here and the later
    // steps can call it unchecked.
    if (!done) done = [] {};
    // One start at a time: a second one while the first waits would record twice. Nothing
    // starts while a quit waits for the take to end.
    if (captureEngine().isRecording() || m_isStartingRecording || !m_selectedSource ||
        !m_quitWaiters.empty()) {
        // A start that joins none under way has given up.
        if (!captureEngine().isRecording() && !m_isStartingRecording)
            endStart(std::string(m_quitWaiters.empty() ? selectSourceBeforeStartingMessage
                                                       : startGivenUpForQuitMessage));
        done();
        return;
    }
    // The package kept for a cancelled quit belongs to the take before. With a new start it must
    // no longer be opened by resumeAfterCancelledQuit.
    m_takeFinishedForQuit.reset();
    // A quit that came while this start waited goes on once it has recorded or given up.
    done = [weak = std::weak_ptr<RecordingWindowState*>(m_self), done = std::move(done)] {
        // The caller's own callback goes first. The starting flag is down by now, and
        // settleForQuit depends on that: with the flag up it would return and wait for another
        // call.
        done();
        if (auto self = weak.lock()) (*self)->settleForQuit();
    };
    // The source is read once; a selection changed while the start waits does not move it.
    CaptureSourceItem source = *m_selectedSource;
    m_isStartingRecording = true;
    // Paired with endStart, through which the waiting calls learn how the start went.
    // handleStartRequest may already have marked the start before it came here.
    menuBarState().beginStartingRecording();
    notifyChanged();
    applyPerformancePolicy();
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    refreshCaptureEnvironment(false, [weak, source = std::move(source), done]() mutable {
        auto self = weak.lock();
        if (!self) return done();
        RecordingWindowState& state = **self;
        // The microphone permission matters only when the microphone is to be recorded, so a take
        // without it raises no question.
        if (!state.m_includesMicrophoneSource)
            return state.continueStartWithPermissions(std::move(source), std::move(done));
        state.ensureMicrophonePermission([weak, source, done](bool usable) mutable {
            auto again = weak.lock();
            if (!again) return done();
            // A refused microphone has switched itself off and said so.
            if (!usable) return (*again)->abandonStart(std::nullopt, std::move(done));
            (*again)->syncRecordingConfigFromToggles();
            (*again)->continueStartWithPermissions(std::move(source), std::move(done));
        });
    });
}

// The common way out for a start that gives up. message goes to the window and reason to the calls
// that wait; without a reason of its own, the message serves for both. A folder that cannot be
// made shows "Failed to start recording: …" in the window, while the calls get the bare error
// text. An empty message leaves what the window already says.
void RecordingWindowState::abandonStart(std::optional<std::string> message,
                                        std::function<void()> done,
                                        std::optional<std::string> reason) {
    m_isStartingRecording = false;
    // Without this, a pause wanted for the failed start would hold the user's next recording.
    m_pauseWhenRecordingStarts = false;
    if (!reason) reason = message;
    if (message) m_errorMessage = std::move(message);
    // Without a message of its own the start gave up for a quit, or for what the window says.
    if (!reason)
        reason = !m_quitWaiters.empty() ? std::string(startGivenUpForQuitMessage)
                                        : m_errorMessage.value_or(startGivenUpMessage);
    // The engine stops the setup preview for a start; one that failed there brings it back.
    if (!captureEngine().previewStream()) refreshLivePreview();
    syncMenuBarState();
    notifyChanged();
    // The calls are answered after the flag, the menu bar and the preview are settled, so one that
    // starts again straight from its answer is not turned away by a start that is already over.
    endStart(std::move(reason));
    done();
}

void RecordingWindowState::continueStartWithPermissions(CaptureSourceItem source,
                                                        std::function<void()> done) {
    // Checked again at this point: the area may have been cleared while a permission question was
    // open.
    if (m_selectedSourceMode == SourceSelectionMode::area && !areaCaptureRect(source))
        return abandonStart(std::string(selectAreaBeforeRecordingMessage), std::move(done));
    if (!m_environment.contentFilter)
        return abandonStart(std::string(noCaptureFilterMessage), std::move(done));
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    // Copied, so that the worker calls the filter function without reading the state, which
    // belongs to the main thread.
    auto findFilter = m_environment.contentFilter;
    // Finding the filter lists the screen's content, which blocks.
    std::thread([weak, findFilter, source = std::move(source), done = std::move(done)]() mutable {
        auto filter = findFilter(source.id);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, filter = std::move(filter), source = std::move(source),
             done = std::move(done)]() mutable {
                auto self = weak.lock();
                if (!self) return done();
                // No filter means that the source could not be found for capture, for instance
                // because its window closed after the listing.
                if (!filter)
                    return (*self)->abandonStart(std::string(noCaptureFilterMessage),
                                                 std::move(done));
                (*self)->continueStartWithFilter(std::move(source), std::move(*filter),
                                                 std::move(done));
            },
            Qt::QueuedConnection);
    }).detach();
}

void RecordingWindowState::continueStartWithFilter(CaptureSourceItem source,
                                                   CaptureContentFilter filter,
                                                   std::function<void()> done) {
    // The filter was found just now, so the frame it carries is preferred to the one in the older
    // source list: first its window's, then its display's, and last the listed frame.
    const CaptureSourceRect content = filter.window    ? filter.window->frame
                                      : filter.display ? filter.display->frame
                                                       : source.frame;
    m_selectedSourceContentRect = content;
    // The settings are fixed here: what changes during the countdown waits for the next one.
    RecordingConfig config = effectiveRecordingConfig();
    // Cleared first, so that a region left in the settings does not crop a whole display or
    // window. It is set again below when the mode is area and the area gives a rectangle within
    // the content.
    config.captureRegion.reset();
    if (m_selectedSourceMode == SourceSelectionMode::area)
        if (const auto region = areaCaptureRect(source, content))
            config.captureRegion = RectPayload{region->x, region->y, region->width, region->height};
    config.microphoneDisplayName = selectedMicrophoneName();
    config.webcamDisplayName = selectedCameraName();
    if (!recordingCountdownEnabled())
        return continueStartAfterCountdown(std::move(source), std::move(filter), std::move(config),
                                           std::move(done));
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    // Moves its captures out when it runs, so it may be called a single time. A countdown runner
    // set from outside has to keep to that as well.
    auto then = [weak, source = std::move(source), filter = std::move(filter),
                 config = std::move(config), done = std::move(done)]() mutable {
        auto self = weak.lock();
        if (!self) return done();
        (*self)->continueStartAfterCountdown(std::move(source), std::move(filter),
                                             std::move(config), std::move(done));
    };
    if (m_countdownRunner)
        m_countdownRunner(std::move(then));
    else
        runCountdown(3, std::move(then));
}

void RecordingWindowState::continueStartAfterCountdown(CaptureSourceItem source,
                                                       CaptureContentFilter filter,
                                                       RecordingConfig config,
                                                       std::function<void()> done) {
    // A quit came during the countdown: no package is made for a take that would be cut off.
    if (!m_quitWaiters.empty()) return abandonStart(std::nullopt, std::move(done));
    RecordingOutputRequest request;
    // With a segment target the take goes into a project that already exists. The request then
    // names its package, and no recordings folder is looked up.
    const auto& target = recordingCoordinator().segmentTarget();
    if (target) request.segmentPackageURL = target->packageURL;
    // The package is named after the moment the capture begins, after any countdown.
    request.startTime = m_environment.now ? m_environment.now() : QDateTime::currentDateTime();
    request.uuidText = [] { return Uuid::random().uuidString(); };
    // A new recording needs a folder: the environment's callback gives it, or else the "Vexelo"
    // folder of the videos folder. When neither yields one, the request stays without a folder and
    // makeRecordingOutputURLs answers with nothing.
    if (!target) {
        if (m_environment.recordingsFolder) {
            request.recordingsFolder = m_environment.recordingsFolder();
        } else if (const auto movies = userMoviesFolder()) {
            request.recordingsFolder = *movies / "Vexelo";
        }
    }
    std::optional<RecordingOutputURLs> outputs;
    try {
        outputs = makeRecordingOutputURLs(request);
    } catch (const std::exception& error) {
        updateMicrophoneLevelMonitor();
        return abandonStart("Failed to start recording: " + std::string(error.what()),
                            std::move(done), std::string(error.what()));
    }
    // An empty answer means that a new recording had no folder to go into. A folder that could not
    // be created arrived as an exception above.
    if (!outputs) return abandonStart(std::string(noMoviesFolderMessage), std::move(done));

    // The meter lets go of the microphone before the engine starts, so the two do not listen at
    // once. Clearing m_meteredMicrophone makes the callbacks ignore level reports that are still
    // on their way.
    microphoneLevelMonitor().stop(true);
    m_meteredMicrophone.reset();
    m_microphoneLevel = 0;
    m_microphoneLevelStatus = MicrophoneLevelMonitorStatus::idle();
    // A new package the engine could not record into is removed, so no empty project is listed.
    std::optional<std::filesystem::path> madePackage;
    // Stays empty for a segment: that package is the user's open project and must survive a failed
    // start.
    if (!target) madePackage = outputs->packageURL;
    // Noted right after the package was made. removeUnusedRecordingPackage compares it after the
    // take, so it can tell this folder from another that took its place.
    const std::optional<FileIdentity> madeIdentity =
        madePackage ? fileIdentity(*madePackage) : std::nullopt;
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    captureEngine().startRecording(
        filter, std::move(config), outputs->mediaURL, outputs->sidecarURL,
        outputs->sidecarRecordingRelativePath, source.frame, source.title, source.id,
        [weak, madePackage, madeIdentity,
         done = std::move(done)](std::exception_ptr error) mutable {
            auto self = weak.lock();
            // Comes before the look at the state, so the package goes even if the window closed
            // while the engine was starting. The error code keeps a failed removal from throwing
            // inside the callback.
            if (error && madePackage) {
                std::error_code ignored;
                std::filesystem::remove_all(*madePackage, ignored);
            }
            if (!self) return done();
            RecordingWindowState& state = **self;
            if (error) {
                state.updateMicrophoneLevelMonitor();
                return state.abandonStart("Failed to start recording: " + stateErrorText(error),
                                          std::move(done), stateErrorText(error));
            }
            // Remembered until the stop: if the take then yields no movie, stopRecording removes
            // this package. A segment leaves it empty, so that the project's package is not
            // considered for removal.
            state.m_madePackage.reset();
            if (madePackage && madeIdentity)
                state.m_madePackage = MadePackage{*madePackage, *madeIdentity};
            // Lowered before done runs, since done ends in settleForQuit, which waits for as long
            // as a start is under way.
            state.m_isStartingRecording = false;
            state.sendUsageEvent("recording_started", {{"source_kind", state.sourceKindName()}});
            state.notifyChanged();
            // An agent-paced take is held paused by now: the calls that waited act on it.
            state.endStart(std::nullopt);
            done();
        });
}

// Answers the calls that wait for a start: no reason means that it records, and a reason reaches
// them as an invalid-request error. Nothing happens unless a start is marked as under way, so the
// ways out of a start may call this without knowing whether another did.
void RecordingWindowState::endStart(std::optional<std::string> reason) {
    MenuBarState* menu = m_environment.menuBarState;
    if (!menu || !menu->isStartingRecording()) return;
    menu->endStartingRecording(
        reason ? std::make_exception_ptr(VexelAgentError::invalidRequest(*reason)) : nullptr);
}

// Shows one number per second by scheduling itself. From 3 the window shows 3, 2 and 1, and `then`
// runs about three seconds after the first call. A waiting quit cuts the count short; `then` still
// runs, and continueStartAfterCountdown gives the start up.
void RecordingWindowState::runCountdown(int remaining, std::function<void()> then) {
    if (remaining <= 0 || !m_quitWaiters.empty()) {
        m_recordingCountdownValue.reset();
        notifyChanged();
        then();
        return;
    }
    m_recordingCountdownValue = remaining;
    notifyChanged();
    later(1000, [remaining, then = std::move(then)](RecordingWindowState& state) mutable {
        state.runCountdown(remaining - 1, std::move(then));
    });
}

// Stops the engine and sorts the outcome once it has answered. A failure without a usable take and
// a stop without a movie give a message. A finished take, or one cut off at a known point, goes to
// the waiting agent, to the waiting quit or into an editor window, in that order. The package is
// found from the movie's path.
void RecordingWindowState::stopRecording(std::function<void()> done) {
    // Raised before the engine is told to stop. The engine reports the end of the recording while
    // this runs, and handleRecordingStateChange would otherwise start the previews again.
    m_suppressLivePreviewAfterRecording = true;
    // Length and source kind are read now, because they describe this take, and the selection may
    // be another one when the stop has ended.
    const double duration = captureEngine().recordingDuration();
    const std::string sourceKind = sourceKindName();
    // What there is of the take should its stop fail and hand out none.
    const std::optional<std::filesystem::path> activeMovie = captureEngine().activeOutputURL();
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    captureEngine().stopRecording([weak, duration, sourceKind, activeMovie, done = std::move(done)](
                                      std::optional<std::filesystem::path> movieURL,
                                      std::exception_ptr error) {
        auto self = weak.lock();
        if (!self) {
            if (done) done();
            return;
        }
        RecordingWindowState& state = **self;
        MenuBarState& menu = state.menuBarState();
        // A take that recorded nothing leaves nothing behind: the package its start made goes,
        // unless someone put something into it meanwhile.
        if (const std::optional<MadePackage> made =
                std::exchange(state.m_madePackage, std::nullopt);
            made && !movieURL)
            removeUnusedRecordingPackage(made->path, made->identity);
        // An agent whose stop came in while this one ran is answered by it too.
        const bool agentWaits = menu.hasAgentStopContinuation();
        // A take cut off at its length is a take: it opens, and the window says where it ends.
        const std::optional<std::string> cut =
            error && movieURL ? cutTakeMessage(error) : std::nullopt;
        // With a quit waiting, the window is about to go, so the outcome is also kept for the next
        // launch.
        const bool quitting = !state.m_quitWaiters.empty();
        if (error && !cut) {
            // After a failure there is no reset and no editor window. The user stays with the
            // setup, so its previews may run again.
            state.m_suppressLivePreviewAfterRecording = false;
            const std::string message = "Failed to stop recording: " + stateErrorText(error);
            state.setErrorMessage(message);
            if (agentWaits) menu.failAgentStop(error);
            if (quitting)
                state.keepStopFailureForNextLaunch(message, movieURL ? movieURL : activeMovie);
        } else if (!movieURL) {
            state.m_suppressLivePreviewAfterRecording = false;
            if (agentWaits)
                menu.failAgentStop(std::make_exception_ptr(
                    VexelAgentError::invalidRequest(stopWithoutPackageMessage)));
            // The user pressed Stop and gets no project: the window says why.
            state.setErrorMessage(std::string(stopWithoutMovieMessage));
        } else {
            state.sendUsageEvent("recording_completed",
                                 {{"source_kind", sourceKind}, {"duration_seconds", duration}});
            // Standardized like the target's path below, so that two spellings of the same folder
            // compare equal.
            const std::filesystem::path package =
                standardizedFileURL(recordingPackageURL(*movieURL));
            RecordingCoordinator& coordinator = state.recordingCoordinator();
            const auto& target = coordinator.segmentTarget();
            // The target can have changed while the take ran. The segment is announced only when
            // the target is still the package that was recorded into.
            if (target && standardizedFileURL(target->packageURL) == package) {
                // The project's editor window adds the segment to its timeline.
                const std::filesystem::path media = standardizedFileURL(*movieURL);
                // Replacing ".mov" in "segment-<id>.mov" gives "segment-<id>.session.json", the
                // name makeRecordingOutputURLs gave the sidecar beside the movie.
                std::filesystem::path sidecar = media;
                sidecar.replace_extension("session.json");
                coordinator.setLastCompletedSegment(RecordingCompletedSegment{
                    package, media, sidecar, packageRelativePath(media, package)});
                // A target serves one segment: unless it is set again, the next recording makes a
                // package of its own.
                coordinator.setSegmentTarget(std::nullopt);
            }
            if (agentWaits) {
                // The agent presents the project itself.
                menu.completeAgentStop(package);
                // Put off to the next turn, so that the agent's answer and the rest of this
                // callback come before the reset.
                state.later(0, [](RecordingWindowState& later) { later.resetAfterRecording(); });
            } else if (quitting) {
                // Vexelo quits: no window for it, but it heads the recent projects next time.
                // Nor a reset, whose source listing would still be under way at the end.
                recordRecentProject(package, state.m_environment.recentProjects);
                // resumeAfterCancelledQuit opens this package if the quit is called off after all.
                state.m_takeFinishedForQuit = package;
                if (cut) state.keepStopFailureForNextLaunch(*cut, std::nullopt);
            } else {
                state.resetAfterRecording();
                state.openProjectWindow(package, true);
            }
            if (cut) state.setErrorMessage(*cut);
            Q_EMIT state.recordingFinished(package);
        }
        state.syncMenuBarState();
        state.notifyChanged();
        if (done) done();
        // The stop a quit waits on, whoever began it.
        state.settleForQuit();
    });
}

// Stores a message for the window of the next launch, which the constructor shows and removes. If
// the movie exists, its package is listed among the recent projects, so the user can find what
// there is of the take.
void RecordingWindowState::keepStopFailureForNextLaunch(
    const std::string& message, const std::optional<std::filesystem::path>& movie) {
    std::string told = "Vexelo quit while its recording was stopping. " + message;
    std::error_code unknown;
    // The form with an error code answers false when the path cannot be looked up, instead of
    // throwing in the middle of a quit.
    if (movie && std::filesystem::exists(*movie, unknown)) {
        const std::filesystem::path package = standardizedFileURL(recordingPackageURL(*movie));
        recordRecentProject(package, m_environment.recentProjects);
        m_takeFinishedForQuit = package;
    }
    // Holds in two cases: the movie was found just above, or the caller had already listed a take
    // that was cut off. In the second case the caller passes no movie, and the sentence still
    // belongs in the message.
    if (m_takeFinishedForQuit) told += " The take is listed among the recent projects.";
    settings().setValue(stopFailedAtQuitKey, QString::fromStdString(told));
    // The process ends right after.
    settings().sync();
}

// For a quit that was called off after its stop had finished: does now what stopRecording left out
// for the quit. It does nothing when no package was kept, or while the engine still holds a take.
void RecordingWindowState::resumeAfterCancelledQuit() {
    if (!m_takeFinishedForQuit || holdsTake()) return;
    const std::filesystem::path package = *std::exchange(m_takeFinishedForQuit, std::nullopt);
    // The window that says it is this one, now.
    settings().remove(stopFailedAtQuitKey);
    // stopRecording skips this reset while a quit waits, so it is made up for here, before the
    // editor window opens.
    resetAfterRecording();
    openProjectWindow(package, true);
}

// Wider than isRecording: a stop that is running or has failed can leave a stream or writers
// behind, and they still belong to a take.
bool RecordingWindowState::holdsTake() const {
    const CaptureEngine& engine = captureEngine();
    return engine.isRecording() || engine.isStopping() || engine.stream() || engine.mediaWriter() ||
           engine.webcamWriter();
}

// False means that there is nothing to wait for: the quit can go on and done is not called. With
// true, done is kept, and settleForQuit calls it once the start, the take and the rewriting of the
// movie are over.
bool RecordingWindowState::finishRecordingBeforeQuit(std::function<void()> done) {
    const bool waiting = !m_quitWaiters.empty();
    // A finished movie is given its index on a thread that the process's end would cut short.
    if (!waiting && !holdsTake() && !m_isStartingRecording &&
        waitForBackgroundMovieRewrites(std::chrono::nanoseconds(0)))
        return false;
    m_quitWaiters.push_back(done ? std::move(done) : [] {});
    // The first waiter has already set things going, so a later one only joins the list and is
    // called together with it.
    if (waiting) return true;
    notifyChanged();
    // When everything ends within these 400 ms the list of waiters is empty again, and the window
    // shows no message.
    later(quitStatusDelayMilliseconds, [](RecordingWindowState& state) {
        if (state.m_quitWaiters.empty()) return;
        state.m_quitStatusMessage = finishingBeforeQuitMessage;
        state.notifyChanged();
    });
    // done can run before this method returns, if the rewriting of a movie ended between the look
    // above and the one in there.
    settleForQuit();
    return true;
}

// Takes a quit one step further each time it is called: by the end of a start, the end of a stop,
// or its own timer. It waits for a start or stop under way, then stops a take that is still held,
// then waits for the movie's index. The waiters run when none of these is left.
void RecordingWindowState::settleForQuit() {
    if (m_quitWaiters.empty()) return;
    CaptureEngine& engine = captureEngine();
    // Their ends come back here.
    if (engine.isStopping() || m_isStartingRecording) return;
    // Once: a stop that failed and left its writers is not tried again and again.
    if (holdsTake() && !std::exchange(m_quitStoppedTake, true)) return stopRecording();
    // A wait of zero only asks whether the rewriting is done and does not hold up the main thread.
    // If it is not, the question comes again after the delay.
    if (!waitForBackgroundMovieRewrites(std::chrono::nanoseconds(0))) {
        later(movieRewriteLookMilliseconds,
              [](RecordingWindowState& state) { state.settleForQuit(); });
        return;
    }
    // Moved out before they are called. A list that is not empty blocks new starts and the record
    // button, and a waiter may call back into this state while the loop runs.
    std::vector<std::function<void()>> waiters;
    waiters.swap(m_quitWaiters);
    // Lowered for the next quit, which may stop a take of its own once more.
    m_quitStoppedTake = false;
    m_quitStatusMessage.reset();
    notifyChanged();
    for (const auto& waiter : waiters) waiter();
}

// Stops both previews and the meter, then renews the lists. m_suppressLivePreviewAfterRecording is
// left as it is, so after a take the previews stay off until the user chooses a source or enters
// the setup again.
void RecordingWindowState::resetAfterRecording() {
    m_selectedSourceContentRect.reset();
    stopLivePreview();
    captureEngine().stopWebcamPreview();
    m_cameraPreview.reset();
    microphoneLevelMonitor().stop(true);
    m_meteredMicrophone.reset();
    m_microphoneLevel = 0;
    m_microphoneLevelStatus = MicrophoneLevelMonitorStatus::idle();
    refreshMicrophoneOptions();
    refreshWebcamOptions();
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    sourceProvider().refresh(false, [weak] {
        auto self = weak.lock();
        if (!self) return;
        RecordingWindowState& state = **self;
        // The selection follows the new list: the same source with its new frame, if listed.
        if (state.m_selectedSource)
            if (auto listed = state.sourceProvider().sourceItem(state.m_selectedSource->id))
                state.setSelectedSource(std::move(*listed));
        // Back on the setup step with the microphone on, the Mic Check listens again.
        state.updateMicrophoneLevelMonitor();
        state.notifyChanged();
    });
}

void RecordingWindowState::toggleRecording() {
    if (captureEngine().isRecording())
        stopRecording();
    else
        startRecording();
}

void RecordingWindowState::pauseOrResumeRecording() {
    if (captureEngine().isPaused())
        captureEngine().resumeRecording();
    else
        captureEngine().pauseRecording();
    syncMenuBarState();
}

void RecordingWindowState::selectSource(const CaptureSourceItem& item, SourceSelectionMode mode) {
    const bool wasSuppressed = m_suppressLivePreviewAfterRecording;
    // Lowered before the setters run, as their reactions start no preview while it is up.
    m_suppressLivePreviewAfterRecording = false;
    // Taken before the setters, which ignore an equal value and would then start no preview.
    // Comparing with the state afterwards shows whether that was the case.
    const auto before = std::make_pair(m_selectedSource, m_selectedSourceMode);
    setSelectedSource(item);
    setSelectedSourceMode(mode);
    // Choosing the same source again after a recording brings its preview back.
    if (wasSuppressed && before == std::make_pair(m_selectedSource, m_selectedSourceMode))
        refreshLivePreview();
}

void RecordingWindowState::openProjectWindow(const std::filesystem::path& packageURL,
                                             bool bringToFront) {
    const std::filesystem::path standardized = standardizedFileURL(packageURL);
    // Not noted here: the opener notes it once the package was read, so a package that cannot be
    // read never heads the recent list nor the desktop's.
    if (m_environment.openProjectWindow) m_environment.openProjectWindow(standardized);
    if (bringToFront) bringProjectWindowToFront(standardized, 0);
}

// Tries to raise the project's window, which may not exist yet right after it was asked for. The
// delays add up, so the tries come 0, 50, 200, 500 and 1100 ms after the first call. The first
// that succeeds ends the chain; after five failures the application as a whole is brought forward.
void RecordingWindowState::bringProjectWindowToFront(const std::filesystem::path& packageURL,
                                                     int attempt) {
    constexpr int attempts = static_cast<int>(std::size(bringToFrontDelays));
    if (attempt >= attempts) {
        if (m_environment.activateApplication) m_environment.activateApplication();
        return;
    }
    later(bringToFrontDelays[attempt], [packageURL, attempt](RecordingWindowState& state) {
        const auto& activate = state.m_environment.activateProjectWindow;
        if (activate && activate(packageURL)) return;
        state.bringProjectWindowToFront(packageURL, attempt + 1);
    });
}

// The bus handlers.

void RecordingWindowState::handleStartRequest(std::optional<bool> startPaused) {
    // The same wish can also wait as a launch intent. It is cleared here so that the window does
    // not carry it out a second time.
    m_environment.launchCoordinator->clearIfPending(RecordingWindowLaunchIntent::startRecording);
    if (captureEngine().isRecording()) return;
    // Under way from here: a call that comes meanwhile waits for the take, not told of none.
    menuBarState().beginStartingRecording();
    const bool paused = startPaused.value_or(false);
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    enterRecordingSetup([weak, paused](bool granted) {
        auto self = weak.lock();
        if (!self) return;
        RecordingWindowState& state = **self;
        if (!granted) {
            // Another start under way goes on; the setup shows what the screen needs.
            if (!state.m_isStartingRecording)
                state.endStart(std::string(screenRecordingRefusedMessage));
            return;
        }
        // Checked after the setup step was entered: a start that came first already runs.
        if (state.captureEngine().isRecording() || state.m_isStartingRecording) {
            // A paused request that meets a start under way is not lost: the engine has not begun
            // to record yet, so the flag still holds that take at its beginning.
            if (paused && state.m_isStartingRecording) state.m_pauseWhenRecordingStarts = true;
            return;
        }
        if (!state.hasRecordableSource()) {
            state.setErrorMessage(std::string(selectSourceBeforeStartingMessage));
            state.endStart(std::string(selectSourceBeforeStartingMessage));
            return;
        }
        // Raised only now that a start follows. handleRecordingStateChange pauses the engine on
        // it, and abandonStart lowers it if the start gives up.
        if (paused) state.m_pauseWhenRecordingStarts = true;
        state.startRecording();
    });
}

void RecordingWindowState::handleStopRequest() {
    CaptureEngine& engine = captureEngine();
    if (engine.isStopping()) return;  // the stop that runs answers a waiting agent
    if (!engine.isRecording()) {
        // Nothing will stop, so a waiting agent is told now rather than never.
        menuBarState().failAgentStop(std::make_exception_ptr(
            VexelAgentError::invalidRequest("Vexelo is not currently recording.")));
        return;
    }
    stopRecording();
}

void RecordingWindowState::handlePauseResumeRequest(bool pause) {
    const bool changedState =
        pause ? captureEngine().pauseRecording() : captureEngine().resumeRecording();
    // The menu bar state needs new values only when the engine says that something changed.
    if (changedState) syncMenuBarState();
}

void RecordingWindowState::handleShowRecordingSettingsRequest() {
    m_environment.launchCoordinator->clearIfPending(
        RecordingWindowLaunchIntent::showRecordingSettings);
    enterRecordingSetup();
}

void RecordingWindowState::handleShowOnboardingRequest() {
    m_environment.launchCoordinator->clearIfPending(RecordingWindowLaunchIntent::showOnboarding);
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    refreshCaptureEnvironment(false, [weak] {
        if (auto self = weak.lock()) (*self)->setStartStep(ContentStartStep::onboarding);
    });
}

void RecordingWindowState::handleReplayTutorialRequest() {
    m_environment.launchCoordinator->clearIfPending(RecordingWindowLaunchIntent::replayTutorial);
    if (captureEngine().isRecording()) return;
    refreshCaptureEnvironment(true);
    replayTutorial();
}

// The tour begins on the chooser, so that step is opened first and its opening hint has something
// to point at.
void RecordingWindowState::replayTutorial() {
    setStartStep(ContentStartStep::chooser);
    tutorial().restart();
}

// Moves the tour on only when it stands on this very step, so the same action done without the
// tour, or later in it, changes nothing.
void RecordingWindowState::advanceTutorialPast(TutorialStepID step) {
    const TutorialStep* current = tutorial().currentStep();
    if (current && current->id == step) tutorial().advance();
}

void RecordingWindowState::handleTutorialStepChange() {
    // The audio step points at the audio tab's inputs: they must be on screen.
    const TutorialStep* current = tutorial().currentStep();
    if (current && current->surface == TutorialSurface::recording &&
        current->id == TutorialStepID::audioToggles)
        setSelectedSettingsTab(RecordingSettingsTab::audio);
}

// Taken off the pending list first, or openPendingProjects would open the same project again.
void RecordingWindowState::handleOpenProjectRequest(const std::filesystem::path& packageURL) {
    menuBarState().removePendingProjectURL(packageURL);
    openProjectWindow(packageURL, true);
}

// Answers a request with what the call returns, or rejects it with what the call throws. Nothing
// is thrown past this point, as Qt does not support exceptions that leave a slot. A null request
// is ignored.
template <class Request, class Call>
static void answerWithEngine(const std::shared_ptr<Request>& request, Call&& call) {
    if (!request) return;
    try {
        request->resolve(call(request->payload));
    } catch (...) {
        request->reject(std::current_exception());
    }
}

void RecordingWindowState::handleBindViewportRequest(
    const std::shared_ptr<VexelViewportBindingRequest>& request) {
    answerWithEngine(request, [this](const VexelViewportBindingPayload& payload) {
        return captureEngine().bindAgentViewport(payload);
    });
}

void RecordingWindowState::handleMarkBeatRequest(
    const std::shared_ptr<VexelMarkBeatRequest>& request) {
    answerWithEngine(request, [this](const VexelMarkBeatPayload& payload) {
        return captureEngine().markAgentBeat(payload);
    });
}

void RecordingWindowState::handleRecordInteractionRequest(
    const std::shared_ptr<VexelAgentInteractionRequest>& request) {
    answerWithEngine(request, [this](const VexelAgentInteractionPayload& payload) {
        return captureEngine().recordAgentInteraction(payload);
    });
}

void RecordingWindowState::handleCaptureSourcesRequest(
    const std::shared_ptr<VexelCaptureSourcesRequest>& request) {
    if (!request) return;
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    // The listing is forced, so the agent gets the sources as they are now, even if an earlier
    // check found no access.
    refreshCaptureEnvironment(true, [weak, request] {
        auto self = weak.lock();
        if (!self) return;  // the request rejects itself when dropped
        try {
            request->resolve((*self)->listCaptureSources());
        } catch (...) {
            request->reject(std::current_exception());
        }
    });
}

void RecordingWindowState::handleConfigureRecordingRequest(
    const std::shared_ptr<VexelRecordingConfigurationRequest>& request) {
    if (!request) return;
    // Refused before anything is refreshed.
    if (captureEngine().isRecording()) {
        // Refusing here saves the refresh. configureRecording asks once more, because a recording
        // can begin while the refresh runs.
        request->reject(VexelAgentError::invalidRequest(configureWhileRecordingMessage));
        return;
    }
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    refreshCaptureEnvironment(true, [weak, request] {
        auto self = weak.lock();
        if (!self) return;
        try {
            request->resolve((*self)->configureRecording(request->payload));
        } catch (...) {
            request->reject(std::current_exception());
        }
    });
}

std::shared_ptr<WindowStagingSystem> RecordingWindowState::makeWindowStagingSystem() {
    // Made anew for each request from the services this window uses itself, so that staging works
    // with the same engine and sources as a recording.
    RecordingWindowStagingSystem::Services services;
    services.context = this;
    services.engine = m_environment.captureEngine.get();
    services.provider = m_environment.sourceProvider;
    services.contentFilter = m_environment.contentFilter;
    services.helper = m_environment.windowHelper;
    return std::make_shared<RecordingWindowStagingSystem>(std::move(services));
}

void RecordingWindowState::handleStageWindowRequest(
    const std::shared_ptr<VexelStageWindowRequest>& request) {
    if (request) answerOnWorker(makeWindowStagingSystem(), request, &stageWindow);
}

void RecordingWindowState::handleStageLayoutRequest(
    const std::shared_ptr<VexelStageLayoutRequest>& request) {
    if (request) answerOnWorker(makeWindowStagingSystem(), request, &stageLayout);
}

void RecordingWindowState::handleActivateWindowRequest(
    const std::shared_ptr<VexelActivateWindowRequest>& request) {
    if (request) answerOnWorker(makeWindowStagingSystem(), request, &activateWindow);
}

void RecordingWindowState::handleApplicationDidBecomeActive() {
    refreshCaptureEnvironment(false);
}

// The window rows' resize and reveal.

const WindowResizeHelperClient& RecordingWindowState::windowHelper() const {
    return m_environment.windowHelper ? *m_environment.windowHelper
                                      : WindowResizeHelperClient::shared();
}

void RecordingWindowState::setWindowResizeState(CaptureSourceType source,
                                                WindowResizeRowState state) {
    m_windowResizeStates[source] = std::move(state);
    notifyChanged();
}

void RecordingWindowState::resizeWindowToPreset(const CaptureSourceItem& item,
                                                WindowResizePreset preset) {
    if (!item.id.isWindow()) return;
    // One resize at a time, whatever window it is for: a single row still at work turns the new
    // request away.
    for (const auto& [source, state] : m_windowResizeStates)
        if (state.kind == WindowResizeRowStateKind::working) return;
    if (captureEngine().isRecording()) {
        setWindowResizeState(item.id,
                             {WindowResizeRowStateKind::error, resizeWhileRecordingMessage, false});
        return;
    }
    // Selected first, so that finishWindowResize finds the window as the selected source and moves
    // the selection to its new frame.
    setSelectedSource(item);
    setWindowResizeState(
        item.id, {WindowResizeRowStateKind::working, windowResizeWorkingMessage(preset), false});
    // Found here, so that the work handed over does not read the state; it needs only the helper,
    // the item and the preset.
    const WindowResizeHelperClient* helper = &windowHelper();
    callWindowHelper<WindowResizeOutcome>(
        this, [helper, item, preset] { return helper->resizeWindow(item, preset); },
        [this, item](std::optional<WindowResizeOutcome> outcome, std::exception_ptr error) {
            // The helper brought the other application forward; the focus comes back here.
            if (m_environment.activateApplication) m_environment.activateApplication();
            if (outcome) return finishWindowResize(item, *outcome);
            // Without an outcome the error is set. It is thrown again to find its type: a resize
            // error brings a text of its own and says whether the row offers the accessibility
            // settings, while other exceptions give their message alone.
            WindowResizeRowState failed{WindowResizeRowStateKind::error, {}, false};
            try {
                std::rethrow_exception(error);
            } catch (const WindowResizeError& e) {
                const WindowResizeRowText text = windowResizeErrorText(e);
                failed.message = text.message;
                failed.showsAccessibilitySettingsButton = text.showsAccessibilitySettingsButton;
            } catch (const std::exception& e) {
                failed.message = e.what();
            } catch (...) {
                failed.message = "Unable to resize the selected window.";
            }
            setWindowResizeState(item.id, std::move(failed));
        });
}

void RecordingWindowState::finishWindowResize(const CaptureSourceItem& item,
                                              const WindowResizeOutcome& outcome) {
    const WindowResizeRect& applied = outcome.appliedFrame;
    const CaptureSourceRect frame{applied.x, applied.y, applied.width, applied.height};
    // The new frame is entered at once, so that list and selection are right before the full
    // listing below has finished.
    sourceProvider().updateFrame(item.id, frame);
    if (m_selectedSource && m_selectedSource->id == item.id) {
        CaptureSourceItem moved = *m_selectedSource;
        moved.frame = frame;
        setSelectedSource(std::move(moved));
    }
    m_selectedSourceContentRect.reset();
    // The old picture shows the window at its former size; a new one is requested when the listing
    // has found the window again.
    sourceProvider().invalidateThumbnail(item.id);
    std::weak_ptr<RecordingWindowState*> weak = m_self;
    sourceProvider().refresh(true, [weak, item, outcome] {
        auto self = weak.lock();
        if (!self) return;
        RecordingWindowState& state = **self;
        const auto found = state.sourceProvider().sourceItem(item.id);
        // The window can close between the resize and the listing. A selection that still points
        // at it is then dropped, and its row says that the window is gone.
        if (!found) {
            if (state.m_selectedSource && state.m_selectedSource->id == item.id)
                state.setSelectedSource(std::nullopt);
            state.setWindowResizeState(
                item.id, {WindowResizeRowStateKind::error, resizedWindowGoneMessage, false});
            return;
        }
        state.setSelectedSource(*found);
        state.sourceProvider().requestThumbnail(*found);
        state.refreshLivePreview();
        // A window may settle on a size other than the one asked for. That is no failure, so the
        // row gives a warning with the outcome instead of an error.
        if (outcome.matchesRequest())
            state.setWindowResizeState(item.id, {WindowResizeRowStateKind::success,
                                                 windowResizeSuccessMessage(outcome), false});
        else
            state.setWindowResizeState(item.id, {WindowResizeRowStateKind::warning,
                                                 windowResizeWarningMessage(outcome), false});
    });
}

// Each call raises the generation and waits 80 ms; a newer call in that time makes the older one
// void. Someone who goes quickly through several rows thus has only the last window revealed.
void RecordingWindowState::scheduleWindowReveal(const CaptureSourceItem& item) {
    const int generation = ++m_windowRevealGeneration;
    later(80, [item, generation](RecordingWindowState& state) {
        if (generation != state.m_windowRevealGeneration) return;
        const WindowResizeHelperClient* helper = &state.windowHelper();
        callWindowHelper<bool>(
            &state,
            [helper, item] {
                helper->revealWindow(item);
                return true;
            },
            // A failed reveal is not shown; only a finished one for the still selected window
            // takes the focus back.
            [&state, item, generation](std::optional<bool> revealed, std::exception_ptr) {
                // Compared again after the helper has finished, as a newer reveal may have begun
                // meanwhile and the focus must not be taken from its window.
                if (generation != state.m_windowRevealGeneration) return;
                const bool stillSelected =
                    state.m_selectedSource && state.m_selectedSource->id == item.id;
                if (revealed && stillSelected && state.m_environment.activateApplication)
                    state.m_environment.activateApplication();
            });
    });
}

// The agent commands.

VexelCaptureSourcesResult RecordingWindowState::listCaptureSources() {
    // Built from the lists as they are; the caller has refreshed them. Devices come from the
    // option lists the window shows, so an agent sees the same ids that configureRecording checks
    // against.
    VexelCaptureSourcesResult result;
    CaptureSourceProvider& provider = sourceProvider();
    result.permissionGranted = provider.permissionGranted();
    for (const auto& item : provider.displays())
        result.displays.push_back(makeCaptureSourceSnapshot(item));
    for (const auto& item : provider.windows())
        result.windows.push_back(makeCaptureSourceSnapshot(item));
    std::vector<VexelRecordingDeviceSnapshot> microphones;
    for (const auto& option : m_microphoneOptions) microphones.push_back({option.id, option.name});
    result.microphones = agentDeviceRows("Default Microphone", std::move(microphones));
    std::vector<VexelRecordingDeviceSnapshot> webcams;
    for (const auto& option : m_webcamOptions) webcams.push_back({option.id, option.name});
    result.webcams = agentDeviceRows("Default Camera", std::move(webcams));
    if (m_selectedSource) result.selectedSource = makeCaptureSourceSnapshot(*m_selectedSource);
    // The values are given by position and must follow the order of the fields. The four bool
    // values at the end could change places without a word from the compiler.
    VexelRecordingConfigurationState current{
        m_selectedSource,           m_selectedSourceMode,        m_selectedArea,
        m_recordingConfig,          recordingCountdownEnabled(), m_includesSystemAudioSource,
        m_includesMicrophoneSource, m_includesWebcamSource};
    result.settings = current.settingsSnapshot();
    result.canStartRecording = !captureEngine().isRecording() && hasRecordableSource();
    result.warnings = agentListingWarnings(result.permissionGranted);
    return result;
}

// Works out the complete new state first and then applies it through the ordinary setters, so an
// agent's choice has the same effects as a user's: previews, permission questions and menu bar
// included.
VexelRecordingConfigurationResult RecordingWindowState::configureRecording(
    const VexelRecordingConfigurationPayload& payload) {
    if (captureEngine().isRecording())
        throw VexelAgentError::invalidRequest(configureWhileRecordingMessage);
    const VexelRecordingConfigurationState current{
        m_selectedSource,           m_selectedSourceMode,        m_selectedArea,
        m_recordingConfig,          recordingCountdownEnabled(), m_includesSystemAudioSource,
        m_includesMicrophoneSource, m_includesWebcamSource};
    std::set<std::string> microphoneIDs;
    for (const auto& option : m_microphoneOptions) microphoneIDs.insert(option.id);
    std::set<std::string> cameraIDs;
    for (const auto& option : m_webcamOptions) cameraIDs.insert(option.id);
    // Applied to a value of its own: when the payload is refused with an exception, no setter has
    // run and the window stays as it was.
    const VexelRecordingConfigurationState next = current.applying(
        payload, sourceProvider().displays(), sourceProvider().windows(), microphoneIDs, cameraIDs);
    // The source goes before the area, because its reaction drops an area that is not on the
    // chosen display. Set the other way round, a valid new area could be lost.
    setSelectedSource(next.selectedSource);
    setSelectedSourceMode(next.selectedSourceMode);
    setSelectedArea(next.selectedArea);
    setRecordingCountdownEnabled(next.countdownEnabled);
    setIncludesSystemAudioSource(next.includesSystemAudio);
    setIncludesMicrophoneSource(next.includesMicrophone);
    setIncludesWebcamSource(next.includesWebcam);
    // Follows the switches, whose reactions write the audio mode and the webcam flag into the
    // settings. The complete settings then replace what they derived.
    setRecordingConfig(next.recordingConfig);
    setStartStep(ContentStartStep::recordingSetup);

    VexelRecordingConfigurationResult result;
    if (m_selectedSource) result.selectedSource = makeCaptureSourceSnapshot(*m_selectedSource);
    // Reports the state that was accepted. A microphone or camera switched on just now may still
    // wait for its permission, and a refusal turns it off after this answer has been given.
    result.settings = next.settingsSnapshot();
    result.canStartRecording = !captureEngine().isRecording() && hasRecordableSource();
    result.warnings = agentConfigurationWarnings(m_selectedSourceMode, m_includesMicrophoneSource,
                                                 m_includesWebcamSource);
    return result;
}

}  // namespace vexelo
