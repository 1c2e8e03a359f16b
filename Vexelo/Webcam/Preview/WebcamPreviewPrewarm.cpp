/*
 * Processes about two seconds of camera frames ahead of the playhead's source position on a worker
 * thread and puts them into the shared preview cache. The scheduler picks a window, cancels the
 * previous run and launches a Task; the Task reads, scales and processes each frame on the worker,
 * but hands every cache access to the main queue and waits for its result. Cancelling only sets a
 * stop flag, which the Task checks between steps. The prewarmer remembers the last window so that
 * the same stretch is not scheduled again before reset.
 */
#include "Vexelo/Webcam/Preview/WebcamPreviewPrewarm.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <stop_token>
#include <thread>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Webcam/Preview/PreviewWebcamPixels.h"
#include "Vexelo/Webcam/Preview/TimelinePreviewCacheCoordinator.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {

namespace {

// The static is built on first use, and C++ makes that safe when the worker and the main thread
// arrive together.
const Logger& prewarmLog() {
    static const Logger logger("RenderPerformance");
    return logger;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A utility-priority thread of its own for every run.
void launchDetachedUtilityThread(std::function<void()> job) {
    std::thread([job = std::move(job)] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
        job();
    }).detach();
}

// The size the camera file's picture is shown at, so that frames read here are framed as the
// player's frames are.
FrameRenderSize cameraDisplaySize(const std::filesystem::path& file) {
    const MediaFileInfo info = probeMediaFile(file);
    // The exception is caught in Task::run, which reports it as a failed reader.
    if (info.videoStreams.empty()) throw std::runtime_error("the camera file has no video");
    const MediaVideoStreamInfo& video = info.videoStreams.front();
    // An odd number of quarter turns swaps the sides: 1920x1080 turned by 90 or -90 degrees is
    // shown as 1080x1920.
    const bool sideways = std::lround(std::fabs(video.rotationDegrees) / 90.0) % 2 == 1;
    const int width = sideways ? video.height : video.width;
    const int height = sideways ? video.width : video.height;
    // Each side is rounded down to an even number, so 1081 becomes 1080, and never falls below 2.
    return {std::max(2, width / 2 * 2), std::max(2, height / 2 * 2)};
}

}  // namespace

// Everything one run needs, copied in before launch so that the worker never touches the
// prewarmer. The launched job and the prewarmer share ownership, so a cancelled run can wind down
// after the prewarmer has let go of it.
struct WebcamPreviewPrewarmer::Task {
    std::stop_source stop;
    MainQueue mainQueue;
    WebcamPreviewFrameCacheKeyInputs keyInputs;
    std::filesystem::path cameraFile;
    double start = 0;
    std::int64_t frameCount = 0;
    double timelineStart = 0;
    double sourceSpeed = 1;
    std::shared_ptr<TimelinePreviewCacheCoordinator> cache;
    std::unique_ptr<WebcamSegmentationProcessor> processor;
    // Posted to the main thread when the run ends uncancelled.
    std::function<void(const WebcamPreviewPrewarmSummary&)> finished;

    // Runs `call` on the main thread and waits for it; none when the run is cancelled meanwhile.
    template <class Call>
    std::optional<std::invoke_result_t<Call>> onMain(Call call) {
        using Result = std::invoke_result_t<Call>;
        // Shared, because the queued call may run after this function has given up waiting and
        // still needs a promise to fulfil. For the same reason, calls should capture what they use
        // by value.
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> result = promise->get_future();
        mainQueue([promise, call = std::move(call)]() mutable { promise->set_value(call()); });
        // Waiting in slices of 50 ms lets a cancelled run leave even if the main thread never gets
        // to the call.
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (stop.stop_requested()) return std::nullopt;
        return result.get();
    }

    void run();
};

