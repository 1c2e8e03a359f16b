/*
 * Checks the label a KeyEvent gives for its modifiers and characters, running a table of events
 * through shortcutLabel().
 */
#include <gtest/gtest.h>

#include "Vexelo/Capture/Telemetry/KeyEvent.h"

namespace vexelo {
namespace {

// Absent characters and empty ones are separate inputs, and both add nothing to the label.
struct LabelCase {
    const char* name;
    std::uint64_t modifiers;
    std::optional<std::string> characters;
    bool isModifierOnly;
    std::string expected;
};

// Signs come in the order control, option, shift, command, however the flags were combined, and
// the upper-cased characters follow. Upper-casing may lengthen the text, as sharp s becomes SS,
// and it does not depend on a Turkish locale.
TEST(KeyEventTests, ShortcutLabel) {
    const LabelCase cases[] = {
        {"plain letter is upper-cased", 0, "a", false, "A"},
        {"shift then command then letter", keyModifierShift | keyModifierCommand, "s", false,
         "\u21E7\u2318S"},
        {"all four in fixed order",
         keyModifierCommand | keyModifierShift | keyModifierOption | keyModifierControl, "k", false,
         "\u2303\u2325\u21E7\u2318K"},
        {"caps lock has no sign", keyModifierCapsLock, "a", false, "A"},
        {"nothing at all", 0, std::nullopt, false, ""},
        {"command alone", keyModifierCommand, std::nullopt, false, "\u2318"},
        {"modifier-only drops the characters", keyModifierControl, "x", true, "\u2303"},
        {"sharp s upper-cases to two letters", 0, "\u00DF", false, "SS"},
        {"no Turkish dotted I", 0, "i", false, "I"},
        {"empty characters add nothing", keyModifierOption, "", false, "\u2325"},
        {"control characters are kept as they are", 0, "\r", false, "\r"},
        {"other flag bits are ignored", 0x800000 | 0x200000, "q", false, "Q"},
    };
    for (const auto& c : cases) {
        // The date and key code are fixed, as the cases vary only the other three fields.
        const KeyEvent event{Date{}, 0, c.characters, c.modifiers, c.isModifierOnly};
        EXPECT_EQ(event.shortcutLabel(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vexelo
