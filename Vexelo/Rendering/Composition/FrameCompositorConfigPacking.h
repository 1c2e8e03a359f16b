#pragma once

// How the exporter and the editor preview fill a FrameCompositorConfig from the composite states
// of an output time and the project's fixed settings, and the codes the float fields carry.

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

// The small conversions that packing is made of.

// Each component into 0…1: infinities go to their bound, NaN to 0.
FrameCompositorConfig::Float4 clampedColorUniform(double red, double green, double blue,
                                                  double alpha);
FrameCompositorConfig::Float4 clampedColorUniform(const TimelineRGBAColor& color);

// The gradient as the kernels read it: exactly five colours and positions, sorted by position,
// the last stop repeated into the unused slots; `count` 2…5.
struct GradientStopUniforms {
    std::array<FrameCompositorConfig::Float4, 5> colors{};
    std::array<float, 5> positions{};
    int count = 2;

    bool operator==(const GradientStopUniforms&) const = default;
};
// The stored stops (at most the first five), or the start and end colours at 0 and 1.
GradientStopUniforms gradientStopUniforms(const BackgroundCompositeState& background);

struct ProceduralWallpaperUniforms {
    std::array<FrameCompositorConfig::Float4, 4> colors{};
    float style = 0;
    float seed = 0;

    bool operator==(const ProceduralWallpaperUniforms&) const = default;
};
// The first four wallpaper colours, the last repeated (the start colour when there are none).
ProceduralWallpaperUniforms proceduralWallpaperUniforms(const BackgroundCompositeState& background);

// "circle" and "square" as they are; every other name draws a rounded rectangle.
std::string normalizedWebcamShape(std::string_view shape);
// Only a rounded rectangle has corners: at least 8, measured against a 200-pixel-wide picture
// and at most half the picture's width. Without a picture the unscaled radius.
float webcamCornerRadiusPx(std::string_view normalizedShape, const std::optional<CanvasRect>& pip,
                           double cornerRadius);
// The stroke and shadow lengths are fractions of the picture's width; 0 without a picture.
float webcamStrokeWidthPx(const std::optional<CanvasRect>& pip, const WebcamCompositeState& state);
float webcamShadowRadiusPx(const std::optional<CanvasRect>& pip, const WebcamCompositeState& state);
// A blur transition's radius in pixels at zoom magnification `scale`; 0 for every other kind.
float transitionBlurRadius(const std::optional<ClipTransitionState>& state, double scale);

// What is known of one output frame besides the project: its size and time, the composite states
// at that time and which frames go with the call.
struct OutputFrameCompositing {
    int outputWidth = 0;
    int outputHeight = 0;
    // The shorter side of the movie this frame stands for when it is drawn at another size (the
    // preview's frames), pixels; 0 for a frame of the movie's own size.
    double movieShorterSide = 0;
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

// What the pointer's lengths (its picture, ring and pulse) are multiplied by on a frame whose
// shorter side is `frameShorterSide`: max(1, shorter side ÷ 720) of the movie the frame stands
// for (`movieShorterSide`, 0 for the frame's own), times the frame's share of that movie, so the
// pointer covers the same part of every frame drawn of one movie.
double syntheticCursorLengthScale(double frameShorterSide, double movieShorterSide);

FrameCompositorConfig outputFrameCompositorConfig(const TimelineProject& project,
                                                  const OutputFrameCompositing& frame);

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
