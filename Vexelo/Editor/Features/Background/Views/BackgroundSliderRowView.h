#pragma once

// A Background slider row: the inspector's slider row with, when the row has one, a reset button
// to its right; its values go through a BackgroundSliderFeed, so a drag is one edit.

#include <QWidget>

#include "Vexelo/Editor/Features/Background/BackgroundInspector.h"

namespace vexelo {

class InspectorSliderRow;
class ResetButton;

class BackgroundSliderRowView : public QWidget {
    Q_OBJECT
public:
    // `row` outlives the view; `edited` runs after each edit the view applies.
    BackgroundSliderRowView(const BackgroundSliderRow& row, TimelineEditorStore& store,
                            std::function<void()> edited, QWidget* parent = nullptr);

    void refresh();
    InspectorSliderRow* sliderRow() const { return m_row; }
    ResetButton* resetButton() const { return m_reset; }

private:
    const BackgroundSliderRow& m_model;
    InspectorSliderRow* m_row;
    ResetButton* m_reset = nullptr;
};

}  // namespace vexelo
