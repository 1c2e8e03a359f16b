/*
 * Turns one written frame into the telemetry records it adds, comparing what the sources answer
 * with what the de-duplication state says was recorded last. sampleFrameTelemetry drives it: it
 * settles the frame's time and source rectangle, then takes the pointer, the front application and
 * the webcam, and after the warm-up the editor's zoom and the newest click. Positions pass from
 * screen space to fractions of the source, and to capture pixels for the zoom focus, whose answer
 * comes back as fractions. The state must be carried from frame to frame, since each record that
 * is made updates it.
 */
#include "Vexelo/Capture/Engine/CaptureFrameTelemetry.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/IDERecordedEventPayload.h"

namespace vexelo {

AppInfo appInfoFromContext(const ContextInfo& context) {
    AppCategory category = AppCategory::other;
    if (context.appCategory == "ide") {
        category = AppCategory::ide;
    } else if (context.appCategory == "terminal") {
        category = AppCategory::terminal;
    } else if (context.appCategory == "browser") {
        category = AppCategory::browser;
    }
    return AppInfo{context.appBundleID, context.appName, category};
}

double hostSecondsBetween(HostTime start, HostTime time) {
    return (time - start).seconds();
}

// The nanoseconds go in unchanged over a timescale of a billion, so nothing is rounded.
MediaTime mediaTimeOf(HostTime time) {
    return MediaTime{time.nanoseconds, 1'000'000'000};
}

// Screen space here has y upwards, so the vertical fraction is turned over. In a frame at (100,
// 200) of 800 × 600, the point (300, 650) gives x = 200 / 800 = 0.25 and y = 1 - 450 / 600 = 0.25.
// The negated tests also catch a size that is not a number.
PointPayload normalizedSourcePoint(const CanvasPoint& point, const CanvasRect& sourceFrame) {
    if (!(sourceFrame.width > 0) || !(sourceFrame.height > 0)) return {0, 0};
    return {(point.x - sourceFrame.x) / sourceFrame.width,
            1.0 - (point.y - sourceFrame.y) / sourceFrame.height};
}

namespace {

// std::clamp would hand a NaN straight back, as its comparisons are all false, so that case is
// taken first. Infinities end at 0 or 1.
double clampedUnitOrZero(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

// Its edges included; a value that is not a number lies outside.
bool insideSource(const PointPayload& point) {
    return point.x >= 0 && point.x <= 1 && point.y >= 0 && point.y <= 1;
}

}  // namespace

PointPayload clampedNormalizedPoint(const PointPayload& point) {
    return {clampedUnitOrZero(point.x), clampedUnitOrZero(point.y)};
}

// Both capture sizes must be positive, as they are divisors; sampleFrameTelemetry turns other
// sizes away before it gets here.
RectPayload normalizedCaptureRegion(const CanvasRect& pixels, std::int64_t captureWidth,
                                    std::int64_t captureHeight) {
    const double w = static_cast<double>(captureWidth);
    const double h = static_cast<double>(captureHeight);
    return {pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
}

double frameCursorActivity(double t, double trackerActivityLevel) {
    if (t < frameTelemetryWarmUpSeconds) return 0;
    return clampedUnitOrZero(trackerActivityLevel);
}

namespace {

CanvasPoint capturePixelPoint(const PointPayload& clamped, const FrameTelemetryInput& input) {
    return {clamped.x * static_cast<double>(input.captureWidth),
            clamped.y * static_cast<double>(input.captureHeight)};
}

// The focus is asked within the whole capture in pixels, and its rectangle is stored as fractions,
// so that the suggestion does not depend on the capture's resolution.
ZoomSuggestionPayload zoomSuggestionFor(const ContextSnapshot& snapshot, double t,
                                        const FrameTelemetryInput& input,
                                        FrameTelemetrySources& sources) {
    const CanvasRect bounds{0, 0, static_cast<double>(input.captureWidth),
                            static_cast<double>(input.captureHeight)};
    const FrameZoomFocus focus = sources.zoomFocus(snapshot, bounds);
    return ZoomSuggestionPayload{
        t, focus.source, focus.confidence,
        normalizedCaptureRegion(focus.rect, input.captureWidth, input.captureHeight)};
}

WebcamStyleEventPayload webcamStyleEventOf(const FrameWebcamLook& look, double t) {
    return WebcamStyleEventPayload::from(look.stylePayload(), t);
}

// The event's time is left out on purpose: it differs at every frame, and comparing it would
// record an unchanged look each time.
bool sameWebcamStyle(const WebcamStyleEventPayload& a, const WebcamStyleEventPayload& b) {
    return a.shape == b.shape && a.position == b.position && a.positionX == b.positionX &&
           a.positionY == b.positionY && a.size == b.size && a.opacity == b.opacity &&
           a.cornerRadius == b.cornerRadius;
}

}  // namespace

// `visible` and `fullFrame` are not carried over; the webcam presentation event records them.
WebcamStylePayload FrameWebcamLook::stylePayload() const {
    WebcamStylePayload style;
    style.shape = std::string(rawValue(shape));
    style.position = std::string(rawValue(position));
    style.positionX = positionX;
    style.positionY = positionY;
    style.size = size;
    style.opacity = opacity;
    style.cornerRadius = cornerRadius;
    return style;
}

// The gates run one after another, and the state changes only once a suggestion is made. One held
// back by the spacing therefore keeps its fingerprint unrecorded, and a later frame can still give
// it.
std::optional<ZoomSuggestionPayload> ideSemanticZoomSuggestion(const FrameTelemetryInput& input,
                                                               const ContextInfo& zoomContext,
                                                               double t,
                                                               const CanvasRect& sourceScreenFrame,
                                                               FrameTelemetryDedupState& state,
                                                               FrameTelemetrySources& sources) {
    if (zoomContext.appCategory != "ide") return std::nullopt;
    const auto type = sources.ideLastEventType();
    if (!type || *type == IDEBridgeEventType::editorBlur) return std::nullopt;
    const auto ideState = sources.ideRecentState(AppCategory::ide);
    if (!ideState) return std::nullopt;
    const auto snapshot = sources.ideLatestSnapshot();
    if (!snapshot) return std::nullopt;
    if (sources.ideConnectedEditorCount() < 1) return std::nullopt;

    const std::string fingerprint =
        IDERecordedEventPayload::fromSnapshot(*type, snapshot, true, t).semanticFingerprint();
    if (state.lastRecordedIDESemanticFingerprint == fingerprint) return std::nullopt;
    // Scrolling repeats faster than a zoom should follow it.
    const double spacing = *type == IDEBridgeEventType::visibleRange ? 0.9 : 0.55;
    // A negative time means no suggestion yet, so the first one passes. After one at 10.0 s, a
    // visibleRange event at 10.6 s is refused (0.6 < 0.9) while another type passes (0.6 ≥ 0.55).
    if (!(state.lastRecordedIDESemanticZoomTime < 0 ||
          t - state.lastRecordedIDESemanticZoomTime >= spacing))
        return std::nullopt;

    // The pointer is looked up on the capture clock, while the snapshot below is stamped with the
    // frame's time, from which pauses are removed. Exchanging the two would misplace the pointer
    // after a pause.
    const CursorTimedSample pointer = sources.pointerSample(input.captureTime);
    const PointPayload clamped =
        clampedNormalizedPoint(normalizedSourcePoint(pointer.position, sourceScreenFrame));
    ContextSnapshot context;
    context.timestamp = mediaTimeOf(input.frameTime);
    context.cursorPosition = capturePixelPoint(clamped, input);
    context.ideState = ideState;
    context.frontmostApp = AppInfo{zoomContext.appBundleID, zoomContext.appName, AppCategory::ide};
    const ZoomSuggestionPayload suggestion = zoomSuggestionFor(context, t, input, sources);

    state.lastRecordedIDESemanticFingerprint = fingerprint;
    state.lastRecordedIDESemanticZoomTime = t;
    return suggestion;
}

// Each part below has its own condition and its own fields in the state, so one may record while
// another stays silent. The early returns after the warm-up test hand back what was gathered up to
// there.
FrameTelemetrySamples sampleFrameTelemetry(const FrameTelemetryInput& input,
                                           FrameTelemetryDedupState& state,
                                           FrameTelemetrySources& sources) {
    FrameTelemetrySamples out;
    if (!input.sessionStarted || input.captureWidth <= 0 || input.captureHeight <= 0) return out;
    const double t = input.startTime ? hostSecondsBetween(*input.startTime, input.frameTime) : 0.0;
    // Negative times must stop here: the state uses a negative time for "none yet", and storing
    // one would switch the intervals off.
    if (!std::isfinite(t) || t < 0) return out;

    // For a captured window the current frame replaces the one from the input, so the fractions
    // follow the window as it moves. It is also handed back to the caller.
    CanvasRect sourceFrame = input.sourceScreenFrame;
    if (input.capturedWindowID) {
        // A closed window keeps its last known frame.
        if (const auto frame = sources.windowScreenFrame(*input.capturedWindowID)) {
            sourceFrame = *frame;
            out.sourceScreenFrame = *frame;
        }
    }

    const CursorTimedSample pointer = sources.pointerSample(input.captureTime);
    const PointPayload unclamped = normalizedSourcePoint(pointer.position, sourceFrame);
    const PointPayload clamped = clampedNormalizedPoint(unclamped);
    const double activity = t < frameTelemetryWarmUpSeconds
                                ? 0.0
                                : frameCursorActivity(t, sources.pointerActivityLevel(1.0, 0.5));

    // An interval is a lower limit, not a schedule: at 30 frames per second every frame is
    // sampled, at 240 about every fourth.
    if (state.lastCursorTelemetrySampleTime < 0 ||
        t - state.lastCursorTelemetrySampleTime >= cursorTelemetrySampleInterval) {
        out.cursorSample = CursorSamplePayload{t, clamped, activity, pointer.kind};
        // Clamped, such a pointer would seem to rest on the edge: it is marked instead, so that
        // it is not drawn there.
        if (!insideSource(unclamped)) out.cursorSample->outsideCapture = true;
        state.lastCursorTelemetrySampleTime = t;
        // The count comes from the caller, who must raise it as the samples are appended; at 24 no
        // more are made. The unclamped point is kept beside the clamped one to show how far
        // outside a pointer was.
        if (input.cursorDebugSampleCount < cursorDebugSampleLimit) {
            CursorCaptureDebugSamplePayload debug;
            debug.t = t;
            debug.rawMouse = PointPayload{pointer.position.x, pointer.position.y};
            debug.normalized = clamped;
            debug.displayNormalized = unclamped;
            debug.sourceFrame =
                RectPayload{sourceFrame.x, sourceFrame.y, sourceFrame.width, sourceFrame.height};
            out.cursorDebugSample = debug;
        }
    }

    // Starts from the application the caller last knew and is replaced when a new query is due.
    std::optional<ContextInfo> currentContext = input.currentContext;
    if (state.lastContextSampleTime < 0 ||
        t - state.lastContextSampleTime >= contextSampleInterval) {
        ContextInfo context = sources.currentContext();
        currentContext = context;
        out.currentContext = context;
        if (state.lastRecordedContext != context) {
            out.contextEvent = ContextEventPayload{t, context.appBundleID, context.appName,
                                                   context.appCategory, context.windowTitle};
            state.lastRecordedContext = context;
        }
        // Set after each query, whether the application changed or not; otherwise an unchanged one
        // would be queried again at every frame.
        state.lastContextSampleTime = t;
    }

    // An empty optional differs from both true and false, so the first sampled frame records the
    // initial state.
    if (state.lastRecordedWebcamVisible != input.webcam.visible ||
        state.lastRecordedWebcamFullFrame != input.webcam.fullFrame) {
        out.webcamPresentationEvent =
            WebcamPresentationEventPayload{t, input.webcam.visible, input.webcam.fullFrame};
        state.lastRecordedWebcamVisible = input.webcam.visible;
        state.lastRecordedWebcamFullFrame = input.webcam.fullFrame;
    }

    WebcamStyleEventPayload style = webcamStyleEventOf(input.webcam, t);
    if (!state.lastRecordedWebcamStyle || !sameWebcamStyle(*state.lastRecordedWebcamStyle, style)) {
        // The copy has to come before the move into the state on the next line, which may leave
        // `style` without its text.
        out.webcamStyleEvent = style;
        state.lastRecordedWebcamStyle = std::move(style);
    }

    // Not stored: the front application is sampled on its own schedule.
    const ContextInfo zoomContext = currentContext ? *currentContext : sources.currentContext();
    // The pointer, application and webcam records above are kept during the warm-up; only zooms
    // and clicks wait for its end.
    if (t < frameTelemetryWarmUpSeconds) return out;
    if (input.zoomEnabled) {
        if (auto suggestion =
                ideSemanticZoomSuggestion(input, zoomContext, t, sourceFrame, state, sources))
            out.zoomSuggestions.push_back(std::move(*suggestion));
    }

    const auto click = sources.latestClick(input.captureTime);
    if (!click) return out;
    // The same click is answered again at later frames until a newer one comes, so a time that is
    // not later than the recorded one is passed over.
    if (state.lastRecordedClickHostTime && click->hostTime <= *state.lastRecordedClickHostTime)
        return out;
    // Marked before the tests below, so that a rejected click is settled for good. Otherwise it
    // would be tested again at each frame, and a window moved under it later could make it count.
    state.lastRecordedClickHostTime = click->hostTime;
    // A click beside the recorded source, or into this program's own windows (the recording
    // window, the editor), was nothing the recording shows: clamped to the edge it would mark and
    // zoom to a place where nothing happened.
    const PointPayload unclampedClick = normalizedSourcePoint(click->position, sourceFrame);
    // The test needs the unclamped point, as clamping would put every click inside. The window
    // question is asked only for clicks that pass it.
    if (!insideSource(unclampedClick) || sources.isOwnWindowAt(click->position)) return out;
    const PointPayload clickPoint = clampedNormalizedPoint(unclampedClick);
    out.clickEvent = ClickEventPayload{t, clickPoint};

    // Here the zoom is centred on the click and not on the pointer's present position, and any
    // front application will do; the editor state is passed along if there is one.
    if (input.zoomEnabled) {
        const AppInfo app = appInfoFromContext(zoomContext);
        ContextSnapshot snapshot;
        snapshot.timestamp = mediaTimeOf(input.frameTime);
        snapshot.cursorPosition = capturePixelPoint(clickPoint, input);
        snapshot.ideState = sources.ideRecentState(app.category);
        snapshot.frontmostApp = app;
        out.zoomSuggestions.push_back(zoomSuggestionFor(snapshot, t, input, sources));
    }
    return out;
}

}  // namespace vexelo
