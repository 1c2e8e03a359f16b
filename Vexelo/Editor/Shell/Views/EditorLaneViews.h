#pragma once

// The timeline's lanes by kind: the lanes that are views of their own, laid into the canvas's
// viewport; the canvas paints every other lane from its layout. A segment lane (a SegmentLaneView)
// is one case here; its kinds are read from the placed view.

namespace vexelo {

class CursorVisibilityLane;
class OverlaysLane;
class PrivacyLane;
class SubtitleLane;
class PunchLane;
class TimelineCanvasView;
class WebcamLayoutLane;
class ZoomLane;
struct EditorContext;

// The lanes' models, owned by the editor view; they outlive the lane views.
struct EditorLaneModels {
    OverlaysLane& overlays;
    // Present only with the store's analyses.
    PrivacyLane* privacy = nullptr;
    CursorVisibilityLane* cursorVisibility = nullptr;
    SubtitleLane* subtitles = nullptr;
    WebcamLayoutLane* webcamLayout = nullptr;
    ZoomLane* zoom = nullptr;
    PunchLane* punch = nullptr;
};

// Gives `canvas` the view of each lane kind that has one.
void placeEditorLaneViews(TimelineCanvasView& canvas, EditorContext& context,
                          EditorLaneModels& models);

}  // namespace vexelo
