/*
 * Each submitted frame becomes a shared slot under one mutex: one queue keeps submission order
 * until the frame is taken, the other feeds the workers. Workers may finish slots in any order,
 * but takeOldest waits on the front slot alone, so frames leave in order. A finished frame still
 * counts against the limit until it is taken: with a limit of 3, a fourth submit throws even if
 * all three are drawn.
 */
#include "Vexelo/Export/Pipeline/OrderedFrameWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vexelo {

namespace ordered_frame_workers_detail {

struct Slot {
    OrderedFrameWorkers::Work work;
    std::optional<WorkedFrame> frame;
    std::exception_ptr error;
    bool done = false;
};

}  // namespace ordered_frame_workers_detail

using namespace ordered_frame_workers_detail;

struct OrderedFrameWorkers::State {
    int maximumInFlight = 1;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    // Every frame not yet taken, oldest first.
    std::deque<std::shared_ptr<Slot>> inFlight;
    // The submitted frames no worker has started, oldest first.
    std::deque<std::shared_ptr<Slot>> waiting;
    bool stopping = false;
    std::vector<std::thread> threads;

    void run(int worker) {
        for (;;) {
            std::shared_ptr<Slot> slot;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !waiting.empty(); });
                // Checked before the queue is read, because the destructor empties it and front()
                // would then have nothing to return.
                if (stopping) return;
                slot = std::move(waiting.front());
                waiting.pop_front();
            }
            std::optional<WorkedFrame> frame;
            std::exception_ptr error;
            try {
                frame = slot->work(worker);
            } catch (...) {
                error = std::current_exception();
            }
            // The work's captures (its inputs) go now, not when the frame is taken.
            Work spent = std::move(slot->work);
            // Done outside the lock, so destroying large inputs holds up no other thread, and
            // before done is set, so they are released by the time the frame can be taken.
            spent = nullptr;
            {
                std::lock_guard lock(mutex);
                slot->frame = std::move(frame);
                slot->error = error;
                slot->done = true;
            }
            finished.notify_all();
        }
    }
};

OrderedFrameWorkers::OrderedFrameWorkers(int workerCount, int maximumInFlight)
    : m_state(std::make_unique<State>()) {
    m_state->maximumInFlight = std::max(1, maximumInFlight);
    const int count = std::max(1, workerCount);
    m_state->threads.reserve(std::size_t(count));
    // The threads keep a bare pointer to the state, which stays valid because the destructor joins
    // them before the state goes.
    for (int worker = 0; worker < count; ++worker)
        m_state->threads.emplace_back([state = m_state.get(), worker] { state->run(worker); });
}

OrderedFrameWorkers::~OrderedFrameWorkers() {
    {
        std::lock_guard lock(m_state->mutex);
        // Set under the mutex so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        m_state->stopping = true;
        m_state->waiting.clear();
    }
    m_state->wake.notify_all();
    for (std::thread& thread : m_state->threads) thread.join();
}

int OrderedFrameWorkers::workerCount() const {
    return int(m_state->threads.size());
}

int OrderedFrameWorkers::maximumInFlight() const {
    return m_state->maximumInFlight;
}

int OrderedFrameWorkers::inFlight() const {
    std::lock_guard lock(m_state->mutex);
    return int(m_state->inFlight.size());
}

void OrderedFrameWorkers::submit(Work work) {
    auto slot = std::make_shared<Slot>();
    slot->work = std::move(work);
    {
        std::lock_guard lock(m_state->mutex);
        if (int(m_state->inFlight.size()) >= m_state->maximumInFlight)
            throw std::logic_error("No room for another frame in flight.");
        m_state->inFlight.push_back(slot);
        m_state->waiting.push_back(std::move(slot));
    }
    m_state->wake.notify_one();
}

void OrderedFrameWorkers::submitFailure(std::exception_ptr error) {
    auto slot = std::make_shared<Slot>();
    slot->error = std::move(error);
    // Already done and never put in waiting, so no worker sees it and takeOldest need not wait
    // once it reaches the front.
    slot->done = true;
    std::lock_guard lock(m_state->mutex);
    if (int(m_state->inFlight.size()) >= m_state->maximumInFlight)
        throw std::logic_error("No room for another frame in flight.");
    m_state->inFlight.push_back(std::move(slot));
}

WorkedFrame OrderedFrameWorkers::takeOldest() {
    std::shared_ptr<Slot> slot;
    {
        std::unique_lock lock(m_state->mutex);
        if (m_state->inFlight.empty()) throw std::logic_error("No frame is in flight.");
        slot = m_state->inFlight.front();
        // The slot stays queued during the wait; one thread at a time may take, since the pop
        // relies on the front being unchanged.
        m_state->finished.wait(lock, [&] { return slot->done; });
        m_state->inFlight.pop_front();
    }
    // The slot is already popped, so after an error the next call moves on to the following frame.
    if (slot->error) std::rethrow_exception(slot->error);
    if (!slot->frame) throw std::logic_error("A frame finished without a picture.");
    return std::move(*slot->frame);
}

}  // namespace vexelo
