#pragma once

// What a worker's answer runs on: calls posted here run on the thread that created the target
// (the main thread), whose Qt event loop must run.

#include <functional>

class QObject;

namespace vexelo {

class QueuedCallTarget {
public:
    QueuedCallTarget();
    // A queued call may hold the last reference to the target's owner, and its owner may then be
    // destroyed by that very call, or by the application's end dropping it.
    ~QueuedCallTarget();
    QueuedCallTarget(const QueuedCallTarget&) = delete;
    QueuedCallTarget& operator=(const QueuedCallTarget&) = delete;

    void post(std::function<void()> call) const;

private:
    QObject* m_object;
};

}  // namespace vexelo
