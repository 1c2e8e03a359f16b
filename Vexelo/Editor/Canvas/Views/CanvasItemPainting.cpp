/*
 * Paints one canvas item and works out the pixels where it shows and where it takes the pointer.
 * Painting and hit region place the box by the same rule, scale about the centre and then offset,
 * so a change to one must be made in the other. A blurred item is painted into a scratch image
 * first; any other goes straight to the painter. settleCanvasLayer then turns a layer's combined
 * region into its mask and its mouse transparency.
 */
#include "Vexelo/Editor/Canvas/Views/CanvasItemPainting.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Vexelo/Rendering/Overlays/OverlayGaussianBlur.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

QRectF qtRect(const CanvasRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Draws the box in its own coordinates: (0, 0) at its top-left corner.
void paintBoxContent(QPainter& painter, const CanvasItemGeometry& geometry, const QImage* picture,
                     bool chrome, const KelvarPalette& palette) {
    // The picture starts one margin inside the box, at (14, 14), which leaves the room around it
    // for the handles.
    const QRectF pictureRect(canvasItemBoxMargin, canvasItemBoxMargin, geometry.rect.width,
                             geometry.rect.height);
    if (picture && !picture->isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect, *picture);
    }
    if (!chrome) return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPen border(palette.focusRing, canvasSelectionBorderWidth);
    border.setJoinStyle(Qt::MiterJoin);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(pictureRect);
    painter.setPen(QPen(kelvarColorAtOpacity(palette.timelineCanvasBackground, 0.9), 1));
    painter.setBrush(palette.focusRing);
    for (CanvasResizeHandle handle : allCanvasResizeHandles) {
        const CanvasPoint centre =
            canvasHandleCentre(handle, geometry.rect.width, geometry.rect.height);
        const double half = canvasHandleMarkSize / 2;
        painter.drawRect(
            QRectF(centre.x - half, centre.y - half, canvasHandleMarkSize, canvasHandleMarkSize));
    }
}

// Maps the box's own coordinates onto the canvas: scaled about its centre, then shifted.
void applyBoxTransform(QPainter& painter, const CanvasItemGeometry& geometry) {
    // QPainter applies the last call to a point first: the box is centred on the origin, scaled,
    // then moved to its place. With x 100, width 200, offsetX 10 and scale 0.5, the box is 228
    // wide and its centre lands at 210; the picture's left edge, 14 in the box, lands at 210 + (14
    // - 114) * 0.5 = 160.
    const CanvasRect box = geometry.box();
    const OverlayAnimationState& a = geometry.animation;
    painter.translate(geometry.rect.x + geometry.rect.width / 2 + a.offsetX,
                      geometry.rect.y + geometry.rect.height / 2 + a.offsetY);
    painter.scale(a.scale, a.scale);
    painter.translate(-box.width / 2, -box.height / 2);
}

}  // namespace

QRegion canvasItemRegion(const CanvasItemGeometry& geometry, const QRect& visible) {
    if (!geometry.isDrawable()) return {};
    // isDrawable bounds every coordinate, so the rounding to whole pixels cannot overflow.
    return QRegion(qtRect(geometry.paintedBounds()).toAlignedRect().intersected(visible));
}

