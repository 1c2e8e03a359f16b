#pragma once

// What the export's frame loop hands the compositor besides the parameter block: the second
// source of a transition (a prepared still, or the blurred canvas of a blur transition), and the
// small conversions the block's packing makes, under the exporter's names.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Compositor/FrameCompositorConfigPacking.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

namespace TimelineExporter {

using vexelo::clampedColorUniform;
using vexelo::gradientStopUniforms;
using vexelo::normalizedWebcamShape;
using vexelo::proceduralWallpaperUniforms;
using vexelo::webcamCornerRadiusPx;

// The exporter's name for a clamped colour.
inline FrameCompositorConfig::Float4 simdColor(double red, double green, double blue,
                                               double alpha) {
    return clampedColorUniform(red, green, blue, alpha);
}
inline FrameCompositorConfig::Float4 simdColor(const TimelineRGBAColor& color) {
    return clampedColorUniform(color);
}

// webcamCornerRadiusPx under the other name the exporter uses for it.
inline float webcamCornerRadius(std::string_view normalizedShape,
                                const std::optional<CanvasRect>& pip, double cornerRadius) {
    return webcamCornerRadiusPx(normalizedShape, pip, cornerRadius);
}

// The second source of a blur transition: a cleared canvas of the output size with `source`
// drawn (smoothly scaled) into `contentRect` (output pixels, origin at the top-left corner, as
// the frame geometry gives it) clipped to rounded corners of `cornerRadius` (not below 0), then
// blurred by `blurRadius` with the edges extended. None when a buffer cannot be made or the
// size is not positive.
std::optional<PixelBuffer> makeBlurTransitionCanvas(const PixelBuffer& source, int width,
                                                    int height, const CanvasRect& contentRect,
                                                    double cornerRadius, double blurRadius);

}  // namespace TimelineExporter

}  // namespace vexelo
