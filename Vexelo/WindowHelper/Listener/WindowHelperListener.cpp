#include "Vexelo/WindowHelper/Listener/WindowHelperListener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "Vexelo/Protocol/WindowHelper/WindowHelperSocket.h"

namespace vexelo {

namespace {

// A request is a few hundred bytes; a line far beyond is not one.
constexpr qsizetype maxRequestBytes = 1 << 20;

}  // namespace

bool windowHelperPeerIsSameUser(int socketDescriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof peer)
        return false;
    return peer.uid == ::geteuid();
}

WindowHelperListener::WindowHelperListener(WindowResizeXPCService& service, Options options)
    : m_service(service), m_options(std::move(options)), m_idleTimer(std::make_unique<QTimer>()) {
    // The socket file itself is closed to other users; the peer check stands behind it.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] { accept(); });
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(m_options.idleTime);
    QObject::connect(m_idleTimer.get(), &QTimer::timeout, m_idleTimer.get(), [this] {
        if (m_openConnections == 0 && m_idleHandler) m_idleHandler();
    });
}

WindowHelperListener::~WindowHelperListener() {
    m_server.close();
    m_workers.waitForDone();
    // Connections still open end now, while the idle timer their end restarts is there: left to
    // the server's own end, after the members had gone, the last of them crashed the helper.
    qDeleteAll(m_server.findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly));
}

std::string WindowHelperListener::fullServerName() const {
    return m_server.fullServerName().toStdString();
}

WindowHelperListener::ListenResult WindowHelperListener::listen(std::string* error) {
    const QString name = QString::fromStdString(windowHelperSocketPath(m_options.serviceName));
    if (name.isEmpty()) {
        if (error) *error = "No private runtime folder for the socket of " + m_options.serviceName;
        return ListenResult::failed;
    }
    if (!m_server.listen(name)) {
        if (m_server.serverError() != QAbstractSocket::AddressInUseError) {
            if (error) *error = m_server.errorString().toStdString();
            return ListenResult::failed;
        }
        // A socket file is there: another helper serves it, or one that ended left it behind.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            probe.abort();
            return ListenResult::alreadyServed;
        }
        QLocalServer::removeServer(name);
        if (!m_server.listen(name)) {
            if (error) *error = m_server.errorString().toStdString();
            return ListenResult::failed;
        }
    }
    m_idleTimer->start();
    return ListenResult::listening;
}

void WindowHelperListener::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!windowHelperPeerIsSameUser(int(socket->socketDescriptor()))) {
            WindowResizeXPCService::logger().error(
                "Refused a connection from a process of another user.");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        m_idleTimer->stop();
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
            socket->deleteLater();
            connectionEnded();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > maxRequestBytes) socket->abort();
                return;
            }
            // One request a connection: what follows its line is not read.
            QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
            const std::string line(buffer->constData(), std::size_t(end));
            const QPointer<QLocalSocket> target(socket);
            m_workers.start([this, line, target] {
                const std::string reply = m_service.replyLine(line) + "\n";
                // Back on the listener's thread, where the socket lives, if it still does.
                QMetaObject::invokeMethod(
                    &m_server,
                    [target, reply] {
                        if (!target) return;
                        target->write(reply.data(), qint64(reply.size()));
                        target->disconnectFromServer();
                    },
                    Qt::QueuedConnection);
            });
        });
        // Bytes that came with the connection itself.
        if (socket->bytesAvailable() > 0) emit socket->readyRead();
    }
}

void WindowHelperListener::connectionEnded() {
    if (--m_openConnections == 0) m_idleTimer->start();
}

}  // namespace vexelo
