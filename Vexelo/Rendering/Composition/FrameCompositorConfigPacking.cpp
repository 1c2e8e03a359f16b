/*
 * Turns the composite states of one output time into the flat block of codes, colours, lengths and
 * rectangles that the compositor takes. outputFrameCompositorConfig fills a whole frame and places
 * the content first, because the corner radius, pointer position, tilt and blur radius all derive
 * from that rectangle; transitionStillCompositorConfig starts from a rectangle its caller
 * supplies. Both go through packBackground and packTransition, so gradients, wallpapers and
 * transition codes come out alike on either path. plainTransitionFrameConfig and
 * transitionSidesFrameConfig then derive altered copies of a finished config for whole-frame
 * transitions.
 */
#include "Vexelo/Rendering/Composition/FrameCompositorConfigPacking.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/States/Punch3DProjection.h"

namespace vexelo {

namespace {

// Infinities go to their bound, NaN to 0.
double packingClamp01(double v) {
    return clampedNaNTo(v, 0.0, 1.0, 0.0);
}

FrameCompositorConfig::Float4 clampedColor(const TimelineRGBAColor& c) {
    return clampedColorUniform(c);
}

void packBackground(FrameCompositorConfig& c, const BackgroundCompositeState& b) {
    c.backgroundMode = backgroundModeCode(b.mode);
    c.backgroundBlur = static_cast<float>(packingClamp01(b.blur));
    c.backgroundStartColor = clampedColor(b.startColor);
    c.backgroundEndColor = clampedColor(b.endColor);
    c.backgroundAnimationPhase = static_cast<float>(packingClamp01(b.animationPhase));
    c.backgroundGradientType = gradientTypeCode(b.gradientType);
    // fmod keeps the sign of its input, so a negative angle is lifted by one turn: -450 becomes
    // -90, then 270. NaN and infinities count as 0, since fmod of an infinity would put NaN into
    // the vector.
    double angle = std::isfinite(b.gradientAngle) ? std::fmod(b.gradientAngle, 360.0) : 0.0;
    if (angle < 0) angle += 360;
    // The quarter turn makes 0 degrees the vector (0, -1), 90 degrees (1, 0) and 180 degrees (0,
    // 1).
    const double radians = (angle - 90) * std::numbers::pi / 180;
    c.backgroundGradientVector = {static_cast<float>(std::cos(radians)),
                                  static_cast<float>(std::sin(radians))};
    c.backgroundGradientRadialCenter = {
        static_cast<float>(packingClamp01(b.gradientRadialCenterX)),
        static_cast<float>(packingClamp01(b.gradientRadialCenterY))};
    c.backgroundGradientRadialInverted = b.gradientRadialInverted ? 1.0f : 0.0f;

    const GradientStopUniforms stops = gradientStopUniforms(b);
    c.backgroundGradientStopCount = static_cast<float>(stops.count);
    c.backgroundGradientStop0 = stops.colors[0];
    c.backgroundGradientStop1 = stops.colors[1];
    c.backgroundGradientStop2 = stops.colors[2];
    c.backgroundGradientStop3 = stops.colors[3];
    c.backgroundGradientStop4 = stops.colors[4];
    // Four positions share one Float4 and the fifth has a field of its own. Each must keep the
    // index of its colour above, or colours and positions no longer pair up.
    c.backgroundGradientStopPositions = {stops.positions[0], stops.positions[1], stops.positions[2],
                                         stops.positions[3]};
    c.backgroundGradientStopPosition4 = stops.positions[4];

    const ProceduralWallpaperUniforms wallpaper = proceduralWallpaperUniforms(b);
    c.proceduralWallpaperStyle = wallpaper.style;
    c.proceduralWallpaperSeed = wallpaper.seed;
    c.proceduralWallpaperColor0 = wallpaper.colors[0];
    c.proceduralWallpaperColor1 = wallpaper.colors[1];
    c.proceduralWallpaperColor2 = wallpaper.colors[2];
    c.proceduralWallpaperColor3 = wallpaper.colors[3];
}

// The transition fields both callers fill alike; the blur radius is the caller's.
void packTransition(FrameCompositorConfig& c, const std::optional<ClipTransitionState>& state,
                    double time, bool hasSourceB) {
    // Only the colour and the seed are written here, so the other transition fields keep the
    // config's defaults and hasSourceB is ignored. The seed steps 30 times a second: 2.05 s gives
    // floor(61.5) = 61.
    if (!state) {
        c.transitionColor = {0, 0, 0, 1};
        c.transitionSeed = static_cast<float>(std::floor(time * 30));
        return;
    }
    const TimelineClipTransition& t = state->transition;
    c.transitionKind = transitionKindCode(t.kind);
    c.transitionDirection = transitionDirectionCode(t.direction);
    c.transitionProgress = static_cast<float>(state->progress);
    c.transitionEasedProgress = static_cast<float>(state->easedProgress);
    c.transitionDip = static_cast<float>(state->dip);
    c.transitionIntensity = static_cast<float>(t.intensity);
    c.transitionColor = clampedColor(t.color);
    // Taken from the seam and not from the frame's time, so frames with the same seam time share
    // one seed; a seam at 5 s gives 150.
    c.transitionSeed = static_cast<float>(std::floor(state->seamTime * 30));
    c.transitionBoundaryEdge = boundaryEdgeCode(state->boundaryEdge);
    c.transitionSourceBEnabled = hasSourceB ? 1.0f : 0.0f;
}

}  // namespace

FrameCompositorConfig::Float4 clampedColorUniform(double red, double green, double blue,
                                                  double alpha) {
    return {static_cast<float>(packingClamp01(red)), static_cast<float>(packingClamp01(green)),
            static_cast<float>(packingClamp01(blue)), static_cast<float>(packingClamp01(alpha))};
}

FrameCompositorConfig::Float4 clampedColorUniform(const TimelineRGBAColor& color) {
    return clampedColorUniform(color.r, color.g, color.b, color.a);
}

GradientStopUniforms gradientStopUniforms(const BackgroundCompositeState& b) {
    // Keeps a colour and its position together while the stops are sorted.
    struct PackedStop {
        FrameCompositorConfig::Float4 color;
        float position;
    };
    std::vector<PackedStop> stops;
    // Both branches leave at least one stop, which the padding loop relies on: stops.size() - 1
    // would wrap around on an empty list.
    if (b.gradientStops.empty()) {
        stops = {{clampedColor(b.startColor), 0}, {clampedColor(b.endColor), 1}};
    } else {
        // The cut to five comes before the sort, so the stored order decides which stops survive,
        // even if a sixth has a smaller position.
        for (std::size_t i = 0; i < b.gradientStops.size() && i < 5; ++i) {
            stops.push_back({clampedColor(b.gradientStops[i].color),
                             static_cast<float>(packingClamp01(b.gradientStops[i].position))});
        }
    }
    // Positions are already clamped, so no NaN can upset the ordering the sort needs. Being
    // stable, it keeps two stops at the same position in their stored order, and so the side on
    // which each colour lies.
    std::stable_sort(stops.begin(), stops.end(), [](const PackedStop& x, const PackedStop& y) {
        return x.position < y.position;
    });
    GradientStopUniforms u;
    // A single stored stop still counts as 2, because the loop below copies it into the second
    // slot as well. Stops at 0, 0.4 and 1 give a count of 3 and the positions 0, 0.4, 1, 1, 1.
    u.count = static_cast<int>(std::max<std::size_t>(2, stops.size()));
    for (std::size_t i = 0; i < 5; ++i) {
        const PackedStop& stop = stops[std::min(i, stops.size() - 1)];
        u.colors[i] = stop.color;
        u.positions[i] = stop.position;
    }
    return u;
}

ProceduralWallpaperUniforms proceduralWallpaperUniforms(const BackgroundCompositeState& b) {
    ProceduralWallpaperUniforms u;
    for (std::size_t i = 0; i < 4; ++i) {
        // The empty test has to come first, since size() - 1 would wrap around. Two colours A and
        // B fill the slots as A, B, B, B.
        u.colors[i] = b.proceduralWallpaperColors.empty()
                          ? clampedColor(b.startColor)
                          : clampedColor(b.proceduralWallpaperColors[std::min(
                                i, b.proceduralWallpaperColors.size() - 1)]);
    }
    u.style = proceduralWallpaperStyleCode(b.proceduralWallpaperStyle);
    u.seed = static_cast<float>(b.proceduralWallpaperSeed);
    return u;
}

std::string normalizedWebcamShape(std::string_view shape) {
    // The match is exact, case included: "Circle" becomes "roundedRect".
    if (shape == "circle" || shape == "square") return std::string(shape);
    return "roundedRect";
}

float webcamCornerRadiusPx(std::string_view normalizedShape, const std::optional<CanvasRect>& pip,
                           double cornerRadius) {
    // Expects a name from normalizedWebcamShape; a raw unknown name would get 0 here although it
    // stands for a rounded rectangle.
    if (normalizedShape != "roundedRect") return 0;
    // With the constant as first argument, std::max also turns a NaN radius into 8.
    const double r = std::max(8.0, cornerRadius);
    // Written as a negation so that a NaN width leaves here too; std::clamp below needs an upper
    // bound that is not under 0.
    if (!pip || !(pip->width > 0)) return static_cast<float>(r);
    // A radius of 20 on a picture 300 wide gives 30. Radius and cap both grow with the width, so
    // the cap takes hold for radii above 100: 150 would give 225 and is held at 150.
    return static_cast<float>(std::clamp(r * pip->width / 200, 0.0, pip->width / 2));
}

namespace {

// A fraction of the picture's width, 0 unless the product is above 0 (NaN included).
float webcamLengthPx(const std::optional<CanvasRect>& pip, double fraction) {
    if (!pip) return 0;
    const double length = pip->width * fraction;
    return length > 0 ? static_cast<float>(length) : 0.0f;
}

}  // namespace

// A strokeWidth of 0.02 on a picture 300 pixels wide gives 6 pixels.
float webcamStrokeWidthPx(const std::optional<CanvasRect>& pip, const WebcamCompositeState& state) {
    return webcamLengthPx(pip, state.strokeWidth);
}

float webcamShadowRadiusPx(const std::optional<CanvasRect>& pip,
                           const WebcamCompositeState& state) {
    return webcamLengthPx(pip, state.shadowRadius);
}

float transitionBlurRadius(const std::optional<ClipTransitionState>& state, double scale) {
    if (!state || state->transition.kind != TimelineClipTransitionKind::blur) return 0;
    // Each factor is floored by itself, because two negative ones would multiply to a positive
    // radius. A dip of 1 and an intensity of 0.5 give 9 at scale 1 and 18 at scale 2.
    return static_cast<float>(std::max(0.0, state->dip) *
                              std::max(0.0, state->transition.intensity) * 18 * scale);
}

float backgroundModeCode(TimelineBackgroundMode mode) {
    switch (mode) {
        case TimelineBackgroundMode::color:
            return 0;
        case TimelineBackgroundMode::gradient:
            return 1;
        // Both modes share one code, so the mode field alone does not tell them apart; the image
        // flag and the wallpaper style travel in fields of their own.
        case TimelineBackgroundMode::wallpaper:
        case TimelineBackgroundMode::image:
            return 2;
        case TimelineBackgroundMode::animatedGradient:
            return 3;
    }
    return 0;
}

float gradientTypeCode(TimelineGradientType type) {
    return type == TimelineGradientType::radial ? 1.0f : 0.0f;
}

float proceduralWallpaperStyleCode(std::optional<TimelineProceduralWallpaperStyle> style) {
    // 0 means no style, which is why the styles count from 1.
    if (!style) return 0;
    switch (*style) {
        case TimelineProceduralWallpaperStyle::softMeshField:
            return 1;
        case TimelineProceduralWallpaperStyle::organicBlobs:
            return 2;
        case TimelineProceduralWallpaperStyle::foldedPlanes:
            return 3;
        case TimelineProceduralWallpaperStyle::wavyBands:
            return 4;
        case TimelineProceduralWallpaperStyle::roundedShapes:
            return 5;
        case TimelineProceduralWallpaperStyle::liquidRipple:
            return 6;
    }
    return 0;
}

// The kinds count from 1 because two other values are taken: transitionSidesFrameConfig writes 0
// for a transition switched off and plainTransitionFrameConfig writes -1. A new kind needs a code
// that differs from both.
float transitionKindCode(TimelineClipTransitionKind kind) {
    switch (kind) {
        case TimelineClipTransitionKind::dissolve:
            return 1;
        case TimelineClipTransitionKind::dipColor:
            return 2;
        case TimelineClipTransitionKind::slide:
            return 3;
        case TimelineClipTransitionKind::zoom:
            return 4;
        case TimelineClipTransitionKind::blur:
            return 5;
        case TimelineClipTransitionKind::flip:
            return 6;
        case TimelineClipTransitionKind::pixelate:
            return 7;
        case TimelineClipTransitionKind::wipe:
            return 8;
        case TimelineClipTransitionKind::whipPan:
            return 9;
        case TimelineClipTransitionKind::filmBurn:
            return 10;
        case TimelineClipTransitionKind::zoomWhoosh:
            return 11;
        case TimelineClipTransitionKind::warp:
            return 12;
    }
    return 0;
}

// Here 0 is a real direction, left, and also the fallback, so the code cannot express a missing
// direction.
float transitionDirectionCode(TimelineClipTransitionDirection direction) {
    switch (direction) {
        case TimelineClipTransitionDirection::left:
            return 0;
        case TimelineClipTransitionDirection::right:
            return 1;
        case TimelineClipTransitionDirection::up:
            return 2;
        case TimelineClipTransitionDirection::down:
            return 3;
    }
    return 0;
}

// 0 means that the transition has no boundary edge; an edge other than intro becomes 2.
float boundaryEdgeCode(std::optional<TimelineBoundaryTransitionEdge> edge) {
    if (!edge) return 0;
    return *edge == TimelineBoundaryTransitionEdge::intro ? 1.0f : 2.0f;
}

bool isFullFrameTransitionKind(TimelineClipTransitionKind kind) {
    return kind == TimelineClipTransitionKind::flip ||
           kind == TimelineClipTransitionKind::whipPan ||
           kind == TimelineClipTransitionKind::zoomWhoosh ||
           kind == TimelineClipTransitionKind::warp;
}

// A 1440 frame of its own movie gives 2. A 720 preview of that movie gives 2 * 720 / 1440 = 1, so
// the pointer takes the same share of both. Movies below 720 are not scaled down for their size: a
// 360 frame of its own gives 1.
double syntheticCursorLengthScale(double frameShorterSide, double movieShorterSide) {
    const double movie = movieShorterSide > 0 ? movieShorterSide : frameShorterSide;
    double f = std::max(1.0, movie / 720);
    // Snaps sizes just above 720, up to about 720.7, to exactly 1, so that the pointer picture is
    // not resampled by a hair.
    if (std::abs(f - 1) <= 0.001) f = 1;
    if (movie > 0 && movie != frameShorterSide) f *= frameShorterSide / movie;
    return f;
}

FrameCompositorConfig outputFrameCompositorConfig(const TimelineProject& project,
                                                  const OutputFrameCompositing& frame) {
    // Fields that a branch below skips keep the config's defaults.
    FrameCompositorConfig c;
    const double W = frame.outputWidth;
    const double H = frame.outputHeight;
    // The shorter side is the unit for the corner and shadow lengths, so they come out the same in
    // portrait and landscape.
    const double m = std::max(1.0, std::min(W, H));
    const TimelineBackgroundSettings& settings = project.backgroundSettings;

    // Where the source goes: the content frame, moved towards the zoom target by its progress.
    const CanvasRect F = settings.contentFrame(W, H, frame.sourceAspectRatio);
    // Clamped before use because the region's width and height are divisors in the next step.
    const TimelineNormalizedRect target =
        clampNormalizedRegion(frame.zoomCamera.targetRegion, 0.08, 4);
    // The whole canvas enlarged until the target region fills it. With W 1920, x 0.25 and width
    // 0.5 this starts at -960 and is 3840 wide, so the region's left edge lands on -960 + 0.25 *
    // 3840 = 0.
    const CanvasRect Z{-W * target.x / target.width, -H * target.y / target.height,
                       W / target.width, H / target.height};
    const CanvasRect C = interpolateRect(F, Z, frame.zoomCamera.zoomProgress);
    // The zoom is carried by sourceContentRect, so this region stays the full unit rectangle.
    c.zoomRegion = {0, 0, 1, 1};
    // Stored as fractions of the canvas. Zoomed content may reach past it: -960 and 3840 on a 1920
    // canvas become -0.5 and 2. The floors of 1 prevent a division by zero.
    c.sourceContentRect = {C.x / std::max(W, 1.0), C.y / std::max(H, 1.0),
                           C.width / std::max(W, 1.0), C.height / std::max(H, 1.0)};
    // The zoom's magnification, taken as the larger of the two side ratios: content grown from
    // 1600 to 3200 wide gives at least 2. It scales the corner radius and the transition blur.
    const double s = std::max(C.width / std::max(F.width, 1.0), C.height / std::max(F.height, 1.0));

    if (settings.isEnabled) {
        // A fraction of the shorter side, held to at most 0.2 and grown with the zoom: 0.05 on a
        // 1080 side at magnification 2 gives 108 pixels.
        c.sourceCornerRadius =
            static_cast<float>(m * std::clamp(settings.cornerRadius, 0.0, 0.2) * s);
        // Unlike the corner radius, this is not multiplied by the magnification, so the shadow's
        // blur keeps its size through a zoom.
        c.sourceShadowRadius = static_cast<float>(packingClamp01(settings.shadowBlur) * m * 0.12);
        c.sourceShadowOpacity = static_cast<float>(packingClamp01(settings.shadow));
        const CanvasPoint offset = settings.shadowOffset(W, H);
        c.sourceShadowOffsetPx = {static_cast<float>(offset.x), static_cast<float>(offset.y)};
    }

    packBackground(c, frame.background);
    c.backgroundImageEnabled = frame.hasBackgroundImage ? 1.0f : 0.0f;

    // The pointer: placed only when shown, outside transitions, and when its kind has a picture.
    const CursorCompositeState& cursor = frame.cursor;
    // Kind, colour and click progress are written even for a hidden pointer; position and sizes
    // wait for the checks below.
    c.cursorKind = cursor.kind;
    c.cursorColor = clampedColor(cursor.ringColor);
    c.clickProgress = static_cast<float>(cursor.clickProgress);
    if (cursor.isVisible && !frame.transition) {
        const SyntheticCursorAsset asset = SyntheticCursorCatalog::asset(cursor.kind);
        if (!asset.image.isNull()) {
            const double k = std::max(0.1, cursor.cursorScale);
            const double f = syntheticCursorLengthScale(std::min(W, H), frame.movieShorterSide);
            const CanvasRect& r = c.sourceContentRect;
            // The pointer's position is a fraction of the content and is mapped to a fraction of
            // the canvas, so it follows the zoom: 0.5 in content at -0.5 and 2 wide lands on 0.5.
            c.cursorPos = {static_cast<float>(r.x + cursor.x * r.width),
                           static_cast<float>(r.y + cursor.y * r.height)};
            const CanvasSize size = asset.pointSize();
            c.cursorSizePx = {static_cast<float>(size.width * k * f),
                              static_cast<float>(size.height * k * f)};
            // Must use the same factors as the picture's size, or the hot spot would drift from
            // its point in the picture as the pointer is scaled.
            c.cursorHotSpotPx = {static_cast<float>(asset.hotSpot.x * k * f),
                                 static_cast<float>(asset.hotSpot.y * k * f)};
            if (cursor.ringEnabled) {
                // Ring and pulse take only the frame factor f: the user's cursorScale resizes the
                // picture and not these radii.
                c.cursorRadius = static_cast<float>(cursor.ringRadius * f);
                c.cursorRingWidth = static_cast<float>(cursor.ringWidth * f);
            }
            if (cursor.clickPulseEnabled) {
                c.clickMaxRadius = static_cast<float>(cursor.clickPulseMaxRadius * f);
            }
        }
    }

    // The webcam picture.
    const WebcamCompositeState& cam = frame.webcam;
    // Comes before the rest of the webcam fields, since the stroke, shadow and offset lengths are
    // measured from this rectangle and are 0 without it.
    if (frame.hasWebcamFrame) c.webcamRect = cam.pipFrame(W, H);
    const double webcamWidth = c.webcamRect ? c.webcamRect->width : 0;
    c.webcamOpacity = static_cast<float>(cam.opacity);
    // Normalized before the corner radius is computed, which compares against the normalized name.
    c.webcamShape = normalizedWebcamShape(cam.shape);
    c.webcamCornerRadius = webcamCornerRadiusPx(c.webcamShape, c.webcamRect, cam.cornerRadius);
    c.webcamStrokeEnabled = cam.strokeEnabled;
    c.webcamStrokeOpacity = static_cast<float>(cam.strokeOpacity);
    c.webcamShadowEnabled = cam.shadowEnabled;
    c.webcamShadowOpacity = static_cast<float>(cam.shadowOpacity);
    c.webcamStrokeColor = clampedColor(cam.strokeColor);
    c.webcamStrokeWidth = webcamStrokeWidthPx(c.webcamRect, cam);
    c.webcamShadowRadius = webcamShadowRadiusPx(c.webcamRect, cam);
    // Both offsets are fractions of the width, the vertical one too, so equal fractions give equal
    // pixel shifts on a picture that is not square.
    c.webcamShadowOffsetPx = {static_cast<float>(cam.shadowOffsetX * webcamWidth),
                              static_cast<float>(cam.shadowOffsetY * webcamWidth)};
    c.webcamCrop = {static_cast<float>(cam.crop.left), static_cast<float>(cam.crop.top),
                    static_cast<float>(cam.crop.right), static_cast<float>(cam.crop.bottom)};
    c.webcamAlphaShadowEnabled =
        project.webcamBackgroundMode == TimelineWebcamBackgroundMode::removed;

    // Text clarity counts only during a zoom; outside one the flag changes nothing.
    if (!frame.zoomCamera.isZooming) {
        c.sharpenAmount = 0.12f;
    } else {
        c.sharpenAmount = frame.zoomTextClarityEnabled ? 1.45f : 0.22f;
    }
    c.annotationEnabled = frame.hasOverlay;

    const Punch3DCompositeState& punch = frame.punch3D;
    if (punch.isActive) {
        // Needs the final, zoomed content rectangle, so it cannot move above the placement.
        c.punch3D = punch3DProjection(c.sourceContentRect, {W, H}, punch.rotateXDeg,
                                      punch.rotateYDeg, punch.rotateZDeg, punch.scale,
                                      punch.perspective, punch.lateralOffset);
    }

    packTransition(c, frame.transition, frame.time, frame.hasTransitionSourceB);
    // Set apart because packTransition leaves the radius to its callers; the magnification makes
    // the blur grow with the content.
    c.transitionBlurRadiusPx = transitionBlurRadius(frame.transition, s);
    return c;
}

FrameCompositorConfig transitionStillCompositorConfig(const TransitionStillCompositing& still) {
    FrameCompositorConfig c;
    c.zoomRegion = {0, 0, 1, 1};
    c.sourceContentRect = still.sourceContentRect;
    c.sourceCornerRadius = static_cast<float>(still.sourceCornerRadius);
    packBackground(c, still.background);
    c.backgroundImageEnabled = 0;
    // Positions are fractions of the canvas, so -1 lies outside it.
    c.cursorPos = {-1, -1};
    c.cursorKind = SyntheticCursorKind::arrow;
    c.webcamShape = "roundedRect";
    c.sharpenAmount = 0;
    c.annotationEnabled = false;
    packTransition(c, still.transition, still.time, still.hasTransitionSourceB);
    // No zoom enters here, so the radius is that of scale 1: a dip of 1 and an intensity of 0.5
    // give 9.
    if (still.transition && still.transition->transition.kind == TimelineClipTransitionKind::blur) {
        c.transitionBlurRadiusPx =
            static_cast<float>(still.transition->dip * still.transition->transition.intensity * 18);
    }
    return c;
}

FrameCompositorConfig plainTransitionFrameConfig(const FrameCompositorConfig& config) {
    FrameCompositorConfig c = config;
    c.sourceShadowRadius = 0;
    c.sourceShadowOpacity = 0;
    c.sourceShadowOffsetPx = {0, 0};
    c.cursorPos = {-1, -1};
    c.cursorRadius = 0;
    c.cursorRingWidth = 0;
    c.webcamRect.reset();
    c.webcamOpacity = 0;
    c.annotationEnabled = false;
    c.punch3D.reset();
    // A value of its own, so that this frame can be told from the sides, which carry 0. Content
    // rectangle, corner radius and background stay as copied.
    c.transitionKind = -1;
    c.transitionProgress = 0;
    c.transitionEasedProgress = 0;
    c.transitionDip = 0;
    c.transitionIntensity = 0;
    c.transitionSourceBEnabled = 0;
    c.transitionBlurRadiusPx = 0;
    c.transitionBoundaryEdge = 0;
    return c;
}

// Pass the full config and not the result of plainTransitionFrameConfig: shadow, pointer, webcam
// and tilt are only copied here, and what the plain frame dropped does not come back.
FrameCompositorConfig transitionSidesFrameConfig(const FrameCompositorConfig& config) {
    FrameCompositorConfig c = config;
    c.transitionKind = 0;
    c.transitionProgress = 0;
    c.transitionEasedProgress = 0;
    c.transitionDip = 0;
    c.transitionIntensity = 0;
    c.transitionSourceBEnabled = 0;
    c.transitionBlurRadiusPx = 0;
    c.transitionBoundaryEdge = 0;
    return c;
}

}  // namespace vexelo
