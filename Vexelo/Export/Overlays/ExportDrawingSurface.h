#pragma once

// The picture the export's drawing steps paint into: a frame buffer's own memory seen as a
// premultiplied ARGB image (BGRA bytes, first row at the top), at 72 dots per inch so that a
// font's point size is its size in pixels.

#include <QImage>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::TimelineExporter {

inline constexpr int exportDrawingDotsPerMeter = 2835;

// Null when the buffer is empty; changes through the image land in the buffer.
QImage exportDrawingImage(PixelBuffer& buffer);

// A 1 × 1 image at the drawing resolution, for measuring text as it will be drawn.
QImage exportMeasuringImage();

}  // namespace vexelo::TimelineExporter
