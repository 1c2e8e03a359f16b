#include "Vexelo/UI/Kit/KelvarSlider.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vexelo {

int kelvarSliderHeight(KelvarControlSize size) {
    switch (size) {
        case KelvarControlSize::mini:
            return 16;
        case KelvarControlSize::small:
            return 18;
        case KelvarControlSize::regular:
            return 20;
        case KelvarControlSize::large:
        case KelvarControlSize::extraLarge:
            return 22;
    }
    return 18;
}

KelvarSlider::KelvarSlider(double minimum, double maximum, KelvarControlSize size, QWidget* parent)
    : QWidget(parent),
      m_minimum(minimum),
      m_maximum(maximum),
      m_value(minimum),
      m_slider(new QSlider(Qt::Horizontal, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slider->setRange(0, resolution);
    m_slider->setFixedHeight(kelvarSliderHeight(size));
    layout->addWidget(m_slider);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_slider, &QSlider::valueChanged, this, &KelvarSlider::sliderPositionChanged);
    showValue();
}

void KelvarSlider::setValue(double value) {
    m_value = value;
    showValue();
}

void KelvarSlider::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    showValue();
}

void KelvarSlider::showValue() {
    const double span = m_maximum - m_minimum;
    double fraction = span > 0 ? (m_value - m_minimum) / span : 0;
    if (!(fraction > 0)) fraction = 0;  // also NaN
    fraction = std::min(fraction, 1.0);
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(static_cast<int>(std::lround(fraction * resolution)));
}

void KelvarSlider::sliderPositionChanged(int position) {
    // The ends give the range's own bounds exactly, not a value a rounding away.
    double value = m_minimum + (m_maximum - m_minimum) * position / resolution;
    if (position <= 0) value = m_minimum;
    if (position >= resolution) value = m_maximum;
    value = std::clamp(value, m_minimum, m_maximum);
    m_value = value;
    emit valueChanged(value);
}

}  // namespace vexelo
