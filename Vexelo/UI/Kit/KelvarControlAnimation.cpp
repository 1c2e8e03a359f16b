/*
 * Supplies easing curves and spring maths, and moves a painted number along such a curve. An
 * animated value creates its QVariantAnimation at the first real move and reuses it; each step
 * stores the current number and calls the owner's callback. The target is kept apart from the
 * number, so asking again for the target of a running move does not restart it.
 */
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"

#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexelo {

KelvarAnimationCurve kelvarEaseOut(int durationMs) {
    // The platform's ease-out: a cubic Bezier from (0, 0) to (1, 1) through (0, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return {durationMs, curve};
}

double kelvarSpringPosition(double seconds, double response, double dampingFraction) {
    // Written as a negated comparison so that NaN also ends here.
    if (!(seconds > 0)) return 0;
    if (!(response > 0)) return 1;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(0.0, dampingFraction);
    if (zeta >= 1) {
        // Critically damped (over-damped springs are treated alike: they only settle later).
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    }
    // Below critical damping the spring overshoots. With response 0.5 and damping 0.5, omega is
    // 12.57 and damped 10.88; the first peak comes at 0.289 s and reaches about 1.163.
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * seconds);
    return 1 - decay * (std::cos(damped * seconds) +
                        zeta * omega / damped * std::sin(damped * seconds));
}

double kelvarSpringSettleSeconds(double response, double dampingFraction) {
    if (!(response > 0)) return 0;
    const double omega = 2 * std::numbers::pi / response;
    // The lower bound keeps the division below finite, since an undamped spring would never
    // settle.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    if (zeta < 1) {
        // The oscillation's envelope starts at 1 / sqrt(1 - zeta^2).
        return std::log(1000 / std::sqrt(1 - zeta * zeta)) / (zeta * omega);
    }
    // e^-x (1 + x) = 1/1000, solved by iterating x = ln(1000 (1 + x)).
    double x = 7;
    // Each round shrinks the error about tenfold, and x ends near 9.23: a response of 0.5 settles
    // in about 0.73 s.
    for (int i = 0; i < 8; ++i) x = std::log(1000 * (1 + x));
    return x / omega;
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
    // A running animation has to stop first, or its next step would overwrite the value set here.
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
    // Starting from the current number avoids a jump on reversal: a move from 0 to 1 interrupted
    // at 0.4 runs back from 0.4, over the full duration.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

}  // namespace vexelo
