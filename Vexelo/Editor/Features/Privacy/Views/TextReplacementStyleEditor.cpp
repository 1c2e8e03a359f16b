/*
 * Builds the widgets that edit one overlay's style once, then refills them from the overlay passed
 * to showOverlay. Input runs the other way: a handler turns the new value and m_overlay into an
 * edit, and apply hands that edit to the store. The handlers leave m_overlay alone, so the owner
 * has to call showOverlay after the store changes, or the next edit starts from old values. Text
 * and menu handlers listen to signals that Qt sends for user input only, so a refill does not come
 * back through them as an edit.
 */
#include "Vexelo/Editor/Features/Privacy/Views/TextReplacementStyleEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Privacy/PrivacyReplacementStyleEditor.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyRowWidgets.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFontMenu.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A caption over its control, 4 apart.
QWidget* styleEditorLabelled(const QString& caption, QWidget* control, const KelvarPalette& theme,
                             QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeKelvarCaption(caption, &KelvarPalette::textSecondary, block));
    // The control may arrive without a parent; from here on the block owns it and deletes it with
    // itself.
    control->setParent(block);
    column->addWidget(control);
    return block;
}

// "Text color" [spacer] [well], centre-aligned, 8 apart.
QWidget* styleEditorColorRow(const QString& caption, KelvarColorWell* well,
                             const KelvarPalette& theme, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* label = makeKelvarCaption(caption, &KelvarPalette::textSecondary, row);
    // Two of these rows share one line of the editor, so the caption is kept from breaking into a
    // second line there.
    label->setWordWrap(false);
    line->addWidget(label);
    // The stretch takes the spare width, which keeps the well at the trailing edge whatever the
    // caption's length.
    line->addStretch(1);
    well->setParent(row);
    line->addWidget(well);
    return row;
}

}  // namespace

// Every widget has to be created before the closing showOverlay call, because that call writes to
// all of them without checking for null.
TextReplacementStyleEditor::TextReplacementStyleEditor(
    TimelineEditorStore& store, const TimelineTextReplacementOverlay& overlay,
    const KelvarPalette& t, QWidget* parent)
    : QWidget(parent), m_store(store), m_overlay(overlay) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Created without a parent, like the other labelled controls below; styleEditorLabelled gives
    // it to its block.
    m_source = new QLabel;
    QFont sourceFont = kelvarCaptionFont();
    sourceFont.setPointSizeF(11);
    m_source->setFont(sourceFont);
    m_source->setWordWrap(true);
    bindKelvarLabelColor(m_source, &KelvarPalette::textPrimary);
    m_sourceBlock = styleEditorLabelled(QStringLiteral("Detected Source"), m_source, t, this);
    column->addWidget(m_sourceBlock);

    m_textField = new QLineEdit;
    m_textField->setPlaceholderText(QStringLiteral("Replacement"));
    m_textField->setMinimumHeight(30);
    column->addWidget(
        styleEditorLabelled(QStringLiteral("Replacement Text"), m_textField, t, this));

    auto* fonts = new QHBoxLayout;
    fonts->setSpacing(8);
    m_fontPicker = new QComboBox;
    fillInspectorFontMenu(*m_fontPicker, InspectorFontMenuFaces::plain);
    m_fontPicker->setToolTip(qText(replacementFontPickerHelpText));
    m_weightPicker = new QComboBox;
    // The title is only what the user sees. The raw weight goes in as item data, and both the edit
    // and the lookup in showOverlay use that data, so a title can change without touching either.
    for (std::string_view weight : replacementFontWeights)
        m_weightPicker->addItem(QString::fromStdString(replacementFontWeightTitle(weight)),
                                qText(weight));
    m_weightPicker->setToolTip(qText(replacementWeightPickerHelpText));
    fonts->addWidget(styleEditorLabelled(QStringLiteral("Font"), m_fontPicker, t, this));
    fonts->addWidget(styleEditorLabelled(QStringLiteral("Weight"), m_weightPicker, t, this));
    column->addLayout(fonts);

    auto* colors = new QHBoxLayout;
    colors->setSpacing(16);
    m_textColor = new KelvarColorWell;
    m_backgroundColor = new KelvarColorWell;
    colors->addWidget(styleEditorColorRow(QStringLiteral("Text color"), m_textColor, t, this));
    colors->addWidget(
        styleEditorColorRow(QStringLiteral("Background color"), m_backgroundColor, t, this));
    column->addLayout(colors);

    // The row at position i of this table becomes m_sliders[i], and showOverlay fills the sliders
    // by the same position. m_sliders has six places and is indexed without a check, so a seventh
    // row in the table needs a larger array.
    const auto rows = replacementStyleSliderRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TimelineReplacementStyleSliderRow& sliderRow = rows[i];
        auto* row = new InspectorSliderRow(
            qText(sliderRow.label), sliderRow.minimum, sliderRow.maximum,
            QString::fromStdString(inspectorSliderHelpText(sliderRow.label)), this);
        m_sliders[i] = row;
        column->addWidget(row);
        // The slider's identifier is captured by value, since sliderRow is a reference that must
        // not be used after the constructor ends. m_overlay is read through this when the signal
        // arrives, so the edit builds on the overlay shown last and not on the one passed in here.
        connect(row, &InspectorSliderRow::valueChanged, this,
                [this, slider = sliderRow.slider](double v) {
                    apply(replacementStyleSliderEdit(m_overlay, slider, v));
                });
    }

    auto* resetLine = new QHBoxLayout;
    resetLine->setSpacing(8);
    m_reset = new QPushButton(QStringLiteral("Reset Style"), this);
    m_reset->setIcon(rowActionIcon("arrow.counterclockwise.circle", t.textPrimary));
    applyKelvarPhysicalButtonLook(m_reset, KelvarPhysicalControlSize::small, false);
    // The button sits at the trailing edge.
    resetLine->addStretch(1);
    resetLine->addWidget(m_reset);
    column->addLayout(resetLine);

    // textEdited is sent for typing but not for setText, so a refill applies no edit. Each change
    // the user makes to the text is an edit of its own.
    connect(m_textField, &QLineEdit::textEdited, this, [this](const QString& text) {
        apply(replacementTextEdit(m_overlay, text.toStdString()));
    });
    // activated reports a choice by the user, not a setCurrentIndex call. toInt gives 0 for data
    // that is not a number, so a selectable item has to carry its family's number or the wrong
    // family would be applied.
    connect(m_fontPicker, &QComboBox::activated, this, [this](int index) {
        const auto family =
            static_cast<TimelineTextReplacementFontFamily>(m_fontPicker->itemData(index).toInt());
        apply(replacementFontFamilyEdit(m_overlay, family));
    });
    connect(m_weightPicker, &QComboBox::activated, this, [this](int index) {
        apply(replacementFontWeightEdit(m_overlay,
                                        m_weightPicker->itemData(index).toString().toStdString()));
    });
    connect(m_textColor, &KelvarColorWell::colorPicked, this, [this](const QColor& color) {
        apply(replacementTextColorEdit(m_overlay, colorSRGBComponents(color)));
    });
    connect(m_backgroundColor, &KelvarColorWell::colorPicked, this, [this](const QColor& color) {
        apply(replacementBackgroundColorEdit(m_overlay, colorSRGBComponents(color)));
    });
    connect(m_reset, &QPushButton::clicked, this,
            [this] { apply(replacementStyleResetEdit(m_overlay)); });

    // The handlers are already connected at this point, so the first fill follows the same path as
    // every later one.
    showOverlay(overlay);
}

