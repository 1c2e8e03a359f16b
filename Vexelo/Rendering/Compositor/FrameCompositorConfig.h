#pragma once

// What one composed output frame shows, filled by the caller for every frame. Positions marked
// norm are fractions of the output frame with (0, 0) at its top-left corner; Px values are output
// pixels; colours are (r, g, b, a) in 0…1. Enumerations travel as the float codes of
// FrameCompositorCodes.h.

#include <array>
#include <optional>
#include <string>

#include "Vexelo/Model/RecordingVocabulary.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/States/Punch3DProjection.h"

namespace vexelo {

struct FrameCompositorConfig {
    using Float2 = std::array<float, 2>;
    using Float4 = std::array<float, 4>;

    CanvasRect zoomRegion{0, 0, 1, 1};         // norm of the source
    CanvasRect sourceContentRect{0, 0, 1, 1};  // norm; may reach outside 0…1 while zoomed
    float sourceCornerRadius = 0;
    float sourceShadowRadius = 0;
    float sourceShadowOpacity = 0;
    Float2 sourceShadowOffsetPx{};
    float backgroundMode = 0;
    float backgroundBlur = 0;
    Float4 backgroundStartColor{};
    Float4 backgroundEndColor{};
    float backgroundImageEnabled = 0;
    float backgroundAnimationPhase = 0;
    float backgroundGradientType = 0;
    Float2 backgroundGradientVector{};
    Float2 backgroundGradientRadialCenter{};
    float backgroundGradientRadialInverted = 0;
    float backgroundGradientStopCount = 0;
    Float4 backgroundGradientStop0{};
    Float4 backgroundGradientStop1{};
    Float4 backgroundGradientStop2{};
    Float4 backgroundGradientStop3{};
    Float4 backgroundGradientStop4{};
    Float4 backgroundGradientStopPositions{};
    float backgroundGradientStopPosition4 = 0;
    float proceduralWallpaperStyle = 0;
    float proceduralWallpaperSeed = 0;
    Float4 proceduralWallpaperColor0{};
    Float4 proceduralWallpaperColor1{};
    Float4 proceduralWallpaperColor2{};
    Float4 proceduralWallpaperColor3{};
    Float2 cursorPos{-1, -1};  // norm hot point; a negative coordinate hides the cursor
    Float2 cursorSizePx{};
    Float2 cursorHotSpotPx{};
    SyntheticCursorKind cursorKind = SyntheticCursorKind::arrow;
    float cursorRadius = 0;
    float cursorRingWidth = 0;
    Float4 cursorColor{};
    float clickProgress = 0;  // 1 at the click, running down to 0
    float clickMaxRadius = 0;
    // px, on a canvas whose origin is the output's bottom-left corner (y up), as
    // WebcamCompositeState::pipFrame gives it.
    std::optional<CanvasRect> webcamRect;
    float webcamOpacity = 0;
    std::string webcamShape = "roundedRect";
    float webcamCornerRadius = 0;
    bool webcamStrokeEnabled = false;
    float webcamStrokeWidth = 0;
    float webcamStrokeOpacity = 0;
    Float4 webcamStrokeColor{};
    bool webcamShadowEnabled = false;
    float webcamShadowRadius = 0;
    float webcamShadowOpacity = 0;
    Float2 webcamShadowOffsetPx{};
    Float4 webcamCrop{};  // left, top, right, bottom; fractions of the camera frame
    bool webcamAlphaShadowEnabled = false;
    float sharpenAmount = 0;
    bool annotationEnabled = false;
    // px of the overlay, origin at its top-left corner (y down): where the overlay renderer drew.
    // The overlay must be all zero outside it. Nothing: it may have drawn anywhere.
    std::optional<CanvasRect> overlayDrawnRect;
    std::optional<Punch3DProjection> punch3D;
    float transitionKind = 0;
    float transitionProgress = 0;
    float transitionEasedProgress = 0;
    float transitionDip = 0;
    float transitionDirection = 0;
    float transitionIntensity = 0;
    Float4 transitionColor{0, 0, 0, 1};
    float transitionSeed = 0;
    float transitionSourceBEnabled = 0;
    float transitionBlurRadiusPx = 0;
    float transitionBoundaryEdge = 0;

    FrameCompositorConfig();
    FrameCompositorConfig(const FrameCompositorConfig&);
    FrameCompositorConfig(FrameCompositorConfig&&) noexcept;
    FrameCompositorConfig& operator=(const FrameCompositorConfig&);
    FrameCompositorConfig& operator=(FrameCompositorConfig&&) noexcept;
    ~FrameCompositorConfig();
    bool operator==(const FrameCompositorConfig&) const;
};

}  // namespace vexelo
