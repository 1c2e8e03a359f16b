/*
 * Joins a labelled slider with an optional reset button and keeps both in step with one row model.
 * Drags go to the store through the feed, the reset button applies its edit itself, and refresh()
 * reads the model back into the widgets.
 */
#include "Vexelo/Editor/Features/Background/Views/BackgroundSliderRowView.h"

#include <QHBoxLayout>

#include "Vexelo/Editor/Features/Background/Views/BackgroundSliderFeed.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

BackgroundSliderRowView::BackgroundSliderRowView(const BackgroundSliderRow& row,
                                                 TimelineEditorStore& store,
                                                 std::function<void()> edited, QWidget* parent)
    : QWidget(parent), m_model(row) {
    setObjectName(qText(row.label));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_row = new InspectorSliderRow(qText(row.label), row.minimum, row.maximum, qText(row.helpText),
                                   this);
    m_row->slider()->setAccessibleName(qText(row.label));
    line->addWidget(m_row, 1);
    new BackgroundSliderFeed(*m_row->slider(), store, row.edit, edited);
    // A row without a default ends here, so m_reset stays null and resetButton() returns null.
    if (!row.resetValue) return;
    m_reset = new ResetButton(this);
    m_reset->setObjectName(qText("Reset " + row.label));
    m_reset->setToolTip(m_reset->objectName());
    m_reset->setAccessibleName(m_reset->objectName());
    line->addWidget(m_reset);
    connect(m_reset, &ResetButton::clicked, this, [this, &store, edited] {
        // A value already at its default is left alone: no edit, no undo step.
        if (m_model.value() == *m_model.resetValue || !m_model.edit) return;
        // The model may return no edit, and then the store is left alone.
        if (const InspectorEdit edit = m_model.edit(*m_model.resetValue)) store.apply(*edit);
        if (edited) edited();
    });
}

void BackgroundSliderRowView::refresh() {
    // A row without a `shown` condition keeps the visibility it has; otherwise the whole line,
    // reset button included, is hidden or shown.
    if (m_model.shown) setVisible(m_model.shown());
    m_row->setDisplayedValue(m_model.value(), qText(m_model.valueText()));
}

}  // namespace vexelo
