#pragma once

// The one-shot guard of a wait that two parties race to end (the work finishing and its time
// limit passing): the first to resume the waiter wins, every later resume is dropped.

#include <functional>
#include <mutex>
#include <utility>

namespace vexelo {

template <class Result>
class CaptureTimeoutBox {
public:
    using Continuation = std::function<void(Result)>;

    explicit CaptureTimeoutBox(Continuation continuation)
        : m_continuation(std::move(continuation)) {}

    // Resumes the waiter with `result` unless someone already did; true when this call did.
    // The waiter runs under the lock, so two parties finishing together cannot both resume it.
    bool resumeOnce(Result result) {
        std::lock_guard lock(m_lock);
        if (m_didResume) return false;
        m_didResume = true;
        Continuation continuation = std::move(m_continuation);
        if (continuation) continuation(std::move(result));
        return true;
    }

    bool didResume() const {
        std::lock_guard lock(m_lock);
        return m_didResume;
    }

private:
    mutable std::mutex m_lock;
    bool m_didResume = false;
    Continuation m_continuation;
};

}  // namespace vexelo
