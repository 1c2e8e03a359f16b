/*
 * Checks how the guided tour and the recording window state move each other: entering the setup
 * advances the tour, a tour step selects a settings tab, and a replay resets both. Each test
 * drives a RecordingWindowState without showing a window, and pumps the event loop where the
 * result arrives through a callback or the bus.
 */
#include <gtest/gtest.h>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"

namespace vexelo {
namespace recordingwindowtutorialtests {

using test::RecordingWindowFixture;

// Gives up after five seconds, so a callback that never comes fails the test instead of hanging
// it.
bool pump(const std::function<bool()>& done) {
    return test::pumpEventsUntil(done, std::chrono::seconds(5));
}

// A window over the fakes with the fixture's own tour, kept in the fixture's settings.
struct TutorialWindow {
    // The reference binds to an object the fixture owns, so `fixture` must be declared before
    // `tutorial`; `state`, declared last, is destroyed first, while all it points to is still
    // alive.
    TutorialWindow() : tutorial(*fixture.tutorial) {
        fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
        state = std::make_unique<RecordingWindowState>(fixture.environment());
    }

    // Dereferences the current step unchecked, so call it only while the tour is running.
    TutorialStepID step() const { return tutorial.currentStep()->id; }

    RecordingWindowFixture fixture;
    TutorialCoordinator& tutorial;
    std::unique_ptr<RecordingWindowState> state;
};

TEST(RecordingWindowTutorial, OpeningTheSetupMovesOnFromTheFirstStepOnly) {
    TutorialWindow window;
    window.tutorial.restart();
    bool entered = false;
    window.state->enterRecordingSetup([&](bool) { entered = true; });
    ASSERT_TRUE(pump([&] { return entered; }));
    EXPECT_EQ(window.step(), TutorialStepID::sourcePicker);
    // Opened again (a menu's request) on a later step, it leaves the tour where it is.
    entered = false;
    // The tour is now on `sourcePicker`; if entering the setup advanced it from any step, this
    // second call would push it further.
    window.state->enterRecordingSetup([&](bool) { entered = true; });
    ASSERT_TRUE(pump([&] { return entered; }));
    EXPECT_EQ(window.step(), TutorialStepID::sourcePicker);
}

TEST(RecordingWindowTutorial, TheAudioStepOpensTheAudioTab) {
    TutorialWindow window;
    window.tutorial.restart();
    window.tutorial.advance();
    // One advance leaves the capture tab selected, which shows that the next one is what switches
    // it.
    EXPECT_EQ(window.state->selectedSettingsTab(), RecordingSettingsTab::capture);
    window.tutorial.advance();
    EXPECT_EQ(window.state->selectedSettingsTab(), RecordingSettingsTab::audio);
}

TEST(RecordingWindowTutorial, AReplayShowsTheChooserAndStartsAgain) {
    struct Case {
        const char* name;
        bool byPendingIntent;
    };
    for (const Case c : {Case{"the request reaches the open window", false},
                         Case{"the window opens with the pending request", true}}) {
        TutorialWindow window;
        window.tutorial.restart();
        // Finishing first means that the active tour and cleared completion checked below can only
        // come from the replay.
        window.tutorial.finish();
        window.state->setStartStep(ContentStartStep::recordingSetup);
        // Set in both cases, so the bus route must clear the pending intent too, or a replay would
        // still be waiting.
        window.fixture.launch.pending = RecordingWindowLaunchIntent::replayTutorial;
        // Posting on the bus has no completion callback, so that case starts as done and waits
        // only for the tour to become active.
        bool done = !c.byPendingIntent;
        if (c.byPendingIntent)
            window.state->consumeLaunchIntent([&] { done = true; });
        else
            window.fixture.bus.post(VexelRequestName::replayTutorial);
        ASSERT_TRUE(pump([&] { return done && window.tutorial.isActive(); })) << c.name;
        EXPECT_FALSE(window.fixture.launch.pending) << c.name;
        EXPECT_EQ(window.state->startStep(), ContentStartStep::chooser) << c.name;
        EXPECT_EQ(window.step(), TutorialStepID::chooserNewRecording) << c.name;
        EXPECT_FALSE(window.tutorial.hasCompletedProductTutorial()) << c.name;
    }
}

}  // namespace recordingwindowtutorialtests
}  // namespace vexelo
