// What changes a running recording from outside its sample path: pause and resume, the webcam
// toggles, the performance mode, Input Monitoring, retargeting a paused window recording, and
// the markers agents set.

#include <algorithm>
#include <cmath>
#include <thread>

#include "Vexelo/Capture/Engine/CaptureAgentMarkers.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Sources/PermissionPlatform.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

// The shortest spacing of shown preview frames for a resolved mode.
double previewIntervalOf(PerformanceMode resolvedMode) {
    // Balanced and automatic share the last return, so an automatic mode that arrives here
    // unresolved previews at 30 frames a second, an interval of about 0.033 s. Low power allows 15
    // a second, high quality 60.
    switch (resolvedMode) {
        case PerformanceMode::highQuality:
            return 1.0 / 60.0;
        case PerformanceMode::lowPower:
            return 1.0 / 15.0;
        case PerformanceMode::balanced:
        case PerformanceMode::automatic:
            break;
    }
    return 1.0 / 30.0;
}

// Throws and does not return, so callers carry on after a check without an else branch. They call
// it before storing anything, which leaves the engine's state as it was when a request is refused.
[[noreturn]] void refuseRequest(const std::string& message) {
    throw VexelAgentError::invalidRequest(message);
}

constexpr const char* notRecordingMessage = "Vexelo is not recording.";

std::string trimmed(const std::string& text) {
    // The parameter is an unsigned char because std::isspace is undefined for the negative values
    // a plain char can hold, such as the bytes of UTF-8 text.
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    // For text of nothing but spaces the forward search stops at the end and the backward one at
    // the beginning, so first is not below last and the result is empty. The same test covers
    // empty input.
    return first < last ? std::string(first, last) : std::string();
}

// The prefix tells the kinds of event apart by their source id. A beat's id built here is also
// what a later tool use stores as its parentUUID.
std::string sourceUUIDOf(const char* prefix, const Uuid& id) {
    return prefix + id.uuidString();
}

// Width or height in pixels of a stream of the filter: truncated, made even, at least 2.
double expectedSide(double points, double scale) {
    // 801 points at scale 1.5 give 1201.5, cut to 1201 and then lowered to 1200. A side of 1
    // becomes 0 and is raised to 2.
    auto side = static_cast<std::int64_t>(points * scale);
    side -= side % 2;
    return static_cast<double>(std::max<std::int64_t>(side, 2));
}

}  // namespace

CanvasSize expectedStreamOutputSize(const CanvasRect& contentRect, double pointPixelScale,
                                    const RecordingConfig& config) {
    // With captureRetina off the filter's scale is ignored: 640 points at scale 2 give 640 pixels,
    // and 1280 with it on.
    const double scale = config.captureRetina ? pointPixelScale : 1.0;
    return {expectedSide(rectWidth(contentRect), scale),
            expectedSide(rectHeight(contentRect), scale)};
}

void CaptureEngine::refreshKeyboardCaptureAvailability() {
    keyboardCaptureAvailable.set(listenEventAccessGranted(*m_environment.permissions));
}

void CaptureEngine::requestKeyboardCaptureAccess() {
    // The access state is read back right after the request, so keyboardCaptureAvailable follows
    // what the permission check reports and not the request itself.
    m_environment.permissions->requestListenEventAccess();
    refreshKeyboardCaptureAvailability();
}

void CaptureEngine::setWebcamPresentation(bool visible, bool fullFrame) {
    // Set before the full-frame flag, which reads it back. A recording without a webcam, or no
    // active configuration, turns both flags off whatever the caller asks for.
    webcamVisible.set(visible && activeConfig() && activeConfig()->capturesWebcam);
    webcamFullFrame.set(fullFrame && webcamVisible());
}

void CaptureEngine::applyPerformanceMode(PerformanceMode mode, bool lowPowerModeEnabled,
                                         ThermalState thermalState) {
    selectedPerformanceMode.set(mode);
    // Resolved before the interval below is worked out from it. Both preview throttles read that
    // interval for each frame, so a change of mode applies from the next frame without restarting
    // a stream.
    resolvedPerformanceMode.set(
        resolved(mode, PerformanceSignals{lowPowerModeEnabled, thermalState}.isUnderPressure()));
    previewMinimumInterval.set(previewIntervalOf(resolvedPerformanceMode()));
}

