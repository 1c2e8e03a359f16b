#include "Vexelo/App/Shell/State/KelvarSingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>

#include "Vexelo/App/Shell/State/KelvarLaunchArguments.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperSocket.h"

namespace vexelo {

namespace {
constexpr qint64 largestHandOff = 1 << 20;
const QByteArray handOffAccepted = "accepted\n";
}  // namespace

QString KelvarSingleInstance::defaultSocketPath() {
    // Never the shared temporary folder: another user could take the name there first.
    return QString::fromStdString(windowHelperSocketPath("vexelo-instance"));
}

KelvarSingleInstance::KelvarSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)) {}

KelvarSingleInstance::~KelvarSingleInstance() = default;

bool KelvarSingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

bool KelvarSingleInstance::peerIsSameUser(int descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return length == sizeof credentials && credentials.uid == ::getuid();
}

bool KelvarSingleInstance::handOffToRunningInstance(const QStringList& packages,
                                                    int connectMilliseconds,
                                                    int answerMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectMilliseconds)) return false;
    // Hand packages only to a server of our own user.
    if (!peerIsSameUser(static_cast<int>(socket.socketDescriptor()))) return false;
    // A launch that gave up while the first was still starting would run a second Vexelo.
    const QDeadlineTimer answered(answerMilliseconds);
    const auto left = [&answered] { return int(std::max<qint64>(answered.remainingTime(), 0)); };
    QJsonObject message{{"open", QJsonArray::fromStringList(packages)}};
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    while (socket.bytesToWrite() > 0)
        if (answered.hasExpired() || !socket.waitForBytesWritten(left())) return false;
    while (!socket.canReadLine())
        if (answered.hasExpired() || !socket.waitForReadyRead(left())) return false;
    return socket.readLine() == handOffAccepted;
}

bool KelvarSingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Left behind by a launch that ended without closing it: nobody answers there.
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (probe.waitForConnected(200)) {
            m_errorText = QStringLiteral("Another Vexelo is already listening.");
            m_server.reset();
            return false;
        }
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            m_errorText = m_server->errorString();
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) serve(socket);
    });
    return true;
}

void KelvarSingleInstance::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto readHandOff = [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > largestHandOff) socket->abort();
            return;
        }
        const QJsonDocument message = QJsonDocument::fromJson(socket->readLine());
        const QJsonValue open = message.object().value(QStringLiteral("open"));
        if (!open.isArray()) {
            socket->abort();
            return;
        }
        // Absolute paths or local file URIs: the other launch's working folder is not ours. What
        // names no local file goes on as it was given, for the alert that says so.
        QStringList packages;
        for (const QJsonValue& value : open.toArray())
            if (value.isString() && !value.toString().isEmpty())
                packages.push_back(
                    launchArgumentPath(value.toString(), {}).value_or(value.toString()));
        socket->write(handOffAccepted);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT packagesHandedOff(packages);
    };
    connect(socket, &QLocalSocket::readyRead, this, readHandOff);
    // What arrived with the connection is not announced again.
    QMetaObject::invokeMethod(socket, readHandOff, Qt::QueuedConnection);
}

}  // namespace vexelo
