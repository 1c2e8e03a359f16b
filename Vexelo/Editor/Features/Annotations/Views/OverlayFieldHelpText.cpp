/*
 * Builds an overlay field's hover text: a fixed sentence for "Duration", otherwise a template
 * around the lower-cased label.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldHelpText.h"

#include <cctype>

namespace vexelo {

std::string overlayFieldHelpText(std::string_view label) {
    if (label == "Duration") return "Set how long this overlay remains visible.";
    std::string lower(label);
    // std::tolower is undefined for negative char values, hence the cast.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return "Change " + lower + " for the selected overlay.";
}

}  // namespace vexelo
