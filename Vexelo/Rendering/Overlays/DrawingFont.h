#pragma once

// Fonts for text drawn into frames. The frames are painted at 72 dots per inch, so a font's point
// size is its size in frame pixels.

#include <QFont>
#include <QString>
#include <string_view>

#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

// The weight a weight name asks for: "regular", "medium", "bold" and "heavy" (any letter case)
// name theirs, anything else is semibold.
QFont::Weight drawingFontWeight(std::string_view weightName);

// A named family that is installed: that family at `size`, with no weight applied. Otherwise
// (one of the system designs, or a family this machine lacks) the system font at the weight the
// name asks for, in the monospaced or serif design for those families.
QFont resolveDrawingFont(TimelineTextReplacementFontFamily family, std::string_view weightName,
                         double size);

// The font the editor's views show a family in. A named family is asked for by its name at
// `size`, with no weight applied, and fontconfig puts its nearest installed family in when it is
// missing; the system designs are as resolveDrawingFont makes them.
QFont resolveInterfaceFont(TimelineTextReplacementFontFamily family, std::string_view weightName,
                           double size);

// Whether the family draws in a font of its own here: the system designs always do, a named
// family when this machine has it installed.
bool isDrawingFontAvailable(TimelineTextReplacementFontFamily family);

// What a font menu calls the family: its own name when it is available, else the name of the
// font resolveDrawingFont draws in its place, so that a menu names only fonts this machine has.
QString drawingFontMenuTitle(TimelineTextReplacementFontFamily family);

}  // namespace vexelo
