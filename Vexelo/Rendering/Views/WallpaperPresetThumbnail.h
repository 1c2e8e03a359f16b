#pragma once

// The small tile that stands for one wallpaper preset in the background inspector: the picture
// of the preset in a 44 × 32 point rounded tile with a border that shows the selection.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include "Vexelo/Model/TimelineWallpaperPresets.h"

class QPainter;

namespace vexelo {

struct WallpaperPresetThumbnail {
    TimelineWallpaperImagePreset preset;
    bool isSelected = false;
    QColor selectedColor;
    QColor unselectedColor;
    // Fills the tile when the preset has no picture to show.
    QColor placeholderColor;

    static constexpr QSizeF tileSize{44, 32};
    static constexpr double tileCornerRadius = 2;

    WallpaperPresetThumbnail();
    WallpaperPresetThumbnail(TimelineWallpaperImagePreset preset, bool isSelected,
                             QColor selectedColor, QColor unselectedColor, QColor placeholderColor);
    WallpaperPresetThumbnail(const WallpaperPresetThumbnail&);
    WallpaperPresetThumbnail(WallpaperPresetThumbnail&&) noexcept;
    WallpaperPresetThumbnail& operator=(const WallpaperPresetThumbnail&);
    WallpaperPresetThumbnail& operator=(WallpaperPresetThumbnail&&) noexcept;
    ~WallpaperPresetThumbnail();

    // The rounded tile outline, at the origin.
    static QPainterPath tileShape();

    // The tile's content, clipped to the tile shape, with its top-left corner at the origin.
    void paintContent(QPainter& painter) const;
    // Content and border.
    void paint(QPainter& painter) const;
    // The whole tile at `devicePixelRatio` pixels per point.
    QImage image(double devicePixelRatio = 1) const;

    // The application image that stands for a picture wallpaper: its "-thumb" image, else the
    // full picture; null when neither exists.
    static QImage pictureFor(const std::string& assetName);
};

}  // namespace vexelo
