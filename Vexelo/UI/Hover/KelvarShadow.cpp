/*
 * Renders a path's silhouette into an off-screen image, blurs its alpha bytes, tints the result
 * and draws it at an offset through the caller's painter. Without a positive radius it does a
 * plain fill instead. Nothing is cached, so a repaint pays for the whole blur again.
 */
#include "Vexelo/UI/Hover/KelvarShadow.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Vexelo/UI/Hover/KelvarBoxBlur.h"

namespace vexelo {

void drawKelvarShadow(QPainter& painter, const QPainterPath& shape, const QColor& color,
                      double radius, double dx, double dy) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    // The negated test also sends a NaN radius down the sharp path, before it could reach lround.
    if (!(radius > 0)) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(shape.translated(dx, dy));
        painter.restore();
        return;
    }
    // Three box passes come close to a Gaussian; the radius reads as about two deviations.
    const int pass = std::max(1, static_cast<int>(std::lround(radius / 2.0)));
    // Radius 10 gives pass 5 and margin 16: five pixels for each of the three rounds, plus one.
    const int margin = 3 * pass + 1;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    // toSize rounds to nearest, so a width of 40.4 would become 40; the added pixel keeps the
    // fractional edge inside.
    QImage mask(bounds.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        maskPainter.drawPath(shape.translated(-bounds.topLeft()));
    }
    // Only the coverage is blurred: it is taken out as a plane of bytes and put back as black.
    const int width = mask.width();
    const int height = mask.height();
    // The plane has no row padding, so its stride is the width, whatever the image's scan lines
    // use.
    std::vector<std::uint8_t> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        std::uint8_t* plane = alpha.data() + static_cast<size_t>(width) * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) plane[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
    for (int i = 0; i < 3; ++i) {
        kelvarBoxBlurPass(alpha.data(), width, width, height, 1, pass, false);
        kelvarBoxBlurPass(alpha.data(), width, width, height, 1, pass, true);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        const std::uint8_t* plane =
            alpha.data() + static_cast<size_t>(width) * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) row[x] = qRgba(0, 0, 0, plane[x]);
    }
    // Colour the blurred alpha.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tintPainter(&tinted);
        tintPainter.drawImage(0, 0, mask);
        // SourceIn scales the colour by the mask's alpha: a colour of alpha 0.28 over coverage 0.5
        // leaves 0.14.
        tintPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tintPainter.fillRect(tinted.rect(), color);
    }
    painter.drawImage(bounds.topLeft() + QPointF(dx, dy), tinted);
}

}  // namespace vexelo
