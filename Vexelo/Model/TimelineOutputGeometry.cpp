/*
 * Computes the frames and sizes a project is drawn and exported with: content inside its
 * background, shadow, webcam picture, zoom region and the output itself. outputAspectRatio turns
 * the project's preset into a ratio, and exportRenderSize hands that ratio to
 * exportResolutionSize. Nothing here keeps state between calls. The webcam functions use different
 * spaces: webcamCornerCenter answers in fractions with y downward, pipFrame in canvas units with y
 * upward.
 */
#include "Vexelo/Model/TimelineOutputGeometry.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineBackgroundSettings.h"

namespace vexelo {

// With the constant as its first argument, std::max returns it when the comparison fails, so a NaN
// ratio becomes 0.1 instead of spreading into the sizes.
static double clampAspect(double r) {
    return std::min(10.0, std::max(0.1, r));
}

CanvasSize aspectFitSize(double boxWidth, double boxHeight, double aspectRatio) {
    double w = std::max(boxWidth, 1.0);
    double h = std::max(boxHeight, 1.0);
    double r = clampAspect(aspectRatio);
    // Full width is tried first. In a 1920 × 1080 box ratio 2 needs a height of 960 and gives 1920
    // × 960; 4:3 would need 1440, so the height is kept and the width becomes 1440.
    if (w / r <= h) return {w, w / r};
    return {h * r, h};
}

static double shorterSideOrOne(double w, double h) {
    double s = std::min(w, h);
    return s <= 1 ? 1 : s;
}

CanvasRect TimelineBackgroundSettings::contentFrame(double canvasWidth, double canvasHeight,
                                                    double contentAspectRatio) const {
    if (!isEnabled) {
        CanvasSize fit = aspectFitSize(canvasWidth, canvasHeight, contentAspectRatio);
        return {(canvasWidth - fit.width) / 2, (canvasHeight - fit.height) / 2, fit.width,
                fit.height};
    }
    double p = padding > 0 ? std::min(padding, 0.24) : 0;
    // Padding is a fraction of the shorter side, which makes the inset equal on all four sides.
    // With 0.1 on 1920 × 1080 the inset is 108 and the box 1704 × 864; 16:9 content then fits as
    // 1536 × 864 at (192, 108).
    double inset = p * shorterSideOrOne(canvasWidth, canvasHeight);
    CanvasRect box{inset, inset, canvasWidth - 2 * inset, canvasHeight - 2 * inset};
    // A canvas too small for its insets is filled whole, without fitting the content's ratio.
    if (box.width <= 1 || box.height <= 1) return {0, 0, canvasWidth, canvasHeight};
    CanvasSize fit = aspectFitSize(box.width, box.height, contentAspectRatio);
    return {box.x + (box.width - fit.width) / 2, box.y + (box.height - fit.height) / 2, fit.width,
            fit.height};
}

CanvasPoint TimelineBackgroundSettings::shadowOffset(double canvasWidth,
                                                     double canvasHeight) const {
    if (!isEnabled) return {0, 0};
    double s = shorterSideOrOne(canvasWidth, canvasHeight);
    double d = shadowDistance > 0 ? std::min(shadowDistance, 1.0) : 0;
    double f = d * s * 0.06;
    if (!(f > 0)) return {0, 0};
    // Angle 0 puts the whole offset on y, 90 puts it on x: distance 0.5 on 1920 × 1080 at 90
    // degrees gives about (32.4, 0).
    double a = shadowAngle * M_PI / 180;
    return {std::sin(a) * f, std::cos(a) * f};
}

CanvasRect interpolateRect(const CanvasRect& start, const CanvasRect& end, double progress) {
    double t = progress > 0 ? std::min(progress, 1.0) : 0;
    // Rectangles are taken by their minimum corner, whatever the sign of their sides.
    auto minX = [](const CanvasRect& r) { return std::min(r.x, r.x + r.width); };
    auto minY = [](const CanvasRect& r) { return std::min(r.y, r.y + r.height); };
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    // x = 10 with width -4 enters as x = 6 with width 4, so even at progress 0 the result has no
    // negative side.
    return {lerp(minX(start), minX(end)), lerp(minY(start), minY(end)),
            lerp(std::fabs(start.width), std::fabs(end.width)),
            lerp(std::fabs(start.height), std::fabs(end.height))};
}

CanvasPoint webcamCornerCenter(RecordingWebcamPosition corner, double size,
                               double outputAspectRatio, double margin) {
    double s = std::max(size, 0.08);
    double r = clampAspect(outputAspectRatio);
    // size is a fraction of the longer side but w is a fraction of the width, so a portrait output
    // divides by r. Size 0.2 at 9:16 gives w = 0.356 and h = 0.1125 of the height.
    double k = r >= 1 ? 1 : 1 / r;
    double w = k * s;
    double h = w * r * 0.5625;
    auto unit = [](double v) { return std::min(1.0, std::max(0.0, v)); };
    double left = unit(margin + w / 2);
    double right = unit(1 - margin - w / 2);
    // Multiplying by r turns a margin measured against the width into the same distance measured
    // against the height.
    double top = unit(r * margin + h / 2);
    double bottom = unit(1 - r * margin - h / 2);
    switch (corner) {
        case RecordingWebcamPosition::topLeft:
            return {left, top};
        case RecordingWebcamPosition::topRight:
            return {right, top};
        case RecordingWebcamPosition::bottomLeft:
            return {left, bottom};
        case RecordingWebcamPosition::bottomRight:
            return {right, bottom};
    }
    return {right, bottom};
}

double webcamCornerRadius(std::string_view shape, double cornerRadiusValue,
                          const CanvasRect& pipFrame) {
    if (shape == "square") return 0;
    double r = pipFrame.width / 200 * std::max(0.0, cornerRadiusValue);
    return std::min(std::max(r, 0.0), pipFrame.width * 0.5);
}

TimelineNormalizedRect zoomRegionRect(double centerX, double centerY, double zoom) {
    // Zoom 2 shows half of each side; past 12.5 the floor of 0.08 stops the region from shrinking
    // further.
    double side = zoom <= 1 ? 1 : std::min(1.0, std::max(0.08, 1 / zoom));
    // Keeping the square inside the frame can move its centre: centre 0.9 with side 0.5 gives x =
    // 0.5, not 0.65.
    double x = std::min(1 - side, std::max(0.0, centerX - side / 2));
    double y = std::min(1 - side, std::max(0.0, centerY - side / 2));
    return {x, y, side, side};
}

}  // namespace vexelo

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"

