#pragma once

// The automatic zoom segments a recording gets when its package is resolved: planning inputs
// from the telemetry, candidates from the zoom planner, and the framing, timing and provenance
// of each segment. Pure functions of values.

#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Automation/Planning/ZoomPlanner.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

struct RecordingTelemetrySidecar;
struct AgentSessionEvent;

namespace SidecarResolver {

// Saved automatic zooms of an older version are out of date.
inline constexpr int automaticZoomGenerationVersion = 8;

// How a browser target of one kind is framed.
enum class BrowserTargetKind { selection, inputFocus, modal, page, element };

struct BrowserTargetFraming {
    double zoomFactor = 0;
    double widthPad = 0;
    double heightPad = 0;
    double marginFloor = 0;

    bool operator==(const BrowserTargetFraming&) const = default;
};

// The segments, ascending by start. `activityPoints` are the telemetry's points followed by
// those of the agent session; the prompts of `agentEvents` cut the planning windows. Browser
// events the user would not want shown (sensitive fields) keep any zoom off their time.
std::vector<TimelineZoomSegment> automaticZoomSegments(
    const RecordingTelemetrySidecar& sidecar,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<AgentSessionEvent>& agentEvents, double duration);

// One candidate as a segment: a new id, framed on its target or its activity.
TimelineZoomSegment automaticZoomSegment(const ZoomPlanner::Candidate& candidate,
                                         const RecordingTelemetrySidecar& sidecar, double duration);

BrowserTargetKind browserTargetKind(std::string_view source);
// The zoom factor and pads of a target of `source` whose region is width × height.
BrowserTargetFraming browserTargetFraming(std::string_view source, double width, double height);
double browserTargetZoomFactor(std::string_view source, double width, double height);

// A square region that shows the target with its margin, inside the frame.
TimelineNormalizedRect frameBrowserTarget(const ZoomPlanner::SemanticTarget& target);
// The square (centre and side) widened and moved so that `target` fits with margin `margin`.
TimelineNormalizedRect fitTargetInRegion(const TimelineNormalizedRect& square,
                                         const TimelineNormalizedRect& target, double margin);

// "dwell:X:Y:T" from a candidate's centre and start.
std::string dwellTargetKey(double centerX, double centerY, double start);

}  // namespace SidecarResolver

}  // namespace vexelo
