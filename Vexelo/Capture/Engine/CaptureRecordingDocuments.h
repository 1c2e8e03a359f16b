#pragma once

// The two documents a stopped recording leaves in its package: the telemetry sidecar and, when
// an agent marked the recording, "agent-session.json". Built from one explicit record of what
// the engine holds at stop, so they are written and checked without a running engine.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Capture/Engine/CaptureFrameTelemetry.h"  // FrameWebcamLook
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Telemetry/KeyEvent.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Capture/Telemetry/ScrollEvent.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct RecordingDocumentsInput {
    Uuid recordingID;
    Date recordingStartedAtDate;
    // The application's short version; absent leaves the sidecar's text empty.
    std::optional<std::string> appShortVersion;
    // The finished screen movie.
    std::filesystem::path outputURL;
    std::optional<double> recordingDuration;
    // Set for a movie cut off before its end: what was recorded after this time has no picture
    // on the disk, and the take ends where its movie does.
    std::optional<double> telemetryEnd;
    // Set for a record-more segment: its own sidecar beside its movie.
    std::optional<std::filesystem::path> activeSidecarOutputURL;
    std::optional<std::string> activeRecordingRelativePath;
    const RecordingConfig* activeConfig = nullptr;
    std::optional<CaptureSourceType> activeCaptureSourceType;
    std::optional<std::string> activeCaptureSourceTitle;
    std::int64_t captureWidth = 0;
    std::int64_t captureHeight = 0;
    CanvasRect canonicalCaptureScreenFrame;
    CanvasRect selectedSourceFrame;
    CanvasRect baseSourceFrame;
    CanvasRect initialFilterContentRect;
    CanvasRect latestFrameContentRect;

    std::span<const CursorSamplePayload> telemetryCursorSamples;
    std::span<const ClickEventPayload> telemetryClickEvents;
    std::span<const ContextEventPayload> telemetryContextEvents;
    std::span<const IDERecordedEventPayload> telemetryIDEEvents;
    std::span<const BrowserRecordedEventPayload> telemetryBrowserEvents;
    std::span<const ZoomSuggestionPayload> telemetrySuggestedZoomEvents;
    std::span<const WebcamPresentationEventPayload> telemetryWebcamPresentationEvents;
    std::span<const WebcamStyleEventPayload> telemetryWebcamStyleEvents;
    std::span<const AgentSessionEvent> telemetryAgentBeats;
    std::span<const CursorCaptureDebugSamplePayload> cursorDebugSamples;
    // Already in recording time.
    std::vector<TypingFocusEventPayload> typingFocusEvents;

    // Wall-clock captures, turned into recording time by `recordingTimeOf` (paused time
    // removed; nothing for a moment inside a pause or before the start).
    std::deque<KeyEvent> keyEvents;
    std::deque<ScrollEvent> scrollEvents;
    std::function<std::optional<double>(Date)> recordingTimeOf;
    // Recording-time spans in which the keys went to this program's own windows: the keys
    // pressed then typed nothing the take shows.
    std::vector<std::pair<double, double>> keysToOwnWindows;

    bool keyboardCaptureAvailableAtRecordingStart = false;
    bool keyboardCaptureActiveAtRecordingStart = false;
    bool scrollCaptureActiveAtRecordingStart = false;
    bool sawSystemAudioSample = false;
    bool sawMicrophoneAudioSample = false;
    bool sawWebcamSample = false;
    FrameWebcamLook webcam;
};

// The sidecar's key and scroll events in capture order; events without a recording time are
// left out.
std::vector<KeyEventPayload> recordingKeyEvents(const RecordingDocumentsInput& input);
std::vector<ScrollEventPayload> recordingScrollEvents(const RecordingDocumentsInput& input);

// The tracks of the sidecar, in their fixed order: the five always there, then audio by mode,
// then the camera's three.
std::vector<TimelineTrackPayload> sidecarTrackDescriptors(const RecordingDocumentsInput& input);

// The sidecar record for a movie named `recordingFileName`, with every list and rectangle of
// `input`; beats with points replace the tracked pointer samples and clicks.
RecordingTelemetrySidecar recordingTelemetrySidecar(const RecordingDocumentsInput& input,
                                                    const std::string& recordingFileName);

inline constexpr std::string_view agentSessionTool = "vexelo-performer";

// The agent-session document of the recording, its events sorted by `t` (stable).
AgentSessionEnvelope recordingAgentSessionEnvelope(const RecordingDocumentsInput& input,
                                                   const std::string& recordingStartedAt);

struct RecordingDocumentsOutcome {
    // What the user is told went wrong: the package folders could not be made, or the agent
    // events could not be saved in the package's session file.
    std::optional<std::string> recordingError;
    // Why no sidecar was written, when none was: the stop reports it instead of success.
    std::optional<std::string> failure;
    std::optional<std::filesystem::path> sidecarURL;
    std::optional<std::filesystem::path> agentSessionURL;
    // "agent-session.<recording id>.json" beside the session file, holding this recording's
    // agent events when they could not be saved in it.
    std::optional<std::filesystem::path> keptAgentSessionURL;
};

// Writes the sidecar (and the agent-session file) for the finished movie, logging to the
// engine's log; never throws: what went wrong is in the outcome. Nothing is written for a movie
// outside a package, a movie that is not there or a sidecar whose movie path would not lead to it.
// A record-more segment merges its agent events into the package's existing file instead of
// replacing it.
RecordingDocumentsOutcome writeRecordingDocuments(const RecordingDocumentsInput& input);

// The sidecar a recording leaves as soon as its movie has begun, so that a recording that is
// never stopped still opens: the one the stop writes, with what was recorded so far (nothing)
// and a duration of 0; the stop's own replaces it. Nothing for a movie outside a package.
struct RecordingFirstSidecar {
    RecordingTelemetrySidecar sidecar;
    std::filesystem::path url;
};
std::optional<RecordingFirstSidecar> recordingFirstSidecar(const RecordingDocumentsInput& input);
// Makes the package's folders and writes the sidecar; throws TelemetrySidecarError or a file
// error.
void writeRecordingFirstSidecar(RecordingFirstSidecar first);

// Writes "agent-session.json" into the package: nothing without events; with `mergeExisting`
// and a file already there, its header stays and the events are merged (one per source id).
// Throws on encoding, reading or writing failures; a file that exists but cannot be read is
// never replaced.
std::optional<std::filesystem::path> writeRecordingAgentSession(
    const std::filesystem::path& packageURL, const RecordingDocumentsInput& input,
    const std::string& recordingStartedAt, bool mergeExisting);

// Seconds of recording time for an agent marker: the latest written frame's distance from the
// start when both are known, else the published duration; never negative or NaN.
double currentRecordingTime(const std::optional<HostTime>& startTime,
                            const std::optional<HostTime>& latestRecordedVideoPTS,
                            double recordingDuration);

struct BeatReferenceInput {
    // Viewport space rather than region space.
    bool viewportSpace = false;
    // The bound viewport's offset plus inner size, when a viewport without window frame is
    // bound.
    std::optional<CanvasSize> boundViewportExtent;
    std::optional<RectPayload> captureRegion;
    bool capturesWindow = false;
    CanvasRect latestFrameContentRect;
};

inline constexpr std::string_view beatReferenceRequiredMessage =
    "An active area or window recording is required for these beat coordinates.";

// The size beat coordinates are relative to; throws VexelAgentError.invalidRequest when the
// recording gives none.
CanvasSize beatReferenceSize(const BeatReferenceInput& input);

}  // namespace vexelo
