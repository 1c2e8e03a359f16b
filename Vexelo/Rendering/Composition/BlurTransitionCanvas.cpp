/*
 * Draws a picture, stretched to a rectangle with rounded corners, onto a new canvas and returns
 * that canvas blurred. The painter works directly in the canvas's memory through a QImage that
 * only borrows it, and the blur then reads the same buffer. Because clipping comes before
 * blurring, the rounded edge is softened along with the picture.
 */
#include "Vexelo/Rendering/Composition/BlurTransitionCanvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <stdexcept>

#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"

namespace vexelo {

namespace {

// A picture sharing the buffer's pixels: both are premultiplied BGRA in memory.
QImage imageSharing(const PixelBuffer& buffer) {
    // The QImage does not own these pixels, so the buffer must outlive it.
    return QImage(buffer.data(), buffer.width(), buffer.height(),
                  static_cast<qsizetype>(buffer.bytesPerRow()),
                  QImage::Format_ARGB32_Premultiplied);
}

QImage imageSharing(PixelBuffer& buffer) {
    return QImage(buffer.data(), buffer.width(), buffer.height(),
                  static_cast<qsizetype>(buffer.bytesPerRow()),
                  QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::optional<PixelBuffer> makeBlurTransitionCanvas(const PixelBuffer& source, int width,
                                                    int height, const CanvasRect& contentRect,
                                                    double cornerRadius, double blurRadius) {
    if (width <= 0 || height <= 0 || source.isEmpty()) return std::nullopt;
    PixelBuffer canvas;
    try {
        canvas = PixelBuffer(width, height);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }

    {
        const QImage picture = imageSharing(source);
        // Painted in place: a copy of this image would detach on the first stroke and leave canvas
        // untouched.
        QImage target = imageSharing(canvas);
        if (picture.isNull() || target.isNull()) return std::nullopt;
        QPainter painter(&target);
        if (!painter.isActive()) return std::nullopt;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF rect(contentRect.x, contentRect.y, contentRect.width, contentRect.height);
        QPainterPath clip;
        clip.setFillRule(Qt::WindingFill);
        // A negative radius gives square corners.
        const double radius = std::max(0.0, cornerRadius);
        clip.addRoundedRect(rect, radius, radius);
        painter.setClipPath(clip);
        // The whole picture is scaled to rect, so its proportions change when the two differ in
        // shape.
        painter.drawImage(rect, picture);
    }

    // The block above has ended the painter by now, so the drawing is complete before the blur
    // reads it.
    try {
        return gaussianBlurred(canvas, blurRadius);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace vexelo
