/*
 * Gives a view a right-click menu through an event filter that asks a provider for a menu at the
 * click point. Installing creates one filter per view, and a later call only swaps its provider.
 * Real clicks and timelineNativeContextMenuAt() both go through menuAt(), so they agree on when a
 * menu exists. A menu that comes out of it belongs to the receiver: the popup path lets it delete
 * itself, the other path hands it to the caller.
 */
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointer>
#include <memory>

#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"

namespace vexelo {

namespace {

// Watches its view for right-clicks; a child of the view, so it goes with it.
class TimelineContextMenuFilter : public QObject {
public:
    TimelineContextMenuFilter(QWidget* view, TimelineNativeMenuProvider provider)
        : QObject(view), m_view(view), m_provider(std::move(provider)) {
        // contextMenuFilterOf() finds the filter by this name, so the two literals must stay
        // equal.
        setObjectName(QStringLiteral("timelineNativeContextMenuFilter"));
        view->installEventFilter(this);
    }

    void setProvider(TimelineNativeMenuProvider provider) { m_provider = std::move(provider); }

    // Takes over the menu the provider returns, which is why an empty one is deleted here. No
    // provider, a destroyed view or a point outside the view gives null without asking.
    TimelineNativeMenu* menuAt(const QPoint& point) const {
        if (!m_provider || !m_view || !m_view->rect().contains(point)) return nullptr;
        TimelineNativeMenu* menu = m_provider(point);
        if (menu && menu->actions().isEmpty()) {
            delete menu;
            return nullptr;
        }
        return menu;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_view || event->type() != QEvent::ContextMenu) return false;
        auto* contextEvent = static_cast<QContextMenuEvent*>(event);
        TimelineNativeMenu* menu = menuAt(contextEvent->pos());
        if (!menu) return false;
        // Nothing here keeps the pointer after the popup, so closing the menu has to free it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        kelvarPopUpMenu(menu, m_view->mapToGlobal(contextEvent->pos()));
        // Accepting the event as well as returning true keeps it from travelling on to the parent
        // widgets.
        contextEvent->accept();
        return true;
    }

private:
    QPointer<QWidget> m_view;
    TimelineNativeMenuProvider m_provider;
};

TimelineContextMenuFilter* contextMenuFilterOf(QWidget* view) {
    // The class has no Q_OBJECT, so its name, not its type, tells it from other children.
    // Searching direct children only avoids picking up the filter of a nested view.
    return view->findChild<TimelineContextMenuFilter*>(
        QStringLiteral("timelineNativeContextMenuFilter"), Qt::FindDirectChildrenOnly);
}

}  // namespace

TimelineNativeMenu::TimelineNativeMenu(QWidget* parent) : QMenu(parent) {}

TimelineNativeMenu::TimelineNativeMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent) {}

QAction* TimelineNativeMenu::addSubmenu(const QString& title,
                                        const std::function<void(TimelineNativeMenu&)>& build) {
    // Parented to this menu, which therefore frees it; `build` runs before the submenu is attached
    // and is not kept.
    auto* submenu = new TimelineNativeMenu(title, this);
    if (build) build(*submenu);
    return addMenu(submenu);
}

TimelineNativeMenuActionItem::TimelineNativeMenuActionItem(const QString& title, bool isEnabled,
                                                           bool isChecked,
                                                           std::function<void()> handler,
                                                           QObject* parent)
    : QAction(title, parent), m_handler(std::move(handler)) {
    setEnabled(isEnabled);
    // Only an item that starts checked is checkable, so the others show no check mark and do not
    // toggle when clicked.
    setCheckable(isChecked);
    setChecked(isChecked);
    connect(this, &QAction::triggered, this, [this] { performAction(); });
}

void TimelineNativeMenuActionItem::performAction() {
    // The handler may rebuild the menu that owns this item.
    const std::function<void()> handler = m_handler;
    if (handler) handler();
}

void timelineNativeContextMenu(QWidget* view, TimelineNativeMenuProvider provider) {
    if (!view) return;
    // Under this policy an event the filter lets through still reaches the view's own
    // contextMenuEvent().
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    if (TimelineContextMenuFilter* filter = contextMenuFilterOf(view)) {
        filter->setProvider(std::move(provider));
        return;
    }
    // The view owns the filter as its parent, so the pointer need not be stored.
    new TimelineContextMenuFilter(view, std::move(provider));
}

TimelineNativeMenu* timelineNativeContextMenuAt(QWidget* view, const QPoint& point) {
    if (!view) return nullptr;
    const TimelineContextMenuFilter* filter = contextMenuFilterOf(view);
    return filter ? filter->menuAt(point) : nullptr;
}

}  // namespace vexelo
