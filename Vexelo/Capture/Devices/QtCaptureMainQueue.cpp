/*
 * Posts tasks to the thread of the Qt application object and tells whether the caller is on it.
 */
#include <QCoreApplication>
#include <QThread>

#include "Vexelo/Capture/Devices/CaptureMainQueue.h"

namespace vexelo {

namespace {

class QtCaptureMainQueue final : public CaptureMainQueue {
public:
    void async(std::function<void()> task) override {
        // Queued even when the caller is already on that thread, so the task never runs inside
        // this call.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                  Qt::QueuedConnection);
    }
    bool isCurrent() const override {
        return QCoreApplication::instance() &&
               QThread::currentThread() == QCoreApplication::instance()->thread();
    }
};

}  // namespace

CaptureMainQueue& qtCaptureMainQueue() {
    static QtCaptureMainQueue queue;
    return queue;
}

}  // namespace vexelo
