#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "Vexelo/Rendering/Compositor/CompositorThreadPool.h"

namespace vexelo {
namespace compositor_thread_pool_tests {

// Many jobs back to back, of sizes around the band limits: every row is handed out exactly once
// per job, in bands within the job's rows, whatever the thread count.
TEST(CompositorThreadPool, EveryRowOnceInEveryJob) {
    for (int threads : {1, 2, 3, 8}) {
        CompositorThreadPool pool(threads);
        for (int job = 0; job < 400; ++job) {
            const int rows = std::vector<int>{1, 2, 7, 8, 9, 17, 64, 1080, 2160}[job % 9];
            std::vector<std::atomic<int>> taken(static_cast<std::size_t>(rows));
            std::atomic<bool> outside{false};
            pool.forEachBand(rows, [&](int first, int end) {
                if (first < 0 || end > rows || first >= end) outside = true;
                for (int y = std::max(first, 0); y < std::min(end, rows); ++y) ++taken[y];
            });
            ASSERT_FALSE(outside) << threads << " threads, job " << job;
            for (int y = 0; y < rows; ++y) {
                ASSERT_EQ(taken[y].load(), 1)
                    << threads << " threads, job " << job << ", row " << y << " of " << rows;
            }
        }
    }
}

// A failing band fails the call, once the other bands are done; the pool keeps working.
TEST(CompositorThreadPool, BandErrorIsRethrownAndThePoolGoesOn) {
    CompositorThreadPool pool(4);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> rowsRun{0};
        EXPECT_THROW(pool.forEachBand(500,
                                      [&](int first, int end) {
                                          rowsRun += end - first;
                                          if (first <= 250 && 250 < end) {
                                              throw std::runtime_error("band failed");
                                          }
                                      }),
                     std::runtime_error);
        EXPECT_EQ(rowsRun.load(), 500);
        std::atomic<int> after{0};
        pool.forEachBand(300, [&](int first, int end) { after += end - first; });
        EXPECT_EQ(after.load(), 300);
    }
}

}  // namespace compositor_thread_pool_tests
}  // namespace vexelo
