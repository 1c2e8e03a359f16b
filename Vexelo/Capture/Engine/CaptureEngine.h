#pragma once

// One screen recording at a time into a project package, and the live previews before it. The
// engine lives on the main thread: every member is read and written there, and work that
// arrives on other threads (stream samples, camera frames, writer results) reaches it as one
// main-queue task each, holding the engine weakly. Observed members publish through one
// Observable: an assignment publishes only when the value differs (rules that have no equality
// always publish), an in-place change always publishes.

#include <bitset>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Capture/CaptureRunLoop.h"
#include "Vexelo/Capture/ContextInfo.h"
#include "Vexelo/Capture/HostTime.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Capture/Telemetry/SpringParameters.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/PerformanceMode.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Platform/Power/PowerState.h"
#include "Vexelo/Protocol/Agent/VexelBeatPayloads.h"

namespace vexelo {

class BrowserBridge;
class RecordingTakeLock;
class CaptureMainQueue;
class CaptureMediaWriter;
class CapturePixelBuffer;
class CaptureSampleBuffer;
struct CaptureKeyboardFocus;
class CaptureStream;
class ContextCollector;
class CursorTracker;
class IDEBridge;
class InputEventTapProvider;
class KeyboardTracker;
class PermissionPlatform;
class PointerMonitorPlatform;
class RecordingPauseClock;
class ScrollTracker;
class StreamHandler;
class WebcamCaptureManager;
class WebcamMovieWriter;
class WorkspacePlatform;
class ZoomTargetResolver;
struct CaptureContentFilter;
struct CaptureStreamConfiguration;
struct CaptureVideoWriteResult;
struct WebcamCaptureStatus;

// The observed members, in declaration order.
enum class CaptureEngineProperty : std::uint8_t {
    isRecording,
    isPaused,
    keyboardCaptureAvailable,
    recordingDuration,
    frameCount,
    droppedVideoFrameCount,
    skippedIncompleteScreenFrameCount,
    idleScreenFrameCount,
    activeRecordingFrameRate,
    measuredRecordedFrameRate,
    deliveredPreviewFrameCount,
    skippedPreviewFrameCount,
    previewPixelBuffer,
    webcamPreviewPixelBuffer,
    webcamPreviewStatusMessage,
    currentContext,
    recordingError,
    zoomEnabled,
    zoomLevel,
    springParams,
    previewStream,
    previewStreamHandler,
    setupPreviewGeneration,
    stream,
    streamHandler,
    mediaWriter,
    webcamWriter,
    webcamVideoInput,
    webcamSessionStarted,
    startTime,
    sessionStarted,
    writerReady,
    durationTimer,
    webcamPreviewStartupTask,
    zoomResolver,
    screenBounds,
    selectedSourceFrame,
    baseSourceFrame,
    sourceScreenFrame,
    canonicalCaptureScreenFrame,
    initialFilterContentRect,
    latestFrameContentRect,
    activeCaptureSourceType,
    capturedWindowID,
    captureWidth,
    captureHeight,
    activeStreamOutputSize,
    recordingID,
    recordingStartedAtDate,
    lastRecordedClickHostTime,
    telemetryCursorSamples,
    telemetryClickEvents,
    telemetryContextEvents,
    telemetryIDEEvents,
    telemetryBrowserEvents,
    telemetrySuggestedZoomEvents,
    telemetryWebcamPresentationEvents,
    telemetryWebcamStyleEvents,
    telemetryAgentBeats,
    pendingWindowTake,
    agentViewportBinding,
    cursorDebugSamples,
    sawSystemAudioSample,
    sawMicrophoneAudioSample,
    sawWebcamSample,
    webcamVisible,
    webcamFullFrame,
    webcamShape,
    webcamPosition,
    webcamPositionX,
    webcamPositionY,
    webcamSize,
    webcamOpacity,
    webcamCornerRadius,
    lastRecordedWebcamVisible,
    lastRecordedWebcamFullFrame,
    lastRecordedWebcamStyle,
    lastContextSampleTime,
    lastRecordedContext,
    lastRecordedIDESemanticFingerprint,
    lastRecordedIDESemanticZoomTime,
    lastCursorTelemetrySampleTime,
    activeConfig,
    activeOutputURL,
    activeSidecarOutputURL,
    activeRecordingRelativePath,
    activeCaptureSourceTitle,
    activeWebcamOutputURL,
    keyboardCaptureAvailableAtRecordingStart,
    keyboardCaptureActiveAtRecordingStart,
    scrollCaptureActiveAtRecordingStart,
    previewMinimumInterval,
    lastPreviewPTS,
    lastWebcamPreviewPTS,
    firstRecordedVideoPTS,
    latestRecordedVideoPTS,
    selectedPerformanceMode,
    resolvedPerformanceMode,
    count
};

struct CaptureEngineChanges {
    static constexpr std::size_t propertyCount =
        static_cast<std::size_t>(CaptureEngineProperty::count);
    std::bitset<propertyCount> properties;