QRegion canvasItemHitRegion(const CanvasItemGeometry& geometry, bool picture, bool handles,
                            const QRect& visible) {
    const OverlayAnimationState& a = geometry.animation;
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!geometry.isDrawable() || !(a.opacity > 0) || !(a.scale > 0)) return {};
    const CanvasRect box = geometry.box();
    const double centreX = geometry.rect.x + geometry.rect.width / 2 + a.offsetX;
    const double centreY = geometry.rect.y + geometry.rect.height / 2 + a.offsetY;
    // A rectangle of the box's own coordinates, where the animated box puts it on the canvas.
    const auto placed = [&](double x, double y, double width, double height) {
        return QRectF(centreX + (x - box.width / 2) * a.scale,
                      centreY + (y - box.height / 2) * a.scale, width * a.scale, height * a.scale)
            .toAlignedRect()
            .intersected(visible);
    };
    QRegion region;
    // The border's stroke straddles the picture's edge.
    const double stroke = canvasSelectionBorderWidth;
    // Grown by the whole stroke width on each side: the area starts at 12 in the box, and a
    // picture 200 wide gives 204.
    if (picture)
        region += placed(canvasItemBoxMargin - stroke, canvasItemBoxMargin - stroke,
                         geometry.rect.width + 2 * stroke, geometry.rect.height + 2 * stroke);
    if (handles)
        for (CanvasResizeHandle handle : allCanvasResizeHandles) {
            const CanvasPoint c =
                canvasHandleCentre(handle, geometry.rect.width, geometry.rect.height);
            // Hit squares scale with the box: at scale 0.5 the 28-point square covers 14 points of
            // the canvas.
            const double half = canvasHandleHitSize / 2;
            region += placed(c.x - half, c.y - half, canvasHandleHitSize, canvasHandleHitSize);
        }
    return region;
}

void paintCanvasItem(QPainter& painter, const CanvasItemGeometry& geometry, const QImage* picture,
                     bool chrome, const KelvarPalette& palette, const QRect& visible) {
    const OverlayAnimationState& a = geometry.animation;
    if (!geometry.isDrawable() || !(a.opacity > 0) || !(a.scale > 0)) return;
    painter.save();
    // Multiplies into the opacity the painter already has, so 0.5 outside and 0.4 here give 0.2;
    // values above 1 count as 1.
    painter.setOpacity(painter.opacity() * std::min(1.0, a.opacity));
    if (a.blurRadius > 0) {
        // Blur only the part that can show: the painted bounds within the visible canvas.
        const QRect area = canvasItemRegion(geometry, visible).boundingRect();
        if (!area.isEmpty()) {
            QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
            scratch.fill(Qt::transparent);
            QPainter scratchPainter(&scratch);
            // Shifts the canvas so that the area's corner falls on the scratch image's (0, 0); the
            // box transform can then stay in canvas coordinates.
            scratchPainter.translate(-area.x(), -area.y());
            applyBoxTransform(scratchPainter, geometry);
            paintBoxContent(scratchPainter, geometry, picture, chrome, palette);
            // Painting must be finished before the blur rewrites the image's bytes in place.
            scratchPainter.end();
            blurPremultipliedBGRA(scratch.bits(), scratch.width(), scratch.height(),
                                  static_cast<std::size_t>(scratch.bytesPerLine()), a.blurRadius);
            painter.drawImage(area.topLeft(), scratch);
        }
    } else {
        applyBoxTransform(painter, geometry);
        paintBoxContent(painter, geometry, picture, chrome, palette);
    }
    // Undoes the opacity, transform, pen and brush, so the next item painted starts from the
    // caller's state.
    painter.restore();
}

QCursor canvasItemCursor(std::optional<CanvasResizeHandle> handle) {
    if (!handle) return QCursor(Qt::OpenHandCursor);
    switch (*handle) {
        case CanvasResizeHandle::topLeft:
        case CanvasResizeHandle::bottomRight:
            return QCursor(Qt::SizeFDiagCursor);
        case CanvasResizeHandle::topRight:
        case CanvasResizeHandle::bottomLeft:
            return QCursor(Qt::SizeBDiagCursor);
    }
    // Reached only by a value outside the four enumerators.
    return QCursor(Qt::OpenHandCursor);
}

void settleCanvasLayer(QWidget& layer, QRegion region, const QRegion& covered, bool pressed,
                       bool drawsSomething, bool& drewSomething) {
    region -= covered;
    layer.setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty() && !pressed);
    // The mask limits what the layer paints as well as where it is hit, so the region must include
    // whatever has to show. An empty region leaves the old mask in place; the attribute above is
    // what lets the pointer through then.
    if (!region.isEmpty() && region != layer.mask()) layer.setMask(region);
    // The previous state buys one more repaint that clears the old drawing: drawing, nothing,
    // nothing gives update, update, none.
    if (drawsSomething || drewSomething) layer.update();
    drewSomething = drawsSomething;
}

}  // namespace vexelo
