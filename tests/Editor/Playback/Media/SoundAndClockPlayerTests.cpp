/*
 * Checks a player made with Pictures::none, which seeks, knows its movie's length and runs its
 * clock without showing a frame. Here the player's queue runs each call at once on the thread that
 * posts it, so nothing has to be drained and the tests simply poll with waitFor. State that a
 * callback shares with the test therefore needs a lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "../../../Support/TestMedia.h"
#include "Vexelo/Editor/Playback/Media/FFmpegPreviewPlayer.h"

namespace vexelo {
namespace soundandclockplayer {

using namespace std::chrono_literals;

// Runs the player's main-thread calls as they come.
FFmpegPreviewPlayer::MainQueue immediately() {
    // No hand-over to another thread takes place, so a callback must not count on running on the
    // test's thread.
    return [](std::function<void()> call) { call(); };
}

// Polls every 5 ms for up to three seconds and gives the condition's value at the end. The
// condition runs on the test's thread and takes whatever locks it needs itself.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    return done();
}

TEST(SoundAndClockPlayer, APlayerWithoutPicturesSeeksAndRunsItsClockButDecodesNoFrame) {
    testmedia::TemporaryFolder folder;
    // Without sound: a movie is playable for its picture's sake even when no picture is decoded.
    const auto movie = folder / "silent.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 3, false));
    const auto player =
        FFmpegPreviewPlayer::make(immediately(), 0, FFmpegPreviewPlayer::Pictures::none);
    int frameCalls = 0;
    player->setFrameChanged([&] { ++frameCalls; });
    player->replaceMedia(movie);
    std::mutex mutex;
    // Empty until the completion has run, which tells a seek still under way from one that ended
    // with false.
    std::optional<bool> finished;
    player->seek(MovieTime::make(600, 600), {}, {}, [&](bool done) {
        std::lock_guard lock(mutex);
        finished = done;
    });
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return finished.has_value();
    }));
    EXPECT_TRUE(*finished);
    // The length is waited for separately, so the test does not depend on it being known when the
    // seek completes.
    ASSERT_TRUE(waitFor([&] { return player->itemDuration().has_value(); }));
    EXPECT_NEAR(*player->itemDuration(), 3, 0.15);
    EXPECT_FALSE(player->hasFailed());
    EXPECT_TRUE(player->isCurrentItemReadyToPlay());

    player->setRate(1);
    std::this_thread::sleep_for(300ms);
    // The seek went to 600/600, or 1 s, and 0.3 s of play should bring the clock to about 1.3; 1.2
    // leaves room for a slow start.
    EXPECT_GT(player->currentTime().seconds(), 1.2);
    player->pause();
    EXPECT_EQ(frameCalls, 0);
    EXPECT_TRUE(player->displayedFrame().isEmpty());
    EXPECT_FALSE(player->displayedFrameTime());
}

TEST(SoundAndClockPlayer, AFileThatIsNotAMovieStillFails) {
    testmedia::TemporaryFolder folder;
    const auto junk = folder / "junk.mp4";
    testmedia::writeBytes(junk, "not a movie");
    const auto player =
        FFmpegPreviewPlayer::make(immediately(), 0, FFmpegPreviewPlayer::Pictures::none);
    // No seek follows, so the failure has to show from replacing the media alone.
    player->replaceMedia(junk);
    ASSERT_TRUE(waitFor([&] { return player->hasFailed(); }));
    EXPECT_FALSE(player->isCurrentItemReadyToPlay());
}

}  // namespace soundandclockplayer
}  // namespace vexelo
