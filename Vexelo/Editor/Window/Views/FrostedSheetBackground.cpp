#include "Vexelo/Editor/Window/Views/FrostedSheetBackground.h"

#include <QPainter>
#include <QPainterPath>

namespace vexelo {

FrostedSheetBackground::FrostedSheetBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor FrostedSheetBackground::surfaceColor() {
    return QColor(28, 30, 36, 245);
}

void FrostedSheetBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    // The surface's own colours, never the widget's palette: it stays dark whatever the
    // system theme and whether or not the window is active.
    painter.fillPath(shape, surfaceColor());
    QLinearGradient sheen(0, 0, 0, height());
    sheen.setColorAt(0, QColor(255, 255, 255, 18));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(shape, sheen);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.drawPath(shape);
}

}  // namespace vexelo
