#pragma once

// Where the preview's picture comes from. The editor's own source composes each frame with the
// export's frame drawing on a worker thread, latest request first; while playing it composes the
// frames of the export's grid ahead of the playback time.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

class SharedTimelinePreviewCache;
struct TimelineProject;

struct PreviewFrameRequest {
    // Bumped by the caller whenever the project changes; a composer is reused within one.
    std::uint64_t projectRevision = 0;
    // The playback time while playing: the source then composes the frames due from it on.
    double time = 0;
    int width = 0;
    int height = 0;
    bool playing = false;
    // Frames per second of the grid the frames are drawn on.
    int frameRate = 30;
};

struct PreviewFrame {
    // While playing, its time is that of the grid frame drawn.
    PreviewFrameRequest request;
    // Empty when the frame could not be composed.
    PixelBuffer pixels;
    double composeMilliseconds = 0;
};

class PreviewFrameSource {
public:
    virtual ~PreviewFrameSource() = default;
    // Asks for the frame; `delivered` is called later, on any thread, once per request that is
    // not overtaken by a newer one.
    virtual void request(const TimelineProject& project, const PreviewFrameRequest& request) = 0;
    std::function<void(PreviewFrame)> delivered;
    // Memory for the frames composed while playing: a buffer of the size given, or none for one
    // of the source's own. Called on any thread; set before the first request.
    std::function<std::optional<PixelBuffer>(int width, int height)> playingBuffer;
    // The editor window's processed camera frames, which the camera pictures of the frames go
    // through; none: each is processed. Set before the first request.
    std::shared_ptr<SharedTimelinePreviewCache> cameraFrames;
};

// Composes on one worker: a request made while another is drawn replaces any waiting one, so a
// scrub shows the latest time and never a queue of old ones. While playing, each request only
// moves the playback time on: the worker draws the grid frames from the one due at that time up
// to a few ahead, one after another on the same readers, a couple at a time, and skips those
// whose time has passed rather than fall behind. The project is copied once per revision.
class ComposedPreviewFrameSource final : public PreviewFrameSource {
public:
    ComposedPreviewFrameSource();
    // Waits for the frame being drawn.
    ~ComposedPreviewFrameSource() override;
    void request(const TimelineProject& project, const PreviewFrameRequest& request) override;
    // Readers opened while the window was made, for the first frame: its composer takes them
    // when it draws their project at their time on their grid, and opens its own otherwise.
    // Give them before the first request.
    void takeReadersAhead(TimelineFrameReadersAhead ahead);
    // Whether the first composer took the readers given; false before it was made.
    bool tookReadersAhead() const;

    // Grid frames composed ahead of the one due while playing.
    static constexpr int framesAhead = 3;
    // While playing the worker is woken once this many frames are in reach and composes them
    // one after another, on readers and tables still warm from the first.
    static constexpr int framesTogether = 2;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<const TimelineProject> m_project;
    PreviewFrameRequest m_request;
    // A request not yet served, or a playback time that may need another frame.
    bool m_fresh = false;
    // The last grid frame composed while playing.
    std::optional<std::int64_t> m_lastPlayedFrame;
    bool m_stopping = false;
    std::optional<TimelineFrameReadersAhead> m_ahead;
    bool m_tookAhead = false;
    std::thread m_worker;
};

}  // namespace vexelo