    static CaptureEngineChanges of(CaptureEngineProperty p) {
        CaptureEngineChanges c;
        c.properties.set(static_cast<std::size_t>(p));
        return c;
    }
    bool contains(CaptureEngineProperty p) const {
        return properties.test(static_cast<std::size_t>(p));
    }
    void formUnion(const CaptureEngineChanges& more) { properties |= more.properties; }
    bool empty() const { return properties.none(); }
};

// `onChange`: an assignment of an equal value is stored without telling anyone (NaN never
// equals, so it always publishes); `always`: every assignment publishes.
enum class CapturePublishRule { onChange, always };

// One observed member. Read with `name()`, assign with `name.set(v)`, change in place with
// `name.modify([](T& v) { ... })`.
template <class T, CapturePublishRule Rule = CapturePublishRule::onChange>
class CaptureObserved {
public:
    CaptureObserved(Observable<CaptureEngineChanges>& observers, CaptureEngineProperty property,
                    T initial)
        : m_observers(observers), m_property(property), m_value(std::move(initial)) {}
    CaptureObserved(const CaptureObserved&) = delete;
    CaptureObserved& operator=(const CaptureObserved&) = delete;

    const T& operator()() const { return m_value; }

    void set(T value) {
        if constexpr (Rule == CapturePublishRule::onChange) {
            if (m_value == value) {
                m_value = std::move(value);
                return;
            }
        }
        m_value = std::move(value);
        m_observers.notify(CaptureEngineChanges::of(m_property));
    }

    template <class Change>
    void modify(Change&& change) {
        std::forward<Change>(change)(m_value);
        m_observers.notify(CaptureEngineChanges::of(m_property));
    }

private:
    Observable<CaptureEngineChanges>& m_observers;
    CaptureEngineProperty m_property;
    T m_value;
};

using CaptureRect = CaptureSourceRect;
using CaptureCompletion = std::function<void(std::exception_ptr error)>;
using CaptureStopCompletion =
    std::function<void(std::optional<std::filesystem::path> movieURL, std::exception_ptr error)>;

// Runs `operation`, which reports once through the completion it is given, and reports its
// outcome, or `timeoutError` when `seconds` pass first, whichever comes first; the loser is
// neither cancelled nor waited for. `completion` runs once, on whichever thread won.
void awaitWithTimeout(double seconds, std::exception_ptr timeoutError,
                      std::function<void(CaptureCompletion)> operation,
                      CaptureCompletion completion);

// The pixel size a stream of content of this size would deliver: truncated, made even, at
// least 2 on each side, at the filter's scale when `captureRetina` is on.
CanvasSize expectedStreamOutputSize(const CanvasRect& contentRect, double pointPixelScale,
                                    const RecordingConfig& config);

class CaptureEngine {
public:
    // What the engine is wired to. The argument-less constructor takes the application's own:
    // the Qt main thread, the X11 pointer, input and workspace platforms of $DISPLAY, the
    // shared editor and browser bridges and a new camera manager.
    struct Environment {
        CaptureMainQueue* mainQueue = nullptr;
        CaptureRunLoop* runLoop = nullptr;
        PointerMonitorPlatform* pointerPlatform = nullptr;
        InputEventTapProvider* inputTaps = nullptr;
        WorkspacePlatform* workspace = nullptr;
        PermissionPlatform* permissions = nullptr;
        IDEBridge* ideBridge = nullptr;
        BrowserBridge* browserBridge = nullptr;
        std::shared_ptr<WebcamCaptureManager> webcamManager;
        // The X display the streams grab; empty for $DISPLAY.
        std::string displayName;
        // The screen movie's finish is cut off after this long without progress, or this long
        // in all; the bound in all keeps a quit's wait for the take within the shell's limit.
        double writerFinishStallSeconds = 8.0;
        double writerFinishTotalSeconds = 40.0;
        // Tests: holds the screen movie's finish as a writer that stops making progress does.
        std::function<void()> holdWriterFinish;
    };

