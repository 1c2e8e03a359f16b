/*
 * Drives the inline time editor and checks its draft, caret, ring and commits. beginEditing opens
 * a draft from the shown text and keys change it; Return, commitDraft or losing the focus offers a
 * valid draft to onCommit, while Escape, cancelEditing and handleDisappear drop it. Open editors
 * are counted in a shared registry. The flash and the blinking caret run on a scheduler that moves
 * only when a test advances it, so no real time is involved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeEditor.h"

namespace vexelo {
namespace timeEditorTests {

using Key = SegmentedTimeKey;

SegmentedTimeKeyPress press(Key key) {
    return {key, {}};
}
// Characters arrive as Key::other with their text. One press may carry several, of which the
// editor inserts those it accepts.
SegmentedTimeKeyPress typed(std::string text) {
    return {Key::other, std::move(text)};
}

// An editable readout on a manual clock with a registry of its own, noting every commit.
class TimeEditorFixture : public testing::Test {
protected:
    TimeEditorFixture() : editor(scheduler, registry) {
        editor.setEditable(true);
        // 75.5 seconds show as 1:15.50, the text that many expectations below build on.
        editor.setTime(75.5);
        // Only notes the value and never calls setTime, so the readout shows 1:15.50 again after a
        // commit.
        editor.onCommit = [this](double value) { commits.push_back(value); };
    }

    // The editor uses the scheduler and the registry and gives its count back when destroyed, so
    // it must stay declared after both: members are destroyed in reverse order.
    ManualKelvarDelayScheduler scheduler;
    InlineKeyEditingRegistry registry;
    TimelineSegmentedTimeEditor editor;
    std::vector<double> commits;
};

TEST(TimelineSegmentedTimeMetrics, SizesFollowTheDigitOrTheControlHeight) {
    // The case is the digits plus padding on both sides: 18 + 2 * 6 = 30. A control height of 34
    // gives digits of 0.6 of it, 20.4, and paddings of 0.2, 6.8, which fill it exactly. At 20 a
    // padding of 4 would follow, but 6 is expected, so the case comes out at 24, taller than
    // asked.
    const struct {
        const char* name;
        double digitHeight;
        std::optional<double> controlHeight;
        double h, pv, ph, caseHeight, radius, caret;
    } cases[] = {
        {"digits 18", 18, std::nullopt, 18, 6, 16, 30, 3, 2},
        {"control 34", 18, 34, 20.4, 6.8, 10, 34, 3, 2},
        {"control 20 keeps digits at 12", 18, 20, 12, 6, 10, 24, 3, 2},
        {"large digits", 100, std::nullopt, 100, 18, 28, 136, 10.88, 8},
    };
    for (const auto& c : cases) {
        const auto m = TimelineSegmentedTimeMetrics::make(c.digitHeight, c.controlHeight);
        EXPECT_NEAR(m.digitHeight, c.h, 1e-9) << c.name;
        EXPECT_NEAR(m.verticalPadding, c.pv, 1e-9) << c.name;
        EXPECT_NEAR(m.horizontalPadding, c.ph, 1e-9) << c.name;
        EXPECT_NEAR(m.caseHeight, c.caseHeight, 1e-9) << c.name;
        EXPECT_NEAR(m.cornerRadius, c.radius, 1e-9) << c.name;
        EXPECT_NEAR(m.caretWidth, c.caret, 1e-9) << c.name;
    }
}

TEST_F(TimeEditorFixture, OpensOnTheShownTextWithTheCaretAtItsEnd) {
    EXPECT_EQ(editor.displayText(), "1:15.50");
    editor.beginEditing();
    EXPECT_TRUE(editor.isEditing());
    EXPECT_TRUE(editor.isFieldFocused());
    EXPECT_EQ(editor.draftText(), "1:15.50");
    EXPECT_EQ(editor.caretIndex(), 7);
    EXPECT_EQ(registry.activeCount, 1);
}

// The editing keys, each row from a fresh editor on "1:15.50" with the caret at the end.
TEST_F(TimeEditorFixture, EditingKeys) {
    // lastHandled is the answer to the last key alone. It is true even for keys that change
    // nothing, such as Delete at the start, while false leaves the key to the platform. In the
    // second row Left moves the caret from 7 to 6, and the 7 goes in before the final 0.
    const struct {
        const char* name;
        std::vector<SegmentedTimeKeyPress> keys;
        std::string draft;
        std::int64_t caret;
        bool lastHandled;
    } cases[] = {
        {"Delete three times then 99",
         {press(Key::deleteBackward), press(Key::deleteBackward), press(Key::deleteBackward),
          typed("9"), typed("9")},
         "1:1599",
         6,
         true},
        {"Left then a digit inserts before the last",
         {press(Key::leftArrow), typed("7")},
         "1:15.570",
         7,
         true},
        {"Left stops at the start", {press(Key::home), press(Key::leftArrow)}, "1:15.50", 0, true},
        {"Right stops at the end", {press(Key::rightArrow)}, "1:15.50", 7, true},
        {"Up goes to the start", {press(Key::upArrow), typed("2")}, "21:15.50", 1, true},
        {"Down goes to the end", {press(Key::home), press(Key::downArrow)}, "1:15.50", 7, true},
        {"End goes to the end", {press(Key::home), press(Key::end)}, "1:15.50", 7, true},
        {"Delete at the start is handled and changes nothing",
         {press(Key::home), press(Key::deleteBackward)},
         "1:15.50",
         0,
         true},
        {"Forward Delete removes at the caret",
         {press(Key::home), press(Key::deleteForward)},
         ":15.50",
         0,
         true},
        {"Forward Delete at the end is handled", {press(Key::deleteForward)}, "1:15.50", 7, true},
        {"the backspace character deletes", {typed("\x7F")}, "1:15.5", 6, true},
        {"the control-H character deletes", {typed("\x08")}, "1:15.5", 6, true},
        {"only numerals, colons and points are typed", {typed("a-1:.b")}, "1:15.501:.", 10, true},
        {"a letter is left to the platform", {typed("x")}, "1:15.50", 7, false},
        {"Tab is left to the platform", {typed("\t")}, "1:15.50", 7, false},
        {"another script's numeral is typed", {typed("\u0663")}, "1:15.50\u0663", 8, true},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of its row while still open, which is how the count is back at 0
        // after the loop.
        TimelineSegmentedTimeEditor fresh(scheduler, registry);
        fresh.setEditable(true);
        fresh.setTime(75.5);
        fresh.beginEditing();
        bool handled = false;
        for (const auto& key : c.keys) handled = fresh.handleKeyPress(key);
        EXPECT_EQ(fresh.draftText(), c.draft) << c.name;
        EXPECT_EQ(fresh.caretIndex(), c.caret) << c.name;
        EXPECT_EQ(handled, c.lastHandled) << c.name;
    }
    EXPECT_EQ(registry.activeCount, 0) << "each closed readout gave its count back";
}

TEST_F(TimeEditorFixture, ReturnCommitsTheTypedValueOnceAndCloses) {
    editor.beginEditing();
    for (int i = 0; i < 3; ++i) editor.handleKeyPress(press(Key::deleteBackward));
    editor.handleKeyPress(typed("99"));
    EXPECT_TRUE(editor.isDraftValid()) << "seconds above 59 are allowed";
    EXPECT_TRUE(editor.handleKeyPress(press(Key::returnKey)));
    // Three deletes leave 1:15, and 99 makes it 1:1599: one minute plus 1599 seconds, 60 + 1599 =
    // 1659.
    EXPECT_EQ(commits, std::vector<double>{1659});
    EXPECT_FALSE(editor.isEditing());
    EXPECT_FALSE(editor.isFieldFocused());
    EXPECT_EQ(editor.commitFlash(), CommitFlash::accepted);
    EXPECT_EQ(registry.activeCount, 0);
    // The focus change the commit causes finds the editor closed.
    editor.setFieldFocused(false);
    EXPECT_EQ(commits.size(), 1u);
    // The caller did not store the value: the old time shows again.
    EXPECT_EQ(editor.displayText(), "1:15.50");
    scheduler.advance(0.35);
    EXPECT_EQ(editor.commitFlash(), CommitFlash::none);
}

TEST_F(TimeEditorFixture, CommitsTheUnroundedValue) {
    editor.beginEditing();
    editor.handleKeyPress(typed("5"));  // 1:15.505
    // The readout shows hundredths, but the draft's third decimal must reach onCommit.
    editor.commitDraft();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_DOUBLE_EQ(commits[0], 75.505);
}

TEST_F(TimeEditorFixture, RefusedDraftsFlashRedAndStayOpen) {
    // Refused for different reasons: a value of 0.07 in proper form, an empty text, and a second
    // colon.
    for (const char* draft : {"0:00.07", "", "1:2:3"}) {
        TimelineSegmentedTimeEditor fresh(scheduler, registry);
        fresh.setEditable(true);
        fresh.onCommit = [this](double value) { commits.push_back(value); };
        fresh.beginEditing();
        // Delete removes what stands before the caret, so from any other place the loop below
        // would never empty the draft and would not end.
        fresh.handleKeyPress(press(Key::end));
        while (!fresh.draftText().empty()) fresh.handleKeyPress(press(Key::deleteBackward));
        fresh.handleKeyPress(typed(draft));
        EXPECT_FALSE(fresh.isDraftValid()) << draft;
        // Red shows as soon as the draft is refused, before a commit is tried.
        EXPECT_EQ(fresh.ringStyle().border, SegmentedTimeColor::refuse) << draft;
        EXPECT_EQ(fresh.caretColor(), SegmentedTimeColor::refuse) << draft;
        fresh.commitDraft();
        EXPECT_EQ(fresh.commitFlash(), CommitFlash::rejected) << draft;
        EXPECT_TRUE(fresh.isEditing()) << draft;
        EXPECT_EQ(fresh.draftText(), draft);
    }
    EXPECT_TRUE(commits.empty());
}

TEST_F(TimeEditorFixture, EscapeDuringARedFlashEndsBothAndCommitsNothing) {
    editor.beginEditing();
    editor.handleKeyPress(press(Key::home));
    // Seven forward deletes from the start empty the seven characters of 1:15.50.
    for (int i = 0; i < 7; ++i) editor.handleKeyPress(press(Key::deleteForward));
    editor.commitDraft();
    ASSERT_EQ(editor.commitFlash(), CommitFlash::rejected);
    editor.handleKeyPress(press(Key::escape));
    EXPECT_FALSE(editor.isEditing());
    EXPECT_EQ(editor.commitFlash(), CommitFlash::none);
    EXPECT_EQ(editor.ringStyle(), (SegmentedTimeRingStyle{}));
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(registry.activeCount, 0);
}

TEST_F(TimeEditorFixture, OnlyTheNewestFlashEndsItself) {
    editor.beginEditing();
    editor.handleKeyPress(typed(":"));  // 1:15.50: is refused
    editor.commitDraft();
    // The refused flash starts at 0 and would end at 0.35; the accepted one runs from 0.2 to 0.55.
    // At 0.35 the older end must leave the newer flash alone, which then clears itself at 0.55.
    scheduler.advance(0.2);
    editor.handleKeyPress(press(Key::deleteBackward));
    editor.commitDraft();  // accepted, 0.2 s after the refused one
    EXPECT_EQ(editor.commitFlash(), CommitFlash::accepted);
    scheduler.advance(0.15);  // the first flash's end finds a newer token
    EXPECT_EQ(editor.commitFlash(), CommitFlash::accepted);
    scheduler.advance(0.2);
    EXPECT_EQ(editor.commitFlash(), CommitFlash::none);
}

TEST_F(TimeEditorFixture, LosingTheFocusCommitsAValidDraftAndDropsARefusedOne) {
    editor.beginEditing();
    editor.handleKeyPress(typed("1"));
    editor.setFieldFocused(false);
    EXPECT_EQ(commits, std::vector<double>{75.501});
    EXPECT_EQ(editor.commitFlash(), CommitFlash::accepted);
    EXPECT_FALSE(editor.isEditing());
    EXPECT_EQ(registry.activeCount, 0);

    editor.beginEditing();
    // The draft reopened on 1:15.50 and becomes 1:15.50::, which is refused. Unlike a refused
    // commitDraft, losing the focus closes the editor anyway.
    editor.handleKeyPress(typed("::"));
    editor.setFieldFocused(false);
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(editor.commitFlash(), CommitFlash::rejected);
    EXPECT_FALSE(editor.isEditing()) << "the refused draft is dropped";
    EXPECT_EQ(editor.displayText(), "1:15.50");
    EXPECT_EQ(registry.activeCount, 0);
}

TEST_F(TimeEditorFixture, OpenEditorsAreCountedAcrossReadoutsAndNeverBelowZero) {
    TimelineSegmentedTimeEditor second(scheduler, registry);
    second.setEditable(true);
    editor.beginEditing();
    editor.beginEditing();  // a second click on an open editor counts once
    second.beginEditing();
    EXPECT_EQ(registry.activeCount, 2);
    // Two ways of closing, each giving back one count: this one commits the unchanged draft, the
    // next drops it.
    editor.setFieldFocused(false);
    second.handleDisappear();
    EXPECT_EQ(registry.activeCount, 0);
    // Both editors are already closed, so none of these calls may subtract again.
    editor.cancelEditing();
    second.handleDisappear();
    editor.commitDraft();
    EXPECT_EQ(registry.activeCount, 0);
    {
        TimelineSegmentedTimeEditor third(scheduler, registry);
        third.setEditable(true);
        third.beginEditing();
        EXPECT_EQ(registry.activeCount, 1);
    }
    EXPECT_EQ(registry.activeCount, 0) << "a readout destroyed while editing gives its count back";
}

TEST_F(TimeEditorFixture, DisappearingClosesWithoutFlashOrCommit) {
    editor.beginEditing();
    editor.handleKeyPress(typed("1"));
    // The draft is valid, and losing the focus would have committed it; disappearing drops it.
    editor.handleDisappear();
    EXPECT_FALSE(editor.isEditing());
    EXPECT_EQ(editor.commitFlash(), CommitFlash::none);
    EXPECT_TRUE(commits.empty());
}

TEST_F(TimeEditorFixture, TheCaretStaysSolidAfterAKeyThenBlinks) {
    editor.beginEditing();
    EXPECT_TRUE(editor.caretVisible());
    // The phase changes every 0.53 seconds: visible at 0.52, hidden at 0.54, visible again at
    // 1.07, just past 1.06.
    scheduler.advance(0.52);
    EXPECT_TRUE(editor.caretVisible());
    scheduler.advance(0.02);
    EXPECT_FALSE(editor.caretVisible());
    scheduler.advance(0.53);
    EXPECT_TRUE(editor.caretVisible());
    scheduler.advance(0.3);
    editor.handleKeyPress(typed("1"));  // hidden phase or not, a key shows it solid again
    // The key at 1.37 starts the phase anew. On the old rhythm the caret would turn hidden at
    // 1.59; now it is still visible at 1.89 and hidden at 1.91.
    scheduler.advance(0.52);
    EXPECT_TRUE(editor.caretVisible());
    scheduler.advance(0.02);
    EXPECT_FALSE(editor.caretVisible());
    editor.cancelEditing();
    EXPECT_TRUE(editor.caretVisible());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "a closed editor does not blink";
}

TEST_F(TimeEditorFixture, TheCaretStandsInTheGapAfterItsGlyph) {
    const double h = 20, w = 2, g = 3;
    const double digit = h * segmentedDigitWidthRatio;
    editor.beginEditing();  // 1:15.50
    // The caret is centred on its place, hence the - w / 2. Before it lie five digits, a colon of
    // 8, a point of 7 and the six gaps between seven glyphs.
    EXPECT_NEAR(editor.caretOffset(h, w, g), 5 * digit + 8 + 7 + 6 * g - w / 2, 1e-9)
        << "on the trailing edge of the last glyph";
    editor.handleKeyPress(press(Key::home));
    EXPECT_NEAR(editor.caretOffset(h, w, g), -w / 2, 1e-9);
    editor.handleKeyPress(press(Key::rightArrow));
    editor.handleKeyPress(press(Key::rightArrow));
    // Behind the colon: one full gap between the 1 and the colon, then half of the next, which
    // puts the caret in the middle of that gap.
    EXPECT_NEAR(editor.caretOffset(h, w, g), digit + 8 + 1.5 * g - w / 2, 1e-9);
    editor.handleKeyPress(press(Key::end));
    while (!editor.draftText().empty()) editor.handleKeyPress(press(Key::deleteBackward));
    EXPECT_NEAR(editor.caretOffset(h, w, g), -w / 2, 1e-9) << "an empty draft";
    EXPECT_TRUE(editor.glyphs().empty());
}

TEST_F(TimeEditorFixture, TheRingTellsTheState) {
    using C = SegmentedTimeColor;
    EXPECT_EQ(editor.ringStyle(), (SegmentedTimeRingStyle{C::clear, 1, 0, C::clear, 1, 0}));
    // Hovering stays on for the rest of this editor's checks, so they show that editing outranks
    // hover and the flash outranks both.
    editor.setHovering(true);
    EXPECT_EQ(editor.ringStyle(),
              (SegmentedTimeRingStyle{C::active, 0.55, 1.2, C::active, 0.3, 4}));
    editor.beginEditing();
    EXPECT_EQ(editor.ringStyle(), (SegmentedTimeRingStyle{C::active, 1, 1.6, C::active, 0.55, 6}));
    editor.commitDraft();
    EXPECT_EQ(editor.ringStyle(), (SegmentedTimeRingStyle{C::accept, 1, 1.6, C::accept, 0.7, 6}));

    // Never made editable and given no time, so it is read-only and stands at 0 seconds.
    TimelineSegmentedTimeEditor readOnly(scheduler, registry);
    readOnly.setHovering(true);
    EXPECT_EQ(readOnly.ringStyle().border, C::clear) << "a read-only readout shows no hover ring";
    EXPECT_EQ(readOnly.accessibilityValueText(), "0 minutes 0 seconds 0 hundredths");
}

TEST_F(TimeEditorFixture, KeysPassWhileNotEditing) {
    // A closed editor answers false, which leaves the key to others, and Return commits nothing.
    EXPECT_FALSE(editor.handleKeyPress(typed("1")));
    EXPECT_FALSE(editor.handleKeyPress(press(Key::returnKey)));
    EXPECT_TRUE(commits.empty());
}

}  // namespace timeEditorTests
}  // namespace vexelo
