/*
 * Plays the helper's side of a local-socket connection so that client code can be tested against
 * chosen replies. The constructor starts a thread and has it listen before returning. For a
 * request, that thread gathers bytes up to a newline, records the parsed envelope, asks the script
 * and acts on its reply. The record is shared with the test's thread under a mutex, while the
 * server object belongs to its own thread and is both created and destroyed there.
 */
#pragma once

// A window helper for tests: a local server on its own thread that answers each request line
// with what the test's script says, or holds the connection without answering, or drops it.

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vexelo::test {

// The two texts count only for the answer kind. Either may be absent, and an absent one is left
// out of the reply line, so a reply with neither is sent as an empty JSON object.
struct WindowHelperScriptedReply {
    enum class Kind { answer, never, hangUp } kind = Kind::answer;
    std::optional<std::string> data;
    std::optional<std::string> error;

    static WindowHelperScriptedReply withData(std::string data) {
        return {Kind::answer, std::move(data), std::nullopt};
    }
};

class WindowHelperTestServer {
public:
    using Script = std::function<WindowHelperScriptedReply(const std::string& method,
                                                           const std::optional<std::string>& data)>;

    explicit WindowHelperTestServer(Script script) : m_script(std::move(script)) {
        m_path = m_dir.path() + "/helper";
        m_context.moveToThread(&m_thread);
        m_thread.start();
        // Blocks until listen() has run on the server's thread, so a client may connect as soon as
        // the constructor returns.
        QMetaObject::invokeMethod(
            &m_context, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~WindowHelperTestServer() {
        // The server must be deleted on the thread it lives in, and its sockets go with it as its
        // children. This has to come before quit(), because a blocking call to a stopped event
        // loop would never return.
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    std::string serviceName() const { return m_path.toStdString(); }

    // The envelopes received so far, as parsed JSON.
    std::vector<nlohmann::json> received() const {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    struct Context : QObject {};

    void listen() {
        m_server = std::make_unique<QLocalServer>();
        m_server->listen(m_path);
        QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                // Shared with the handler below, so the gathered bytes last as long as the
                // connection does.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const auto end = buffer->indexOf('\n');
                    // A read may bring only part of a line, so wait for more.
                    if (end < 0) return;
                    const auto envelope =
                        nlohmann::json::parse(buffer->constData(), buffer->constData() + end);
                    {
                        // Recorded before the script is asked, so a client that has its answer can
                        // count on received() holding the request.
                        const std::lock_guard lock(m_mutex);
                        m_received.push_back(envelope);
                    }
                    std::optional<std::string> data;
                    if (envelope.contains("data")) data = envelope["data"].get<std::string>();
                    // The script runs on the server's thread without the mutex, so a test may
                    // change what it captured by reference only between requests.
                    const auto reply = m_script(envelope["method"].get<std::string>(), data);
                    if (reply.kind == WindowHelperScriptedReply::Kind::hangUp) {
                        socket->disconnectFromServer();
                        return;
                    }
                    // The socket stays open and silent, which leaves the client to its own time
                    // limit.
                    if (reply.kind == WindowHelperScriptedReply::Kind::never) return;
                    nlohmann::json out = nlohmann::json::object();
                    if (reply.data) out["data"] = *reply.data;
                    if (reply.error) out["error"] = *reply.error;
                    const std::string line = out.dump() + "\n";
                    socket->write(line.data(), qint64(line.size()));
                    socket->flush();
                });
                QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                 &QObject::deleteLater);
            }
        });
    }

    Script m_script;
    QTemporaryDir m_dir;
    QString m_path;
    QThread m_thread;
    Context m_context;
    std::unique_ptr<QLocalServer> m_server;
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_received;
};

}  // namespace vexelo::test
