/*
 * Runs property animations under one process-wide on/off flag. The animation in progress is
 * remembered on the target itself, in a dynamic property named after the animated one, so a later
 * call for the same property can find and replace it.
 */
#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"

#include <QObject>
#include <QPropertyAnimation>
#include <cmath>

namespace vexelo {
namespace {

bool& animationsEnabledFlag() {
    static bool enabled = true;
    return enabled;
}

QByteArray runningAnimationProperty(const QByteArray& property) {
    // For example, "opacity" is tracked under "_kelvarAnimation_opacity", so animations of
    // different properties on one target do not replace each other.
    return "_kelvarAnimation_" + property;
}

}  // namespace

bool kelvarAnimationsEnabled() {
    return animationsEnabledFlag();
}

void setKelvarAnimationsEnabled(bool enabled) {
    animationsEnabledFlag() = enabled;
}

QPropertyAnimation* animateKelvarProperty(QObject* target, const QByteArray& property,
                                          const QVariant& value, double seconds,
                                          QEasingCurve::Type curve,
                                          std::function<void()> finished) {
    const QByteArray key = runningAnimationProperty(property);
    if (auto* running = target->property(key.constData()).value<QObject*>()) {
        // The replaced animation's landing belongs to the value it was heading for.
        running->disconnect();
        static_cast<QPropertyAnimation*>(running)->stop();
        running->deleteLater();
        // Setting an invalid QVariant removes the dynamic property, so no pointer to the dying
        // animation remains.
        target->setProperty(key.constData(), QVariant());
    }
    // Written as a negation so that NaN also takes the immediate path, along with zero and
    // negative durations.
    if (!kelvarAnimationsEnabled() || !(seconds > 0)) {
        target->setProperty(property.constData(), value);
        if (finished) finished();
        return nullptr;
    }
    // No start value is set, so the animation sets out from the property's current value.
    auto* animation = new QPropertyAnimation(target, property, target);
    animation->setDuration(static_cast<int>(std::lround(seconds * 1000)));
    animation->setEasingCurve(curve);
    animation->setEndValue(value);
    target->setProperty(key.constData(), QVariant::fromValue<QObject*>(animation));
    QObject::connect(animation, &QPropertyAnimation::finished, target,
                     [target, key, animation, finished = std::move(finished)] {
                         // Cleared before `finished` runs, so that a callback starting the same
                         // property's next animation does not find this one.
                         target->setProperty(key.constData(), QVariant());
                         animation->deleteLater();
                         if (finished) finished();
                     });
    animation->start();
    return animation;
}

}  // namespace vexelo
