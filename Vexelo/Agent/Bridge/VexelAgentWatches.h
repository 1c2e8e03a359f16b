#pragma once

// Long work an agent follows by an id it chose (an export, a transcription, a scan): the work's
// watch is found by the id while the work runs, and cancelled by it, even before the work
// starts, since the cancel may overtake its work on another connection. Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>

namespace vexelo {

// `Watch` is default-constructible and has `void cancel()`.
template <class Watch>
class VexelAgentWatches {
public:
    // A watch registered under `id` until `finish`; cancelled at once when its cancel came first.
    std::shared_ptr<Watch> start(const std::string& id) {
        auto watch = std::make_shared<Watch>();
        if (m_cancelledEarly.erase(id)) watch->cancel();
        m_running[id] = watch;
        return watch;
    }
    void finish(const std::string& id) { m_running.erase(id); }
    // The watch of the work running under `id`; null when none runs.
    const Watch* find(const std::string& id) const {
        const auto found = m_running.find(id);
        return found == m_running.end() ? nullptr : found->second.get();
    }
    // True when work ran under `id`; otherwise the id is kept for work yet to start, a bounded
    // number of them.
    bool cancel(const std::string& id) {
        if (const auto found = m_running.find(id); found != m_running.end()) {
            found->second->cancel();
            return true;
        }
        if (m_cancelledEarly.size() < 256) m_cancelledEarly.insert(id);
        return false;
    }

private:
    std::map<std::string, std::shared_ptr<Watch>> m_running;
    std::set<std::string> m_cancelledEarly;
};

}  // namespace vexelo
