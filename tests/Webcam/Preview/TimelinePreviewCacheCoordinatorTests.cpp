/*
 * Tests the cache of rendered webcam preview frames and the time ranges it reports about them. A
 * frame is stored under a key made of its render settings and a frame bucket; storing, looking up,
 * marking as rendering and invalidating then change the entries, the counters, the byte total and
 * the ranges, which the tests read back. Each test builds its own coordinator, so nothing carries
 * over between them. Within a test the order of calls matters, because lookups affect eviction and
 * a new frame replaces the mark or trace left under its key.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Vexelo/Webcam/Preview/TimelinePreviewCacheCoordinator.h"

namespace vexelo {
namespace preview_cache_coordinator_tests {

// The frame duration in the key is fixed at 33 ms whatever duration a test passes to store, and
// the matte method is left at its default, which shows up in the range ids as personSegmentation.
WebcamPreviewFrameCacheKey frameKey(std::int64_t bucket, int width = 960, int height = 540) {
    WebcamPreviewFrameCacheKey key;
    key.signature.sourceID = "file:///cam.mov";
    key.signature.mode = TimelineWebcamBackgroundMode::removed;
    key.signature.width = width;
    key.signature.height = height;
    key.signature.frameDurationMillis = 33;
    key.sourceFrameBucket = bucket;
    return key;
}

// The pixels are never looked at, only their byte cost and whether two buffers share them, so they
// are left unpainted. The small default size keeps tests with hundreds of frames cheap.
PixelBuffer picture(int width = 16, int height = 16) {
    return PixelBuffer(width, height);
}

std::vector<std::string> idsOf(const std::vector<TimelinePreviewCacheRange>& ranges) {
    std::vector<std::string> ids;
    for (const auto& range : ranges) ids.push_back(range.id);
    return ids;
}

TEST(WebcamPreviewFrameCacheKeyTest, OnlyAnIdenticalKeyFindsTheFrame) {
    using Change = std::function<void(WebcamPreviewFrameCacheKey&)>;
    // One entry for each setting that has to separate two frames. Some changes are tiny, such as
    // 1e-9 in temperature, because settings are compared exactly; a tolerance would return a frame
    // rendered with other settings.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"source", [](auto& k) { k.signature.sourceID = "file:///other.mov"; }},
        {"mode", [](auto& k) { k.signature.mode = TimelineWebcamBackgroundMode::blurred; }},
        {"matte method",
         [](auto& k) { k.signature.matteMethod = TimelineWebcamMatteMethod::greenScreen; }},
        {"key colour alpha", [](auto& k) { k.signature.greenScreenSettings.keyColor.a = 0.5; }},
        {"key colour green", [](auto& k) { k.signature.greenScreenSettings.keyColor.g = 0.7; }},
        {"strength", [](auto& k) { k.signature.greenScreenSettings.strength = 0.5; }},
        {"tolerance", [](auto& k) { k.signature.greenScreenSettings.tolerance = 0.3; }},
        {"edge softness", [](auto& k) { k.signature.greenScreenSettings.edgeSoftness = 0.2; }},
        {"spill", [](auto& k) { k.signature.greenScreenSettings.spillReduction = 0.3; }},
        {"brightness", [](auto& k) { k.signature.colorCorrectionSettings.brightness = 0.01; }},
        {"contrast", [](auto& k) { k.signature.colorCorrectionSettings.contrast = 1.01; }},
        {"saturation", [](auto& k) { k.signature.colorCorrectionSettings.saturation = 0.9; }},
        {"temperature", [](auto& k) { k.signature.colorCorrectionSettings.temperature = 1e-9; }},
        {"quality", [](auto& k) { k.signature.quality = WebcamSegmentationQuality::export_; }},
        {"width", [](auto& k) { k.signature.width = 961; }},
        {"height", [](auto& k) { k.signature.height = 541; }},
        {"frame rate", [](auto& k) { k.signature.frameDurationMillis = 17; }},
        {"matte version", [](auto& k) { k.signature.matteSettingsVersion = 2; }},
        {"bucket", [](auto& k) { k.sourceFrameBucket = 129; }},
    };
    // A budget of 1 GiB, far above what these small frames cost, so eviction plays no part.
    TimelinePreviewCacheCoordinator cache(1 << 30);
    cache.store(picture(), frameKey(128), 4.0, 1.0 / 30);
    EXPECT_TRUE(cache.cachedImage(frameKey(128)).has_value());
    for (const auto& [name, change] : changes) {
        // Each change starts from a fresh copy of the stored key, so just one field differs at a
        // time.
        WebcamPreviewFrameCacheKey key = frameKey(128);
        change(key);
        EXPECT_FALSE(cache.cachedImage(key).has_value()) << name;
        EXPECT_FALSE(cache.containsEntry(key)) << name;
    }
    // The one hit is the lookup before the loop: failed lookups and containsEntry do not count.
    EXPECT_EQ(cache.hitCount(), 1);

    // −0 and +0 are one setting; NaN never finds even its own frame.
    WebcamPreviewFrameCacheKey zero = frameKey(1);
    zero.signature.colorCorrectionSettings.brightness = -0.0;
    cache.store(picture(), zero, 0, 1.0 / 30);
    EXPECT_TRUE(cache.containsEntry(frameKey(1)));
    WebcamPreviewFrameCacheKey notANumber = frameKey(2);
    // NaN is not equal to itself, so a key that holds one cannot match even an identical copy.
    notANumber.signature.greenScreenSettings.strength = std::nan("");
    cache.store(picture(), notANumber, 0, 1.0 / 30);
    EXPECT_FALSE(cache.containsEntry(notANumber));
}

TEST(WebcamPreviewFrameCacheKeyTest, KeysAreMadeFromTheViewsValues) {
    WebcamPreviewFrameCacheKeyInputs inputs;
    // Sizes are rounded to whole pixels and never fall below 1: 959.5 becomes 960 and 0.2 becomes
    // 1.
    inputs.targetPixelWidth = 959.5;
    inputs.targetPixelHeight = 0.2;
    inputs.frameDuration = 1.0 / 30;
    const WebcamPreviewFrameCacheKey key = makeWebcamPreviewFrameCacheKey(inputs, 4.26);
    EXPECT_EQ(key.signature.sourceID, "webcam-unknown");
    EXPECT_EQ(key.signature.mode, TimelineWebcamBackgroundMode::normal);
    EXPECT_EQ(key.signature.quality, WebcamSegmentationQuality::preview);
    EXPECT_EQ(key.signature.width, 960);
    EXPECT_EQ(key.signature.height, 1);
    EXPECT_EQ(key.signature.frameDurationMillis, 33);
    EXPECT_EQ(key.signature.matteSettingsVersion, 1);
    // The bucket is the time over the exact frame duration, 4.26 × 30. Dividing by the rounded 33
    // ms of the signature would give 129 instead.
    EXPECT_EQ(key.sourceFrameBucket, 128);  // 127.8 rounded
    // A time that is not a number falls into bucket 0.
    EXPECT_EQ(makeWebcamPreviewFrameCacheKey(inputs, std::nan("")).sourceFrameBucket, 0);
    inputs.frameDuration = 1.0 / 120;
    EXPECT_EQ(makeWebcamPreviewFrameCacheKey(inputs, 0).signature.frameDurationMillis, 8);
}

TEST(TimelinePreviewCacheCoordinatorTest, BudgetFollowsTheMachinesMemory) {
    constexpr std::uint64_t GiB = 1ull << 30;
    // The budgets fit a sixteenth of the memory, held between 256 MiB and 1 GiB: 8 GiB gives 512
    // MiB, 64 GiB would give 4 GiB and is capped, and an unknown size of 0 gets the minimum.
    const std::vector<std::pair<std::uint64_t, std::int64_t>> cases = {
        {0, 256ll << 20},      {4 * GiB, 256ll << 20}, {8 * GiB, 512ll << 20},
        {16 * GiB, 1ll << 30}, {64 * GiB, 1ll << 30},
    };
    for (const auto& [memory, budget] : cases)
        EXPECT_EQ(TimelinePreviewCacheCoordinator::defaultMaxByteCost(memory), budget) << memory;
    // Without an explicit budget the coordinator uses this machine's physical memory, the number
    // of pages times the page size.
    EXPECT_EQ(TimelinePreviewCacheCoordinator(std::nullopt).maxByteCost(),
              TimelinePreviewCacheCoordinator::defaultMaxByteCost(
                  static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                  static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE))));
}

TEST(TimelinePreviewCacheCoordinatorTest, CostIsBytesPerRowTimesHeightAndReplacingKeepsIt) {
    TimelinePreviewCacheCoordinator cache(1 << 30);
    const PixelBuffer first = picture(960, 540);
    cache.store(first, frameKey(1), 1.0, 1.0 / 30);
    // 960 pixels × 4 bytes × 540 rows.
    EXPECT_EQ(cache.totalByteCost(), 2'073'600);
    const PixelBuffer second = picture(960, 540);
    cache.store(second, frameKey(1), 1.0, 1.0 / 30);
    // The old frame's cost has to come off when its key is stored again; otherwise the total would
    // double here and frames would be evicted too early.
    EXPECT_EQ(cache.totalByteCost(), 2'073'600);
    EXPECT_EQ(cache.entryCount(), 1u);
    // The later buffer wins, and the cache hands out the same pixels rather than a copy.
    EXPECT_TRUE(cache.cachedImage(frameKey(1))->sharesPixelsWith(second));
}

TEST(TimelinePreviewCacheCoordinatorTest, EvictsLeastRecentlyStoredOrFoundFirst) {
    const std::int64_t frameCost = 2'073'600;
    {
        // Room for exactly three frames, so the fourth pushes out the oldest.
        TimelinePreviewCacheCoordinator cache(3 * frameCost);
        for (int bucket = 1; bucket <= 4; ++bucket)
            cache.store(picture(960, 540), frameKey(bucket), bucket, 1.0 / 30);
        EXPECT_FALSE(cache.containsEntry(frameKey(1)));
        for (int bucket = 2; bucket <= 4; ++bucket)
            EXPECT_TRUE(cache.containsEntry(frameKey(bucket)));
        EXPECT_LE(cache.totalByteCost(), cache.maxByteCost());
    }
    {
        TimelinePreviewCacheCoordinator cache(3 * frameCost);
        for (int bucket = 1; bucket <= 3; ++bucket)
            cache.store(picture(960, 540), frameKey(bucket), bucket, 1.0 / 30);
        // A lookup counts as use. It moves frame 1 behind 2 and 3 in the eviction order, so
        // storing frame 4 removes frame 2.
        ASSERT_TRUE(cache.cachedImage(frameKey(1)));
        cache.store(picture(960, 540), frameKey(4), 4, 1.0 / 30);
        EXPECT_TRUE(cache.containsEntry(frameKey(1)));
        EXPECT_FALSE(cache.containsEntry(frameKey(2)));
        EXPECT_EQ(cache.totalByteCost(), 3 * frameCost);
    }
    {
        // Bigger than the whole budget: stored, then evicted at once, leaving a trace.
        TimelinePreviewCacheCoordinator cache(frameCost - 1);
        cache.store(picture(960, 540), frameKey(128), 5.0, 1.0 / 30);
        EXPECT_EQ(cache.entryCount(), 0u);
        EXPECT_EQ(cache.totalByteCost(), 0);
        // The id of a trace is the old range's id with the reason in front. After "cached-" come
        // source, bucket, mode, matte method, pixel size and frame duration in milliseconds.
        EXPECT_EQ(idsOf(cache.ranges()),
                  std::vector<std::string>{
                      "evicted-cached-file:///cam.mov-128-removed-personSegmentation-960x540-33"});
        EXPECT_EQ(cache.ranges()[0].status, TimelinePreviewCacheStatus::invalidated);
    }
}

TEST(TimelinePreviewCacheCoordinatorTest, RenderingMarksCountOnlyNewMisses) {
    TimelinePreviewCacheCoordinator cache(1 << 30);
    cache.store(picture(), frameKey(1), 1.0, 1.0 / 30);
    // The frame is already cached, so the mark is ignored: no miss is counted and no range is
    // added.
    cache.markRendering(frameKey(1), 1.0, 1.0 / 30);
    EXPECT_EQ(cache.missCount(), 0);
    cache.markRendering(frameKey(2), 2.0, 1.0 / 30);
    // Marking the same key again while it is still rendering does not count as a second miss.
    cache.markRendering(frameKey(2), 2.0, 1.0 / 30);
    EXPECT_EQ(cache.missCount(), 1);
    ASSERT_EQ(cache.ranges().size(), 2u);
    // The rendering range comes first although its time, 2.0, is later than the cached one's 1.0:
    // ranges are ordered by status before time.
    EXPECT_EQ(cache.ranges()[0].status, TimelinePreviewCacheStatus::rendering);

    cache.clearRendering(frameKey(2));
    ASSERT_EQ(cache.ranges().size(), 1u);
    EXPECT_EQ(cache.ranges()[0].status, TimelinePreviewCacheStatus::cached);

    // Storing ends the mark: a key is never cached and rendering at once.
    cache.markRendering(frameKey(3), 3.0, 1.0 / 30);
    cache.store(picture(), frameKey(3), 3.0, 1.0 / 30);
    for (const auto& range : cache.ranges())
        EXPECT_EQ(range.status, TimelinePreviewCacheStatus::cached) << range.id;
}

TEST(TimelinePreviewCacheCoordinatorTest, RangesSpanOneFrameAroundTheirTime) {
    struct Case {
        double time;
        double frameDuration;
        double start;
        double end;
    };
    // A range is centred on its time, half a frame to each side. At time 0 it cannot begin before
    // 0, so it keeps its full length and ends at 1/30.
    const std::vector<Case> cases = {
        {2.0, 1.0 / 30, 2.0 - 1.0 / 60, 2.0 + 1.0 / 60},
        {0.0, 1.0 / 30, 0.0, 1.0 / 30},
        {2.0, 1.0 / 120, 2.0 - 1.0 / 120, 2.0 + 1.0 / 120},  // widened to 1/60 s
    };
    for (const Case& c : cases) {
        TimelinePreviewCacheCoordinator cache(1 << 30);
        cache.store(picture(), frameKey(128), c.time, c.frameDuration);
        ASSERT_EQ(cache.ranges().size(), 1u);
        EXPECT_DOUBLE_EQ(cache.ranges()[0].start, c.start) << c.time;
        EXPECT_DOUBLE_EQ(cache.ranges()[0].end, c.end) << c.time;
        // The id comes from the key, not from the time, so it is the same in all three cases.
        EXPECT_EQ(cache.ranges()[0].id,
                  "cached-file:///cam.mov-128-removed-personSegmentation-960x540-33");
    }
}

TEST(TimelinePreviewCacheCoordinatorTest, MergesNearbyRangesOfOneStatusOnly) {
    const double f = 0.033;
    {
        TimelinePreviewCacheCoordinator cache(1 << 30);
        cache.store(picture(), frameKey(1), 1.0 + f / 2, f);  // [1.0, 1.033]
        cache.store(picture(), frameKey(2), 1.1 + f / 2, f);  // [1.1, 1.133]
        // The gap between 1.033 and 1.1 is 0.067 s, small enough to merge. A merged range gets an
        // id of its own from status, track, and start and end in milliseconds.
        EXPECT_EQ(idsOf(cache.ranges()), std::vector<std::string>{"cached-webcam-1000-1133"});
        // This range starts at 1.233, and the one before it ends at 1.133.
        cache.store(picture(), frameKey(3), 1.233 + f / 2, f);  // a gap of 0.1 s
        EXPECT_EQ(cache.ranges().size(), 2u);
    }
    {
        // Overlapping ranges of different statuses stay apart, invalidated first.
        TimelinePreviewCacheCoordinator cache(1 << 30);
        cache.store(picture(), frameKey(1), 5.0, f);
        // Leaves a trace at 5.0 s. It stays because the frames that follow use other buckets, and
        // it is listed first although it is the latest in time.
        cache.invalidateAll();
        cache.store(picture(), frameKey(2), 1.0, f);
        cache.markRendering(frameKey(3), 1.01, f);
        std::vector<TimelinePreviewCacheStatus> statuses;
        for (const auto& range : cache.ranges()) statuses.push_back(range.status);
        EXPECT_EQ(statuses,
                  (std::vector<TimelinePreviewCacheStatus>{TimelinePreviewCacheStatus::invalidated,
                                                           TimelinePreviewCacheStatus::rendering,
                                                           TimelinePreviewCacheStatus::cached}));
        EXPECT_EQ(cache.ranges(TimelineTrackKind::webcam), cache.ranges());
        // The coordinator reports ranges for the webcam track, so asking for audio gives an empty
        // list.
        EXPECT_TRUE(cache.ranges(TimelineTrackKind::audio).empty());
    }
}

TEST(TimelinePreviewCacheCoordinatorTest, InvalidateAllKeepsTheLast600TracesUntilFramesReturn) {
    TimelinePreviewCacheCoordinator cache(1 << 30);
    // Frames 1 s apart, so no two ranges merge.
    for (int i = 0; i < 700; ++i) cache.store(picture(), frameKey(i), i, 1.0 / 30);
    cache.markRendering(frameKey(9999), 9999, 1.0 / 30);
    cache.invalidateAll();
    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_EQ(cache.totalByteCost(), 0);
    ASSERT_EQ(cache.ranges().size(), 600u);
    // Frames 100 to 699 are the 600 left. The earliest range starts half a frame before 100 s, at
    // about 99.98, so the limit of 99 shows that the older hundred are gone.
    for (const auto& range : cache.ranges()) {
        EXPECT_EQ(range.id.rfind("invalidated-cached-", 0), 0u) << range.id;
        EXPECT_GE(range.start, 99.0);  // rendering marks leave no trace
    }
    EXPECT_EQ(cache.ranges().front().id,
              "invalidated-cached-file:///cam.mov-100-removed-personSegmentation-960x540-33");

    cache.store(picture(), frameKey(100), 100.0, 1.0 / 30);
    // Frame 100 returns and its trace goes: 599 traces and one cached range make 600 again. The
    // oldest trace is now that of frame 101, and the cached range stands last although its time is
    // the earliest.
    EXPECT_EQ(cache.ranges().size(), 600u);
    EXPECT_EQ(cache.ranges().back().status, TimelinePreviewCacheStatus::cached);
    EXPECT_NE(cache.ranges().front().id.find("-101-"), std::string::npos);
}

TEST(TimelinePreviewCacheCoordinatorTest, ObserversHearOnlyRealChanges) {
    TimelinePreviewCacheCoordinator cache(1 << 30);
    int changes = 0;
    // The callback counts notifications, so each check below also shows that the calls before it
    // sent no extra ones.
    const Subscription subscription = cache.subscribe([&] { ++changes; });
    cache.markRendering(frameKey(1), 1.0, 1.0 / 30);
    EXPECT_EQ(changes, 1);
    // None of these three calls alters a range: the key is already marked, bucket 7 was never
    // marked, and the lookup finds nothing. Observers stay silent.
    cache.markRendering(frameKey(1), 1.0, 1.0 / 30);
    cache.clearRendering(frameKey(7));
    ASSERT_TRUE(!cache.cachedImage(frameKey(5)));
    EXPECT_EQ(changes, 1);
    // The rendering mark ends and the cached range appears in one notification, not two.
    cache.store(picture(), frameKey(1), 1.0, 1.0 / 30);
    EXPECT_EQ(changes, 2);
    // The same frame again gives the same ranges.
    cache.store(picture(), frameKey(1), 1.0, 1.0 / 30);
    EXPECT_EQ(changes, 2);
}

}  // namespace preview_cache_coordinator_tests
}  // namespace vexelo
