#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"

namespace vexelo {
namespace catalog_library_tests {

// Each library with a catalogue of one entry and how to find it.
struct SoundEffects {
    using Library = SoundEffectsLibrary;
    using Catalog = SoundEffectsCatalog;
    static Catalog oneEntry() {
        Catalog catalog;
        SoundEffectTrack track;
        track.id = "click-a";
        track.category = SoundEffectCategory::click;
        catalog.sounds.push_back(track);
        catalog.soundsByID.emplace(track.id, track);
        return catalog;
    }
    static bool holdsTheEntry(const Catalog& catalog) {
        return catalog.track("click-a").has_value();
    }
};

struct BackgroundMusic {
    using Library = TimelineBackgroundMusicLibrary;
    using Catalog = TimelineBackgroundMusicCatalog;
    static Catalog oneEntry() {
        Catalog catalog;
        TimelineBackgroundMusicTrack track;
        track.id = "lofi-1";
        catalog.allTracks.push_back(track);
        catalog.tracksByID.emplace(track.id, track);
        return catalog;
    }
    static bool holdsTheEntry(const Catalog& catalog) {
        return catalog.track(std::string("lofi-1")) != nullptr;
    }
};

// A read the test lets finish: it waits for `release` (at most a while, so that a library that
// reads on its caller's thread fails the test instead of hanging it).
template <class Kind>
struct HeldRead {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> reads = 0;
    std::thread::id readOn;

    typename Kind::Catalog operator()() {
        ++reads;
        readOn = std::this_thread::get_id();
        released.wait_for(std::chrono::seconds(10));
        return Kind::oneEntry();
    }
};

template <class Kind>
class CatalogLibraryTest : public testing::Test {};
using Kinds = testing::Types<SoundEffects, BackgroundMusic>;
TYPED_TEST_SUITE(CatalogLibraryTest, Kinds);

TYPED_TEST(CatalogLibraryTest, ReadsOnceOnItsOwnThreadAndTellsEveryoneWaiting) {
    HeldRead<TypeParam> held;
    typename TypeParam::Library library([&held] { return held(); });
    // A read on this thread would have ended (given up waiting) and answered.
    EXPECT_FALSE(library.catalog());
    EXPECT_FALSE(library.catalog());

    std::promise<std::thread::id> first, second;
    library.whenLoaded([&] { first.set_value(std::this_thread::get_id()); });
    library.whenLoaded([&] { second.set_value(std::this_thread::get_id()); });
    EXPECT_FALSE(library.catalog());
    held.release.set_value();

    const auto& catalog = library.waitForCatalog();
    EXPECT_TRUE(TypeParam::holdsTheEntry(catalog));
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

TYPED_TEST(CatalogLibraryTest, WaitingStartsTheReadAndAnUnusedLibraryReadsNothing) {
    {
        HeldRead<TypeParam> held;
        typename TypeParam::Library unused([&held] { return held(); });
        EXPECT_EQ(held.reads, 0);
    }
    HeldRead<TypeParam> held;
    held.release.set_value();
    typename TypeParam::Library library([&held] { return held(); });
    EXPECT_TRUE(TypeParam::holdsTheEntry(library.waitForCatalog()));
    EXPECT_EQ(held.reads, 1);
}

}  // namespace catalog_library_tests
}  // namespace vexelo
