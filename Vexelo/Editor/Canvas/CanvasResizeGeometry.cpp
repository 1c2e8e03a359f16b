/*
 * Does the arithmetic for moving, resizing and hit testing a picture on the canvas, keeping no
 * state between calls. Moves and resizes take a seed rectangle in fractions of the canvas and a
 * translation in canvas points, which must be the whole distance from that seed, not a step since
 * the last call. Hit tests work the other way: a canvas point is taken back through the item's
 * offset and scale into its box, the picture's rectangle widened by a margin, and compared there.
 */
#include "Vexelo/Editor/Canvas/CanvasResizeGeometry.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

namespace vexelo {

namespace {

bool isDrawableNumber(double value) {
    return std::isfinite(value) && std::abs(value) <= canvasDrawableCoordinateLimit;
}

}  // namespace

TimelineNormalizedRect canvasMovedFrame(const TimelineNormalizedRect& seed, double translationX,
                                        double translationY, double canvasWidth,
                                        double canvasHeight) {
    // The floor of one point keeps a canvas that has not been laid out yet from dividing by 0.
    const double dx = finiteOr(translationX, 0) / std::max(finiteOr(canvasWidth, 1), 1.0);
    const double dy = finiteOr(translationY, 0) / std::max(finiteOr(canvasHeight, 1), 1.0);
    TimelineNormalizedRect moved = seed;
    // With width 0.3, x 0.6 and dx 0.2 the sum 0.8 is cut to 0.7, so the right edge stops at 1. A
    // seed wider than the canvas is pinned to 0.
    moved.x = std::min(std::max(0.0, 1 - seed.width), std::max(0.0, seed.x + dx));
    moved.y = std::min(std::max(0.0, 1 - seed.height), std::max(0.0, seed.y + dy));
    return moved;
}

TimelineNormalizedRect canvasResizedFrame(const TimelineNormalizedRect& seed,
                                          CanvasResizeHandle handle, double translationX,
                                          double translationY, double aspect, double canvasWidth,
                                          double canvasHeight) {
    const double tx = finiteOr(translationX, 0);
    const double ty = finiteOr(translationY, 0);
    const double W = finiteOr(canvasWidth, 0);
    const double H = finiteOr(canvasHeight, 0);
    const double dx = W > 1 ? tx / W : tx;
    const double dy = H > 1 ? ty / H : ty;
    double canvasAspect = H > 1 ? W / H : W;
    // Written as a negated comparison so that NaN takes the floor too; the division below then
    // never meets 0.
    if (!(canvasAspect > 0.05)) canvasAspect = 0.05;
    // The picture's width over its height, both as fractions of the canvas.
    double ratio = aspect / canvasAspect;
    if (!(ratio > 0.05)) ratio = 0.05;

    const double x = seed.x;
    const double y = seed.y;
    const double w = seed.width;
    const double h = seed.height;
    const bool left =
        handle == CanvasResizeHandle::topLeft || handle == CanvasResizeHandle::bottomLeft;
    const bool top =
        handle == CanvasResizeHandle::topLeft || handle == CanvasResizeHandle::topRight;
    // Compared in points, since equal fractions are different distances on a canvas that is not
    // square. The larger movement alone sets the size, and a tie counts as horizontal.
    const bool horizontal = std::abs(tx) >= std::abs(ty);

    // A left or top handle grows the picture on a negative translation. A vertical drag works out
    // a height, which the ratio turns into a width.
    const double candidate =
        horizontal ? (left ? w - dx : w + dx) : (top ? h - dy : h + dy) * ratio;
    // The room from the fixed corner to the canvas edge that the handle moves towards.
    const double widthBound = left ? x + w : 1 - x;
    const double heightBound = top ? y + h : 1 - y;

    // The bound is applied last, so it wins over the minimum width when there is less room than
    // that.
    double width = std::min(widthBound, std::max(canvasMinimumResizedWidth, candidate));
    // A square picture on a 1600 by 900 canvas has ratio 0.5625: width 0.45 gives height 0.8,
    // which is 720 points both ways.
    double height = width / ratio;
    if (height > heightBound) {
        height = heightBound;
        width = heightBound * ratio;
    }
    // The corner opposite the handle stays where it was.
    const double originX = left ? x + w - width : x;
    const double originY = top ? y + h - height : y;
    return {originX, originY, width, height};
}

CanvasPoint canvasHandleCentre(CanvasResizeHandle handle, double width, double height) {
    const bool left =
        handle == CanvasResizeHandle::topLeft || handle == CanvasResizeHandle::bottomLeft;
    const bool top =
        handle == CanvasResizeHandle::topLeft || handle == CanvasResizeHandle::topRight;
    return {left ? canvasItemBoxMargin : width + canvasItemBoxMargin,
            top ? canvasItemBoxMargin : height + canvasItemBoxMargin};
}

CanvasRect CanvasItemGeometry::box() const {
    return {rect.x - canvasItemBoxMargin, rect.y - canvasItemBoxMargin,
            rect.width + 2 * canvasItemBoxMargin, rect.height + 2 * canvasItemBoxMargin};
}

std::optional<CanvasPoint> CanvasItemGeometry::boxPoint(const CanvasPoint& canvasPoint) const {
    // Without a positive, finite scale there is no way back into the box, so both hit tests miss.
    if (!(animation.scale > 0) || !std::isfinite(animation.scale)) return std::nullopt;
    const CanvasRect b = box();
    const double centreX = rect.x + rect.width / 2 + animation.offsetX;
    const double centreY = rect.y + rect.height / 2 + animation.offsetY;
    // Scaling is about the centre: at scale 2, a point 20 to the right of it lands 10 to the right
    // of the box's centre.
    return CanvasPoint{(canvasPoint.x - centreX) / animation.scale + b.width / 2,
                       (canvasPoint.y - centreY) / animation.scale + b.height / 2};
}

CanvasRect CanvasItemGeometry::paintedBounds() const {
    const CanvasRect b = box();
    const double scale = std::max(0.0, animation.scale);
    const double spread = 3 * std::max(0.0, animation.blurRadius);
    const double width = b.width * scale + 2 * spread;
    const double height = b.height * scale + 2 * spread;
    const double centreX = rect.x + rect.width / 2 + animation.offsetX;
    const double centreY = rect.y + rect.height / 2 + animation.offsetY;
    return {centreX - width / 2, centreY - height / 2, width, height};
}

bool CanvasItemGeometry::isDrawable() const {
    const CanvasRect painted = paintedBounds();
    // The painted bounds are tested as well, because values within the limit can multiply or add
    // up to one beyond it.
    for (double value : {rect.x, rect.y, rect.width, rect.height, animation.opacity,
                         animation.scale, animation.offsetX, animation.offsetY,
                         animation.blurRadius, painted.x, painted.y, painted.width, painted.height})
        if (!isDrawableNumber(value)) return false;
    return rect.width >= 0 && rect.height >= 0;
}

std::optional<CanvasResizeHandle> CanvasItemGeometry::handleAt(
    const CanvasPoint& canvasPoint) const {
    const std::optional<CanvasPoint> local = boxPoint(canvasPoint);
    if (!local) return std::nullopt;
    // On a small picture the hit squares can overlap; the first handle in the list then wins.
    for (CanvasResizeHandle handle : allCanvasResizeHandles) {
        const CanvasPoint centre = canvasHandleCentre(handle, rect.width, rect.height);
        if (std::abs(local->x - centre.x) <= canvasHandleHitSize / 2 &&
            std::abs(local->y - centre.y) <= canvasHandleHitSize / 2)
            return handle;
    }
    return std::nullopt;
}

bool CanvasItemGeometry::pictureContains(const CanvasPoint& canvasPoint) const {
    const std::optional<CanvasPoint> local = boxPoint(canvasPoint);
    if (!local) return false;
    // Edges count as inside, the margin around the picture does not.
    return local->x >= canvasItemBoxMargin && local->x <= canvasItemBoxMargin + rect.width &&
           local->y >= canvasItemBoxMargin && local->y <= canvasItemBoxMargin + rect.height;
}

CanvasRect canvasPictureRect(const TimelineNormalizedRect& frame, double aspect, double canvasWidth,
                             double canvasHeight) {
    const TimelineNormalizedRect fit = aspectFitRect(frame, aspect, canvasWidth, canvasHeight);
    return {fit.x * canvasWidth, fit.y * canvasHeight, fit.width * canvasWidth,
            fit.height * canvasHeight};
}

}  // namespace vexelo
