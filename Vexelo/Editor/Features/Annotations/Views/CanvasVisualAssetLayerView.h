#pragma once

// The preview's visual-asset layer: a transparent widget the size of the output canvas as
// fitted into the preview, lying below the annotation layer. It draws the assets shown at the
// preview's time, the selected one with its border and handles, and turns presses, drags and
// clicks into the layer's selection, moves and resizes. Presses that hit no asset go to the
// widget below: the widget takes the pointer only where its assets are.

#include <QRegion>
#include <QWidget>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Canvas/Views/CanvasItemMouse.h"
#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class CanvasPictureLoader;

class CanvasVisualAssetLayerView : public QWidget {
    Q_OBJECT
public:
    // `layer` and `pictures` must outlive the view.
    CanvasVisualAssetLayerView(CanvasVisualAssetLayer& layer, const CanvasPictureLoader& pictures,
                               QWidget* parent = nullptr);
    ~CanvasVisualAssetLayerView() override;

    // Seconds on the project timeline: the preview's time.
    void setTime(double time);
    double time() const { return m_time; }
    // Off over a picture that already shows the assets (the composed preview): only the
    // selection's border and handles are drawn, and only the pictures and handles take the
    // pointer.
    void setDrawsPictures(bool draws);
    // Where something above the layer lies (widget coordinates): the layer neither draws nor
    // takes the pointer there.
    void setCoveredRegion(const QRegion& covered);

    // The assets drawn now at the widget's size; none while the layer is absent.
    std::optional<std::vector<CanvasVisualAssetItem>> shownItems() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    CanvasVisualAssetLayer& m_layer;
    const CanvasPictureLoader& m_pictures;
    Subscription m_storeSubscription;
    Subscription m_layerSubscription;
    double m_time = 0;
    CanvasItemMouse m_mouse;
    bool m_drawsPictures = true;
    QRegion m_covered;
    // Whether the last refresh had something to draw.
    bool m_drewSomething = false;
};

}  // namespace vexelo
