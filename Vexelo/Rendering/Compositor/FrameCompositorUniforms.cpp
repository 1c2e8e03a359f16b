/*
 * Turns a FrameCompositorConfig into the uniform block that a kernel pass reads, with one function
 * for each pass. Values with a fixed range are clamped on the way, while codes, colours and
 * positions mostly go through as given. A feature that needs a frame is switched on only when the
 * config asks for it and the frame is bound. Both functions start from a default block and share
 * fillTransition, so a field that neither sets keeps its default.
 */
#include "Vexelo/Rendering/Compositor/FrameCompositorUniforms.h"

#include <algorithm>
#include <cstring>

#include "Vexelo/Rendering/Compositor/FrameCompositorConfig.h"

namespace vexelo {

namespace {

// Limits a fraction: 1.7 becomes 1 and -0.2 becomes 0.
float uniformClamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}
float uniformMax0(double v) {
    return static_cast<float>(std::max(v, 0.0));
}
float uniformFlag(bool v) {
    return v ? 1.0f : 0.0f;
}

// The match is exact and case-sensitive. "roundedRect", the config's default, and any unknown name
// give 0.
float webcamShapeCode(const std::string& shape) {
    if (shape == "circle") return 1;
    if (shape == "square") return 2;
    return 0;
}

// The transition fields are sent alike by both kernels.
void fillTransition(FrameCompositorUniforms& u, const FrameCompositorConfig& c) {
    // Kind, direction, seed and boundary edge are not fractions and stay unclamped. The plain
    // frame of a whole-frame transition relies on this, as its kind is -1.
    u.transitionKind = c.transitionKind;
    u.transitionProgress = uniformClamp01(c.transitionProgress);
    u.transitionEasedProgress = uniformClamp01(c.transitionEasedProgress);
    u.transitionDip = uniformClamp01(c.transitionDip);
    u.transitionDirection = c.transitionDirection;
    u.transitionIntensity = uniformClamp01(c.transitionIntensity);
    u.transitionColor = c.transitionColor;
    u.transitionSeed = c.transitionSeed;
    u.transitionBoundaryEdge = c.transitionBoundaryEdge;
}

}  // namespace

std::array<std::uint8_t, FrameCompositorUniforms::byteCount> FrameCompositorUniforms::bytes()
    const {
    std::array<std::uint8_t, byteCount> out{};
    // Copies the object's raw memory, so the order and size of the fields are the byte format.
    // Reordering or inserting a field changes what a reader of these bytes sees.
    std::memcpy(out.data(), this, byteCount);
    return out;
}

