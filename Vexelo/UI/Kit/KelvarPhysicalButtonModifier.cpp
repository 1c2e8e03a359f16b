#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>

namespace vexelo {

void applyKelvarPhysicalButtonLook(QAbstractButton* button, KelvarPhysicalToggle::Size size,
                                   bool active) {
    button->setMinimumHeight(kelvarPhysicalControlHeight(size));
    button->setProperty("kelvarActive", active);
    button->setStyleSheet(active ? QStringLiteral("font-weight: 600;") : QString());
}

void applyKelvarSecondaryButtonLook(QAbstractButton* button) {
    button->setProperty("kelvarSecondary", true);
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setFlat(true);
}

bool isKelvarButtonActive(const QAbstractButton* button) {
    return button->property("kelvarActive").toBool();
}

void setKelvarOpacity(QWidget* widget, double opacity) {
    if (opacity >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double kelvarOpacity(const QWidget* widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

}  // namespace vexelo
