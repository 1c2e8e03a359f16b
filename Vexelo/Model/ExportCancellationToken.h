#pragma once

// The flag by which a caller stops a running export. Set once, never reset; the export polls it.

#include <mutex>

namespace vexelo {

class ExportCancellationToken {
public:
    void cancel() {
        std::lock_guard guard(m_lock);
        m_isCancelled = true;
    }
    bool isCancelled() const {
        std::lock_guard guard(m_lock);
        return m_isCancelled;
    }

private:
    mutable std::mutex m_lock;
    bool m_isCancelled = false;
};

}  // namespace vexelo
