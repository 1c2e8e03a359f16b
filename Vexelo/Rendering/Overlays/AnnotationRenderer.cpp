/*
 * Builds the overlay for one output time: the items active then are gathered as pointers into the
 * caller's vectors, sorted into layer order and painted one by one into the pixel buffer through a
 * single painter. For each item an animation state gives opacity, offset, scale and blur; the
 * offset goes into the item's position, while opacity and scale are set on the painter between a
 * save and a restore. An item blurred by more than half a pixel is first painted alone on a
 * scratch picture, which is blurred and then drawn under that opacity and scale. Box measurement
 * uses the same scale factor and device resolution as the drawing, so its result matches what is
 * painted.
 */
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <variant>

#include "Vexelo/Rendering/Overlays/AnnotationDrawing.h"
#include "Vexelo/Rendering/Overlays/OverlayGaussianBlur.h"

namespace vexelo::AnnotationRenderer {

namespace {

// 72 dots per inch, so that a font's point size is its size in pixels.
constexpr int overlayDotsPerMeter = 2835;

using OverlayElement = std::variant<const TimelineAnnotation*, const VisualAssetRenderable*>;

std::int64_t elementZOrder(const OverlayElement& element) {
    return std::visit(
        [](const auto* item) {
            // The type test must be resolved at compile time: the asset nests its fields one level
            // deeper, so neither branch would compile for the other type.
            if constexpr (std::is_same_v<decltype(item), const VisualAssetRenderable*>)
                return item->asset.zOrder;
            else
                return item->zOrder;
        },
        element);
}

double elementStartTime(const OverlayElement& element) {
    return std::visit(
        [](const auto* item) {
            if constexpr (std::is_same_v<decltype(item), const VisualAssetRenderable*>)
                return item->asset.startTime;
            else
                return item->startTime;
        },
        element);
}

void prepareOverlayImage(QImage& image) {
    image.setDotsPerMeterX(overlayDotsPerMeter);
    image.setDotsPerMeterY(overlayDotsPerMeter);
}

// A transparent frame-sized picture in the overlay's format; null when it cannot be made.
QImage makeScratchImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    // A QImage made from a size has uninitialised pixels, so without this fill stray memory would
    // be blurred into the frame.
    image.fill(Qt::transparent);
    // Text drawn by way of a scratch picture needs the target's resolution, or it would change
    // size when its blur starts or ends.
    prepareOverlayImage(image);
    return image;
}

// Hints belong to one painter, so each scratch painter needs this call as well as the main one.
void prepareOverlayPainter(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

// Qt applies the last call to a point first: with centre 100 and scale 0.5, x = 140 becomes 40,
// then 20, then 120, and the centre itself stays put. The transform remains on the painter, so
// callers restore it afterwards.
void scaleAbout(QPainter& painter, QPointF centre, double scale) {
    if (std::abs(scale - 1) <= 0.001) return;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

// Blurs the scratch picture and draws it over the whole frame under the painter's opacity and
// transform.
void drawBlurredScratch(QPainter& painter, QImage& scratch, double blurRadius) {
    // The blur works in place on unscaled pixels; the painter's scale comes after it, so a scale
    // of 0.5 also halves the visible blur.
    blurPremultipliedBGRA(scratch.bits(), scratch.width(), scratch.height(),
                          static_cast<std::size_t>(scratch.bytesPerLine()), blurRadius);
    painter.drawImage(QRectF(0, 0, scratch.width(), scratch.height()), scratch);
}

void drawVisualAssetElement(QPainter& painter, const VisualAssetRenderable& renderable, double time,
                            double width, double height) {
    const OverlayAnimationState state =
        vexelo::animationState(renderable.asset, time, width, height);
    // Written as a negated comparison so that a NaN opacity is skipped too.
    if (!(state.opacity > 0.001)) return;
    const TimelineNormalizedRect fitted =
        aspectFitRect(renderable.asset.frame, renderable.aspectRatio, width, height);
    // The fitted rectangle is in fractions of the frame and the offset in pixels: x = 0.25 on a
    // width of 1920 with an offset of 30 gives 510.
    const QRectF rect(fitted.x * width + state.offsetX, fitted.y * height + state.offsetY,
                      fitted.width * width, fitted.height * height);

    painter.save();
    painter.setOpacity(state.opacity);
    scaleAbout(painter, rect.center(), state.scale);
    if (state.blurRadius > 0.5)
        drawBlurredAsset(renderable, painter, width, height, rect, state.blurRadius);
    else
        painter.drawImage(rect, renderable.image);
    painter.restore();
}

void drawAnnotationElement(QPainter& painter, const TimelineAnnotation& annotation, double time,
                           double width, double height, double s) {
    const OverlayAnimationState state = animationState(annotation, time, width, height);
    if (!(state.opacity > 0.001)) return;

    painter.save();
    painter.setOpacity(state.opacity);
    const QPointF anchor(annotation.position.x * width + state.offsetX,
                         annotation.position.y * height + state.offsetY);
    // Scaling is about the anchor, which already includes the offset, so the anchor point stays
    // where the animation put it.
    scaleAbout(painter, anchor, state.scale);
    if (state.blurRadius > 0.5) {
        // Drawn alone and blurred; a spotlight's hole then clears only its own picture.
        QImage scratch = makeScratchImage(painter.device()->width(), painter.device()->height());
        if (!scratch.isNull()) {
            QPainter scratchPainter(&scratch);
            if (scratchPainter.isActive()) {
                prepareOverlayPainter(scratchPainter);
                // The scratch painter gets neither opacity nor scale, because the main painter
                // applies both when the result is drawn; set twice, an opacity of 0.5 would come
                // out as 0.25.
                drawAnnotation(annotation, scratchPainter, width, height, anchor, s);
                // Painting must be finished before the blur reads and rewrites the same pixels.
                scratchPainter.end();
                drawBlurredScratch(painter, scratch, state.blurRadius);
            }
        }
    } else {
        drawAnnotation(annotation, painter, width, height, anchor, s);
    }
    painter.restore();
}

// Tests the half-open range from first to end, all four bytes of each pixel; an empty range gives
// false.
bool anyPixelDrawn(const std::uint8_t* row, int first, int end) {
    std::uint64_t any = 0;
    for (int x = first; x < end; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, sizeof pixel);
        any |= pixel;
    }
    return any != 0;
}

// The bounds of the pixels that are not all zero; empty when there are none. Only the margins
// outside the bounds found so far are read, not what lies within them.
CanvasRect drawnBounds(const PixelBuffer& buffer) {
    const int w = buffer.width();
    const int h = buffer.height();
    int top = 0;
    while (top < h && !anyPixelDrawn(buffer.row(top), 0, w)) ++top;
    // The upward scan below has no lower limit of its own and relies on at least one drawn row
    // existing.
    if (top == h) return {};
    int bottom = h;
    while (!anyPixelDrawn(buffer.row(bottom - 1), 0, w)) --bottom;
    // The bounds start inverted, so the first drawn row sets both. With w = 10, pixels 3 to 6 give
    // left 3 and right 7; a next row with pixels 5 to 8 leaves left alone and moves right to 9,
    // for a width of 6.
    int left = w, right = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = buffer.row(y);
        if (left > 0 && anyPixelDrawn(row, 0, left)) {
            int x = 0;
            while (!anyPixelDrawn(row, x, x + 1)) ++x;
            left = x;
        }
        if (right < w && anyPixelDrawn(row, right, w)) {
            int x = w;
            while (!anyPixelDrawn(row, x - 1, x)) --x;
            right = x;
        }
    }
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
            static_cast<double>(bottom - top)};
}

}  // namespace

