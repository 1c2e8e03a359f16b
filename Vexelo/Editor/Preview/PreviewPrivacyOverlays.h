#pragma once

// What the preview lays over the picture for privacy: the controls of each redaction active at
// the time (the picture itself is drawn with the redactions burnt in, as the export draws it),
// the outline of the selected redaction where a trusted sample puts it, and the outline of the
// selected text replacement, found at the preview time by the export's rules. Points inside the
// screen frame, origin at its top-left corner.

#include <optional>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRedaction.h"

namespace vexelo {

struct TimelineProject;

struct LiveRedactionRegion {
    Uuid id;
    CanvasRect rect;
    // Drawn by the user (deleted from the preview) rather than found by the scan (dismissed).
    bool isManual = false;
    bool operator==(const LiveRedactionRegion&) const = default;
};

// The redactions active at t while redaction is on, each in screen-frame points; none while it
// is off.
std::vector<LiveRedactionRegion> previewLiveRedactionRegions(const TimelineProject& project,
                                                             double t, CanvasSize screenFrame);

// The sample of the selected redaction the outline may trust at t: the last sample at or before
// t (the first when none is), kept when a tracked sample is near and confident enough or an
// anchor sample near or confident enough; none outside the redaction's range.
std::optional<TimelineRedactionSample> selectedRedactionTrackedSample(
    const TimelineProject& project, double t);

struct PreviewSelectionOutline {
    // Where the outline is framed (at least 22 × 18 points), anchored at the region's origin.
    CanvasRect frame;
    double cornerRadius = 0;
    // A switched-off redaction is filled faintly, so it still shows where it would be.
    bool filled = false;
    bool operator==(const PreviewSelectionOutline&) const = default;
};

std::optional<PreviewSelectionOutline> redactionSelectionOutline(const TimelineProject& project,
                                                                 double t, CanvasSize screenFrame);
// The selected text replacement when active at t; rounded when its radius is above half a point.
std::optional<PreviewSelectionOutline> textReplacementSelectionOutline(
    const TimelineProject& project, double t, CanvasSize screenFrame);

}  // namespace vexelo
