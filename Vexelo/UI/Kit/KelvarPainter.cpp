#include "Vexelo/UI/Kit/KelvarPainter.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "Vexelo/UI/Hover/KelvarBoxBlur.h"
#include "Vexelo/UI/Hover/KelvarPictureCache.h"

namespace vexelo {

namespace {

// How far along each side a continuous corner reaches, and where its handles end, as parts of
// the radius: longer than a circle's quarter (1) with longer handles, so the curvature grows from
// zero instead of jumping.
constexpr double cornerExtent = 1.28;
constexpr double cornerHandleEnd = 0.42;

double layerScale(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
}

// The room a shadow's layer keeps around its shape for the blur.
int shadowMargin(double blurRadius) {
    return int(std::ceil(blurRadius * 1.5 + 2));
}

// The half width of each of kelvarBlur's box passes for a blur of `radius` pixels. The radius is
// taken as two standard deviations; three box passes of width w add up to the variance
// (w² - 1) / 4, so w = sqrt(4 σ² + 1).
int blurPassHalf(double radius) {
    const double sigma = radius / 2;
    const int half = std::max(0, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    return std::max(1, half);
}

}  // namespace

QPainterPath kelvarContinuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const double shorter = std::min(rect.width(), rect.height());
    radius = std::clamp(radius, 0.0, shorter / 2);
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    if (radius >= shorter / 2 - 1e-9) {
        path.addRoundedRect(rect, shorter / 2, shorter / 2);
        return path;
    }
    // Each corner reaches cornerExtent × radius along its sides, or half the side if shorter.
    const double ex = std::min(radius * cornerExtent, rect.width() / 2);
    const double ey = std::min(radius * cornerExtent, rect.height() / 2);
    const double hx = ex * cornerHandleEnd / cornerExtent;
    const double hy = ey * cornerHandleEnd / cornerExtent;
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + ex, t);
    path.lineTo(r - ex, t);
    path.cubicTo(r - hx, t, r, t + hy, r, t + ey);
    path.lineTo(r, b - ey);
    path.cubicTo(r, b - hy, r - hx, b, r - ex, b);
    path.lineTo(l + ex, b);
    path.cubicTo(l + hx, b, l, b - hy, l, b - ey);
    path.lineTo(l, t + ey);
    path.cubicTo(l, t + hy, l + hx, t, l + ex, t);
    path.closeSubpath();
    return path;
}

