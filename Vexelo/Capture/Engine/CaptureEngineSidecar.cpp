// The engine's side of the documents written at stop and of the agent markers' time and
// reference size: its state gathered into the explicit records the rules take.

#include <QCoreApplication>

#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/Engine/CaptureRecordingDocuments.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"
#include "Vexelo/Capture/KeyboardTracker.h"
#include "Vexelo/Capture/ScrollTracker.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

// Turns the engine's recorded state into plain input records and passes them to free functions
// that write the recording's documents or work out a value from them. One helper fills the full
// record for both telemetry sidecars: the first, built with a zero duration and written on the
// writer's queue, and the later one, written on the calling thread and able to throw. The agent
// session and the track descriptors fill only part of the same record. The record borrows from the
// engine, so it is used within the call that builds it; only the finished first sidecar travels on
// to the queue.
std::optional<std::string> applicationShortVersion() {
    const QString version = QCoreApplication::applicationVersion();
    // An application without a version gives an empty string here; it becomes nullopt, so an empty
    // version is never passed on.
    if (version.isEmpty()) return std::nullopt;
    return version.toStdString();
}

// The engine's state at stop, the lists borrowed rather than copied.
RecordingDocumentsInput recordingDocumentsInputOf(CaptureEngine& e,
                                                  const std::filesystem::path& movieURL,
                                                  std::optional<double> duration) {
    RecordingDocumentsInput input;
    input.recordingID = e.recordingID();
    input.recordingStartedAtDate = e.recordingStartedAtDate();
    input.appShortVersion = applicationShortVersion();
    input.outputURL = movieURL;
    input.recordingDuration = duration;
    input.activeSidecarOutputURL = e.activeSidecarOutputURL();
    input.activeRecordingRelativePath = e.activeRecordingRelativePath();
    // Points at the engine's own config instead of holding a copy, so the record must not outlive
    // that config; null stands for no active config.
    input.activeConfig = e.activeConfig() ? &*e.activeConfig() : nullptr;
    input.activeCaptureSourceType = e.activeCaptureSourceType();
    input.activeCaptureSourceTitle = e.activeCaptureSourceTitle();
    input.captureWidth = e.captureWidth();
    input.captureHeight = e.captureHeight();
    input.canonicalCaptureScreenFrame = canvasRect(e.canonicalCaptureScreenFrame());
    input.selectedSourceFrame = canvasRect(e.selectedSourceFrame());
    input.baseSourceFrame = canvasRect(e.baseSourceFrame());
    input.initialFilterContentRect = canvasRect(e.initialFilterContentRect());
    input.latestFrameContentRect = canvasRect(e.latestFrameContentRect());
    input.telemetryCursorSamples = e.telemetryCursorSamples();
    input.telemetryClickEvents = e.telemetryClickEvents();
    input.telemetryContextEvents = e.telemetryContextEvents();
    input.telemetryIDEEvents = e.telemetryIDEEvents();
    input.telemetryBrowserEvents = e.telemetryBrowserEvents();
    input.telemetrySuggestedZoomEvents = e.telemetrySuggestedZoomEvents();
    // Without a resolver both typing fields keep their defaults, and the record is still usable.
    if (e.zoomResolver()) {
        input.typingFocusEvents = e.zoomResolver()->typingFocus.events();
        input.keysToOwnWindows = e.zoomResolver()->typingFocus.ownKeySpans();
    }
    input.telemetryWebcamPresentationEvents = e.telemetryWebcamPresentationEvents();
    input.telemetryWebcamStyleEvents = e.telemetryWebcamStyleEvents();
    input.telemetryAgentBeats = e.telemetryAgentBeats();
    input.cursorDebugSamples = e.cursorDebugSamples();
    input.keyEvents = e.keyboardTracker().capturedEvents();
    input.scrollEvents = e.scrollTracker().capturedEvents();
    // The clock takes its lock for each event alone.
    RecordingPauseClock& clock = e.pauseClock();
    const Date start = e.recordingStartedAtDate();
    // The start date is held by value but the clock by reference, so this function is good only
    // while the engine's clock lives. Each call asks the clock as it stands then, not as it stood
    // when the record was built.
    input.recordingTimeOf = [&clock, start](Date date) { return clock.recordingTime(date, start); };
    input.keyboardCaptureAvailableAtRecordingStart = e.keyboardCaptureAvailableAtRecordingStart();
    input.keyboardCaptureActiveAtRecordingStart = e.keyboardCaptureActiveAtRecordingStart();
    input.scrollCaptureActiveAtRecordingStart = e.scrollCaptureActiveAtRecordingStart();
    input.sawSystemAudioSample = e.sawSystemAudioSample();
    input.sawMicrophoneAudioSample = e.sawMicrophoneAudioSample();
    input.sawWebcamSample = e.sawWebcamSample();
    // Filled by position, so the order must follow the fields of FrameWebcamLook; a swap of two
    // values of the same type would still compile. frameTelemetryInputOf lists them in the same
    // order.
    input.webcam = FrameWebcamLook{e.webcamVisible(),  e.webcamFullFrame(), e.webcamShape(),
                                   e.webcamPosition(), e.webcamPositionX(), e.webcamPositionY(),
                                   e.webcamSize(),     e.webcamOpacity(),   e.webcamCornerRadius()};
    return input;
}

}  // namespace

