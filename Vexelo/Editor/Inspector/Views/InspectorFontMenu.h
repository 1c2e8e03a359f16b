#pragma once

// The font menus of the inspector: the families this machine draws in fonts of their own, each
// item's data the family's raw number. A project may name a family the machine lacks (a preset,
// a project made elsewhere); while it is the selected one it gets an item of its own, titled by
// the font drawn in its place.

#include "Vexelo/Model/TimelineTextReplacement.h"

class QComboBox;

namespace vexelo {

enum class InspectorFontMenuFaces { plain, shown };

// Fills the empty `menu`; with `shown`, each item is drawn in its family's face.
void fillInspectorFontMenu(QComboBox& menu, InspectorFontMenuFaces faces);

// Selects `family`, adding or dropping the item of a family the machine lacks; sends nothing.
void selectInspectorFontMenuFamily(QComboBox& menu, TimelineTextReplacementFontFamily family,
                                   InspectorFontMenuFaces faces);

}  // namespace vexelo