FrameCompositorUniforms makeRenderUniforms(const FrameCompositorConfig& c, int outputWidth,
                                           int outputHeight, FrameCompositorBoundTextures bound) {
    FrameCompositorUniforms u;
    // The lower limit keeps the region from collapsing to nothing: a width of 0 becomes 0.01, and
    // 1.5 becomes 1.
    auto regionSide = [](double v) { return static_cast<float>(std::clamp(v, 0.01, 1.0)); };
    u.zoomRegion = {uniformClamp01(c.zoomRegion.x), uniformClamp01(c.zoomRegion.y),
                    regionSide(c.zoomRegion.width), regionSide(c.zoomRegion.height)};
    u.outputSize = {static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
    u.cursorPos = c.cursorPos;
    u.cursorSizePx = c.cursorSizePx;
    u.cursorHotSpotPx = c.cursorHotSpotPx;
    u.cursorRadius = c.cursorRadius;
    u.cursorRingWidth = c.cursorRingWidth;
    u.cursorColor = c.cursorColor;
    u.clickProgress = c.clickProgress;
    u.clickMaxRadius = c.clickMaxRadius;
    u.sharpenAmount = uniformMax0(c.sharpenAmount);
    // There is no upper limit here, because zoomed content may be larger than the output. A
    // rectangle at x -0.75 with width 2.5 passes unchanged, while a zero or negative side becomes
    // 0.01.
    auto contentSide = [](double v) { return static_cast<float>(std::max(v, 0.01)); };
    u.sourceContentRect = {
        static_cast<float>(c.sourceContentRect.x), static_cast<float>(c.sourceContentRect.y),
        contentSide(c.sourceContentRect.width), contentSide(c.sourceContentRect.height)};
    u.sourceCornerRadius = uniformMax0(c.sourceCornerRadius);
    u.sourceShadowRadius = uniformMax0(c.sourceShadowRadius);
    u.sourceShadowOpacity = uniformClamp01(c.sourceShadowOpacity);
    u.sourceShadowOffsetPx = c.sourceShadowOffsetPx;
    u.backgroundMode = c.backgroundMode;
    u.backgroundBlur = uniformClamp01(c.backgroundBlur);
    u.backgroundStartColor = c.backgroundStartColor;
    u.backgroundEndColor = c.backgroundEndColor;
    u.backgroundImageEnabled = c.backgroundImageEnabled;
    // Without a rectangle the field keeps its default, and webcamEnabled below is then 0.
    if (c.webcamRect) {
        u.webcamRect = {static_cast<float>(c.webcamRect->x), static_cast<float>(c.webcamRect->y),
                        static_cast<float>(c.webcamRect->width),
                        static_cast<float>(c.webcamRect->height)};
    }
    // Both coordinates must be at least 0, so (0, 0) shows the pointer and the config's default
    // (-1, -1) hides it. The position itself is sent either way.
    u.cursorVisible = uniformFlag(c.cursorPos[0] >= 0 && c.cursorPos[1] >= 0 && bound.cursor);
    u.webcamOpacity = uniformClamp01(c.webcamOpacity);
    // Needs a rectangle, a bound frame and an opacity above 0.001; anything fainter counts as no
    // webcam.
    u.webcamEnabled =
        uniformFlag(c.webcamRect.has_value() && bound.webcam && c.webcamOpacity > 0.001f);
    u.webcamShape = webcamShapeCode(c.webcamShape);
    // Four unrelated values share one vector, so their order matters: corner radius, stroke flag,
    // shadow flag, stroke width.
    u.webcamParams = {uniformMax0(c.webcamCornerRadius), uniformFlag(c.webcamStrokeEnabled),
                      uniformFlag(c.webcamShadowEnabled), uniformMax0(c.webcamStrokeWidth)};
    u.webcamShadowRadius = uniformMax0(c.webcamShadowRadius);
    u.webcamShadowOpacity = uniformClamp01(c.webcamShadowOpacity);
    // The alpha slot carries webcamStrokeOpacity; the alpha of webcamStrokeColor itself is not
    // used.
    u.webcamStrokeColor = {
        uniformClamp01(c.webcamStrokeColor[0]), uniformClamp01(c.webcamStrokeColor[1]),
        uniformClamp01(c.webcamStrokeColor[2]), uniformClamp01(c.webcamStrokeOpacity)};
    u.webcamShadowOffsetPx = c.webcamShadowOffsetPx;
    u.webcamCrop = c.webcamCrop;
    u.webcamAlphaShadowEnabled = uniformFlag(c.webcamAlphaShadowEnabled);
    u.overlayEnabled = uniformFlag(c.annotationEnabled && bound.overlay);
    // Without a projection, the enable flag, matrix rows and corners all keep their defaults.
    if (c.punch3D) {
        const Punch3DProjection& p = *c.punch3D;
        u.punch3DEnabled = 1;
        u.punchInvHomographyRow0 = p.invHomographyRow0;
        u.punchInvHomographyRow1 = p.invHomographyRow1;
        u.punchInvHomographyRow2 = p.invHomographyRow2;
        // Read by position: TL, TR, BL, BR, which goes row by row and not round the outline, then
        // the source corners in the same order.
        u.punchCorners = {p.cornerTL,    p.cornerTR,    p.cornerBL,    p.cornerBR,
                          p.srcCornerTL, p.srcCornerTR, p.srcCornerBL, p.srcCornerBR};
        u.punchBackFaceDim = p.backFaceDim;
    }
    u.backgroundAnimationPhase = uniformClamp01(c.backgroundAnimationPhase);
    u.backgroundGradientType = c.backgroundGradientType;
    u.backgroundGradientVector = c.backgroundGradientVector;
    u.backgroundGradientRadialCenter = c.backgroundGradientRadialCenter;
    u.backgroundGradientRadialInverted = c.backgroundGradientRadialInverted;
    u.backgroundGradientStopCount = c.backgroundGradientStopCount;
    u.backgroundGradientStops = {c.backgroundGradientStop0, c.backgroundGradientStop1,
                                 c.backgroundGradientStop2, c.backgroundGradientStop3,
                                 c.backgroundGradientStop4};
    // The vector holds the positions of stops 0 to 3; the fifth has a field of its own.
    u.backgroundGradientStopPositions = c.backgroundGradientStopPositions;
    u.backgroundGradientStopPosition4 = c.backgroundGradientStopPosition4;
    u.proceduralWallpaperStyle = c.proceduralWallpaperStyle;
    u.proceduralWallpaperSeed = c.proceduralWallpaperSeed;
    u.proceduralWallpaperColors = {c.proceduralWallpaperColor0, c.proceduralWallpaperColor1,
                                   c.proceduralWallpaperColor2, c.proceduralWallpaperColor3};
    fillTransition(u, c);
    // Forced to 0 when no second frame was given, whatever the config says. renderSource may have
    // put the source itself into that slot, and the transition must not take it for another side.
    u.transitionSourceBEnabled = bound.transitionSourceB ? c.transitionSourceBEnabled : 0.0f;
    u.transitionBlurRadiusPx = uniformMax0(c.transitionBlurRadiusPx);
    return u;
}

FrameCompositorUniforms makeFullFrameTransitionUniforms(const FrameCompositorConfig& c,
                                                        int outputWidth, int outputHeight) {
    // Only the fields set below differ from the defaults; webcam, background and overlay settings
    // in the config are not passed on to this pass.
    FrameCompositorUniforms u;
    u.zoomRegion = {0, 0, 1, 1};
    u.outputSize = {static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
    // Negative coordinates mean no pointer.
    u.cursorPos = {-1, -1};
    // The standardised rectangle: a negative size moves the origin.
    const CanvasRect& r = c.sourceContentRect;
    // With x 0.8 and width -0.3, the origin becomes 0.5 and the width 0.3. Unlike
    // makeRenderUniforms, this applies no minimum side, so a zero width stays zero.
    u.sourceContentRect = {static_cast<float>(std::min(r.x, r.x + r.width)),
                           static_cast<float>(std::min(r.y, r.y + r.height)),
                           static_cast<float>(std::abs(r.width)),
                           static_cast<float>(std::abs(r.height))};
    u.sourceCornerRadius = c.sourceCornerRadius;
    fillTransition(u, c);
    // Set without a bound flag, because renderFullFrameTransition refuses to run unless every
    // picture is present.
    u.transitionSourceBEnabled = 1;
    return u;
}

}  // namespace vexelo
