#pragma once

// The recording window's state and rules, without a widget: what it stores, how it starts,
// how it reacts to its own changes and to its engine, and how it answers the request bus. One
// instance per recording window; it owns the window's capture engine, source list, level meter
// and permission model and holds the shared services. Main thread only.
//
// Asynchronous procedures report through a completion run on the main thread; the work they
// start is not tied to the window and runs to its end (the state is held weakly meanwhile).

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/App/Onboarding/Tour/TutorialStep.h"
#include "Vexelo/App/RecordingWindow/RecentProjects.h"
#include "Vexelo/App/RecordingWindow/RecordingOutputLocations.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowSizes.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowSupportingTypes.h"
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Sources/UsageEvents.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/PerformanceMode.h"

class QSettings;

namespace vexelo {

class BrowserBridge;
class BrowserExtensionManager;
class CameraDiscovery;
class CaptureEngine;
class CaptureSourceProvider;
class MenuBarState;
class MicrophoneLevelMonitor;
class PerformancePolicyStore;
class PermissionsCoordinator;
class RecordingCoordinator;
class SetupPreviewStream;
class TutorialCoordinator;
class VexelRequestBus;
class WindowResizeHelperClient;
class WindowStagingSystem;
class VexelCaptureSourcesRequest;
class VexelRecordingConfigurationRequest;
class VexelViewportBindingRequest;
class VexelMarkBeatRequest;
class VexelAgentInteractionRequest;
class VexelStageWindowRequest;
class VexelStageLayoutRequest;
class VexelActivateWindowRequest;
struct CaptureContentFilter;
struct VexelCaptureSourcesResult;
struct VexelRecordingConfigurationPayload;
struct VexelRecordingConfigurationResult;

enum class RecordingSettingsTab { capture, audio, webcam, performance, advanced };

// The class half of WM_CLASS that Qt gives this application's windows under X: the application
// name, else the program file's name with its first letter raised. The source list leaves out
// windows of that class, our own.
std::string ownWindowClass();

// What a recording window is built from. `application()` gives the application's own: new
// engine, source list, meter and permissions, and the shared bus, state and coordinators.
struct RecordingWindowEnvironment {
    std::unique_ptr<CaptureEngine> captureEngine;
    std::shared_ptr<CaptureSourceProvider> sourceProvider;
    std::shared_ptr<MicrophoneLevelMonitor> microphoneLevelMonitor;
    std::shared_ptr<PermissionsCoordinator> permissionsCoordinator;
    PerformancePolicyStore* performancePolicy = nullptr;
    RecordingCoordinator* recordingCoordinator = nullptr;
    MenuBarState* menuBarState = nullptr;
    RecordingWindowLaunchCoordinator* launchCoordinator = nullptr;
    // None: the application's settings.
    QSettings* settings = nullptr;
    RecentProjectsEnvironment recentProjects;
    // Whether the screen can be listed without asking.
    std::function<bool()> screenCapturePreflight;
    // The folder new recordings' packages go into ("Vexelo" in the user's videos folder);
    // none when there is no videos folder.
    std::function<std::optional<std::filesystem::path>()> recordingsFolder;
    // The microphones the pickers list; none: the sound server's.
    std::function<std::vector<MicrophoneDevice>()> microphoneDevices;
    // Where usage events go; empty: the application's log. None is sent under "-uiTesting".
    std::string usageEventLogPath;
    // The start time a new package is named after; none: now.
    std::function<QDateTime()> now;
    // The desktop's reduce-motion setting; none: motion is not reduced.
    std::function<bool()> reduceMotion;
    // Opens the "Project" window of a standardized package path, and notes the package as recent
    // once its read succeeded (never one that could not be read).
    std::function<void(const std::filesystem::path&)> openProjectWindow;
    std::function<bool(const std::filesystem::path&)> activateProjectWindow;
    std::function<void()> activateApplication;
    // Runs `work` on the main thread after `milliseconds`.
    std::function<void(int milliseconds, std::function<void()> work)> schedule;
    // The movie panel of "New Project from Video…" (none when cancelled), and the builder that
    // makes a new project package from movies (it throws with the reason when it cannot).
    std::function<std::optional<std::vector<std::filesystem::path>>()> chooseVideos;
    std::function<std::filesystem::path(const std::vector<std::filesystem::path>&)>
        createProjectFromVideos;
    // The cameras the webcam picker lists; none: the system's.
    const CameraDiscovery* cameraDiscovery = nullptr;
    // A value of the build's information ("CFBundleShortVersionString", "CFBundleVersion");
    // none: the application's version for the short one, nothing else.
    std::function<std::optional<std::string>(const std::string& key)> bundleValue;
    // Finds the content filter of a source; may block, so it runs off the main thread.
    std::function<std::optional<CaptureContentFilter>(CaptureSourceType)> contentFilter;
    // The window helper the agents' window commands use; none: the application's.
    const WindowResizeHelperClient* windowHelper = nullptr;
    // The coach-mark tour this window drives; none: the shared one.
    TutorialCoordinator* tutorial = nullptr;
    // The onboarding's: the browser bridge it starts when shown (none: it starts none), the
    // browser extensions it lists (none: no browser is found), and the tour it starts when it
    // ends unless the tour was completed before (none: there is no tour).
    BrowserBridge* browserBridge = nullptr;
    std::shared_ptr<BrowserExtensionManager> browserExtensions;
    std::function<void()> startProductTutorial;

