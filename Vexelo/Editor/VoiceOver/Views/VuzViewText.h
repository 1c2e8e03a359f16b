#pragma once

// The texts the voice-over's popover and cards share.

class QColor;
class QFont;
class QLabel;
class QString;
class QWidget;

namespace vexelo {

// The headline of a card or the popover: 13 points, semibold.
QFont vuzHeadlineFont();
QLabel* vuzLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

}  // namespace vexelo
