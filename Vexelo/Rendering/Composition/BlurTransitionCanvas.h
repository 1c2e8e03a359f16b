#pragma once

// The second source of a blur transition: the frame's source drawn where the content lies, then
// blurred, so that the compositor blends towards a blurred copy of the content.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

// A cleared canvas of the output size with `source` drawn (smoothly scaled) into `contentRect`
// (output pixels, origin at the top-left corner, as the frame geometry gives it) clipped to
// rounded corners of `cornerRadius` (not below 0), then blurred by `blurRadius` with the edges
// extended. None when a buffer cannot be made or the size is not positive.
std::optional<PixelBuffer> makeBlurTransitionCanvas(const PixelBuffer& source, int width,
                                                    int height, const CanvasRect& contentRect,
                                                    double cornerRadius, double blurRadius);

}  // namespace vexelo