    RecordingWindowEnvironment();
    RecordingWindowEnvironment(RecordingWindowEnvironment&&) noexcept;
    RecordingWindowEnvironment& operator=(RecordingWindowEnvironment&&) noexcept;
    ~RecordingWindowEnvironment();

    static RecordingWindowEnvironment application();
};

inline constexpr const char* selectSourceBeforeStartingMessage =
    "Select a source before starting recording.";
inline constexpr const char* cameraRefusedMessage =
    "Vexelo may not use the camera, so the webcam was turned off. Allow camera access and turn "
    "it on again.";
inline constexpr const char* microphoneRefusedMessage =
    "Vexelo may not use the microphone, so the microphone was turned off. Allow microphone "
    "access and turn it on again.";
inline constexpr const char* stopWithoutPackageMessage =
    "Vexelo stopped without producing a recording package.";
inline constexpr const char* stopWithoutMovieMessage =
    "Vexelo stopped without producing a recording package: nothing was being recorded, so there "
    "is no project to open.";
inline constexpr const char* selectAreaBeforeRecordingMessage = "Select an area before recording.";
inline constexpr const char* noCaptureFilterMessage =
    "Failed to create capture filter for the selected source.";
inline constexpr const char* noMoviesFolderMessage = "Could not locate the Movies directory.";
inline constexpr const char* noSupportedVideosDroppedMessage =
    "No supported video files were dropped.";
// Why a start gave up, for the calls that waited for its take.
inline constexpr const char* startGivenUpForQuitMessage = "Vexelo is quitting.";
inline constexpr const char* startGivenUpMessage = "The start was given up.";
inline constexpr const char* startWindowClosedMessage =
    "The recording window closed before the recording began.";
inline constexpr const char* screenRecordingRefusedMessage =
    "Vexelo may not record the screen. Allow screen recording, then start again.";
inline constexpr const char* finishingBeforeQuitMessage =
    "Finishing the recording before Vexelo quits…";

class RecordingWindowState : public QObject {
    Q_OBJECT
public:
    explicit RecordingWindowState(RecordingWindowEnvironment environment,
                                  QObject* parent = nullptr);
    ~RecordingWindowState() override;

