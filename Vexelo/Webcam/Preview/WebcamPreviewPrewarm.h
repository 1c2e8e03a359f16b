#pragma once

// Fills the preview's processed-frame cache ahead of the playhead: about two seconds of camera
// frames from the half second at or before the playhead on, read straight from the camera file
// and processed by a processor of the prewarm's own, so that playback and scrubbing over that
// stretch mostly hit the cache. It changes what is shown only through the cache.
//
// The prewarmer lives on the main thread. Its task runs elsewhere and comes back to the main
// thread for every cache call; it holds the cache strongly and knows nothing of the view.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Webcam/Preview/WebcamPreviewFrameCacheKey.h"

namespace vexelo {

class TimelinePreviewCacheCoordinator;
class WebcamSegmentationProcessor;

// Source seconds, ends included.
struct WebcamPreviewSourceRange {
    double lower = 0;
    double upper = 0;

    bool contains(double t) const { return lower <= t && t <= upper; }
    bool operator==(const WebcamPreviewSourceRange&) const = default;
};

// What the view knows when it asks for a prewarm.
struct WebcamPreviewPrewarmInputs {
    // Settings, source identity, pixel size and frame duration of the frames to make.
    WebcamPreviewFrameCacheKeyInputs keyInputs;
    // Camera file time at the playhead; none when the camera has no clip there.
    std::optional<double> expectedSourceTime;
    double timelineTime = 0;
    // Source seconds per timeline second of the camera clip at the playhead.
    double sourceSpeed = 1;
    // None when the camera item is not a file.
    std::optional<std::filesystem::path> cameraFile;
    std::shared_ptr<TimelinePreviewCacheCoordinator> cache;
};

// How one prewarm run ended.
struct WebcamPreviewPrewarmSummary {
    std::int64_t generated = 0;
    std::int64_t alreadyCached = 0;
    std::int64_t failed = 0;
    // The camera file could not be opened.
    bool readerFailed = false;
};

class WebcamPreviewPrewarmer {
public:
    // Runs a call on the main thread after the current one.
    using MainQueue = std::function<void(std::function<void()>)>;
    // Starts a long call at utility priority off the main thread.
    using TaskLauncher = std::function<void(std::function<void()>)>;
    using ProcessorFactory = std::function<std::unique_ptr<WebcamSegmentationProcessor>()>;
    // Told on the main thread when a run ends without being cancelled.
    using Completion = std::function<void(const WebcamPreviewPrewarmSummary&)>;

    // Without a launcher each run gets a detached thread of its own; without a factory each run
    // makes a preview-quality processor.
    explicit WebcamPreviewPrewarmer(MainQueue mainQueue, TaskLauncher launcher = {},
                                    ProcessorFactory makeProcessor = {});
    // Cancels the running task.
    ~WebcamPreviewPrewarmer();
    WebcamPreviewPrewarmer(const WebcamPreviewPrewarmer&) = delete;
    WebcamPreviewPrewarmer& operator=(const WebcamPreviewPrewarmer&) = delete;

    // Starts a run unless nothing needs processing, there is no source time, cache or camera
    // file, or the span around the playhead still comes within 0.25 s of the last one. Returns
    // whether a run started; a new run cancels the one before.
    bool schedulePrewarmIfNeeded(const WebcamPreviewPrewarmInputs& inputs);
    // Cancels the running task and forgets the last span, so the next request starts afresh.
    void reset();

    const std::optional<WebcamPreviewSourceRange>& prewarmSourceRange() const {
        return m_prewarmSourceRange;
    }
    const std::optional<WebcamPreviewSourceRange>& activePrewarmSourceRange() const {
        return m_activePrewarmSourceRange;
    }
    bool isRunning() const { return static_cast<bool>(m_task); }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

private:
    struct Task;

    void cancelTask();

    MainQueue m_mainQueue;
    TaskLauncher m_launcher;
    ProcessorFactory m_makeProcessor;
    Completion m_completion;
    std::optional<WebcamPreviewSourceRange> m_prewarmSourceRange;
    std::optional<WebcamPreviewSourceRange> m_activePrewarmSourceRange;
    std::shared_ptr<Task> m_task;
    // Runs that end after the prewarmer is gone find this expired.
    std::shared_ptr<WebcamPreviewPrewarmer*> m_lifetime;
};

}  // namespace vexelo
