#pragma once

// The recogniser reads the rows of two windows that stand side by side as one line across the
// frame between them when the blank there is narrow. A window's edge shows in the pixels as a
// change of background that runs unbroken down the line and well beyond it, which no glyph
// does; a line is split there so that each window's text is read as its own.

#include <vector>

#include "Vexelo/Platform/Modules/VisionModule.h"

namespace vexelo {

class PixelBuffer;

// A line and the stretch of frame columns [windowLeft, windowRight) of the window it was read in:
// between the nearest window edges on either side, as far as another line's text on its row
// could be taken for its neighbour (elsewhere the frame's edges).
struct LineInWindow {
    VisionTextLine line;
    int windowLeft = 0;
    int windowRight = 0;
};

// `lines` as read from pixel rows [top, …) of `frame` (their boxes counted from row `top`), each
// line that runs across a window's edge split into the lines on either side of it, in reading
// order; a character read from the edge itself is dropped. Lines that cross no edge come back
// as they were.
std::vector<LineInWindow> splitAtWindowEdges(const PixelBuffer& frame, int top,
                                             std::vector<VisionTextLine> lines);

}  // namespace vexelo
