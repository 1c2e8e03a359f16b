#pragma once

// The Keyboard tab without Qt: the "Keyboard HUD" card as a table of rows, each control setting
// one field of the project's keystroke overlay through one whole-settings edit, and what the
// "Activity" card shows at the preview time.

#include <cstddef>
#include <optional>
#include <string>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

namespace keyboard_overlay_row {
inline constexpr std::string_view renderToggle = "Render keypress HUD";
}  // namespace keyboard_overlay_row

// Reads `store` when its getters and setters are called; the store must outlive the card.
InspectorCard keyboardHUDCard(TimelineEditorStore& store);

// The edit that turns the overlay on or off, the other fields as stored.
InspectorEdit keyboardOverlayEnabledEdit(const TimelineProject& project, bool on);

std::string keyboardHoldTimeText(double seconds);  // "1.00s"
std::string keyboardScaleText(double scale);       // "1.25x"

struct KeyboardOverlayActivity {
    std::size_t events = 0;
    // Keystrokes with modifiers.
    std::size_t shortcuts = 0;
    // Shown instead of the live preview.
    std::optional<std::string> message;
    std::optional<TimelineKeyboardOverlayPresentation> preview;
};

KeyboardOverlayActivity keyboardOverlayActivity(const TimelineProject& project, double previewTime);

}  // namespace vexelo
