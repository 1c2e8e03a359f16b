#pragma once

// The preview's annotation layer: a transparent widget the size of the output canvas as fitted
// into the preview, above the visual-asset layer. The picture beneath already shows the
// annotations (the export's drawing); this draws only the selection's chrome, the outline of
// the selected annotation and a selected spotlight's dashed outline and corner handles, and
// turns presses, drags and clicks into the layer's selection, moves and resizes. It takes the
// pointer only where an annotation is; a shown spotlight covers the whole canvas.

#include <QRegion>
#include <QWidget>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Canvas/Views/CanvasItemMouse.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class AnnotationCanvasLayerView : public QWidget {
    Q_OBJECT
public:
    // `layer` must outlive the view.
    explicit AnnotationCanvasLayerView(AnnotationCanvasLayer& layer, QWidget* parent = nullptr);
    ~AnnotationCanvasLayerView() override;

    // Seconds on the project timeline: the time of the picture beneath.
    void setTime(double time);
    double time() const { return m_time; }
    // Where something above the layer lies (widget coordinates): the layer neither draws nor
    // takes the pointer there.
    void setCoveredRegion(const QRegion& covered);

    // The annotations shown now at the widget's size; none while the layer is absent.
    std::optional<std::vector<AnnotationCanvasItem>> shownItems() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void showCursor(const std::optional<AnnotationCanvasHit>& hit);

    AnnotationCanvasLayer& m_layer;
    Subscription m_storeSubscription;
    Subscription m_layerSubscription;
    double m_time = 0;
    CanvasItemMouse m_mouse;
    QRegion m_covered;
    // What the last refresh found shown; every input of it refreshes, so paints and hovers
    // read it instead of laying the annotations out again.
    std::optional<std::vector<AnnotationCanvasItem>> m_items;
    bool m_drewSomething = false;
};

}  // namespace vexelo
