/*
 * Draws the Background tab's preset tiles and gives them to the inspector's card view through the
 * two overrides at the end. The tile's id is the one link to its preset: it is looked up again
 * when the tile paints, so no colours or pictures are copied into the tile. A wallpaper thumbnail
 * is rendered once with its selection outline in it and kept until the selection or the screen's
 * pixel ratio changes, while a gradient is painted directly each time.
 */
#include "Vexelo/Editor/Features/Background/Views/BackgroundPresetPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/Rendering/Views/WallpaperPresetThumbnail.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr int presetTileHeight = 32;

}  // namespace

BackgroundPresetTileButton::BackgroundPresetTileButton(Kind kind, std::string id,
                                                       const std::string& title, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_id(std::move(id)) {
    setObjectName(QString::fromStdString(m_id));
    // An untitled preset is announced by its id, so the tile is not left without an accessible
    // name.
    setAccessibleName(QString::fromStdString(title.empty() ? m_id : title));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(presetTileHeight);
    // A column is 32 to 44 points wide; a thumbnail narrower than its 44 points is scaled down.
    setMinimumWidth(32);
    setMaximumWidth(static_cast<int>(WallpaperPresetThumbnail::tileSize.width()));
}

void BackgroundPresetTileButton::setSelectedPreset(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    // The outline is part of the kept picture, so a change of selection has to drop it or the old
    // look would be drawn again.
    m_thumbnail = QImage();
    setProperty("selectedPreset", selected);
    update();
}

QSize BackgroundPresetTileButton::sizeHint() const {
    return {44, presetTileHeight};
}

void BackgroundPresetTileButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette palette = kelvarTheme(this);
    if (m_kind == Kind::wallpaper) {
        const double ratio = devicePixelRatioF();
        if (m_thumbnail.isNull() || m_thumbnail.devicePixelRatio() != ratio) {
            const std::optional<TimelineWallpaperImagePreset> preset =
                TimelineWallpaperImagePreset::preset(m_id);
            // An id without a preset leaves the tile blank.
            if (!preset) return;
            m_thumbnail = WallpaperPresetThumbnail(*preset, m_selected, palette.focusRing,
                                                   kelvarColorAtOpacity(palette.separator, 0.75),
                                                   palette.surfacePrimary)
                              .image(ratio);
        }
        const QSizeF tile = WallpaperPresetThumbnail::tileSize;
        // Shrinks a narrow tile's picture but does not enlarge it: at 32 points of 44 the scale is
        // about 0.73, and the result is centred.
        const double scale = std::min(1.0, width() / tile.width());
        const QSizeF drawn = tile * scale;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn),
            m_thumbnail);
        return;
    }
    const std::optional<TimelineBackgroundGradientPreset> preset =
        TimelineBackgroundGradientPreset::preset(m_id);
    if (!preset) return;
    // The one-point inset leaves room for the selected outline, whose pen of 2 reaches one point
    // beyond the path.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, qColorFromRGBA(preset->start));
    fill.setColorAt(1, qColorFromRGBA(preset->end));
    const QPainterPath shape = kelvarContinuousRoundedRect(box, 8);
    painter.fillPath(shape, fill);
    painter.setPen(m_selected ? QPen(palette.focusRing, 2)
                              : QPen(kelvarColorAtOpacity(palette.separator, 0.75), 1));
    painter.drawPath(shape);
}

QAbstractButton* BackgroundPresetPictures::makeTile(const InspectorPresetTile& tile,
                                                    QWidget* parent) const {
    return new BackgroundPresetTileButton(m_kind, tile.name.empty() ? tile.title : tile.name,
                                          tile.title, parent);
}

// The cast is unchecked, so `tile` has to be one that makeTile built.
void BackgroundPresetPictures::showChosen(QAbstractButton* tile, bool chosen) const {
    static_cast<BackgroundPresetTileButton*>(tile)->setSelectedPreset(chosen);
}

}  // namespace vexelo
