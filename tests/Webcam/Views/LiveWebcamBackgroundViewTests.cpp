/*
 * Drives the live webcam background view against a short generated camera movie and checks what it
 * shows, caches, skips and reports. In most tests the fixture replaces the view's queues, clock
 * and timer: a test describes the state with configure(), takes one step with pollFrame(), then
 * runs the held work with processing.runAll(), so each stage can be checked between calls. The
 * movie is shared by the whole suite, while the player, cache, queues and clock are new for each
 * test. One test near the end uses the real threads and timer instead, and a separate one checks
 * the crop mask.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "../../Support/TestMedia.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Rendering/Views/PreviewPlayer.h"
#include "Vexelo/Webcam/Preview/TimelinePreviewCacheCoordinator.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"
#include "Vexelo/Webcam/Views/LiveWebcamBackgroundView.h"

namespace vexelo {
namespace live_webcam_background_view_tests {

namespace fs = std::filesystem;

// The widgets need an application; the offscreen platform draws without a screen.
class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // An application that already exists is kept, because Qt allows one per process.
        if (QApplication::instance()) return;
        // Must come before the constructor below, since Qt picks its platform plugin while the
        // application is being built.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and the argv pointers, so all three are static
        // and outlive this call.
        static int argc = 1;
        static char name[] = "WebcamViewsTests";
        static char* argv[] = {name, nullptr};
        // Never destroyed: tearing Qt down during static destruction is not safe.
        new QApplication(argc, argv);
    }
};
// Registered during static initialisation, so it is in place before the tests start. GoogleTest
// takes ownership of the environment, and the pointer is kept just to give the call a variable to
// initialise.
const auto* const offscreenApplication =
    ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

// Channels from 0 to 255, held in display order. The writing loop stores them reversed, as BGRA.
struct RGB {
    int r, g, b;
};

// A camera recording: a person-coloured block on a green screen, at 30 frames a second.
void writeCameraMovie(const fs::path& path, int width, int height, int frames) {
    MovieVideoTrackSettings video;
    video.width = width;
    video.height = height;
    video.averageBitRate = 4'000'000;
    video.preset = "veryfast";
    MovieFileWriter writer(path, video, {});
    writer.startWriting();
    writer.startSession(0);
    for (int i = 0; i < frames; ++i) {
        // Each frame gets a buffer of its own. It is also handed over as frame.storage, so the
        // pixels live as long as a copy of the frame does and the next iteration can't overwrite
        // them.
        auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) *
                                                                  height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The middle third, from a quarter of the way down to the bottom edge. At 320 ×
                // 240 that is x 106 to 212 and y 60 to 239, so the corners are green and the
                // horizontal centre is the person.
                const bool person =
                    x >= width / 3 && x < width * 2 / 3 && y >= height / 4 && y < height;
                const RGB c = person ? RGB{200, 150, 120} : RGB{30, 200, 50};
                std::uint8_t* p = pixels->data() + (static_cast<std::size_t>(y) * width + x) * 4;
                p[0] = static_cast<std::uint8_t>(c.b);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.r);
                p[3] = 255;
            }
        MovieVideoFrame frame;
        frame.format = MoviePixelFormat::bgra;
        frame.width = width;
        frame.height = height;
        frame.planes[0] = pixels->data();
        frame.bytesPerRow[0] = width * 4;
        // Widened to 64 bits and multiplied before dividing. A 32-bit product would overflow from
        // frame 3 on, and dividing first would build up rounding error. Frame 1 lands at
        // 33,333,333 and frame 30 at exactly 1,000,000,000.
        frame.presentationTime = static_cast<std::int64_t>(i) * 1'000'000'000 / 30;
        frame.storage = pixels;
        while (!writer.isReadyForMoreVideo()) std::this_thread::yield();
        // A refused frame stops the set-up, because the tests count on the exact number of frames.
        if (!writer.appendVideo(frame)) throw std::runtime_error("frame refused");
    }
    // Finishing reports through a callback, so the promise makes this function wait for it. The
    // wait also keeps `finished` alive while the callback refers to it, and the file is complete
    // before a player opens it.
    std::promise<MovieFinishStatus> finished;
    writer.finishWriting([&](MovieFinishStatus status) { finished.set_value(status); });
    if (!finished.get_future().get().completed) throw std::runtime_error("movie not completed");
}

// A segmentation that always fails, as a broken model would.
class FailingSegmentation : public PersonSegmentationRequest {
public:
    ImagePlane perform(const PixelBuffer&) override {
        throw PersonSegmentationError("the model is missing");
    }
};

// Work handed off the main thread waits here until the test runs it.
struct HeldJobs {
    std::deque<std::function<void()>> jobs;
    // The returned function holds a pointer to this object, so the object must stay where it is
    // and outlive whoever was given the queue. The fixture's members do, as the views are locals
    // of the test bodies.
    std::function<void(std::function<void()>)> queue() {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAll() {
        while (!jobs.empty()) {
            // Taken off the queue before it runs, so a job may add further jobs without disturbing
            // this one. Those run in the same call, because the loop goes on until the queue is
            // empty.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
};

// Stands in for the main queue by calling straight through on the caller's stack. What a job sends
// back has therefore arrived by the time runAll() returns.
void runNow(std::function<void()> call) {
    call();
}

class LiveWebcamBackgroundViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder() = std::make_unique<testmedia::TemporaryFolder>();
        // 45 frames at 30 a second make 1.5 s of recording. Encoding is slow, so it happens once
        // for the suite, and the tests only read the file.
        writeCameraMovie(camera(), 320, 240, 45);
    }
    static void TearDownTestSuite() { folder().reset(); }
    // Empty until SetUpTestSuite() fills it and again after TearDownTestSuite(). camera()
    // dereferences it, so it may be called only between the two.
    static std::unique_ptr<testmedia::TemporaryFolder>& folder() {
        static std::unique_ptr<testmedia::TemporaryFolder> path;
        return path;
    }
    static fs::path camera() { return *folder() / "camera.mov"; }

    void SetUp() override {
        player = std::make_shared<PreviewPlayer>(runNow);
        player->replaceCurrentItem(std::make_shared<PreviewPlayerItem>(camera()));
        // Puts the player at the source time that description() reports, so player and description
        // agree when a test starts.
        seek(1.0);
    }

    void seek(double seconds) {
        // At 600 units a second one frame of the movie is 20 units, so frame times are exact: 1.1
        // s is 660.
        player->seek(MovieTime::fromSeconds(seconds, 600), MovieTime::invalid(),
                     MovieTime::invalid(), {});
    }

    // Builds a view whose outside dependencies belong to the fixture. The closures capture the
    // fixture, so the view must not outlive the test.
    std::unique_ptr<LiveWebcamBackgroundNSView> makeView(
        LiveWebcamBackgroundNSView::ProcessorFactory makeProcessor = {}) {
        LiveWebcamBackgroundNSView::Environment environment;
        environment.mainQueue = runNow;
        environment.processingQueue = processing.queue();
        environment.hostTime = [this] { return clock; };
        environment.makeProcessor = std::move(makeProcessor);
        environment.prewarmLauncher = prewarms.queue();
        environment.segmentationUnavailableReason = [this] {
            ++unavailableAsked;
            return segmentationUnavailable;
        };
        // Polling is left to the tests, which call pollFrame() themselves. The timer's interval is
        // still set and can be read.
        environment.pollsByTimer = false;
        return std::make_unique<LiveWebcamBackgroundNSView>(environment);
    }

    // The baseline that tests copy and alter. Its timeline time runs 4 s ahead of its source time,
    // so a test that moves one usually moves the other by the same amount.
    LiveWebcamBackgroundView description() {
        LiveWebcamBackgroundView d;
        d.player = player;
        d.mode = TimelineWebcamBackgroundMode::normal;
        // Makes a processed picture visibly different from the recording, which is how the drawing
        // check tells them apart.
        d.colorCorrectionSettings.brightness = 0.25;
        // The same identifier for the whole test, so configuring again with this description
        // doesn't count as a new detection request.
        d.autoDetectKeyColorRequestID = firstRequest;
        d.timelineTime = 5.0;
        d.sourceTime = 1.0;
        d.targetSize = {160, 90};  // processed at 960 × 540
        d.targetFPS = 30;
        d.cache = cache;
        d.onSampleKeyColor = [this](const TimelineRGBAColor& c) { sampled.push_back(c); };
        return d;
    }

    std::shared_ptr<PreviewPlayer> player;
    std::shared_ptr<TimelinePreviewCacheCoordinator> cache =
        std::make_shared<TimelinePreviewCacheCoordinator>(std::int64_t{1} << 30);
    HeldJobs processing;
    // No test runs these jobs, so a prewarm that has been started stays running and adds nothing
    // to the cache. Entry counts then reflect the live path and what a test stores itself.
    HeldJobs prewarms;
    // In seconds. The starting value is arbitrary, as the tests look at differences. It moves only
    // when a test changes it.
    double clock = 100;
    Uuid firstRequest = Uuid::random();
    std::vector<TimelineRGBAColor> sampled;
    // Empty means segmentation is available. The view asks for it once, at the start, so a test
    // has to set it before calling makeView().
    std::optional<std::string> segmentationUnavailable;
    int unavailableAsked = 0;
};

TEST_F(LiveWebcamBackgroundViewTest, ProcessesOneFrameAtATimeAndShowsAndCachesTheResult) {
    const auto view = makeView();
    view->configure(description());
    EXPECT_EQ(view->targetPixelSize(), (CanvasSize{960, 540}));
    EXPECT_EQ(
        view->sourceID(),
        QUrl::fromLocalFile(QString::fromStdString(camera().string())).toEncoded().toStdString());

    view->pollFrame();
    EXPECT_EQ(view->diagnostics().cacheMisses, 1);
    EXPECT_EQ(view->diagnostics().processingStarts, 1);
    ASSERT_TRUE(view->latestImage());
    // The recorded frame stands in while the first one is processed.
    EXPECT_TRUE(view->latestImage()->sharesPixelsWith(player->displayedFrame()));
    // The range is marked as rendering as soon as the job is queued, before any of it has run.
    ASSERT_EQ(cache->ranges().size(), 1u);
    EXPECT_EQ(cache->ranges()[0].status, TimelinePreviewCacheStatus::rendering);

    // A frame arriving while one is processed is dropped, never processed later.
    seek(1.1);
    view->configure([&] {
        auto d = description();
        d.sourceTime = 1.1;
        d.timelineTime = 5.1;
        return d;
    }());
    view->pollFrame();
    EXPECT_EQ(view->diagnostics().processingBusySkips, 1);
    ASSERT_EQ(processing.jobs.size(), 1u);

    // Advanced while the job is still waiting, so the time reported covers the wait as well: 0.01
    // s on the clock becomes 10 ms. The comparison has a tolerance because 100.01 has no exact
    // binary form.
    clock += 0.01;
    processing.runAll();
    EXPECT_FALSE(view->isProcessing());
    EXPECT_EQ(view->diagnostics().processingCompletions, 1);
    EXPECT_NEAR(view->diagnostics().lastProcessingMs, 10, 1e-6);
    // The view is now configured for 1.1 s, yet the result is filed under 1.0 s, the time at which
    // its processing began.
    const WebcamPreviewFrameCacheKey firstKey = view->makeCacheKey(1.0);
    EXPECT_EQ(view->lastDisplayedCacheKey(), firstKey);
    const std::optional<PixelBuffer> stored = cache->cachedImage(firstKey);
    ASSERT_TRUE(stored);
    // The cache and the view share one buffer, with no copy between them.
    EXPECT_TRUE(stored->sharesPixelsWith(*view->latestImage()));
    EXPECT_EQ(stored->width(), 960);
    EXPECT_EQ(stored->height(), 540);

    // Drawn stretched over the view: the processed picture is brighter than the recording.
    view->resize(96, 54);
    // The view is a tenth of the processed size, so (48, 40) shows the picture around (480, 400),
    // inside the person. Its red was recorded as about 200, and the added brightness has to lift
    // it by more than 30.
    const QImage drawn = view->grab().toImage();
    const QColor person = drawn.pixelColor(48, 40);
    EXPECT_GT(person.red(), 200 + 30);
    EXPECT_GT(view->diagnostics().draws, 0);

    // At the frame on screen, paused: nothing to do.
    seek(1.0);
    view->configure(description());
    const auto ticks = view->diagnostics().ticks;
    view->pollFrame();
    EXPECT_EQ(view->diagnostics().ticks, ticks);
    EXPECT_TRUE(processing.jobs.empty());
}

TEST_F(LiveWebcamBackgroundViewTest, LessThanAFrameOfChangeIsThrottledAndAHitNeedsNoWork) {
    const auto view = makeView();
    view->configure(description());
    view->pollFrame();
    processing.runAll();

    // Under one frame later in both source and timeline time: skipped.
    seek(1.02);
    // The timeline time stays at 5.0 and the source moves 0.02 s, less than the 0.033 s of one
    // frame at 30 a second.
    auto d = description();
    d.sourceTime = 1.02;
    view->configure(d);
    view->pollFrame();
    EXPECT_EQ(view->diagnostics().processingThrottleSkips, 1);
    EXPECT_TRUE(processing.jobs.empty());

    // A whole frame later it is processed; back at 1.0 s the cache answers.
    seek(1.1);
    d.sourceTime = 1.1;
    d.timelineTime = 5.1;
    view->configure(d);
    view->pollFrame();
    EXPECT_EQ(processing.jobs.size(), 1u);
    processing.runAll();
    // The picture for 1.1 s is now on screen, so going back is a jump of 0.1 s and isn't
    // throttled. The poll reaches the cache and finds the first result there.
    seek(1.0);
    view->configure(description());
    view->pollFrame();
    EXPECT_EQ(view->diagnostics().cacheHits, 1);
    EXPECT_EQ(view->lastDisplayedCacheKey(), view->makeCacheKey(1.0));
    EXPECT_TRUE(processing.jobs.empty());
}

TEST_F(LiveWebcamBackgroundViewTest, AFrameTheProcessorCouldNotProcessIsShownButNotCached) {
    const auto view = makeView([] {
        return std::make_shared<WebcamSegmentationProcessor>(
            WebcamSegmentationQuality::preview, std::make_unique<FailingSegmentation>());
    });
    auto d = description();
    d.mode = TimelineWebcamBackgroundMode::removed;
    d.colorCorrectionSettings = {};
    view->configure(d);
    view->pollFrame();
    processing.runAll();
    // The failure doesn't escape the job. It counts as completed, which leaves the view free to
    // start another.
    EXPECT_EQ(view->diagnostics().processingCompletions, 1);
    ASSERT_TRUE(view->latestImage());
    EXPECT_EQ(view->latestImage()->width(), 960);  // the framed recording
    // Without a key the picture isn't taken for the finished result at 1.0 s, and no failed result
    // can be served from the cache later.
    EXPECT_FALSE(view->lastDisplayedCacheKey());
    EXPECT_FALSE(cache->containsEntry(view->makeCacheKey(1.0)));
    EXPECT_TRUE(cache->ranges().empty());  // the rendering mark is gone too
}

TEST_F(LiveWebcamBackgroundViewTest, WithoutAFaceDetectorTheViewSaysWhyTheBackgroundStays) {
    segmentationUnavailable = "No face detector here.";
    const auto view = makeView();
    view->resize(320, 180);
    struct Row {
        const char* name;
        TimelineWebcamBackgroundMode mode;
        TimelineWebcamMatteMethod method;
        bool told;
    };
    using Mode = TimelineWebcamBackgroundMode;
    using Method = TimelineWebcamMatteMethod;
    // A row without a message follows the ones that have it, so the test also shows that the text
    // and strip go away again on the same view.
    const Row rows[] = {
        {"the camera as recorded", Mode::normal, Method::personSegmentation, false},
        {"removed around the person", Mode::removed, Method::personSegmentation, true},
        {"blurred around the person", Mode::blurred, Method::personSegmentation, true},
        {"a green screen needs no face", Mode::removed, Method::greenScreen, false},
    };
    for (const Row& row : rows) {
        auto d = description();
        d.mode = row.mode;
        d.matteMethod = row.method;
        view->configure(d);
        EXPECT_EQ(view->statusText(), row.told ? segmentationUnavailable : std::nullopt)
            << row.name;
        // Told on the view itself: a dark strip along its bottom.
        const QImage shown = view->grab().toImage();
        // The point is in the middle, 10 pixels above the bottom edge. No frame has been polled,
        // so the view is transparent there unless the strip is drawn.
        EXPECT_EQ(qAlpha(shown.pixel(160, 170)) > 0, row.told) << row.name;
    }
    EXPECT_EQ(unavailableAsked, 1) << "checked once, at the start";
}

TEST_F(LiveWebcamBackgroundViewTest, PollsAtTheFrameRateButAtMost60TimesASecond) {
    struct Case {
        double fps;
        double frameDuration;
        int intervalMs;
    };
    // The rate has a floor of 1 a second, so 0 and 0.5 both give 1000 ms. The upper limit affects
    // only the timer: at 120 a second the frame duration stays 1/120 s, while the interval is 1000
    // / 60, rounded to 17 ms.
    const std::vector<Case> cases = {
        {30, 1.0 / 30, 33}, {0, 1, 1000}, {0.5, 1, 1000}, {120, 1.0 / 120, 17}, {60, 1.0 / 60, 17},
    };
    for (const Case& c : cases) {
        const auto view = makeView();
        auto d = description();
        d.targetFPS = c.fps;
        view->configure(d);
        EXPECT_DOUBLE_EQ(view->frameDuration(), c.frameDuration) << c.fps;
        EXPECT_EQ(view->pollTimer().interval(), c.intervalMs) << c.fps;
    }
    const auto view = makeView();
    // Small targets are scaled up and large ones down, keeping their shape: 400 × 300 grows by 1.8
    // to 720 × 540, and 2000 × 1000 shrinks by 0.72 to 1440 × 720.
    const std::vector<std::pair<CanvasSize, CanvasSize>> sizes = {
        {{960, 540}, {960, 540}}, {{400, 300}, {720, 540}}, {{2000, 1000}, {1440, 720}}};
    for (const auto& [points, pixels] : sizes) {
        auto d = description();
        d.targetSize = points;
        view->configure(d);
        EXPECT_EQ(view->targetPixelSize(), pixels) << points.width;
    }
}

TEST_F(LiveWebcamBackgroundViewTest,
       ChangedSettingsOrSourceInvalidateTheCacheAndRestartThePrewarm) {
    const auto view = makeView();
    view->configure(description());
    EXPECT_TRUE(view->prewarmer().isRunning());
    view->pollFrame();
    processing.runAll();
    ASSERT_EQ(cache->entryCount(), 1u);

    // The same settings again change nothing.
    view->configure(description());
    EXPECT_EQ(cache->entryCount(), 1u);
    ASSERT_TRUE(view->latestImage());

    using Change = std::function<void(LiveWebcamBackgroundView&)>;
    // Each entry alters a single setting of a fresh baseline, so a failure names the setting that
    // was missed.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"colour", [](auto& d) { d.colorCorrectionSettings.contrast = 1.2; }},
        {"mode", [](auto& d) { d.mode = TimelineWebcamBackgroundMode::blurred; }},
        {"matte", [](auto& d) { d.matteMethod = TimelineWebcamMatteMethod::greenScreen; }},
        {"key alpha", [](auto& d) { d.greenScreenSettings.keyColor.a = 0.5; }},
    };
    for (const auto& [name, change] : changes) {
        // Stored under the settings in force now, so there is an entry for the change to remove.
        cache->store(PixelBuffer(4, 4), view->makeCacheKey(2.0), 6, 1.0 / 30);
        auto d = description();
        change(d);
        view->configure(d);
        EXPECT_EQ(cache->entryCount(), 0u) << name;
        EXPECT_FALSE(view->latestImage()) << name;
        EXPECT_TRUE(view->prewarmer().isRunning()) << name;  // a fresh span
        view->configure(description());                      // back again
        // Going back to the baseline is a change too and clears the picture. Processing a frame
        // here gives the next round a picture to lose, without which its check on latestImage()
        // would prove nothing.
        view->pollFrame();
        processing.runAll();
    }

    // The same file as a new item keeps the cache; no item at all drops it.
    cache->store(PixelBuffer(4, 4), view->makeCacheKey(2.0), 6, 1.0 / 30);
    // The source is identified by its file, not by the item object. There is no configure() call
    // here: the poll itself notices that the player's item has changed.
    player->replaceCurrentItem(std::make_shared<PreviewPlayerItem>(camera()));
    view->pollFrame();
    EXPECT_TRUE(cache->containsEntry(view->makeCacheKey(2.0)));
    player->replaceCurrentItem(nullptr);
    view->pollFrame();
    EXPECT_EQ(view->sourceID(), "webcam-none");
    EXPECT_EQ(cache->entryCount(), 0u);
}

TEST_F(LiveWebcamBackgroundViewTest, EyedropperAndDetectionReportTheKeyColour) {
    const auto view = makeView();
    // The same size as the recording, so a point in the view is the same point in the picture.
    view->resize(320, 240);
    auto d = description();
    d.isSamplingKeyColor = true;
    view->configure(d);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);

    // While sampling the recording is shown as it is, and nothing is processed.
    view->pollFrame();
    ASSERT_TRUE(view->latestSourceImage());
    EXPECT_TRUE(view->latestImage()->sharesPixelsWith(player->displayedFrame()));
    EXPECT_TRUE(processing.jobs.empty());

    // The bottom-right corner reads the picture's last pixel: green screen.
    const PixelBuffer& frame = player->displayedFrame();
    const std::uint8_t* last = frame.row(frame.height() - 1) + (frame.width() - 1) * 4;
    // (320, 240) lies one past the last pixel, (319, 239), in both directions, so the position has
    // to be clamped to the picture before it is read.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(320, 240), QPointF(320, 240),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &click);
    ASSERT_EQ(sampled.size(), 1u);
    // The bytes are BGRA, so index 1 is green and index 2 is red. The sample must match the
    // decoded pixel exactly, while the painted colour is compared with a tolerance because
    // encoding is lossy.
    EXPECT_DOUBLE_EQ(sampled[0].g, last[1] / 255.0);
    EXPECT_DOUBLE_EQ(sampled[0].r, last[2] / 255.0);
    EXPECT_NEAR(sampled[0].g, 200 / 255.0, 0.05);
    EXPECT_EQ(sampled[0].a, 1);

    // Not sampling: the click is passed on.
    d.isSamplingKeyColor = false;
    view->configure(d);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    QApplication::sendEvent(view.get(), &click);
    EXPECT_EQ(sampled.size(), 1u);

    // The first request identifier only sets the baseline; the same one asks nothing; a new
    // one detects once.
    view->configure(d);
    EXPECT_EQ(sampled.size(), 1u);
    // Detection runs inside configure() and reports through the same callback as the eyedropper,
    // so its result is the second entry in `sampled`.
    d.autoDetectKeyColorRequestID = Uuid::random();
    view->configure(d);
    ASSERT_EQ(sampled.size(), 2u);
    EXPECT_NEAR(sampled[1].r, 30 / 255.0, 0.05);
    EXPECT_NEAR(sampled[1].g, 200 / 255.0, 0.05);
    EXPECT_NEAR(sampled[1].b, 50 / 255.0, 0.05);
    view->configure(d);
    EXPECT_EQ(sampled.size(), 2u);
}

TEST_F(LiveWebcamBackgroundViewTest, KeysOutTheGreenScreenOfTheLivePicture) {
    const auto view = makeView();
    auto d = description();
    d.mode = TimelineWebcamBackgroundMode::removed;
    d.matteMethod = TimelineWebcamMatteMethod::greenScreen;
    // The green that writeCameraMovie() paints, as fractions of 255.
    d.greenScreenSettings.keyColor = {30 / 255.0, 200 / 255.0, 50 / 255.0, 1};
    d.colorCorrectionSettings = {};
    view->configure(d);
    view->pollFrame();
    processing.runAll();
    ASSERT_TRUE(view->lastDisplayedCacheKey());
    const PixelBuffer& picture = *view->latestImage();
    // Takes fractions of the picture's size and reads the alpha byte, the fourth of each pixel. At
    // 960 × 540, (0.5, 0.6) is the pixel (480, 324).
    const auto alphaAt = [&](double fx, double fy) {
        return picture.row(static_cast<int>(
            fy * picture.height()))[static_cast<int>(fx * picture.width()) * 4 + 3];
    };
    EXPECT_LT(alphaAt(0.1, 0.1), 20);   // green screen gone
    EXPECT_GT(alphaAt(0.5, 0.6), 235);  // the person kept
}

// The real queues: processing on the thread pool, prewarming on a thread of its own, both
// coming back through the event loop, and the timer polling by itself.
TEST_F(LiveWebcamBackgroundViewTest, WorksOnItsOwnThreadsAndTimer) {
    // Built without the fixture's environment, so the held queues and the fixed clock play no
    // part. The player and the cache still come from the fixture, through description().
    LiveWebcamBackgroundNSView view;
    std::optional<WebcamPreviewPrewarmSummary> summary;
    // Set before configure(), which starts the prewarm, so the summary can't arrive unheard.
    view.prewarmer().setCompletion([&](const WebcamPreviewPrewarmSummary& s) { summary = s; });
    view.configure(description());
    EXPECT_TRUE(view.pollTimer().isActive());
    // Each turn waits for the next event; the poll timer brings one every frame.
    for (int turn = 0; turn < 4000 && !(summary && view.lastDisplayedCacheKey()); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->readerFailed);
    // 1.0 s … 3.0 s of a 1.5 s recording: its last 15 frames, then its last frame again; the
    // frame at 1.0 s may have come from the live view first.
    EXPECT_GE(summary->generated, 14);
    // Two seconds at 30 a second are 60 requests. Frames 30 to 44 are the 15 distinct ones, and
    // the 45 requests past the end find the last frame already cached. If the live view stored the
    // first frame, the split is 14 and 46.
    EXPECT_EQ(summary->generated + summary->alreadyCached, 60);
    EXPECT_EQ(summary->failed, 0);
    EXPECT_EQ(cache->entryCount(), 15u);
    ASSERT_TRUE(view.lastDisplayedCacheKey());
    EXPECT_TRUE(cache->containsEntry(view.makeCacheKey(1.0)));
    for (const auto& range : cache->ranges())
        EXPECT_EQ(range.status, TimelinePreviewCacheStatus::cached) << range.id;
}

TEST(WebcamCropPreviewModifierTest, MasksThePictureToItsCrop) {
    QWidget picture;
    picture.resize(200, 100);
    // The values act as insets from the left, top, right and bottom. The height is 100 - 10 - 20 =
    // 70. The left and right insets meet at x = 100 and would leave no width, but the mask keeps
    // 20 pixels centred there.
    WebcamCropPreviewModifier{{0.5, 0.1, 0.5, 0.2}}.apply(picture);
    EXPECT_EQ(picture.mask().boundingRect(), QRect(90, 10, 20, 70));
}

}  // namespace live_webcam_background_view_tests
}  // namespace vexelo
