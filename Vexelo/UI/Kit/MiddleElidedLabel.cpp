/*
 * Keeps the full text apart from the label's own and shortens it again at each new text or resize.
 */
#include "Vexelo/UI/Kit/MiddleElidedLabel.h"

#include <QFontMetrics>

namespace vexelo {

MiddleElidedLabel::MiddleElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setFullText(text);
}

void MiddleElidedLabel::setFullText(const QString& text) {
    m_fullText = text;
    setToolTip(text);
    elide();
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    // Any width will do: the text shortens to it.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::elide() {
    // At zero width the text's own advance serves as the room, so the label is not reduced to
    // nothing.
    const int room = width() > 0 ? width() : fontMetrics().horizontalAdvance(m_fullText);
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, room));
}

}  // namespace vexelo
