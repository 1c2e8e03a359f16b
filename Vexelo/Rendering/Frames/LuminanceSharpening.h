#pragma once

// Sharpening of the luminance of a BGRA picture: the detail of the luminance (itself less its
// Gaussian blur) is added, scaled, to red, green and blue alike, so edges gain contrast and
// colours keep their differences.

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct LuminanceSharpening {
    // How much of the detail is added; 0 leaves the picture as it is.
    double sharpness = 0;
    // Standard deviation of the blur, pixels.
    double radius = 0;
};

// Writes the sharpened `source` into `destination`, which must have the source's size (it may
// be the source itself only when it shares no rows with it: pass a separate buffer). Colour
// stays within 0…alpha, as premultiplied pixels require. Rows are split over a few threads.
void sharpenLuminance(const PixelBuffer& source, PixelBuffer& destination,
                      LuminanceSharpening parameters);

}  // namespace vexelo
