/*
 * Routes Qt's mouse and resize events of an item layer to its subclass and to the model's gesture.
 * Once the subclass takes a left press, the moves and the release go to the gesture handed to
 * follow, so follow has to run before a press can be taken. Resizes, store changes and finished
 * presses all end in refresh.
 */
#include "Vexelo/Editor/Canvas/Views/CanvasItemLayerWidget.h"

#include <QMouseEvent>

#include "Vexelo/Editor/Canvas/CanvasItemGesture.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"

namespace vexelo {

CanvasItemLayerWidget::CanvasItemLayerWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends moves only while a button is down, and hovered would get none.
    setMouseTracking(true);
}

void CanvasItemLayerWidget::follow(TimelineEditorStore& store, Subscription model,
                                   CanvasItemPointerSteps& pointer) {
    // Playback moves the playhead at every tick; what these layers show does not follow it.
    m_storeSubscription = watchBeyondPlayhead(
        store, [this] { refresh(); }, ProjectEditWatched::everything);
    m_modelSubscription = std::move(model);
    m_pointer = &pointer;
}

void CanvasItemLayerWidget::setDrawsPictures(bool draws) {
    if (draws == m_drawsPictures) return;
    m_drawsPictures = draws;
    refresh();
}

void CanvasItemLayerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void CanvasItemLayerWidget::mousePressEvent(QMouseEvent* event) {
    m_mouse.press(*event,
                  [&](const CanvasPoint& point) { return pressed(point, event->modifiers()); });
}

void CanvasItemLayerWidget::mouseMoveEvent(QMouseEvent* event) {
    m_mouse.move(
        *event, [this](const CanvasPoint& point) { m_pointer->moved(point); },
        [this](const CanvasPoint& point) { hovered(point); });
}

void CanvasItemLayerWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Refreshes once the gesture has the final point and the press flag is down again.
    if (m_mouse.release(*event, [this](const CanvasPoint& point) { m_pointer->released(point); }))
        refresh();
}

}  // namespace vexelo
