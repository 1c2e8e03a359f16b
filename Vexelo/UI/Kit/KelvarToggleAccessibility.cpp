/*
 * Marks a button with a dynamic property and installs, once per process, a factory that builds a
 * check box interface for buttons carrying the mark. That interface turns a toggle or press
 * request into click(), so the button's own click handling runs.
 */
#include "Vexelo/UI/Kit/KelvarToggleAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>

namespace vexelo {

namespace {

constexpr const char* togglesByClickProperty = "kelvarTogglesByClick";

class KelvarClickToggleAccessible : public QAccessibleWidget {
public:
    explicit KelvarClickToggleAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::CheckBox) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }

    // The cast holds because the constructor accepts nothing but a QAbstractButton.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) text = button()->text();
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        if (button()->isDown()) s.pressed = true;
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        // Press and toggle both end in one click; other actions, such as setting the focus, stay
        // with the base class.
        if (actionName != toggleAction() && actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (button()->isEnabled()) button()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* clickToggleFactory(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    // Null leaves the object to the other factories, so unmarked buttons keep their usual
    // interface.
    if (!button || !button->property(togglesByClickProperty).toBool()) return nullptr;
    return new KelvarClickToggleAccessible(button);
}

}  // namespace

void makeAccessibleToggleClick(QAbstractButton* button) {
    static const bool installed = [] {
        QAccessible::installFactory(clickToggleFactory);
        return true;
    }();
    (void)installed;
    button->setProperty(togglesByClickProperty, true);
}

}  // namespace vexelo