double overlayScale(double width) {
    // A width of 3840 gives 2 and 960 gives 0.5; zero, negative, infinite or NaN widths give 0.
    return std::isfinite(width) && width > 0 ? width / overlayReferenceWidth : 0;
}

std::optional<PixelBuffer> renderOverlay(const std::vector<TimelineAnnotation>& annotations,
                                         const std::vector<VisualAssetRenderable>& visualAssets,
                                         double time, double width, double height,
                                         CanvasRect* drawnRect, const PixelBuffer* blankCanvas) {
    std::vector<OverlayElement> elements;
    for (const TimelineAnnotation& annotation : annotations)
        if (annotation.startTime <= time && time <= annotation.endTime)
            elements.emplace_back(&annotation);
    for (const VisualAssetRenderable& renderable : visualAssets)
        if (renderable.asset.startTime <= time && time <= renderable.asset.endTime)
            elements.emplace_back(&renderable);
    if (elements.empty()) return std::nullopt;

    constexpr double largestSide = std::numeric_limits<int>::max();
    // NaN fails these comparisons, and the upper limit keeps the conversions to int defined.
    if (!(width >= 1 && height >= 1 && width <= largestSide && height <= largestSide))
        return std::nullopt;
    const int pixelWidth = static_cast<int>(width);
    const int pixelHeight = static_cast<int>(height);
    const double s = overlayScale(width);

    PixelBuffer buffer;
    // The canvas is compared with the truncated size, so a width of 1920.7 accepts one 1920 pixels
    // wide; on a mismatch a new buffer is made.
    if (blankCanvas && !blankCanvas->isEmpty() && blankCanvas->width() == pixelWidth &&
        blankCanvas->height() == pixelHeight) {
        buffer = *blankCanvas;
    } else {
        try {
            buffer = PixelBuffer(pixelWidth, pixelHeight);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // The picture draws straight into the buffer's memory; the buffer starts all zero.
    QImage target(buffer.data(), pixelWidth, pixelHeight,
                  static_cast<qsizetype>(buffer.bytesPerRow()),
                  QImage::Format_ARGB32_Premultiplied);
    if (target.isNull()) return std::nullopt;
    prepareOverlayImage(target);

    // Annotations come first, so at a full tie they are drawn under the assets.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const OverlayElement& a, const OverlayElement& b) {
                         const std::int64_t za = elementZOrder(a);
                         const std::int64_t zb = elementZOrder(b);
                         // Lower z-orders are painted first, and within one z-order the later
                         // start ends up on top: (z 0, start 5), (z 1, start 2), (z 0, start 3)
                         // are drawn as third, first, second.
                         if (za != zb) return za < zb;
                         return elementStartTime(a) < elementStartTime(b);
                     });

    QPainter painter(&target);
    if (!painter.isActive()) return std::nullopt;
    prepareOverlayPainter(painter);
    for (const OverlayElement& element : elements) {
        if (const auto* annotation = std::get_if<const TimelineAnnotation*>(&element))
            drawAnnotationElement(painter, **annotation, time, width, height, s);
        else
            drawVisualAssetElement(painter, *std::get<const VisualAssetRenderable*>(element), time,
                                   width, height);
    }
    painter.end();
    // Measured after the painter has ended, when all drawing is in the buffer. Every earlier
    // return leaves the caller's rectangle untouched.
    if (drawnRect != nullptr) *drawnRect = drawnBounds(buffer);
    return buffer;
}

