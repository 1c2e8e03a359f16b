#pragma once

// One-shot delayed work on the main thread, cancellable: the hover delay of tooltips, the end of
// a commit flash, the caret's blink. Windows use the main queue's scheduler (a Qt timer each);
// tests move a ManualKelvarDelayScheduler, whose clock stands still until told.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vexelo {

class KelvarDelayScheduler {
public:
    using WorkID = std::uint64_t;

    virtual ~KelvarDelayScheduler() = default;

    // Runs `work` once, `seconds` from now (at once on the next turn for 0 or less). Ids are
    // never 0 and never reused.
    virtual WorkID scheduleAfter(double seconds, std::function<void()> work) = 0;
    // The work is not run any more. Unknown, finished and cancelled ids are ignored.
    virtual void cancel(WorkID work) = 0;

    // The scheduler of the GUI thread's event loop, made on first use there.
    static KelvarDelayScheduler& mainQueue();
};

class ManualKelvarDelayScheduler final : public KelvarDelayScheduler {
public:
    WorkID scheduleAfter(double seconds, std::function<void()> work) override;
    void cancel(WorkID work) override;

    // Moves the clock on, running the work that falls due on the way in time order (work due
    // at one moment in the order it was scheduled), also work scheduled meanwhile.
    void advance(double seconds);

    double now() const { return m_now; }
    std::size_t pendingCount() const { return m_items.size(); }

private:
    struct Item {
        WorkID id = 0;
        double due = 0;
        std::function<void()> work;
    };

    std::vector<Item> m_items;
    double m_now = 0;
    WorkID m_nextID = 1;
};

}  // namespace vexelo