QPainterPath kelvarCapsule(const QRectF& rect) {
    return kelvarContinuousRoundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

QLinearGradient kelvarLinearGradient(QPointF from, QPointF to, const std::vector<QColor>& colors) {
    QLinearGradient gradient(from, to);
    const size_t n = colors.size();
    for (size_t i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : double(i) / double(n - 1), colors[i]);
    return gradient;
}

QLinearGradient kelvarLinearGradient(QPointF from, QPointF to,
                                     std::initializer_list<QColor> colors) {
    return kelvarLinearGradient(from, to, std::vector<QColor>(colors));
}

QLinearGradient kelvarTopToBottom(const QRectF& rect, std::initializer_list<QColor> colors) {
    return kelvarLinearGradient(QPointF(rect.center().x(), rect.top()),
                                QPointF(rect.center().x(), rect.bottom()), colors);
}

QLinearGradient kelvarBottomToTop(const QRectF& rect, std::initializer_list<QColor> colors) {
    return kelvarLinearGradient(QPointF(rect.center().x(), rect.bottom()),
                                QPointF(rect.center().x(), rect.top()), colors);
}

QLinearGradient kelvarLeadingToTrailing(const QRectF& rect, std::initializer_list<QColor> colors) {
    return kelvarLinearGradient(QPointF(rect.left(), rect.center().y()),
                                QPointF(rect.right(), rect.center().y()), colors);
}

QRadialGradient kelvarRadialGradient(QPointF center, double startRadius, double endRadius,
                                     std::initializer_list<QColor> colors) {
    // Qt's extended radial gradient runs from a focal circle to the centre circle; with both at
    // one point it is a plain ring gradient from startRadius to endRadius.
    QRadialGradient gradient(center, endRadius, center, std::min(startRadius, endRadius));
    const std::vector<QColor> list(colors);
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : double(i) / double(n - 1), list[i]);
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

QColor kelvarGrey(int w) {
    return QColor(w, w, w);
}

QColor kelvarGreyF(double w) {
    QColor c;
    c.setRgbF(float(w), float(w), float(w), 1.0f);
    return c;
}

QColor kelvarBlack(double opacity) {
    QColor c(0, 0, 0);
    c.setAlphaF(float(opacity));
    return c;
}

QColor kelvarWhite(double opacity) {
    QColor c(255, 255, 255);
    c.setAlphaF(float(opacity));
    return c;
}

void kelvarStrokeInside(QPainter& painter, const QRectF& rect, double radius, double width,
                        const QBrush& brush) {
    if (width <= 0) return;
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    QPen pen(brush, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPath(kelvarContinuousRoundedRect(inner, std::max(0.0, radius - width / 2)));
    painter.restore();
}

void kelvarBlur(QImage& image, double radius) {
    if (radius <= 0.01 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int passHalf = blurPassHalf(radius);
    // Three passes of a box filter along rows and along columns approach a Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        kelvarBoxBlurPass(image.bits(), image.bytesPerLine(), image.width(), image.height(), 4,
                          passHalf, false);
        kelvarBoxBlurPass(image.bits(), image.bytesPerLine(), image.width(), image.height(), 4,
                          passHalf, true);
    }
}

namespace {

QSize shadowLayerPixels(const QRectF& area, double scale) {
    return QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
}

// What `draw` paints over `area`, as a silhouette in the shadow's colour, blurred.
QImage blurredShadowLayer(const QRectF& area, double scale, const KelvarShadow& shadow,
                          const std::function<void(QPainter&)>& draw) {
    QImage layer(shadowLayerPixels(area, scale), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        draw(p);
        // Keep the silhouette only, in the shadow's colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.resetTransform();
        p.fillRect(layer.rect(), shadow.color);
    }
    kelvarBlur(layer, shadow.blurRadius * scale);
    layer.setDevicePixelRatio(scale);
    return layer;
}

}  // namespace

void kelvarDrawShadowOf(QPainter& painter, const QRectF& bounds, const KelvarShadow& shadow,
                        const std::function<void(QPainter&)>& draw) {
    if (shadow.color.alpha() == 0 || bounds.isEmpty()) return;
    const double scale = layerScale(painter);
    const double margin = shadowMargin(shadow.blurRadius);
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    const QImage layer = blurredShadowLayer(area, scale, shadow, draw);
    painter.save();
    painter.drawImage(area.topLeft() + shadow.offset, layer);
    painter.restore();
}

namespace {

// A shadow's blurred layer depends only on the shape as seen from the layer's corner, the
// shadow's colour and blur, and the pixel ratio.
struct ShadowLayerKey {
    std::vector<double> shape;
    quint64 color = 0;
    double blurRadius = 0;
    double scale = 1;
    QSize pixels;

    bool operator<(const ShadowLayerKey& other) const {
        return std::forward_as_tuple(shape, color, blurRadius, scale, pixels.width(),
                                     pixels.height()) <
               std::forward_as_tuple(other.shape, other.color, other.blurRadius, other.scale,
                                     other.pixels.width(), other.pixels.height());
    }
};

// The keys of a row, the faces of a picker and the same controls in every window cast the same
// few shadows: each is blurred once.
KelvarPictureCache<ShadowLayerKey>& shadowLayers() {
    static constexpr qint64 maxPixels = 2 << 20;
    static KelvarPictureCache<ShadowLayerKey> cache(SIZE_MAX, maxPixels, maxPixels / 8);
    return cache;
}

}  // namespace

void kelvarDrawShadow(QPainter& painter, const QPainterPath& shape, const KelvarShadow& shadow) {
    const QRectF bounds = shape.boundingRect();
    if (shadow.color.alpha() == 0 || bounds.isEmpty()) return;
    const double scale = layerScale(painter);
    const double margin = shadowMargin(shadow.blurRadius);
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    ShadowLayerKey key;
    key.shape = kelvarPathKey(shape, double(shape.fillRule()), area.topLeft());
    key.color = quint64(shadow.color.rgba64());
    key.blurRadius = shadow.blurRadius;
    key.scale = scale;
    key.pixels = shadowLayerPixels(area, scale);
    std::optional<QImage> layer = shadowLayers().find(key);
    if (!layer) {
        layer = blurredShadowLayer(area, scale, shadow, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPath(shape);
        });
        shadowLayers().keep(std::move(key), *layer);
    }
    painter.save();
    painter.drawImage(area.topLeft() + shadow.offset, *layer);
    painter.restore();
}