QRectF annotationBox(const TimelineAnnotation& annotation, double width, double height) {
    if (!(width >= 1 && height >= 1 && std::isfinite(width) && std::isfinite(height))) return {};
    // Measured on a device of the overlay's resolution, so fonts take the sizes they draw at.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    prepareOverlayImage(device);
    // One pixel is enough for the device, since it is only measured against and never painted on.
    const QSizeF size = annotationBoxSize(annotation, &device, width, overlayScale(width));
    if (size.isEmpty()) return {};
    const TimelineAnnotationPoint origin =
        annotation.position.boxOrigin(width, height, size.width(), size.height());
    return QRectF(origin.x, origin.y, size.width(), size.height());
}

void drawBlurredAsset(const VisualAssetRenderable& renderable, QPainter& painter, double width,
                      double height, const QRectF& rect, double blurRadius) {
    constexpr double largestSide = std::numeric_limits<int>::max();
    // Checked here as well because this function can be called from outside renderOverlay, with a
    // size that has not been through its test.
    if (!(width >= 1 && height >= 1 && width <= largestSide && height <= largestSide)) return;
    QImage scratch = makeScratchImage(static_cast<int>(width), static_cast<int>(height));
    if (scratch.isNull()) return;
    QPainter scratchPainter(&scratch);
    if (!scratchPainter.isActive()) return;
    prepareOverlayPainter(scratchPainter);
    // Whatever part of the rectangle lies outside the frame is cut off here, so it adds no colour
    // to the blur at the frame's edge.
    scratchPainter.drawImage(rect, renderable.image);
    scratchPainter.end();
    drawBlurredScratch(painter, scratch, blurRadius);
}

}  // namespace vexelo::AnnotationRenderer
