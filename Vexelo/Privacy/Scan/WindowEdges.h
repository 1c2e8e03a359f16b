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

// Frame columns [left, right) that are read alone, and the grey of their background.
struct ColouredWindow {
    int left = 0;
    int right = 0;
    int background = 0;
};

// The recogniser binarises its picture as a whole, and a window of dark text on a light
// background beside one of light text on a dark background misreads: the column stretches of
// frame rows [top, bottom) to read apart, cut at window edges between one colouring and the
// other, in order; the narrow frames between them, which hold no text, are left out. Empty when
// every window with text there shares one colouring, and one reading does.
std::vector<ColouredWindow> windowsOfOtherColourings(const PixelBuffer& frame, int top, int bottom);

}  // namespace vexelo