bool CaptureEngine::pauseRecording() {
    if (!isRecording() || isPaused()) return false;
    const CaptureRunLoop& runLoop = *m_environment.runLoop;
    // The clock is asked first and the flag follows only if it accepts, so a refused pause leaves
    // isPaused false. It gets both the host time and the run loop's time.
    if (!pauseClock().pause(runLoop.hostTime(), runLoop.now())) return false;
    isPaused.set(true);
    return true;
}

bool CaptureEngine::resumeRecording() {
    if (!isRecording() || !isPaused()) return false;
    const CaptureRunLoop& runLoop = *m_environment.runLoop;
    // The mirror of pauseRecording: isPaused stays true when the clock refuses, and the caller
    // sees false.
    if (!pauseClock().resume(runLoop.hostTime(), runLoop.now())) return false;
    isPaused.set(false);
    return true;
}

// Points a paused window recording at another window without restarting it. Refusals are posted to
// the main queue; after the filter is swapped, the engine's window state is rewritten in a
// main-queue step and the completion follows a short timer.
void CaptureEngine::updateCapturedWindow(const CaptureSourceItem& source,
                                         const CaptureContentFilter& filter,
                                         CaptureCompletion completion) {
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    // Moves the completion out, so it can be used once: each call has to be followed by a return.
    // Posting to the main queue keeps the caller from being called back while still inside
    // updateCapturedWindow.
    auto fail = [&](std::exception_ptr error) {
        mainQueue.async([completion = std::move(completion), error] { completion(error); });
    };
    auto refusal = [](const char* message) {
        return std::make_exception_ptr(VexelAgentError::invalidRequest(message));
    };
    if (!source.id.isWindow())
        return fail(refusal("The requested capture source is not a window."));
    // Has to come before the size is worked out, which dereferences the active configuration.
    if (!activeConfig() || !stream()) return fail(refusal(notRecordingMessage));
    const CanvasRect contentRect = filterContentRect(filter);
    const CanvasSize newSize =
        expectedStreamOutputSize(contentRect, filterPointPixelScale, *activeConfig());
    if (!isRecording()) return fail(refusal(notRecordingMessage));
    if (!isPaused())
        return fail(
            refusal("The active recording must be paused before changing the captured window."));
    // A recording of a display, or one cropped to a capture region, is refused even if the new
    // source is a window.
    if (!activeCaptureSourceType() || !activeCaptureSourceType()->isWindow() ||
        activeConfig()->captureRegion)
        return fail(refusal("Only direct window capture can be retargeted to another window."));
    const CanvasSize current = activeStreamOutputSize();
    // The output size is fixed for the recording, so the new window has to produce the same one
    // within a pixel. With 1280 by 720 active, a window giving 1280 by 720 passes and one giving
    // 1282 by 720 is refused. Zero and non-finite sides are refused first, since a comparison with
    // NaN would let them through.
    const auto usable = [](double side) { return std::isfinite(side) && side > 0; };
    if (!usable(current.width) || !usable(current.height) || !usable(newSize.width) ||
        !usable(newSize.height) || std::abs(current.width - newSize.width) > 1 ||
        std::abs(current.height - newSize.height) > 1)
        return fail(
            refusal("The requested window does not match the active recording's capture size."));

    // The stream takes the new filter from its next frame; the state is checked again after.
    const std::shared_ptr<CaptureStream> retargeted = stream();
    // The shared pointer taken before this call is kept in the closure below, so the later
    // comparison is with a live object and cannot match a new stream at a reused address.
    retargeted->updateContentFilter(filter);
    onMainQueue(
        mainQueue, weakSelf(),
        [retargeted, source, contentRect, completion = std::move(completion),
         refusal](CaptureEngine& engine) mutable {
            // A stop, a resume or a new stream may have run before this step. None of the window
            // fields have been written yet, so returning here leaves them describing the former
            // window.
            if (engine.stream() != retargeted || !engine.isRecording() || !engine.isPaused())
                return completion(refusal(
                    "The recording state changed while the captured window was being updated."));
            engine.capturedWindowID.set(source.id.number);
            engine.activeCaptureSourceType.set(CaptureSourceType::window(source.id.number));
            engine.activeCaptureSourceTitle.set(source.title);
            const CanvasRect listed{source.frame.x, source.frame.y, source.frame.width,
                                    source.frame.height};
            engine.selectedSourceFrame.set(captureSourceRect(listed));
            engine.initialFilterContentRect.set(captureSourceRect(contentRect));
            engine.latestFrameContentRect.set(captureSourceRect(contentRect));
            // The frame from the source list and the filter's content can differ in size. Both are
            // flipped to screen coordinates before they are combined.
            const CanvasRect a = flippedScreenRect(listed);
            const CanvasRect b = flippedScreenRect(contentRect);
            // Takes x from the listed frame and the size from the content, and keeps y plus height
            // equal to the listed frame's. A listed frame at y 100 with height 600 and content of
            // height 580 give y 120, and both sum to 700.
            const CanvasRect base{a.x, a.y + rectHeight(a) - rectHeight(b), rectWidth(b),
                                  rectHeight(b)};
            engine.baseSourceFrame.set(captureSourceRect(base));
            engine.sourceScreenFrame.set(captureSourceRect(base));
            // The short settle the platform's window switch needs before the agent goes on.
            engine.m_environment.runLoop->scheduleTimer(
                0.15, false, [completion = std::move(completion)] { completion(nullptr); });
        });
}

