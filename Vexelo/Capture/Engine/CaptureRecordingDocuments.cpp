/*
 * Collects what the engine holds when a recording stops into a sidecar record, writes it into the
 * package, then writes or merges the agent session. The work runs one way through free functions
 * that share no state beyond the input passed to them: wall-clock events become recording-time
 * payloads, the payloads fill the sidecar, and the sidecar is checked against the movie before it
 * reaches the disk. The same builder also serves the sidecar left at the start of a recording, so
 * both have the same form. The last two functions stand apart and give agent beats their time and
 * their reference size.
 */
#include "Vexelo/Capture/Engine/CaptureRecordingDocuments.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/AgentPointerPath.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

// Built on first use, so logging does not depend on the order in which static objects of other
// translation units are constructed.
const Logger& documentsLog() {
    static const Logger log("CaptureEngine");
    return log;
}

// Absent for an empty rectangle; magnitudes for the size.
std::optional<RectPayload> sidecarRect(const CanvasRect& rect) {
    if (isEmptyRect(rect)) return std::nullopt;
    return RectPayload{rect.x, rect.y, rectWidth(rect), rectHeight(rect)};
}

// The input only borrows its lists through spans. The sidecar and the envelope need vectors of
// their own that can be trimmed, sorted and moved.
template <class T>
std::vector<T> listOf(std::span<const T> items) {
    return std::vector<T>(items.begin(), items.end());
}

// Only whether each list is empty matters to the track table: one element stands for many.
template <class T>
std::vector<T> emptinessOf(std::span<const T> items) {
    return items.empty() ? std::vector<T>{} : std::vector<T>{items.front()};
}

// The two overloads let one `keepUntil` template handle payloads whose `t` is required and
// payloads whose `t` is optional.
double eventTime(double t) {
    return t;
}
// An event without a time counts as being at 0, so a cut at 0 or later keeps it.
double eventTime(const std::optional<double>& t) {
    return t.value_or(0);
}

template <class T>
void keepUntil(std::vector<T>& events, double end) {
    // The comparison is strict, so an event exactly at the end survives: with an end of 12.5, one
    // at 12.5 stays and one at 12.6 goes.
    std::erase_if(events, [end](const T& event) { return eventTime(event.t) > end; });
}
// An absent list stays absent. A present list that loses all its events stays present but empty.
template <class T>
void keepUntil(std::optional<std::vector<T>>& events, double end) {
    if (events) keepUntil(*events, end);
}

// Covers the sidecar's timed event lists one by one, so a new timed list needs its own line here
// or it will run past the end of a cut-off movie. The track descriptors are not touched: they are
// built earlier, from the lists before the cut.
void keepTelemetryUntil(RecordingTelemetrySidecar& sidecar, double end) {
    keepUntil(sidecar.cursorSamples, end);
    keepUntil(sidecar.clickEvents, end);
    keepUntil(sidecar.keyEvents, end);
    keepUntil(sidecar.scrollEvents, end);
    keepUntil(sidecar.contextEvents, end);
    keepUntil(sidecar.ideEvents, end);
    keepUntil(sidecar.browserEvents, end);
    keepUntil(sidecar.suggestedZoomEvents, end);
    keepUntil(sidecar.typingFocusEvents, end);
    keepUntil(sidecar.webcamPresentationEvents, end);
    keepUntil(sidecar.webcamStyleEvents, end);
}

// Separates what was asked for, taken from the configuration, from what really arrived, taken from
// the `saw...` flags and the event lists. A camera can be configured and still deliver no frame.
// Without a configuration the four configured facts keep their defaults.
RecordingTrackFacts trackFactsOf(const RecordingDocumentsInput& input) {
    RecordingTrackFacts facts;
    facts.ideEventsRecorded = !input.telemetryIDEEvents.empty();
    facts.browserEventsRecorded = !input.telemetryBrowserEvents.empty();
    facts.systemAudioReachedRecording = input.sawSystemAudioSample;
    facts.microphoneAudioReachedRecording = input.sawMicrophoneAudioSample;
    facts.cameraFramesReachedRecording = input.sawWebcamSample;
    if (const RecordingConfig* config = input.activeConfig) {
        facts.audioMode = config->audioMode;
        facts.microphoneDisplayName = config->microphoneDisplayName;
        facts.cameraRecorded = config->capturesWebcam;
        facts.cameraDisplayName = config->webcamDisplayName;
    }
    return facts;
}

