// The main-queue end of the sample path: each written screen frame's result, incomplete frames,
// audio seen, the measured frame rate and the two preview throttles.

#include <chrono>
#include <cmath>

#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"
#include "Vexelo/Capture/KeyboardTracker.h"

namespace vexelo {

namespace {

// Main-queue handling slower than this is logged.
constexpr double slowFrameMilliseconds = 24.0;

}  // namespace

void CaptureEngine::noteIncompleteScreenFrame(const CaptureSampleBuffer& sample) {
    // Idle frames are counted in both totals, so the idle count is a part of the skipped one and
    // the two must not be added up.
    skippedIncompleteScreenFrameCount.modify([](std::int64_t& n) { ++n; });
    const std::optional<std::int64_t> status = sample.frameInfo().status;
    if (status && *status == static_cast<std::int64_t>(CaptureFrameStatus::idle))
        idleScreenFrameCount.modify([](std::int64_t& n) { ++n; });
}

// Takes the writer's result for a frame and brings the engine's state up to date: size, session
// start, telemetry, then counts and frame rate. The telemetry steps need startTime, so the session
// start comes before them.
void CaptureEngine::handleVideoSample(const CaptureSampleBuffer& sample,
                                      const CaptureVideoWriteResult& result) {
    const auto entry = std::chrono::steady_clock::now();
    using Status = CaptureVideoWriteResult::Status;
    if (result.status == Status::failed) {
        recordingError.set(result.message);
        return;
    }
    // Without a presentation time there is nothing to place the frame by, so it leaves no trace in
    // counts or telemetry.
    if (result.status == Status::notWriting || !result.presentationTime) return;
    const HostTime presentationTime = *result.presentationTime;

    if (result.width != captureWidth()) captureWidth.set(result.width);
    if (result.height != captureHeight()) captureHeight.set(result.height);
    screenBounds.set(
        CaptureRect{0, 0, static_cast<double>(result.width), static_cast<double>(result.height)});
    writerReady.set(true);
    refreshFrameContentRect(sample);
    // Runs once, for the first result that carries a session start. startTime is set before the
    // sidecar is written.
    if (!sessionStarted() && result.sessionStartTime) {
        sessionStarted.set(true);
        startTime.set(result.sessionStartTime);
        if (activeOutputURL()) writeFirstTelemetrySidecar(*activeOutputURL());
    }
    if (!sessionStarted()) return;

    // Pointer and click histories are stamped on the capture clock, so they are looked up at the
    // frame's own time; the telemetry's `t` comes from the retimed one.
    const HostTime captureTime = sample.presentationTimeStamp().value_or(presentationTime);
    // Turns the pointer's height around against the first screen: on a screen 1080 high, y 200
    // becomes 880. With no pointer or no known screen height the tracker is told nothing.
    if (const auto& pointer = sample.frameInfo().pointerLocation)
        if (const auto screenHeight = currentFirstScreenHeight(m_environment.displayName))
            cursorTracker().notePointerSeen(captureTime,
                                            CanvasPoint{pointer->x, *screenHeight - pointer->y});
    sampleFrameTelemetry(presentationTime, captureTime, sample.frameInfo().keyboardFocus.get());
    if (sample.imageBuffer() && zoomResolver() && startTime())
        zoomResolver()->typingFocus.noteFrame(
            (presentationTime - *startTime()).seconds(), *sample.imageBuffer(),
            keyboardTracker().lastKeyTime(), sample.frameInfo().keyboardFocus.get());

    // By this point telemetry has been sampled for dropped frames too. They stay out of frameCount
    // and the measured rate, and a waiting window take is left for the next frame that is written.
    if (result.status == Status::dropped) {
        droppedVideoFrameCount.modify([](std::int64_t& n) { ++n; });
    } else {
        // Counted before the rate is updated, because the rate formula expects the current frame
        // to be included.
        frameCount.modify([](std::int64_t& n) { ++n; });
        updateMeasuredFrameRate(presentationTime);
        if (pendingWindowTake() && startTime()) {
            AgentSessionEvent take = *pendingWindowTake();
            const double t = (presentationTime - *startTime()).seconds();
            // The time taken when the window was activated is replaced by this frame's. NaN needs
            // its own test, as NaN < 0 is false.
            take.t = (std::isnan(t) || t < 0) ? 0 : t;
            telemetryAgentBeats.modify(
                [&](std::vector<AgentSessionEvent>& beats) { beats.push_back(std::move(take)); });
            pendingWindowTake.set(std::nullopt);
        }
    }

    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - entry).count();
    if (elapsed > slowFrameMilliseconds)
        capturePerformanceLog().debug("Slow capture frame path: {:.2f} ms in {}", elapsed,
                                      rawValue(resolvedPerformanceMode()));
}