void kelvarDrawNineSlice(QPainter& painter, const QRectF& target, const QImage& tile, int slice) {
    const double scale = tile.devicePixelRatio();
    const double side = tile.width() / scale;
    if (target.width() < side || target.height() < side) return;
    const double xs[] = {target.left(), target.left() + slice, target.right() - slice,
                         target.right()};
    const double ys[] = {target.top(), target.top() + slice, target.bottom() - slice,
                         target.bottom()};
    // The tile's cuts in its own pixels: the corner slices and the one middle row or column.
    const double cuts[] = {0, slice * scale, (slice + 1) * scale, (2 * slice + 1) * scale};
    painter.save();
    // The middle slices are alike along their length: stretched without smoothing they keep
    // their pixels exactly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawImage(
                QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1])), tile,
                QRectF(QPointF(cuts[column], cuts[row]), QPointF(cuts[column + 1], cuts[row + 1])));
    painter.restore();
}

namespace {

using RoundedShadowKey = std::tuple<double, double, quint64, double>;

// The blur's reach, in pixels of the layer it runs on: three box passes of kelvarBlur.
int blurReach(double radius) {
    return radius <= 0.01 ? 0 : 3 * blurPassHalf(radius);
}

// Logical pixels from a shadow tile's edge to its middle row and column: the blur's room around
// the rectangle, the corner's reach along the sides and the blur's reach past that, so the middle
// row and column are what any larger rectangle has there.
int roundedShadowSlice(double cornerRadius, const KelvarShadow& shadow, double scale) {
    const int corner = int(std::ceil(cornerRadius * cornerExtent)) + 1;
    const int reach = int(std::ceil(blurReach(shadow.blurRadius * scale) / scale)) + 1;
    return shadowMargin(shadow.blurRadius) + corner + reach;
}

// A small rounded rectangle's shadow, made once per radius, shadow and pixel ratio.
QImage roundedShadowTile(double cornerRadius, const KelvarShadow& shadow, double scale) {
    // A handful of radii and colours are in use; a theme change brings a new handful.
    static KelvarPictureCache<RoundedShadowKey> tiles(64, INT64_MAX, INT64_MAX);
    const RoundedShadowKey key{cornerRadius, shadow.blurRadius, quint64(shadow.color.rgba64()),
                               scale};
    if (std::optional<QImage> found = tiles.find(key)) return *found;
    const int margin = shadowMargin(shadow.blurRadius);
    const int slice = roundedShadowSlice(cornerRadius, shadow, scale);
    const int side = 2 * slice + 1;
    QImage tile(int(std::lround(side * scale)), int(std::lround(side * scale)),
                QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(scale);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        const QRectF rect(margin, margin, side - 2 * margin, side - 2 * margin);
        kelvarDrawShadow(painter, kelvarContinuousRoundedRect(rect, cornerRadius),
                         {shadow.color, shadow.blurRadius, QPointF()});
    }
    tiles.keep(key, tile);
    return tile;
}

bool onPixelGrid(double logical, double scale) {
    const double device = logical * scale;
    return std::abs(device - std::round(device)) < 1e-6;
}

}  // namespace

