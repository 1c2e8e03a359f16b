#pragma once

// Browser events as regions of the captured frame: the semantic targets the automatic zoom may
// frame, the browser activity points, and the rectangles the automatic spotlights start from.
// Sensitive fields never yield a region. Pure functions of values.

#include <optional>
#include <string_view>
#include <vector>

#include "Vexelo/Automation/Planning/ZoomPlanner.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo::SidecarResolver {

// One semantic target per event that yields one, in event order; absent events mean none.
std::vector<ZoomPlanner::SemanticTarget> browserSemanticTargets(
    const std::optional<std::vector<BrowserRecordedEventPayload>>& events,
    const std::optional<RectPayload>& captureFrame);

// Nothing for a "scrollStop" or an event without a region.
std::optional<ZoomPlanner::SemanticTarget> browserSemanticTarget(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame);

// The activity point of one event: at the centre of its region, from 0.75 s on; a new id.
std::optional<TimelineActivityPoint> browserActivityPoint(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame);

// The region of the captured frame the event is about, in fractions of the frame.
std::optional<TimelineNormalizedRect> browserEventRect(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame);

// Sensitive privacy flags on any event; a focus or input in a field whose type or label reads
// like a secret or personal data; a click into a field whose type or label reads like a
// password.
bool isSensitiveBrowserEvent(const BrowserRecordedEventPayload& event);

// Whether the element is better framed by the block around it than by itself.
bool prefersContextBounds(const std::optional<BrowserElementSnapshotPayload>& element);

// A click on the page itself rather than on one of its elements.
bool isPageLevelClick(const BrowserRecordedEventPayload& event, double width, double height);

// A rectangle in fractions of the viewport mapped into fractions of the captured frame;
// nothing without the viewport's placement or when less than a quarter of it was captured.
std::optional<TimelineNormalizedRect> mapViewportRect(
    const std::optional<BrowserViewportPayload>& viewport,
    const std::optional<RectPayload>& captureFrame, const RectPayload& rect);

// Targets too small to deserve a zoom of their own: a one-line selection, a small button or
// link, a tiny element.
bool isSmallBrowserTarget(const BrowserRecordedEventPayload& event, double width, double height);

// The semantic-target source of an event type; nothing for "scrollStop".
std::optional<std::string_view> browserTargetSource(std::string_view eventType);
// The activity-point source of an event type ("browserScroll" for "scrollStop").
std::string_view browserActivitySource(std::string_view eventType);

// `interactionWeight` (0.65 when absent) clamped to 0.05…1.
double browserInteractionWeight(const BrowserRecordedEventPayload& event);

}  // namespace vexelo::SidecarResolver
