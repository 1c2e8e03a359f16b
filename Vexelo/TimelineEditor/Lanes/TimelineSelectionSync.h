#pragma once

// The multi-selection kept in step with the project after every applied operation, whether a
// selection item still names something, and the lookups from the per-kind selected ids to the
// selected items.

#include <optional>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Run by the store after the reducer, for every operation. A single-kind select replaces the
// multi-selection with the item its payload names; then every member that no longer exists is
// dropped. What it does never counts as a change of the project.
void syncTimelineSelection(TimelineProject& project, const TimelineEditOperation& operation);

// Whether the item names something the project holds. A redaction found by the on-screen scan
// never counts: only manual ones can be selected on the timeline. A gap exists while its lane
// still has a gap with the same bounds, within 0.0001 s.
bool selectionItemExists(const TimelineProject& project, const TimelineSelectionItem& item);

// The item the per-kind selected id names, or none.
std::optional<TimelineZoomSegment> selectedZoomSegment(const TimelineProject& project);
std::optional<TimelineClipTransition> selectedClipTransition(const TimelineProject& project);
std::optional<TimelinePunch3DSegment> selectedPunch3DSegment(const TimelineProject& project);
std::optional<TimelineAnnotation> selectedAnnotation(const TimelineProject& project);
std::optional<TimelineVisualAsset> selectedVisualAsset(const TimelineProject& project);
std::optional<TimelineWebcamLayoutSegment> selectedWebcamLayoutSegment(
    const TimelineProject& project);
// Whatever the detection's origin.
std::optional<TimelineRedactionDetection> selectedRedactionDetection(
    const TimelineProject& project);
std::optional<TimelineTextReplacementOverlay> selectedTextReplacementOverlay(
    const TimelineProject& project);
std::optional<TimelineCursorVisibilitySegment> selectedCursorVisibilitySegment(
    const TimelineProject& project);

// The first editor event whose selection signature is the selected one.
std::optional<IDERecordedEventPayload> selectedIDEEvent(const TimelineProject& project);

// The first subtitle segment with start <= time < end.
std::optional<TimelineSubtitleSegment> subtitleSegment(const TimelineProject& project, double time);

}  // namespace vexelo
