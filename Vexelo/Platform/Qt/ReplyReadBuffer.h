#pragma once

// A network reply whose read buffer holds at most `bytes`, so that the network thread stops
// reading the socket once that much waits for the reply's own thread, however long that thread
// is busy. The reply hears of a buffer size only once its transfer has begun, on the next turn
// of the event loop: it is told now and again then, before any answer can come.

#include <QMetaObject>
#include <QNetworkReply>

namespace vexelo {

inline void boundReplyReadBuffer(QNetworkReply* reply, qint64 bytes) {
    reply->setReadBufferSize(bytes);
    QMetaObject::invokeMethod(
        reply, [reply, bytes] { reply->setReadBufferSize(bytes); }, Qt::QueuedConnection);
}

}  // namespace vexelo
