#pragma once

// One inspector slider row: the header line (label, value text) above a small KelvarSlider, 5
// points apart, with the label's help text as the tooltip of the whole row.

#include <QWidget>
#include <memory>

namespace vexelo {

class InspectorSliderDrag;
class KelvarSlider;
class SliderRowHeader;
class TimelineEditorStore;

class InspectorSliderRow : public QWidget {
    Q_OBJECT
public:
    InspectorSliderRow(const QString& label, double minimum, double maximum,
                       const QString& helpText, QWidget* parent = nullptr,
                       const QString& systemImage = {});
    ~InspectorSliderRow() override;

    // Makes each drag of the slider one undo step of `store`, however many values it reports.
    void setEditGestureStore(TimelineEditorStore& store);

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
    std::unique_ptr<InspectorSliderDrag> m_drag;
};

}  // namespace vexelo
