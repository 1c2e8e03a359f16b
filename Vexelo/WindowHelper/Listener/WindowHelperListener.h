#pragma once

// The helper's local socket: it listens under the service name, accepts connections only from
// processes of its own user, reads one request line from each and answers it with the reply
// line of the endpoint. Each request runs on a worker thread of its own, so a slow request
// never holds up another connection. With no connection open for the idle time it says so,
// and the program ends, as a service the system started on demand would be ended.

#include <QLocalServer>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Vexelo/WindowHelper/Service/WindowResizeXPCService.h"

class QTimer;

namespace vexelo {

// Whether the process at the other end of a connected local socket runs as this process's user.
bool windowHelperPeerIsSameUser(int socketDescriptor);

class WindowHelperListener {
public:
    struct Options {
        std::string serviceName{windowResizeHelperServiceName};
        std::chrono::milliseconds idleTime = std::chrono::seconds(60);
    };

    WindowHelperListener(WindowResizeXPCService& service, Options options);
    ~WindowHelperListener();

    enum class ListenResult { listening, alreadyServed, failed };
    // Takes over a socket file that no helper serves any more. `error` receives the reason of a
    // failure.
    ListenResult listen(std::string* error = nullptr);
    // The socket file's path.
    std::string fullServerName() const;

    // Called on the listener's thread when the idle time passes with no connection open.
    void setIdleHandler(std::function<void()> handler) { m_idleHandler = std::move(handler); }

private:
    void accept();
    void connectionEnded();

    WindowResizeXPCService& m_service;
    Options m_options;
    QLocalServer m_server;
    std::unique_ptr<QTimer> m_idleTimer;
    std::function<void()> m_idleHandler;
    int m_openConnections = 0;
    // Declared last: it waits for the running requests before anything they reply through goes.
    QThreadPool m_workers;
};

}  // namespace vexelo
