#pragma once

// The pixel sizes and copies the preview's camera picture is processed at. The live view and
// its prewarm both frame a camera frame with `scaledPixelBuffer`, so a cache key always names
// one framing of the picture.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

// The pixel size for a camera picture shown at width × height points: the shorter side brought
// into 540 … 720 pixels, shape kept, each side rounded half away from zero and at least 1;
// 960 × 540 when either side is not finite or not above 1.
CanvasSize previewWebcamPixelSize(double width, double height);

// A new buffer of the same size with every row copied; none for an empty buffer or when the
// new one cannot be allocated.
std::optional<PixelBuffer> copyBGRAPixelBuffer(const PixelBuffer& source);

// The picture scaled uniformly to fill `size` (each side rounded, at least 1) and cut to its
// centre; none for an empty source, a size that cannot be allocated or without the vision module.
std::optional<PixelBuffer> scaledPixelBuffer(const PixelBuffer& source, CanvasSize size);

}  // namespace vexelo