// The single gate from wall-clock time to recording time for keys and scrolls. Besides moments the
// converter rejects, it drops NaN, infinite and negative results, so callers can compare and store
// the value without further checks.
std::optional<double> recordingTimeOrNothing(const RecordingDocumentsInput& input, Date date) {
    // Calling an empty `std::function` throws, so input without a converter yields no key or
    // scroll events instead.
    if (!input.recordingTimeOf) return std::nullopt;
    const auto t = input.recordingTimeOf(date);
    if (!t || !std::isfinite(*t) || *t < 0) return std::nullopt;
    return t;
}

// `count` is what the finished sidecar holds, after keys typed into own windows and keys past the
// cut have been removed. Zero therefore does not prove that the tap delivered nothing.
void logKeyboardTelemetry(const RecordingDocumentsInput& input, std::size_t count) {
    const auto& log = documentsLog();
    if (count > 0) {
        log.info("Keyboard telemetry captured {} events. permission_at_start={} active_at_start={}",
                 count, input.keyboardCaptureAvailableAtRecordingStart,
                 input.keyboardCaptureActiveAtRecordingStart);
    } else if (input.keyboardCaptureAvailableAtRecordingStart &&
               input.keyboardCaptureActiveAtRecordingStart) {
        log.error("Keyboard telemetry captured zero events despite authorized active capture.");
    } else {
        log.error(
            "Keyboard telemetry captured zero events. permission_at_start={} "
            "active_at_start={}",
            input.keyboardCaptureAvailableAtRecordingStart,
            input.keyboardCaptureActiveAtRecordingStart);
    }
}

// With scroll capture inactive and no keyboard permission, nothing is logged here. The keyboard
// message already reports the permission whenever it has no events to count or prints its flags.
void logScrollTelemetry(const RecordingDocumentsInput& input, std::size_t count) {
    if (input.scrollCaptureActiveAtRecordingStart) {
        documentsLog().info("Scroll telemetry captured {} events.", count);
    } else if (input.keyboardCaptureAvailableAtRecordingStart) {
        documentsLog().error(
            "Scroll telemetry tap did not start despite authorized keyboard "
            "permission.");
    }
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code code;
    // This compares file identity, so two spellings or a link to the same file match. It cannot
    // confirm paths that do not exist, hence the fallback, which resolves the existing part and
    // normalises the rest: "a/./b.mov" and "a/b.mov" still compare equal.
    if (std::filesystem::equivalent(a, b, code)) return true;
    return std::filesystem::weakly_canonical(a, code) == std::filesystem::weakly_canonical(b, code);
}

}  // namespace

// Converts the time first and filters second, because the own-window spans are in recording time
// and cannot be compared with the event's wall-clock timestamp.
std::vector<KeyEventPayload> recordingKeyEvents(const RecordingDocumentsInput& input) {
    std::vector<KeyEventPayload> events;
    events.reserve(input.keyEvents.size());
    const auto typedIntoOwnWindow = [&](double t) {
        // Spans are half-open: for a span from 2 to 5, a key at 2 is dropped and a key at 5 is
        // kept, so the key that comes just as focus returns is not lost.
        return std::any_of(input.keysToOwnWindows.begin(), input.keysToOwnWindows.end(),
                           [t](const auto& span) { return span.first <= t && t < span.second; });
    };
    for (const KeyEvent& event : input.keyEvents)
        if (const auto t = recordingTimeOrNothing(input, event.timestamp))
            if (!typedIntoOwnWindow(*t)) events.push_back(KeyEventPayload::from(event, *t));
    return events;
}

