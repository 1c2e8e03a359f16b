#include "Vexelo/UI/Kit/KelvarWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace vexelo {

namespace {

// The value control `widget` is or belongs to (an editable combo box's line edit, a spin box's),
// or null. Scroll bars are the areas' own: they keep the wheel.
QWidget* valueControlOf(QObject* object) {
    for (auto* widget = qobject_cast<QWidget*>(object); widget && !widget->isWindow();
         widget = widget->parentWidget()) {
        if (qobject_cast<QScrollBar*>(widget)) return nullptr;
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
            qobject_cast<QAbstractSlider*>(widget))
            return widget;
    }
    return nullptr;
}

QAbstractScrollArea* scrollAreaHolding(QWidget* control) {
    if (control->isWindow()) return nullptr;
    for (QWidget* widget = control->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area;
        if (widget->isWindow()) break;
    }
    return nullptr;
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
            // Qt gives wheel focus before any filter sees the wheel; without it a control only
            // gains focus from a click or the keyboard. Some controls set their policy again
            // after polishing (an editable combo box), so it is checked as they show too.
            if (QWidget* control = valueControlOf(watched); control == watched) {
                if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                    control->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        }
        if (event->type() != QEvent::Wheel) return false;
        QWidget* control = valueControlOf(watched);
        if (!control || control->hasFocus()) return false;
        QAbstractScrollArea* area = scrollAreaHolding(control);
        if (!area) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* viewport = area->viewport();
        const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                              wheel->buttons(), wheel->modifiers(), wheel->phase(),
                              wheel->inverted(), wheel->source());
        QApplication::sendEvent(viewport, &forwarded);
        return true;
    }
};

}  // namespace

void installKelvarWheelGuard() {
    static WheelGuard* guard = [] {
        auto* filter = new WheelGuard(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)guard;
}

}  // namespace vexelo