    // The owned and shared services.
    CaptureEngine& captureEngine() const { return *m_environment.captureEngine; }
    CaptureSourceProvider& sourceProvider() const { return *m_environment.sourceProvider; }
    MicrophoneLevelMonitor& microphoneLevelMonitor() const {
        return *m_environment.microphoneLevelMonitor;
    }
    PermissionsCoordinator& permissionsCoordinator() const {
        return *m_environment.permissionsCoordinator;
    }
    PerformancePolicyStore& performancePolicy() const { return *m_environment.performancePolicy; }
    RecordingCoordinator& recordingCoordinator() const {
        return *m_environment.recordingCoordinator;
    }
    MenuBarState& menuBarState() const { return *m_environment.menuBarState; }
    const RecentProjectsEnvironment& recentProjects() const { return m_environment.recentProjects; }
    TutorialCoordinator& tutorial() const { return *m_environment.tutorial; }

    // Window state. Setters of watched values run their reactions on a change.
    const std::optional<CaptureSourceItem>& selectedSource() const { return m_selectedSource; }
    void setSelectedSource(std::optional<CaptureSourceItem> source);
    const RecordingConfig& recordingConfig() const { return m_recordingConfig; }
    void setRecordingConfig(RecordingConfig config);
    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<std::string> message);
    const std::vector<MicrophoneOption>& microphoneOptions() const { return m_microphoneOptions; }
    const std::vector<WebcamOption>& webcamOptions() const { return m_webcamOptions; }
    const std::vector<WebcamResolutionOption>& webcamResolutionOptions() const {
        return m_webcamResolutionOptions;
    }
    const std::optional<std::string>& webcamRefreshStatusMessage() const {
        return m_webcamRefreshStatusMessage;
    }
    bool isRefreshingWebcamSetup() const { return m_isRefreshingWebcamSetup; }
    bool includesWebcamSource() const { return m_includesWebcamSource; }
    void setIncludesWebcamSource(bool value);
    bool includesSystemAudioSource() const { return m_includesSystemAudioSource; }
    void setIncludesSystemAudioSource(bool value);
    bool includesMicrophoneSource() const { return m_includesMicrophoneSource; }
    void setIncludesMicrophoneSource(bool value);
    float microphoneLevel() const { return m_microphoneLevel; }
    bool microphoneLevelIsIdle() const {
        return m_microphoneLevelStatus == MicrophoneLevelMonitorStatus::idle();
    }
    const MicrophoneLevelMonitorStatus& microphoneLevelStatus() const {
        return m_microphoneLevelStatus;
    }
    const std::optional<ContentAreaSelection>& selectedArea() const { return m_selectedArea; }
    void setSelectedArea(std::optional<ContentAreaSelection> area);
    SourceSelectionMode selectedSourceMode() const { return m_selectedSourceMode; }
    void setSelectedSourceMode(SourceSelectionMode mode);
    std::optional<RecordingSettingsTab> selectedSettingsTab() const {
        return m_selectedSettingsTab;
    }
    void setSelectedSettingsTab(std::optional<RecordingSettingsTab> tab);
    ContentStartStep startStep() const { return m_startStep; }
    void setStartStep(ContentStartStep step);
    OnboardingStep onboardingStep() const { return m_onboardingStep; }
    void setOnboardingStep(OnboardingStep step);
    bool didRequestScreenRecording() const { return m_didRequestScreenRecording; }
    // Set by the Screen Recording request; never set back.
    void setDidRequestScreenRecording();
    bool showContextDebugOverlay() const { return m_showContextDebugOverlay; }
    const std::optional<CaptureSourceRect>& selectedSourceContentRect() const {
        return m_selectedSourceContentRect;
    }
    const std::map<CaptureSourceType, WindowResizeRowState>& windowResizeStates() const {
        return m_windowResizeStates;
    }
    bool suppressLivePreviewAfterRecording() const { return m_suppressLivePreviewAfterRecording; }
    std::optional<int> recordingCountdownValue() const { return m_recordingCountdownValue; }
    bool browserAutomationEnabled() const { return m_browserAutomationEnabled; }
    bool ideAutomationEnabled() const { return m_ideAutomationEnabled; }
    bool showsExtensionTroubleshooting() const { return m_showsExtensionTroubleshooting; }
    // The settings tabs' switches; plain values (the tabs persist what they persist).
    void setShowContextDebugOverlay(bool value);
    void setIdeAutomationEnabled(bool value);
    void setBrowserAutomationEnabled(bool value);
    void setShowsExtensionTroubleshooting(bool value);
    // The webcam settings' refresh: permissions, the camera list again and a fresh camera
    // preview; `done` learns whether the camera may be used and whether the chosen camera is
    // still listed (else the default is used now).
    void refreshCameraListAndPreview(std::function<void(bool granted, bool selectionKept)> done);
    void setRefreshingWebcamSetup(bool value);
    // Shown until 2 s later, unless a newer message replaced it.
    void showWebcamRefreshMessage(std::string message);
    int recentProjectsRefreshID() const { return m_recentProjectsRefreshID; }
    const std::optional<std::string>& hoveredRecentProjectID() const {
        return m_hoveredRecentProjectID;
    }
    void setHoveredRecentProjectID(std::optional<std::string> id);
    bool welcomeGlowPhase() const { return m_welcomeGlowPhase; }
    bool reduceMotion() const { return m_environment.reduceMotion && m_environment.reduceMotion(); }
    void setWelcomeGlowPhase(bool value);
    bool isImportingMediaProject() const { return m_isImportingMediaProject; }
    bool recordingCountdownEnabled() const;
    void setRecordingCountdownEnabled(bool value);