void WebcamPreviewPrewarmer::Task::run() {
    const auto startedAt = std::chrono::steady_clock::now();
    const double frameDuration = keyInputs.frameDuration;
    // 1/30 s gives 30. The two limits keep the rate within 1 … 1000, also for a zero duration.
    const int fps = static_cast<int>(std::max(1.0, std::round(1 / std::max(0.001, frameDuration))));
    const CanvasSize pixelSize{keyInputs.targetPixelWidth, keyInputs.targetPixelHeight};
    const TimelineWebcamBackgroundMode mode =
        keyInputs.mode.value_or(TimelineWebcamBackgroundMode::normal);
    WebcamPreviewPrewarmSummary summary;

    std::unique_ptr<AssetFrameProvider> reader;
    try {
        reader = std::make_unique<AssetFrameProvider>(cameraFile, fps,
                                                      MovieTime::fromSeconds(start, 600), false,
                                                      cameraDisplaySize(cameraFile));
    } catch (const std::exception& error) {
        prewarmLog().debug("webcam preview prewarm reader failed: {}", error.what());
        summary.readerFailed = true;
        // Reported like a normal end, so that the prewarmer releases the task. The window stays
        // remembered, so this stretch is not tried again until reset.
        mainQueue([finished = finished, summary] { finished(summary); });
        return;
    }

    // Takes the rendering mark back. The clear is queued before the wait begins, so it is not
    // withdrawn when a cancelled run stops waiting.
    const auto forget = [this](const WebcamPreviewFrameCacheKey& key) {
        return onMain([cache = cache, key] {
            cache->clearRendering(key);
            return true;
        });
    };
    for (std::int64_t i = 0; i < frameCount; ++i) {
        if (stop.stop_requested()) return;
        // Computed from the index instead of adding up durations, so rounding errors do not
        // accumulate over the run.
        const double t = start + static_cast<double>(i) * frameDuration;
        AssetFrame frame;
        try {
            frame = reader->frame(MovieTime::fromSeconds(t, 600));
        } catch (const std::exception&) {
            // One unreadable frame counts as failed and the run goes on with the next.
            frame = {};
        }
        if (!frame.buffer) {
            ++summary.failed;
            continue;
        }
        const double frameTime = frame.time.seconds();
        // The key follows the time the reader reports for the frame, which can differ from the
        // time asked for; t stands in when that time is not finite.
        const double actual = std::isfinite(frameTime) ? frameTime : t;
        const WebcamPreviewFrameCacheKey key = makeWebcamPreviewFrameCacheKey(keyInputs, actual);

        // Uses containsEntry rather than cachedImage, so prewarming neither counts hits nor makes
        // old frames look recently used.
        const std::optional<bool> cached =
            onMain([cache = cache, key] { return cache->containsEntry(key); });
        if (!cached) return;
        if (*cached) {
            // Requests that land on one file frame make one processed frame.
            ++summary.alreadyCached;
            continue;
        }
        // Maps source time back to the timeline. With start 4, timelineStart 10 and speed 2, a
        // frame at 5 s belongs at 10.5.
        const double timelineTime = std::max(0.0, (actual - start) / sourceSpeed + timelineStart);
        // Cancelling happens on the main thread, so a cache call checks it there: a cancelled
        // run leaves no rendering mark and stores nothing.
        const std::optional<bool> marked =
            onMain([cache = cache, key, timelineTime, frameDuration, token = stop.get_token()] {
                if (token.stop_requested()) return false;
                cache->markRendering(key, timelineTime, frameDuration);
                return true;
            });
        if (!marked || !*marked) return;

        // The live view's framing, so a key always names the same picture.
        const std::optional<PixelBuffer> input = scaledPixelBuffer(*frame.buffer, pixelSize);
        std::optional<PixelBuffer> output;
        // Processing stays on the worker, outside onMain, so the main thread is not held up by it.
        if (input)
            output = processor->process(*input, mode, keyInputs.matteMethod,
                                        keyInputs.greenScreenSettings,
                                        keyInputs.colorCorrectionSettings, stop.get_token());
        // A frame given back as it came was not processed and is not kept under the key.
        if (!output || output->sharesPixelsWith(*input)) {
            if (!forget(key)) return;
            ++summary.failed;
            continue;
        }
        const std::optional<bool> stored =
            onMain([cache = cache, image = std::move(*output), key, timelineTime, frameDuration,
                    token = stop.get_token()]() mutable {
                // The flag may have been set while the frame was processed; the mark made earlier
                // then has to be removed here.
                if (token.stop_requested()) {
                    cache->clearRendering(key);
                    return false;
                }
                cache->store(std::move(image), key, timelineTime, frameDuration);
                return true;
            });
        // A cancelled run ends without calling finished.
        if (!stored || !*stored) return;
        ++summary.generated;
    }
    prewarmLog().debug(
        "webcam preview prewarm done generated={} alreadyCached={} duplicateActualFrames={} "
        "failed={} durationMs={:.1f}",
        summary.generated, summary.alreadyCached, summary.alreadyCached, summary.failed,
        secondsSince(startedAt) * 1000);
    mainQueue([finished = finished, summary] { finished(summary); });
}

// An empty launcher or factory is replaced by the default one, so later calls need no check.
// m_lifetime dies with the object, and callbacks that hold it weakly can tell that the prewarmer
// is gone.
WebcamPreviewPrewarmer::WebcamPreviewPrewarmer(MainQueue mainQueue, TaskLauncher launcher,
                                               ProcessorFactory makeProcessor)
    : m_mainQueue(std::move(mainQueue)),
      m_launcher(launcher ? std::move(launcher) : TaskLauncher(launchDetachedUtilityThread)),
      m_makeProcessor(makeProcessor ? std::move(makeProcessor) : ProcessorFactory([] {
          return std::make_unique<WebcamSegmentationProcessor>(WebcamSegmentationQuality::preview);
      })),
      m_lifetime(std::make_shared<WebcamPreviewPrewarmer*>(this)) {}

