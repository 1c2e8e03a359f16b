#pragma once

// The one switch for every animation of the controls (the kit's, the hover bubble's and the time
// readout's), and the helper that runs them through Qt's animation framework. Tests turn
// animations off so every change lands at once.

#include <QByteArray>
#include <QEasingCurve>
#include <QVariant>
#include <functional>

class QObject;
class QPropertyAnimation;

namespace vexelo {

bool kelvarAnimationsEnabled();
void setKelvarAnimationsEnabled(bool enabled);

// Animates `property` of `target` to `value` over `seconds`, replacing any animation of that
// property still running, and calls `finished` when it lands. With animations off the value is
// set at once. Returns the running animation, or null when the value was set at once.
QPropertyAnimation* animateKelvarProperty(QObject* target, const QByteArray& property,
                                          const QVariant& value, double seconds,
                                          QEasingCurve::Type curve,
                                          std::function<void()> finished = {});

}  // namespace vexelo