    // The chooser's footer: "Version 1.4 (87)" and its shorter forms; none without versions.
    std::optional<std::string> versionFooterText() const;

    // The size class of the current step and engine.
    bool usesCompactWindow() const;

    // Start-up and the window's procedures.
    void runInitialSetup(std::function<void()> done = {});
    void refreshCaptureEnvironment(bool forceSourceRefresh, std::function<void()> done = {});
    void enterRecordingSetup(std::function<void(bool permissionGranted)> done = {});
    void consumeLaunchIntent(std::function<void()> done = {});
    void recheckCaptureEnvironment(bool forceSourceRefresh, std::function<void()> done = {});
    // The appear action: opens every package handed over before the window listened.
    void openPendingProjects();
    // Completes the onboarding: stored as done, its step forgotten, the chooser next.
    void completeOnboarding();
    const RecordingWindowEnvironment& environment() const { return m_environment; }
    // The user defaults the window reads and writes.
    QSettings& settings() const;
    // Not sent under "-uiTesting".
    void sendUsageEvent(const std::string& name, UsageEventProperties properties) const;
    // "New Project from Video…": asks for movies, then makes and opens their project.
    bool canCreateProjectFromVideos() const;
    void chooseVideosForNewProject();
    void createProjectFromVideos(const std::vector<std::filesystem::path>& movies);
    // The chooser's refresh on "Kelvar.RecentProjectsChanged".
    void bumpRecentProjectsRefresh();
    // Files dropped on the chooser: the videos among them become a new project. False, and
    // nothing changes, when no path is given.
    bool handleVideoDrop(const std::vector<std::filesystem::path>& files);

    // Device lists and permissions. A refused microphone or camera switches its source off,
    // is logged and said; the answer is true when the device may be used.
    void refreshMicrophoneOptions();
    void refreshWebcamOptions();
    // Resets the configured camera resolution to automatic when the camera does not offer it.
    void refreshWebcamResolutionOptions();
    void ensureMicrophonePermission(std::function<void(bool usable)> done);
    void requestCameraAccess(std::function<void(bool granted)> done);

