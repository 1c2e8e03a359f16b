/*
 * Builds the rows of the keyboard card and works out the activity figures, with no widget
 * involved. The rows hold functions, not values: a getter reads the store each time it is called,
 * and a setter copies the stored settings, changes the copy and returns it as an edit without
 * applying it. The activity figures are computed from a project and a time passed in, and nothing
 * is kept between calls.
 */
#include "Vexelo/Editor/Features/KeyboardOverlay/KeyboardOverlayInspector.h"

#include <fmt/format.h>

#include <algorithm>

#include "Vexelo/Editor/Inspector/InspectorRowMakers.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Settings = TimelineKeyboardOverlaySettings;
using Position = TimelineKeyboardOverlayPosition;
using Mode = TimelineKeyboardOverlayDisplayMode;

// The edit carries the whole settings value, so callers start from the stored settings and change
// one field; a freshly built value would carry defaults for the rest.
InspectorEdit settingsEdit(Settings settings) {
    return TimelineEditOperation::SetKeyboardOverlaySettings{std::move(settings)};
}

// Pairs the reader with the edit maker, so that a slider needs only a member pointer to say which
// field it handles. The reader returns a copy, so changing it leaves the project alone until the
// edit is applied.
InspectorRecord<Settings> overlaySettings(TimelineEditorStore& store) {
    return {[&store] { return store.project().keyboardOverlaySettings; }, settingsEdit};
}

}  // namespace

InspectorEdit keyboardOverlayEnabledEdit(const TimelineProject& project, bool on) {
    Settings settings = project.keyboardOverlaySettings;
    settings.isEnabled = on;
    return settingsEdit(settings);
}

// Two decimals, since the slider's lower end of 0.25 would be rounded with one.
std::string keyboardHoldTimeText(double seconds) {
    return inspectorSecondsText(seconds, 2);
}

std::string keyboardScaleText(double scale) {
    return fmt::format("{:.2f}x", scale);
}

InspectorCard keyboardHUDCard(TimelineEditorStore& store) {
    // Shared by the toggle as its state and by the pickers and sliders as their enabled condition.
    // The toggle row itself gets no such condition, so the HUD can be turned on again after it was
    // turned off.
    auto isOn = [&store] { return store.project().keyboardOverlaySettings.isEnabled; };
    InspectorCard card{.name = "keyboardHUDCard", .title = "Keyboard HUD"};
    // The page finds this row's widget by the same constant, so the label and that lookup have to
    // change together.
    card.rows.push_back(
        {.label = std::string(keyboard_overlay_row::renderToggle),
         .control = InspectorToggle{
             .systemImage = "keyboard",
             .size = InspectorToggleSize::regular,
             .isOn = isOn,
             .edit = [&store](bool on) { return keyboardOverlayEnabledEdit(store.project(), on); },
             .look = InspectorToggleLook::slideRowTrailing}});
    card.rows.push_back(
        {.label = "Show recent keystrokes and shortcuts in preview and export output.",
         .name = "keyboardHUDCaption",
         .control = InspectorCaption{}});
    card.rows.push_back(
        {.label = "Position",
         .control = InspectorPicker{
             {{"Top", "Place the keystroke HUD at the top of the frame.", ""},
              {"Bottom", "Place the keystroke HUD at the bottom of the frame.", ""}},
             [&store] {
                 // The indexes follow the order of the options above: 0 is Top, and any position
                 // other than top reads as 1. The setter below uses the same mapping, so
                 // reordering the options means changing both.
                 return store.project().keyboardOverlaySettings.position == Position::top ? 0 : 1;
             },
             [&store](int index) {
                 // Copied when the user picks, not when the card is built, so edits made in
                 // between to other fields are kept.
                 Settings settings = store.project().keyboardOverlaySettings;
                 settings.position = index == 0 ? Position::top : Position::bottom;
                 return settingsEdit(settings);
             }},
         .enabled = isOn});
    card.rows.push_back(
        {.label = "Display",
         .control = InspectorPicker{
             {{"All Keys", "Display recent keystrokes using all keys formatting.", ""},
              {"Shortcuts", "Display recent keystrokes using shortcuts formatting.", ""}},
             [&store] {
                 // Same pairing as for the position: 0 is all keys, everything else shows as
                 // Shortcuts.
                 return store.project().keyboardOverlaySettings.displayMode == Mode::allKeys ? 0
                                                                                             : 1;
             },
             [&store](int index) {
                 Settings settings = store.project().keyboardOverlaySettings;
                 settings.displayMode = index == 0 ? Mode::allKeys : Mode::shortcutsOnly;
                 return settingsEdit(settings);
             }},
         .enabled = isOn});
    // Called only inside this function, which is why it may capture by reference. The member
    // pointer picks the field that one slider reads and writes; the range and text function belong
    // to that field.
    const auto slider = [&](std::string label, std::string help, double minimum, double maximum,
                            double Settings::*field, std::function<std::string(double)> text) {
        InspectorRow row = inspectorSliderRow(
            std::move(label),
            inspectorFieldSlider(overlaySettings(store), field, minimum, maximum, std::move(text)),
            isOn);
        row.helpText = std::move(help);
        return row;
    };
    card.rows.push_back(slider("Hold Time", "Set how long each keystroke remains visible.", 0.25, 3,
                               &Settings::displayDuration, keyboardHoldTimeText));
    card.rows.push_back(slider("Scale", "Resize the keystroke HUD relative to the output frame.",
                               0.7, 1.8, &Settings::scale, keyboardScaleText));
    // The range ends at 0.15, not 0, so this slider alone can't make the HUD vanish; the toggle
    // does that.
    card.rows.push_back(slider("Opacity", "Set how transparent the keystroke HUD appears.", 0.15, 1,
                               &Settings::opacity, inspectorPercentText));
    return card;
}

// The counts cover the whole recording, whatever the preview time: 12 keystrokes, 3 of them with
// modifiers, give 12 events and 3 shortcuts. On return exactly one of message and preview is set,
// and the page relies on that to show one or the other.
KeyboardOverlayActivity keyboardOverlayActivity(const TimelineProject& project,
                                                double previewTime) {
    KeyboardOverlayActivity activity;
    activity.events = project.keystrokeEvents.size();
    activity.shortcuts =
        std::size_t(std::count_if(project.keystrokeEvents.begin(), project.keystrokeEvents.end(),
                                  [](const TimelineKeystrokeEvent& e) { return e.hasModifiers; }));
    // Returns before the evaluation, so a recording without keystrokes gets this message rather
    // than the advice to move to one.
    if (activity.events == 0) {
        activity.message = "No keyboard telemetry was captured for this recording.";
        return activity;
    }
    activity.preview = TimelineKeyboardOverlayPresentation::evaluate(project, previewTime);
    if (!activity.preview) activity.message = "Move to a keystroke to preview the HUD style.";
    return activity;
}

}  // namespace vexelo
