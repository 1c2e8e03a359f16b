#pragma once

// What the preview's item layers (the visual assets, the watermark) share: a transparent widget
// over the picture that follows the store and its layer model, draws its items with or without
// their pictures, and hands the mouse to its model's gesture through a CanvasItemMouse. A
// subclass answers the presses and hovers and refreshes what it shows; the moves and releases
// of a press its model took go to the model's gesture.

#include <QWidget>

#include "Vexelo/Editor/Canvas/Views/CanvasItemMouse.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class CanvasItemPointerSteps;
class TimelineEditorStore;

class CanvasItemLayerWidget : public QWidget {
public:
    // Off over a picture that already shows the items (the composed preview): only the
    // selection's chrome is drawn and takes the pointer.
    void setDrawsPictures(bool draws);
    bool drawsPictures() const { return m_drawsPictures; }

protected:
    explicit CanvasItemLayerWidget(QWidget* parent);

    // Refreshes after every change of the store but a playhead move alone; keeps the
    // subscription to the model, which refreshes after its changes. `pointer`, the model's
    // gesture, must outlive the widget.
    void follow(TimelineEditorStore& store, Subscription model, CanvasItemPointerSteps& pointer);

    virtual void refresh() = 0;
    // A left press at the point; returns whether the model took it.
    virtual bool pressed(const CanvasPoint& point, Qt::KeyboardModifiers modifiers) = 0;
    // The pointer over the layer with no button down.
    virtual void hovered(const CanvasPoint& point) = 0;

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    CanvasItemMouse m_mouse;
    // Whether the last refresh had something to draw.
    bool m_drewSomething = false;

private:
    Subscription m_storeSubscription;
    Subscription m_modelSubscription;
    CanvasItemPointerSteps* m_pointer = nullptr;
    bool m_drawsPictures = true;
};

}  // namespace vexelo