// Works like the key events but without the own-window filter: a scroll stays even while the keys
// go to this program's windows.
std::vector<ScrollEventPayload> recordingScrollEvents(const RecordingDocumentsInput& input) {
    std::vector<ScrollEventPayload> events;
    events.reserve(input.scrollEvents.size());
    for (const ScrollEvent& event : input.scrollEvents)
        if (const auto t = recordingTimeOrNothing(input, event.timestamp))
            events.push_back(ScrollEventPayload::from(event, *t));
    return events;
}

// Gives `recordingTimelineTracks` a nearly empty sidecar, which avoids copying long sample lists
// just to describe the tracks. If that function comes to depend on another list, the list must be
// added here too, or these descriptors will differ from those in the written sidecar.
std::vector<TimelineTrackPayload> sidecarTrackDescriptors(const RecordingDocumentsInput& input) {
    RecordingTelemetrySidecar lists;
    lists.suggestedZoomEvents = emptinessOf(input.telemetrySuggestedZoomEvents);
    lists.cursorSamples = emptinessOf(input.telemetryCursorSamples);
    lists.contextEvents = emptinessOf(input.telemetryContextEvents);
    lists.webcamPresentationEvents = emptinessOf(input.telemetryWebcamPresentationEvents);
    lists.webcamStyleEvents = emptinessOf(input.telemetryWebcamStyleEvents);
    return recordingTimelineTracks(lists, trackFactsOf(input));
}

// Builds the whole record in memory and touches no file. The order of the last steps matters:
// tracks are derived from the tracked pointer, then agent beats may replace pointer data, then the
// cut is applied to whatever is left.
RecordingTelemetrySidecar recordingTelemetrySidecar(const RecordingDocumentsInput& input,
                                                    const std::string& recordingFileName) {
    const RecordingConfig* config = input.activeConfig;
    RecordingTelemetrySidecar sidecar;
    sidecar.schemaVersion = RecordingTelemetrySidecar::currentSchemaVersion;
    sidecar.createdAt = RecordingTelemetrySidecar::createdAtText(input.recordingStartedAtDate);
    sidecar.appVersion = input.appShortVersion.value_or("");
    sidecar.sessionID = input.recordingID;
    sidecar.recordingFileName = recordingFileName;
    // Without a given path the movie is named relative to the sidecar, so "take.mov" becomes
    // "./take.mov". The callers that go on to write check that this path leads to the movie.
    sidecar.recordingRelativePath =
        input.activeRecordingRelativePath.value_or("./" + recordingFileName);
    // Without a configuration the record assumes 60 frames a second, a visible cursor, and
    // automatic zoom and spotlight switched on.
    sidecar.frameRate = config ? config->frameRate : 60;
    sidecar.recordingDuration = input.recordingDuration;
    sidecar.captureSize = SizePayload{input.captureWidth, input.captureHeight};
    if (input.activeCaptureSourceType)
        sidecar.captureSourceType =
            input.activeCaptureSourceType->isWindow() ? "window" : "display";
    sidecar.captureSourceTitle = input.activeCaptureSourceTitle;
    sidecar.captureScreenFrame = sidecarRect(input.canonicalCaptureScreenFrame);
    // The mode is the same for every recording. Whether the cursor is shown is carried by
    // `cursorEnabled` alone.
    sidecar.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    sidecar.cursorEnabled = config ? config->showsCursor : true;
    sidecar.keyEvents = recordingKeyEvents(input);
    // Scroll, IDE, browser and typing-focus lists are set only when they hold something, so a
    // recording without such events leaves the field absent rather than empty.
    if (auto scrolls = recordingScrollEvents(input); !scrolls.empty())
        sidecar.scrollEvents = std::move(scrolls);
    sidecar.contextEvents = listOf(input.telemetryContextEvents);
    if (!input.telemetryIDEEvents.empty()) sidecar.ideEvents = listOf(input.telemetryIDEEvents);
    if (!input.telemetryBrowserEvents.empty())
        sidecar.browserEvents = listOf(input.telemetryBrowserEvents);
    sidecar.autoZoomEnabled = config ? config->autoZoomEnabled : true;
    sidecar.autoSpotlightEnabled = config ? config->autoSpotlightEnabled : true;
    sidecar.suggestedZoomEvents = listOf(input.telemetrySuggestedZoomEvents);
    if (!input.typingFocusEvents.empty()) sidecar.typingFocusEvents = input.typingFocusEvents;
    sidecar.webcamPresentationEvents = listOf(input.telemetryWebcamPresentationEvents);
    sidecar.webcamStyleEvents = listOf(input.telemetryWebcamStyleEvents);
    // The style is stored only when the configuration asked for the camera, even if `webcam` holds
    // a look.
    if (config && config->capturesWebcam) sidecar.webcamStyle = input.webcam.stylePayload();

    CursorCaptureDebugPayload debug;
    debug.selectedSourceFrame = sidecarRect(input.selectedSourceFrame);
    debug.baseSourceFrame = sidecarRect(input.baseSourceFrame);
    debug.initialFilterContentRect = sidecarRect(input.initialFilterContentRect);
    debug.latestFrameContentRect = sidecarRect(input.latestFrameContentRect);
    debug.firstSamples = listOf(input.cursorDebugSamples);
    sidecar.cursorDebug = std::move(debug);

    // The tracked pointer decides the cursor track's content even when beats replace it.
    sidecar.cursorSamples = listOf(input.telemetryCursorSamples);
    sidecar.clickEvents = listOf(input.telemetryClickEvents);
    sidecar.tracks = recordingTimelineTracks(sidecar, trackFactsOf(input));
    // Samples and clicks are replaced independently. Beats that yield samples but no clicks
    // replace the pointer path and keep the tracked clicks.
    SyntheticCursorTelemetry synthetic = syntheticCursorTelemetry(input.telemetryAgentBeats);
    if (!synthetic.samples.empty()) sidecar.cursorSamples = std::move(synthetic.samples);
    if (!synthetic.clicks.empty()) sidecar.clickEvents = std::move(synthetic.clicks);
    // Must come last, so that samples and clicks made from agent beats are cut at the movie's end
    // as well.
    if (input.telemetryEnd) keepTelemetryUntil(sidecar, *input.telemetryEnd);
    return sidecar;
}

