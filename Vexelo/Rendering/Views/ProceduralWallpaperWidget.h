#pragma once

// Shows a procedural wallpaper filling the widget; the caller animates it by changing the phase.

#include <QWidget>

#include "Vexelo/Rendering/Views/ProceduralWallpaperLayer.h"

namespace vexelo {

class ProceduralWallpaperWidget : public QWidget {
public:
    explicit ProceduralWallpaperWidget(QWidget* parent = nullptr);
    ~ProceduralWallpaperWidget() override;

    const ProceduralWallpaperLayer& layer() const { return m_layer; }
    // Repaints only when the picture changes.
    void setLayer(ProceduralWallpaperLayer layer);
    void setPhase(double phase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProceduralWallpaperLayer m_layer;
};

}  // namespace vexelo
