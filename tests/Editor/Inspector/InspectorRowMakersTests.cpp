/*
 * Checks that the makers of slider and toggle rows bind one field of a settings record without
 * keeping a copy of it. A record is a pair of functions, one to read the current settings and one
 * to turn changed settings into an edit. The tests change the project after making a row, then
 * compare the settings that the edit would store.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Inspector/InspectorRowMakers.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace inspector_row_makers_tests {
namespace {

using Settings = TimelineCursorSettings;

// A project's cursor settings, and the settings each edit would store.
struct CursorRecord {
    TimelineProject project;
    std::vector<Settings> stored;

    // Both functions capture `this`, so the CursorRecord must stay in place and outlive the rows
    // made from it.
    InspectorRecord<Settings> record() {
        return {[this] { return project.cursorSettings; },
                [this](Settings settings) -> InspectorEdit {
                    // The copy has to be taken before the next line moves the settings away.
                    stored.push_back(settings);
                    return TimelineEditOperation::SetCursorSettings{std::move(settings)};
                }};
    }
};

TEST(InspectorRowMakers, ASliderReadsTheRecordWhenCalledAndEditsOnlyItsFieldOfTheRecordThen) {
    CursorRecord cursor;
    const InspectorSlider slider =
        inspectorFieldSlider(cursor.record(), &Settings::cursorScale, 0.75, 4,
                             [](double v) { return std::to_string(int(v * 10)); });
    EXPECT_EQ(slider.minimum, 0.75);
    EXPECT_EQ(slider.maximum, 4);

    // Changed after the row was made: the row shows the project as it is now.
    cursor.project.cursorSettings.cursorScale = 2.5;
    cursor.project.cursorSettings.idleTimeout = 7;
    EXPECT_EQ(slider.value(), 2.5);
    // The text comes from the function given above: int(2.5 * 10) is 25.
    EXPECT_EQ(slider.valueText(), "25");

    ASSERT_TRUE(slider.edit(3).has_value());
    ASSERT_EQ(cursor.stored.size(), 1u);
    // Starts from the project as it is now, idleTimeout 7 included. An edit built on settings
    // captured when the slider was made would carry the older timeout and fail the comparison.
    Settings expected = cursor.project.cursorSettings;
    expected.cursorScale = 3;
    EXPECT_EQ(cursor.stored.back(), expected);

    // Without a text of its own the slider leaves the kit's percentage.
    EXPECT_FALSE(
        inspectorFieldSlider(cursor.record(), &Settings::cursorSmoothingAmount, 0, 1).valueText);
}

TEST(InspectorRowMakers, AToggleKeepsItsLookAndSwitchesOnlyItsFlagOfTheRecordNow) {
    CursorRecord cursor;
    const InspectorToggle toggle =
        inspectorFieldToggle(cursor.record(), &Settings::hideWhenIdle,
                             {.systemImage = "timer",
                              .size = InspectorToggleSize::regular,
                              .look = InspectorToggleLook::slideRowTrailing});
    EXPECT_EQ(toggle.systemImage, "timer");
    EXPECT_EQ(toggle.size, InspectorToggleSize::regular);
    EXPECT_EQ(toggle.look, InspectorToggleLook::slideRowTrailing);

    cursor.project.cursorSettings.hideWhenIdle = true;
    // A second field is changed so that the comparison below also catches a toggle that writes
    // back outdated settings.
    cursor.project.cursorSettings.clickPressScale = 0.7;
    EXPECT_TRUE(toggle.isOn());
    toggle.edit(false);
    ASSERT_EQ(cursor.stored.size(), 1u);
    Settings expected = cursor.project.cursorSettings;
    expected.hideWhenIdle = false;
    EXPECT_EQ(cursor.stored.back(), expected);
}

}  // namespace
}  // namespace inspector_row_makers_tests
}  // namespace vexelo
