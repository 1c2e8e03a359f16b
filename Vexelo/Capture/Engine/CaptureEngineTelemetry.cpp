// The engine's side of per-frame telemetry: its state in, the frame's records appended.

#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/ContextCollector.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureFrameTelemetry.h"
#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"

namespace vexelo {

namespace {

// Carries one frame's telemetry between the engine and the free functions that decide what to
// record. The engine's state goes in as an input record and a working copy of what was last
// recorded, while live values are fetched through a short-lived source object that forwards to the
// trackers, the IDE bridge and the zoom resolver. The results are then appended to the engine's
// lists and the changed copy is written back, so the next frame is compared with this one. The IDE
// zoom path takes the same steps for a single suggestion and publishes nothing when there is none.
class EngineFrameTelemetrySources final : public FrameTelemetrySources {
public:
    // Neither pointer is owned and both may be null; what they point at must outlive this object,
    // which its users make on the stack for one call. recordIDESemanticZoom passes neither, so
    // isOwnWindowAt is false throughout there.
    EngineFrameTelemetrySources(CaptureEngine& engine, const CaptureKeyboardFocus* screen = nullptr,
                                const std::string* displayName = nullptr)
        : m_engine(engine), m_screen(screen), m_displayName(displayName) {}

    CursorTimedSample pointerSample(HostTime captureTime) override {
        return m_engine.cursorTracker().interpolatedSample(captureTime);
    }
    double pointerActivityLevel(double hold, double fade) override {
        return m_engine.cursorTracker().activityLevel(hold, fade);
    }
    std::optional<CursorClickSample> latestClick(HostTime atOrBefore) override {
        return m_engine.cursorTracker().latestClick(atOrBefore);
    }
    bool isOwnWindowAt(CanvasPoint screenPoint) override {
        if (!m_screen || !m_displayName) return false;
        // The windows are in the grab's display space, top-left, as the pointer the grab saw.
        const auto height = currentFirstScreenHeight(*m_displayName);
        // Turns a y counted from the bottom into one counted from the top: on a first screen 1080
        // high, 1000 becomes 80. With no known height the answer is false, as for a point outside
        // the engine's own windows.
        return height && m_screen->isOwnWindowAt({screenPoint.x, *height - screenPoint.y});
    }
    ContextInfo currentContext() override { return m_engine.contextCollector().currentContext(); }
    std::optional<CanvasRect> windowScreenFrame(std::uint32_t windowID) override {
        if (const auto frame = m_engine.windowScreenFrame(windowID)) return canvasRect(*frame);
        return std::nullopt;
    }
    std::optional<IDEState> ideRecentState(AppCategory category) override {
        // The flag is inverted: true for every category except ide.
        return m_engine.ideBridge().recentState(category != AppCategory::ide);
    }
    std::optional<IDEBridgeEventType> ideLastEventType() override {
        return m_engine.ideBridge().lastEventType();
    }
    std::optional<IDEBridgeEditorSnapshot> ideLatestSnapshot() override {
        return m_engine.ideBridge().latestSnapshot();
    }
    std::int64_t ideConnectedEditorCount() override {
        return m_engine.ideBridge().connectedEditorCount();
    }
    FrameZoomFocus zoomFocus(const ContextSnapshot& snapshot, const CanvasRect& bounds) override {
        const auto& resolver = m_engine.zoomResolver();
        // Without a resolver the whole bounds come back with a middling confidence, so the sampler
        // still gets a complete focus.
        if (!resolver) return FrameZoomFocus{bounds, 0.5f, "cursor"};
        const ZoomFocusTarget target = resolver->focusRect(snapshot, bounds);
        return FrameZoomFocus{target.rect, target.confidence, std::string(rawValue(target.source))};
    }

private:
    CaptureEngine& m_engine;
    // The screen as the frame was taken; nothing when not known.
    const CaptureKeyboardFocus* m_screen;
    const std::string* m_displayName;
};

// frameTime has the pauses taken out and captureTime has not. Both are HostTime, so swapping them
// would compile.
FrameTelemetryInput frameTelemetryInputOf(const CaptureEngine& e, HostTime frameTime,
                                          HostTime captureTime) {
    FrameTelemetryInput input;
    input.frameTime = frameTime;
    input.startTime = e.startTime();
    input.captureTime = captureTime;
    input.sessionStarted = e.sessionStarted();
    input.captureWidth = e.captureWidth();
    input.captureHeight = e.captureHeight();
    input.capturedWindowID = e.capturedWindowID();
    input.sourceScreenFrame = canvasRect(e.sourceScreenFrame());
    input.zoomEnabled = e.zoomEnabled();
    input.currentContext = e.currentContext();
    input.webcam = FrameWebcamLook{e.webcamVisible(),  e.webcamFullFrame(), e.webcamShape(),
                                   e.webcamPosition(), e.webcamPositionX(), e.webcamPositionY(),
                                   e.webcamSize(),     e.webcamOpacity(),   e.webcamCornerRadius()};
    input.cursorDebugSampleCount = e.cursorDebugSamples().size();
    return input;
}

// The samplers change this copy, not the engine, so nothing is kept until the caller sets the
// fields back. A field added here needs its set in sampleFrameTelemetry as well, or its change is
// lost after each frame.
FrameTelemetryDedupState dedupStateOf(const CaptureEngine& e) {
    FrameTelemetryDedupState state;
    state.lastCursorTelemetrySampleTime = e.lastCursorTelemetrySampleTime();
    state.lastContextSampleTime = e.lastContextSampleTime();
    state.lastRecordedContext = e.lastRecordedContext();
    state.lastRecordedWebcamVisible = e.lastRecordedWebcamVisible();
    state.lastRecordedWebcamFullFrame = e.lastRecordedWebcamFullFrame();
    state.lastRecordedWebcamStyle = e.lastRecordedWebcamStyle();
    state.lastRecordedClickHostTime = e.lastRecordedClickHostTime();
    state.lastRecordedIDESemanticFingerprint = e.lastRecordedIDESemanticFingerprint();
    state.lastRecordedIDESemanticZoomTime = e.lastRecordedIDESemanticZoomTime();
    return state;
}

template <class T, class List>
void appendIfPresent(std::optional<T>& item, List& list) {
    // The move takes the value but leaves the optional engaged. sampleFrameTelemetry relies on
    // that when it tests webcamStyleEvent after the event was appended.
    if (item) list.modify([&](auto& items) { items.push_back(std::move(*item)); });
}

}  // namespace

// Without a screen the pointer is never taken to be over one of the engine's own windows; the rest
// of the sampling goes on.
void CaptureEngine::sampleFrameTelemetry(HostTime presentationTime, HostTime captureHostTime,
                                         const CaptureKeyboardFocus* screen) {
    const FrameTelemetryInput input =
        frameTelemetryInputOf(*this, presentationTime, captureHostTime);
    FrameTelemetryDedupState state = dedupStateOf(*this);
    EngineFrameTelemetrySources sources(*this, screen, &m_environment.displayName);
    FrameTelemetrySamples samples = vexelo::sampleFrameTelemetry(input, state, sources);

    // An absent frame or context leaves the engine's last value in place, and the next frame's
    // input starts from it.
    if (samples.sourceScreenFrame)
        sourceScreenFrame.set(captureSourceRect(*samples.sourceScreenFrame));
    if (samples.currentContext) currentContext.set(*samples.currentContext);
    appendIfPresent(samples.cursorSample, telemetryCursorSamples);
    appendIfPresent(samples.cursorDebugSample, cursorDebugSamples);
    appendIfPresent(samples.contextEvent, telemetryContextEvents);
    appendIfPresent(samples.webcamPresentationEvent, telemetryWebcamPresentationEvents);
    appendIfPresent(samples.webcamStyleEvent, telemetryWebcamStyleEvents);
    appendIfPresent(samples.clickEvent, telemetryClickEvents);
    if (!samples.zoomSuggestions.empty())
        telemetrySuggestedZoomEvents.modify([&](auto& items) {
            for (auto& suggestion : samples.zoomSuggestions) items.push_back(std::move(suggestion));
        });

    // Written back even when no sample was appended, since the sampler may have moved the state on
    // regardless.
    lastCursorTelemetrySampleTime.set(state.lastCursorTelemetrySampleTime);
    lastContextSampleTime.set(state.lastContextSampleTime);
    lastRecordedContext.set(state.lastRecordedContext);
    lastRecordedWebcamVisible.set(state.lastRecordedWebcamVisible);
    lastRecordedWebcamFullFrame.set(state.lastRecordedWebcamFullFrame);
    // Published only when a new style was recorded: the member has no equality of its own.
    if (samples.webcamStyleEvent || !lastRecordedWebcamStyle())
        lastRecordedWebcamStyle.set(state.lastRecordedWebcamStyle);
    lastRecordedClickHostTime.set(state.lastRecordedClickHostTime);
    lastRecordedIDESemanticFingerprint.set(state.lastRecordedIDESemanticFingerprint);
    lastRecordedIDESemanticZoomTime.set(state.lastRecordedIDESemanticZoomTime);
}

void CaptureEngine::recordIDESemanticZoom(HostTime frameTime, const ContextInfo& context,
                                          double t) {
    // Back on the capture clock: the pauses completed so far lie before this frame.
    const HostTime captureTime = frameTime + pauseClock().pausedHostTime(captureHostTimeNow());
    // With a frame at 100 s and 5 s of completed pauses, captureTime is 105 s.
    const FrameTelemetryInput input = frameTelemetryInputOf(*this, frameTime, captureTime);
    FrameTelemetryDedupState state = dedupStateOf(*this);
    EngineFrameTelemetrySources sources(*this);
    auto suggestion =
        ideSemanticZoomSuggestion(input, context, t, input.sourceScreenFrame, state, sources);
    // Leaving here drops the working copy too, so the last fingerprint and zoom time stay as they
    // were.
    if (!suggestion) return;
    telemetrySuggestedZoomEvents.modify(
        [&](auto& items) { items.push_back(std::move(*suggestion)); });
    // Only the two IDE fields go back; the others belong to sampleFrameTelemetry, and this path
    // leaves them alone.
    lastRecordedIDESemanticFingerprint.set(state.lastRecordedIDESemanticFingerprint);
    lastRecordedIDESemanticZoomTime.set(state.lastRecordedIDESemanticZoomTime);
}

// Looks the window up anew at each call, as it may have moved since the last frame; nullopt when
// no frame is found for it.
std::optional<CaptureRect> CaptureEngine::windowScreenFrame(std::uint32_t windowID) const {
    if (const auto frame = currentWindowScreenFrame(windowID, m_environment.displayName))
        return captureSourceRect(*frame);
    return std::nullopt;
}

}  // namespace vexelo
