/*
 * Drives a real FFmpegPreviewPlayer on generated movies and checks the picture it shows, the run
 * of its clock and the way it fails. The player hands its callbacks to the queue of MainThread,
 * and the test's own thread runs them in drain or runUntil, so callbacks and expectations share
 * one thread and the captured locals need no lock. One test sets an EditorPlaybackController above
 * the player, gives both the same queue and steps the playback loop by hand over two clips. The
 * last test measures the frame rate of generated files, including ones that have none to give.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "../../../Support/TestMedia.h"
#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Playback/Media/FFmpegPreviewPlayer.h"
#include "Vexelo/Editor/Playback/Media/SourceFrameRate.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace ffmpeg_preview_player_tests {

using namespace std::chrono_literals;

// The main thread's queue, drained by the test.
struct MainThread {
    // Guards calls, which another thread may fill while the test's thread empties it from the
    // front, so calls run in the order they came.
    std::mutex mutex;
    std::deque<std::function<void()>> calls;

    // The returned function keeps a pointer to this object, so a MainThread must outlive whatever
    // holds its queue. The tests declare it before the player, which makes it the later of the two
    // to be destroyed.
    FFmpegPreviewPlayer::MainQueue queue() {
        return [this](std::function<void()> call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        };
    }
    // Goes on until the queue is empty, so calls that are queued by the calls it runs are run in
    // the same drain.
    void drain() {
        while (true) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex);
                if (calls.empty()) return;
                call = std::move(calls.front());
                calls.pop_front();
            }
            // Runs with the lock released: a call that queues another one locks the same mutex,
            // and std::mutex would deadlock if this thread still held it.
            call();
        }
    }
    // Drains until `done` holds or two seconds pass.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            drain();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        // Looks once more after the deadline, since the condition may have come true during the
        // last sleep, but drains nothing further.
        return done();
    }
};

TEST(FFmpegPreviewPlayer, SeeksToTheAskedFrameAndPlaysForwardOnItsClock) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "rec.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 3, false));

    MainThread main;
    const auto player = FFmpegPreviewPlayer::make(main.queue());
    int frameCalls = 0;
    player->setFrameChanged([&] { ++frameCalls; });
    player->replaceMedia(movie);
    bool seeked = false;
    // 900/600 asks for 1.5 s, and both tolerances are zero, so a nearby frame is not enough for
    // the player to settle on.
    player->seek(MovieTime::make(900, 600), MovieTime::make(0, 600), MovieTime::make(0, 600),
                 [&](bool finished) { seeked = finished; });
    // Waits for the completion and for a frame callback, as the one does not prove the other. A
    // seek reported as unfinished leaves seeked false and runs into the two-second limit.
    ASSERT_TRUE(main.runUntil([&] { return seeked && frameCalls > 0; }));
    ASSERT_TRUE(player->displayedFrameTime());
    EXPECT_NEAR(*player->displayedFrameTime(), 1.5, 0.051);
    EXPECT_EQ(player->displayedFrame().width(), 320);
    EXPECT_EQ(player->displayedFrame().height(), 240);
    EXPECT_NEAR(*player->itemDuration(), 3, 0.15);

    // The shown frame is handed over, not copied.
    const PixelBuffer first = player->displayedFrame();
    EXPECT_TRUE(first.sharesPixelsWith(player->displayedFrame()));

    player->setRate(1);
    // Starting from the frame near 1.5 s at normal speed, 1.95 takes about 0.45 s, well within the
    // limit. Reading the optional directly relies on the check above that a frame is shown.
    ASSERT_TRUE(main.runUntil([&] { return *player->displayedFrameTime() >= 1.95; }));
    player->pause();
    const double pausedAt = *player->displayedFrameTime();
    std::this_thread::sleep_for(200ms);
    // Delivers what was queued around the pause, so a frame that still arrives late is counted;
    // the margin of 0.11 s below allows for it.
    main.drain();
    EXPECT_LE(*player->displayedFrameTime(), pausedAt + 0.11);
    EXPECT_NEAR(player->currentTime().seconds(), pausedAt, 0.15);
}

TEST(FFmpegPreviewPlayer, AFileThatIsNotAMovieFailsAndShowsNothing) {
    testmedia::TemporaryFolder folder;
    const auto junk = folder / "junk.mp4";
    testmedia::writeBytes(junk, "not a movie");
    MainThread main;
    const auto player = FFmpegPreviewPlayer::make(main.queue());
    player->replaceMedia(junk);
    bool done = false;
    // Sets done whatever the result is, because the completion must come even when the file cannot
    // be opened; a seek that never answered would fail the wait below.
    player->seek(MovieTime::make(0, 600), {}, {}, [&](bool) { done = true; });
    ASSERT_TRUE(main.runUntil([&] { return done; }));
    EXPECT_TRUE(player->hasFailed());
    EXPECT_FALSE(player->isCurrentItemReadyToPlay());
    EXPECT_TRUE(player->displayedFrame().isEmpty());
}

TEST(FFmpegPreviewPlayer, TheControllerPlaysARealProjectAcrossACut) {
    testmedia::TemporaryFolder folder;
    ASSERT_TRUE(testmedia::makeMovie(folder / "rec.mp4", 4, false));
    TimelineProject project;
    project.packageURL = folder.path();
    project.mediaURL = folder / "rec.mp4";
    project.duration = 2;
    project.sourceDuration = 4;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.isVisible = true;
    project.tracks = {screen};
    TimelineTrackClip a{.id = Uuid::random(),
                        .trackID = "screen",
                        .start = 0,
                        .end = 1,
                        .sourceStart = 0,
                        .sourceEnd = 1};
    // The second clip skips two seconds of the recording: timeline 1 to 2 plays source 3 to 4, so
    // playhead 1.6 belongs to source 3.6.
    TimelineTrackClip b{.id = Uuid::random(),
                        .trackID = "screen",
                        .start = 1,
                        .end = 2,
                        .sourceStart = 3,
                        .sourceEnd = 4};
    project.trackClips = {a, b};

    MainThread main;
    TimelineEditorStore store(project);
    TimelineEditorState state;
    const auto player = FFmpegPreviewPlayer::make(main.queue());
    EditorPlaybackEnvironment env;
    env.now = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    env.policy = [] { return policy(PerformanceMode::balanced); };
    // The controller's calls join the player's in one queue and so run on the test's thread,
    // between loop iterations.
    env.mainQueue = main.queue();
    EditorPlaybackController controller(store, state, player, env);
    controller.togglePlayback();
    controller.startPlaybackLoop();
    std::vector<double> shown;
    // Runs one loop iteration per poll and notes a frame time only when it differs from the last
    // one noted, so shown holds the sequence of pictures. It also ends when playback stops, so the
    // caller must check which of the two happened.
    const auto tickUntil = [&](double playhead) {
        return main.runUntil([&] {
            controller.runPlaybackLoopIteration();
            if (auto t = player->displayedFrameTime(); t && (shown.empty() || shown.back() != *t))
                shown.push_back(*t);
            return store.project().playhead >= playhead || !state.isPlaying;
        });
    };
    ASSERT_TRUE(tickUntil(0.8));
    // A wait of its own, as each runUntil has just two seconds to spend.
    ASSERT_TRUE(tickUntil(1.6));
    ASSERT_GE(shown.size(), 4u);
    // Frames advance within the first clip, then jump into the second clip's source.
    EXPECT_LT(shown.front(), 0.2);
    // At playhead 1.6 the source time is 3.6, which leaves the picture 0.3 s to lag behind.
    EXPECT_GE(shown.back(), 3.3);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](double t) {
        return t > 1.05 && t < 2.95;
    })) << "the source between the clips is cut out";
    // The project is 2 s long, so playhead 5 is out of reach and this wait succeeds through
    // isPlaying turning false at the end.
    ASSERT_TRUE(tickUntil(5));
    EXPECT_FALSE(state.isPlaying);
    EXPECT_DOUBLE_EQ(store.project().playhead, 2);
}

}  // namespace ffmpeg_preview_player_tests
}  // namespace vexelo

namespace vexelo {
namespace source_frame_rate_tests {

// Five seconds at 30 frames per second is shorter than the ten-second window, so the average is
// taken over what the file has. The other files give no value instead of a zero rate.
TEST(SourceFrameRate, AveragesTheFirstTenSecondsOfFramesAsStored) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "thirty.mp4";
    ASSERT_TRUE(
        testmedia::runFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=5",
                              "-c:v", "mpeg4", movie.string()}));
    const auto rate = measureSourceFrameRate(movie);
    ASSERT_TRUE(rate);
    EXPECT_NEAR(*rate, 30.0, 0.01);

    const auto still = folder / "one.mp4";
    ASSERT_TRUE(testmedia::runFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30",
                                      "-frames:v", "1", "-c:v", "mpeg4", still.string()}));
    // A single frame has no next frame to measure a distance to.
    EXPECT_FALSE(measureSourceFrameRate(still));
    const auto sound = folder / "sound.m4a";
    ASSERT_TRUE(testmedia::runFFmpeg({"-f", "lavfi", "-i", "sine=duration=1", sound.string()}));
    EXPECT_FALSE(measureSourceFrameRate(sound));
    EXPECT_FALSE(measureSourceFrameRate(folder / "missing.mp4"));
}

}  // namespace source_frame_rate_tests
}  // namespace vexelo
