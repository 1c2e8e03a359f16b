#pragma once

// The application's symbols: small SVG pictures of our own, drawn in black, bundled with the
// kit and named like the symbols the controls, windows and menus ask for ("eye",
// "record.circle", "gearshape"). A name without a picture draws nothing.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace vexelo {

bool hasKelvarSymbol(const QString& name);
// Draws the symbol in `color`, fitted into `rect` and centred.
void paintKelvarSymbol(QPainter& painter, const QRectF& rect, const QString& name,
                       const QColor& color);
// The symbol as an icon `points` square in one colour; a null icon for an unknown name.
QIcon kelvarSymbolIcon(const QString& name, const QColor& color, int points = 14);
// The picture as drawn (black), `points` in size at `devicePixelRatio`; a null image for an
// unknown name.
QImage kelvarSymbolImage(const QString& name, QSize points, qreal devicePixelRatio);

}  // namespace vexelo