AgentSessionEnvelope recordingAgentSessionEnvelope(const RecordingDocumentsInput& input,
                                                   const std::string& recordingStartedAt) {
    AgentSessionEnvelope envelope;
    envelope.schemaVersion = AgentSessionEnvelope::currentSchemaVersion;
    envelope.tool = std::string(agentSessionTool);
    envelope.toolVersion = input.appShortVersion;
    envelope.sessionID = input.recordingID.uuidString();
    envelope.recordingStartedAt = recordingStartedAt;
    envelope.clockOffset = 0;
    envelope.events = listOf(input.telemetryAgentBeats);
    // Stability keeps beats with equal times in the order they arrived: A at 3, B at 1 and C at 3
    // become B, A, C.
    std::stable_sort(
        envelope.events.begin(), envelope.events.end(),
        [](const AgentSessionEvent& a, const AgentSessionEvent& b) { return a.t < b.t; });
    return envelope;
}

std::optional<std::filesystem::path> writeRecordingAgentSession(
    const std::filesystem::path& packageURL, const RecordingDocumentsInput& input,
    const std::string& recordingStartedAt, bool mergeExisting) {
    // Returning before any file access leaves an existing session file untouched when this
    // recording has no beats.
    if (input.telemetryAgentBeats.empty()) return std::nullopt;
    AgentSessionEnvelope envelope = recordingAgentSessionEnvelope(input, recordingStartedAt);
    const auto path = agentSessionFilePath(packageURL);
    std::error_code code;
    if (mergeExisting && std::filesystem::exists(path, code)) {
        // The project's session keeps its identity; the segment's events join it. A file that
        // cannot be read throws here and so is never replaced.
        AgentSessionEnvelope existing = readAgentSessionFile(packageURL);
        existing.events = mergedAgentSessionEvents(std::move(existing.events), envelope.events);
        envelope = std::move(existing);
    }
    writeAgentSessionFile(packageURL, envelope);
    documentsLog().info("Agent beat envelope written: {}", path.string());
    return path;
}

