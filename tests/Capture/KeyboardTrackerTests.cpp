/*
 * Feeds hand-made key events through a fake tap into a KeyboardTracker and checks what it records
 * and publishes. Time moves only when a test advances the manual run loop, so the typing and combo
 * timers can be checked right up to their limits without real waiting. Nearly every test starts
 * capture first, because that empties the lists and installs the tap through which the events
 * arrive. The tests also cover the tap's own life: refused, replaced, switched off, stopped and
 * destroyed with its tracker.
 */
#include <gtest/gtest.h>

#include "CaptureFakes.h"
#include "Vexelo/Capture/KeyboardTracker.h"
#include "Vexelo/Capture/ManualCaptureRunLoop.h"

namespace vexelo {
namespace {

using test::FakeTapProvider;
using test::keyDown;

// The tracker is built from the run loop and the tap provider, so it must stay declared after
// them. Members are destroyed in reverse order, which ends the tracker while both still exist.
class KeyboardTrackerTests : public ::testing::Test {
protected:
    ManualCaptureRunLoop runLoop;
    FakeTapProvider taps;
    KeyboardTracker tracker{runLoop, taps};
};

TEST_F(KeyboardTrackerTests, RefusedTapLeavesTheTrackerResetAndIdle) {
    ASSERT_TRUE(tracker.startCapture());
    taps.send(keyDown(8, u"c", keyModifierCommand));
    ASSERT_EQ(tracker.capturedEvents().size(), 1u);

    // The refusal comes while a capture is running, so the failed start must also clear what the
    // earlier one left: its tap, its recorded key, and the typing and combo timers that key
    // started.
    taps.refuses = true;
    EXPECT_FALSE(tracker.startCapture());
    EXPECT_FALSE(tracker.isCapturing());
    EXPECT_FALSE(tracker.hasEventTap());
    EXPECT_EQ(taps.liveTaps, 0);
    EXPECT_TRUE(tracker.capturedEvents().empty());
    EXPECT_TRUE(tracker.activeKeys().empty());
    EXPECT_FALSE(tracker.currentCombo());
    EXPECT_FALSE(tracker.isTyping());
    EXPECT_FALSE(tracker.lastKeyTime());
    EXPECT_EQ(runLoop.activeTimerCount(), 0u);
}

TEST_F(KeyboardTrackerTests, TapListensToKeyDownAndFlagsChangedEnabled) {
    ASSERT_TRUE(tracker.startCapture());
    // One bit per event type: 0x1400 is 0x400 | 0x1000, bits 10 and 12, for key down and flags
    // changed.
    EXPECT_EQ(taps.lastMask, 0x1400u);
    EXPECT_TRUE(taps.tap->isEnabled());
    EXPECT_TRUE(tracker.isCapturing());
}

TEST_F(KeyboardTrackerTests, CommandCShowsItsComboForOneSecond) {
    ASSERT_TRUE(tracker.startCapture());
    runLoop.advance(3);
    const Date pressedAt = runLoop.now();
    // The two extra bits must be masked off before the event is stored; otherwise the comparison
    // with plain keyModifierCommand below would fail.
    taps.send(keyDown(8, u"c", keyModifierCommand | 0x100 /* device bit */ | 0x800000 /* fn */));

    ASSERT_EQ(tracker.capturedEvents().size(), 1u);
    const KeyEvent& event = tracker.capturedEvents().front();
    EXPECT_EQ(event.keyCode, 8);
    EXPECT_EQ(event.characters, "c");
    EXPECT_EQ(event.modifiers, keyModifierCommand);
    EXPECT_FALSE(event.isModifierOnly);
    EXPECT_EQ(event.timestamp, pressedAt);
    EXPECT_EQ(tracker.lastKeyTime(), pressedAt);
    EXPECT_EQ(tracker.currentCombo(), "\u2318C");

    // Checks both sides of the limit: the combo is still shown at 0.999 s and gone at exactly 1 s.
    runLoop.advance(0.999);
    EXPECT_EQ(tracker.currentCombo(), "\u2318C");
    runLoop.advance(0.001);
    EXPECT_FALSE(tracker.currentCombo());
}

TEST_F(KeyboardTrackerTests, ShiftAloneIsNoShortcutAndLeavesTheEarlierCombo) {
    ASSERT_TRUE(tracker.startCapture());
    taps.send(keyDown(8, u"c", keyModifierControl));
    runLoop.advance(0.5);
    // Shift and Caps Lock do not make a shortcut, yet the key is still recorded with both
    // modifiers.
    taps.send(keyDown(0, u"A", keyModifierShift | keyModifierCapsLock));

    ASSERT_EQ(tracker.capturedEvents().size(), 2u);
    EXPECT_EQ(tracker.capturedEvents().back().modifiers, keyModifierShift | keyModifierCapsLock);
    EXPECT_EQ(tracker.currentCombo(), "\u2303C");
    // The shift press did not restart the shortcut's own timer.
    runLoop.advance(0.5);
    EXPECT_FALSE(tracker.currentCombo());
}

TEST_F(KeyboardTrackerTests, TypingStaysOnWhileKeysComeAndEndsHalfASecondAfterTheLast) {
    ASSERT_TRUE(tracker.startCapture());
    // Each gap of 0.4 s is shorter than the 0.5 s limit, but the ten add up to 4 s, so typing
    // stays on only if every key restarts the timer.
    for (int i = 0; i < 10; ++i) {
        taps.send(keyDown(0, u"a"));
        runLoop.advance(0.4);
        EXPECT_TRUE(tracker.isTyping()) << "after key " << i;
    }
    // The last pass already used 0.4 s, so this reaches 0.499 s after the last key and the next
    // step reaches 0.5 s.
    runLoop.advance(0.099);
    EXPECT_TRUE(tracker.isTyping());
    runLoop.advance(0.001);
    EXPECT_FALSE(tracker.isTyping());
    EXPECT_EQ(runLoop.activeTimerCount(), 0u);
}

TEST_F(KeyboardTrackerTests, ChangedDelaysTakeEffectAtTheNextKey) {
    ASSERT_TRUE(tracker.startCapture());
    tracker.setTypingIdleTimeout(2.0);
    tracker.setComboDisplayDuration(0.25);
    taps.send(keyDown(8, u"c", keyModifierOption));
    runLoop.advance(0.25);
    EXPECT_FALSE(tracker.currentCombo());
    // Now 1.95 s after the key, far beyond the default half second; the last 0.05 s completes the
    // new 2 s.
    runLoop.advance(1.7);
    EXPECT_TRUE(tracker.isTyping());
    runLoop.advance(0.05);
    EXPECT_FALSE(tracker.isTyping());

    // NaN makes every ordered comparison false, so a check for values at or below zero would not
    // catch it by itself.
    EXPECT_THROW(tracker.setTypingIdleTimeout(std::nan("")), std::invalid_argument);
    EXPECT_THROW(tracker.setComboDisplayDuration(0), std::invalid_argument);
}

TEST_F(KeyboardTrackerTests, OnlyKeyDownsAreRecorded) {
    ASSERT_TRUE(tracker.startCapture());
    // Shift going down and up again arrives as two flags-changed events. The tap asks for that
    // type, but it must neither add an entry nor count as typing.
    InputTapEvent flags;
    flags.type = inputEventFlagsChanged;
    flags.flags = keyModifierShift;
    taps.send(flags);
    flags.flags = 0;
    taps.send(flags);
    InputTapEvent keyUp = keyDown(0, u"a");
    keyUp.type = inputEventKeyUp;
    taps.send(keyUp);

    EXPECT_TRUE(tracker.capturedEvents().empty());
    EXPECT_FALSE(tracker.isTyping());
    EXPECT_FALSE(tracker.lastKeyTime());
}

TEST_F(KeyboardTrackerTests, KeyTextIsAtMostEightCodeUnitsAndEmptyTextIsNone) {
    ASSERT_TRUE(tracker.startCapture());
    taps.send(keyDown(0x7B, u""));
    taps.send(keyDown(0, u"abcdefghij"));
    // The accented letter is one UTF-16 unit and the emoji a surrogate pair, three units in all,
    // so nothing is cut and the pair must come out as one character.
    taps.send(keyDown(0, u"\u00E9\U0001F600"));

    ASSERT_EQ(tracker.capturedEvents().size(), 3u);
    EXPECT_FALSE(tracker.capturedEvents()[0].characters);
    EXPECT_EQ(tracker.capturedEvents()[1].characters, "abcdefgh");
    EXPECT_EQ(tracker.capturedEvents()[2].characters, "\u00E9\U0001F600");
}

TEST_F(KeyboardTrackerTests, ListsKeepTheirNewestEntriesUpToTheirCaps) {
    ASSERT_TRUE(tracker.startCapture());
    // The key code equals the event's index, as 20001 stays below 60000. The newest 50 are
    // therefore 19951 to 20000, and the full list loses only code 0.
    for (int i = 0; i < 20001; ++i) taps.send(keyDown(static_cast<std::uint16_t>(i % 60000), u"x"));

    ASSERT_EQ(tracker.activeKeys().size(), 50u);
    EXPECT_EQ(tracker.activeKeys().front().keyCode, 20001 - 50);
    ASSERT_EQ(tracker.capturedEvents().size(), 20000u);
    EXPECT_EQ(tracker.capturedEvents().front().keyCode, 1);
    EXPECT_EQ(tracker.capturedEvents().back().keyCode, 20000);
}

TEST_F(KeyboardTrackerTests, StopKeepsWhatWasCapturedAndTheNextStartEmptiesIt) {
    ASSERT_TRUE(tracker.startCapture());
    taps.send(keyDown(8, u"c", keyModifierCommand));
    taps.send(keyDown(9, u"v"));
    tracker.stopCapture();

    EXPECT_FALSE(tracker.isCapturing());
    EXPECT_EQ(taps.liveTaps, 0);
    EXPECT_EQ(tracker.capturedEvents().size(), 2u);
    EXPECT_EQ(tracker.activeKeys().size(), 2u);
    // The stopped timers never run, so both flags outlive the stop.
    EXPECT_EQ(runLoop.activeTimerCount(), 0u);
    // Five seconds is past both delays, so a timer still running would have cleared the flags by
    // now.
    runLoop.advance(5);
    EXPECT_TRUE(tracker.isTyping());
    EXPECT_EQ(tracker.currentCombo(), "\u2318C");
    EXPECT_TRUE(tracker.typingTimer());

    ASSERT_TRUE(tracker.startCapture());
    EXPECT_TRUE(tracker.capturedEvents().empty());
    EXPECT_TRUE(tracker.activeKeys().empty());
    EXPECT_FALSE(tracker.isTyping());
    EXPECT_FALSE(tracker.currentCombo());
}

TEST_F(KeyboardTrackerTests, StartingTwiceKeepsOneTap) {
    ASSERT_TRUE(tracker.startCapture());
    // A second start asks for a new tap, as the refused start shows, so the old one has to go or
    // each key would be delivered twice.
    ASSERT_TRUE(tracker.startCapture());
    EXPECT_EQ(taps.liveTaps, 1);
}

TEST_F(KeyboardTrackerTests, TapSwitchedOffBySystemIsSwitchedOnAgain) {
    ASSERT_TRUE(tracker.startCapture());
    for (const auto reason : {inputEventTapDisabledByTimeout, inputEventTapDisabledByUserInput}) {
        // Mimics the system, which disables a tap and then reports it through the tap's own
        // callback. The notice must turn the tap on again without being recorded as a key.
        taps.tap->setEnabled(false);
        InputTapEvent notice;
        notice.type = reason;
        taps.send(notice);
        EXPECT_TRUE(taps.tap->isEnabled());
    }
    EXPECT_TRUE(tracker.capturedEvents().empty());
}

TEST_F(KeyboardTrackerTests, ObserversHearOnlyRealChanges) {
    std::vector<KeyboardTracker::Property> heard;
    const Subscription subscription =
        tracker.observers().subscribe([&](KeyboardTracker::Property p) { heard.push_back(p); });
    ASSERT_TRUE(tracker.startCapture());
    // Drops whatever the start itself announced, so the counts below belong to the key alone.
    heard.clear();

    taps.send(keyDown(0, u"a"));
    const auto count = [&](KeyboardTracker::Property p) {
        return std::count(heard.begin(), heard.end(), p);
    };
    EXPECT_EQ(count(KeyboardTracker::Property::isTyping), 1);
    EXPECT_EQ(count(KeyboardTracker::Property::capturedEvents), 1);
    heard.clear();

    taps.send(keyDown(1, u"s"));
    // Already typing: no news there, but the lists grew.
    EXPECT_EQ(count(KeyboardTracker::Property::isTyping), 0);
    EXPECT_EQ(count(KeyboardTracker::Property::activeKeys), 1);
    // A plain letter forms no combo, so the value stays empty and no change is announced.
    EXPECT_EQ(count(KeyboardTracker::Property::currentCombo), 0);
}

TEST_F(KeyboardTrackerTests, TimersOfADestroyedTrackerDoNothing) {
    auto owned = std::make_unique<KeyboardTracker>(runLoop, taps);
    ASSERT_TRUE(owned->startCapture());
    taps.send(keyDown(8, u"c", keyModifierCommand));
    // Destroyed without stopCapture while both timers are pending. The destructor must release the
    // tap and cancel them, or advancing past their delays would call into a freed tracker.
    owned.reset();
    EXPECT_EQ(taps.liveTaps, 0);
    runLoop.advance(2);
    EXPECT_EQ(runLoop.activeTimerCount(), 0u);
}

}  // namespace
}  // namespace vexelo