    CaptureEngine();
    explicit CaptureEngine(Environment environment);
    // Stops nothing: a running stream, writer or camera only loses its engine.
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    Observable<CaptureEngineChanges>& observers() { return m_observers; }

private:
    Observable<CaptureEngineChanges> m_observers;
    Environment m_environment;
    std::unique_ptr<struct CaptureEngineOwned> m_owned;

public:
    using P = CaptureEngineProperty;
    template <class T>
    using Always = CaptureObserved<T, CapturePublishRule::always>;

    // Observed state, in declaration order.
    CaptureObserved<bool> isRecording{m_observers, P::isRecording, false};
    CaptureObserved<bool> isPaused{m_observers, P::isPaused, false};
    CaptureObserved<bool> keyboardCaptureAvailable{m_observers, P::keyboardCaptureAvailable, false};
    CaptureObserved<double> recordingDuration{m_observers, P::recordingDuration, 0};
    CaptureObserved<std::int64_t> frameCount{m_observers, P::frameCount, 0};
    CaptureObserved<std::int64_t> droppedVideoFrameCount{m_observers, P::droppedVideoFrameCount, 0};
    CaptureObserved<std::int64_t> skippedIncompleteScreenFrameCount{
        m_observers, P::skippedIncompleteScreenFrameCount, 0};
    CaptureObserved<std::int64_t> idleScreenFrameCount{m_observers, P::idleScreenFrameCount, 0};
    CaptureObserved<std::optional<std::int64_t>> activeRecordingFrameRate{
        m_observers, P::activeRecordingFrameRate, std::nullopt};
    CaptureObserved<std::optional<double>> measuredRecordedFrameRate{
        m_observers, P::measuredRecordedFrameRate, std::nullopt};
    CaptureObserved<std::int64_t> deliveredPreviewFrameCount{m_observers,
                                                             P::deliveredPreviewFrameCount, 0};
    CaptureObserved<std::int64_t> skippedPreviewFrameCount{m_observers, P::skippedPreviewFrameCount,
                                                           0};
    CaptureObserved<std::shared_ptr<const CapturePixelBuffer>> previewPixelBuffer{
        m_observers, P::previewPixelBuffer, nullptr};
    CaptureObserved<std::shared_ptr<const CapturePixelBuffer>> webcamPreviewPixelBuffer{
        m_observers, P::webcamPreviewPixelBuffer, nullptr};
    CaptureObserved<std::optional<std::string>> webcamPreviewStatusMessage{
        m_observers, P::webcamPreviewStatusMessage, std::nullopt};
    CaptureObserved<std::optional<ContextInfo>> currentContext{m_observers, P::currentContext,
                                                               std::nullopt};
    CaptureObserved<std::optional<std::string>> recordingError{m_observers, P::recordingError,
                                                               std::nullopt};
    CaptureObserved<bool> zoomEnabled{m_observers, P::zoomEnabled, true};
    CaptureObserved<float> zoomLevel{m_observers, P::zoomLevel, 2.0f};
    Always<SpringParameters> springParams{m_observers, P::springParams, SpringParameters{}};

