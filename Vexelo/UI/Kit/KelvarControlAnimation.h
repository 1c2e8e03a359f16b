#pragma once

// The kit's three shared motion curves. The switch that turns them off with every other control
// animation (tests, which want the end state at once) is the hover library's.

#include <QEasingCurve>
#include <QObject>
#include <cmath>
#include <functional>

#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"

class QVariantAnimation;

namespace vexelo {

struct KelvarAnimationCurve {
    int durationMs;
    QEasingCurve easing;
};

namespace KelvarControlAnimation {
// Ease-out 0.12 s, keyed on a pressed flag.
const KelvarAnimationCurve& press();
// Ease-out 0.14 s, keyed on hover.
const KelvarAnimationCurve& hover();
// Ease-out 0.16 s, keyed on an on/off value or a selection.
const KelvarAnimationCurve& toggle();
}  // namespace KelvarControlAnimation

// The hover and the selection/activation curves under the names the segmented controls use.
inline const KelvarAnimationCurve& controlHoverAnimation() {
    return KelvarControlAnimation::hover();
}
inline const KelvarAnimationCurve& controlActivationAnimation() {
    return KelvarControlAnimation::toggle();
}

// An ease-out curve of any length (the picker's 0.2 s centring scroll).
KelvarAnimationCurve kelvarEaseOut(int durationMs);

// A damped spring released at rest from 0 towards 1: `response` is the period in seconds of the
// undamped oscillation and `dampingFraction` the share of critical damping (1 and above do not
// overshoot).
double kelvarSpringPosition(double seconds, double response, double dampingFraction);
// When the spring stays within a thousandth of its target, the length given to its curve.
double kelvarSpringSettleSeconds(double response, double dampingFraction);

// That spring as a curve over its settling time. An easing's own function keeps no state, so
// each spring is an instance of its own.
template <double response, double dampingFraction>
const KelvarAnimationCurve& kelvarSpringCurve() {
    static const KelvarAnimationCurve curve = [] {
        QEasingCurve easing;
        easing.setCustomType(+[](qreal progress) -> qreal {
            if (progress >= 1) return 1;
            static const double settle = kelvarSpringSettleSeconds(response, dampingFraction);
            return kelvarSpringPosition(progress * settle, response, dampingFraction);
        });
        const double settle = kelvarSpringSettleSeconds(response, dampingFraction);
        return KelvarAnimationCurve{int(std::lround(settle * 1000)), easing};
    }();
    return curve;
}

// A number a widget paints with that moves to a new target along a curve, calling `changed`
// (as a rule the widget's update) at every step. With animations off, or while its parent widget
// is hidden, it jumps.
class KelvarAnimatedValue : public QObject {
    Q_OBJECT
public:
    KelvarAnimatedValue(double initial, std::function<void()> changed, QObject* parent);

    double value() const { return m_value; }
    double target() const { return m_target; }
    void animateTo(double target, const KelvarAnimationCurve& curve);
    void setValue(double value);

private:
    double m_value;
    double m_target;
    std::function<void()> m_changed;
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace vexelo
