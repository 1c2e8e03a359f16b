/*
 * Produces the menu bar and menu item pictures: it loads a vector asset or a symbol, tints it, and
 * lays one picture over another. A missing source travels through as a null image, so callers get
 * an empty picture or icon instead of an error. Sizes are in points, and the pixel ratio gives the
 * number of pixels behind them.
 */
#include "Vexelo/App/Shell/State/KelvarMenuBarImages.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"

namespace vexelo {

namespace {

QImage renderedPicture(const QString& path, QSize points, qreal devicePixelRatio) {
    if (!QFile::exists(path)) return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    // The canvas is in pixels: 16 by 16 points at ratio 2 makes 32 by 32.
    QImage image(points * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Set after painting, so the renderer fills the raw pixel canvas and the result then reports
    // its size in points.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QString resourcePath(const char* folder, const QString& name) {
    return QString::fromStdString((applicationResourcesDirectory() / folder).string()) + '/' +
           name + QStringLiteral(".svg");
}

}  // namespace

QSizeF KelvarMenuBarImage::pointSize() const {
    // An explicit size wins over the one derived from the image, even when the image is null.
    if (points) return *points;
    return image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
}

QImage kelvarImageAsset(const QString& name, QSize points, qreal devicePixelRatio) {
    return renderedPicture(resourcePath("Images", name), points, devicePixelRatio);
}

QImage kelvarTintedImage(const QImage& image, const QColor& color) {
    if (image.isNull()) return image;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    // SourceAtop keeps the picture's own transparency and colours just what is already drawn. An
    // opaque colour replaces the original colours; a translucent one mixes with them.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter works in points on an image with a pixel ratio, so the rectangle does too: 32
    // pixels at ratio 2 are 16 points.
    painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), color);
    painter.end();
    return copy;
}

KelvarMenuBarImage makeMenuBarIcon() {
    QImage asset = kelvarImageAsset(QStringLiteral("MenuBarIcon"), menuBarIconPointSize,
                                    menuBarIconPixelRatio);
    // The bundled asset comes first and carries no description; the symbol is the fallback and is
    // described as "Vexelo".
    if (!asset.isNull()) return {asset, true, QString()};
    QImage symbol = kelvarSymbolImage(QStringLiteral("record.circle"), menuBarIconPointSize,
                                      menuBarIconPixelRatio);
    if (!symbol.isNull()) return {symbol, true, QStringLiteral("Vexelo")};
    return {};
}

KelvarMenuBarImage makeTintedMenuBarIcon(const QColor& color) {
    QString description;
    QImage source = kelvarImageAsset(QStringLiteral("MenuBarIcon"), menuBarIconPointSize,
                                     menuBarIconPixelRatio);
    if (source.isNull()) {
        source = kelvarSymbolImage(QStringLiteral("record.circle"), menuBarIconPointSize,
                                   menuBarIconPixelRatio);
        if (!source.isNull()) description = QStringLiteral("Recording");
    }
    // With neither source available, the tint passes the null image through and the description
    // stays empty.
    return {kelvarTintedImage(source, color), false, description};
}

KelvarMenuBarImage makeRecordingMenuBarIcon(const KelvarMenuBarImage& base,
                                            const KelvarMenuBarImage& overlay, double opacity) {
    // The overlay decides the size of the result, and the base is scaled to fit it. The standard
    // icon size is used just when both dimensions are zero.
    QSizeF size = overlay.pointSize();
    if (size.width() == 0 && size.height() == 0) size = QSizeF(menuBarIconPointSize);
    QImage composed((size * menuBarIconPixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    composed.setDevicePixelRatio(menuBarIconPixelRatio);
    // A size with one zero dimension gives a null canvas, which cannot be painted on; the size is
    // still reported.
    if (composed.isNull()) return {composed, false, base.accessibilityDescription, size};
    QPainter painter(&composed);
    const QRectF whole(QPointF(0, 0), size);
    if (!base.image.isNull()) painter.drawImage(whole, base.image);
    if (!overlay.image.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Set after the base is drawn, so it fades the overlay alone: at 0 the base shows by
        // itself, at 1 the overlay is at full strength.
        painter.setOpacity(opacity);
        painter.drawImage(whole, overlay.image);
    }
    painter.end();
    return {composed, false, base.accessibilityDescription, size};
}

QIcon makeMenuItemIcon(const QString& symbol, bool enabled, const QColor& textColor,
                       const QColor& tertiaryLabelColor) {
    const QImage picture = kelvarSymbolImage(symbol, QSize(16, 16), 2);
    if (picture.isNull()) return QIcon();
    const QImage drawn = kelvarTintedImage(picture, enabled ? textColor : tertiaryLabelColor);
    QIcon icon;
    // The menu shows this one picture whatever the item's state: the dimmed copy is made here.
    const QPixmap pixmap = QPixmap::fromImage(drawn);
    // The same pixmap is registered for all four modes, because QIcon would otherwise derive its
    // own variant, such as a greyed one for Disabled, on top of the tint.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    icon.addPixmap(pixmap, QIcon::Active);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

QColor kelvarSystemRed() {
    return QColor(255, 59, 48);
}

}  // namespace vexelo