    // Plain members: fixed at construction.
    CursorTracker& cursorTracker();
    KeyboardTracker& keyboardTracker();
    ScrollTracker& scrollTracker();
    WebcamCaptureManager& webcamManager();
    ContextCollector& contextCollector();
    IDEBridge& ideBridge();

    CaptureObserved<std::shared_ptr<CaptureStream>> previewStream{m_observers, P::previewStream,
                                                                  nullptr};
    CaptureObserved<std::shared_ptr<StreamHandler>> previewStreamHandler{
        m_observers, P::previewStreamHandler, nullptr};
    CaptureObserved<Uuid> setupPreviewGeneration{m_observers, P::setupPreviewGeneration,
                                                 Uuid::random()};
    CaptureObserved<std::shared_ptr<CaptureStream>> stream{m_observers, P::stream, nullptr};
    CaptureObserved<std::shared_ptr<StreamHandler>> streamHandler{m_observers, P::streamHandler,
                                                                  nullptr};
    Always<std::shared_ptr<CaptureMediaWriter>> mediaWriter{m_observers, P::mediaWriter, nullptr};

    RecordingPauseClock& pauseClock();
    const std::shared_ptr<RecordingPauseClock>& sharedPauseClock() const;

    // Our webcam writer owns its one video track, so both members hold the writer: the first
    // once it exists, the second while its track takes frames.
    CaptureObserved<std::shared_ptr<WebcamMovieWriter>> webcamWriter{m_observers, P::webcamWriter,
                                                                     nullptr};
    CaptureObserved<std::shared_ptr<WebcamMovieWriter>> webcamVideoInput{
        m_observers, P::webcamVideoInput, nullptr};
    CaptureObserved<bool> webcamSessionStarted{m_observers, P::webcamSessionStarted, false};
    CaptureObserved<std::optional<HostTime>> startTime{m_observers, P::startTime, std::nullopt};
    CaptureObserved<bool> sessionStarted{m_observers, P::sessionStarted, false};
    CaptureObserved<bool> writerReady{m_observers, P::writerReady, false};
    CaptureObserved<std::optional<CaptureRunLoop::TimerID>> durationTimer{
        m_observers, P::durationTimer, std::nullopt};
    CaptureObserved<std::optional<CaptureRunLoop::TimerID>> webcamPreviewStartupTask{
        m_observers, P::webcamPreviewStartupTask, std::nullopt};
    CaptureObserved<std::shared_ptr<ZoomTargetResolver>> zoomResolver{m_observers, P::zoomResolver,
                                                                      nullptr};
    CaptureObserved<CaptureRect> screenBounds{m_observers, P::screenBounds, {}};
    CaptureObserved<CaptureRect> selectedSourceFrame{m_observers, P::selectedSourceFrame, {}};
    CaptureObserved<CaptureRect> baseSourceFrame{m_observers, P::baseSourceFrame, {}};
    CaptureObserved<CaptureRect> sourceScreenFrame{m_observers, P::sourceScreenFrame, {}};
    CaptureObserved<CaptureRect> canonicalCaptureScreenFrame{
        m_observers, P::canonicalCaptureScreenFrame, {}};
    CaptureObserved<CaptureRect> initialFilterContentRect{
        m_observers, P::initialFilterContentRect, {}};
    CaptureObserved<CaptureRect> latestFrameContentRect{m_observers, P::latestFrameContentRect, {}};
    CaptureObserved<std::optional<CaptureSourceType>> activeCaptureSourceType{
        m_observers, P::activeCaptureSourceType, std::nullopt};
    CaptureObserved<std::optional<std::uint32_t>> capturedWindowID{m_observers, P::capturedWindowID,
                                                                   std::nullopt};
    CaptureObserved<std::int64_t> captureWidth{m_observers, P::captureWidth, 0};
    CaptureObserved<std::int64_t> captureHeight{m_observers, P::captureHeight, 0};
    CaptureObserved<CanvasSize> activeStreamOutputSize{m_observers, P::activeStreamOutputSize, {}};
    CaptureObserved<Uuid> recordingID{m_observers, P::recordingID, Uuid::random()};
    CaptureObserved<Date> recordingStartedAtDate{m_observers, P::recordingStartedAtDate, Date{}};
    CaptureObserved<std::optional<HostTime>> lastRecordedClickHostTime{
        m_observers, P::lastRecordedClickHostTime, std::nullopt};
    Always<std::vector<CursorSamplePayload>> telemetryCursorSamples{
        m_observers, P::telemetryCursorSamples, {}};
    Always<std::vector<ClickEventPayload>> telemetryClickEvents{
        m_observers, P::telemetryClickEvents, {}};
    Always<std::vector<ContextEventPayload>> telemetryContextEvents{
        m_observers, P::telemetryContextEvents, {}};
    CaptureObserved<std::vector<IDERecordedEventPayload>> telemetryIDEEvents{
        m_observers, P::telemetryIDEEvents, {}};
    CaptureObserved<std::vector<BrowserRecordedEventPayload>> telemetryBrowserEvents{
        m_observers, P::telemetryBrowserEvents, {}};
    Always<std::vector<ZoomSuggestionPayload>> telemetrySuggestedZoomEvents{
        m_observers, P::telemetrySuggestedZoomEvents, {}};
    Always<std::vector<WebcamPresentationEventPayload>> telemetryWebcamPresentationEvents{
        m_observers, P::telemetryWebcamPresentationEvents, {}};
    Always<std::vector<WebcamStyleEventPayload>> telemetryWebcamStyleEvents{
        m_observers, P::telemetryWebcamStyleEvents, {}};
    CaptureObserved<std::vector<AgentSessionEvent>> telemetryAgentBeats{
        m_observers, P::telemetryAgentBeats, {}};
    CaptureObserved<std::optional<AgentSessionEvent>> pendingWindowTake{
        m_observers, P::pendingWindowTake, std::nullopt};
    CaptureObserved<std::optional<VexelViewportBindingPayload>> agentViewportBinding{
        m_observers, P::agentViewportBinding, std::nullopt};
    Always<std::vector<CursorCaptureDebugSamplePayload>> cursorDebugSamples{
        m_observers, P::cursorDebugSamples, {}};
    CaptureObserved<bool> sawSystemAudioSample{m_observers, P::sawSystemAudioSample, false};
    CaptureObserved<bool> sawMicrophoneAudioSample{m_observers, P::sawMicrophoneAudioSample, false};
    CaptureObserved<bool> sawWebcamSample{m_observers, P::sawWebcamSample, false};
    CaptureObserved<bool> webcamVisible{m_observers, P::webcamVisible, true};
    CaptureObserved<bool> webcamFullFrame{m_observers, P::webcamFullFrame, false};
    CaptureObserved<RecordingConfig::WebcamShape> webcamShape{m_observers, P::webcamShape,
                                                              RecordingConfig::WebcamShape::square};
    CaptureObserved<RecordingConfig::WebcamPosition> webcamPosition{
        m_observers, P::webcamPosition, RecordingConfig::WebcamPosition::bottomRight};
    CaptureObserved<std::optional<double>> webcamPositionX{m_observers, P::webcamPositionX,
                                                           std::nullopt};
    CaptureObserved<std::optional<double>> webcamPositionY{m_observers, P::webcamPositionY,
                                                           std::nullopt};
    CaptureObserved<double> webcamSize{m_observers, P::webcamSize, 0.2};
    CaptureObserved<float> webcamOpacity{m_observers, P::webcamOpacity, 1.0f};
    CaptureObserved<double> webcamCornerRadius{m_observers, P::webcamCornerRadius, 10.0};
    CaptureObserved<std::optional<bool>> lastRecordedWebcamVisible{
        m_observers, P::lastRecordedWebcamVisible, std::nullopt};
    CaptureObserved<std::optional<bool>> lastRecordedWebcamFullFrame{
        m_observers, P::lastRecordedWebcamFullFrame, std::nullopt};
    Always<std::optional<WebcamStyleEventPayload>> lastRecordedWebcamStyle{
        m_observers, P::lastRecordedWebcamStyle, std::nullopt};
    CaptureObserved<double> lastContextSampleTime{m_observers, P::lastContextSampleTime, -1.0};
    CaptureObserved<std::optional<ContextInfo>> lastRecordedContext{
        m_observers, P::lastRecordedContext, std::nullopt};
    CaptureObserved<std::optional<std::string>> lastRecordedIDESemanticFingerprint{
        m_observers, P::lastRecordedIDESemanticFingerprint, std::nullopt};
    CaptureObserved<double> lastRecordedIDESemanticZoomTime{
        m_observers, P::lastRecordedIDESemanticZoomTime, -1.0};
    CaptureObserved<double> lastCursorTelemetrySampleTime{m_observers,
                                                          P::lastCursorTelemetrySampleTime, -1.0};
    Always<std::optional<RecordingConfig>> activeConfig{m_observers, P::activeConfig, std::nullopt};
    CaptureObserved<std::optional<std::filesystem::path>> activeOutputURL{
        m_observers, P::activeOutputURL, std::nullopt};
    CaptureObserved<std::optional<std::filesystem::path>> activeSidecarOutputURL{
        m_observers, P::activeSidecarOutputURL, std::nullopt};
    CaptureObserved<std::optional<std::string>> activeRecordingRelativePath{
        m_observers, P::activeRecordingRelativePath, std::nullopt};
    CaptureObserved<std::optional<std::string>> activeCaptureSourceTitle{
        m_observers, P::activeCaptureSourceTitle, std::nullopt};
    CaptureObserved<std::optional<std::filesystem::path>> activeWebcamOutputURL{
        m_observers, P::activeWebcamOutputURL, std::nullopt};
    CaptureObserved<bool> keyboardCaptureAvailableAtRecordingStart{
        m_observers, P::keyboardCaptureAvailableAtRecordingStart, false};
    CaptureObserved<bool> keyboardCaptureActiveAtRecordingStart{
        m_observers, P::keyboardCaptureActiveAtRecordingStart, false};
    CaptureObserved<bool> scrollCaptureActiveAtRecordingStart{
        m_observers, P::scrollCaptureActiveAtRecordingStart, false};
    CaptureObserved<double> previewMinimumInterval{m_observers, P::previewMinimumInterval,
                                                   1.0 / 30.0};
    CaptureObserved<std::optional<HostTime>> lastPreviewPTS{m_observers, P::lastPreviewPTS,
                                                            std::nullopt};
    CaptureObserved<std::optional<HostTime>> lastWebcamPreviewPTS{
        m_observers, P::lastWebcamPreviewPTS, std::nullopt};
    CaptureObserved<std::optional<HostTime>> firstRecordedVideoPTS{
        m_observers, P::firstRecordedVideoPTS, std::nullopt};
    CaptureObserved<std::optional<HostTime>> latestRecordedVideoPTS{
        m_observers, P::latestRecordedVideoPTS, std::nullopt};
    CaptureObserved<PerformanceMode> selectedPerformanceMode{
        m_observers, P::selectedPerformanceMode, PerformanceMode::automatic};
    CaptureObserved<PerformanceMode> resolvedPerformanceMode{
        m_observers, P::resolvedPerformanceMode, PerformanceMode::balanced};

