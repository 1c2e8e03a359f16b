#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"

#include <QVBoxLayout>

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

InspectorSliderRow::~InspectorSliderRow() {
    endEditGesture();
}

void InspectorSliderRow::setEditGestureStore(TimelineEditorStore& store) {
    endEditGesture();
    const bool connected = m_gestureStore != nullptr;
    m_gestureStore = &store;
    m_gestureStoreLifetime = store.lifetime();
    if (connected) return;
    connect(m_slider, &KelvarSlider::dragStarted, this, [this] {
        if (m_inEditGesture || m_gestureStoreLifetime.expired()) return;
        m_gestureStore->beginEditGesture();
        m_inEditGesture = true;
    });
    connect(m_slider, &KelvarSlider::dragEnded, this, &InspectorSliderRow::endEditGesture);
}

void InspectorSliderRow::endEditGesture() {
    if (!m_inEditGesture) return;
    m_inEditGesture = false;
    // A gesture left open would make every later edit part of it.
    if (!m_gestureStoreLifetime.expired()) m_gestureStore->endEditGesture();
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
