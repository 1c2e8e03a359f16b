/*
 * Exposes open menus and their items to assistive technology. A factory hands Qt an application
 * interface that lists open root menus after its usual children, and a menu interface whose
 * children stand for the menu's actions. Child, index and parent lookups have to agree:
 * visibleMenuHolding decides whether an open menu hangs under an item or under the application.
 * The two opening functions install the factory before they show a menu.
 */
#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace vexelo {

namespace {

// A menu of the shown menus that holds `action` as one of its items.
QMenu* visibleMenuHolding(QAction* action) {
    if (!action) return nullptr;
    // An action can also sit in tool bars or in menus that are closed; the first shown menu that
    // lists it is taken.
    for (QObject* object : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(object);
        if (menu && menu->isVisible() && menu->actions().contains(action)) return menu;
    }
    return nullptr;
}

// The open menus that are no submenu of another open menu, in a steady order.
QList<QMenu*> openRootMenus() {
    QList<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (menu && menu->isVisible() && !visibleMenuHolding(menu->menuAction()))
            menus.append(menu);
    }
    // Qt promises no order for its top-level widgets. Sorting by address lets child and
    // indexOfChild agree on positions while the same menus stay open.
    std::sort(menus.begin(), menus.end());
    return menus;
}

QString withoutMnemonic(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Save && &Close" becomes "Save & Close": a doubled ampersand leaves one, a single one is
        // dropped, even at the end of the text.
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) plain += text[++i];
            continue;
        }
        plain += text[i];
    }
    return plain;
}

QAccessibleInterface* itemInterface(QMenu* menu, QAction* action);

// Stands for one action in a menu. A client may hold on to this interface after the menu or the
// action is destroyed, so both are guarded pointers and isValid turns false once either is gone.
class KelvarMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    KelvarMenuItemAccessible(QMenu* menu, QAction* action) : m_menu(menu), m_action(action) {}

    bool isValid() const override { return m_menu && m_action; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_menu.data());
    }
    // The only child an item can have is its submenu, and it counts whether or not it is open.
    int childCount() const override { return m_action && m_action->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() == 1
                   ? QAccessible::queryAccessibleInterface(m_action->menu())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && childCount() == 1 && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!m_action) return {};
        switch (t) {
            case QAccessible::Name:
                return m_action->isSeparator() ? QString() : withoutMnemonic(m_action->text());
            case QAccessible::Description:
                // QAction derives a missing tool tip from its text, so a tip equal to the name is
                // left out instead of being read twice.
                return m_action->toolTip() == withoutMnemonic(m_action->text())
                           ? QString()
                           : m_action->toolTip();
            case QAccessible::Accelerator:
                return m_action->shortcut().toString(QKeySequence::NativeText);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_action || !m_menu) {
            s.invalid = true;
            return s;
        }
        if (!m_action->isVisible() || !m_menu->isVisible()) s.invisible = true;
        if (!m_action->isEnabled()) s.disabled = true;
        if (!m_action->isSeparator()) s.focusable = true;
        // The menu itself holds the keyboard focus and only moves its active action, so the
        // highlighted item is reported as the focused one.
        if (m_menu->activeAction() == m_action) s.focused = true;
        if (m_action->isCheckable()) {
            s.checkable = true;
            s.checked = m_action->isChecked();
        }
        if (m_action->menu()) s.hasPopup = true;
        return s;
    }

    QRect rect() const override {
        if (!m_menu || !m_action) return {};
        // The action's rectangle is relative to the menu, while clients expect screen coordinates:
        // an item at (0, 24) in a menu at (300, 200) is reported at (300, 224).
        return m_menu->actionGeometry(m_action).translated(m_menu->mapToGlobal(QPoint(0, 0)));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        // doAction uses this list as its guard, so separators and disabled items ignore every
        // request.
        if (!m_action || m_action->isSeparator() || !m_action->isEnabled()) return {};
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& actionName) override {
        if (!actionNames().contains(actionName)) return;
        // What the item does may run its own event loop (a dialog): the caller's request
        // returns first.
        QTimer::singleShot(0, m_menu, [menu = m_menu, action = m_action] {
            // The menu may have closed, or the action been disabled or deleted, between the
            // request and this call, so everything is tested again.
            if (!menu || !action || !action->isEnabled()) return;
            if (!menu->isVisible()) {
                // A closed menu has no highlight to press, so the action is triggered directly; an
                // item with a submenu does nothing then.
                if (!action->menu()) action->trigger();
                return;
            }
            // Return on the highlighted item is the click: the menu closes, a running exec()
            // returns the item, a checkable item flips once.
            menu->setActiveAction(action);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // sendEvent finishes the key handling before it returns, so the event can live on the
            // stack. The handling may run the action's own code, hence neither menu nor action is
            // touched afterwards.
            QApplication::sendEvent(menu, &press);
        });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

class KelvarMenuAccessible : public QAccessibleWidget {
public:
    explicit KelvarMenuAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::PopupMenu) {}

    QMenu* menu() const { return static_cast<QMenu*>(widget()); }

    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? itemInterface(menu(), actions[index])
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A submenu is the child of its item, not of this menu. Other objects that are no action
        // cast to null, which the list does not contain, and so give -1 as well.
        if (!child || child->role() == QAccessible::PopupMenu) return -1;
        return int(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Clients pass screen coordinates, but actionAt expects the menu's own.
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? itemInterface(menu(), action) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        QAction* action = menu()->activeAction();
        return action ? itemInterface(menu(), action) : nullptr;
    }

    QAccessibleInterface* parent() const override {
        // A submenu hangs under its item; any other menu under the application.
        if (QMenu* holder = visibleMenuHolding(menu()->menuAction()))
            return itemInterface(holder, menu()->menuAction());
        return QAccessible::queryAccessibleInterface(qApp);
    }

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        // A name set on the widget wins; otherwise the title serves, so "&File" reads as "File".
        if (t == QAccessible::Name && text.isEmpty()) text = withoutMnemonic(menu()->title());
        return text;
    }
};

