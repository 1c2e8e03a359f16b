#pragma once

// The timeline's lanes by kind: the lanes that are views of their own, laid into the canvas's
// viewport; the canvas paints every other lane from its layout. A segment lane (a SegmentLaneView)
// is one case here; its kinds are read from the placed view.

namespace vexelo {

class OverlaysLane;
class PrivacyLane;
class PunchLane;
class TimelineCanvasView;
struct EditorContext;

// The lanes' models, owned by the editor view; they outlive the lane views.
struct EditorLaneModels {
    OverlaysLane& overlays;
    // Present only with the store's analyses.
    PrivacyLane* privacy = nullptr;
    PunchLane* punch = nullptr;
};

// Gives `canvas` the view of each lane kind that has one.
void placeEditorLaneViews(TimelineCanvasView& canvas, EditorContext& context,
                          EditorLaneModels& models);

}  // namespace vexelo
