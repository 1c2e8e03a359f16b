#pragma once

// A fixed set of worker threads that run one job over row bands and wait for it: the compositor's
// passes split each frame into bands of rows, which the workers and the calling thread take in
// turn.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vexelo {

class CompositorThreadPool {
public:
    // threadCount counts the calling thread; 0 takes the machine's cores.
    explicit CompositorThreadPool(int threadCount = 0);
    ~CompositorThreadPool();
    CompositorThreadPool(const CompositorThreadPool&) = delete;
    CompositorThreadPool& operator=(const CompositorThreadPool&) = delete;

    int threadCount() const { return static_cast<int>(m_workers.size()) + 1; }

    // Calls band(firstRow, endRow) over [0, rowCount) in contiguous bands and returns when all
    // are done. The first exception a band throws is rethrown here.
    void forEachBand(int rowCount, const std::function<void(int, int)>& band);

private:
    void workerLoop();
    // Takes and runs bands of job `job` until none is left.
    void runBands(std::uint32_t job);

    // The last bands are cut no lower than this, so that each band's set-up (the source rows
    // around its first row) stays small against its work.
    static constexpr int smallestBand = 8;

    std::vector<std::thread> m_workers;

    // Written by the calling thread before it publishes a job; read by the workers only after
    // they have claimed rows of that job, which the caller waits for.
    const std::function<void(int, int)>* m_job = nullptr;
    // Read by workers before they claim rows, so possibly while the caller starts the next job:
    // the caller replaces the cursor before it, see forEachBand.
    std::atomic<int> m_rowCount{0};

    // Each on a cache line of its own: the workers write the row cursor and the count of rows
    // done, and spin on the job number.
    // The job number (high half) and the next unclaimed row (low half): a worker holding a
    // stale job number cannot claim rows of a newer job.
    alignas(64) std::atomic<std::uint64_t> m_cursor{0};
    alignas(64) std::atomic<int> m_rowsDone{0};
    alignas(64) std::atomic<std::uint32_t> m_published{0};
    alignas(64) std::atomic<bool> m_stopping{false};
    std::mutex m_errorMutex;
    std::exception_ptr m_error;
};

}  // namespace vexelo