    // Recording control.
    bool hasRecordableSource() const;
    bool canUseRecordButton() const;
    // Whether a start is between its request and the engine's answer (a second one is refused).
    bool isStartingRecording() const { return m_isStartingRecording; }
    void syncMenuBarState();
    // The stored area of a display source in the display's own top-left coordinates, kept
    // inside `displayBounds` (none: the source's frame); none for a window, without an area
    // on that display, or when no more than 2 x 2 points of it remain.
    std::optional<CaptureSourceRect> areaCaptureRect(
        const CaptureSourceItem& source,
        std::optional<CaptureSourceRect> displayBounds = std::nullopt) const;
    // The settings a recording uses: the configured ones capped by the performance policy.
    RecordingConfig effectiveRecordingConfig() const;
    // None without the source; else the listed device's name or the default's.
    std::optional<std::string> selectedMicrophoneName() const;
    std::optional<std::string> selectedCameraName() const;
    // The record button's start: a start while another one waits (environment, permission,
    // countdown) is refused. `done` runs once the start has recorded or given up.
    void startRecording(std::function<void()> done = {});
    // The countdown a start runs when it is on; `finished` continues the start. The default
    // shows 3, 2 and 1 a second apart in `recordingCountdownValue`.
    using CountdownRunner = std::function<void(std::function<void()> finished)>;
    void setRecordingCountdownRunner(CountdownRunner runner);
    void stopRecording(std::function<void()> done = {});
    // Before a quit: a stop under way is let finish, a take that runs is stopped as Stop does,
    // and a start that waits is given up (or its take stopped, once the engine has begun it).
    // `done` runs once nothing records and no finished movie is still being given its index;
    // meanwhile no take starts, the finished take's project window does not open (the package is
    // noted as recent instead), and past a moment `quitStatusMessage` says why Vexelo is still
    // there. False, and `done` is dropped, when there is nothing to finish.
    bool finishRecordingBeforeQuit(std::function<void()> done);
    // A quit that was refused after its wait (an editor that could not be saved, kept): the take
    // it finished opens its project window after all.
    void resumeAfterCancelledQuit();
    // Whether a take runs, is being stopped, or left its writers to a stop after its stream failed.
    bool holdsTake() const;
    const std::optional<std::string>& quitStatusMessage() const { return m_quitStatusMessage; }
    void toggleRecording();
    void pauseOrResumeRecording();
    void selectSource(const CaptureSourceItem& item, SourceSelectionMode mode);
    // Opens the "Project" window of a package, which the opener notes as recent once it was read.
    void openProjectWindow(const std::filesystem::path& packageURL, bool bringToFront);

    // The bus handlers (connected to the bus the environment's MenuBarState posts on).
    void handleStartRequest(std::optional<bool> startPaused);
    void handleStopRequest();
    void handlePauseResumeRequest(bool pause);
    void handleShowRecordingSettingsRequest();
    void handleShowOnboardingRequest();
    void handleReplayTutorialRequest();
    void handleOpenProjectRequest(const std::filesystem::path& packageURL);
    void handleBindViewportRequest(const std::shared_ptr<VexelViewportBindingRequest>& request);
    void handleMarkBeatRequest(const std::shared_ptr<VexelMarkBeatRequest>& request);
    void handleRecordInteractionRequest(
        const std::shared_ptr<VexelAgentInteractionRequest>& request);
    void handleCaptureSourcesRequest(const std::shared_ptr<VexelCaptureSourcesRequest>& request);
    void handleConfigureRecordingRequest(
        const std::shared_ptr<VexelRecordingConfigurationRequest>& request);
    void handleStageWindowRequest(const std::shared_ptr<VexelStageWindowRequest>& request);
    void handleStageLayoutRequest(const std::shared_ptr<VexelStageLayoutRequest>& request);
    void handleActivateWindowRequest(const std::shared_ptr<VexelActivateWindowRequest>& request);
    void handleApplicationDidBecomeActive();

    // The window rows' actions: resize a window to a preset (one resize at a time; the row
    // keeps the outcome), and bring a chosen window forward shortly after it was selected.
    void resizeWindowToPreset(const CaptureSourceItem& item, WindowResizePreset preset);
    void scheduleWindowReveal(const CaptureSourceItem& item);

