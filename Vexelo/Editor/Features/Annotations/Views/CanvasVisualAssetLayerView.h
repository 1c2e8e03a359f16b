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

#include "Vexelo/Editor/Canvas/Views/CanvasItemLayerWidget.h"
#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"

namespace vexelo {

class CanvasPictureLoader;

class CanvasVisualAssetLayerView : public CanvasItemLayerWidget {
    Q_OBJECT
public:
    // `layer` and `pictures` must outlive the view.
    CanvasVisualAssetLayerView(CanvasVisualAssetLayer& layer, const CanvasPictureLoader& pictures,
                               QWidget* parent = nullptr);
    ~CanvasVisualAssetLayerView() override;

    // Seconds on the project timeline: the preview's time.
    void setTime(double time);
    double time() const { return m_time; }
    // Where something above the layer lies (widget coordinates): the layer neither draws nor
    // takes the pointer there.
    void setCoveredRegion(const QRegion& covered);

    // The assets drawn now at the widget's size; none while the layer is absent.
    std::optional<std::vector<CanvasVisualAssetItem>> shownItems() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void refresh() override;
    bool pressed(const CanvasPoint& point, Qt::KeyboardModifiers modifiers) override;
    void hovered(const CanvasPoint& point) override;

private:
    CanvasVisualAssetLayer& m_layer;
    const CanvasPictureLoader& m_pictures;
    double m_time = 0;
    QRegion m_covered;
};

}  // namespace vexelo