void kelvarDrawRoundedRectShadow(QPainter& painter, const QRectF& rect, double cornerRadius,
                                 const KelvarShadow& shadow) {
    if (shadow.color.alpha() == 0 || rect.isEmpty()) return;
    const double scale = layerScale(painter);
    const QTransform& transform = painter.transform();
    const int margin = shadowMargin(shadow.blurRadius);
    const double smallest = 2.0 * (roundedShadowSlice(cornerRadius, shadow, scale) - margin) + 1;
    const bool sliceable = transform.type() <= QTransform::TxTranslate && onPixelGrid(scale, 1) &&
                           onPixelGrid(transform.dx() + rect.x() + shadow.offset.x(), scale) &&
                           onPixelGrid(transform.dy() + rect.y() + shadow.offset.y(), scale) &&
                           onPixelGrid(rect.width(), scale) && onPixelGrid(rect.height(), scale) &&
                           rect.width() >= smallest && rect.height() >= smallest;
    if (!sliceable) {
        kelvarDrawShadow(painter, kelvarContinuousRoundedRect(rect, cornerRadius), shadow);
        return;
    }
    kelvarDrawNineSlice(painter,
                        rect.adjusted(-margin, -margin, margin, margin).translated(shadow.offset),
                        roundedShadowTile(cornerRadius, shadow, scale),
                        roundedShadowSlice(cornerRadius, shadow, scale));
}

void kelvarFillInRowBands(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    const double scale = layerScale(painter);
    const double band = std::max(1.0, std::floor(64 / scale));
    // Bands off the pixel grid would meet inside a row.
    if (rect.height() <= band || rect.top() * scale != std::floor(rect.top() * scale) ||
        painter.transform().type() > QTransform::TxTranslate)
        return painter.fillRect(rect, brush);
    for (double top = rect.top(); top < rect.bottom(); top += band)
        painter.fillRect(
            QRectF(rect.left(), top, rect.width(), std::min(band, rect.bottom() - top)), brush);
}

std::optional<QImage::Format> kelvarBackingStoreFormat(const QWidget& widget) {
    QBackingStore* store = widget.backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return std::nullopt;
    return static_cast<const QImage*>(device)->format();
}

namespace {

struct SlicedTileKey {
    QString key;
    double scale = 1;
    int left = 0, top = 0, right = 0, bottom = 0;

    bool operator<(const SlicedTileKey& other) const {
        return std::tie(key, scale, left, top, right, bottom) <
               std::tie(other.key, other.scale, other.left, other.top, other.right, other.bottom);
    }
};

// A few cards per window and theme, and a few looks of a lane's bars; a theme change brings
// new ones.
QImage slicedTile(const SlicedTileKey& key, const QSize& size,
                  const std::function<void(QPainter&, const QRectF&)>& paint) {
    static KelvarPictureCache<SlicedTileKey> tiles(256, 2 << 20, INT64_MAX);
    if (std::optional<QImage> found = tiles.find(key)) return *found;
    QImage tile(size * int(key.scale), QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(key.scale);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        paint(painter, QRectF(QPointF(), QSizeF(size)));
    }
    tiles.keep(key, tile);
    return tile;
}

}  // namespace