    // The agent commands behind the capture-source and configuration requests.
    VexelCaptureSourcesResult listCaptureSources();
    VexelRecordingConfigurationResult configureRecording(
        const VexelRecordingConfigurationPayload& payload);

Q_SIGNALS:
    // Any stored value changed; views read what they show again.
    void changed();
    // The engine started or stopped, or paused or resumed.
    void recordingStateChanged();
    // A recording stopped without an agent waiting: the new package.
    void recordingFinished(std::filesystem::path packageURL);
    // The setup preview should show this source now (the state starts its stream).
    void setupPreviewRequested(CaptureSourceItem source);

private:
    // The rest of each, once the permission check has answered.
    void refreshCaptureEnvironmentOnceChecked(bool forceSourceRefresh, std::function<void()> done);
    void refreshCameraListOnceChecked(
        const std::function<bool(RecordingWindowState&)>& relist,
        const std::function<void(bool granted, bool selectionKept)>& done);
    void ensureMicrophonePermissionOnceChecked(std::function<void(bool)> done);
    void connectBus();
    void observeServices();
    void notifyChanged();
    void handleSelectedSourceChange();
    void handleSourceModeChange();
    void handleWebcamSourceToggle();
    void handleMicrophoneSourceToggle();
    void handleRecordingStateChange();
    // The tour's steps that this window moves on or prepares.
    void advanceTutorialPast(TutorialStepID step);
    void handleTutorialStepChange();
    // A replay shows the start chooser and starts the tour again.
    void replayTutorial();
    void handleRecordingConfigChange(const RecordingConfig& before);
    void syncRecordingConfigFromToggles();
    void applyPerformancePolicy();
    void applyWebcamStyle();
    void applyWebcamPresentation();
    void updateCameraPreview(bool refreshCameraList);
    void updateMicrophoneLevelMonitor();
    void refreshLivePreview();
    void startLivePreview(const CaptureSourceItem& source);
    void stopLivePreview();
    void reconcileAreaSelection(const CaptureSourceItem& item);
    void refuseMicrophone();
    void resetAfterRecording();
    // The next step of a quit that waits for the take; the quit's waiters once none is left.
    void settleForQuit();
    // A stop that failed as Vexelo quits, which nobody sees: the next launch's window says
    // `message`, and the take, when `movie` is there, is noted as recent.
    void keepStopFailureForNextLaunch(const std::string& message,
                                      const std::optional<std::filesystem::path>& movie);
    std::string sourceKindName() const;
    // The steps of a start, in order; each gives up with the state's start flag cleared.
    void continueStartWithPermissions(CaptureSourceItem source, std::function<void()> done);
    void continueStartWithFilter(CaptureSourceItem source, CaptureContentFilter filter,
                                 std::function<void()> done);
    void continueStartAfterCountdown(CaptureSourceItem source, CaptureContentFilter filter,
                                     RecordingConfig config, std::function<void()> done);
    // `reason`, for the calls that wait for the take: `message` when none is given.
    void abandonStart(std::optional<std::string> message, std::function<void()> done,
                      std::optional<std::string> reason = std::nullopt);
    // Ends the start the menu bar state knows as under way: its take records (no reason), or
    // the reason it gave up.
    void endStart(std::optional<std::string> reason);
    void bindMicrophoneLevelCallbacks();
    void bringProjectWindowToFront(const std::filesystem::path& packageURL, int attempt);
    void runCountdown(int remaining, std::function<void()> then);
    // Runs `work` later on the main thread while this state lives.
    void later(int milliseconds, std::function<void(RecordingWindowState&)> work);
    // The agents' window commands run against this, off the main thread.
    std::shared_ptr<WindowStagingSystem> makeWindowStagingSystem();
    const WindowResizeHelperClient& windowHelper() const;
    void setWindowResizeState(CaptureSourceType source, WindowResizeRowState state);
    void finishWindowResize(const CaptureSourceItem& item, const WindowResizeOutcome& outcome);

