/*
 * Turns the mouse events of one lane item into trims, moves and clicks, and shows the item's
 * context menu. A press fixes the edit mode and the start point, moves report the travel from that
 * point, and the release either ends the drag or counts as a click. An empty mode marks an item
 * that cannot be dragged: its moves are refused and its release is a click.
 */
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemGesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"

namespace vexelo {

namespace {

// A press moves this far (in points) before it becomes a drag.
constexpr double segmentLaneDragMinimumDistance = 1;

}  // namespace

SegmentLaneItemGesture::~SegmentLaneItemGesture() {
    restoreCursor();
}

void SegmentLaneItemGesture::restoreCursor() {
    // Qt keeps override cursors on an application-wide stack; the flag pairs one push with one
    // pop, so no other code's cursor is popped.
    if (!m_pushedClosedHand) return;
    QApplication::restoreOverrideCursor();
    m_pushedClosedHand = false;
}

bool SegmentLaneItemGesture::press(const QMouseEvent& event, double itemWidth, bool draggable) {
    if (event.button() != Qt::LeftButton) return false;
    m_pressed = true;
    m_dragStarted = false;
    m_mode.reset();
    m_pressGlobal = event.globalPosition();
    if (draggable) {
        const double x = event.position().x();
        // A 100-point item trims its start for x below 6 and its end from 94 on; under 12 points
        // the strips overlap and the start wins.
        if (x < segmentLaneEdgeHitWidth)
            m_mode = TimelineClipEditMode::trimStart;
        else if (x >= itemWidth - segmentLaneEdgeHitWidth)
            m_mode = TimelineClipEditMode::trimEnd;
        else
            m_mode = TimelineClipEditMode::move;
    }
    return true;
}

bool SegmentLaneItemGesture::move(const QMouseEvent& event, const DragChanged& dragChanged) {
    if (!m_pressed || !m_mode) return false;
    const QPointF delta = event.globalPosition() - m_pressGlobal;
    // Only the first step must pass the threshold, so a drag brought back to its start still
    // reports a delta of 0.
    if (!m_dragStarted && std::hypot(delta.x(), delta.y()) < segmentLaneDragMinimumDistance)
        return false;
    const bool first = !m_dragStarted;
    m_dragStarted = true;
    if (dragChanged(*m_mode, delta.x(), first) && !m_pushedClosedHand) {
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
        m_pushedClosedHand = true;
    }
    return true;
}

void SegmentLaneItemGesture::release(const QMouseEvent& event, const DragEnded& dragEnded,
                                     const Clicked& clicked) {
    if (!m_pressed || event.button() != Qt::LeftButton) return;
    // Locals carry the outcome past the reset, so no member is read once a callback has run.
    const std::optional<TimelineClipEditMode> mode = m_mode;
    const bool wasDrag = m_dragStarted;
    m_pressed = false;
    m_mode.reset();
    m_dragStarted = false;
    restoreCursor();
    if (wasDrag && mode) {
        dragEnded(*mode);
    } else {
        const Qt::KeyboardModifiers modifiers = event.modifiers();
        clicked({.shift = modifiers.testFlag(Qt::ShiftModifier),
                 .command = modifiers.testFlag(Qt::ControlModifier)});
    }
}

void popUpSegmentLaneMenu(QMenu* menu, const QPoint& globalPosition) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    kelvarPopUpMenu(menu, globalPosition);
}

}  // namespace vexelo
