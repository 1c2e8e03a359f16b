/*
 * Holds one wallpaper layer and paints it at the widget's full size; both setters compare first
 * and schedule a repaint only when the value differs, so setting an unchanged phase draws nothing.
 */
#include "Vexelo/Rendering/Views/ProceduralWallpaperWidget.h"

#include <QPainter>

namespace vexelo {

ProceduralWallpaperWidget::ProceduralWallpaperWidget(QWidget* parent) : QWidget(parent) {
    // Every style covers the whole widget, so nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ProceduralWallpaperWidget::~ProceduralWallpaperWidget() = default;

void ProceduralWallpaperWidget::setLayer(ProceduralWallpaperLayer layer) {
    if (layer == m_layer) return;
    m_layer = std::move(layer);
    update();
}

void ProceduralWallpaperWidget::setPhase(double phase) {
    if (phase == m_layer.phase) return;
    // Style, colours and seed stay as setLayer left them.
    m_layer.phase = phase;
    update();
}

void ProceduralWallpaperWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_layer.paint(painter, QSizeF(size()));
}

}  // namespace vexelo
