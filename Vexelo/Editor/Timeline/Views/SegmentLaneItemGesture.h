#pragma once

// What the item views of the segment lanes (the overlays lane's bars, the privacy lane's blocks)
// share: a left press near an edge trims, elsewhere moves; the press becomes a drag once the
// pointer has moved; the release ends the drag, or is a click when there was none. The lane
// behind the view takes each step through the calls it is handed. And the item's context menu
// of the lane's entries.

#include <QMenu>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Model/TimelineSelection.h"

class QMouseEvent;

namespace vexelo {

// The width of the hit strip at each end of an item that starts a trim instead of a move.
inline constexpr double segmentLaneEdgeHitWidth = 6;

class SegmentLaneItemGesture {
public:
    // A step of the running drag: the edit mode and the horizontal distance from the press (a
    // drag never changes rows), and whether it is the drag's first step. Returns whether the
    // closed hand shows from now on.
    using DragChanged = std::function<bool(TimelineClipEditMode mode, double deltaX, bool first)>;
    using DragEnded = std::function<void(TimelineClipEditMode mode)>;
    using Clicked = std::function<void(TimelineClickModifiers modifiers)>;

    SegmentLaneItemGesture() = default;
    // Gives back the closed hand of a drag that never ended.
    ~SegmentLaneItemGesture();
    SegmentLaneItemGesture(const SegmentLaneItemGesture&) = delete;
    SegmentLaneItemGesture& operator=(const SegmentLaneItemGesture&) = delete;

    // A left press on an item `itemWidth` points wide; an item that cannot be dragged still
    // takes the click. Returns false (and keeps nothing) for any other button.
    bool press(const QMouseEvent& event, double itemWidth, bool draggable);
    // Returns whether the move was taken as a step of the drag.
    bool move(const QMouseEvent& event, const DragChanged& dragChanged);
    // The end of a left press. The call runs last, after the gesture has reset itself: the lane
    // may rebuild, and so delete, the view and this gesture with it.
    void release(const QMouseEvent& event, const DragEnded& dragEnded, const Clicked& clicked);

    bool isDragging() const { return m_mode.has_value() && m_dragStarted; }

private:
    void restoreCursor();

    bool m_pressed = false;
    std::optional<TimelineClipEditMode> m_mode;
    QPointF m_pressGlobal;
    bool m_dragStarted = false;
    bool m_pushedClosedHand = false;
};

// A menu of the lane's entries, each handed to `perform` when chosen; an entry with rows of its
// own is a submenu of them, one without an action is a divider, a checked one shows its check
// and a destructive one carries the "destructive" property for the style. The caller owns the
// menu.
template <class Entries, class Perform>
void addSegmentLaneMenuEntries(QMenu& menu, const Entries& entries, const Perform& perform) {
    for (const auto& entry : entries) {
        if (!entry.submenu.empty()) {
            addSegmentLaneMenuEntries(*menu.addMenu(QString::fromStdString(entry.title)),
                                      entry.submenu, perform);
            continue;
        }
        if (!entry.action) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(entry.title));
        if (entry.isDestructive) action->setProperty("destructive", true);
        if (entry.isChecked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        QObject::connect(action, &QAction::triggered, &menu,
                         [perform, which = *entry.action] { perform(which); });
    }
}

template <class Entries, class Perform>
QMenu* makeSegmentLaneMenu(const Entries& entries, Perform perform, QWidget* parent) {
    auto* menu = new QMenu(parent);
    addSegmentLaneMenuEntries(*menu, entries, perform);
    return menu;
}

// Shows an item's context menu at a screen point; the menu deletes itself once closed.
void popUpSegmentLaneMenu(QMenu* menu, const QPoint& globalPosition);

}  // namespace vexelo
