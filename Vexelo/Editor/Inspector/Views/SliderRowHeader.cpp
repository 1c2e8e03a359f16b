/*
 * Builds a one-line widget from two labels in a horizontal layout; the constructor does the
 * styling, and setValueText later replaces just the value. The texts are kept nowhere else, so the
 * getters read them back from the QLabel children.
 */
#include "Vexelo/Editor/Inspector/Views/SliderRowHeader.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

SliderRowHeader::SliderRowHeader(const QString& label, const QString& valueText,
                                 const QString& systemImage, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_value(new QLabel(valueText, this)) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Without a symbol the property is not set at all, rather than set to an empty string.
    if (!systemImage.isEmpty()) setProperty("systemImage", systemImage);
    m_label->setObjectName("sliderRowLabel");
    m_label->setFont(kelvarCaptionFont());
    bindKelvarLabelColor(m_label, &KelvarPalette::textSecondary);
    // Fixed-pitch digits keep the text from shifting as the value changes; the size comes from the
    // caption font to match the label.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(kelvarCaptionFont().pointSizeF());
    m_value->setObjectName("sliderRowValue");
    m_value->setFont(digits);
    bindKelvarLabelColor(m_value, &KelvarPalette::textMuted);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
}

QString SliderRowHeader::label() const {
    return m_label->text();
}

QString SliderRowHeader::valueText() const {
    return m_value->text();
}

void SliderRowHeader::setValueText(const QString& text) {
    m_value->setText(text);
}

// The symbol comes first here but third in the constructor. Without a parent, the caller owns the
// result.
SliderRowHeader* sliderRowHeader(const QString& systemImage, const QString& label,
                                 const QString& valueText, QWidget* parent) {
    return new SliderRowHeader(label, valueText, systemImage, parent);
}

}  // namespace vexelo
