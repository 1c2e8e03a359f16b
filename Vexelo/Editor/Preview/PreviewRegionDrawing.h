#pragma once

// Drawing a redaction or text-replacement rectangle on the preview: the drag's points clamped
// into the displayed recording, the rectangle shown meanwhile, and on release the new item with
// its defaults, inserted through the store. Points in the screen frame, origin top-left.

#include <optional>

#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

class TimelineEditorStore;

struct PreviewRegionDrag {
    std::optional<CanvasPoint> start;
    std::optional<CanvasPoint> current;
};

CanvasPoint clampToCanvas(CanvasPoint point, CanvasSize canvas);

// A drag change: the start is kept from the first change on.
void updateRegionDrawing(PreviewRegionDrag& drag, CanvasPoint dragStart, CanvasPoint location,
                         CanvasSize canvas);

struct FinishedRegionDrag {
    CanvasPoint start;
    CanvasPoint end;
};
// A drag end: the points to commit; the drag is cleared whatever follows.
FinishedRegionDrag finishRegionDrawing(PreviewRegionDrag& drag, CanvasPoint dragStart,
                                       CanvasPoint location, CanvasSize canvas);

// The rectangle shown while dragging, at least 1 point in each direction; none until both
// points are set.
std::optional<CanvasRect> liveRegionRect(const PreviewRegionDrag& drag);

// The dragged rectangle normalised against the displayed recording; none under 12 × 8 points.
std::optional<TimelineNormalizedRect> drawnRegion(CanvasPoint start, CanvasPoint end,
                                                  CanvasSize video);

// A drawn redaction from t (timeline seconds) to the project's end (t itself beyond it).
TimelineRedactionDetection drawnRedaction(const Uuid& id, const TimelineNormalizedRect& region,
                                          double t, double projectDuration);
// A drawn text replacement of no length at t, until its analysis widens it.
TimelineTextReplacementOverlay drawnTextReplacement(const Uuid& id,
                                                    const TimelineNormalizedRect& region, double t);

struct DrawnRegionCommit {
    Uuid id;
    TimelineNormalizedRect region;
    double anchorTime = 0;
    bool isTextReplacement = false;
};

// Inserts the item the drag drew at timeline time t: a text replacement in the text-replacement
// mode, a redaction in any other. None when the rectangle is too small.
std::optional<DrawnRegionCommit> commitDrawnRegion(TimelineEditorStore& store,
                                                   TimelineInteractionMode mode, CanvasPoint start,
                                                   CanvasPoint end, CanvasSize video, double t);

}  // namespace vexelo