    RecordingWindowEnvironment m_environment;
    std::unique_ptr<QSettings> m_ownedSettings;

    std::optional<CaptureSourceItem> m_selectedSource;
    RecordingConfig m_recordingConfig;
    std::optional<std::string> m_errorMessage;
    std::vector<MicrophoneOption> m_microphoneOptions;
    std::vector<WebcamOption> m_webcamOptions;
    std::vector<WebcamResolutionOption> m_webcamResolutionOptions{WebcamResolutionOption{}};
    std::optional<std::string> m_webcamRefreshStatusMessage;
    bool m_isRefreshingWebcamSetup = false;
    bool m_includesWebcamSource = false;
    bool m_includesSystemAudioSource = true;
    bool m_includesMicrophoneSource = false;
    float m_microphoneLevel = 0;
    MicrophoneLevelMonitorStatus m_microphoneLevelStatus = MicrophoneLevelMonitorStatus::idle();
    std::optional<ContentAreaSelection> m_selectedArea;
    SourceSelectionMode m_selectedSourceMode = SourceSelectionMode::display;
    std::optional<RecordingSettingsTab> m_selectedSettingsTab = RecordingSettingsTab::capture;
    ContentStartStep m_startStep = ContentStartStep::onboarding;
    OnboardingStep m_onboardingStep = OnboardingStep::welcome;
    bool m_didRequestScreenRecording = false;
    bool m_showContextDebugOverlay = false;
    std::optional<CaptureSourceRect> m_selectedSourceContentRect;
    std::map<CaptureSourceType, WindowResizeRowState> m_windowResizeStates;
    bool m_suppressLivePreviewAfterRecording = false;
    std::optional<int> m_recordingCountdownValue;
    bool m_browserAutomationEnabled = false;
    bool m_ideAutomationEnabled = false;
    bool m_showsExtensionTroubleshooting = false;
    int m_recentProjectsRefreshID = 0;
    std::optional<std::string> m_hoveredRecentProjectID;
    bool m_welcomeGlowPhase = false;
    bool m_isImportingMediaProject = false;

    // A start between its request and the engine's answer: a second start waits for nothing.
    bool m_isStartingRecording = false;
    CountdownRunner m_countdownRunner;
    // An agent-paced start: pause as soon as the engine records.
    bool m_pauseWhenRecordingStarts = false;
    // A quit waits for the take to finish: what runs once it has.
    std::vector<std::function<void()>> m_quitWaiters;
    std::optional<std::string> m_quitStatusMessage;
    bool m_quitStoppedTake = false;
    // The package of the take a quit finished, which opens should the quit be refused.
    std::optional<std::filesystem::path> m_takeFinishedForQuit;
    // The package the take under way was given new, and which folder it was: a stop that
    // yields no movie removes it should it still hold nothing.
    struct MadePackage {
        std::filesystem::path path;
        FileIdentity identity;
    };
    std::optional<MadePackage> m_madePackage;
    // What the camera preview and the level meter run with now, so a refresh that changes
    // nothing restarts neither.
    struct CameraPreviewKey {
        std::optional<std::string> deviceID;
        RecordingConfig::WebcamResolution resolution;
        int frameRate;
        bool operator==(const CameraPreviewKey&) const = default;
    };
    std::optional<CameraPreviewKey> m_cameraPreview;
    std::optional<std::optional<std::string>> m_meteredMicrophone;
    // Counts window reveals, so that a newer selection cancels an older reveal.
    int m_windowRevealGeneration = 0;
    bool m_lastEngineRecording = false;
    bool m_lastEnginePaused = false;
    std::vector<Subscription> m_subscriptions;
    std::unique_ptr<SetupPreviewStream> m_setupPreview;
    std::shared_ptr<RecordingWindowState*> m_self;
};

}  // namespace vexelo
