/*
 * Provides delayed one-shot work in two forms: one with a Qt timer per item, the other with a list
 * and a clock moved by hand. Both take an item out of their records before running it, so work may
 * schedule or cancel freely, its own id included.
 */
#include "Vexelo/UI/Hover/KelvarDelayScheduler.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vexelo {
namespace {

class MainQueueDelayScheduler final : public KelvarDelayScheduler {
public:
    WorkID scheduleAfter(double seconds, std::function<void()> work) override {
        const WorkID id = m_nextID++;
        auto* timer = new QTimer(&m_owner);
        timer->setSingleShot(true);
        const double milliseconds = std::isfinite(seconds) ? std::max(seconds, 0.0) * 1000 : 0;
        // 0.35 s becomes 350 ms. The cap of 2.0e9 keeps the value within a 32-bit int, and
        // infinite or NaN delays have already become 0.
        timer->setInterval(static_cast<int>(std::lround(std::min(milliseconds, 2.0e9))));
        QObject::connect(timer, &QTimer::timeout, &m_owner, [this, id, work = std::move(work)] {
            finish(id);
            work();
        });
        m_timers.emplace(id, timer);
        timer->start();
        return id;
    }

    void cancel(WorkID work) override { finish(work); }

private:
    void finish(WorkID id) {
        const auto found = m_timers.find(id);
        if (found == m_timers.end()) return;
        found->second->stop();
        // Deletion is deferred because this also runs inside the timer's own timeout signal, whose
        // connection holds the work about to be called.
        found->second->deleteLater();
        m_timers.erase(found);
    }

    QObject m_owner;
    std::unordered_map<WorkID, QTimer*> m_timers;
    WorkID m_nextID = 1;
};

}  // namespace

KelvarDelayScheduler& KelvarDelayScheduler::mainQueue() {
    // Never destroyed: its timers belong to the event loop, which may outlive static teardown.
    static auto* scheduler = new MainQueueDelayScheduler;
    return *scheduler;
}

KelvarDelayScheduler::WorkID ManualKelvarDelayScheduler::scheduleAfter(double seconds,
                                                                       std::function<void()> work) {
    const WorkID id = m_nextID++;
    const double delay = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
    m_items.push_back({id, m_now + delay, std::move(work)});
    return id;
}

void ManualKelvarDelayScheduler::cancel(WorkID work) {
    std::erase_if(m_items, [work](const Item& item) { return item.id == work; });
}

void ManualKelvarDelayScheduler::advance(double seconds) {
    const double target = m_now + seconds;
    while (true) {
        auto next = m_items.end();
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            // The strict comparison keeps the earlier entry when two are due together, and entries
            // stand in the order they were scheduled.
            if (it->due <= target && (next == m_items.end() || it->due < next->due)) next = it;
        }
        if (next == m_items.end()) break;
        m_now = std::max(m_now, next->due);
        // Moved out and erased first, since the work may change `m_items` and invalidate the
        // iterator; the search then starts afresh. With work due at 1 and 2, advance(5) from 0
        // runs the first at 1; if that schedules more after 3, it runs at 4, and the clock ends at
        // 5.
        const std::function<void()> work = std::move(next->work);
        m_items.erase(next);
        work();
    }
    m_now = target;
}

}  // namespace vexelo
