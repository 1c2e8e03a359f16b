#include "Vexelo/Platform/Qt/ObservationSignal.h"

#include <QMetaObject>
#include <QThread>

namespace vexelo {

void ObservationSignal::relay(std::any changes) {
    if (QThread::currentThread() == thread()) {
        emit changed(changes);
        return;
    }
    // Queued with this object as context: dropped if it is gone by the time its thread runs it.
    QMetaObject::invokeMethod(
        this, [this, changes = std::move(changes)] { emit changed(changes); },
        Qt::QueuedConnection);
}

}  // namespace vexelo
