#pragma once

// Clicks on small page elements become spotlight annotations: a short dimming of the frame
// around the clicked element, placed on the output canvas. Pure functions of values.

#include <optional>
#include <vector>

#include "Vexelo/Automation/Import/HighlightPlanner.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/TimelineAnnotation.h"

namespace vexelo {

struct RecordingTelemetrySidecar;
struct TimelineProject;
struct TimelineZoomSegment;

namespace SidecarResolver {

// Saved automatic spotlights of an older version are out of date.
inline constexpr int automaticSpotlightGenerationVersion = 6;

// The spotlights in ascending start order, kept off the automatic zoom segments.
std::vector<TimelineAnnotation> automaticSpotlights(
    const RecordingTelemetrySidecar& sidecar, const std::vector<TimelineZoomSegment>& zoomSegments,
    const TimelineProject& project, double duration);

// Only a click on a small, non-sensitive element with a tight region gives one.
std::optional<HighlightPlanner::Candidate> highlightCandidate(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame);

// The clicked element's own region in fractions of the captured frame; nothing for a sensitive
// event, a page-level click, a large element or an unplaceable viewport.
std::optional<TimelineNormalizedRect> tightBrowserTargetRect(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame);

// Nothing when the project's content frame or the spotlight is too small to draw.
std::optional<TimelineAnnotation> spotlightAnnotation(const HighlightPlanner::Selection& selection,
                                                      const TimelineProject& project);

// The dimming for a spotlight of width × height in fractions of the output canvas: smaller
// targets get a stronger dim and tighter corners.
SpotlightStyle spotlightStyle(double width, double height);

}  // namespace SidecarResolver

}  // namespace vexelo
