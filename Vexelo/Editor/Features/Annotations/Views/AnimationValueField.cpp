#include "Vexelo/Editor/Features/Annotations/Views/AnimationValueField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldHelpText.h"

namespace vexelo {

AnimationValueField::AnimationValueField(const QString& label, const QString& unit, int fieldWidth,
                                         QMargins padding, const AnimationEditorPalette& theme,
                                         QWidget* parent)
    : QFrame(parent), m_theme(theme) {
    setToolTip(QString::fromStdString(overlayFieldHelpText(label.toStdString())));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);

    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setFrame(false);
    m_lineEdit->setFixedWidth(fieldWidth);
    m_lineEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lineEdit->setFont(animationEditorCaptionFont());
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_lineEdit->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_lineEdit->setPalette(fieldPalette);
    layout->addWidget(m_lineEdit);

    if (!unit.isEmpty()) {
        m_unit = new QLabel(unit, this);
        m_unit->setFont(animationEditorFont(9));
        m_unit->setContentsMargins(2, 0, 0, 0);
        setLabelColor(m_unit, theme.textMuted);
        layout->addWidget(m_unit);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_lineEdit, &QLineEdit::textEdited, this, &AnimationValueField::textEdited);
    // Once the user leaves the field it shows the stored value again, clamped or unchanged.
    connect(m_lineEdit, &QLineEdit::editingFinished, this,
            [this] { m_lineEdit->setText(m_shownText); });
}

void AnimationValueField::showValue(const QString& text) {
    m_shownText = text;
    if (!m_lineEdit->isModified()) m_lineEdit->setText(text);
}

void AnimationValueField::endTyping() {
    m_lineEdit->setModified(false);
}

void AnimationValueField::setTheme(const AnimationEditorPalette& theme) {
    m_theme = theme;
    if (m_unit) setLabelColor(m_unit, theme.textMuted);
    QPalette fieldPalette = m_lineEdit->palette();
    fieldPalette.setColor(QPalette::Text, theme.textPrimary);
    m_lineEdit->setPalette(fieldPalette);
    update();
}

void AnimationValueField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kelvarColorAtOpacity(m_theme.controlBorder, 0.5), 1));
    painter.setBrush(kelvarColorAtOpacity(m_theme.surfacePrimary, 0.7));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

}  // namespace vexelo
