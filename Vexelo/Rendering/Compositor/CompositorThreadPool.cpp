#include "Vexelo/Rendering/Compositor/CompositorThreadPool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vexelo {

namespace {

// A worker that has just finished a job keeps looking for the next one this long before it
// sleeps: passes that follow each other closely (a frame, then the next, or the three renders of
// a whole-frame transition) then find the workers awake, as waking a sleeping thread costs tens
// of microseconds, more on a virtual machine. Kept short, as the time is taken from other work.
constexpr auto workerSpin = std::chrono::microseconds(50);
// The calling thread has nothing else to do while the last bands finish: it watches for them
// before it sleeps, as the wake-up would come after the frame is done. The last bands take well
// under this; a longer wait means a thread has lost its core, which the caller then leaves free.
constexpr auto callerSpin = std::chrono::microseconds(250);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins while `busy()` holds, up to `limit`; returns whether it still holds.
template <class Busy>
bool spinWhile(Busy busy, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (!busy()) return false;
            relax();
        }
        if (std::chrono::steady_clock::now() >= deadline) return busy();
    }
}

constexpr std::uint64_t cursorOf(std::uint32_t job, int row) {
    return static_cast<std::uint64_t>(job) << 32 | static_cast<std::uint32_t>(row);
}

}  // namespace

CompositorThreadPool::CompositorThreadPool(int threadCount) {
    if (threadCount <= 0) threadCount = static_cast<int>(std::thread::hardware_concurrency());
    threadCount = std::max(threadCount, 1);
    m_workers.reserve(static_cast<std::size_t>(threadCount - 1));
    for (int i = 1; i < threadCount; ++i) {
        m_workers.emplace_back([this] { workerLoop(); });
    }
}

CompositorThreadPool::~CompositorThreadPool() {
    m_stopping.store(true, std::memory_order_relaxed);
    m_published.fetch_add(1, std::memory_order_release);
    m_published.notify_all();
    for (std::thread& t : m_workers) t.join();
}

void CompositorThreadPool::runBands(std::uint32_t job) {
    const int threads = threadCount();
    std::uint64_t cursor = m_cursor.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(cursor >> 32) != job) return;
        const int first = static_cast<int>(static_cast<std::uint32_t>(cursor));
        // Read before the claim. A newer job's count is only seen once its cursor has replaced
        // this one's, so the claim below then fails.
        const int rows = m_rowCount.load(std::memory_order_acquire);
        if (first >= rows) return;
        // Bands shrink as the frame runs out: large ones first, so that few band starts are
        // paid, and small ones last, so that the threads finish close together even when some
        // rows hold more layers or a thread is held up.
        const int remaining = rows - first;
        const int end =
            first + std::min(remaining,
                             std::max(smallestBand, (remaining + 2 * threads - 1) / (2 * threads)));
        if (!m_cursor.compare_exchange_weak(cursor, cursorOf(job, end), std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
            continue;
        }
        try {
            (*m_job)(first, end);
        } catch (...) {
            std::lock_guard lock(m_errorMutex);
            if (!m_error) m_error = std::current_exception();
        }
        if (m_rowsDone.fetch_add(end - first, std::memory_order_acq_rel) + (end - first) == rows) {
            m_rowsDone.notify_one();
        }
        cursor = m_cursor.load(std::memory_order_acquire);
    }
}

void CompositorThreadPool::workerLoop() {
    std::uint32_t seen = 0;
    for (;;) {
        auto unchanged = [&] { return m_published.load(std::memory_order_acquire) == seen; };
        if (spinWhile(unchanged, workerSpin)) {
            while (unchanged()) m_published.wait(seen, std::memory_order_acquire);
        }
        // The number that ended the wait is the one checked for the stop: a later load could
        // take the stop's number for a job and miss the stop.
        seen = m_published.load(std::memory_order_acquire);
        if (m_stopping.load(std::memory_order_relaxed)) return;
        runBands(seen);
    }
}

void CompositorThreadPool::forEachBand(int rowCount, const std::function<void(int, int)>& band) {
    if (rowCount <= 0) return;
    if (m_workers.empty() || rowCount <= smallestBand) {
        band(0, rowCount);
        return;
    }
    const std::uint32_t job = m_published.load(std::memory_order_relaxed) + 1;
    // The new cursor first: a worker still in the last job that sees the new row count can then
    // no longer claim rows of the last job with it.
    m_cursor.store(cursorOf(job, 0), std::memory_order_relaxed);
    m_job = &band;
    m_rowsDone.store(0, std::memory_order_relaxed);
    {
        std::lock_guard lock(m_errorMutex);
        m_error = nullptr;
    }
    m_rowCount.store(rowCount, std::memory_order_release);
    m_published.store(job, std::memory_order_release);
    m_published.notify_all();
    runBands(job);
    auto unfinished = [&] { return m_rowsDone.load(std::memory_order_acquire) != rowCount; };
    if (spinWhile(unfinished, callerSpin)) {
        for (int done; (done = m_rowsDone.load(std::memory_order_acquire)) != rowCount;) {
            m_rowsDone.wait(done, std::memory_order_acquire);
        }
    }
    std::exception_ptr error;
    {
        std::lock_guard lock(m_errorMutex);
        error = m_error;
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace vexelo
