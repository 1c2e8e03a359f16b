/*
 * Makes the application-based headline font and the coloured labels; a label made with a null
 * parent is owned by the caller, since no Qt parent deletes it.
 */
#include "Vexelo/Editor/VoiceOver/Views/VuzViewText.h"

#include <QApplication>
#include <QLabel>

#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

QFont vuzHeadlineFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* vuzLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    setKelvarLabelColor(label, color);
    return label;
}

}  // namespace vexelo
