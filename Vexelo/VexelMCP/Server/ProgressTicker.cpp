/*
 * Runs a callback every interval on a background thread; the destructor sets a flag under the
 * lock, wakes the thread and joins it. The lock is released during each callback, so stopping can
 * be requested meanwhile.
 */
#include "Vexelo/VexelMCP/Server/ProgressTicker.h"

namespace vexelo {

ProgressTicker::ProgressTicker(std::chrono::milliseconds interval, std::function<void()> tick)
    : m_thread([this, interval, tick = std::move(tick)] {
          std::unique_lock guard(m_lock);
          for (;;) {
              if (m_stop.wait_for(guard, interval, [&] { return m_stopping; })) return;
              guard.unlock();
              tick();
              guard.lock();
          }
      }) {}

ProgressTicker::~ProgressTicker() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

}  // namespace vexelo
