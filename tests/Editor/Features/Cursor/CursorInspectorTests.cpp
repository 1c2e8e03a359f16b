/*
 * Checks the cursor tab's cards as plain data, without widgets: what each row reads, whether it is
 * enabled and which edit it would send. Cards are built from a store and rows are looked up by
 * object name through the two helpers. A row's edit function returns an operation without applying
 * it, so a test can inspect it; the click sound edits are applied to the store as one step
 * instead. The cards are a picture of the project at the time of the call and are built again
 * after a change.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Features/Cursor/CursorInspector.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;

// Returns the first row with the name, searching the cards in order. The reference points into the
// caller's cards, so these must outlive it. An unknown name throws, which fails the test with the
// name in the message.
const InspectorRow& rowOf(const std::vector<InspectorCard>& cards, std::string_view name) {
    for (const InspectorCard& card : cards)
        for (const InspectorRow& row : card.rows)
            if (row.objectName() == name) return row;
    throw std::runtime_error("no row " + std::string(name));
}

// Returns a copy, so it can be given a temporary list of cards. A row that is not a slider makes
// std::get throw.
std::string valueText(const std::vector<InspectorCard>& cards, std::string_view name) {
    return std::get<InspectorSlider>(rowOf(cards, name).control).valueText();
}

TEST(CursorInspector, DefaultSettingsReadAsTheTabShowsThem) {
    TimelineEditorStore store{TimelineProject{}};
    const std::vector<InspectorCard> cards = cursorInspectorCards(store);
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_EQ(cards.front().title, "Synthetic Cursor");
    EXPECT_EQ(valueText(cards, "Cursor Scale"), "1.50x");
    EXPECT_EQ(valueText(cards, "Smoothing"), "50%");
    EXPECT_EQ(valueText(cards, "Ripple Radius"), "60px");
    EXPECT_EQ(valueText(cards, "Pressed Scale"), "86%");
    EXPECT_EQ(valueText(cards, "Idle Timeout"), "2.0s");
    // The timeout row belongs to "Hide when idle", so with default settings it is disabled
    // although it still shows its value.
    EXPECT_FALSE(isInspectorRowEnabled(rowOf(cards, "Idle Timeout")));
    EXPECT_TRUE(isInspectorRowEnabled(rowOf(cards, "Cursor Scale")));
    EXPECT_EQ(std::get<InspectorToggle>(rowOf(cards, "Render synthetic cursor").control).look,
              InspectorToggleLook::slideRow);
}

// Cutting differs from rounding where the fraction is large: 0.559 * 100 is 55.9 and reads 55%.
// Not-a-number reads as zero, and -0.4 is cut to a plain 0% without a minus sign.
TEST(CursorInspector, WholeNumbersAreCutTowardZeroAndNeverFail) {
    const std::tuple<double, double, const char*, const char*> cases[] = {
        {0.29, 100, "%", "28%"},  // 28.999999999999996 in doubles
        {0.559, 100, "%", "55%"}, {0.129, 100, "%", "12%"},       {10.9, 1, "px", "10px"},
        {37.9, 1, "px", "37px"},  {std::nan(""), 100, "%", "0%"}, {-0.004, 100, "%", "0%"},
    };
    for (const auto& [value, scale, unit, text] : cases)
        EXPECT_EQ(cursorTruncatedText(value, scale, unit), std::string(text)) << value;
    // Too large for any integer, it still shows its digits.
    const std::string huge = cursorTruncatedText(1e300, 1, "px");
    // 1e300 written out has 301 digits, plus two letters for the unit. Going through an integer
    // type could not give this text.
    EXPECT_EQ(huge.size(), 303u);
    EXPECT_EQ(huge.substr(0, 1), "1");
}

// The main switch disables the rows that hold values, but the other switches stay usable so they
// can be set beforehand. Click volume is about sound, not the drawn cursor, and does not depend on
// it.
TEST(CursorInspector, TheSyntheticCursorAndEachSwitchGateTheirRows) {
    TimelineProject p;
    p.cursorSettings.syntheticCursorEnabled = false;
    TimelineEditorStore store(p);
    const std::vector<InspectorCard> cards = cursorInspectorCards(store);
    for (std::string_view name : {"Cursor Scale", "Smoothing", "Ripple Radius", "Pulse Color",
                                  "Pressed Scale", "Idle Timeout"})
        EXPECT_FALSE(isInspectorRowEnabled(rowOf(cards, name))) << name;
    for (std::string_view name : {"Render synthetic cursor", "Smooth cursor motion",
                                  "Show click ripple", "Press cursor on click", "Hide when idle"})
        EXPECT_TRUE(isInspectorRowEnabled(rowOf(cards, name))) << name;
    EXPECT_TRUE(isInspectorRowEnabled(rowOf(cards, "Click Volume")));

    TimelineProject on;
    // With the synthetic cursor on, one switch turned off disables its own row and leaves the
    // others alone.
    on.cursorSettings.clickPressEnabled = false;
    TimelineEditorStore onStore(on);
    const std::vector<InspectorCard> onCards = cursorInspectorCards(onStore);
    EXPECT_FALSE(isInspectorRowEnabled(rowOf(onCards, "Pressed Scale")));
    EXPECT_TRUE(isInspectorRowEnabled(rowOf(onCards, "Ripple Radius")));
}

TEST(CursorInspector, ASliderChangesOneFieldOfTheWholeSettingsRingIncluded) {
    TimelineProject p;
    // The operation replaces the complete settings. Ring values set here would be lost by an edit
    // that started from defaults, and the comparison below would then fail.
    p.cursorSettings.ringEnabled = true;
    p.cursorSettings.ringRadius = 31;
    TimelineEditorStore store(p);
    const std::vector<InspectorCard> cards = cursorInspectorCards(store);
    const InspectorEdit edit =
        std::get<InspectorSlider>(rowOf(cards, "Cursor Scale").control).edit(2);
    // The edit is optional, so it is checked before being dereferenced.
    ASSERT_TRUE(edit);
    TimelineCursorSettings expected = p.cursorSettings;
    expected.cursorScale = 2;
    EXPECT_EQ(edit->payloadIf<Op::SetCursorSettings>()->value, expected);
}

TEST(CursorInspector, TheClickSoundSwitchTurnsSoundEffectsOnWithItInOneStep) {
    TimelineProject p;
    p.soundEffectsSettings.enabled = false;
    // Without an entry for clicks the volume falls back to 0.6, which the slider shows as 60%.
    p.soundEffectsSettings.categorySettings.erase(SoundEffectCategory::click);
    // An unrelated category with its own volume shows whether the switch leaves the rest of the
    // map as it was.
    p.soundEffectsSettings.categorySettings[SoundEffectCategory::zoom] = {true, 0.3};
    EXPECT_FALSE(isClickSoundOn(p));
    EXPECT_EQ(clickSoundVolume(p), 0.6);
    TimelineEditorStore store(p);
    EXPECT_EQ(valueText(cursorInspectorCards(store), "Click Volume"), "60%");

    const std::size_t steps = store.undoStack().size();
    // Switching on concerns both the master switch and the click category; applied together they
    // make one undo step, so undoing cannot leave just one of them changed.
    store.applyAsOneStep(clickSoundSwitchEdits(true));
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(isClickSoundOn(store.project()));
    EXPECT_TRUE(store.project().soundEffectsSettings.enabled);
    EXPECT_EQ(
        store.project().soundEffectsSettings.categorySettings.at(SoundEffectCategory::zoom).volume,
        0.3);

    store.applyAsOneStep(clickSoundSwitchEdits(false));
    EXPECT_FALSE(isClickSoundOn(store.project()));
    EXPECT_TRUE(store.project().soundEffectsSettings.enabled);  // the master switch stays on
    EXPECT_EQ(clickSoundSwitchEdits(false).size(), 1u);

    TimelineProject half;
    // This row rounds where others cut: 0.125 is 12.5 percent and reads 13%.
    half.soundEffectsSettings.categorySettings[SoundEffectCategory::click] = {true, 0.125};
    TimelineEditorStore halfStore(half);
    EXPECT_EQ(valueText(cursorInspectorCards(halfStore), "Click Volume"), "13%");
}

TEST(CursorInspector, TheSegmentCardComesFirstWhileASegmentIsSelected) {
    TimelineProject p;
    // The project has to be long enough for a segment that ends at 75.25.
    p.duration = 100;
    p.outPoint = 100;
    TimelineCursorVisibilitySegment segment{Uuid::random(), 3.5, 75.25, false};
    p.cursorVisibilitySegments = {segment};
    p.selectedCursorVisibilitySegmentID = segment.id;
    TimelineEditorStore store(p);
    const std::vector<InspectorCard> cards = cursorInspectorCards(store);
    // One more than the six cards of the default tab, so the segment's card is added to the others
    // and replaces none.
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_EQ(cards.front().title, "Cursor Segment");
    EXPECT_EQ(cursorSegmentRangeText(segment), "0:03.50 - 1:15.25");
    // Hundredths are cut, not rounded: 59.999 stays 0:59.99, where rounding would have to carry
    // over to 1:00.00.
    EXPECT_EQ(cursorSegmentRangeText({Uuid::random(), 0, 59.999, true}), "0:00.00 - 0:59.99");
    const InspectorEdit hide =
        std::get<InspectorToggle>(rowOf(cards, "Hide cursor").control).edit(true);
    // Points into the operation held by the edit above, which must stay alive while it is read.
    const auto* update = hide->payloadIf<Op::UpdateCursorVisibilitySegment>();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->id, segment.id);
    EXPECT_TRUE(update->hidesCursor);
}

}  // namespace
}  // namespace vexelo
