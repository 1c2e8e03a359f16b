#pragma once

// The style editor of the selected text replacement: detected source, replacement text, font and
// weight, text and background colours, six slider rows and the reset row. It keeps no state of
// its own beyond the overlay it was last shown with; every change is one edit through the store.

#include <QWidget>
#include <array>

#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexelo {

class InspectorSliderRow;
class KelvarColorWell;
class TimelineEditOperation;
class TimelineEditorStore;

class TextReplacementStyleEditor : public QWidget {
    Q_OBJECT
public:
    TextReplacementStyleEditor(TimelineEditorStore& store,
                               const TimelineTextReplacementOverlay& overlay,
                               const KelvarPalette& theme = kelvarTheme(nullptr),
                               QWidget* parent = nullptr);

    const TimelineTextReplacementOverlay& overlay() const { return m_overlay; }
    // Shows the overlay as the store now has it, with its effective style.
    void showOverlay(const TimelineTextReplacementOverlay& overlay);

    QWidget* detectedSourceBlock() const { return m_sourceBlock; }
    QLabel* detectedSourceLabel() const { return m_source; }
    QLineEdit* replacementTextField() const { return m_textField; }
    QComboBox* fontPicker() const { return m_fontPicker; }
    QComboBox* weightPicker() const { return m_weightPicker; }
    KelvarColorWell* textColorWell() const { return m_textColor; }
    KelvarColorWell* backgroundColorWell() const { return m_backgroundColor; }
    // Font size, background opacity, padding, corner radius, nudge X, nudge Y.
    InspectorSliderRow* sliderRow(std::size_t index) const { return m_sliders.at(index); }
    QPushButton* resetStyleButton() const { return m_reset; }

private:
    void apply(const TimelineEditOperation& operation);

    TimelineEditorStore& m_store;
    TimelineTextReplacementOverlay m_overlay;
    QWidget* m_sourceBlock;
    QLabel* m_source;
    QLineEdit* m_textField;
    QComboBox* m_fontPicker;
    QComboBox* m_weightPicker;
    KelvarColorWell* m_textColor;
    KelvarColorWell* m_backgroundColor;
    std::array<InspectorSliderRow*, 6> m_sliders{};
    QPushButton* m_reset;
};

}  // namespace vexelo
