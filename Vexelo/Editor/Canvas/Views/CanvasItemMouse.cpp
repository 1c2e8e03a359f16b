/*
 * Keeps one flag, m_pressed, that decides who gets the pointer. A left press the layer takes
 * raises it, moves are then routed by it, and the left release lowers it.
 */
#include "Vexelo/Editor/Canvas/Views/CanvasItemMouse.h"

#include <QMouseEvent>

namespace vexelo {

namespace {

CanvasPoint canvasItemMousePoint(const QMouseEvent& event) {
    return {event.position().x(), event.position().y()};
}

}  // namespace

void CanvasItemMouse::press(QMouseEvent& event,
                            const std::function<bool(const CanvasPoint&)>& pressed) {
    // The button is tested first, so the layer is not asked about other buttons.
    if (event.button() != Qt::LeftButton || !pressed(canvasItemMousePoint(event))) {
        event.ignore();
        return;
    }
    m_pressed = true;
    event.accept();
}

void CanvasItemMouse::move(QMouseEvent& event, const Pointer& moved, const Pointer& hovered) {
    if (m_pressed) {
        moved(canvasItemMousePoint(event));
        event.accept();
        return;
    }
    hovered(canvasItemMousePoint(event));
    // The widget below sees the pointer too: its hover, and a drag it took the press of.
    event.ignore();
}

bool CanvasItemMouse::release(QMouseEvent& event, const Pointer& released) {
    if (!m_pressed || event.button() != Qt::LeftButton) {
        event.ignore();
        return false;
    }
    // Cleared before the callback, so code run from released already sees isPressed as false.
    m_pressed = false;
    released(canvasItemMousePoint(event));
    return true;
}

}  // namespace vexelo
