/*
 * Builds the images the export paints into and measures text with, both at one resolution so that
 * measured and drawn widths agree.
 */
#include "Vexelo/Export/Overlays/ExportDrawingSurface.h"

namespace vexelo::TimelineExporter {

namespace {

void setDrawingResolution(QImage& image) {
    image.setDotsPerMeterX(exportDrawingDotsPerMeter);
    image.setDotsPerMeterY(exportDrawingDotsPerMeter);
}

}  // namespace

QImage exportDrawingImage(PixelBuffer& buffer) {
    if (buffer.isEmpty()) return {};
    // The image borrows the buffer's memory, so the buffer has to outlive it.
    QImage image(buffer.data(), buffer.width(), buffer.height(),
                 static_cast<qsizetype>(buffer.bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
    setDrawingResolution(image);
    return image;
}

QImage exportMeasuringImage() {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    setDrawingResolution(image);
    return image;
}

}  // namespace vexelo::TimelineExporter