void kelvarDrawSlicedCard(QPainter& painter, const QRect& target, const QString& key,
                          const KelvarTileSlices& slices,
                          const std::function<void(QPainter&, const QRectF&)>& paint) {
    const double scale = layerScale(painter);
    const QTransform& transform = painter.transform();
    const QSize size(slices.left + 1 + slices.right, slices.top + 1 + slices.bottom);
    const bool sliceable =
        scale == std::floor(scale) && transform.type() <= QTransform::TxTranslate &&
        onPixelGrid(transform.dx(), scale) && onPixelGrid(transform.dy(), scale) &&
        target.width() >= size.width() && target.height() >= size.height() &&
        std::min({slices.left, slices.top, slices.right, slices.bottom}) >= 0;
    if (!sliceable) {
        painter.save();
        paint(painter, QRectF(target));
        painter.restore();
        return;
    }
    const QImage tile =
        slicedTile({key, scale, slices.left, slices.top, slices.right, slices.bottom}, size, paint);
    const int xs[] = {target.left(), target.left() + slices.left,
                      target.left() + target.width() - slices.right,
                      target.left() + target.width()};
    const int ys[] = {target.top(), target.top() + slices.top,
                      target.top() + target.height() - slices.bottom,
                      target.top() + target.height()};
    const int cutsX[] = {0, slices.left, slices.left + 1, size.width()};
    const int cutsY[] = {0, slices.top, slices.top + 1, size.height()};
    painter.save();
    // The middle slices are alike along their length: stretched without smoothing they keep
    // their pixels exactly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            if (to.isEmpty()) continue;
            if (row == 1 && column == 1) continue;
            const QRectF from(QPointF(cutsX[column], cutsY[row]) * scale,
                              QPointF(cutsX[column + 1], cutsY[row + 1]) * scale);
            painter.drawImage(to, tile, from);
        }
    // The middle is one colour: filled, it costs a fraction of stretching a pixel over it.
    const QRectF middle(QPointF(xs[1], ys[1]), QPointF(xs[2], ys[2]));
    if (!middle.isEmpty()) {
        const QRgb pixel = tile.pixel(int(slices.left * scale), int(slices.top * scale));
        if (qAlpha(pixel) != 0)
            kelvarFillInRowBands(painter, middle,
                                 QColor::fromRgba64(QRgba64::fromArgb32(pixel).unpremultiplied()));
    }
    painter.restore();
}

void kelvarPaintOutlinedRect(QPainter& painter, const QRect& rect, const QColor& fill,
                             const QColor& stroke) {
    // Alike along its length past a few pixels from each end, and not stretched across.
    constexpr int ends = 3;
    const int above = rect.height() / 2;
    const KelvarTileSlices slices{ends, above, ends, std::max(0, rect.height() - above - 1)};
    // The lanes under the playhead paint at every picture of playback in one or two looks: the
    // tiles' key is written again only for another look.
    struct KeptKey {
        quint64 fill = 0;
        quint64 stroke = 0;
        QString key;
    };
    thread_local KeptKey kept[2];
    const quint64 fillKey = fill.rgba64();
    const quint64 strokeKey = stroke.rgba64();
    KeptKey* found = nullptr;
    for (KeptKey& k : kept)
        if (!k.key.isEmpty() && k.fill == fillKey && k.stroke == strokeKey) found = &k;
    if (!found) {
        std::swap(kept[0], kept[1]);
        kept[0] = {fillKey, strokeKey,
                   QStringLiteral("outlined %1 %2").arg(fillKey).arg(strokeKey)};
        found = &kept[0];
    }
    const QString key = found->key;
    kelvarDrawSlicedCard(painter, rect, key, slices,
                         [&fill, &stroke](QPainter& p, const QRectF& bounds) {
                             p.setRenderHint(QPainter::Antialiasing);
                             p.fillRect(bounds, fill);
                             p.setPen(QPen(stroke, 0.5));
                             p.setBrush(Qt::NoBrush);
                             p.drawRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25));
                         });
}

void kelvarAdjustColors(QImage& image, double saturation, double brightness) {
    if (saturation == 1 && brightness == 0) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a == 0) continue;
            const double r = qRed(p), g = qGreen(p), b = qBlue(p);
            // Luminance weights of sRGB; premultiplied colours keep their alpha as the ceiling.
            const double grey = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double shift = brightness * a;
            const auto channel = [&](double c) {
                return int(std::lround(
                    std::clamp(grey + saturation * (c - grey) + shift, 0.0, double(a))));
            };
            row[x] = qRgba(channel(r), channel(g), channel(b), a);
        }
    }
}

void kelvarDrawLayer(QPainter& painter, const QRectF& bounds, double margin, double saturation,
                     double brightness, double opacity,
                     const std::function<void(QPainter&)>& draw) {
    if (opacity <= 0 || bounds.isEmpty()) return;
    if (saturation == 1 && brightness == 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * opacity);
        draw(painter);
        painter.restore();
        return;
    }
    const double scale = layerScale(painter);
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    QImage layer(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        draw(p);
    }
    kelvarAdjustColors(layer, saturation, brightness);
    layer.setDevicePixelRatio(scale);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

}  // namespace vexelo
