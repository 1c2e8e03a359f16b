#pragma once

// A fixed set of worker threads that run one job over row bands and wait for it: the compositor's
// passes split each frame into bands of rows, which the workers and the calling thread take in
// turn.

#include <atomic>
#include <condition_variable>
#include <cstddef>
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
    void runBands();

    // Bands are cut at least this many rows high, so that each band's set-up (the source rows
    // around its first row) stays small against its work.
    static constexpr int kSmallestBand = 16;
    static constexpr int kBandsPerThread = 4;

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int, int)>* m_job = nullptr;
    int m_rowCount = 0;
    int m_bandCount = 0;
    std::atomic<int> m_nextBand{0};
    std::size_t m_generation = 0;
    int m_pending = 0;
    bool m_stopping = false;
    std::exception_ptr m_error;
};

}  // namespace vexelo