void CaptureEngine::updateMeasuredFrameRate(HostTime presentationTime) {
    // The first recorded frame only sets the start of the span; there is no rate until a second
    // one arrives.
    if (!firstRecordedVideoPTS()) {
        firstRecordedVideoPTS.set(presentationTime);
        latestRecordedVideoPTS.set(presentationTime);
        measuredRecordedFrameRate.set(std::nullopt);
        return;
    }
    latestRecordedVideoPTS.set(presentationTime);
    const double span = (presentationTime - *firstRecordedVideoPTS()).seconds();
    // Intervals are counted, not frames: 61 frames over 2 s are 60 intervals, so 30 a second. A
    // zero or negative span keeps the last rate.
    if (span > 0 && std::isfinite(span) && frameCount() >= 2)
        measuredRecordedFrameRate.set(static_cast<double>(frameCount() - 1) / span);
}

void CaptureEngine::refreshFrameContentRect(const CaptureSampleBuffer& sample) {
    // Window captures and region captures keep the rectangles set at the start or by
    // updateCapturedWindow.
    if (capturedWindowID()) return;
    if (activeConfig() && activeConfig()->captureRegion) return;
    const CaptureRect base = baseSourceFrame();
    if (isEmptyRect(canvasRect(base))) return;
    sourceScreenFrame.set(base);
    const std::optional<CaptureFrameRect> content = sample.frameInfo().contentRect;
    if (!content) return;
    // One unit of slack absorbs rounding: on a base 1920 wide, content 1921 wide passes and 1922
    // does not. NaN fails each comparison, so such a rectangle is dropped and the last good one
    // stays.
    const bool plausible = content->width > 1 && content->height > 1 && content->x >= 0 &&
                           content->y >= 0 && content->width <= base.width + 1 &&
                           content->height <= base.height + 1;
    if (!plausible) return;
    latestFrameContentRect.set(
        CaptureRect{content->x, content->y, content->width, content->height});
}

void CaptureEngine::noteAudioSample(bool delivered, bool isMicrophone) {
    // The flags are set here and not cleared, so one delivered sample is enough to mark a source
    // as heard.
    if (!delivered) return;
    (isMicrophone ? sawMicrophoneAudioSample : sawSystemAudioSample).set(true);
}

namespace {

// Answers and records in one step, so it is to be asked once for each frame. The stored time moves
// only on delivery: after a frame at 10.00 s with an interval of 0.033 s, one at 10.02 is refused
// and one at 10.04 passes. A non-finite gap lets the frame through.
bool throttledDelivery(CaptureObserved<std::optional<HostTime>>& last, HostTime presentationTime,
                       double minimumInterval) {
    if (last()) {
        const double gap = (presentationTime - *last()).seconds();
        if (std::isfinite(gap) && gap < minimumInterval) return false;
    }
    last.set(presentationTime);
    return true;
}

}  // namespace

bool CaptureEngine::shouldDeliverPreviewFrame(HostTime presentationTime) {
    return throttledDelivery(lastPreviewPTS, presentationTime, previewMinimumInterval());
}

// Shares the interval with the other preview but has its own last time, so frames of one do not
// hold back the other.
bool CaptureEngine::shouldDeliverWebcamPreviewFrame(HostTime presentationTime) {
    return throttledDelivery(lastWebcamPreviewPTS, presentationTime, previewMinimumInterval());
}

}  // namespace vexelo
