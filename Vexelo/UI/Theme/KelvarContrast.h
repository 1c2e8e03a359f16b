#pragma once

// Text contrast against what it is drawn on, as the accessibility guidelines measure it: a label
// on a coloured bar takes white or black, whichever reads better there.

#include <QColor>

namespace vexelo {

// The ratio of the lighter colour's relative luminance to the darker's, each plus 0.05: 1 for
// equal colours, 21 for black on white. Alpha is not counted.
double kelvarContrastRatio(const QColor& a, const QColor& b);

// `top` at its alpha over the opaque `bottom`.
QColor kelvarComposited(const QColor& top, const QColor& bottom);

// White or black, whichever contrasts more with the opaque `background`.
QColor kelvarLabelColorOn(const QColor& background);

}  // namespace vexelo