VexelViewportBindingResult CaptureEngine::bindAgentViewport(
    const VexelViewportBindingPayload& payload) {
    // Pausing does not matter here: a viewport can be bound while the recording is paused.
    if (!isRecording()) refuseRequest(notRecordingMessage);
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    // Offsets may be zero, for a viewport that starts at the window's corner, while sizes and the
    // pixel ratio may not.
    const auto nonNegative = [](double v) { return std::isfinite(v) && v >= 0; };
    if (!positive(payload.innerWidth) || !positive(payload.innerHeight) ||
        !positive(payload.devicePixelRatio) || !nonNegative(payload.offsetX) ||
        !nonNegative(payload.offsetY))
        refuseRequest(
            "Viewport dimensions, offsets, and devicePixelRatio must be finite and "
            "positive.");
    if (payload.windowFrame)
        validateViewportWindowFrame(*payload.windowFrame,
                                    beatReferenceSize(VexelBeatCoordinateSpace::region));
    // Replaces the former binding as a whole. markAgentBeat reads it when it normalizes a point or
    // region, so beats marked earlier keep the coordinates they were given.
    agentViewportBinding.set(payload);
    return {true, payload};
}

// Checks and normalizes everything before the event is added, so a request refused on the way
// leaves no partial beat in the telemetry. A paused recording still accepts beats, unlike
// recordAgentInteraction.
VexelMarkBeatResult CaptureEngine::markAgentBeat(const VexelMarkBeatPayload& payload) {
    if (!isRecording()) refuseRequest(notRecordingMessage);
    const std::string label = trimmed(payload.label);
    if (label.empty()) refuseRequest("Beat label cannot be empty.");
    // Zero, negative, infinite and NaN durations are all refused; leaving the duration out is
    // fine.
    if (payload.targetDurationSeconds &&
        !(std::isfinite(*payload.targetDurationSeconds) && *payload.targetDurationSeconds > 0))
        refuseRequest("Beat target duration must be finite positive seconds.");
    const double t = currentRecordingTime();
    // A point or region sent without a space is read as viewport coordinates, and the same space
    // applies to both.
    const VexelBeatCoordinateSpace space =
        payload.space.value_or(VexelBeatCoordinateSpace::viewport);
    std::optional<VexelBeatPointPayload> point;
    if (payload.point)
        point = normalizedBeatPoint(space, agentViewportBinding(), *payload.point,
                                    beatReferenceSize(space));
    std::optional<VexelBeatRegionPayload> region;
    if (payload.region)
        region = normalizedBeatRegion(space, agentViewportBinding(), *payload.region,
                                      beatReferenceSize(space));

    AgentSessionEvent beat;
    beat.id = Uuid::random();
    beat.t = t;
    beat.kind = AgentSessionEventKind::beat;
    beat.label = label;
    beat.detail = payload.detail;
    beat.toolName = "vexelo_mark_beat";
    beat.sourceUUID = sourceUUIDOf("vexelo-beat:", beat.id);
    if (point) beat.point = PointPayload{point->x, point->y};
    if (region) beat.region = RectPayload{region->x, region->y, region->width, region->height};
    beat.cursorKind = payload.cursorKind;
    beat.action = payload.action;
    beat.scriptBeatID = payload.scriptBeatId;
    beat.targetDurationSeconds = payload.targetDurationSeconds;
    // Copied out because the beat is moved into the list before the result is built.
    const Uuid id = beat.id;
    telemetryAgentBeats.modify(
        [&](std::vector<AgentSessionEvent>& beats) { beats.push_back(std::move(beat)); });
    return {id, t, point, region};
}

