#pragma once

// One running Vexelo per user. The first launch listens on a local socket in the user's runtime
// folder; a later launch hands its packages to it and exits. A peer that is not the same user
// is refused.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace vexelo {

class KelvarSingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket in the user's private runtime folder ($XDG_RUNTIME_DIR when it is one, else a
    // folder of this user's own); empty when there is none, and the launch then runs alone.
    static QString defaultSocketPath();

    explicit KelvarSingleInstance(QString socketPath = defaultSocketPath(),
                                  QObject* parent = nullptr);
    ~KelvarSingleInstance() override;

    // Hands `packages` to a running instance; true when one took them (this launch then exits).
    // An instance that took the connection may still be starting (it listens before its event
    // loop runs), so its answer is waited for longer than the connection.
    bool handOffToRunningInstance(const QStringList& packages, int connectMilliseconds = 2000,
                                  int answerMilliseconds = 15000);
    // Starts listening; false when the socket cannot be made (the launch runs on alone).
    bool listen();
    bool isListening() const;
    const QString& socketPath() const { return m_socketPath; }
    const QString& errorText() const { return m_errorText; }

    // Whether the process at the other end of the connected socket `descriptor` runs as this
    // process's user.
    static bool peerIsSameUser(int descriptor);

Q_SIGNALS:
    // Another launch asked for these packages (possibly none: it wants the application shown).
    void packagesHandedOff(const QStringList& packages);

private:
    void serve(QLocalSocket* socket);

    QString m_socketPath;
    QString m_errorText;
    std::unique_ptr<QLocalServer> m_server;
};

}  // namespace vexelo
