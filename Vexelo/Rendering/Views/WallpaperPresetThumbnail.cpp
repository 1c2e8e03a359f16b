/*
 * Renders a preset as a small rounded tile, either live from its procedural description or from a
 * picture on disk. image() prepares a bitmap and calls paint(), which draws paintContent() first
 * and the border over it. Both work in points with the tile at the origin, and both restore the
 * painter's state for the caller.
 */
#include "Vexelo/Rendering/Views/WallpaperPresetThumbnail.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "Vexelo/Rendering/States/WallpaperPicturePath.h"
#include "Vexelo/Rendering/Views/ProceduralWallpaperLayer.h"

namespace vexelo {

WallpaperPresetThumbnail::WallpaperPresetThumbnail() = default;
WallpaperPresetThumbnail::WallpaperPresetThumbnail(TimelineWallpaperImagePreset preset,
                                                   bool isSelected, QColor selectedColor,
                                                   QColor unselectedColor, QColor placeholderColor)
    : preset(std::move(preset)),
      isSelected(isSelected),
      selectedColor(selectedColor),
      unselectedColor(unselectedColor),
      placeholderColor(placeholderColor) {}
WallpaperPresetThumbnail::WallpaperPresetThumbnail(const WallpaperPresetThumbnail&) = default;
WallpaperPresetThumbnail::WallpaperPresetThumbnail(WallpaperPresetThumbnail&&) noexcept = default;
WallpaperPresetThumbnail& WallpaperPresetThumbnail::operator=(const WallpaperPresetThumbnail&) =
    default;
WallpaperPresetThumbnail& WallpaperPresetThumbnail::operator=(WallpaperPresetThumbnail&&) noexcept =
    default;
WallpaperPresetThumbnail::~WallpaperPresetThumbnail() = default;

QPainterPath WallpaperPresetThumbnail::tileShape() {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), tileSize), tileCornerRadius, tileCornerRadius);
    return shape;
}

QImage WallpaperPresetThumbnail::pictureFor(const std::string& assetName) {
    // A thumbnail that exists but cannot be decoded is passed over as well, so the full picture
    // still gets its chance.
    for (const std::string& name : {assetName + "-thumb", assetName}) {
        const auto path = wallpaperPicturePath(name);
        if (!path) continue;
        QImage picture(QString::fromStdString(path->string()));
        if (!picture.isNull()) return picture;
    }
    return {};
}

void WallpaperPresetThumbnail::paintContent(QPainter& painter) const {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPainterPath shape = tileShape();
    // A procedural description wins over an asset name when a preset has both.
    if (preset.proceduralPreset) {
        const auto& procedural = *preset.proceduralPreset;
        // Intersecting keeps any clip the caller has already set.
        painter.setClipPath(shape, Qt::IntersectClip);
        ProceduralWallpaperLayer(procedural.style, procedural.colors, procedural.seed, 0)
            .paint(painter, tileSize);
        painter.restore();
        return;
    }
    const QImage picture = preset.assetName ? pictureFor(*preset.assetName) : QImage();
    // Covers a preset without an asset name as well as a picture that failed to load, and keeps a
    // zero size out of the divisions below.
    if (picture.isNull()) {
        painter.fillPath(shape, placeholderColor);
        painter.restore();
        return;
    }
    // Fills the tile keeping the picture's own aspect; the tile cuts off the overflow.
    const double fill =
        std::max(tileSize.width() / picture.width(), tileSize.height() / picture.height());
    const QSizeF drawn(picture.width() * fill, picture.height() * fill);
    const QRectF target(
        QPointF((tileSize.width() - drawn.width()) / 2, (tileSize.height() - drawn.height()) / 2),
        drawn);
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.drawImage(target, picture);
    painter.restore();
}

void WallpaperPresetThumbnail::paint(QPainter& painter) const {
    paintContent(painter);
    // The clip from paintContent() is gone by now, so the pen can cover both sides of the outline.
    // In image() the outer half falls beyond the bitmap's edge.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen border(isSelected ? selectedColor : unselectedColor, isSelected ? 2 : 1, Qt::SolidLine,
                Qt::FlatCap, Qt::MiterJoin);
    border.setMiterLimit(10);
    painter.strokePath(tileShape(), border);
    painter.restore();
}

QImage WallpaperPresetThumbnail::image(double devicePixelRatio) const {
    // Zero, negative and NaN ratios count as 1.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Rounded up so that a fractional ratio still holds the whole tile: 1.1 gives 49 × 36 pixels.
    QImage tile(QSize(static_cast<int>(std::ceil(tileSize.width() * ratio)),
                      static_cast<int>(std::ceil(tileSize.height() * ratio))),
                QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that paint() can go on working in points.
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    paint(painter);
    return tile;
}

}  // namespace vexelo