// Uses the same package test and the same choice of path as the stop, so the sidecar written at
// the stop lands on this one and replaces it.
std::optional<RecordingFirstSidecar> recordingFirstSidecar(const RecordingDocumentsInput& input) {
    const std::filesystem::path movie = input.outputURL.lexically_normal();
    const std::filesystem::path packageURL = recordingPackageURL(movie);
    if (!isRecordingPackageURL(packageURL)) return std::nullopt;
    RecordingFirstSidecar first;
    first.url = input.activeSidecarOutputURL ? input.activeSidecarOutputURL->lexically_normal()
                                             : RecordingTelemetrySidecar::resolveURL(packageURL);
    first.sidecar = recordingTelemetrySidecar(input, movie.filename().string());
    // Also gives nothing when the stored relative path would lead to another file. Unlike the
    // stop, it does not require the movie to exist yet.
    if (!samePath(first.sidecar.recordingURL(first.url), movie)) return std::nullopt;
    return first;
}

// Takes its argument by value because the replacements below change the record. They must run
// before the write, since such text and numbers have no JSON form.
void writeRecordingFirstSidecar(RecordingFirstSidecar first) {
    std::filesystem::create_directories(first.url.parent_path());
    first.sidecar.replaceTextThatIsNotUTF8();
    first.sidecar.replaceNonFiniteNumbers();
    first.sidecar.write(first.url);
}

// Runs in stages, each depending on the one before: package check, folders, sidecar, agent
// session. Up to the sidecar, a problem sets `failure` and ends the work. After it, a problem sets
// only `recordingError`, because the recording can already be opened.
RecordingDocumentsOutcome writeRecordingDocuments(const RecordingDocumentsInput& input) {
    RecordingDocumentsOutcome outcome;
    const auto& log = documentsLog();

    const std::filesystem::path movie = input.outputURL.lexically_normal();
    const std::filesystem::path packageURL = recordingPackageURL(movie);
    if (!isRecordingPackageURL(packageURL)) {
        log.error("Invalid package path for sidecar write: {}", packageURL.string());
        outcome.failure = "Invalid package path for sidecar write: " + packageURL.string();
        return outcome;
    }

    const std::string recordingFileName = movie.filename().string();
    const std::string createdAt =
        RecordingTelemetrySidecar::createdAtText(input.recordingStartedAtDate);
    const std::filesystem::path sidecarURL =
        input.activeSidecarOutputURL ? input.activeSidecarOutputURL->lexically_normal()
                                     : RecordingTelemetrySidecar::resolveURL(packageURL);

    // An existing folder is not an error, so segments can be added to a package already in use.
    // The sidecar's own folder is listed because a segment may keep its sidecar outside the
    // package root.
    for (const auto& folder : {packageURL, sidecarURL.parent_path(), packageURL / "assets"}) {
        std::error_code code;
        std::filesystem::create_directories(folder, code);
        if (code) {
            outcome.recordingError = "Failed to create package directories: " + code.message();
            outcome.failure = outcome.recordingError;
            return outcome;
        }
    }

    RecordingTelemetrySidecar sidecar = recordingTelemetrySidecar(input, recordingFileName);
    logKeyboardTelemetry(input, sidecar.keyEvents.size());
    logScrollTelemetry(input, sidecar.scrollEvents ? sidecar.scrollEvents->size() : 0);

    try {
        // A sidecar must always lead to its movie: a package that names a missing movie does
        // not open.
        std::error_code code;
        // With an error code a missing movie gives false instead of a filesystem exception, so the
        // message thrown here is the one that ends up in `failure`.
        if (!std::filesystem::is_regular_file(movie, code))
            throw TelemetrySidecarError("The recording file " + movie.string() + " is missing.");
        if (!samePath(sidecar.recordingURL(sidecarURL), movie))
            throw TelemetrySidecarError("The sidecar's recording path \"" +
                                        sidecar.recordingRelativePath + "\" does not lead to " +
                                        movie.string() + ".");
        // Text from outside and numbers that are not finite have no JSON form; they are
        // replaced rather than losing the whole recording's telemetry.
        sidecar.replaceTextThatIsNotUTF8();
        sidecar.replaceNonFiniteNumbers();
        sidecar.write(sidecarURL);
        // Set only once the write has returned, so a caller that sees this path knows the sidecar
        // was written.
        outcome.sidecarURL = sidecarURL;
        log.info("Telemetry sidecar written: {}", sidecarURL.string());
    } catch (const std::exception& error) {
        log.error("Failed to write telemetry sidecar: {}", error.what());
        outcome.failure = std::string("Failed to write telemetry sidecar: ") + error.what();
        // Leaving here means no agent session is written for a recording that has no sidecar.
        return outcome;
    }
    try {
        // A separate sidecar path marks a segment added to an existing recording, and this is what
        // turns merging on. Otherwise the session file is replaced.
        outcome.agentSessionURL = writeRecordingAgentSession(
            packageURL, input, createdAt, input.activeSidecarOutputURL.has_value());
    } catch (const std::exception& error) {
        // The recording opens without them, but its agent events are not dropped: they are kept
        // beside the session file they could not join, and the stop says what happened.
        log.error("Failed to write the agent session: {}", error.what());
        std::string message = std::string(
                                  "The agent events of this recording could not be saved "
                                  "in agent-session.json: ") +
                              error.what();
        // The recording's identifier in the name keeps the rescued events of different recordings
        // from overwriting one another.
        const std::filesystem::path kept =
            packageURL / ("agent-session." + input.recordingID.uuidString() + ".json");
        try {
            writeFileAtomically(kept,
                                recordingAgentSessionEnvelope(input, createdAt).encodedDocument());
            outcome.keptAgentSessionURL = kept;
            log.info("Agent events kept in {}", kept.string());
            message += " They were kept in " + kept.filename().string() + ".";
        } catch (const std::exception& keeping) {
            log.error("Failed to keep the agent events: {}", keeping.what());
            message += std::string(" They could not be kept either: ") + keeping.what();
        }
        // Set whether or not the events could be kept, with the text telling which. `failure`
        // stays empty because the sidecar was written.
        outcome.recordingError = message;
    }
    return outcome;
}

