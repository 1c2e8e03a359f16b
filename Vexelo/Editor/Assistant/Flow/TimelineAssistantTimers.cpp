/*
 * Runs the assistant's repeated ticks and deferred calls through Qt, so neither happens unless the
 * event loop is running.
 */
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantTimers.h"

#include <QCoreApplication>
#include <QTimer>

namespace vexelo {

namespace {

class QtRepeatingTask final : public TimelineAssistantTask {
public:
    QtRepeatingTask(std::chrono::milliseconds interval, std::function<void()> tick) {
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
        m_timer.start();
    }
    void cancel() override { m_timer.stop(); }

private:
    // The task owns its timer, so releasing the last pointer to the task ends the ticks just as
    // cancelling does. A caller has to keep the returned pointer for as long as it wants ticks.
    QTimer m_timer;
};

class QtAssistantTimers final : public TimelineAssistantTimers {
public:
    std::shared_ptr<TimelineAssistantTask> repeat(std::chrono::milliseconds interval,
                                                  std::function<void()> tick) override {
        return std::make_shared<QtRepeatingTask>(interval, std::move(tick));
    }
    void post(std::function<void()> work) override {
        // The queued connection makes the call return before `work` runs, and the application
        // object must already exist to receive it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [work = std::move(work)] { work(); },
            Qt::QueuedConnection);
    }
};

}  // namespace

std::shared_ptr<TimelineAssistantTimers> makeQtAssistantTimers() {
    return std::make_shared<QtAssistantTimers>();
}

}  // namespace vexelo
