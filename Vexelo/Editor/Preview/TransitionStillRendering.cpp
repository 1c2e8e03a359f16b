/*
 * Renders one still into a result that tells failure, no frame and success apart, and runs such
 * jobs on a small pool of threads. The pool has room for a single waiting job, guarded by the
 * mutex together with the stop flag.
 */
#include "Vexelo/Editor/Preview/TransitionStillRendering.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Vexelo/Editor/Preview/TransitionPreviewRequests.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"

namespace vexelo {

ClipTransitionStillResult renderClipTransitionStill(const TimelineProject& project,
                                                    const ClipTransitionPreviewRequest& request,
                                                    std::int32_t frameRate) {
    using Outcome = ClipTransitionStillResult::Outcome;
    // With an error code, exists() reports trouble by returning false instead of throwing, which
    // matters outside the try block.
    std::error_code ec;
    if (!std::filesystem::exists(request.sourceURL, ec)) return {Outcome::failed, {}};
    // The sides are already whole numbers from previewStillSide, so the conversion loses nothing.
    const FrameRenderSize size{int(request.renderSize.width), int(request.renderSize.height)};
    try {
        TimelineRedactionRenderer::RenderingContext redactionContext(1);
        std::optional<PixelBuffer> still = TimelineExporter::loadPrivateTransitionStill(
            project, request.sourceURL, frameRate, request.sourceTime, request.timelineTime,
            redactionContext, size);
        if (!still || still->isEmpty()) return {Outcome::noFrame, {}};
        return {Outcome::made, std::move(*still)};
    } catch (const std::exception&) {
        // The preview falls back to the picture alone; the next key tries again.
        return {Outcome::failed, {}};
    }
}

TransitionStillWorkers::TransitionStillWorkers(int threads) {
    for (int i = 0; i < std::max(threads, 1); ++i) m_threads.emplace_back([this] { work(); });
}

// The threads use this object's members, so all of them must be joined before those are destroyed.
TransitionStillWorkers::~TransitionStillWorkers() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker cannot check the flag, miss the wake-up and then sleep
        // for good.
        m_stopping = true;
        m_waiting = nullptr;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void TransitionStillWorkers::run(std::function<void()> render) {
    {
        std::lock_guard lock(m_mutex);
        m_waiting = std::move(render);
    }
    m_wake.notify_one();
}

void TransitionStillWorkers::work() {
    for (;;) {
        std::function<void()> render;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_waiting; });
            if (m_stopping) return;
            render = std::move(m_waiting);
            // A moved-from std::function may still hold something; clearing it keeps the job from
            // being taken twice.
            m_waiting = nullptr;
        }
        // Called without the lock, so other workers and run() can go on meanwhile. An exception
        // leaving the render would end the process.
        render();
    }
}

}  // namespace vexelo