    BrowserBridge& browserBridge();

    // Operations, in the order of the engine's operation list. The asynchronous ones report
    // through a completion that runs on the main queue.

    void startWebcamPreview(const std::optional<std::string>& cameraID,
                            RecordingConfig::WebcamResolution resolution, int frameRate);
    void stopWebcamPreview();
    void refreshKeyboardCaptureAvailability();
    void requestKeyboardCaptureAccess();
    void setWebcamPresentation(bool visible, bool fullFrame);
    void applyPerformanceMode(PerformanceMode mode, bool lowPowerModeEnabled,
                              ThermalState thermalState);
    void startSetupPreview(const CaptureContentFilter& filter,
                           const CaptureStreamConfiguration& configuration,
                           CaptureCompletion completion);
    void stopSetupPreview(bool invalidateGeneration, CaptureCompletion completion);
    // Refuses, with CaptureError, a start while a recording runs or starts, and a frame rate at
    // or below 0. A failed start stops everything it started.
    void startRecording(const CaptureContentFilter& filter, RecordingConfig config,
                        std::filesystem::path outputURL,
                        std::optional<std::filesystem::path> sidecarURL,
                        std::optional<std::string> sidecarRecordingRelativePath,
                        CaptureSourceRect sourceFrame, std::string sourceTitle,
                        CaptureSourceType sourceType, CaptureCompletion completion);
    // Refuses, with CaptureError, a stop while a stop runs. Fails with the reason when the movie
    // could not be finished, has no frame, or the stream failed; no sidecar then names it.
    void stopRecording(CaptureStopCompletion completion);
    bool pauseRecording();
    bool resumeRecording();
    void updateCapturedWindow(const CaptureSourceItem& source, const CaptureContentFilter& filter,
                              CaptureCompletion completion);
    VexelViewportBindingResult bindAgentViewport(const VexelViewportBindingPayload& payload);
    VexelMarkBeatResult markAgentBeat(const VexelMarkBeatPayload& payload);
    void recordWindowTake(const std::string& key, const std::string& label);
    VexelAgentInteractionResult recordAgentInteraction(const VexelAgentInteractionPayload& payload);
    void noteIncompleteScreenFrame(const CaptureSampleBuffer& sample);
    void handleWebcamPreviewStatus(const WebcamCaptureStatus& status);
    void scheduleWebcamPreviewTimeout(const std::string& deviceName);
    void handleVideoSample(const CaptureSampleBuffer& sample,
                           const CaptureVideoWriteResult& result);
    void updateMeasuredFrameRate(HostTime presentationTime);
    void refreshFrameContentRect(const CaptureSampleBuffer& sample);
    void noteAudioSample(bool delivered, bool isMicrophone);
    // Camera frames arrive as samples stamped with their host arrival time.
    void handleWebcamSample(const CaptureSampleBuffer& sample);
    void setupWebcamWriter(const CaptureSampleBuffer& sample);
    bool shouldDeliverPreviewFrame(HostTime presentationTime);
    bool shouldDeliverWebcamPreviewFrame(HostTime presentationTime);

