#pragma once

// How the exporter and the editor preview fill a FrameCompositorConfig from the composite states
// of an output time and the project's fixed settings, and the codes the float fields carry.

#include <optional>

#include "Vexelo/Model/TimelineBackgroundSettings.h"
#include "Vexelo/Model/TimelineTrackClip.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Rendering/Compositor/FrameCompositorConfig.h"
#include "Vexelo/Rendering/States/BackgroundCompositeState.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"
#include "Vexelo/Rendering/States/CursorCompositeState.h"
#include "Vexelo/Rendering/States/Punch3DCompositeState.h"
#include "Vexelo/Rendering/States/ZoomCameraState.h"

namespace vexelo {

struct TimelineProject;

float backgroundModeCode(TimelineBackgroundMode mode);
float gradientTypeCode(TimelineGradientType type);
float proceduralWallpaperStyleCode(std::optional<TimelineProceduralWallpaperStyle> style);
float transitionKindCode(TimelineClipTransitionKind kind);
float transitionDirectionCode(TimelineClipTransitionDirection direction);
float boundaryEdgeCode(std::optional<TimelineBoundaryTransitionEdge> edge);
// The kinds that move whole frames: three renders and one blend.
bool isFullFrameTransitionKind(TimelineClipTransitionKind kind);

// What the exporter knows of one output frame besides the project.
struct ExportFrameCompositing {
    int outputWidth = 0;
    int outputHeight = 0;
    // Output time, seconds.
    double time = 0;
    // Width ÷ height of the screen recording.
    double sourceAspectRatio = 16.0 / 9.0;
    std::optional<ClipTransitionState> transition;
    ZoomCameraState zoomCamera;
    // `textClarityEnabled` of the active zoom segment.
    bool zoomTextClarityEnabled = false;
    BackgroundCompositeState background;
    Punch3DCompositeState punch3D;
    CursorCompositeState cursor;
    WebcamCompositeState webcam;
    // Which frames go with the call.
    bool hasWebcamFrame = false;
    bool hasBackgroundImage = false;
    bool hasOverlay = false;
    bool hasTransitionSourceB = false;
};

FrameCompositorConfig exportFrameCompositorConfig(const TimelineProject& project,
                                                  const ExportFrameCompositing& frame);

// The editor preview's transition still.
struct TransitionStillCompositing {
    CanvasRect sourceContentRect{0, 0, 1, 1};
    double sourceCornerRadius = 0;
    BackgroundCompositeState background;
    std::optional<ClipTransitionState> transition;
    // Output time, seconds; seeds the picture when no transition is given.
    double time = 0;
    bool hasTransitionSourceB = false;
};

FrameCompositorConfig transitionStillCompositorConfig(const TransitionStillCompositing& still);

// The three frames of a whole-frame transition. The plain frame: no shadow, pointer, webcam,
// overlay or tilt, transition kind −1 (direction kept).
FrameCompositorConfig plainTransitionFrameConfig(const FrameCompositorConfig& config);
// The outgoing and incoming frames: the full config with the transition switched off
// (direction, colour and seed kept).
FrameCompositorConfig transitionSidesFrameConfig(const FrameCompositorConfig& config);

}  // namespace vexelo
