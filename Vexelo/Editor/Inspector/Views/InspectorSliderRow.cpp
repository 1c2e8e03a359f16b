/*
 * Puts a header line over a slider and passes the slider's value changes on as the row's own
 * signal. The row does not write the value text itself: whoever hears valueChanged answers with
 * setDisplayedValue, giving the number and its text together. Grouping a drag into one undo step
 * is optional and starts with setEditGestureStore.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"

#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/InspectorSliderDrag.h"
#include "Vexelo/Editor/Inspector/Views/SliderRowHeader.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {

InspectorSliderRow::InspectorSliderRow(const QString& label, double minimum, double maximum,
                                       const QString& helpText, QWidget* parent,
                                       const QString& systemImage)
    : QWidget(parent),
      m_header(sliderRowHeader(systemImage, label, {}, this)),
      m_slider(new KelvarSlider(minimum, maximum, KelvarControlSize::small, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(m_header);
    column->addWidget(m_slider);
    setToolTip(helpText);
    setObjectName(label);
    m_slider->setAccessibleName(label);
    connect(m_slider, &KelvarSlider::valueChanged, this, &InspectorSliderRow::valueChanged);
}

// Defined here, where InspectorSliderDrag is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
InspectorSliderRow::~InspectorSliderRow() = default;

void InspectorSliderRow::setEditGestureStore(TimelineEditorStore& store) {
    // The connections below look up m_drag when they fire, so a later call only has to swap the
    // object. Connecting again would begin and end each drag twice.
    const bool connected = m_drag != nullptr;
    m_drag = std::make_unique<InspectorSliderDrag>(store);
    if (connected) return;
    connect(m_slider, &KelvarSlider::dragStarted, this, [this] { m_drag->begin(); });
    connect(m_slider, &KelvarSlider::dragEnded, this, [this] { m_drag->end(); });
}

QString InspectorSliderRow::label() const {
    return m_header->label();
}

QString InspectorSliderRow::valueText() const {
    return m_header->valueText();
}

double InspectorSliderRow::value() const {
    return m_slider->value();
}

void InspectorSliderRow::setDisplayedValue(double value, const QString& valueText) {
    m_slider->setValue(value);
    m_header->setValueText(valueText);
}

void InspectorSliderRow::setRange(double minimum, double maximum) {
    m_slider->setRange(minimum, maximum);
}

}  // namespace vexelo
