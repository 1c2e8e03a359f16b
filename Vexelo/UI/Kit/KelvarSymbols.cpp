/*
 * Turns a symbol name into a resource path and renders the SVG found there in three ways: tinted
 * onto a painter, as an icon, or as the untinted picture. The public functions first ask
 * hasKelvarSymbol, so an unknown name ends with nothing drawn or a null result. Icons go through
 * the painting function and share its kept layers, while the untinted image is rendered afresh at
 * each call. Both caches are thread_local, so threads share no entries and need no lock.
 */
#include "Vexelo/UI/Kit/KelvarSymbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vexelo {

namespace {

QString symbolPath(const QString& name) {
    return QStringLiteral(":/kelvar/symbols/") + name + QStringLiteral(".svg");
}

}  // namespace

bool hasKelvarSymbol(const QString& name) {
    if (name.isEmpty()) return false;
    // Asked at every paint of a lane header, key and tool button; the artwork is compiled in
    // and never changes, so each name is looked up in the resources once.
    thread_local QHash<QString, bool> known;
    const auto found = known.constFind(name);
    if (found != known.constEnd()) return *found;
    const bool exists = QFile::exists(symbolPath(name));
    // Past 1024 names an answer is still given but no longer kept, which bounds the table.
    if (known.size() < 1024) known.insert(name, exists);
    return exists;
}

void paintKelvarSymbol(QPainter& painter, const QRectF& rect, const QString& name,
                       const QColor& color) {
    if (!hasKelvarSymbol(name) || rect.isEmpty()) return;
    const QPaintDevice* device = painter.device();
    const double scale = device ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
    // The symbol gets the largest centred square: a 20 by 14 rect gives side 14 and, at scale 2, a
    // layer of 28 by 28 pixels.
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QSize pixels(int(std::ceil(side * scale)), int(std::ceil(side * scale)));
    // Lane headers, keys and the timeline's end flag draw their symbols at every repaint; each
    // coloured picture is read from its artwork once and kept.
    struct Layer {
        QString name;
        QSize pixels;
        QRgb color;
        double scale;
        QImage image;
    };
    thread_local std::vector<Layer> layers;
    const QRgb rgba = color.rgba();
    auto found = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) {
        return l.pixels == pixels && l.color == rgba && l.scale == scale && l.name == name;
    });
    if (found == layers.end()) {
        QImage layer;
        QSvgRenderer renderer(symbolPath(name));
        if (renderer.isValid()) {
            // The pictures are drawn in black; the colour replaces it, keeping their coverage.
            layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter p(&layer);
                p.setRenderHint(QPainter::Antialiasing);
                renderer.render(&p, QRectF(QPointF(0, 0), layer.size()));
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(layer.rect(), color);
            }
            // Set only after painting: the render above fills the layer in raw pixels, and from
            // here on drawImage shows it at its size in points.
            layer.setDevicePixelRatio(scale);
        }
        constexpr std::size_t keptLayers = 128;
        if (layers.size() >= keptLayers) layers.clear();
        // Artwork that fails to parse is stored as a null image too, so the next paint finds it
        // instead of parsing again.
        layers.push_back({name, pixels, rgba, scale, std::move(layer)});
        // Clearing and inserting invalidate the old iterator, so it is taken anew.
        found = layers.end() - 1;
    }
    if (!found->image.isNull()) painter.drawImage(square.topLeft(), found->image);
}

QIcon kelvarSymbolIcon(const QString& name, const QColor& color, int points) {
    if (!hasKelvarSymbol(name)) return {};
    const double scale = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(int(std::ceil(points * scale)), int(std::ceil(points * scale))));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap goes into the icon.
        QPainter painter(&pixmap);
        paintKelvarSymbol(painter, QRectF(0, 0, points, points), name, color);
    }
    return QIcon(pixmap);
}

QImage kelvarSymbolImage(const QString& name, QSize points, qreal devicePixelRatio) {
    if (!hasKelvarSymbol(name)) return {};
    QSvgRenderer renderer(symbolPath(name));
    if (!renderer.isValid()) return {};
    QImage image(points * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

}  // namespace vexelo
