#pragma once

// Right-click menus of the timeline, built by the lane that owns the state they edit: items
// carry their handlers, and a provider builds the menu for the click point.

#include <QAction>
#include <QMenu>
#include <functional>

namespace vexelo {

class TimelineNativeMenu : public QMenu {
public:
    explicit TimelineNativeMenu(QWidget* parent = nullptr);
    explicit TimelineNativeMenu(const QString& title, QWidget* parent = nullptr);

    // Appends a submenu of this menu's kind with `title`, filled by `build`; returns its item.
    QAction* addSubmenu(const QString& title,
                        const std::function<void(TimelineNativeMenu&)>& build);
};

class TimelineNativeMenuActionItem : public QAction {
public:
    TimelineNativeMenuActionItem(const QString& title, bool isEnabled, bool isChecked,
                                 std::function<void()> handler, QObject* parent = nullptr);

    // Runs the handler once.
    void performAction();

private:
    std::function<void()> m_handler;
};

// Builds the menu for a point in the view's coordinates; none, or an empty menu, lets the
// click through.
using TimelineNativeMenuProvider = std::function<TimelineNativeMenu*(const QPoint&)>;

// Pops the provider's menu up at a right-click inside `view` and consumes that click; every
// other press, drag and scroll reaches the view untouched. Replaces an earlier provider.
void timelineNativeContextMenu(QWidget* view, TimelineNativeMenuProvider provider);

// The menu a right-click at `point` would show, for tests; none when it would show nothing.
// The caller owns it.
TimelineNativeMenu* timelineNativeContextMenuAt(QWidget* view, const QPoint& point);

}  // namespace vexelo
