#pragma once

// The mouse on a widget of canvas items (the visual-asset layer, the watermark overlay), turned
// into its layer's pointer calls: a left press the layer takes keeps the pointer until its
// release; any other press, and a release without one, is ignored and reaches the widgets
// below. With no press the pointer's shape shows what lies under it.

#include <QWidget>
#include <functional>
#include <optional>

#include "Vexelo/Editor/Canvas/Views/CanvasItemPainting.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

class QMouseEvent;

namespace vexelo {

class CanvasItemMouse {
public:
    using Pointer = std::function<void(const CanvasPoint&)>;

    bool isPressed() const { return m_pressed; }

    // `pressed` hands a left press to the layer and says whether the layer took it.
    void press(QMouseEvent& event, const std::function<bool(const CanvasPoint&)>& pressed);
    // During a press the point goes to `moved`; else to `hovered`, and the event goes on to the
    // widget below.
    void move(QMouseEvent& event, const Pointer& moved, const Pointer& hovered);
    // Returns whether a press ended here (after `released` had the point).
    bool release(QMouseEvent& event, const Pointer& released);

private:
    bool m_pressed = false;
};

// The pointer's shape over a hit of a layer (a handle's arrow, the picture's open hand); the
// widget's own where nothing is hit.
template <class Hit>
void showCanvasItemCursor(QWidget& view, const std::optional<Hit>& hit) {
    if (hit)
        view.setCursor(canvasItemCursor(hit->handle));
    else
        view.unsetCursor();
}

}  // namespace vexelo
