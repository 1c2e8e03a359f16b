#include "Vexelo/Capture/Telemetry/KeyEvent.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vexelo {

namespace {

// Locale-independent full mapping: the root locale, so no Turkish dotted I and the like.
std::string fullUpperCase(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

}  // namespace

std::string KeyEvent::shortcutLabel() const {
    std::string label;
    if (modifiers & keyModifierControl) label += "\u2303";
    if (modifiers & keyModifierOption) label += "\u2325";
    if (modifiers & keyModifierShift) label += "\u21E7";
    if (modifiers & keyModifierCommand) label += "\u2318";
    if (characters && !isModifierOnly) label += fullUpperCase(*characters);
    return label;
}

}  // namespace vexelo
