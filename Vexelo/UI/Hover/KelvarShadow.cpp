#include "Vexelo/UI/Hover/KelvarShadow.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vexelo {
namespace {

// One pass of a box blur of half-width `r` over the alpha of a premultiplied image, along rows
// (or columns when `vertical`).
void boxBlurAlpha(QImage& image, int r, bool vertical) {
    const int width = image.width();
    const int height = image.height();
    const int lines = vertical ? width : height;
    const int length = vertical ? height : width;
    std::vector<int> source(length);
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            const int x = vertical ? line : i;
            const int y = vertical ? i : line;
            source[i] = qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
        }
        int sum = 0;
        for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < length) ? source[i] : 0;
        for (int i = 0; i < length; ++i) {
            const int x = vertical ? line : i;
            const int y = vertical ? i : line;
            const int alpha = sum / window;
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(0, 0, 0, alpha);
            const int leaving = i - r;
            const int entering = i + r + 1;
            if (leaving >= 0) sum -= source[leaving];
            if (entering < length) sum += source[entering];
        }
    }
}

}  // namespace

void drawKelvarShadow(QPainter& painter, const QPainterPath& shape, const QColor& color,
                      double radius, double dx, double dy) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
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
    const int margin = 3 * pass + 1;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage mask(bounds.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        maskPainter.drawPath(shape.translated(-bounds.topLeft()));
    }
    for (int i = 0; i < 3; ++i) {
        boxBlurAlpha(mask, pass, false);
        boxBlurAlpha(mask, pass, true);
    }
    // Colour the blurred alpha.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tintPainter(&tinted);
        tintPainter.drawImage(0, 0, mask);
        tintPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tintPainter.fillRect(tinted.rect(), color);
    }
    painter.drawImage(bounds.topLeft() + QPointF(dx, dy), tinted);
}

}  // namespace vexelo