// Holds the take back instead of adding it to the telemetry. handleVideoSample adds it with the
// next recorded frame, so that its time is that of a frame in the movie.
void CaptureEngine::recordWindowTake(const std::string& key, const std::string& label) {
    if (!isRecording()) refuseRequest(notRecordingMessage);
    const std::string windowKey = trimmed(key);
    if (windowKey.empty()) refuseRequest("Window take key cannot be empty.");
    AgentSessionEvent take;
    take.id = Uuid::random();
    take.t = currentRecordingTime();
    take.kind = AgentSessionEventKind::windowTake;
    take.label = label;
    take.toolName = "vexelo_activate_window";
    take.sourceUUID = sourceUUIDOf("vexelo-window-take:", take.id);
    take.windowKey = windowKey;
    // There is a single slot: a second take before the next recorded frame replaces the first.
    pendingWindowTake.set(std::move(take));
}

VexelAgentInteractionResult CaptureEngine::recordAgentInteraction(
    const VexelAgentInteractionPayload& payload) {
    // An interaction outside a running recording is reported as not recorded instead of thrown as
    // an error, so the agent's own action can go on.
    if (!isRecording() || isPaused()) return {false, std::nullopt};
    const double t = currentRecordingTime();
    // Searches from the back, so the beat added last wins, whatever the times say.
    const auto newestBeat = [](std::vector<AgentSessionEvent>& events) {
        return std::find_if(events.rbegin(), events.rend(), [](const AgentSessionEvent& e) {
            return e.kind == AgentSessionEventKind::beat;
        });
    };
    if (payload.phase == VexelAgentInteractionPhase::began) {
        AgentSessionEvent use;
        // The caller's id is kept, since the call for the end of the interaction finds its tool
        // use by it.
        use.id = payload.id;
        use.t = t;
        use.kind = AgentSessionEventKind::toolUse;
        use.label = payload.label.value_or(payload.toolName);
        use.detail = payload.detail.value_or("Direct browser interaction");
        use.toolName = payload.toolName;
        use.sourceUUID = sourceUUIDOf("vexelo-interaction:", payload.id);
        telemetryAgentBeats.modify([&](std::vector<AgentSessionEvent>& events) {
            const auto beat = newestBeat(events);
            // Looked up before the push, which can reallocate the list and invalidate the
            // iterator. Without a beat so far the tool use has no parent.
            if (beat != events.rend()) use.parentUUID = beat->sourceUUID;
            events.push_back(std::move(use));
        });
        return {true, t};
    }
    // Works on a copy that is stored whole at the end, so an unknown id changes nothing and
    // observers see both ends in one update.
    std::vector<AgentSessionEvent> events = telemetryAgentBeats();
    const auto use = std::find_if(events.rbegin(), events.rend(), [&](const AgentSessionEvent& e) {
        return e.id == payload.id && e.kind == AgentSessionEventKind::toolUse;
    });
    if (use == events.rend()) return {false, std::nullopt};
    use->endT = t;
    use->isError = payload.isError.value_or(false);
    // A successful tool use stretches the newest beat over itself, if it began no earlier than the
    // beat. A beat at 4 s ending at 6 s, with a tool use from 5 to 9 s, now ends at 9 s. A use
    // begun at 3 s leaves that beat alone, as does a failed one.
    if (!use->isError) {
        const auto beat = newestBeat(events);
        if (beat != events.rend() && use->t >= beat->t)
            beat->endT = std::max({beat->endT.value_or(beat->t), beat->t, t});
    }
    telemetryAgentBeats.modify(
        [&](std::vector<AgentSessionEvent>& stored) { stored = std::move(events); });
    return {true, t};
}

}  // namespace vexelo
