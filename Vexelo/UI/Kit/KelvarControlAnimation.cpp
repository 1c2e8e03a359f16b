#include "Vexelo/UI/Kit/KelvarControlAnimation.h"

#include <QVariantAnimation>
#include <QWidget>

namespace vexelo {

KelvarAnimationCurve kelvarEaseOut(int durationMs) {
    // The platform's ease-out: a cubic Bezier from (0, 0) to (1, 1) through (0, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return {durationMs, curve};
}

namespace KelvarControlAnimation {

const KelvarAnimationCurve& press() {
    static const KelvarAnimationCurve curve = kelvarEaseOut(120);
    return curve;
}

const KelvarAnimationCurve& hover() {
    static const KelvarAnimationCurve curve = kelvarEaseOut(140);
    return curve;
}

const KelvarAnimationCurve& toggle() {
    static const KelvarAnimationCurve curve = kelvarEaseOut(160);
    return curve;
}

}  // namespace KelvarControlAnimation

KelvarAnimatedValue::KelvarAnimatedValue(double initial, std::function<void()> changed,
                                         QObject* parent)
    : QObject(parent), m_value(initial), m_target(initial), m_changed(std::move(changed)) {}

void KelvarAnimatedValue::setValue(double value) {
    if (m_animation) m_animation->stop();
    m_target = value;
    if (m_value == value) return;
    m_value = value;
    if (m_changed) m_changed();
}

void KelvarAnimatedValue::animateTo(double target, const KelvarAnimationCurve& curve) {
    if (target == m_target && (!m_animation || m_animation->state() == QAbstractAnimation::Running))
        return;
    // A widget that is not on screen yet shows its state at once instead of animating into it.
    const auto* owner = qobject_cast<const QWidget*>(parent());
    if (!kelvarAnimationsEnabled() || curve.durationMs <= 0 || (owner && !owner->isVisible())) {
        setValue(target);
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_value = v.toDouble();
            if (m_changed) m_changed();
        });
    }
    m_animation->stop();
    m_target = target;
    m_animation->setDuration(curve.durationMs);
    m_animation->setEasingCurve(curve.easing);
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

}  // namespace vexelo
