#include "Vexelo/UI/Kit/KelvarMenuButton.h"

#include <QAccessibleWidget>
#include <QMenu>

namespace vexelo {

namespace {

class KelvarMenuButtonAccessible : public QAccessibleWidget {
public:
    explicit KelvarMenuButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ButtonMenu) {}

    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }

    QMenu* openMenu() const {
        QMenu* menu = button()->menu();
        return menu && menu->isVisible() ? menu : nullptr;
    }

    int childCount() const override { return openMenu() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override {
        QMenu* menu = openMenu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        QMenu* menu = openMenu();
        return menu && child && child->object() == menu ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) text = button()->text();
        return text;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName != showMenuAction() && actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (!button()->isEnabled()) return;
        // Opening the menu runs its own event loop: the caller's request returns first.
        QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* menuButtonAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vexelo::KelvarMenuButton") && object && object->isWidgetType())
        return new KelvarMenuButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

KelvarMenuButton::KelvarMenuButton(QWidget* parent) : QToolButton(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(menuButtonAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace vexelo
