#include "Vexelo/Capture/Sources/QueuedCallTarget.h"

#include <QCoreApplication>
#include <QObject>

namespace vexelo {

QueuedCallTarget::QueuedCallTarget() : m_object(new QObject) {}

QueuedCallTarget::~QueuedCallTarget() {
    // The object may be running the call that ends here, so it goes once that call is done. When
    // the call is one that the application drops as it ends, the application's event queue is
    // locked while the call goes and a deferred deletion posted to it never returns: the object
    // then goes with the process.
    if (QCoreApplication::closingDown() || !QCoreApplication::instance()) return;
    m_object->deleteLater();
}

void QueuedCallTarget::post(std::function<void()> call) const {
    QMetaObject::invokeMethod(m_object, std::move(call), Qt::QueuedConnection);
}

}  // namespace vexelo
