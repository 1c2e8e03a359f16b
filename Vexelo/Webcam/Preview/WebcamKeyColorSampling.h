#pragma once

// Picking the chroma-key colour from the camera picture: the eyedropper reads the pixel under a
// click, and automatic detection looks for the dominant clearly green hue along the picture's
// border, where a green screen shows around the person.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

// The colour of the pixel under `point` of a view of size `bounds` that shows all of `image`
// stretched, y growing downwards; the point is clamped into the picture. Red, green and blue as
// stored (unpremultiplied), alpha 1. None for an empty image or bounds without area.
std::optional<TimelineRGBAColor> sampleKeyColor(const PixelBuffer& image, CanvasPoint point,
                                                CanvasSize bounds);

// The mean colour of the most common green hue (of 24) among sampled pixels of the outer fifth
// of each side; none for a picture below 9 pixels on a side or when fewer than 8 pixels of that
// hue are found.
std::optional<TimelineRGBAColor> autoDetectKeyColor(const PixelBuffer& image);

// The rectangle of a picture of `size` that stays visible under crop insets, each inset held to
// 0 … 0.45 and at least a tenth of each side kept; origin at the top left.
CanvasRect webcamCropMask(CanvasSize size, const TimelineWebcamCropInsets& crop);

}  // namespace vexelo
