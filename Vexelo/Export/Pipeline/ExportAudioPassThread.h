#pragma once

// The audio pass run beside the frame loop on a thread of its own: the mix needs no frame, so
// the movie's sound is ready about when its last frame is encoded instead of being made after
// it. The pass sees a token of its own, which passes the export's cancel on and stops the pass
// when the export ends early; its progress is kept for the export's thread to report.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "Vexelo/Export/Pipeline/ExportFramePacing.h"
#include "Vexelo/Model/ExportCancellationToken.h"

namespace vexelo {

class ExportAudioPassThread {
public:
    using Pass = std::function<void(const ExportCancellationToken*, const ExportProgress&)>;

    // Starts `pass` at once.
    explicit ExportAudioPassThread(Pass pass);
    // Stops a pass still running through its token and waits for it; its error is dropped (the
    // export is ending for another reason).
    ~ExportAudioPassThread();
    ExportAudioPassThread(const ExportAudioPassThread&) = delete;
    ExportAudioPassThread& operator=(const ExportAudioPassThread&) = delete;

    // Passes a cancel of the export's token on to the pass.
    void forwardCancel(const ExportCancellationToken* token);
    // Rethrows the pass's error once it has ended with one, so an export stops at its next frame
    // instead of drawing the rest for nothing.
    void throwIfFailed();
    // Waits for the pass, on the calling thread reporting its progress as it rises and passing
    // a cancel of `token` on within a few milliseconds; rethrows the pass's error unchanged.
    void finish(const ExportCancellationToken* token, const ExportProgress& progress);

private:
    void run(const Pass& pass);

    ExportCancellationToken m_token;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    double m_progress = -1;
    bool m_done = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace vexelo
