/*
 * Runs a PlayerSeekCoordinator against a fake player and a hand-run queue, so that its state can
 * be checked between the steps of a seek. A request goes through the coordinator to the fake,
 * which stores the target and the completion. Finishing a seek calls that completion, which only
 * puts a call on the queue; the coordinator reacts once the queue is run. The tests check which
 * requests are issued, held as pending or dropped, and what happens when the player is changed or
 * released.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Vexelo/Rendering/Views/PlayerSeekCoordinator.h"

namespace vexelo {
namespace player_seek_coordinator_tests {

// At 600 units per second, times such as 1.1 s (660 units) and 1.2 s (720 units) are whole counts,
// so they can be compared exactly.
MovieTime at600(double seconds) {
    return MovieTime::fromSeconds(seconds, 600);
}

// Records the seeks it is asked for and finishes them only when the test says so.
class RecordingPlayer : public SeekablePlayer {
public:
    bool isCurrentItemReadyToPlay() const override { return readyToPlay; }
    MovieTime currentTime() const override { return current; }
    void seek(MovieTime time, MovieTime before, MovieTime after,
              std::function<void(bool)> completion) override {
        // The seek leaves current alone, so a test that needs the player to have moved sets the
        // position itself.
        seeks.push_back({time, before, after});
        completions.push_back(std::move(completion));
    }
    // Ends the oldest running seek, as the player's own thread would.
    void finishOldest(bool finished = true) {
        // Taken out of the deque before it is called, so a completion that starts another seek can
        // append to the deque freely. At least one seek must be running, since front() needs a
        // non-empty deque.
        auto completion = std::move(completions.front());
        completions.pop_front();
        completion(finished);
    }

    bool readyToPlay = true;
    MovieTime current = at600(0);
    std::vector<PendingSeek> seeks;
    std::deque<std::function<void(bool)>> completions;
};

// The main thread's queue, run by hand.
struct ManualQueue {
    std::deque<std::function<void()>> calls;
    PlayerSeekCoordinator::MainQueue queue() {
        // The returned function keeps a pointer to this queue, so the queue must stay in place and
        // outlive calls made through it.
        return [this](std::function<void()> call) { calls.push_back(std::move(call)); };
    }
    void runAll() {
        // Emptiness is tested again after each call, so work queued by a running call is done in
        // the same pass.
        while (!calls.empty()) {
            auto call = std::move(calls.front());
            calls.pop_front();
            call();
        }
    }
};

class PlayerSeekCoordinatorTest : public ::testing::Test {
protected:
    void seekTo(double seconds, double tolerance = 0) {
        coordinator.seek(at600(seconds), at600(tolerance), at600(tolerance));
    }
    std::vector<double> issuedSeconds() const {
        std::vector<double> out;
        for (const PendingSeek& s : player->seeks) out.push_back(s.time.seconds());
        return out;
    }
    // Does both halves of a completion: the player's callback, then the queued call that the
    // coordinator acts on.
    void completeRunningSeek() {
        player->finishOldest();
        mainQueue.runAll();
    }

    // Declared before the coordinator, because members are built in order and the coordinator's
    // initialiser calls mainQueue.queue().
    ManualQueue mainQueue;
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    PlayerSeekCoordinator coordinator{mainQueue.queue()};
    void SetUp() override { coordinator.attach(player); }
};

// 1.0 goes out at once, 1.1 waits, and 1.2 takes its place, so 1.1 never reaches the player.
TEST_F(PlayerSeekCoordinatorTest, OnlyTheNewestRequestWhileSeekingIsIssuedAfterwards) {
    seekTo(1.0);
    seekTo(1.1);
    seekTo(1.2);
    EXPECT_EQ(issuedSeconds(), (std::vector<double>{1.0}));
    ASSERT_TRUE(coordinator.pendingSeek());
    EXPECT_EQ(coordinator.pendingSeek()->time, at600(1.2));

    // The completion reaches the coordinator only through the main queue.
    player->finishOldest();
    EXPECT_TRUE(coordinator.isSeeking());
    mainQueue.runAll();
    EXPECT_EQ(issuedSeconds(), (std::vector<double>{1.0, 1.2}));
    // Still seeking, because the same queue run that ended the first seek issued the pending one
    // and emptied the slot.
    EXPECT_TRUE(coordinator.isSeeking());
    EXPECT_FALSE(coordinator.pendingSeek());

    completeRunningSeek();
    EXPECT_FALSE(coordinator.isSeeking());
    EXPECT_EQ(player->seeks.size(), 2u);
}

TEST_F(PlayerSeekCoordinatorTest, ARequestForTheRunningTargetIsDroppedNotQueued) {
    seekTo(2.0);
    seekTo(2.0);
    // The player's position is still 0 here, so the repeat is dropped for matching the running
    // target, not for being close to the position.
    EXPECT_FALSE(coordinator.pendingSeek());
    // Equal as times, whatever the timescale.
    coordinator.seek(MovieTime::make(2, 1), at600(0), at600(0));
    EXPECT_FALSE(coordinator.pendingSeek());
    completeRunningSeek();
    // Even after playback moved on, the last target is not asked for again.
    player->current = at600(5.0);
    seekTo(2.0);
    EXPECT_EQ(issuedSeconds(), (std::vector<double>{2.0}));
}

TEST_F(PlayerSeekCoordinatorTest, RequestsThatWouldNotMoveThePictureAreSkipped) {
    struct Row {
        const char* name;
        double current;
        double request;
        double tolerance;
        bool issued;
    };
    // The last row lies 0.08 s behind the position and the third 0.08 s ahead; both are skipped at
    // a tolerance of 0.1, so the direction does not matter.
    const std::vector<Row> rows = {
        {"withinAMillisecondWithoutTolerance", 1.0, 1.0005, 0, false},
        {"beyondAMillisecondWithoutTolerance", 1.0, 1.0025, 0, true},
        {"insideTheTolerance", 1.0, 1.08, 0.1, false},
        {"outsideTheTolerance", 1.0, 1.12, 0.1, true},
        {"behindButInsideTheTolerance", 1.0, 0.92, 0.1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own player and coordinator, since a seek left running by one row would
        // make the next request wait.
        auto fresh = std::make_shared<RecordingPlayer>();
        // The finer timescale holds half a millisecond exactly: 1.0005 s is 600300 units, but
        // would be 600.3 units at 600.
        fresh->current = MovieTime::fromSeconds(row.current, 600000);
        PlayerSeekCoordinator c(mainQueue.queue());
        c.attach(fresh);
        c.seek(MovieTime::fromSeconds(row.request, 600000), at600(row.tolerance),
               at600(row.tolerance));
        EXPECT_EQ(fresh->seeks.size(), row.issued ? 1u : 0u);
        EXPECT_EQ(c.isSeeking(), row.issued);
    }
}

TEST_F(PlayerSeekCoordinatorTest, APendingRequestIsCheckedAgainstWhereThePlayerLanded) {
    seekTo(3.0);
    seekTo(3.0005);
    // Set before the completion is run, because the fake does not move to its target on its own.
    player->current = at600(3.0);
    completeRunningSeek();
    EXPECT_EQ(issuedSeconds(), (std::vector<double>{3.0}));
    EXPECT_FALSE(coordinator.isSeeking());
    EXPECT_FALSE(coordinator.pendingSeek());
}

TEST_F(PlayerSeekCoordinatorTest, RequestsBeforeTheItemIsReadyAreIgnoredNotQueued) {
    player->readyToPlay = false;
    seekTo(1.0);
    EXPECT_TRUE(player->seeks.empty());
    EXPECT_FALSE(coordinator.pendingSeek());
    player->readyToPlay = true;
    // The same target as the ignored request. It is issued now, which shows that the early request
    // was not remembered as the last target.
    seekTo(1.0);
    EXPECT_EQ(issuedSeconds(), (std::vector<double>{1.0}));

    // Never attached, so there is no player to ask and the request has no effect.
    PlayerSeekCoordinator detached(mainQueue.queue());
    detached.seek(at600(1.0), at600(0), at600(0));
    EXPECT_FALSE(detached.isSeeking());
}

TEST_F(PlayerSeekCoordinatorTest, AttachingAnotherPlayerResetsAndTheOldCompletionFindsNothing) {
    seekTo(1.0);
    // Leaves a pending request, so that the reset below has something to clear.
    seekTo(1.5);
    auto other = std::make_shared<RecordingPlayer>();
    coordinator.attach(other);
    EXPECT_FALSE(coordinator.isSeeking());
    EXPECT_FALSE(coordinator.pendingSeek());
    EXPECT_FALSE(coordinator.lastRequestedTime());

    coordinator.seek(at600(4.0), at600(0), at600(0));
    ASSERT_EQ(other->seeks.size(), 1u);
    // The old player's seek ends: the flag drops and nothing pending is issued anywhere.
    completeRunningSeek();
    EXPECT_FALSE(coordinator.isSeeking());
    EXPECT_EQ(player->seeks.size(), 1u);
    EXPECT_EQ(other->seeks.size(), 1u);

    // Attaching the same player again keeps the state.
    coordinator.seek(at600(6.0), at600(0), at600(0));
    coordinator.attach(other);
    EXPECT_EQ(coordinator.lastRequestedTime(), at600(6.0));
    EXPECT_TRUE(coordinator.isSeeking());
}

TEST_F(PlayerSeekCoordinatorTest, AReleasedPlayerEndsTheSeekButKeepsThePendingRequest) {
    seekTo(1.0);
    seekTo(2.0);
    // Taken out first, because the deque of completions is destroyed together with the player.
    auto completion = std::move(player->completions.front());
    player.reset();
    completion(true);
    mainQueue.runAll();
    EXPECT_FALSE(coordinator.isSeeking());
    // Had the coordinator kept the player alive, 2.0 would have been issued and the slot emptied.
    // The test therefore also fixes that the coordinator does not own its player.
    ASSERT_TRUE(coordinator.pendingSeek());
    EXPECT_EQ(coordinator.pendingSeek()->time, at600(2.0));
}

}  // namespace player_seek_coordinator_tests
}  // namespace vexelo