QAccessibleInterface* itemInterface(QMenu* menu, QAction* action) {
    // An interface may be registered only once, so a known one is returned first. Registration
    // hands a new one to Qt's cache, which deletes it together with the action.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(action)) return known;
    QAccessibleInterface* made = new KelvarMenuItemAccessible(menu, action);
    QAccessible::registerAccessibleInterface(made);
    return made;
}

// Appends the open root menus to the children Qt already counts. With two windows and one open
// menu, index 2 is the menu and index 3 gives null.
class KelvarApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + int(openRootMenus().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        const QList<QMenu*> menus = openRootMenus();
        return index - windows < menus.size()
                   ? QAccessible::queryAccessibleInterface(menus[index - windows])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child && child->object()) {
            // An object that is no menu casts to null and is not found, so the base class answers
            // for it.
            const qsizetype menu = openRootMenus().indexOf(qobject_cast<QMenu*>(child->object()));
            if (menu >= 0) return QAccessibleApplication::childCount() + int(menu);
        }
        return QAccessibleApplication::indexOfChild(child);
    }
};

// Qt asks with the object's class name and then with those of its base classes, so subclasses of
// QMenu and QApplication arrive here too. Null passes the object on to the other factories.
QAccessibleInterface* menuAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QMenu") && object && object->isWidgetType())
        return new KelvarMenuAccessible(static_cast<QWidget*>(object));
    if (object && object == qApp && className == QLatin1String("QApplication"))
        return new KelvarApplicationAccessible;
    return nullptr;
}

}  // namespace

void installKelvarMenuAccessibility() {
    static bool installed = false;
    // A call made before the application object exists leaves the flag unset, so a later call can
    // still install.
    if (installed || !qApp) return;
    installed = true;
    QAccessible::installFactory(menuAccessibleFactory);
    // The application's interface may have been made before the factory was there.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    // Qt caches one interface per object, so a plain one made earlier would stay in use. It is
    // deleted, and the second query builds the replacement through the factory.
    if (app && !dynamic_cast<KelvarApplicationAccessible*>(app)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        QAccessible::queryAccessibleInterface(qApp);
    }
}

void kelvarPopUpMenu(QMenu* menu, const QPoint& globalPosition) {
    // This has to come before the menu shows: a menu queried without the factory would keep the
    // interface Qt made for it.
    installKelvarMenuAccessibility();
    menu->popup(globalPosition);
}

QAction* kelvarExecMenu(QMenu& menu, const QPoint& globalPosition) {
    installKelvarMenuAccessibility();
    // Blocks until the menu closes and returns null when nothing was chosen.
    return menu.exec(globalPosition);
}

}  // namespace vexelo
