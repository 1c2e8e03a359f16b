#pragma once

// One inspector slider row: the header line (label, value text) above a small KelvarSlider, 5
// points apart, with the label's help text as the tooltip of the whole row.

#include <QWidget>

namespace vexelo {

class KelvarSlider;
class SliderRowHeader;

class InspectorSliderRow : public QWidget {
    Q_OBJECT
public:
    InspectorSliderRow(const QString& label, double minimum, double maximum,
                       const QString& helpText, QWidget* parent = nullptr,
                       const QString& systemImage = {});

    QString label() const;
    QString valueText() const;
    double value() const;
    // Shows the model's value; sends nothing.
    void setDisplayedValue(double value, const QString& valueText);
    void setRange(double minimum, double maximum);

    KelvarSlider* slider() const { return m_slider; }

signals:
    // Every value the user moves the slider to.
    void valueChanged(double value);

private:
    SliderRowHeader* m_header;
    KelvarSlider* m_slider;
};

}  // namespace vexelo
