#pragma once

// The inspector slider over a closed range of Doubles. It reports every value the user moves it
// to, always inside the range, and never reports a value set from the model.

#include <QWidget>

class QSlider;

namespace vexelo {

enum class KelvarControlSize { mini, small, regular, large, extraLarge };

// The slider's height at a control size: 16, 18, 20, then 22 points.
int kelvarSliderHeight(KelvarControlSize size);

class KelvarSlider : public QWidget {
    Q_OBJECT
public:
    // Steps of the underlying slider over the range: fine enough to pass for continuous.
    static constexpr int resolution = 10000;

    KelvarSlider(double minimum, double maximum, KelvarControlSize size = KelvarControlSize::small,
                 QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // The value the model holds; the handle shows it clamped into the range (a value that is
    // not a number sits at the minimum).
    double value() const { return m_value; }
    void setValue(double value);
    void setRange(double minimum, double maximum);

    QSlider* slider() const { return m_slider; }

signals:
    void valueChanged(double value);

private:
    void showValue();
    void sliderPositionChanged(int position);

    double m_minimum;
    double m_maximum;
    double m_value;
    QSlider* m_slider;
};

}  // namespace vexelo
