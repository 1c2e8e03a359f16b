/*
 * Runs one pass on its own thread while the export's thread watches, stops or waits for it. The
 * pass's thread stores progress, the error and the done flag under m_mutex and signals m_changed;
 * throwIfFailed and finish read them under the same lock. Cancelling goes the other way, from the
 * export's token into m_token.
 */
#include "Vexelo/Export/Pipeline/ExportAudioPassThread.h"

#include <chrono>
#include <utility>

namespace vexelo {

namespace {

// How often a waiting export looks at its token.
constexpr std::chrono::milliseconds cancelPollInterval{2};

}  // namespace

// m_thread is the last member declared, so the token, mutex and flags exist before the new thread
// touches them.
ExportAudioPassThread::ExportAudioPassThread(Pass pass)
    : m_thread([this, pass = std::move(pass)] { run(pass); }) {}

ExportAudioPassThread::~ExportAudioPassThread() {
    m_token.cancel();
    // After finish has joined, this is skipped; if a progress callback threw out of finish, the
    // join happens here.
    if (m_thread.joinable()) m_thread.join();
}

void ExportAudioPassThread::run(const Pass& pass) {
    std::exception_ptr error;
    try {
        pass(&m_token, [this](double value) {
            {
                std::lock_guard lock(m_mutex);
                if (value > m_progress) m_progress = value;
            }
            m_changed.notify_all();
        });
    } catch (...) {
        // An exception leaving a thread's function would end the process, so it is kept for the
        // export's thread.
        error = std::current_exception();
    }
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_done = true;
    }
    m_changed.notify_all();
}

void ExportAudioPassThread::forwardCancel(const ExportCancellationToken* token) {
    if (token && token->isCancelled()) m_token.cancel();
}

void ExportAudioPassThread::throwIfFailed() {
    std::exception_ptr error;
    {
        std::lock_guard lock(m_mutex);
        if (m_done) error = m_error;
    }
    if (error) std::rethrow_exception(error);
}

void ExportAudioPassThread::finish(const ExportCancellationToken* token,
                                   const ExportProgress& progress) {
    double reported = -1;
    for (;;) {
        forwardCancel(token);
        double latest = -1;
        bool done = false;
        {
            std::unique_lock lock(m_mutex);
            // Nothing signals m_changed when the export's token is cancelled, so the wait gives up
            // after 2 ms and the loop looks again.
            m_changed.wait_for(lock, cancelPollInterval,
                               [&] { return m_done || m_progress > reported; });
            latest = m_progress;
            done = m_done;
        }
        // Reported here, not on the pass's thread: the caller's progress runs on its own.
        if (latest > reported) {
            reported = latest;
            if (progress) progress(latest);
        }
        if (done) break;
    }
    m_thread.join();
    std::exception_ptr error;
    {
        std::lock_guard lock(m_mutex);
        error = m_error;
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace vexelo