// Asks the run to stop but does not wait for it.
WebcamPreviewPrewarmer::~WebcamPreviewPrewarmer() {
    cancelTask();
}

// Returns true only when a new run was launched. The window is compared with the remembered one
// before anything is cancelled, so a refused request leaves a current run undisturbed.
bool WebcamPreviewPrewarmer::schedulePrewarmIfNeeded(const WebcamPreviewPrewarmInputs& inputs) {
    const WebcamPreviewFrameCacheKeyInputs& keyInputs = inputs.keyInputs;
    const bool needsProcessing = keyInputs.mode != TimelineWebcamBackgroundMode::normal ||
                                 !isNeutralColorCorrection(keyInputs.colorCorrectionSettings);
    if (!needsProcessing || !inputs.expectedSourceTime ||
        !std::isfinite(*inputs.expectedSourceTime) || !inputs.cache || !inputs.cameraFile)
        return false;
    const double s = *inputs.expectedSourceTime;
    const double frameDuration = keyInputs.frameDuration;

    // Enough frames for two seconds: 60 at 1/30 s, and at least one when a frame lasts longer than
    // that.
    const std::int64_t frames = std::max<std::int64_t>(
        1, std::llround(std::min(1.0e6, 2 / std::max(0.001, frameDuration))));
    // Starting on a half second gives nearby positions the same window: 4.3 and 4.4 both start at
    // 4.0.
    const double start = std::max(0.0, std::floor(2 * s) / 2);
    const double end = start + static_cast<double>(frames) * frameDuration;
    if (m_prewarmSourceRange && m_prewarmSourceRange->contains(s)) return false;
    if (m_activePrewarmSourceRange) {
        const WebcamPreviewSourceRange& active = *m_activePrewarmSourceRange;
        // Windows that overlap, or lie within a quarter second of each other, count as the same
        // stretch. After 0 … 2, position 2.1 starts at 2.0 and is refused, while 2.5 starts a new
        // run.
        if (active.contains(s) || (active.lower <= end + 0.25 && start <= active.upper + 0.25))
            return false;
    }
    m_prewarmSourceRange = m_activePrewarmSourceRange = WebcamPreviewSourceRange{start, end};
    cancelTask();

    // The speed is a divisor below and in the run, so zero, negative and non-finite values become
    // 1.
    const double speed =
        std::isfinite(inputs.sourceSpeed) && inputs.sourceSpeed > 0 ? inputs.sourceSpeed : 1.0;
    auto task = std::make_shared<Task>();
    task->mainQueue = m_mainQueue;
    task->keyInputs = keyInputs;
    task->keyInputs.mode = keyInputs.mode.value_or(TimelineWebcamBackgroundMode::normal);
    task->cameraFile = *inputs.cameraFile;
    task->start = start;
    task->frameCount = frames;
    // The timeline position of the window's start: with s 4.3, start 4.0, speed 2 and timeline
    // time 10.15 it is 10.0.
    task->timelineStart = std::max(0.0, inputs.timelineTime - (s - start) / speed);
    task->sourceSpeed = speed;
    task->cache = inputs.cache;
    task->processor = m_makeProcessor();
    std::weak_ptr<WebcamPreviewPrewarmer*> lifetime = m_lifetime;
    // Weak, because the task owns this callback; a strong pointer would make the task keep itself
    // alive.
    std::weak_ptr<Task> weakTask = task;
    task->finished = [lifetime, weakTask](const WebcamPreviewPrewarmSummary& summary) {
        const auto prewarmer = lifetime.lock();
        const auto finishedTask = weakTask.lock();
        // Ignores a run that has since been replaced or cancelled, whose end may already have been
        // queued.
        if (!prewarmer || !finishedTask || (*prewarmer)->m_task != finishedTask) return;
        (*prewarmer)->m_task.reset();
        // m_task is cleared before this call, so the callback can schedule the next run without
        // cancelling the finished one.
        if ((*prewarmer)->m_completion) (*prewarmer)->m_completion(summary);
    };

    prewarmLog().debug(
        "webcam preview prewarm start source={:.2f} frames={} frameMs={:.1f} size={}x{}", start,
        frames, frameDuration * 1000, static_cast<long>(keyInputs.targetPixelWidth),
        static_cast<long>(keyInputs.targetPixelHeight));
    // Set before launching, so that finished recognises the task even if the run ends at once.
    m_task = task;
    m_launcher([task] { task->run(); });
    return true;
}

// Forgetting the windows as well lets the same stretch be scheduled again, which cancelTask alone
// does not.
void WebcamPreviewPrewarmer::reset() {
    cancelTask();
    m_prewarmSourceRange.reset();
    m_activePrewarmSourceRange.reset();
}

void WebcamPreviewPrewarmer::cancelTask() {
    // The worker notices the request at its next check, so a frame being processed may still be
    // completed.
    if (m_task) m_task->stop.request_stop();
    m_task.reset();
}

}  // namespace vexelo
