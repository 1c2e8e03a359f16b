/*
 * Checks the keystroke overlay's inspector without any widgets: the activity summary for a project
 * at a given time, and the card of rows built from a store. The summary tests change the project's
 * settings and ask again. The card tests look a row up by name, take out its control and call its
 * edit function. Edits are examined as values and never applied, so the store keeps the settings
 * it started with.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Features/KeyboardOverlay/KeyboardOverlayInspector.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Settings = TimelineKeyboardOverlaySettings;

// Twenty seconds with five keys, of which those at 1.2 and 9.0 have modifiers. The plain key at
// 5.0 stands apart from both, which the preview checks rely on.
TimelineProject keystrokeProject() {
    TimelineProject p;
    p.duration = 20;
    p.outPoint = 20;
    std::vector<TimelineKeystrokeEvent> keys;
    const std::pair<double, bool> made[] = {
        {1.0, false}, {1.2, true}, {5.0, false}, {9.0, true}, {9.3, false}};
    for (auto [t, modifiers] : made)
        keys.push_back({Uuid::random(), t, 0, modifiers ? "⌘S" : "a", modifiers});
    p.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(keys);
    return p;
}

// Returns a reference into the card, so the card must outlive it; the tests keep theirs in a local
// variable.
const InspectorRow& row(const InspectorCard& card, std::string_view name) {
    for (const InspectorRow& r : card.rows)
        if (r.objectName() == name) return r;
    // There is no row to refer to when the name is unknown, so it throws, and the test that asked
    // fails.
    throw std::runtime_error("no row");
}

TEST(KeyboardOverlayInspector, CountsEventsAndShortcutsWhateverTheModeAndSaysWhatIsMissing) {
    TimelineProject p = keystrokeProject();
    for (auto mode : {TimelineKeyboardOverlayDisplayMode::allKeys,
                      TimelineKeyboardOverlayDisplayMode::shortcutsOnly}) {
        p.keyboardOverlaySettings.displayMode = mode;
        // 0.5 s comes before the first key, yet the counts are 5 and 2: they cover the whole
        // recording, not the moment asked about.
        const KeyboardOverlayActivity a = keyboardOverlayActivity(p, 0.5);
        EXPECT_EQ(a.events, 5u);
        EXPECT_EQ(a.shortcuts, 2u);
    }
    // Off: nothing to preview even on a keystroke.
    p.keyboardOverlaySettings.isEnabled = false;
    // 1.2 s is exactly the time of a shortcut, so it is the switch alone that takes the preview
    // away.
    EXPECT_EQ(keyboardOverlayActivity(p, 1.2).message,
              "Move to a keystroke to preview the HUD style.");

    p.keyboardOverlaySettings.isEnabled = true;
    p.keyboardOverlaySettings.displayMode = TimelineKeyboardOverlayDisplayMode::allKeys;
    const KeyboardOverlayActivity on = keyboardOverlayActivity(p, 1.2);
    EXPECT_FALSE(on.message);
    ASSERT_TRUE(on.preview);
    // Only plain keys near the time: nothing in shortcuts-only mode.
    p.keyboardOverlaySettings.displayMode = TimelineKeyboardOverlayDisplayMode::shortcutsOnly;
    // The plain key is 0.1 s back, but the shortcuts at 1.2 and 9.0 are both 3.9 s away.
    EXPECT_EQ(keyboardOverlayActivity(p, 5.1).message,
              "Move to a keystroke to preview the HUD style.");

    // An empty list wins over a missing presentation.
    TimelineProject empty;
    const KeyboardOverlayActivity none = keyboardOverlayActivity(empty, 0);
    EXPECT_EQ(none.events, 0u);
    EXPECT_EQ(none.message, "No keyboard telemetry was captured for this recording.");
}

TEST(KeyboardOverlayInspector, EveryControlSendsOneWholeSettingsEditChangingItsOwnField) {
    TimelineProject p = keystrokeProject();
    // Scale and opacity get values of their own, so comparing whole settings shows that an edit to
    // another field carries them along unchanged.
    p.keyboardOverlaySettings.scale = 1.4;
    p.keyboardOverlaySettings.opacity = 0.5;
    TimelineEditorStore store(p);
    const InspectorCard card = keyboardHUDCard(store);

    const InspectorEdit on = keyboardOverlayEnabledEdit(store.project(), true);
    ASSERT_TRUE(on);
    // An edit of another kind gives null here, which the assertion catches before the payload is
    // read.
    const auto* payload = on->payloadIf<TimelineEditOperation::SetKeyboardOverlaySettings>();
    ASSERT_TRUE(payload);
    Settings expected = p.keyboardOverlaySettings;
    expected.isEnabled = true;
    EXPECT_EQ(payload->value, expected);

    // std::get throws when the row holds another kind of control, so this line also checks that
    // Hold Time is a slider.
    const auto& hold = std::get<InspectorSlider>(row(card, "Hold Time").control);
    EXPECT_EQ(hold.minimum, 0.25);
    EXPECT_EQ(hold.maximum, 3);
    const InspectorEdit held = hold.edit(2.5);
    // Starts again from the project's settings, because the edit above was not applied: this one
    // must change the duration and leave the switch as it was.
    expected = p.keyboardOverlaySettings;
    expected.displayDuration = 2.5;
    EXPECT_EQ(held->payloadIf<TimelineEditOperation::SetKeyboardOverlaySettings>()->value,
              expected);

    const auto& position = std::get<InspectorPicker>(row(card, "Position").control);
    // Asserted rather than expected, since the lines below index into the options.
    ASSERT_EQ(position.options.size(), 2u);
    EXPECT_EQ(position.options[0].title, "Top");
    EXPECT_EQ(position.options[1].helpText, "Place the keystroke HUD at the bottom of the frame.");
    const auto& display = std::get<InspectorPicker>(row(card, "Display").control);
    EXPECT_EQ(display.options[0].helpText, "Display recent keystrokes using all keys formatting.");
    EXPECT_EQ(display.options[1].title, "Shortcuts");

    // Off, rows 3 to 7 take no input; the switch row always does.
    EXPECT_FALSE(isInspectorRowEnabled(row(card, "Scale")));
    EXPECT_FALSE(isInspectorRowEnabled(row(card, "Position")));
    EXPECT_TRUE(isInspectorRowEnabled(row(card, keyboard_overlay_row::renderToggle)));
    const InspectorRow& toggle = row(card, keyboard_overlay_row::renderToggle);
    EXPECT_EQ(std::get<InspectorToggle>(toggle.control).look,
              InspectorToggleLook::slideRowTrailing);
    // The help text is worked out from the row's label alone, so renaming the row changes this
    // sentence too.
    EXPECT_EQ(inspectorToggleHelpText(toggle.label), "Turn render keypress hud on or off.");
}

TEST(KeyboardOverlayInspector, ValueTextsAtTheEndsOfTheirRanges) {
    EXPECT_EQ(keyboardHoldTimeText(0.25), "0.25s");
    // Two decimals are kept even for a whole number, so 3 reads 3.00s.
    EXPECT_EQ(keyboardHoldTimeText(3), "3.00s");
    EXPECT_EQ(keyboardScaleText(0.7), "0.70x");
    EXPECT_EQ(keyboardScaleText(1.8), "1.80x");
    TimelineProject p;
    p.keyboardOverlaySettings.opacity = 0.15;
    TimelineEditorStore store(p);
    const InspectorCard card = keyboardHUDCard(store);
    const auto& opacity = std::get<InspectorSlider>(row(card, "Opacity").control);
    // The slider's text comes from the stored fraction, shown as a percentage: 0.15 becomes 15%.
    EXPECT_EQ(opacity.valueText(), "15%");
}

}  // namespace
}  // namespace vexelo
