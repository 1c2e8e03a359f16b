/*
 * Leaves all drawing to the function given at construction, which must be callable: each paint
 * event passes it the current palette, the bounds and the lit flag.
 */
#include "Vexelo/UI/Kit/KelvarLitPanel.h"

#include <QPainter>

#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

KelvarLitPanel::KelvarLitPanel(Paint paint, QWidget* parent)
    : QFrame(parent), m_paint(std::move(paint)) {}

void KelvarLitPanel::setLit(bool lit) {
    if (m_lit == lit) return;
    m_lit = lit;
    update();
}

void KelvarLitPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_paint(painter, kelvarTheme(this), QRectF(rect()), m_lit);
}

}  // namespace vexelo
