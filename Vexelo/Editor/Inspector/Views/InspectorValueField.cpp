/*
 * Keeps the text being typed apart from the stored value. Each edit goes out through textEdited;
 * the owner answers with showValue, which remembers the text but leaves the field alone while the
 * user is typing. When editing finishes the remembered text replaces what was typed. The widget
 * paints the frame itself, and the line edit lies transparent on top.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorValueField.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>

#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

InspectorFieldPalette InspectorFieldPalette::fromPalette(const QPalette& palette) {
    return InspectorFieldPalette{
        .text = palette.color(QPalette::WindowText),
        .mutedText = palette.color(QPalette::PlaceholderText),
        .surface = palette.color(QPalette::Base),
        .border = palette.color(QPalette::Mid),
        .accent = palette.color(QPalette::Highlight),
    };
}

InspectorFieldPalette InspectorFieldPalette::current() {
    return fromPalette(QApplication::palette());
}

// A label draws its text in the WindowText role; changing a copy of its palette keeps its other
// colours.
void setInspectorLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QFont inspectorFieldFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

InspectorValueField::InspectorValueField(const QString& helpText, const QString& unit,
                                         int fieldWidth, QMargins padding,
                                         const InspectorFieldPalette& palette, QWidget* parent)
    : QFrame(parent), m_palette(palette) {
    setToolTip(helpText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);

    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setFrame(false);
    m_lineEdit->setFixedWidth(fieldWidth);
    m_lineEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lineEdit->setFont(inspectorFieldFont(10));
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_lineEdit->palette();
    // Lets the rounded surface drawn in paintEvent show through.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_lineEdit->setPalette(fieldPalette);
    layout->addWidget(m_lineEdit);

    // Without a unit m_unit stays null, and so does unitLabel(), which callers must allow for.
    if (!unit.isEmpty()) {
        m_unit = new QLabel(unit, this);
        m_unit->setFont(inspectorFieldFont(9));
        m_unit->setContentsMargins(2, 0, 0, 0);
        setInspectorLabelColor(m_unit, palette.mutedText);
        layout->addWidget(m_unit);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // textEdited comes only from the user's typing, not from setText, so showValue does not set
    // off another edit.
    connect(m_lineEdit, &QLineEdit::textEdited, this, &InspectorValueField::textEdited);
    // Once the user leaves the field it shows the stored value again, clamped or unchanged.
    connect(m_lineEdit, &QLineEdit::editingFinished, this,
            [this] { m_lineEdit->setText(m_shownText); });
}

void InspectorValueField::showValue(const QString& text) {
    m_shownText = text;
    // Typing sets the modified flag and setText clears it. If 250 is typed and the owner stores
    // 100, showValue("100") leaves 250 standing until editing finishes, and then 100 appears.
    if (!m_lineEdit->isModified()) m_lineEdit->setText(text);
}

void InspectorValueField::endTyping() {
    m_lineEdit->setModified(false);
}

void InspectorValueField::setFieldPalette(const InspectorFieldPalette& palette) {
    m_palette = palette;
    if (m_unit) setInspectorLabelColor(m_unit, palette.mutedText);
    // Starts from the field's present palette so that the transparent base set in the constructor
    // is kept.
    QPalette fieldPalette = m_lineEdit->palette();
    fieldPalette.setColor(QPalette::Text, palette.text);
    m_lineEdit->setPalette(fieldPalette);
    update();
}

void InspectorValueField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kelvarColorAtOpacity(m_palette.border, 0.5), 1));
    painter.setBrush(kelvarColorAtOpacity(m_palette.surface, 0.7));
    // The half-pixel inset keeps the whole 1-wide border inside the widget: at a width of 40 its
    // centre line runs from 0.5 to 39.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

}  // namespace vexelo
