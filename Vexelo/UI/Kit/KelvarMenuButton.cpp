/*
 * Constructing the first menu button registers a factory through which Qt obtains the accessible
 * interface for such buttons. The interface supplies a name and offers menu opening as an action,
 * and a press or show-menu request becomes a queued call to the button.
 */
#include "Vexelo/UI/Kit/KelvarMenuButton.h"

#include <QAccessibleWidget>
#include <QMenu>

#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"

namespace vexelo {

namespace {

class KelvarMenuButtonAccessible : public QAccessibleWidget {
public:
    explicit KelvarMenuButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ButtonMenu) {}

    // The cast holds because the factory creates this interface only for a matching class name,
    // and that class derives from QToolButton.
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        // An accessible name set on the widget wins over the visible label.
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
    // Null lets Qt go on to its other factories.
    return nullptr;
}

}  // namespace

KelvarMenuButton::KelvarMenuButton(QWidget* parent) : QToolButton(parent) {
    installKelvarMenuAccessibility();
    // The static initializer runs once, so later buttons don't register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(menuButtonAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace vexelo
