#pragma once

// The preset grids of the Background tab: six columns of 32-point tiles, a gradient swatch or a
// wallpaper thumbnail each, the selected one outlined in the focus colour.

#include <QAbstractButton>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Features/Background/BackgroundInspector.h"

namespace vexelo {

class BackgroundPresetTileButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { gradient, wallpaper };
    BackgroundPresetTileButton(Kind kind, std::string id, QWidget* parent = nullptr);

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

class BackgroundPresetGrid : public QWidget {
    Q_OBJECT
public:
    using Tiles = std::function<std::vector<BackgroundPresetTile>()>;
    // `tiles` gives the grid's presets (always the same ids) and which is selected.
    BackgroundPresetGrid(BackgroundPresetTileButton::Kind kind, Tiles tiles, QString tooltip,
                         std::function<void(const std::string&)> picked, QWidget* parent = nullptr);

    void refresh();
    const std::vector<BackgroundPresetTileButton*>& tiles() const { return m_tiles; }

private:
    Tiles m_source;
    std::vector<BackgroundPresetTileButton*> m_tiles;
};

}  // namespace vexelo
