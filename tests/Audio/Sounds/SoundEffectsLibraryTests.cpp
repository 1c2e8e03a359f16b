#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"

namespace vexelo {
namespace sound_library_tests {

// A read the test lets finish: it waits for `release` (at most a while, so that a library that
// reads on its caller's thread fails the test instead of hanging it).
struct HeldRead {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> reads = 0;
    std::thread::id readOn;

    SoundEffectsCatalog operator()() {
        ++reads;
        readOn = std::this_thread::get_id();
        released.wait_for(std::chrono::seconds(10));
        SoundEffectsCatalog catalog;
        SoundEffectTrack track;
        track.id = "click-a";
        track.category = SoundEffectCategory::click;
        catalog.sounds.push_back(track);
        catalog.soundsByID.emplace(track.id, track);
        return catalog;
    }
};

TEST(SoundEffectsLibrary, ReadsOnceOnItsOwnThreadAndTellsEveryoneWaiting) {
    HeldRead held;
    SoundEffectsLibrary library([&held] { return held(); });
    // A read on this thread would have ended (given up waiting) and answered.
    EXPECT_FALSE(library.catalog());
    EXPECT_FALSE(library.catalog());

    std::promise<std::thread::id> first, second;
    library.whenLoaded([&] { first.set_value(std::this_thread::get_id()); });
    library.whenLoaded([&] { second.set_value(std::this_thread::get_id()); });
    EXPECT_FALSE(library.catalog());
    held.release.set_value();

    const SoundEffectsCatalog& catalog = library.waitForCatalog();
    EXPECT_TRUE(catalog.track("click-a"));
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

TEST(SoundEffectsLibrary, WaitingStartsTheReadAndAnUnusedLibraryReadsNothing) {
    {
        HeldRead held;
        SoundEffectsLibrary unused([&held] { return held(); });
        EXPECT_EQ(held.reads, 0);
    }
    HeldRead held;
    held.release.set_value();
    SoundEffectsLibrary library([&held] { return held(); });
    EXPECT_TRUE(library.waitForCatalog().track("click-a"));
    EXPECT_EQ(held.reads, 1);
}

}  // namespace sound_library_tests
}  // namespace vexelo
