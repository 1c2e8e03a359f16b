#include "Vexelo/Editor/Preview/PreviewFrameSource.h"

#include <chrono>

#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

const Logger& previewLog() {
    static const Logger logger("Preview");
    return logger;
}

}  // namespace

struct ComposedPreviewFrameSource::Pending {
    TimelineProject project;
    PreviewFrameRequest request;
};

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
        m_pending = std::make_unique<Pending>(Pending{project, request});
    }
    m_wake.notify_one();
}

void ComposedPreviewFrameSource::run() {
    std::unique_ptr<TimelineFrameComposer> composer;
    std::optional<PreviewFrameRequest> composerMadeFor;
    for (;;) {
        std::unique_ptr<Pending> next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_pending; });
            if (m_stopping) return;
            next = std::move(m_pending);
        }
        const PreviewFrameRequest& r = next->request;
        PreviewFrame frame{r, {}, 0};
        const auto started = std::chrono::steady_clock::now();
        try {
            // The readers and pictures are opened again only for another project or size.
            if (!composer || composerMadeFor->projectRevision != r.projectRevision ||
                composerMadeFor->width != r.width || composerMadeFor->height != r.height) {
                composer.reset();
                composer =
                    std::make_unique<TimelineFrameComposer>(next->project, r.width, r.height);
                composerMadeFor = r;
            }
            frame.pixels = composer->compose(r.time);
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
