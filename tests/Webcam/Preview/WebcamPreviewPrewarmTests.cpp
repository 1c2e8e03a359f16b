/*
 * Runs WebcamPreviewPrewarmer over a short generated movie and checks which source span it picks,
 * what it puts into the preview cache and what a cancelled or failed run leaves behind. The
 * callables handed to the prewarmer let a test decide when its work happens: runNow calls on the
 * spot, HeldRuns keeps a run until asked. The fixture builds inputs for which a run starts, and a
 * test changes what it is about. Results come back through the completion callback and through the
 * cache that the inputs carry.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "../../Rendering/Frames/TestMovieWriter.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Webcam/Preview/PreviewWebcamPixels.h"
#include "Vexelo/Webcam/Preview/TimelinePreviewCacheCoordinator.h"
#include "Vexelo/Webcam/Preview/WebcamPreviewPrewarm.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {
namespace webcam_preview_prewarm_tests {

// A segmentation that always fails, as a broken model would.
class FailingSegmentation : public PersonSegmentationRequest {
public:
    ImagePlane perform(const PixelBuffer&) override {
        // The text says nothing of a cancellation, so the processor treats this as a real failure
        // and gives the input frame back instead of no result.
        throw PersonSegmentationError("the model is missing");
    }
};

// Runs handed to the launcher wait here until the test runs them.
struct HeldRuns {
    std::deque<std::function<void()>> runs;
    WebcamPreviewPrewarmer::TaskLauncher launcher() {
        // The launcher keeps a pointer to this object, so a HeldRuns has to outlive the prewarmer
        // it serves. Declared first in a test, it is destroyed last.
        return [this](std::function<void()> run) { runs.push_back(std::move(run)); };
    }
    void runNext() {
        // Taken off the queue before it is called, so a run that launches another finds the queue
        // in order. There must be a run waiting: front() of an empty deque is undefined.
        auto run = std::move(runs.front());
        runs.pop_front();
        run();
    }
};

void runNow(std::function<void()> call) {
    call();
}

class WebcamPreviewPrewarmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A process-wide FFmpeg setting: warnings and chattier messages are no longer printed.
        av_log_set_level(AV_LOG_ERROR);
        folder() = std::make_unique<testmedia::TemporaryFolder>();
        // 3 s at 30 fps, 64 × 48 (4:3).
        test_movies::writeMovie(camera(),
                                {64, 48, 90, 30, std::nullopt, test_movies::indexPainter});
    }
    static void TearDownTestSuite() { folder().reset(); }
    // One pointer for the whole suite. It is null before SetUpTestSuite and after
    // TearDownTestSuite, and camera() dereferences it, so the folder has to be made before the
    // movie is written.
    static std::unique_ptr<testmedia::TemporaryFolder>& folder() {
        static std::unique_ptr<testmedia::TemporaryFolder> path;
        return path;
    }
    static std::filesystem::path camera() { return *folder() / "camera.mov"; }

    WebcamPreviewPrewarmInputs inputs(double sourceTime) const {
        WebcamPreviewPrewarmInputs in;
        in.keyInputs.sourceID = "file://" + camera().string();
        in.keyInputs.mode = TimelineWebcamBackgroundMode::normal;
        // Normal mode with neutral colours has nothing to render; the brightness gives the run its
        // work.
        in.keyInputs.colorCorrectionSettings.brightness = 0.2;
        // A 16:9 target for a 4:3 movie, so the framing has to crop and cannot be a plain resize.
        in.keyInputs.targetPixelWidth = 96;
        in.keyInputs.targetPixelHeight = 54;
        in.keyInputs.frameDuration = 1.0 / 30;
        in.expectedSourceTime = sourceTime;
        in.timelineTime = 10;
        in.cameraFile = camera();
        in.cache = cache;
        return in;
    }

    // GoogleTest builds a new fixture object for each test, so entries, ranges and miss counts
    // start from nothing.
    std::shared_ptr<TimelinePreviewCacheCoordinator> cache =
        std::make_shared<TimelinePreviewCacheCoordinator>(std::int64_t{1} << 30);
};

TEST_F(WebcamPreviewPrewarmTest, SpansStartAtTheHalfSecondAndMoveOnlyWhenThePlayheadLeavesThem) {
    HeldRuns held;
    WebcamPreviewPrewarmer prewarmer(runNow, held.launcher());
    // 3.7 s goes down to the half second before it, 3.5 s, and 60 frames of 1/30 s end the span at
    // 5.5 s.
    EXPECT_TRUE(prewarmer.schedulePrewarmIfNeeded(inputs(3.7)));
    ASSERT_TRUE(prewarmer.prewarmSourceRange());
    EXPECT_DOUBLE_EQ(prewarmer.prewarmSourceRange()->lower, 3.5);
    EXPECT_NEAR(prewarmer.prewarmSourceRange()->upper, 5.5, 1e-9);  // 60 frames
    EXPECT_EQ(prewarmer.activePrewarmSourceRange(), prewarmer.prewarmSourceRange());

    // 4.0 lies inside 3.5 … 5.5 and 5.7 is only 0.2 s past the end, so the span stays; 6.0 is 0.5
    // s past it and starts a new one.
    EXPECT_FALSE(prewarmer.schedulePrewarmIfNeeded(inputs(4.0)));
    EXPECT_FALSE(prewarmer.schedulePrewarmIfNeeded(inputs(5.7)));  // within 0.25 s
    EXPECT_TRUE(prewarmer.schedulePrewarmIfNeeded(inputs(6.0)));
    EXPECT_DOUBLE_EQ(prewarmer.prewarmSourceRange()->lower, 6.0);
    EXPECT_NEAR(prewarmer.prewarmSourceRange()->upper, 8.0, 1e-9);

    // The first run was cancelled: it ends at once without touching the cache.
    int completions = 0;
    prewarmer.setCompletion([&](const WebcamPreviewPrewarmSummary&) { ++completions; });
    // One run for each accepted call, 3.7 and 6.0. The assertion also keeps runNext() away from an
    // empty queue.
    ASSERT_EQ(held.runs.size(), 2u);
    held.runNext();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(cache->ranges().empty());

    prewarmer.reset();
    EXPECT_FALSE(prewarmer.prewarmSourceRange());
    EXPECT_FALSE(prewarmer.isRunning());
    EXPECT_TRUE(prewarmer.schedulePrewarmIfNeeded(inputs(4.0)));
}

TEST_F(WebcamPreviewPrewarmTest, NothingStartsWithoutWorkSourceTimeFileOrCache) {
    const std::vector<std::pair<const char*, std::function<void(WebcamPreviewPrewarmInputs&)>>>
        cases = {
            {"normal and neutral",
             [](auto& in) { in.keyInputs.colorCorrectionSettings.brightness = 0; }},
            {"no source time", [](auto& in) { in.expectedSourceTime.reset(); }},
            {"source time not finite", [](auto& in) { in.expectedSourceTime = NAN; }},
            {"not a file", [](auto& in) { in.cameraFile.reset(); }},
            {"no cache", [](auto& in) { in.cache.reset(); }},
        };
    // Each case spoils one thing in inputs that would otherwise start a run. The prewarmer is new
    // each time, so a refusal cannot come from a span left by the case before.
    for (const auto& [name, change] : cases) {
        HeldRuns held;
        WebcamPreviewPrewarmer prewarmer(runNow, held.launcher());
        WebcamPreviewPrewarmInputs in = inputs(1.0);
        change(in);
        EXPECT_FALSE(prewarmer.schedulePrewarmIfNeeded(in)) << name;
        EXPECT_TRUE(held.runs.empty()) << name;
    }
}

TEST_F(WebcamPreviewPrewarmTest, FillsTheCacheWithTheLiveFramingAtTimesFollowingTheClipSpeed) {
    // With runNow in both places the whole run happens inside schedulePrewarmIfNeeded(), so the
    // summary is there when that call returns.
    WebcamPreviewPrewarmer prewarmer(runNow, runNow);
    std::optional<WebcamPreviewPrewarmSummary> summary;
    prewarmer.setCompletion([&](const WebcamPreviewPrewarmSummary& s) { summary = s; });
    WebcamPreviewPrewarmInputs in = inputs(1.2);
    in.sourceSpeed = 2;  // the clip plays at double speed
    ASSERT_TRUE(prewarmer.schedulePrewarmIfNeeded(in));
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->readerFailed);
    EXPECT_FALSE(prewarmer.isRunning());
    // 1.0 s … 3.0 s of a 3 s movie: the requests past its end land on its last frame.
    EXPECT_EQ(summary->generated, 60);
    // The three counters together account for each of the span's 60 frames once.
    EXPECT_EQ(summary->alreadyCached + summary->generated + summary->failed, 60);
    EXPECT_EQ(summary->failed, 0);
    EXPECT_EQ(cache->entryCount(), 60u);

    // Source 1.0 s sits at timeline 10 − 0.2 / 2; source 2.967 s a further 1.967 / 2 on.
    ASSERT_EQ(cache->ranges().size(), 1u);
    // At double speed the frames lie 1/60 s apart on the timeline, and the range reaches 1/60 s
    // past the first and the last: 9.9 − 0.017 = 9.883 to 9.9 + 0.983 + 0.017 = 10.9. The marks in
    // between have joined into one range.
    EXPECT_NEAR(cache->ranges()[0].start, 9.9 - 1.0 / 60, 1e-6);
    EXPECT_NEAR(cache->ranges()[0].end, 9.9 + (89.0 / 30 - 1) / 2 + 1.0 / 60, 1e-6);

    // The frame at 1.5 s is found under the live view's key, framed as the live view frames it:
    // the 4:3 picture filled into 16:9 and processed.
    const std::optional<PixelBuffer> image =
        cache->cachedImage(makeWebcamPreviewFrameCacheKey(in.keyInputs, 1.5));
    ASSERT_TRUE(image);
    // Every stored frame keeps pixels of its own.
    EXPECT_FALSE(image->sharesPixelsWith(
        *cache->cachedImage(makeWebcamPreviewFrameCacheKey(in.keyInputs, 1.0))));
    EXPECT_EQ(image->width(), 96);
    EXPECT_EQ(image->height(), 54);
    // The same frame at the movie's own size and without colour correction, as the picture to
    // compare with.
    AssetFrameProvider reader(camera(), 30, MovieTime::fromSeconds(1.5, 600), false, {64, 48});
    const std::optional<PixelBuffer> live =
        scaledPixelBuffer(*reader.frame(MovieTime::fromSeconds(1.5, 600)).buffer, {96, 54});
    ASSERT_TRUE(live);
    // Compares green, the second byte of a pixel. More than 4665 of the 5184 pixels must be
    // brighter; not all, since a channel already at 255 cannot rise.
    int brighter = 0;
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 96; ++x) brighter += image->row(y)[x * 4 + 1] > live->row(y)[x * 4 + 1];
    EXPECT_GT(brighter, 96 * 54 * 9 / 10);
}

TEST_F(WebcamPreviewPrewarmTest, FramesTheProcessorGaveBackUnprocessedAreNotCached) {
    WebcamPreviewPrewarmer prewarmer(runNow, runNow, [] {
        return std::make_unique<WebcamSegmentationProcessor>(
            WebcamSegmentationQuality::preview, std::make_unique<FailingSegmentation>());
    });
    std::optional<WebcamPreviewPrewarmSummary> summary;
    prewarmer.setCompletion([&](const WebcamPreviewPrewarmSummary& s) { summary = s; });
    WebcamPreviewPrewarmInputs in = inputs(0.2);
    // Removing the background needs a matte, so the frames reach the failing segmentation; normal
    // mode would not ask for one.
    in.keyInputs.mode = TimelineWebcamBackgroundMode::removed;
    ASSERT_TRUE(prewarmer.schedulePrewarmIfNeeded(in));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->generated, 0);
    // One failure does not end the run: all 60 frames from 0 s to 2 s are tried and counted as
    // failed.
    EXPECT_EQ(summary->failed, 60);
    EXPECT_EQ(cache->entryCount(), 0u);
    EXPECT_TRUE(cache->ranges().empty());  // no rendering mark is left behind
}

// A segmentation during which the main thread cancels the run.
class CancellingSegmentation : public PersonSegmentationRequest {
public:
    explicit CancellingSegmentation(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    ImagePlane perform(const PixelBuffer& frame) override {
        // Cancels while the frame is still in work, then returns a usable matte of ones, so only
        // the cancellation can keep the result out of the cache.
        m_cancel();
        return ImagePlane(frame.width(), frame.height(), 1);
    }

private:
    std::function<void()> m_cancel;
};

TEST_F(WebcamPreviewPrewarmTest, ARunCancelledWhileProcessingLeavesNoMarkAndStoresNothing) {
    // The factory refers to a prewarmer that is not built yet, hence a pointer captured by
    // reference. It has to be set before scheduling, because the run, and the reset() within it,
    // happen inside that call.
    WebcamPreviewPrewarmer* self = nullptr;
    WebcamPreviewPrewarmer prewarmer(runNow, runNow, [&self] {
        return std::make_unique<WebcamSegmentationProcessor>(
            WebcamSegmentationQuality::preview,
            std::make_unique<CancellingSegmentation>([&self] { self->reset(); }));
    });
    self = &prewarmer;
    bool completed = false;
    prewarmer.setCompletion([&](const WebcamPreviewPrewarmSummary&) { completed = true; });
    WebcamPreviewPrewarmInputs in = inputs(0.2);
    in.keyInputs.mode = TimelineWebcamBackgroundMode::blurred;
    ASSERT_TRUE(prewarmer.schedulePrewarmIfNeeded(in));
    EXPECT_FALSE(completed);
    EXPECT_EQ(cache->entryCount(), 0u);
    EXPECT_TRUE(cache->ranges().empty());
    EXPECT_EQ(cache->missCount(), 1);  // one frame was marked, and its mark cleared
}

TEST_F(WebcamPreviewPrewarmTest, AnUnreadableCameraFileEndsTheRun) {
    const std::filesystem::path broken = *folder() / "broken.mov";
    testmedia::writeBytes(broken, "not a movie");
    WebcamPreviewPrewarmer prewarmer(runNow, runNow);
    std::optional<WebcamPreviewPrewarmSummary> summary;
    prewarmer.setCompletion([&](const WebcamPreviewPrewarmSummary& s) { summary = s; });
    WebcamPreviewPrewarmInputs in = inputs(0);
    in.cameraFile = broken;
    // True means only that a run was started; that the file holds no movie shows up in the
    // summary, which is still delivered.
    ASSERT_TRUE(prewarmer.schedulePrewarmIfNeeded(in));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->readerFailed);
    EXPECT_EQ(cache->entryCount(), 0u);
}

}  // namespace webcam_preview_prewarm_tests
}  // namespace vexelo
