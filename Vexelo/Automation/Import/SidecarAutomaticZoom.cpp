/*
 * Turns planned zoom candidates into finished timeline zoom segments. automaticZoomSegments
 * gathers the browser targets and the cut times, hands them with the activity points to
 * ZoomPlanner::plan, drops each candidate whose range contains a sensitive browser event, and
 * builds one segment from each of the rest. A candidate with a semantic target is framed from that
 * target's rectangle; without one, the region comes from the activity, suggestions and editor
 * events inside its time range. The functions keep no state between calls, but each segment gets a
 * new random id.
 */
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Automation/Import/GeneratedTargetKey.h"
#include "Vexelo/Automation/Import/ImportTextMatching.h"
#include "Vexelo/Automation/Import/SidecarBrowserTargets.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"
#include "Vexelo/Model/TimelineSmartZoomHeuristics.h"

namespace vexelo::SidecarResolver {

namespace {

// Seconds around the chosen click. A candidate from 9.8 to 12 with its only click at 10 becomes
// 9.6 to 10.7. The 0.3 ramp is shorter than the 0.4 lead-in, so the camera is at rest by the time
// of the click.
constexpr double clickTimedLeadIn = 0.4;
constexpr double clickTimedHold = 0.7;
constexpr double clickTimedTransition = 0.3;

bool candidateHasSource(const ZoomPlanner::Candidate& candidate, std::string_view source) {
    return std::any_of(candidate.sources.begin(), candidate.sources.end(),
                       [&](const std::string& s) { return s == source; });
}

// Unlike the exact match of candidateHasSource, this finds "click" anywhere in a source name and
// in any letter case.
bool candidateHasClickSource(const ZoomPlanner::Candidate& candidate) {
    return std::any_of(
        candidate.sources.begin(), candidate.sources.end(),
        [](const std::string& s) { return asciiLowercased(s).find("click") != std::string::npos; });
}

// The times a sensitive field was in use; no automatic zoom may show them.
std::vector<double> sensitiveBrowserEventTimes(const RecordingTelemetrySidecar& sidecar) {
    // Uses the same test as browserEventRect, so a sensitive event both yields no target of its
    // own and blocks candidates built from other events around it.
    std::vector<double> times;
    if (!sidecar.browserEvents) return times;
    for (const auto& event : *sidecar.browserEvents)
        if (event.t && isSensitiveBrowserEvent(event)) times.push_back(*event.t);
    return times;
}

// Both ends of the range count as covered; an empty list of times covers nothing.
bool coversAnyTime(const ZoomPlanner::Candidate& candidate, const std::vector<double>& times) {
    return std::any_of(times.begin(), times.end(),
                       [&](double t) { return candidate.start <= t && t <= candidate.end; });
}

// Reduces the candidate to one signal, lets the heuristics pick a focus point and a zoom factor,
// and returns the window of side 1 / zoom around that focus, pushed back inside the frame.
TimelineNormalizedRect frameActivity(const ZoomPlanner::Candidate& candidate,
                                     const RecordingTelemetrySidecar& sidecar, bool typing) {
    const double start = candidate.start;
    const double end = candidate.end;
    TimelineSmartZoomHeuristics::ActivitySignal signal;
    signal.t = (start + end) / 2;
    signal.x = candidate.centerX;
    signal.y = candidate.centerY;
    signal.weight = candidate.score;
    signal.source = typing ? "auto.typing" : "auto.activity";
    const std::vector<TimelineSmartZoomHeuristics::ActivitySignal> signals{signal};

    std::vector<TimelineSmartZoomHeuristics::WeightedRegion> regions;
    // Only suggestions and editor events timed inside the candidate, ends included, may influence
    // the zoom factor.
    for (const auto& suggestion : sidecar.suggestedZoomEvents) {
        if (!(start <= suggestion.t && suggestion.t <= end)) continue;
        const RectPayload& r = suggestion.region;
        regions.push_back({{r.x, r.y, r.width, r.height}, suggestion.confidence});
    }
    std::vector<IDERecordedEventPayload> editorEvents;
    if (sidecar.ideEvents)
        for (const auto& event : *sidecar.ideEvents)
            if (start <= event.t && event.t <= end) editorEvents.push_back(event);

    const CanvasPoint focus = TimelineSmartZoomHeuristics::focusPoint(
        signals, std::clamp(candidate.centerX, 0.0, 1.0), std::clamp(candidate.centerY, 0.0, 1.0));
    double zoom = TimelineSmartZoomHeuristics::zoomFactor(signals, regions, editorEvents,
                                                          std::max(0.0, end - start));
    // A zoom that is not a number would make every coordinate below one.
    zoom = std::isfinite(zoom) ? std::clamp(zoom, 1.0, 4.0) : 1.0;

    double fx = focus.x;
    // Code reads from the left margin: keep the start of the lines in view.
    if (TimelineSmartZoomHeuristics::isCodeContext(signals, editorEvents)) {
        if (fx < 0.45)
            fx += 0.18 / zoom;
        else if (fx > 0.78)
            fx -= 0.1 / zoom;
    }
    // Zoom is at least 1 here, so side is at most 1 and the upper bound 1 - side stays at or above
    // 0; std::clamp is undefined when its bounds are reversed. With zoom 2 and focus.y 0.9, side
    // is 0.5 and the origin 0.65 is pulled back to 0.5.
    const double side = 1 / zoom;
    const double originX = std::clamp(fx - side / 2, 0.0, 1 - side);
    const double originY = std::clamp(focus.y - side / 2, 0.0, 1 - side);
    return clampNormalizedRegion(originX, originY, side, side, 0.08, 4);
}

}  // namespace

// Expects the names produced by browserTargetSource. Any other text, "browserElement" included, is
// framed as an element, so a new source name needs a line here to get its own framing.
BrowserTargetKind browserTargetKind(std::string_view source) {
    if (source == "browserSelection") return BrowserTargetKind::selection;
    if (source == "browserInputFocus") return BrowserTargetKind::inputFocus;
    if (source == "browserModal") return BrowserTargetKind::modal;
    if (source == "browserPage" || source == "browserRoute") return BrowserTargetKind::page;
    return BrowserTargetKind::element;
}

BrowserTargetFraming browserTargetFraming(std::string_view source, double width, double height) {
    switch (browserTargetKind(source)) {
        case BrowserTargetKind::selection:
            // A tall selection gets the lower factor, and so a wider view, to leave room for its
            // lines.
            return {height > 0.24 ? 1.75 : 2.0, 1.15, 1.45, 0.035};
        case BrowserTargetKind::inputFocus:
            return {2.1, 1.35, 1.65, 0.06};
        case BrowserTargetKind::modal:
            return {1.55, 1.15, 1.2, 0.045};
        case BrowserTargetKind::page:
            return {1.25, 1.15, 1.2, 0.045};
        case BrowserTargetKind::element:
            // A small element is zoomed less than a large one, which keeps more of its
            // surroundings in view.
            return {std::max(width, height) < 0.16 ? 1.45 : 1.65, 1.35, 1.65, 0.06};
    }
    // Each enumerator returns above; this line only gives the function a result for a value
    // outside the list.
    return {1.65, 1.35, 1.65, 0.06};
}

double browserTargetZoomFactor(std::string_view source, double width, double height) {
    return browserTargetFraming(source, width, height).zoomFactor;
}

TimelineNormalizedRect fitTargetInRegion(const TimelineNormalizedRect& square,
                                         const TimelineNormalizedRect& target, double margin) {
    // The side can grow but not shrink, up to the full frame. A square of side 0.25 around a
    // target 0.3 wide and 0.1 high with margin 0.05 grows to 0.4.
    const double side = std::min(
        1.0, std::max({square.width, target.width + 2 * margin, target.height + 2 * margin}));
    const double half = side / 2;
    // lowest and highest are the centres at which the target's far and near edges still keep their
    // margin. When the side is capped at 1 they can cross, so min and max are used instead of
    // std::clamp. The last clamp keeps the square in the frame, even at the cost of the margin
    // near an edge.
    auto fitAxis = [&](double centre, double origin, double size) {
        const double lowest = (origin + size + margin) - half;
        const double highest = (origin - margin) + half;
        return std::clamp(std::min(highest, std::max(centre, lowest)), half, 1 - half);
    };
    const double cx = fitAxis(square.x + square.width / 2, target.x, target.width);
    const double cy = fitAxis(square.y + square.height / 2, target.y, target.height);
    return {cx - half, cy - half, side, side};
}

TimelineNormalizedRect frameBrowserTarget(const ZoomPlanner::SemanticTarget& target) {
    const TimelineNormalizedRect& r = target.region;
    const BrowserTargetFraming framing = browserTargetFraming(target.source, r.width, r.height);
    // The largest need wins. An input 0.6 wide asks for 1.35 * 0.6 = 0.81, more than the 1 / 2.1 =
    // 0.476 of its zoom factor, so the view is widened to 0.81.
    const double length = std::max({1 / std::max(1.0, framing.zoomFactor),
                                    framing.widthPad * r.width, framing.heightPad * r.height});
    // The 0.25 floor would matter only for a zoom factor above 4; the factors in
    // browserTargetFraming stay below that.
    const double side = length > 1 ? 1 : (length < 0.25 ? 0.25 : length);
    const double margin =
        std::min(0.14, std::max(framing.marginFloor, 0.06 * std::min(length, 1.0)));
    const double originX = std::clamp(r.x + r.width / 2 - side / 2, 0.0, 1 - side);
    const double originY = std::clamp(r.y + r.height / 2 - side / 2, 0.0, 1 - side);
    const TimelineNormalizedRect square =
        clampNormalizedRegion(originX, originY, side, side, 0.08, 4);
    // The square so far is centred on the target without regard to the margin; this step widens or
    // moves it where the margin needs it.
    return fitTargetInRegion(square, r, margin);
}

// Built only from the centre and the start, so planning the same candidate again gives the same
// key although the segment id differs.
std::string dwellTargetKey(double centerX, double centerY, double start) {
    return "dwell:" + generatedTargetKeyNumber(centerX, generatedTargetKeyCoordinateScale) + ":" +
           generatedTargetKeyNumber(centerY, generatedTargetKeyCoordinateScale) + ":" +
           generatedTargetKeyNumber(start, generatedTargetKeyTimeScale);
}

TimelineZoomSegment automaticZoomSegment(const ZoomPlanner::Candidate& candidate,
                                         const RecordingTelemetrySidecar& sidecar,
                                         double duration) {
    const bool typing = candidateHasSource(candidate, "typing");
    double rangeStart = candidate.start;
    double rangeEnd = candidate.end;
    std::optional<double> transitionOverride;
    TimelineNormalizedRect region;

    if (candidate.semanticTarget) {
        region = frameBrowserTarget(*candidate.semanticTarget);
    } else {
        if (candidateHasClickSource(candidate) && !typing) {
            const double middle = (candidate.start + candidate.end) / 2;
            std::optional<double> nearest;
            // Picks the click closest to the middle of the candidate, whatever the order of the
            // list; a tie goes to the earlier one. For a range of 4 to 8 with clicks at 5 and 7,
            // the click at 5 wins. With no click in range the candidate keeps its own times.
            for (const auto& click : sidecar.clickEvents) {
                if (!(candidate.start <= click.t && click.t <= candidate.end)) continue;
                const double distance = std::fabs(click.t - middle);
                if (!nearest || distance < std::fabs(*nearest - middle) ||
                    (distance == std::fabs(*nearest - middle) && click.t < *nearest))
                    nearest = click.t;
            }
            if (nearest) {
                // Timed on the click: the camera arrives just before it and leaves soon after.
                rangeStart = std::min(candidate.start, *nearest - clickTimedLeadIn);
                // The end can only move in, while the start can only move out.
                rangeEnd = std::min(candidate.end, *nearest + clickTimedHold);
                transitionOverride = clickTimedTransition;
            }
        }
        // Framing looks at the candidate's whole range, not at the range shortened around the
        // click.
        region = frameActivity(candidate, sidecar, typing);
    }

    TimelineZoomSegment segment;
    segment.id = Uuid::random();
    // The lead-in can reach below zero: a click at 0.2 would start the segment at -0.2.
    segment.start = std::max(0.0, rangeStart);
    segment.end = std::min(rangeEnd, duration);
    if (candidate.semanticTarget)
        segment.source = "auto." + candidate.semanticTarget->source;
    else
        segment.source = typing ? "auto.typing" : "auto.activity";
    // The score sets the confidence between 0.6, reached up to a score of 1.25, and 0.95, reached
    // from a score of 10. A score of 5 gives 0.75.
    segment.confidence =
        static_cast<float>(std::min(0.95, std::max(0.6, 0.55 + 0.04 * candidate.score)));
    segment.region = region;
    segment.interpolation = TimelineInterpolation::easeInOut;
    segment.manualCenterX = std::nullopt;
    segment.manualCenterY = std::nullopt;
    segment.rampStyle = TimelineZoomRampStyle::holdInOut;
    segment.curve = TimelineZoomCurve::smooth;
    segment.transitionDurationOverride = transitionOverride;
    segment.textClarityEnabled = false;
    TimelineZoomGenerationProvenance provenance;
    provenance.kind = TimelineZoomGenerationKind::automatic;
    // Saved segments are judged out of date by this number, so a change to framing or timing needs
    // a higher one to replace them.
    provenance.version = automaticZoomGenerationVersion;
    provenance.intent = "dwell";
    provenance.targetKey =
        candidate.semanticTarget
            ? candidate.semanticTarget->targetKey
            : dwellTargetKey(candidate.centerX, candidate.centerY, candidate.start);
    provenance.isUserEdited = false;
    segment.generationProvenance = provenance;
    segment.cameraPath.clear();
    return segment;
}

std::vector<TimelineZoomSegment> automaticZoomSegments(
    const RecordingTelemetrySidecar& sidecar,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<AgentSessionEvent>& agentEvents, double duration) {
    const auto targets = browserSemanticTargets(sidecar.browserEvents, sidecar.captureScreenFrame);

    // Times are grouped by origin and not sorted before they go to the planner.
    std::vector<double> boundaries;
    for (const auto& context : sidecar.contextEvents) boundaries.push_back(context.t);
    if (sidecar.browserEvents) {
        for (const auto& event : *sidecar.browserEvents) {
            const auto kind = parseBrowserEventType(event.eventType);
            if (kind == BrowserEventKind::pageReady || kind == BrowserEventKind::routeChange)
                boundaries.push_back(event.t.value_or(0));
        }
    }
    for (const auto& event : agentEvents)
        if (event.kind == AgentSessionEventKind::prompt) boundaries.push_back(event.t);

    const auto sensitiveTimes = sensitiveBrowserEventTimes(sidecar);
    std::vector<TimelineZoomSegment> segments;
    for (const auto& candidate : ZoomPlanner::plan(activityPoints, targets, boundaries, duration)) {
        // The whole candidate is dropped, not trimmed: a sensitive input at 6 leaves no segment
        // for a candidate from 4 to 8.
        if (coversAnyTime(candidate, sensitiveTimes)) continue;
        segments.push_back(automaticZoomSegment(candidate, sidecar, duration));
    }
    return segments;
}

}  // namespace vexelo::SidecarResolver
