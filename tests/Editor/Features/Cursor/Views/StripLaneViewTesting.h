#pragma once

// Mouse events on a strip lane's view, in its own coordinates, for the strip lanes' view tests.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>
#include <initializer_list>

namespace vexelo::strip_lane_view_testing {

// Whether the widget took the event.
inline bool sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF global = local + QPointF(1000, 500);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Presses at `from`, moves by each x of `path`, releases at the last.
inline void dragFrom(QWidget* widget, QPointF from, std::initializer_list<double> path) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (double dx : path)
        sendMouse(widget, QEvent::MouseMove, from + QPointF(dx, 0), Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, from + QPointF(*(path.end() - 1), 0),
              Qt::NoButton);
}

inline void clickAt(QWidget* widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

}  // namespace vexelo::strip_lane_view_testing
