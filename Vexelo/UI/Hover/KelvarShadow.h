#pragma once

// Soft shadows and glows of the controls, drawn from a shape: the shape filled in one colour and
// blurred. Qt widgets have one graphics effect each, and the time readout needs two stacked.

#include <QColor>
#include <QPainterPath>

class QPainter;

namespace vexelo {

// Draws `shape` (in the painter's coordinates) filled with `color`, blurred by about `radius`
// points and moved by (dx, dy). Nothing for a clear colour; a sharp fill for a radius of 0.
void drawKelvarShadow(QPainter& painter, const QPainterPath& shape, const QColor& color,
                      double radius, double dx = 0, double dy = 0);

}  // namespace vexelo