    // Per-frame telemetry at a frame's retimed presentation time; pointer and click lookups use
    // `captureHostTime`, the frame's time on the capture clock before pause retiming. `screen`
    // holds the windows the frame's grab saw, for clicks into this program's own.
    void sampleFrameTelemetry(HostTime presentationTime, HostTime captureHostTime,
                              const CaptureKeyboardFocus* screen = nullptr);
    void recordIDESemanticZoom(HostTime frameTime, const ContextInfo& context, double t);
    // The current screen frame of a window, in screen space; none when it is gone.
    std::optional<CaptureRect> windowScreenFrame(std::uint32_t windowID) const;
    // Throws TelemetrySidecarError when no sidecar could be written. `telemetryEnd` cuts what
    // was recorded after a movie that was cut off.
    void writeTelemetrySidecar(const std::filesystem::path& movieURL,
                               std::optional<double> duration,
                               std::optional<double> telemetryEnd = std::nullopt);
    // Once the movie has begun: the sidecar of what was recorded so far, off the main queue.
    // Failures are logged.
    void writeFirstTelemetrySidecar(const std::filesystem::path& movieURL);
    double currentRecordingTime() const;
    // Throws VexelAgentError when the space has no reference size.
    CanvasSize beatReferenceSize(VexelBeatCoordinateSpace space) const;
    void writeAgentSessionEnvelope(const std::filesystem::path& packageURL,
                                   const std::string& startText);
    std::vector<TimelineTrackPayload> sidecarTrackDescriptors(
        RecordingConfig::AudioInputMode audioMode, const std::optional<std::string>& microphoneName,
        const std::optional<std::string>& webcamName, bool sawSystemAudio, bool sawMicrophone,
        bool sawWebcam) const;

