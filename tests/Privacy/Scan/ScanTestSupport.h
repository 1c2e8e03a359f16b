#pragma once

// Frames of known text drawn with QPainter, and short movies of them written with the
// project's movie writer, for the recognition and scan tests.

#include <QRect>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::scan_test_support {

struct TextLine {
    std::string text;
    // Left and top of the line, pixels.
    int x = 0;
    int y = 0;
    int pixelSize = 28;
};

// Makes the process's Qt application, offscreen, unless there is one; call it on the main thread.
void ensureScanTestApplication();

// Dark text on a light editor-like background; `boxes` receives each line's drawn bounds.
PixelBuffer renderTextFrame(int width, int height, const std::vector<TextLine>& lines,
                            std::vector<QRect>* boxes = nullptr);

// Two windows side by side on a black desktop: dark text on a light window over columns
// [0, leftWindowEnd), light text on a dark one from `rightWindowStart` on, both `windowHeight`
// rows high; `below` is drawn on the desktop under them. Lines keep their frame coordinates and
// are clipped to their window; `boxes` receives the drawn bounds of the windows' lines, left then
// right.
PixelBuffer renderSideBySideFrame(int width, int height, int leftWindowEnd, int rightWindowStart,
                                  int windowHeight, const std::vector<TextLine>& left,
                                  const std::vector<TextLine>& right,
                                  const std::vector<TextLine>& below = {},
                                  std::vector<QRect>* boxes = nullptr);

// An H.264 movie of `frameCount` frames at `fps`; `frameAt(frame index)` draws each frame.
void writeMovie(const std::filesystem::path& path, int width, int height, int fps, int frameCount,
                const std::function<PixelBuffer(int)>& frameAt);
// The same, `linesAt(frame index)` giving each frame's text.
void writeTextMovie(const std::filesystem::path& path, int width, int height, int fps,
                    int frameCount, const std::function<std::vector<TextLine>(int)>& linesAt);

}  // namespace vexelo::scan_test_support
