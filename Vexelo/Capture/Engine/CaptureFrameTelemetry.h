#pragma once

// What the capture engine samples at every written screen frame: the pointer, new clicks, the
// front application, the webcam's look and zoom suggestions. The rules work over explicit
// inputs and a small de-duplication state, ask their questions of the world through
// FrameTelemetrySources, and hand back the records to append, so they run without an engine.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Capture/ContextInfo.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/HostTime.h"
#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/MediaTime.h"
#include "Vexelo/Model/IDEBridgeEditorSnapshot.h"
#include "Vexelo/Model/IDEState.h"

namespace vexelo {

// The front application as the zoom focus takes it; any category text it does not know
// exactly is `other`.
AppInfo appInfoFromContext(const ContextInfo& context);

// Seconds from `start` to `time`, subtracted exactly before the one conversion to seconds.
double hostSecondsBetween(HostTime start, HostTime time);
// A capture-clock time in the media time form the zoom focus takes.
MediaTime mediaTimeOf(HostTime time);

// A point in screen space as a fraction of `sourceFrame` (screen space), origin top-left, y
// downwards, unclamped; (0, 0) when the frame has no area.
PointPayload normalizedSourcePoint(const CanvasPoint& point, const CanvasRect& sourceFrame);
// Each coordinate into 0…1; a value that is not a number becomes 0.
PointPayload clampedNormalizedPoint(const PointPayload& point);
// A rectangle in capture pixels as fractions of the capture size.
RectPayload normalizedCaptureRegion(const CanvasRect& pixels, std::int64_t captureWidth,
                                    std::int64_t captureHeight);
// The recording's pointer activity: 0 during the first 0.75 s, then the tracker's level
// clamped to 0…1.
double frameCursorActivity(double t, double trackerActivityLevel);

// What a zoom would show, as the zoom focus resolver answers it.
struct FrameZoomFocus {
    CanvasRect rect;
    float confidence = 0;
    // "cursor" or "ideSelection".
    std::string source;
};

// The questions one frame asks of the trackers, the front application, the editor bridge,
// the window list and the zoom focus. Pointer lookups take the capture clock's time.
class FrameTelemetrySources {
public:
    virtual ~FrameTelemetrySources() = default;
    virtual CursorTimedSample pointerSample(HostTime captureTime) = 0;
    // Hold and fade in seconds, as the pointer tracker computes it.
    virtual double pointerActivityLevel(double hold, double fade) = 0;
    virtual std::optional<CursorClickSample> latestClick(HostTime atOrBefore) = 0;
    // Whether the window on top at `screenPoint` (global screen points) is one of this
    // program's own; false when not known.
    virtual bool isOwnWindowAt(CanvasPoint screenPoint) = 0;
    virtual ContextInfo currentContext() = 0;
    virtual std::optional<CanvasRect> windowScreenFrame(std::uint32_t windowID) = 0;
    virtual std::optional<IDEState> ideRecentState(AppCategory category) = 0;
    virtual std::optional<IDEBridgeEventType> ideLastEventType() = 0;
    virtual std::optional<IDEBridgeEditorSnapshot> ideLatestSnapshot() = 0;
    virtual std::int64_t ideConnectedEditorCount() = 0;
    virtual FrameZoomFocus zoomFocus(const ContextSnapshot& snapshot, const CanvasRect& bounds) = 0;
};

// The live webcam look the style events record.
struct FrameWebcamLook {
    bool visible = true;
    bool fullFrame = false;
    RecordingWebcamShape shape = RecordingWebcamShape::square;
    RecordingWebcamPosition position = RecordingWebcamPosition::bottomRight;
    std::optional<double> positionX;
    std::optional<double> positionY;
    double size = 0.2;
    float opacity = 1.0f;
    double cornerRadius = 10.0;

    // The look as the sidecar's style records hold it.
    WebcamStylePayload stylePayload() const;
};

struct FrameTelemetryInput {
    // The frame's presentation time with paused time removed, and the movie's start.
    HostTime frameTime;
    std::optional<HostTime> startTime;
    // The same frame on the capture clock, before pause retiming: the pointer tracker's
    // histories are kept on that clock, so lookups stay aligned after a pause.
    HostTime captureTime;
    bool sessionStarted = false;
    std::int64_t captureWidth = 0;
    std::int64_t captureHeight = 0;
    std::optional<std::uint32_t> capturedWindowID;
    CanvasRect sourceScreenFrame;
    bool zoomEnabled = true;
    std::optional<ContextInfo> currentContext;
    FrameWebcamLook webcam;
    // How many pointer samples already have a diagnostic twin.
    std::size_t cursorDebugSampleCount = 0;
};

// The engine's de-duplication fields; a recording starts from the initial values.
struct FrameTelemetryDedupState {
    double lastCursorTelemetrySampleTime = -1.0;
    double lastContextSampleTime = -1.0;
    std::optional<ContextInfo> lastRecordedContext;
    std::optional<bool> lastRecordedWebcamVisible;
    std::optional<bool> lastRecordedWebcamFullFrame;
    std::optional<WebcamStyleEventPayload> lastRecordedWebcamStyle;
    std::optional<HostTime> lastRecordedClickHostTime;
    std::optional<std::string> lastRecordedIDESemanticFingerprint;
    double lastRecordedIDESemanticZoomTime = -1.0;
};

// What one frame adds; each present value is appended to the list of its kind, the zoom
// suggestions in order (the editor's before the click's).
struct FrameTelemetrySamples {
    // Set when a window is captured and the window list still knows it.
    std::optional<CanvasRect> sourceScreenFrame;
    // Set when the front application was queried at this frame.
    std::optional<ContextInfo> currentContext;
    std::optional<CursorSamplePayload> cursorSample;
    std::optional<CursorCaptureDebugSamplePayload> cursorDebugSample;
    std::optional<ContextEventPayload> contextEvent;
    std::optional<WebcamPresentationEventPayload> webcamPresentationEvent;
    std::optional<WebcamStyleEventPayload> webcamStyleEvent;
    std::optional<ClickEventPayload> clickEvent;
    std::vector<ZoomSuggestionPayload> zoomSuggestions;
};

inline constexpr double frameTelemetryWarmUpSeconds = 0.75;
inline constexpr double cursorTelemetrySampleInterval = 1.0 / 60.0;
inline constexpr double contextSampleInterval = 0.5;
inline constexpr std::size_t cursorDebugSampleLimit = 24;

// One frame's sampling; nothing at all before the writer started, with a zero capture size or
// a time that is negative or not finite.
FrameTelemetrySamples sampleFrameTelemetry(const FrameTelemetryInput& input,
                                           FrameTelemetryDedupState& state,
                                           FrameTelemetrySources& sources);

// The editor-driven zoom rule: a suggestion when an editor is in front with a fresh focused
// state whose fingerprint is new and the spacing since the last one has passed.
std::optional<ZoomSuggestionPayload> ideSemanticZoomSuggestion(const FrameTelemetryInput& input,
                                                               const ContextInfo& zoomContext,
                                                               double t,
                                                               const CanvasRect& sourceScreenFrame,
                                                               FrameTelemetryDedupState& state,
                                                               FrameTelemetrySources& sources);

}  // namespace vexelo
