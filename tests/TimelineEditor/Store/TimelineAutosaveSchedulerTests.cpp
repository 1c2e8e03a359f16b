/*
 * Runs a store's autosave against a clock that moves when a test advances it, so nothing waits for
 * real time. The first tests work the scheduler alone; the fixture then shares one scheduler with
 * a store and passes it a save action that counts its calls. A due tick saves when the project's
 * revision has moved past the saved one and no edit gesture is open. Success is reported by
 * markSaved, so an action that skips it leaves the store unsaved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;

// The result tells the store whether to count a revision: a volume edit returns true and becomes
// something to save, while a playhead move alters the project but returns false.
bool volumeAndPlayheadReducer(TimelineEditContext& context,
                              const TimelineEditOperation& operation) {
    TimelineProject& project = context.project;
    if (auto* p = operation.payloadIf<Op::SetMasterVolume>()) {
        project.masterVolume = p->value;
        return true;
    }
    if (auto* p = operation.payloadIf<Op::SetPlayhead>()) {
        project.playhead = p->value;
        return false;
    }
    return false;
}

TEST(ManualAutosaveScheduler, RunsDueTicksInTimeOrder) {
    ManualAutosaveScheduler scheduler;
    std::string ticks;
    scheduler.scheduleRepeating(2, [&] { ticks += 'a'; });
    scheduler.scheduleRepeating(3, [&] { ticks += 'b'; });
    scheduler.advance(1.5);
    EXPECT_EQ(ticks, "");
    scheduler.advance(4.5);  // to 6: a at 2, b at 3, a at 4, a and b at 6
    // Both timers fall due at 6, and the one scheduled first runs first, hence the closing "ab".
    EXPECT_EQ(ticks, "abaab");
    EXPECT_EQ(scheduler.now(), 6);
}

TEST(ManualAutosaveScheduler, CancelledTimersStopEvenFromInsideATick) {
    ManualAutosaveScheduler scheduler;
    int count = 0;
    // Declared before the lambda that captures it by reference; ticks run inside advance, by which
    // time the returned id has been stored.
    TimelineAutosaveScheduler::TimerID id = 0;
    id = scheduler.scheduleRepeating(1, [&] {
        if (++count == 2) scheduler.cancel(id);
    });
    scheduler.advance(10);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(scheduler.isActive(id));
    scheduler.cancel(12345);  // unknown ids are ignored
}

TEST(ManualAutosaveScheduler, RefusesIntervalsThatAreNeverOver) {
    ManualAutosaveScheduler scheduler;
    // None of these intervals gives a finite due time later than now.
    for (double interval : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_THROW(scheduler.scheduleRepeating(interval, [] {}), std::invalid_argument)
            << interval;
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
}

class AutosaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }

    AutosaveTest() {
        TimelineEditorStoreEnvironment e;
        e.reducer = volumeAndPlayheadReducer;
        // Member initialisers run before this body, so the scheduler already exists when the
        // environment takes its share of it.
        e.autosaveScheduler = scheduler;
        store = std::make_unique<TimelineEditorStore>(TimelineProject{}, e);
    }

    // A save that writes nothing and succeeds unless told to fail.
    std::function<void()> saveAction() {
        return [this] {
            ++saves;
            // The flag is read at each call, so a test can switch between failure and success
            // after scheduling.
            if (!failSaves) store->markSaved();
        };
    }

    std::shared_ptr<ManualAutosaveScheduler> scheduler =
        std::make_shared<ManualAutosaveScheduler>();
    std::unique_ptr<TimelineEditorStore> store;
    int saves = 0;
    bool failSaves = false;
};

TEST_F(AutosaveTest, SavesOnlyAfterAChange) {
    store->scheduleAutoSave(30, saveAction());
    scheduler->advance(90);
    EXPECT_EQ(saves, 0);

    store->apply(Op::SetMasterVolume{.value = 0.5});
    scheduler->advance(30);
    EXPECT_EQ(saves, 1);
    scheduler->advance(60);  // saved: nothing to do
    EXPECT_EQ(saves, 1);

    store->apply(Op::SetPlayhead{.value = 3});  // no revision, so no save
    scheduler->advance(30);
    EXPECT_EQ(saves, 1);
}

TEST_F(AutosaveTest, NothingIsSavedInsideAnEditGestureAndOnceAfterIt) {
    store->scheduleAutoSave(30, saveAction());
    store->beginEditGesture();
    // Forty steps of 10 bring the clock to 400, so the ticks from 30 to 390 fall inside the
    // gesture. The advance after it reaches 430 and meets one tick, at 420.
    for (int step = 0; step < 40; ++step) {
        store->apply(Op::SetMasterVolume{.value = 0.2 + 0.01 * step});
        scheduler->advance(10);
    }
    EXPECT_EQ(saves, 0);
    store->endEditGesture();
    scheduler->advance(30);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(store->lastSavedRevision(), store->project().revision);
    scheduler->advance(90);
    EXPECT_EQ(saves, 1);
}

TEST_F(AutosaveTest, FailedSaveIsTriedAgainOnEveryTick) {
    failSaves = true;
    store->scheduleAutoSave(30, saveAction());
    store->apply(Op::SetMasterVolume{.value = 0.5});
    // Ticks at 30, 60 and 90 fail and count three calls; of the next two, 120 succeeds and 150
    // finds nothing to save.
    scheduler->advance(90);
    EXPECT_EQ(saves, 3);
    failSaves = false;
    scheduler->advance(60);
    EXPECT_EQ(saves, 4);
}

TEST_F(AutosaveTest, UndoingToTheSavedContentStillSaves) {
    store->scheduleAutoSave(30, saveAction());
    store->apply(Op::SetMasterVolume{.value = 0.5});
    scheduler->advance(30);
    ASSERT_EQ(saves, 1);
    store->undo();  // the file still says 0.5
    scheduler->advance(30);
    EXPECT_EQ(saves, 2);
}

TEST_F(AutosaveTest, SchedulingAgainReplacesTheTimer) {
    int firstSaves = 0;
    store->scheduleAutoSave(10, [&] { ++firstSaves; });
    const auto first = *store->autoSaveTimer();
    store->scheduleAutoSave(30, saveAction());
    EXPECT_FALSE(scheduler->isActive(first));
    EXPECT_EQ(scheduler->activeTimerCount(), 1u);
    EXPECT_NE(*store->autoSaveTimer(), first);

    store->apply(Op::SetMasterVolume{.value = 0.5});
    // The replaced timer would have ticked at 10, 20 and 30 in this span.
    scheduler->advance(30);
    EXPECT_EQ(firstSaves, 0);
    EXPECT_EQ(saves, 1);
}

TEST_F(AutosaveTest, StoppedAutosaveSavesNoMore) {
    std::vector<TimelineEditorStoreChanges> told;
    const Subscription subscription =
        store->subscribe([&](const TimelineEditorStoreChanges& c) { told.push_back(c); });
    store->scheduleAutoSave(30, saveAction());
    store->stopAutoSave();
    EXPECT_FALSE(store->autoSaveTimer().has_value());
    EXPECT_EQ(scheduler->activeTimerCount(), 0u);
    // One notification for setting the timer and one for clearing it.
    EXPECT_EQ(told.size(), 2u);
    for (const auto& c : told) EXPECT_TRUE(c.contains(TimelineEditorStoreProperty::autoSaveTimer));

    store->apply(Op::SetMasterVolume{.value = 0.5});
    scheduler->advance(120);
    EXPECT_EQ(saves, 0);
}

TEST_F(AutosaveTest, TicksOfAReleasedStoreDoNothing) {
    // Counts directly instead of using saveAction, whose lambda goes through the fixture's store
    // pointer, null after the reset. The edit below leaves something unsaved, so a count of zero
    // comes from the store being gone.
    store->scheduleAutoSave(30, [&] { ++saves; });
    store->apply(Op::SetMasterVolume{.value = 0.5});
    store.reset();
    EXPECT_EQ(scheduler->activeTimerCount(), 1u);  // the owner stops it, not the store
    scheduler->advance(60);
    EXPECT_EQ(saves, 0);
}

TEST(Autosave, NeedsAScheduler) {
    Logger::setMinimumLevel(LogLevel::fault);
    TimelineEditorStore store(TimelineProject{});
    EXPECT_THROW(store.scheduleAutoSave(30, [] {}), std::logic_error);
    EXPECT_FALSE(store.autoSaveTimer().has_value());
    Logger::setMinimumLevel(LogLevel::notice);
}

}  // namespace
}  // namespace vexelo
