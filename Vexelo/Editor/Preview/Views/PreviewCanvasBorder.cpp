#include "Vexelo/Editor/Preview/Views/PreviewCanvasBorder.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace vexelo {

namespace {

constexpr int fillRowsInPlace = 64;

// The colour whose solid fill blends as the line's pixel `pixel` (premultiplied) does, over any
// pixel of the `target` format; none when the paint engine's rounding would differ.
std::optional<QColor> solidColorBlendingAs(QRgb pixel, QImage::Format target) {
    const QColor color = QColor::fromRgba(qUnpremultiply(pixel));
    // Every value of every channel under it, drawn both ways.
    QImage asPixel(256, 1, target);
    for (int x = 0; x < 256; ++x) asPixel.setPixel(x, 0, qRgb(x, 255 - x, (x * 7) & 255));
    QImage asFill = asPixel;
    QImage line(256, 1, QImage::Format_ARGB32_Premultiplied);
    line.fill(pixel);
    {
        QPainter p(&asPixel);
        p.drawImage(0, 0, line);
    }
    {
        QPainter p(&asFill);
        p.fillRect(QRect(0, 0, 256, 1), color);
    }
    if (asPixel != asFill) return std::nullopt;
    return color;
}

}  // namespace

std::vector<RoundedPictureCorner> roundedPictureCorners(const QImage& picture, double radius,
                                                        const QColor& surround) {
    const qreal ratio = picture.devicePixelRatio();
    const QSize size(int(std::lround(picture.width() / ratio)),
                     int(std::lround(picture.height() / ratio)));
    const int r = int(std::ceil(radius));
    const int box = 3 * r;
    if (r <= 0 || size.width() <= box || size.height() <= box) return {};
    // Each corner is drawn in a quarter of a small picture, in a box of its own sharing the
    // corner's arc: a rounded clip is rasterised over every row of the device it is set on.
    QImage quarters((QSizeF(2 * box, 2 * box) * ratio).toSize(), picture.format());
    quarters.setDevicePixelRatio(ratio);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, box, box), radius, radius);
    std::vector<RoundedPictureCorner> corners;
    QPainter painter(&quarters);
    for (int i = 0; i < 4; ++i) {
        const bool right = i & 1;
        const bool bottom = i & 2;
        const QPoint quarter(right ? box : 0, bottom ? box : 0);
        const QRect square(QPoint(right ? box - r : 0, bottom ? box - r : 0), QSize(r, r));
        const QPoint at(right ? size.width() - r : 0, bottom ? size.height() - r : 0);
        painter.save();
        painter.translate(quarter);
        painter.fillRect(square, surround);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(rounded);
        painter.drawImage(QRectF(square), picture,
                          QRectF(at.x() * ratio, at.y() * ratio, r * ratio, r * ratio));
        painter.restore();
        const QRect done((QPointF(quarter + square.topLeft()) * ratio).toPoint(),
                         (QSizeF(r, r) * ratio).toSize());
        corners.push_back({at, quarters.copy(done)});
    }
    return corners;
}

