#pragma once

// The timeline's lanes by kind: the lanes that are views of their own, laid into the canvas's
// viewport; the canvas paints every other lane from its layout.

namespace vexelo {

class OverlaysLane;
class PrivacyLane;
class TimelineCanvasView;
class TimelineEditorStore;

// The lanes' models, owned by the editor view; they outlive the lane views.
struct EditorLaneModels {
    OverlaysLane& overlays;
    // Present only with the store's analyses.
    PrivacyLane* privacy = nullptr;
};

// Gives `canvas` the view of each lane kind that has one.
void placeEditorLaneViews(TimelineCanvasView& canvas, TimelineEditorStore& store,
                          EditorLaneModels& models);

}  // namespace vexelo
