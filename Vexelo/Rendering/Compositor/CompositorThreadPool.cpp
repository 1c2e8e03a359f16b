#include "Vexelo/Rendering/Compositor/CompositorThreadPool.h"

#include <algorithm>

namespace vexelo {

CompositorThreadPool::CompositorThreadPool(int threadCount) {
    if (threadCount <= 0) threadCount = static_cast<int>(std::thread::hardware_concurrency());
    threadCount = std::max(threadCount, 1);
    m_workers.reserve(static_cast<std::size_t>(threadCount - 1));
    for (int i = 1; i < threadCount; ++i) {
        m_workers.emplace_back([this] { workerLoop(); });
    }
}

CompositorThreadPool::~CompositorThreadPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers) t.join();
}

void CompositorThreadPool::runBands() {
    const int bands = m_bandCount;
    for (;;) {
        const int i = m_nextBand.fetch_add(1, std::memory_order_relaxed);
        if (i >= bands) return;
        const int first = static_cast<int>(static_cast<long long>(m_rowCount) * i / bands);
        const int end = static_cast<int>(static_cast<long long>(m_rowCount) * (i + 1) / bands);
        if (first >= end) continue;
        try {
            (*m_job)(first, end);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_error) m_error = std::current_exception();
        }
    }
}

void CompositorThreadPool::workerLoop() {
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping) return;
            seen = m_generation;
        }
        runBands();
        {
            std::lock_guard lock(m_mutex);
            if (--m_pending == 0) m_done.notify_one();
        }
    }
}

void CompositorThreadPool::forEachBand(int rowCount, const std::function<void(int, int)>& band) {
    if (rowCount <= 0) return;
    if (m_workers.empty()) {
        band(0, rowCount);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_job = &band;
        m_rowCount = rowCount;
        // Several bands a thread, taken in turn: a thread slowed by another program, or given
        // rows with more layers on them, leaves its remaining bands to the others.
        m_bandCount =
            std::clamp(rowCount / kSmallestBand, threadCount(), threadCount() * kBandsPerThread);
        m_bandCount = std::min(m_bandCount, rowCount);
        m_nextBand.store(0, std::memory_order_relaxed);
        m_pending = static_cast<int>(m_workers.size());
        m_error = nullptr;
        ++m_generation;
    }
    m_wake.notify_all();
    runBands();
    std::exception_ptr error;
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_pending == 0; });
        error = m_error;
        m_job = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace vexelo