    // Capture geometry of a start (10.125): the frames from the filter, the listed frame and the
    // area, and the stream configuration with its two audio switches.
    void applyCaptureGeometry(const CaptureContentFilter& filter, const RecordingConfig& config,
                              const CaptureSourceRect& sourceFrame);
    struct RecordingStreamSetup;
    RecordingStreamSetup recordingStreamSetup(const CaptureContentFilter& filter,
                                              const RecordingConfig& config);

    // Main-queue steps of the two previews.
    void handleSetupPreviewSample(const CaptureSampleBuffer& sample);
    void handleSetupPreviewStreamError();
    void handleWebcamPreviewSample(const CaptureSampleBuffer& sample);

    // Whether a stop is between its first and its last step.
    bool isStopping() const { return m_stopping; }

private:
    struct StopState;

    // Held weakly by every callback; all derefs happen on the main queue.
    std::weak_ptr<CaptureEngine*> weakSelf() const { return m_self; }
    void beginRecording(const CaptureContentFilter& filter, RecordingConfig config,
                        std::filesystem::path outputURL,
                        std::optional<std::filesystem::path> sidecarURL,
                        std::optional<std::string> sidecarRecordingRelativePath,
                        CaptureSourceRect sourceFrame, std::string sourceTitle,
                        CaptureSourceType sourceType, CaptureCompletion completion);
    void failStartedRecording(std::exception_ptr error, CaptureCompletion completion);
    void tickDuration();
    void handleRecordingStreamError(const std::string& reason);
    void stopCaptureStream(std::shared_ptr<StopState> state);
    void finishScreenMovie(std::shared_ptr<StopState> state);
    void finishWebcamMovie(std::shared_ptr<StopState> state);
    void collectAndWriteDocuments(std::shared_ptr<StopState> state);
    void resetAfterStop();
    // Finds the take's package where it is now, renamed or moved on its disk while it records,
    // and moves the paths beneath it along (the movies'); false once its folder is gone. A take
    // that holds no package (a segment) stays where it is.
    bool followTakePackage();
    // Where a path beneath the take's package is now, from any thread; none once it is gone.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>
    takePackageLocator() const;

    bool m_starting = false;
    bool m_stopping = false;
    // Why the running recording's stream stopped on its own; reported by the stop.
    std::optional<std::string> m_streamFailure;
    // The take's hold on its package, from its start until its session file is written; the
    // movies' rewrites keep it until they end.
    std::shared_ptr<RecordingTakeLock> m_takeLock;
    // Where the take's package was last found.
    std::filesystem::path m_takePackage;
    std::shared_ptr<CaptureEngine*> m_self;
};

// The stream configuration of a recording and which audio outputs it has.
struct CaptureEngine::RecordingStreamSetup {
    std::shared_ptr<CaptureStreamConfiguration> configuration;
    bool capturesSystemAudio = false;
    bool capturesMicrophone = false;
};

}  // namespace vexelo
