/*
 * Checks that frames worked on by several threads are handed back in the order they were
 * submitted, with errors kept in their places and a fixed limit on frames in flight. Tests submit
 * functions that get a worker's number and return a frame, then call takeOldest and look at the
 * frame's first byte. Gates force the finishing order where it matters.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Export/Pipeline/OrderedFrameWorkers.h"

namespace vexelo {
namespace {

// Lets a test hold frames back until others have finished, without timing.
class Gate {
public:
    // A gate never closes again, so a wait that comes after this returns at once.
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        // The condition covers both a wake-up without cause and an open() that came before the
        // wait.
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A 1 × 1 frame whose first byte names it.
WorkedFrame frameNamed(int name) {
    PixelBuffer frame(1, 1);
    frame.data()[0] = static_cast<std::uint8_t>(name);
    return {frame, {}};
}

TEST(OrderedFrameWorkers, FramesComeBackInSubmissionOrderWhateverOrderTheyFinishIn) {
    // Four workers are needed: frames 0 to 2 block until frame 3 has run, so with three workers
    // they would hold all of them and never end.
    OrderedFrameWorkers workers(4, 4);
    // Made at full size, because a Gate holds a mutex and cannot be moved, so the vector could not
    // grow.
    std::vector<Gate> gates(4);
    // Frame n waits for frame n + 1 to finish: they finish last to first.
    for (int n = 0; n < 4; ++n)
        workers.submit([&, n](int) {
            if (n < 3) gates[std::size_t(n)].wait();
            if (n > 0) gates[std::size_t(n - 1)].open();
            return frameNamed(n);
        });
    // Finished frames count as in flight until they are taken, so four submissions fill the limit
    // however far the work has got.
    EXPECT_TRUE(workers.isFull());
    for (int n = 0; n < 4; ++n) EXPECT_EQ(workers.takeOldest().pixels.data()[0], n);
    EXPECT_EQ(workers.inFlight(), 0);
    // Taking from an empty queue throws instead of waiting for a frame that nobody submitted.
    EXPECT_THROW(workers.takeOldest(), std::logic_error);
}

TEST(OrderedFrameWorkers, AFailedFrameGivesItsErrorInItsTurnEvenWhenALaterOneSucceeded) {
    OrderedFrameWorkers workers(3, 4);
    Gate laterDone;
    workers.submit([](int) { return frameNamed(0); });
    // The return type is written out because a body that only throws would otherwise be deduced as
    // void.
    workers.submit([&](int) -> WorkedFrame {
        laterDone.wait();
        throw std::runtime_error("frame 1 could not be composed");
    });
    workers.submit([&](int) {
        laterDone.open();
        return frameNamed(2);
    });
    // An error found before any work starts still takes its turn behind the three frames submitted
    // earlier.
    workers.submitFailure(std::make_exception_ptr(std::runtime_error("frame 3 had no input")));

    EXPECT_EQ(workers.takeOldest().pixels.data()[0], 0);
    try {
        workers.takeOldest();
        ADD_FAILURE() << "the failed frame was handed over";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "frame 1 could not be composed");
    }
    // The error was used up by the take that threw it, so the next take moves on to frame 2.
    EXPECT_EQ(workers.takeOldest().pixels.data()[0], 2);
    EXPECT_THROW(workers.takeOldest(), std::runtime_error);
}

TEST(OrderedFrameWorkers, EachWorkerRunsOneFrameAtATimeAndNoMoreThanTheLimitIsInFlight) {
    constexpr int workerCount = 3;
    OrderedFrameWorkers workers(workerCount, 5);
    EXPECT_EQ(workers.workerCount(), workerCount);
    std::mutex mutex;
    std::vector<int> busy(workerCount, 0);
    bool overlapped = false;
    const auto work = [&](int worker) {
        {
            std::lock_guard lock(mutex);
            // The old count is above zero when this worker number is already inside a frame. The
            // range checks come first so that a bad number is not used as an index here.
            if (worker < 0 || worker >= workerCount || busy[std::size_t(worker)]++ > 0)
                overlapped = true;
        }
        // Built without the lock, so that workers can really run side by side.
        WorkedFrame frame = frameNamed(worker);
        std::lock_guard lock(mutex);
        --busy[std::size_t(worker)];
        return frame;
    };
    for (int n = 0; n < 5; ++n) workers.submit(work);
    // The limit is on frames not yet taken, so a sixth is refused even if some of the five are
    // done, and failures count like frames.
    EXPECT_THROW(workers.submit(work), std::logic_error);
    EXPECT_THROW(workers.submitFailure(nullptr), std::logic_error);
    // One out and one in keeps five in flight for 200 rounds, giving overlaps many chances to
    // show.
    for (int n = 0; n < 200; ++n) {
        workers.takeOldest();
        workers.submit(work);
    }
    while (workers.inFlight() > 0) workers.takeOldest();
    EXPECT_FALSE(overlapped);
}

}  // namespace
}  // namespace vexelo
