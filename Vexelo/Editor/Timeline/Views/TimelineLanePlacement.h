#pragma once

// Lays a lane's view on the row of its track kind, drawn and dragged at the ruler's scale.

#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"

namespace vexelo {

template <class LaneView>
void placeScaledLaneView(TimelineTrackKind kind, TimelineCanvasView& canvas, LaneView* view) {
    canvas.setLaneWidget(kind, view,
                         [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
}

}  // namespace vexelo
