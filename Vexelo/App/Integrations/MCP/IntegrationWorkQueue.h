#pragma once

// Where the integration managers do their file work: one worker thread per manager, so that its
// steps run in the order they were asked for, each result handed back on the manager's thread.

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <utility>

namespace vexelo {

class IntegrationWorkQueue {
public:
    // Results are delivered on `owner`'s thread, and dropped once `owner` is gone.
    explicit IntegrationWorkQueue(QObject* owner) : m_owner(owner) { m_pool.setMaxThreadCount(1); }
    // Waits for the step that is running; steps not yet started never start.
    ~IntegrationWorkQueue() {
        m_pool.clear();
        m_pool.waitForDone();
    }
    IntegrationWorkQueue(const IntegrationWorkQueue&) = delete;
    IntegrationWorkQueue& operator=(const IntegrationWorkQueue&) = delete;

    // `work` runs on the worker (it must not throw and must not touch the owner); `done` gets its
    // result on the owner's thread.
    template <class Work, class Done>
    void run(Work work, Done done) {
        ++m_pending;
        QObject* owner = m_owner;
        int* pending = &m_pending;
        m_pool.start([owner, pending, work = std::move(work), done = std::move(done)]() {
            auto result = std::make_shared<decltype(work())>(work());
            QMetaObject::invokeMethod(
                owner,
                [pending, done, result]() {
                    --*pending;
                    done(std::move(*result));
                },
                Qt::QueuedConnection);
        });
    }

    bool busy() const { return m_pending > 0; }

private:
    QObject* m_owner;
    int m_pending = 0;
    QThreadPool m_pool;
};

}  // namespace vexelo
