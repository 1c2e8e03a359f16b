#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"

namespace vexelo {
namespace music_library_tests {

// A read the test lets finish: it waits for `release` (at most a while, so that a library that
// reads on its caller's thread fails the test instead of hanging it).
struct HeldRead {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> reads = 0;
    std::thread::id readOn;

    TimelineBackgroundMusicCatalog operator()() {
        ++reads;
        readOn = std::this_thread::get_id();
        released.wait_for(std::chrono::seconds(10));
        TimelineBackgroundMusicCatalog catalog;
        TimelineBackgroundMusicTrack track;
        track.id = "lofi-1";
        catalog.allTracks.push_back(track);
        catalog.tracksByID.emplace(track.id, track);
        return catalog;
    }
};

TEST(TimelineBackgroundMusicLibrary, ReadsOnceOnItsOwnThreadAndTellsEveryoneWaiting) {
    HeldRead held;
    TimelineBackgroundMusicLibrary library([&held] { return held(); });
    // A read on this thread would have ended (given up waiting) and answered.
    EXPECT_FALSE(library.catalog());
    EXPECT_FALSE(library.catalog());

    std::promise<std::thread::id> first, second;
    library.whenLoaded([&] { first.set_value(std::this_thread::get_id()); });
    library.whenLoaded([&] { second.set_value(std::this_thread::get_id()); });
    EXPECT_FALSE(library.catalog());
    held.release.set_value();

    const TimelineBackgroundMusicCatalog& catalog = library.waitForCatalog();
    EXPECT_TRUE(catalog.track(std::string("lofi-1")));
    EXPECT_EQ(library.catalog(), &catalog);
    EXPECT_EQ(held.reads, 1);
    EXPECT_NE(held.readOn, std::this_thread::get_id());
    EXPECT_EQ(first.get_future().get(), held.readOn);
    EXPECT_EQ(second.get_future().get(), held.readOn);

    // Once read, a late listener is told at once, on its own thread.
    std::thread::id late;
    library.whenLoaded([&] { late = std::this_thread::get_id(); });
    EXPECT_EQ(late, std::this_thread::get_id());
    EXPECT_EQ(held.reads, 1);
}

TEST(TimelineBackgroundMusicLibrary, WaitingStartsTheReadAndAnUnusedLibraryReadsNothing) {
    {
        HeldRead held;
        TimelineBackgroundMusicLibrary unused([&held] { return held(); });
        EXPECT_EQ(held.reads, 0);
    }
    HeldRead held;
    held.release.set_value();
    TimelineBackgroundMusicLibrary library([&held] { return held(); });
    EXPECT_TRUE(library.waitForCatalog().track(std::string("lofi-1")));
    EXPECT_EQ(held.reads, 1);
}

}  // namespace music_library_tests
}  // namespace vexelo
