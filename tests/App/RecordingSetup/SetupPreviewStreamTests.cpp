// The setup preview's stream settings, and which of several overlapping starts takes effect.

#include <gtest/gtest.h>

#include <future>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingSetup/SetupPreviewStream.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"

namespace vexelo {
namespace setuppreviewstreamtests {

// Each row gives a source's content size, its scale and its listed frame, with the stream size
// expected from them.
TEST(SetupPreviewStreamSettings, OutputSizeIsTheSourceCappedAt1280WideNeverEnlarged) {
    struct Row {
        const char* name;
        double contentWidth, contentHeight, scale;
        CaptureSourceRect frame;
        SetupPreviewOutputSize size;
    };
    // The first row is 2880 x 1800 in pixels, which at 1280 wide gives 800 rows. In the fourth the
    // larger listed frame decides: 1000 x 1280 / 1600 = 800. The fifth gives 720.29, cut to 720.
    // An empty source still gets 1 x 1, so neither side is ever zero.
    const Row rows[] = {
        {"retina display", 1440, 900, 2, {0, 0, 1440, 900}, {1280, 800}},
        {"1080p display", 1920, 1080, 1, {0, 0, 1920, 1080}, {1280, 720}},
        {"small window kept", 1000, 600, 1, {10, 10, 1000, 600}, {1000, 600}},
        {"listed frame larger than the content", 800, 500, 1, {0, 0, 1600, 1000}, {1280, 800}},
        {"odd size truncates", 1921, 1081, 1, {0, 0, 1921, 1081}, {1280, 720}},
        {"nothing at all", 0, 0, 1, {0, 0, 0, 0}, {1, 1}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(setupPreviewOutputSize(row.contentWidth, row.contentHeight, row.scale, row.frame),
                  row.size)
            << row.name;
}

// An interval is `value` / `timescale` seconds, so a timescale of 15 with a value of 1 means at
// most 15 frames a second.
TEST(SetupPreviewStreamSettings, RateFollowsTheModeInForceAndTheStreamIsBGRA) {
    EXPECT_EQ(setupPreviewFrameInterval(PerformanceMode::highQuality).timescale, 60);
    EXPECT_EQ(setupPreviewFrameInterval(PerformanceMode::balanced).timescale, 30);
    EXPECT_EQ(setupPreviewFrameInterval(PerformanceMode::lowPower).timescale, 15);
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::display(1);
    filter.display = ShareableDisplay{1, {0, 0, 2560, 1440}};
    // The `false` is the cursor setting checked below. Half of 2560 x 1440 gives the expected 1280
    // x 720.
    const CaptureStreamConfiguration c = setupPreviewStreamConfiguration(
        filter, {0, 0, 2560, 1440}, false, PerformanceMode::lowPower);
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_EQ(c.pixelFormat, CapturePixelFormat::bgra);
    EXPECT_EQ(c.queueDepth, 5);
    EXPECT_FALSE(c.showsCursor);
    EXPECT_EQ(c.minimumFrameInterval.value, 1);
    EXPECT_EQ(c.minimumFrameInterval.timescale, 15);
}

// Two starts overlap, and the one made first finishes last. Only the start whose source is still
// selected may store a rectangle.
TEST(SetupPreviewStreamStarts, ALaterSelectionWinsAndAMissingFilterClearsTheRectangle) {
    test::RecordingWindowFixture fixture;
    auto engine = std::move(fixture.environment().captureEngine);
    const CaptureSourceItem first{CaptureSourceType::display(1), "One", {0, 0, 1280, 800}};
    const CaptureSourceItem second{CaptureSourceType::display(2), "Two", {1280, 0, 800, 600}};
    std::optional<CaptureSourceItem> selected = first;
    // Keeps every call, empty values included, so a rectangle that was cleared can be told from
    // one that was never touched.
    std::vector<std::optional<CaptureSourceRect>> stored;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    SetupPreviewStream::Hooks hooks;
    // Reads the variable at each call, so a start that asks again after its lookup sees the new
    // selection.
    hooks.selectedSource = [&] { return selected; };
    hooks.storeContentRect = [&](std::optional<CaptureSourceRect> rect) { stored.push_back(rect); };
    // The wait blocks its thread until the test releases it, so the lookup has to run off the
    // test's own thread; otherwise the test could never reach the release.
    hooks.contentFilter = [released](CaptureSourceType id) -> std::optional<CaptureContentFilter> {
        if (id.number != 1) return std::nullopt;
        // The first source's lookup is slow: it ends after the selection has moved on.
        released.wait();
        CaptureContentFilter filter;
        filter.source = id;
        filter.display = ShareableDisplay{1, {0, 0, 1280, 800}};
        return filter;
    };
    hooks.showsCursor = [] { return true; };
    hooks.resolvedMode = [] { return PerformanceMode::balanced; };
    SetupPreviewStream preview(*engine, qtCaptureMainQueue(), hooks);

    preview.start(first);
    // The selection moves before the second start, while the first lookup can't yet have finished.
    selected = second;
    preview.start(second);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !stored.empty(); }));
    EXPECT_EQ(stored, (std::vector<std::optional<CaptureSourceRect>>{std::nullopt}))
        << "no filter for the selected source clears its rectangle";
    // Released only after the second start has stored its empty rectangle, which fixes the order
    // in which the two end.
    release.set_value();
    // An abandoned start gives no signal to wait for, so a fixed time is allowed for a wrong store
    // to show up.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(stored.size(), 1u) << "the earlier start ends without touching the rectangle";
    EXPECT_EQ(engine->previewStream(), nullptr);

    // A start for a source no longer selected asks for no filter at all.
    stored.clear();
    // With nothing selected, the start finds that its source doesn't match. Neither a rectangle
    // nor a clearing may be stored.
    selected.reset();
    preview.start(first);
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(engine->previewStream(), nullptr);
}

}  // namespace setuppreviewstreamtests
}  // namespace vexelo