namespace vexelo {

double TimelineProject::outputAspectRatio() const {
    auto sourceRatio = [this] { return clampAspect(sourceAspectRatio); };
    switch (outputAspectPreset) {
        case TimelineOutputAspectPreset::source:
            return sourceRatio();
        case TimelineOutputAspectPreset::ratio16x9:
            return 16.0 / 9.0;
        case TimelineOutputAspectPreset::ratio9x16:
            return 9.0 / 16.0;
        case TimelineOutputAspectPreset::ratio4x3:
            return 4.0 / 3.0;
        case TimelineOutputAspectPreset::ratio1x1:
            return 1.0;
        case TimelineOutputAspectPreset::custom:
            // Unless both sides are present and positive the source's ratio is used. 3000 by 100
            // is 30 and is limited to 10.
            if (customOutputAspectWidth && customOutputAspectHeight &&
                *customOutputAspectWidth > 0 && *customOutputAspectHeight > 0)
                return clampAspect(static_cast<double>(*customOutputAspectWidth) /
                                   static_cast<double>(*customOutputAspectHeight));
            return sourceRatio();
    }
    return sourceRatio();
}

static CanvasSize shorterSideSize(double ratio, double base) {
    if (ratio >= 1) return {ratio * base, base};
    return {base, base / ratio};
}

CanvasSize exportResolutionSize(const TimelineExportSettings& settings, double aspectRatio,
                                CanvasSize source) {
    const double r = aspectRatio > 0.1 ? aspectRatio : 0.1;
    using P = TimelineExportResolutionPreset;
    switch (settings.resolutionPreset) {
        case P::source: {
            const double w = std::max(2.0, source.width);
            const double h = std::max(2.0, source.height);
            // One side is kept and the other grows: a 1920 × 1080 source becomes 1920 × 1920 at
            // 1:1 and 2160 × 1080 at 2:1.
            if (r >= w / h) return {r * h, h};
            return {w, w / r};
        }
        case P::aspect720p:
            return shorterSideSize(r, 720);
        case P::aspect1080p:
            return shorterSideSize(r, 1080);
        case P::aspect1440p:
            return shorterSideSize(r, 1440);
        case P::aspect2160p:
            return shorterSideSize(r, 2160);
        case P::fixed1920x1080:
            return {1920, 1080};
        case P::fixed1280x720:
            return {1280, 720};
        case P::fixed1080x1920:
            return {1080, 1920};
        case P::fixed720x1280:
            return {720, 1280};
        case P::fixed1440x1080:
            return {1440, 1080};
        case P::fixed1080x1080:
            return {1080, 1080};
        case P::custom: {
            auto side = [](const std::optional<int>& v) {
                return v && *v > 16 ? static_cast<double>(*v) : 16.0;
            };
            return {side(settings.customWidth), side(settings.customHeight)};
        }
    }
    return shorterSideSize(r, 1080);
}

CanvasSize TimelineProject::exportRenderSize(std::optional<CanvasSize> sourcePixelSize) const {
    const double r = outputAspectRatio();
    // Without a known source frame the source preset falls back to 1080 lines.
    if (exportSettings.resolutionPreset == TimelineExportResolutionPreset::source &&
        !(sourcePixelSize && sourcePixelSize->width > 0 && sourcePixelSize->height > 0))
        return shorterSideSize(r, 1080);
    // Only the source preset reads the source size, and it gets this far only with a real frame,
    // so the default size stands in for a value the other presets ignore.
    return exportResolutionSize(exportSettings, r, sourcePixelSize.value_or(CanvasSize{}));
}

CanvasRect WebcamCompositeState::pipFrame(double canvasWidth, double canvasHeight) const {
    if (isFullFrame) return {0, 0, canvasWidth, canvasHeight};
    double longer = canvasWidth <= canvasHeight ? canvasHeight : canvasWidth;
    double w = std::max(size, 0.08) * longer;
    double h = (shape == "circle" || shape == "square") ? w : w * 9 * 0.0625;
    // Both coordinates are needed; with one alone the named position applies. On 1920 × 1080 a 384
    // × 216 picture centred at (0.5, 0.25) gets its origin at (768, 702).
    if (customX && customY) {
        // The custom centre is measured from the top like the named corners, so the canvas's
        // upward y is flipped: a picture placed near the top stays near the top.
        return {canvasWidth * *customX - w / 2, canvasHeight * (1 - *customY) - h / 2, w, h};
    }
    // This margin is in canvas units and does not scale with the canvas, unlike the fraction
    // webcamCornerCenter takes.
    constexpr double margin = 20;
    if (position == "topLeft") return {margin, canvasHeight - h - margin, w, h};
    if (position == "topRight") return {canvasWidth - w - margin, canvasHeight - h - margin, w, h};
    if (position == "bottomLeft") return {margin, margin, w, h};
    // Any other position name ends up at the bottom right.
    return {canvasWidth - w - margin, margin, w, h};
}

}  // namespace vexelo
