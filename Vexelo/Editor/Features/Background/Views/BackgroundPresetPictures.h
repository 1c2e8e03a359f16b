#pragma once

// The pictures of the Background tab's preset grids: 32-point tiles, a gradient swatch or a
// wallpaper thumbnail each, the selected one outlined in the focus colour.

#include <QAbstractButton>
#include <QImage>
#include <string>

#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"

namespace vexelo {

class BackgroundPresetTileButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { gradient, wallpaper };
    // `id` is the preset the tile applies and its object name; `title` is what it is called.
    BackgroundPresetTileButton(Kind kind, std::string id, const std::string& title,
                               QWidget* parent = nullptr);

    const std::string& presetID() const { return m_id; }
    bool isSelectedPreset() const { return m_selected; }
    void setSelectedPreset(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    std::string m_id;
    bool m_selected = false;
    // A wallpaper's thumbnail is drawn once per look, not at every paint.
    QImage m_thumbnail;
};

// Makes a tile of the kind for each preset of a grid: the tile's name is the preset's id, its
// accessible name the preset's title.
class BackgroundPresetPictures : public InspectorPresetPictures {
public:
    explicit BackgroundPresetPictures(BackgroundPresetTileButton::Kind kind) : m_kind(kind) {}
    QAbstractButton* makeTile(const InspectorPresetTile& tile, QWidget* parent) const override;
    void showChosen(QAbstractButton* tile, bool chosen) const override;

private:
    BackgroundPresetTileButton::Kind m_kind;
};

}  // namespace vexelo
