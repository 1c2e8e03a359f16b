/*
 * Paints two small widgets for picture slots: a filled tile with a line-drawn symbol, and an image
 * scaled into an outlined rounded frame. Both build their shape with the same path helper and ask
 * the theme for colours during each paint, so no palette is cached. Their state is set by the
 * constructors alone, so showing another symbol or image takes a new widget.
 */
#include "Vexelo/UI/Kit/AssetSymbolTile.h"

#include <QPainter>
#include <QPainterPath>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QPainterPath roundedTilePath(const QRectF& rect, double cornerRadius) {
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

// A small line drawing standing in for the symbol: a framed landscape for the photo symbols
// (with a plus badge for "photo.badge.plus"), a wavy stroke for "scribble.variable".
void drawTileSymbol(QPainter& painter, const QString& systemImage, const QRectF& box) {
    // The glyph is centred, 45 % of the shorter side wide and four fifths of that high: a 100 x 60
    // box gives side 27 and a glyph of 27 x 21.6.
    const double side = std::min(box.width(), box.height()) * 0.45;
    const QRectF glyph(box.center().x() - side / 2, box.center().y() - side * 0.4, side,
                       side * 0.8);
    // Any other name falls through to the framed landscape, so an unknown symbol still draws
    // something.
    if (systemImage == QLatin1String("scribble.variable")) {
        QPainterPath wave(QPointF(glyph.left(), glyph.center().y()));
        wave.cubicTo(glyph.left() + glyph.width() * 0.3, glyph.top(),
                     glyph.left() + glyph.width() * 0.7, glyph.bottom(), glyph.right(),
                     glyph.center().y());
        painter.drawPath(wave);
        return;
    }
    painter.drawRoundedRect(glyph, 2, 2);
    QPainterPath hills(QPointF(glyph.left(), glyph.bottom()));
    hills.lineTo(glyph.left() + glyph.width() * 0.4, glyph.center().y());
    hills.lineTo(glyph.left() + glyph.width() * 0.65, glyph.bottom() - glyph.height() * 0.3);
    hills.lineTo(glyph.right(), glyph.bottom());
    painter.drawPath(hills);
    if (systemImage == QLatin1String("photo.badge.plus")) {
        // The plus is centred on the frame's top right corner, so part of it reaches past the
        // glyph: by 4.86 for a side of 27.
        const QPointF c(glyph.right(), glyph.top());
        const double r = side * 0.18;
        painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    }
}

}  // namespace

AssetSymbolTile::AssetSymbolTile(const QString& systemImage, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_systemImage(systemImage), m_cornerRadius(cornerRadius) {
    setObjectName(systemImage);
    setProperty("systemImage", systemImage);
}

void AssetSymbolTile::paintEvent(QPaintEvent*) {
    const KelvarPalette palette = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedTilePath(rect(), m_cornerRadius), palette.surfacePrimary);
    painter.setPen(QPen(palette.textSecondary, 1.2));
    painter.setBrush(Qt::NoBrush);
    drawTileSymbol(painter, m_systemImage, rect());
}

AssetSymbolTile* visualAssetPlaceholder(double cornerRadius, QWidget* parent) {
    return new AssetSymbolTile(QStringLiteral("scribble.variable"), cornerRadius, parent);
}

AssetPictureView::AssetPictureView(const QImage& image, Scaling scaling, double cornerRadius,
                                   QWidget* parent)
    : QWidget(parent), m_image(image), m_scaling(scaling), m_cornerRadius(cornerRadius) {}

void AssetPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the one-pixel outline inside the widget and on pixel centres,
    // where it stays sharp.
    const QPainterPath clip =
        roundedTilePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius);
    if (!m_image.isNull() && width() > 0 && height() > 0) {
        const QSizeF imageSize = m_image.size();
        // A 200 x 100 image in a 100 x 100 view is drawn 100 x 50 from y = 25 with fit, and 200 x
        // 100 from x = -50 with fill, where the clip cuts both sides.
        QSizeF drawn =
            imageSize.scaled(size(), m_scaling == Scaling::fit ? Qt::KeepAspectRatio
                                                               : Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                            drawn.width(), drawn.height());
        // The clip must be gone before the outline is drawn on the same path, or it would cut away
        // the outer half of the stroke.
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(target, m_image);
        painter.restore();
    }
    painter.setPen(QPen(kelvarColorAtOpacity(kelvarTheme(this).separator, 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}

}  // namespace vexelo