void TextReplacementStyleEditor::apply(const TimelineEditOperation& operation) {
    m_store.apply(operation);
}

// m_overlay is replaced first, so a handler that ran during the refill would already build on the
// new overlay. A weight that is not in the picker makes findData return -1, and
// setCurrentIndex(-1) leaves the picker blank instead of showing a weight the style does not have.
void TextReplacementStyleEditor::showOverlay(const TimelineTextReplacementOverlay& overlay) {
    m_overlay = overlay;
    const TimelineTextReplacementStyle style = overlay.effectiveStyle();
    // A missing source text and an empty one are treated alike: both hide the whole block, caption
    // included.
    const bool hasSource = overlay.sourceText && !overlay.sourceText->empty();
    m_sourceBlock->setVisible(hasSource);
    // Also runs while the block is hidden, so the label does not keep the source of the overlay
    // shown before.
    m_source->setText(QString::fromStdString(overlay.sourceText.value_or("")));
    // Typing goes on where it was: the field is only rewritten when the model says otherwise.
    const QString text = QString::fromStdString(overlay.replacementText);
    // setText moves the cursor to the end and clears the field's undo history. Without the
    // comparison, someone typing in the middle of a word would be thrown to its end when their own
    // edit came back from the store.
    if (m_textField->text() != text) m_textField->setText(text);

    selectInspectorFontMenuFamily(*m_fontPicker, style.fontFamily, InspectorFontMenuFaces::plain);
    // A sampled weight outside the four matches no item.
    m_weightPicker->setCurrentIndex(
        m_weightPicker->findData(QString::fromStdString(style.fontWeight)));
    m_textColor->setColor(qColorFromRGBA(style.textColor));
    m_backgroundColor->setColor(qColorFromRGBA(style.backgroundColor));

    const auto rows = replacementStyleSliderRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The number and its text are set together, and both come from the same value, so the
        // handle and the label cannot disagree.
        const double value = replacementStyleSliderValue(rows[i].slider, overlay, style);
        m_sliders[i]->setDisplayedValue(
            value, QString::fromStdString(replacementStyleValueText(rows[i].slider, value)));
    }
}

}  // namespace vexelo