// Once both times are known, the published duration is not consulted, even if the result is
// clamped. A start at 10 s and a frame at 13.5 s give 3.5; a frame at 9 s gives 0. NaN needs its
// own test because `NaN < 0` is false.
double currentRecordingTime(const std::optional<HostTime>& startTime,
                            const std::optional<HostTime>& latestRecordedVideoPTS,
                            double recordingDuration) {
    if (startTime && latestRecordedVideoPTS) {
        const double t = hostSecondsBetween(*startTime, *latestRecordedVideoPTS);
        return std::isnan(t) || t < 0 ? 0.0 : t;
    }
    return std::isnan(recordingDuration) || recordingDuration < 0 ? 0.0 : recordingDuration;
}

// Tries the sources in order: bound viewport, capture region, window content. An unbound viewport
// or an empty region falls through to the next. Only the size is returned, so a region of 800 by
// 600 at (100, 50) gives 800 by 600.
CanvasSize beatReferenceSize(const BeatReferenceInput& input) {
    if (input.viewportSpace && input.boundViewportExtent) return *input.boundViewportExtent;
    if (input.captureRegion) {
        const CanvasRect region = canvasRect(*input.captureRegion);
        if (!isEmptyRect(region)) return {rectWidth(region), rectHeight(region)};
    }
    if (input.capturesWindow && !isEmptyRect(input.latestFrameContentRect))
        return {rectWidth(input.latestFrameContentRect), rectHeight(input.latestFrameContentRect)};
    // Reached, for example, by a recording of a whole display with no region, where beats have no
    // size to be measured against.
    throw VexelAgentError::invalidRequest(std::string(beatReferenceRequiredMessage));
}

}  // namespace vexelo
