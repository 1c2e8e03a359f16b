/*
 * Drives the background inspector the way its user would: find a row by name, turn a control's new
 * value into an edit, apply it to the store, and read the rows again. Rows compute their values
 * and visibility from the store, so nothing has to be refreshed between an edit and a check. The
 * hex fields are the exception, as their text lives in the tab state until it is synced. Undo
 * stack sizes are compared before and after to tell one step, several steps and no edit apart. The
 * last tests cover slider drags, which apply values live but must leave a single step.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Features/Background/BackgroundInspector.h"
#include "Vexelo/Editor/Inspector/InspectorSliderDrag.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace background_inspector_tests {

using Op = TimelineEditOperation;
using Mode = TimelineBackgroundMode;

// Starts from the default settings, which the expected texts and reset values below depend on, and
// switches the background on so that the mode rows are shown.
TimelineProject backgroundProject(Mode mode = Mode::gradient) {
    TimelineProject project;
    project.backgroundSettings = TimelineBackgroundSettings::defaultValue();
    project.backgroundSettings.isEnabled = true;
    project.backgroundSettings.mode = mode;
    return project;
}

// Holds the store, the tab state and the inspector together. Members are built in the order they
// are declared, so the inspector must stay last: it is given the other two and works on them
// afterwards.
struct BackgroundTab {
    explicit BackgroundTab(const TimelineProject& project)
        : store(project), inspector(store, state) {}
    TimelineEditorStore store;
    BackgroundTabState state;
    BackgroundInspector inspector;

    const TimelineBackgroundSettings& settings() const {
        return store.project().backgroundSettings;
    }
    // Throws for an unknown name instead of following a null pointer, so a misspelt row fails its
    // own test with the name in the message. Hidden rows are found too, which is what lets shown()
    // answer false for them.
    const InspectorRow& row(std::string_view name) const {
        const InspectorRow* found = findInspectorRow(inspector.backgroundCard(), name);
        if (!found) throw std::out_of_range(std::string(name));
        return *found;
    }
    bool shown(std::string_view name) const { return isInspectorRowShown(row(name)); }
};

// Fails with an exception when the row's control is not a slider. The result refers into the tab's
// inspector, so it must not outlive the tab, and it keeps reading current values after later
// edits.
const InspectorSlider& sliderOf(const BackgroundTab& tab, std::string_view label) {
    return std::get<InspectorSlider>(tab.inspector.slider(label).control);
}

TEST(BackgroundFrameSliders, ReadTheDefaultsAndRoundHalvesAwayFromZero) {
    BackgroundTab tab(backgroundProject());
    std::vector<std::string> texts;
    // The labels come in the order of the table, so this one comparison checks both the order of
    // the sliders and their default texts.
    for (const std::string& label : BackgroundInspector::frameSliderLabels())
        texts.push_back(sliderOf(tab, label).valueText());
    EXPECT_EQ(texts, (std::vector<std::string>{"8%", "0%", "2%", "50%", "50%", "25%", "0°"}));

    // 12.5 percent and 44.5 degrees are exact halves with an even whole part. Rounding halves to
    // even would give 12% and 44°, while the expected texts are 13% and 45°.
    tab.store.apply(Op::SetBackgroundPadding{0.125});
    tab.store.apply(Op::SetBackgroundShadowAngle{44.5});
    EXPECT_EQ(sliderOf(tab, "Padding").valueText(), "13%");
    EXPECT_EQ(sliderOf(tab, "Shadow Angle").valueText(), "45°");

    // Ranges, resets and tooltips of the table.
    const InspectorSlider& padding = sliderOf(tab, "Padding");
    EXPECT_EQ(padding.maximum, 0.24);
    EXPECT_EQ(padding.resetValue, 0.08);
    EXPECT_EQ(inspectorRowHelpText(tab.inspector.slider("Padding")),
              "Inset the screencast inside the background frame.");
    EXPECT_EQ(sliderOf(tab, "Rounded corners").maximum, 0.2);
    EXPECT_EQ(inspectorRowHelpText(tab.inspector.slider("Shadow Angle")),
              "Adjust shadow angle for the selected element.");
    EXPECT_EQ(sliderOf(tab, "Angle").resetValue, 135);
}

TEST(BackgroundFrameSliders, AnAngleDraggedToTheRightEndStaysThere) {
    BackgroundTab tab(backgroundProject());
    for (const char* label : {"Shadow Angle", "Angle"}) {
        const InspectorSlider& angle = sliderOf(tab, label);
        // 360 is kept as it is. Wrapping it to 0 would throw the knob from the right end to the
        // left in the middle of a drag.
        tab.store.apply(*angle.edit(360));
        EXPECT_EQ(angle.value(), 360) << label;
        EXPECT_EQ(angle.valueText(), "360°") << label;
        // Beyond a full turn the angle does wrap: 370 - 360 = 10.
        tab.store.apply(*angle.edit(370));
        EXPECT_DOUBLE_EQ(angle.value(), 10) << label;
    }
    // 359.6 rounds to 360 in the text only, and it is not shown as 0°.
    tab.store.apply(Op::SetBackgroundGradientAngle{359.6});
    EXPECT_EQ(sliderOf(tab, "Angle").valueText(), "360°");
}

TEST(BackgroundModePicker, OffersFourModesAndShowsTheAnimatedGradientAsTheGradient) {
    TimelineProject project = backgroundProject(Mode::animatedGradient);
    BackgroundTab tab(project);
    const InspectorPicker& picker = tab.inspector.modePicker();
    std::vector<std::string> titles;
    for (const InspectorPickerOption& option : picker.options) titles.push_back(option.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Gradient", "Wallpaper", "Color", "Image"}));
    // The animated gradient has no option of its own, so the picker marks option 0 and the
    // gradient rows stay visible.
    EXPECT_EQ(picker.selected(), 0);
    EXPECT_TRUE(tab.shown(background_row::gradientStops));
    // The caption is fetched once and read again at the end of the test: its text follows the mode
    // without the row being looked up anew.
    const auto& caption = std::get<InspectorCaption>(tab.row("gradientTypeCaption").control);
    EXPECT_EQ(caption.text(), "Ambient Gradient");

    const std::size_t steps = tab.store.undoStack().size();
    // Index 2 is the Color option. The switch costs one undo step and swaps the gradient rows for
    // the solid colour row.
    tab.store.apply(*picker.edit(2));
    EXPECT_EQ(tab.store.undoStack().size(), steps + 1);
    EXPECT_EQ(tab.settings().mode, Mode::color);
    EXPECT_TRUE(tab.shown(background_row::solidColor));
    EXPECT_FALSE(tab.shown(background_row::gradientStops));
    tab.store.apply(Op::SetBackgroundMode{Mode::gradient});
    EXPECT_EQ(caption.text(), "Gradient");
}

TEST(BackgroundModePicker, TurningTheBackgroundOffHidesTheModeControlsAndTheStyleCard) {
    BackgroundTab tab(backgroundProject());
    // A padding other than the default is set first, so the last check can show that switching off
    // and on again hides settings without resetting them.
    tab.store.apply(Op::SetBackgroundPadding{0.2});
    ASSERT_TRUE(setInspectorToggle(tab.store, tab.row("Show Background"), false));
    EXPECT_FALSE(tab.inspector.showsStyleCard());
    // The first name is wrapped because the elements of a braced list in a loop must share one
    // type.
    for (std::string_view name : {std::string_view("backgroundMode"),
                                  background_row::gradientPresets, background_row::gradientStops})
        EXPECT_FALSE(tab.shown(name)) << name;
    setInspectorToggle(tab.store, tab.row("Show Background"), true);
    EXPECT_TRUE(tab.inspector.showsStyleCard());
    EXPECT_TRUE(tab.shown("backgroundMode"));
    EXPECT_EQ(sliderOf(tab, "Padding").valueText(), "20%");
}

TEST(BackgroundGradientEditor, TypeSwapsTheAngleForTheRadialControls) {
    BackgroundTab tab(backgroundProject());
    EXPECT_TRUE(tab.shown("Angle"));
    EXPECT_FALSE(tab.shown("Invert radial"));
    // Option 1 is the radial type. The linear angle has no use there, so its row gives way to the
    // three radial ones.
    setInspectorPicker(tab.store, tab.row("gradientType"), 1);
    EXPECT_FALSE(tab.shown("Angle"));
    for (const char* name : {"Invert radial", "Center X", "Center Y"})
        EXPECT_TRUE(tab.shown(name)) << name;

    // Each centre slider sends the other axis as stored.
    tab.store.apply(Op::SetBackgroundGradientRadialCenter{0.5, 0.7});
    // The edit carries both axes. Had it sent a default for the other one, the stored 0.7 would
    // fall back to 0.5 here.
    tab.store.apply(*sliderOf(tab, "Center X").edit(0.3));
    EXPECT_DOUBLE_EQ(tab.settings().gradientRadialCenterX, 0.3);
    EXPECT_DOUBLE_EQ(tab.settings().gradientRadialCenterY, 0.7);
    // Resetting Y must not disturb X either, so 0.3 stays while Y returns to 0.5.
    tab.store.apply(*sliderOf(tab, "Center Y").edit(*sliderOf(tab, "Center Y").resetValue));
    EXPECT_DOUBLE_EQ(tab.settings().gradientRadialCenterX, 0.3);
    EXPECT_DOUBLE_EQ(tab.settings().gradientRadialCenterY, 0.5);
}

TEST(BackgroundGradientEditor, StopsComeFromTheEndsUntilStoredAndHoldAtMostFive) {
    TimelineProject project = backgroundProject();
    // With no stored stops the rows are made up from the two end colours at 0% and 100%, and are
    // marked as not stored.
    project.backgroundSettings.gradientStops.clear();
    project.backgroundSettings.gradientStart = {1, 0, 0, 1};
    project.backgroundSettings.gradientEnd = {0, 0, 1, 1};
    BackgroundTab tab(project);
    std::vector<BackgroundGradientStopRow> rows = tab.inspector.gradientStopRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].positionText, "0%");
    EXPECT_EQ(rows[1].positionText, "100%");
    EXPECT_EQ(rows[0].color, TimelineRGBAColor({1, 0, 0, 1}));
    EXPECT_EQ(rows[1].color, TimelineRGBAColor({0, 0, 1, 1}));
    EXPECT_FALSE(rows[0].stored);
    // Two rows are the least a gradient can have, so removal is not offered.
    EXPECT_FALSE(tab.inspector.canRemoveGradientStop());
    // A synthesised row edits nothing.
    if (const InspectorEdit edit = tab.inspector.gradientStopPositionEdit(rows[0].id, 0.4))
        tab.store.apply(*edit);
    EXPECT_TRUE(tab.settings().gradientStops.empty());
    EXPECT_EQ(tab.inspector.gradientStopRows()[0].position, 0);

    // Adding fills the widest gap until five are held.
    tab.store.apply(Op::SetBackgroundGradientPreset{"sunset"});
    while (tab.inspector.canAddGradientStop()) tab.inspector.addGradientStop();
    rows = tab.inspector.gradientStopRows();
    EXPECT_EQ(rows.size(), maxBackgroundGradientStops);
    const std::size_t steps = tab.store.undoStack().size();
    tab.inspector.addGradientStop();
    EXPECT_EQ(tab.store.undoStack().size(), steps) << "a sixth stop is no edit";
    EXPECT_TRUE(tab.inspector.canRemoveGradientStop());

    // Positions read as whole percents, and a stop dragged past its neighbour moves in the list.
    tab.store.apply(Op::SetBackgroundGradientStopPosition{rows[1].id, 0.125});
    rows = tab.inspector.gradientStopRows();
    EXPECT_EQ(rows[1].positionText, "13%");
    // The stop is followed by its id, because its index changes as soon as the list is sorted
    // again.
    const Uuid moved = rows[1].id;
    tab.store.apply(Op::SetBackgroundGradientStopPosition{moved, 0.9});
    rows = tab.inspector.gradientStopRows();
    EXPECT_NE(rows[1].id, moved);
    // Moved to 0.9, the stop passes the two that stood after it and goes from index 1 to index 3
    // of five, still ahead of the last one.
    EXPECT_EQ(rows[3].id, moved);

    // Removing stops down to two, and no further.
    while (tab.inspector.canRemoveGradientStop())
        tab.inspector.removeGradientStop(tab.inspector.gradientStopRows()[1].id);
    // The loop reads the rows again on each pass, as a removal shifts the stop at index 1. It ends
    // when removal is no longer offered, with two stops left.
    EXPECT_EQ(tab.inspector.gradientStopRows().size(), 2u);
}

TEST(BackgroundPresetGrids, SelectExactlyTheNamedPreset) {
    BackgroundTab tab(backgroundProject());
    struct Case {
        const char* id;
        int selected;  // index of the highlighted tile, -1 for none
    };
    // The ids are matched with regard to case: "sunset" highlights tile 2 and "Sunset" none. Going
    // through all the tiles also proves that no second one is highlighted.
    for (const Case c : {Case{"sunset", 2}, Case{"Sunset", -1}, Case{"violet-dawn", 0}}) {
        tab.store.apply(Op::SetBackgroundGradientPreset{c.id});
        const std::vector<BackgroundPresetTile> tiles = tab.inspector.gradientPresetTiles();
        ASSERT_EQ(tiles.size(), 6u);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i].isSelected, static_cast<int>(i) == c.selected) << c.id << " " << i;
    }
    EXPECT_EQ(tab.inspector.wallpaperPresetTiles().size(), 12u);
}

TEST(BackgroundPresetGrids, TheGeneratedWallpaperEditorFollowsUnlessAPictureIsChosen) {
    BackgroundTab tab(backgroundProject(Mode::wallpaper));
    const std::string procedural = TimelineWallpaperImagePreset::proceduralPresets()[3].id;
    // Takes the last preset that has an asset name, meaning one backed by a picture, so the test
    // does not depend on a particular id.
    std::string picture;
    for (const TimelineWallpaperImagePreset& preset : TimelineWallpaperImagePreset::all())
        if (preset.assetName) picture = preset.id;
    ASSERT_FALSE(picture.empty());

    const std::size_t steps = tab.store.undoStack().size();
    const InspectorRow& grid = tab.row(background_row::wallpaperPresets);
    EXPECT_TRUE(setInspectorPresetGrid(tab.store, grid, 3));
    // Tapping the tile that is already chosen is still an edit, unlike typing the stored hex
    // colour again, which adds no step.
    EXPECT_TRUE(setInspectorPresetGrid(tab.store, grid, 3));
    EXPECT_EQ(tab.store.undoStack().size(), steps + 2) << "each tap is one step";
    EXPECT_EQ(tab.settings().mode, Mode::wallpaper);
    EXPECT_TRUE(tab.inspector.wallpaperPresetTiles()[3].isSelected);
    EXPECT_TRUE(tab.shown("Animate shapes"));

    // A picture has no shapes to edit, so the generated editor hides, and none of the generated
    // tiles may look selected.
    tab.store.apply(Op::SetBackgroundWallpaperPreset{picture});
    EXPECT_FALSE(tab.shown("Animate shapes"));
    for (const BackgroundPresetTile& tile : tab.inspector.wallpaperPresetTiles())
        EXPECT_FALSE(tile.isSelected);

    // A style of its own makes the wallpaper "custom": no tile, and the editor stays.
    tab.store.apply(Op::ApplyProceduralWallpaperTemplate{procedural});
    tab.store.apply(Op::SetProceduralWallpaperStyle{TimelineProceduralWallpaperStyle::wavyBands});
    EXPECT_EQ(tab.settings().wallpaperPresetID, "custom");
    EXPECT_TRUE(tab.shown("Animate shapes"));
    EXPECT_EQ(tab.inspector.proceduralWallpaperPalette().size(), 4u);
}

TEST(BackgroundProceduralWallpaper, SpeedRowFollowsTheMotionSwitch) {
    BackgroundTab tab(backgroundProject(Mode::wallpaper));
    setInspectorPresetGrid(tab.store, tab.row(background_row::wallpaperPresets), 0);
    // The first preset starts without motion, so there is no speed to set until the switch is on.
    EXPECT_FALSE(tab.shown("Speed"));
    setInspectorToggle(tab.store, tab.row("Animate shapes"), true);
    EXPECT_TRUE(tab.shown("Speed"));
    // The text keeps one decimal even for a whole number, so 2 reads "2.0x".
    tab.store.apply(Op::SetProceduralWallpaperAnimationSpeed{2});
    EXPECT_EQ(sliderOf(tab, "Speed").valueText(), "2.0x");
    EXPECT_EQ(proceduralWallpaperSpeedText(0.1), "0.1x");

    const InspectorPicker& styles = tab.inspector.wallpaperStylePicker();
    EXPECT_EQ(styles.options[2].helpText, "Use folded planes as the generated wallpaper shape.");
    // The shuffles apply one step each, also when the wallpaper does not move.
    setInspectorToggle(tab.store, tab.row("Animate shapes"), false);
    // Counted after the switch is turned off, so that the two steps expected below come from the
    // shuffles alone.
    const std::size_t steps = tab.store.undoStack().size();
    const InspectorRow& shuffles = tab.row(background_row::shuffleButtons);
    EXPECT_TRUE(pressInspectorButton(tab.store, shuffles, 0));
    EXPECT_TRUE(pressInspectorButton(tab.store, shuffles, 1));
    EXPECT_EQ(tab.store.undoStack().size(), steps + 2);
}

TEST(BackgroundSolidColor, HexSubmitAppliesOnlySixHexDigits) {
    BackgroundTab tab(backgroundProject(Mode::color));
    const InspectorRow& hex = tab.row(background_row::solidColor);
    // Sets a half-transparent colour, so the test can see what a typed hex value does to an
    // existing alpha.
    tab.store.apply(Op::SetBackgroundSolidColor{{0.2, 0.2, 0.2, 0.5}});
    struct Case {
        const char* text;
        bool applies;
    };
    // The first entry is too short and the second has letters that are no hex digits. The third is
    // accepted, because the spaces and the hash are dropped before parsing.
    for (const Case c : {Case{"FF88", false}, Case{"GG8800", false}, Case{" #ff8800 ", true}}) {
        const std::size_t steps = tab.store.undoStack().size();
        EXPECT_EQ(setInspectorColorHex(tab.store, hex, c.text), c.applies) << c.text;
        // The field keeps what was typed, spaces included, whether or not it was applied.
        EXPECT_EQ(tab.state.backgroundPrimaryHex, c.text) << "the field's text is the tab's";
        EXPECT_EQ(tab.store.undoStack().size(), steps + (c.applies ? 1 : 0)) << c.text;
    }
    // Alpha picked earlier is gone: a hex colour is opaque.
    EXPECT_EQ(tab.settings().solidColor, TimelineRGBAColor({1, 136 / 255.0, 0, 1}));
    // Syncing replaces the typed text with the stored colour in upper case and with a hash.
    tab.inspector.syncHexFields();
    EXPECT_EQ(tab.state.backgroundPrimaryHex, "#FF8800");
    // The stored colour typed again, in lower case, is no edit and keeps its text.
    const std::size_t steps = tab.store.undoStack().size();
    EXPECT_FALSE(setInspectorColorHex(tab.store, hex, "ff8800"));
    EXPECT_EQ(tab.store.undoStack().size(), steps);
    EXPECT_EQ(tab.state.backgroundPrimaryHex, "ff8800");
}

TEST(BackgroundImage, ClearIsNoEditWithoutAnImage) {
    BackgroundTab tab(backgroundProject(Mode::image));
    const std::size_t steps = tab.store.undoStack().size();
    tab.inspector.clearImage();
    EXPECT_EQ(tab.store.undoStack().size(), steps);
    tab.store.apply(Op::SetBackgroundImageAssetPath{"assets/background-a.png"});
    tab.inspector.clearImage();
    EXPECT_EQ(tab.inspector.imageAssetPath(), std::nullopt);
    // Setting the path and clearing it are one step each. The first clear, with no image to
    // remove, added none.
    EXPECT_EQ(tab.store.undoStack().size(), steps + 2);
}

// The drag is declared after the tab because it is built on the tab's store, which must exist
// first.
class InspectorSliderDragTests : public testing::Test {
protected:
    BackgroundTab tab{backgroundProject()};
    InspectorSliderDrag drag{tab.store};
    static InspectorEdit padding(double v) { return Op::SetBackgroundPadding{v}; }
};

// The moves go from 0.008 up to 0.24 and show in the settings at once, while the history counts
// them as one step when the drag ends.
TEST_F(InspectorSliderDragTests, ThirtyReportedValuesAreOneUndoStep) {
    tab.store.apply(Op::SetBackgroundBlur{0.5});  // an older step the drag must keep
    const std::size_t steps = tab.store.undoStack().size();
    const double before = tab.settings().padding;
    for (int i = 1; i <= 30; ++i) {
        drag.move(padding(0.24 * i / 30));
        EXPECT_DOUBLE_EQ(tab.settings().padding, 0.24 * i / 30) << "applied live";
    }
    drag.end();
    EXPECT_EQ(tab.store.undoStack().size(), steps + 1);
    EXPECT_DOUBLE_EQ(tab.settings().padding, 0.24);
    tab.store.undo();
    // One undo returns to the value from before the first move, not to the 29th, and the blur set
    // earlier is untouched.
    EXPECT_DOUBLE_EQ(tab.settings().padding, before);
    EXPECT_DOUBLE_EQ(tab.settings().blur, 0.5);
    tab.store.redo();
    EXPECT_DOUBLE_EQ(tab.settings().padding, 0.24);
}

TEST_F(InspectorSliderDragTests, ALongDragKeepsTheHistoryBeforeIt) {
    for (int i = 0; i < 150; ++i) tab.store.apply(Op::SetBackgroundBlur{i / 150.0});
    const std::size_t steps = tab.store.undoStack().size();
    // The values run from 0 to 0.23 again and again and end at 0.15, as 399 % 24 is 15. Many of
    // them repeat, and the whole drag must still fold into one step.
    for (int i = 0; i < 400; ++i) drag.move(padding((i % 24) / 100.0));
    drag.end();
    EXPECT_EQ(tab.store.undoStack().size(), steps + 1);
    tab.store.undo();
    // The first undo takes back the whole drag, to the default padding of 0.08. The second takes
    // back the last blur edit, 149 / 150, which shows that the steps before the drag are still in
    // place.
    EXPECT_DOUBLE_EQ(tab.settings().padding, 0.08);
    tab.store.undo();
    EXPECT_DOUBLE_EQ(tab.settings().blur, 148 / 150.0);
}

TEST_F(InspectorSliderDragTests, ADragThatSentNothingLeavesNoStep) {
    const std::size_t steps = tab.store.undoStack().size();
    // An empty edit is what a control gives when there is nothing to change. It must not open a
    // step that the end of the drag would then leave in the history.
    drag.move(std::nullopt);
    drag.end();
    // Ending twice is allowed: the second call finds no drag in progress and changes nothing.
    drag.end();
    EXPECT_EQ(tab.store.undoStack().size(), steps);
    EXPECT_FALSE(drag.isDragging());
}

}  // namespace background_inspector_tests
}  // namespace vexelo
