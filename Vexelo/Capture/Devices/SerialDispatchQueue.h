#pragma once

// A named serial queue: one worker thread that runs the tasks it is given, one at a time, in the
// order they came. The thread carries the queue's label (cut to the 15 characters Linux keeps).

#include <functional>
#include <memory>
#include <string>

namespace vexelo {

class SerialDispatchQueue {
public:
    explicit SerialDispatchQueue(std::string label);
    // Runs the tasks already given, then ends the thread. When the last owner lets go on the
    // queue's own thread, the thread finishes its tasks on its own instead of waiting on itself.
    ~SerialDispatchQueue();
    SerialDispatchQueue(const SerialDispatchQueue&) = delete;
    SerialDispatchQueue& operator=(const SerialDispatchQueue&) = delete;

    const std::string& label() const { return m_label; }
    void async(std::function<void()> task);
    // Runs `task` on the queue and waits for it; on the queue itself it runs inline.
    void sync(const std::function<void()>& task);
    // Whether the caller runs on this queue's thread.
    bool isCurrent() const;

private:
    struct State;
    std::string m_label;
    std::shared_ptr<State> m_state;
};

}  // namespace vexelo
