#include "Vexelo/Editor/Preview/PreviewFrameSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

const Logger& previewLog() {
    static const Logger logger("Preview");
    return logger;
}

// The grid frame showing at the request's time.
std::int64_t previewDueFrame(const PreviewFrameRequest& r) {
    return static_cast<std::int64_t>(std::floor(r.time * r.frameRate + 1e-6));
}

}  // namespace

ComposedPreviewFrameSource::ComposedPreviewFrameSource() : m_worker([this] { run(); }) {}

ComposedPreviewFrameSource::~ComposedPreviewFrameSource() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void ComposedPreviewFrameSource::request(const TimelineProject& project,
                                         const PreviewFrameRequest& request) {
    {
        std::lock_guard lock(m_mutex);
        const bool samePlayback = m_request.playing && request.playing &&
                                  request.projectRevision == m_request.projectRevision &&
                                  request.width == m_request.width &&
                                  request.height == m_request.height &&
                                  std::clamp(request.frameRate, 1, 240) == m_request.frameRate;
        // A playing editor asks at every tick; its project changes only with its revision.
        if (!m_project || request.projectRevision != m_request.projectRevision)
            m_project = std::make_shared<const TimelineProject>(project);
        m_request = request;
        m_request.frameRate = std::clamp(request.frameRate, 1, 240);
        // Too few frames newly in reach to wake the worker for: it sleeps on. Those composed
        // keep it at least `framesAhead - framesTogether + 1` frames ahead of the clock.
        if (samePlayback && !m_fresh && m_lastPlayedFrame) {
            const std::int64_t due = previewDueFrame(m_request);
            // Beyond the frames in reach the clock went back, and the worker starts over.
            if (*m_lastPlayedFrame > due + framesAhead - framesTogether &&
                *m_lastPlayedFrame <= due + framesAhead)
                return;
        }
        m_fresh = true;
    }
    m_wake.notify_one();
}

void ComposedPreviewFrameSource::takeReadersAhead(TimelineFrameReadersAhead ahead) {
    std::lock_guard lock(m_mutex);
    m_ahead = std::move(ahead);
}

bool ComposedPreviewFrameSource::tookReadersAhead() const {
    std::lock_guard lock(m_mutex);
    return m_tookAhead;
}

void ComposedPreviewFrameSource::run() {
    std::unique_ptr<TimelineFrameComposer> composer;
    std::optional<PreviewFrameRequest> composerMadeFor;
    for (;;) {
        std::shared_ptr<const TimelineProject> project;
        PreviewFrameRequest r;
        std::optional<TimelineFrameReadersAhead> ahead;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_fresh; });
            if (m_stopping) return;
            m_fresh = false;
            r = m_request;
            project = m_project;
            if (r.playing) {
                const std::int64_t due = previewDueFrame(r);
                // Frames whose time has passed are skipped; a clock that went back starts over.
                std::int64_t next = due;
                if (m_lastPlayedFrame && *m_lastPlayedFrame >= due &&
                    *m_lastPlayedFrame <= due + framesAhead)
                    next = *m_lastPlayedFrame + 1;
                if (next > due + framesAhead) continue;
                m_lastPlayedFrame = next;
                // The next frame ahead follows without waiting for another request.
                if (next < due + framesAhead) m_fresh = true;
                r.time = double(next) / r.frameRate;
            } else {
                m_lastPlayedFrame.reset();
            }
            // Only the first composer may take them.
            ahead = std::move(m_ahead);
            m_ahead.reset();
        }
        PreviewFrame frame{r, {}, 0};
        const auto started = std::chrono::steady_clock::now();
        try {
            // A composer serves one project, size and grid; frames asked in order then decode
            // forward on the same readers.
            if (composer &&
                (composerMadeFor->projectRevision != r.projectRevision ||
                 composerMadeFor->width != r.width || composerMadeFor->height != r.height ||
                 composerMadeFor->frameRate != r.frameRate)) {
                // The next one takes the readers and pictures that still fit: a drag step
                // costs about a frame's drawing, not the files opened and decoded again.
                composer = std::make_unique<TimelineFrameComposer>(
                    *project, r.width, r.height, r.frameRate, std::move(*composer));
                composerMadeFor = r;
            }
            if (!composer) {
                // Readers opened for another project or time would show another frame than
                // the one asked for: they go unused.
                std::shared_ptr<TimelineFrameReaders> opened;
                if (ahead && !r.playing && ahead->fits(*project, r.time, r.frameRate)) {
                    try {
                        opened = ahead->readers.get();
                    } catch (const std::exception&) {
                        opened.reset();
                    }
                }
                ahead.reset();
                if (opened) {
                    composer = std::make_unique<TimelineFrameComposer>(*project, r.width, r.height,
                                                                       r.frameRate, *opened);
                    std::lock_guard lock(m_mutex);
                    m_tookAhead = true;
                } else {
                    composer = std::make_unique<TimelineFrameComposer>(*project, r.width, r.height,
                                                                       r.frameRate);
                }
                composerMadeFor = r;
            }
            // The canvas's own layers draw them, the captions cross-fading.
            composer->leaveOutCaptionsAndKeys();
            composer->keepCameraFramesIn(cameraFrames);
            std::optional<PixelBuffer> into;
            if (r.playing && playingBuffer)
                into = playingBuffer(composer->width(), composer->height());
            frame.pixels = composer->compose(r.time, into ? std::move(*into) : PixelBuffer());
        } catch (const std::exception& error) {
            // A frame that cannot be read shows nothing; the next request tries again afresh.
            previewLog().error("The preview frame at {:.3f} s could not be made: {}", r.time,
                               error.what());
            composer.reset();
        }
        frame.composeMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        if (delivered) delivered(std::move(frame));
    }
}

}  // namespace vexelo
