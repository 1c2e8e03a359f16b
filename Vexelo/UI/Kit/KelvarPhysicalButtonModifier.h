#pragma once

// The kit's two button looks, applied to a plain Qt button: the bevelled physical look (with an
// active state) and the secondary flat look.

#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"

class QAbstractButton;
class QWidget;

namespace vexelo {

void applyKelvarPhysicalButtonLook(QAbstractButton* button, KelvarPhysicalToggle::Size size,
                                   bool active);
void applyKelvarSecondaryButtonLook(QAbstractButton* button);
// Whether the button is drawn in its active state.
bool isKelvarButtonActive(const QAbstractButton* button);

// Draws the widget, with all it holds, at an opacity (1 removes the effect).
void setKelvarOpacity(QWidget* widget, double opacity);
double kelvarOpacity(const QWidget* widget);

}  // namespace vexelo
