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

// An H.264 movie of `frameCount` frames at `fps`; `frameAt(frame index)` draws each frame.
void writeMovie(const std::filesystem::path& path, int width, int height, int fps, int frameCount,
                const std::function<PixelBuffer(int)>& frameAt);
// The same, `linesAt(frame index)` giving each frame's text.
void writeTextMovie(const std::filesystem::path& path, int width, int height, int fps,
                    int frameCount, const std::function<std::vector<TextLine>(int)>& linesAt);

}  // namespace vexelo::scan_test_support