// Reports trouble in two ways: recordingError stays on the engine to be read later, while failure
// leaves as a thrown TelemetrySidecarError, which the caller must expect.
void CaptureEngine::writeTelemetrySidecar(const std::filesystem::path& movieURL,
                                          std::optional<double> duration,
                                          std::optional<double> telemetryEnd) {
    RecordingDocumentsInput input = recordingDocumentsInputOf(*this, movieURL, duration);
    // Not part of the engine's state, so it is added by hand; the first sidecar leaves it at its
    // default.
    input.telemetryEnd = telemetryEnd;
    const RecordingDocumentsOutcome outcome = writeRecordingDocuments(input);
    // Set before the throw below, so an outcome with both still leaves its error on the engine. An
    // outcome without one does not clear an earlier error.
    if (outcome.recordingError) recordingError.set(outcome.recordingError);
    // A recording whose telemetry could not be written does not open as a project: the stop
    // must say so rather than report success.
    if (outcome.failure) throw TelemetrySidecarError(*outcome.failure);
}

// Gathers the state on the calling thread and queues only the write, so the queued work does not
// capture the engine. Does nothing without a writer, or when recordingFirstSidecar has nothing to
// give.
void CaptureEngine::writeFirstTelemetrySidecar(const std::filesystem::path& movieURL) {
    // A share of its own keeps the writer alive until the work is queued, even if the engine lets
    // go of it meanwhile.
    const std::shared_ptr<CaptureMediaWriter> writer = mediaWriter();
    if (!writer) return;
    std::optional<RecordingFirstSidecar> first =
        recordingFirstSidecar(recordingDocumentsInputOf(*this, movieURL, 0.0));
    if (!first) return;
    // On the writer's queue, where the movie's file was made: the stop's finish is queued there
    // after it, so the stop's sidecar always replaces this one, never the other way round.
    writer->queue().async([first = std::move(*first), locator = takePackageLocator()]() mutable {
        // Runs after the caller has returned, so nobody there could catch a failure: it ends as a
        // log line and the recording goes on.
        try {
            // Where the package is by now; one whose folder is gone is not made again.
            if (locator) {
                const std::optional<std::filesystem::path> now = locator(first.url);
                if (!now) return;
                first.url = *now;
            }
            // The url is the located one by now, or the one the sidecar was built with when there
            // is no locator.
            writeRecordingFirstSidecar(first);
            captureEngineLog().info("First telemetry sidecar written: {}", first.url.string());
        } catch (const std::exception& error) {
            // The stop writes the whole one; until then a crash would leave only the movie.
            captureEngineLog().error("Failed to write the first telemetry sidecar: {}",
                                     error.what());
        }
    });
}

double CaptureEngine::currentRecordingTime() const {
    // The qualifier is needed: inside this member the plain name finds the member itself and hides
    // the free function.
    return vexelo::currentRecordingTime(startTime(), latestRecordedVideoPTS(), recordingDuration());
}

CanvasSize CaptureEngine::beatReferenceSize(VexelBeatCoordinateSpace space) const {
    BeatReferenceInput input;
    input.viewportSpace = space == VexelBeatCoordinateSpace::viewport;
    // Only a binding without a window frame gives an extent, which runs to the viewport's far
    // corner: offset (0, 80) with an inner size of 1280 by 720 gives 1280 by 800. Otherwise it
    // stays unset.
    if (const auto& binding = agentViewportBinding(); binding && !binding->windowFrame)
        input.boundViewportExtent = CanvasSize{binding->offsetX + binding->innerWidth,
                                               binding->offsetY + binding->innerHeight};
    if (activeConfig()) input.captureRegion = activeConfig()->captureRegion;
    input.capturesWindow = capturedWindowID().has_value();
    input.latestFrameContentRect = canvasRect(latestFrameContentRect());
    return vexelo::beatReferenceSize(input);
}

void CaptureEngine::writeAgentSessionEnvelope(const std::filesystem::path& packageURL,
                                              const std::string& startText) {
    // The session needs just the ID, the version and the beats, so the full record is not
    // gathered.
    RecordingDocumentsInput input;
    input.recordingID = recordingID();
    input.appShortVersion = applicationShortVersion();
    input.telemetryAgentBeats = telemetryAgentBeats();
    // A record-more segment joins the project's session rather than replacing it.
    writeRecordingAgentSession(packageURL, input, startText, activeSidecarOutputURL().has_value());
}

// The audio mode, the device names and the three sample flags come from the caller; the telemetry
// lists, and whether a webcam is captured, still come from the engine.
std::vector<TimelineTrackPayload> CaptureEngine::sidecarTrackDescriptors(
    RecordingConfig::AudioInputMode audioMode, const std::optional<std::string>& microphoneName,
    const std::optional<std::string>& webcamName, bool sawSystemAudio, bool sawMicrophone,
    bool sawWebcam) const {
    RecordingConfig config;
    config.audioMode = audioMode;
    config.microphoneDisplayName = microphoneName;
    config.webcamDisplayName = webcamName;
    // False without an active config, even when the caller passes a webcam name.
    config.capturesWebcam = activeConfig() && activeConfig()->capturesWebcam;
    RecordingDocumentsInput input;
    // Points at the local config above, so this record must not leave the function.
    input.activeConfig = &config;
    input.sawSystemAudioSample = sawSystemAudio;
    input.sawMicrophoneAudioSample = sawMicrophone;
    input.sawWebcamSample = sawWebcam;
    // Click, key and scroll events are not filled in here, so the descriptors are worked out
    // without them.
    input.telemetryCursorSamples = telemetryCursorSamples();
    input.telemetryContextEvents = telemetryContextEvents();
    input.telemetryIDEEvents = telemetryIDEEvents();
    input.telemetryBrowserEvents = telemetryBrowserEvents();
    input.telemetrySuggestedZoomEvents = telemetrySuggestedZoomEvents();
    input.telemetryWebcamPresentationEvents = telemetryWebcamPresentationEvents();
    input.telemetryWebcamStyleEvents = telemetryWebcamStyleEvents();
    return vexelo::sidecarTrackDescriptors(input);
}

}  // namespace vexelo
