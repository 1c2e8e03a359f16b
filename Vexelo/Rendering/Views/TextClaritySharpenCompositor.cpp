/*
 * Runs each composition request on one worker thread and answers it there through the request's
 * finish callback. A request is moved into a task, and tasks wait in a first-in, first-out queue.
 * The worker sharpens the frame of the first listed track into a new output buffer, or finishes
 * with an error when the frame or the buffer is lacking.
 */
#include "Vexelo/Rendering/Views/TextClaritySharpenCompositor.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace vexelo {

struct TextClaritySharpenCompositor::RenderQueue {
    RenderQueue() : worker([this] { run(); }) {}
    ~RenderQueue() {
        {
            // Set under the lock so that the worker cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_one();
        worker.join();
    }

    void async(std::function<void()> task) {
        {
            std::lock_guard guard(lock);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }

    void run() {
        // Linux keeps 15 characters of a thread's name.
        const std::string name = std::string(renderQueueLabel).substr(0, 15);
        pthread_setname_np(pthread_self(), name.c_str());
        while (true) {
            std::function<void()> task;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [&] { return stopping || !tasks.empty(); });
                // An empty queue gets past the wait only when stopping, so a stop with two tasks
                // queued still runs both before the thread ends.
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // The lock is released by now, so async can add tasks while this one renders.
            task();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    // Declared last: members are initialised in order, and the thread started here uses the lock,
    // the condition and the queue at once.
    std::thread worker;
};

TextClaritySharpenCompositor::TextClaritySharpenCompositor()
    : m_renderQueue(std::make_unique<RenderQueue>()) {}

TextClaritySharpenCompositor::~TextClaritySharpenCompositor() = default;

void TextClaritySharpenCompositor::startVideoCompositionRequest(VideoCompositionRequest request) {
    m_renderQueue->async([request = std::move(request)]() mutable {
        const VideoCompositionError failure{errorDomain, -1};
        if (request.sourceTrackIDs.empty()) return request.finish(failure);
        const int trackID = request.sourceTrackIDs.front();
        const auto source = std::find_if(
            request.sourceFrames.begin(), request.sourceFrames.end(),
            [&](const VideoCompositionRequest::SourceFrame& s) { return s.trackID == trackID; });
        if (source == request.sourceFrames.end() || source->frame.isEmpty())
            return request.finish(failure);
        std::optional<PixelBuffer> output =
            request.newPixelBuffer ? request.newPixelBuffer() : std::nullopt;
        if (!output || output->isEmpty()) return request.finish(failure);
        const PixelBuffer& frame = source->frame;
        if (output->width() == frame.width() && output->height() == frame.height()) {
            sharpenLuminance(frame, *output, sharpening);
        } else {
            // The result covers the source's extent from the buffer's corner; what lies outside
            // the buffer is cut off.
            PixelBuffer sharpened(frame.width(), frame.height());
            sharpenLuminance(frame, sharpened, sharpening);
            const int rows = std::min(frame.height(), output->height());
            // Four bytes per pixel: a 1920x1080 frame and a 1280x720 buffer give 720 rows of 5120
            // bytes.
            const std::size_t bytes =
                static_cast<std::size_t>(std::min(frame.width(), output->width())) * 4;
            for (int y = 0; y < rows; ++y) std::copy_n(sharpened.row(y), bytes, output->row(y));
        }
        request.finish(std::move(*output));
    });
}

}  // namespace vexelo
