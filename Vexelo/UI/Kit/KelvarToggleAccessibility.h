#pragma once

class QAbstractButton;

namespace vexelo {

// A checkable button whose owners act on `clicked` (a click is the user's choice, a
// `setChecked` from the model is not). The accessibility toggle of a plain Qt button only flips
// its checked state, without a click, so a screen reader's toggle would change the look and
// nothing else: a marked button is toggled through `click()`, as a pointer toggles it. Call it
// in the button's constructor, before anything asks for its accessible interface.
void makeAccessibleToggleClick(QAbstractButton* button);

}  // namespace vexelo
