#pragma once

// The symbols the kit draws on its controls: small SVG pictures of our own, bundled with the
// library and named like the symbols the controls ask for ("eye", "arrow.counterclockwise").
// A name without a picture draws nothing.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace vexelo {

bool hasKelvarSymbol(const QString& name);
// Draws the symbol in `color`, fitted into `rect` and centred.
void paintKelvarSymbol(QPainter& painter, const QRectF& rect, const QString& name,
                       const QColor& color);
// The symbol as an icon `points` square in one colour; a null icon for an unknown name.
QIcon kelvarSymbolIcon(const QString& name, const QColor& color, int points = 14);

}  // namespace vexelo