void PreviewCanvasBorder::make(const Look& look, QImage::Format target, bool tables) {
    // A border paints or draws into pictures, not both: each makes only what it uses.
    if (tables) {
        m_lineLook = look;
        m_line.clear();
        m_lineBlends.clear();
    } else {
        m_look = look;
        m_target = target;
        m_fills.clear();
        m_pictures.clear();
    }
    const QRectF& canvas = look.canvas;
    const double radius = look.radius;
    const QColor& color = look.color;
    const qreal ratio = look.ratio;
    const QRect outer = canvas.toAlignedRect().adjusted(-2, -2, 2, 2);
    const int edge = int(std::ceil(radius)) + 3;
    if (outer.width() <= 2 * edge || outer.height() <= 2 * edge) return;
    QImage ring((QSizeF(outer.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    ring.setDevicePixelRatio(ratio);
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(color, 1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(canvas.translated(-outer.topLeft()), radius, radius);
    }
    // Pieces land on the pixels they were cut from only when a point is a whole number of
    // pixels; otherwise the pieces are pictures placed in points, as drawn.
    const int step = ratio == std::floor(ratio) ? int(ratio) : 0;
    const auto picture = [&](const QRect& r) {
        QRect device =
            QRectF(QRectF(r).topLeft() * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
        if (step > 0) {
            int top = device.bottom() + 1, bottom = device.top() - 1;
            int left = device.right() + 1, right = device.left() - 1;
            for (int y = device.top(); y <= device.bottom(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(ring.constScanLine(y));
                for (int x = device.left(); x <= device.right(); ++x) {
                    if (row[x] == 0) continue;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (top > bottom) return;
            device = QRect(QPoint(left, top), QPoint(right, bottom));
        }
        QImage part = ring.copy(device);
        // Whole-pixel pieces are drawn in device pixels.
        part.setDevicePixelRatio(step > 0 ? 1 : ratio);
        const QPoint at = step > 0 ? device.topLeft() : r.topLeft() + outer.topLeft();
        m_pictures.push_back({step > 0 ? at + outer.topLeft() * step : at, std::move(part)});
    };
    // A straight piece: its runs of one pixel value, along the line, as fills. The raster engine
    // blends a picture one row at a time, which for the side pieces' one or two columns costs a
    // call per pixel; a fill of a column is one span per row in one call.
    const auto straight = [&](const QRect& r, bool vertical) {
        if (step == 0) return picture(r);
        const QRect device(r.topLeft() * step, r.size() * step);
        std::vector<Fill> fills;
        const auto at = [&](int along, int across) {
            const int x = vertical ? across : along;
            const int y = vertical ? along : across;
            return reinterpret_cast<const QRgb*>(ring.constScanLine(y))[x];
        };
        const int acrossFrom = vertical ? device.left() : device.top();
        const int acrossTo = vertical ? device.right() : device.bottom();
        const int alongFrom = vertical ? device.top() : device.left();
        const int alongTo = vertical ? device.bottom() : device.right();
        for (int across = acrossFrom; across <= acrossTo; ++across) {
            int start = alongFrom;
            while (start <= alongTo) {
                const QRgb value = at(start, across);
                int end = start;
                while (end + 1 <= alongTo && at(end + 1, across) == value) ++end;
                if (value != 0) {
                    const std::optional<QColor> solid = solidColorBlendingAs(value, target);
                    if (!solid) return picture(r);
                    // A fill of more than about a hundred rows is handed to the paint engine's
                    // thread pool, which costs far more than the few pixels: columns go in
                    // pieces short enough to be filled in place.
                    const int piece = vertical ? fillRowsInPlace : end - start + 1;
                    for (int from = start; from <= end; from += piece) {
                        const int length = std::min(piece, end - from + 1);
                        const QRect run = vertical ? QRect(across, from, 1, length)
                                                   : QRect(from, across, length, 1);
                        fills.push_back({run.translated(outer.topLeft() * step), *solid});
                    }
                }
                start = end + 1;
            }
        }
        m_fills.insert(m_fills.end(), fills.begin(), fills.end());
    };
    // For drawing into a picture of 32-bit RGB without a paint engine: each pixel of the line,
    // all within the pieces along the edges, with the blend of its value over every value under
    // it, as the engine blends it.
    if (tables && step > 0) {
        std::vector<QRgb> values;
        const int band = edge * step;
        for (int y = 0; y < ring.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(ring.constScanLine(y));
            const bool across = y < band || y >= ring.height() - band;
            for (int x = 0; x < ring.width(); ++x) {
                if (!across && x == band) x = std::max(band, ring.width() - band);
                if (row[x] == 0) continue;
                const auto known = std::find(values.begin(), values.end(), row[x]);
                m_line.push_back(
                    {outer.topLeft() * step + QPoint(x, y), int(known - values.begin())});
                if (known == values.end()) values.push_back(row[x]);
            }
        }
        // A row for each value, drawn over every grey at once.
        if (!values.empty()) {
            const int count = int(values.size());
            QImage under(256, count, QImage::Format_RGB32);
            QImage line(256, count, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < count; ++y) {
                auto* greys = reinterpret_cast<QRgb*>(under.scanLine(y));
                auto* over = reinterpret_cast<QRgb*>(line.scanLine(y));
                for (int x = 0; x < 256; ++x) {
                    greys[x] = qRgb(x, x, x);
                    over[x] = values[std::size_t(y)];
                }
            }
            {
                QPainter p(&under);
                p.drawImage(0, 0, line);
            }
            m_lineBlends.resize(values.size());
            for (int y = 0; y < count; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(under.constScanLine(y));
                Blend& blend = m_lineBlends[std::size_t(y)];
                for (int x = 0; x < 256; ++x) {
                    blend[0][x] = std::uint8_t(qBlue(row[x]));
                    blend[1][x] = std::uint8_t(qGreen(row[x]));
                    blend[2][x] = std::uint8_t(qRed(row[x]));
                }
            }
        }
    }
    if (tables) return;
    const int w = outer.width();
    const int h = outer.height();
    for (const QRect& r : {QRect(0, 0, edge, edge), QRect(w - edge, 0, edge, edge),
                           QRect(0, h - edge, edge, edge), QRect(w - edge, h - edge, edge, edge)})
        picture(r);
    straight(QRect(edge, 0, w - 2 * edge, edge), false);
    straight(QRect(edge, h - edge, w - 2 * edge, edge), false);
    straight(QRect(0, edge, edge, h - 2 * edge), true);
    straight(QRect(w - edge, edge, edge, h - 2 * edge), true);
}

void PreviewCanvasBorder::paint(QPainter& painter, const QRectF& canvas, double radius,
                                const QColor& color, qreal ratio, QImage::Format target) {
    if (const Look look{canvas, radius, color, ratio}; !(m_look == look) || m_target != target)
        make(look, target, false);
    if (m_fills.empty() && m_pictures.empty()) return;
    painter.save();
    // Pieces are in device pixels when a point is a whole number of them.
    const int step = ratio == std::floor(ratio) ? int(ratio) : 0;
    if (step > 1) painter.scale(1.0 / step, 1.0 / step);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Fill& fill : m_fills) painter.fillRect(fill.rect, fill.color);
    for (const Picture& p : m_pictures) painter.drawImage(p.at, p.image);
    painter.restore();
}

bool PreviewCanvasBorder::prepare(const QRectF& canvas, double radius, const QColor& color,
                                  const QColor& surround, qreal ratio) {
    if (ratio != std::floor(ratio) || ratio < 1) return false;
    const int step = int(ratio);
    // The line's pixels do not depend on a paint's target.
    if (const Look look{canvas, radius, color, ratio}; !(m_lineLook == look))
        make(look, QImage::Format_RGB32, true);
    const int r = int(std::ceil(radius));
    const int box = 3 * r;
    if (m_cornerRadius != radius || m_cornerRatio != ratio || m_cornerSurround != surround) {
        // One box of the corners' shape per value, side by side, each filled with that grey and
        // drawn through its rounding over the surround as roundedPictureCorners draws a corner.
        m_cornerRadius = radius;
        m_cornerRatio = ratio;
        m_cornerSurround = surround;
        m_cornerSide = r * step;
        m_cornerPixels.clear();
        m_cornerBlends.clear();
        if (r > 0) {
            QImage drawn(QSize(256 * box, box) * step, QImage::Format_RGB32);
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(surround);
            QImage greys(drawn.size(), QImage::Format_RGB32);
            greys.setDevicePixelRatio(ratio);
            {
                QPainter p(&greys);
                for (int v = 0; v < 256; ++v)
                    p.fillRect(QRect(v * box, 0, box, box), QColor(v, v, v));
            }
            {
                // A clip per box: one path of them all is rasterised many times slower.
                QPainter p(&drawn);
                p.setRenderHint(QPainter::Antialiasing);
                for (int v = 0; v < 256; ++v) {
                    const QRectF one(v * box, 0, box, box);
                    QPainterPath rounded;
                    rounded.addRoundedRect(one, radius, radius);
                    p.save();
                    p.setClipPath(rounded);
                    p.drawImage(one, greys, QRectF(one.topLeft() * step, one.size() * step));
                    p.restore();
                }
            }
            // Drawn at every frame, while the tables are cold: only the pixels the rounding
            // changes are kept, and those outside it all share the surround's one table.
            Blend unchanged;
            for (int v = 0; v < 256; ++v)
                unchanged[0][v] = unchanged[1][v] = unchanged[2][v] = std::uint8_t(v);
            std::map<Blend, int> blends;
            const int side = m_cornerSide;
            for (int corner = 0; corner < 4; ++corner)
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) {
                        Blend blend;
                        const int inBoxX = (corner & 1 ? (box - r) * step : 0) + x;
                        const int inBoxY = (corner & 2 ? (box - r) * step : 0) + y;
                        for (int v = 0; v < 256; ++v) {
                            const QRgb out = drawn.pixel(v * box * step + inBoxX, inBoxY);
                            blend[0][v] = std::uint8_t(qBlue(out));
                            blend[1][v] = std::uint8_t(qGreen(out));
                            blend[2][v] = std::uint8_t(qRed(out));
                        }
                        if (blend == unchanged) continue;
                        const auto [kept, added] =
                            blends.try_emplace(blend, int(m_cornerBlends.size()));
                        if (added) m_cornerBlends.push_back(blend);
                        m_cornerPixels.push_back({corner, QPoint(x, y), kept->second});
                    }
        }
    }
    return true;
}

template <typename Visit>
bool PreviewCanvasBorder::visitPixels(QImage& picture, QPoint at, Visit&& visit) const {
    const qreal ratio = picture.devicePixelRatio();
    if (picture.format() != QImage::Format_RGB32 || ratio != m_lineLook.ratio ||
        ratio != m_cornerRatio || m_lineLook.radius != m_cornerRadius)
        return false;
    const int step = int(ratio);
    const int r = int(std::ceil(m_lineLook.radius));
    const int box = 3 * r;
    const int width = picture.width();
    const int height = picture.height();
    // Too small to round, as roundedPictureCorners has it.
    const bool rounds = r > 0 && width > box * step && height > box * step;
    const int side = m_cornerSide;
    uchar* bits = picture.bits();
    const qsizetype rowBytes = picture.bytesPerLine();
    const auto pixelAt = [&](int x, int y) -> QRgb& {
        return reinterpret_cast<QRgb*>(bits + y * rowBytes)[x];
    };
    if (rounds)
        for (const CornerPixel& p : m_cornerPixels)
            visit(pixelAt((p.corner & 1 ? width - side : 0) + p.at.x(),
                          (p.corner & 2 ? height - side : 0) + p.at.y()),
                  m_cornerBlends[std::size_t(p.blend)]);
    const QPoint origin = at * step;
    for (const LinePixel& p : m_line) {
        const QPoint in = p.at - origin;
        if (in.x() >= 0 && in.y() >= 0 && in.x() < width && in.y() < height)
            visit(pixelAt(in.x(), in.y()), m_lineBlends[std::size_t(p.blend)]);
    }
    return true;
}

bool PreviewCanvasBorder::draw(QImage& picture, QPoint at, std::vector<QRgb>* replaced) const {
    if (replaced) replaced->clear();
    return visitPixels(picture, at, [&](QRgb& pixel, const Blend& blend) {
        if (replaced) replaced->push_back(pixel);
        pixel = qRgb(blend[2][qRed(pixel)], blend[1][qGreen(pixel)], blend[0][qBlue(pixel)]);
    });
}

void PreviewCanvasBorder::undraw(QImage& picture, QPoint at,
                                 const std::vector<QRgb>& replaced) const {
    // Where the corners and the line meet, a pixel was drawn over twice: put back in the
    // reverse order, the first value it held is the one left.
    std::vector<QRgb*> pixels;
    pixels.reserve(replaced.size());
    if (!visitPixels(picture, at, [&](QRgb& pixel, const Blend&) { pixels.push_back(&pixel); }) ||
        pixels.size() != replaced.size())
        return;
    for (std::size_t i = pixels.size(); i-- > 0;) *pixels[i] = replaced[i];
}

}  // namespace vexelo
