#pragma once

// Camera frames drawn for the tests: a cartoon person whose face the face detector accepts,
// in front of a busy background.

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::testing {

// An opaque frame with a head-and-shoulders figure centred at `personX`; the face is about
// 0.14 of the frame's width wide, its centre at 0.42 of the height.
PixelBuffer drawnPersonFrame(int width, int height, int personX);

}  // namespace vexelo::testing
