#pragma once

// The application's end of the agent interface: a loopback TCP listener at a port the system
// picks at each launch, one JSON request per line, one answer line per request. Sockets are read
// and written on the bridge's own thread with poll(); decoding, the token check and the methods
// run on the main thread, one queued task per line, so a method that waits holds up only its
// own request and answers may leave in another order than their requests (clients match ids).
//
// Bounds on a peer before any of its requests passed the token check: 64 KiB without a line
// feed unless the buffer holds the token's text, 30 s idle, at most 64 requests in flight per
// connection (reading pauses beyond), and at most 64 connections open at once. A line longer
// than 256 MiB closes its connection.

#include <QObject>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Agent/Bridge/BridgeLineFramer.h"
#include "Vexelo/Agent/Bridge/VexelAgentDispatchTypes.h"

namespace vexelo {

class VexelAgentBridge : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Where the endpoint file goes (VexelAgentEndpoint); empty: the user's home folder.
        std::filesystem::path home;
        VexelAgentDispatchFunction dispatch;
        BridgeLineLimits limits;
        std::size_t maxConnections = 64;
        std::size_t maxInFlightPerConnection = 64;
        std::chrono::milliseconds unverifiedIdleLimit{30000};
        std::chrono::milliseconds descriptorRefreshInterval{2000};
    };

    // The application's bridge over the agent method table; created on first use.
    static VexelAgentBridge& shared();

    explicit VexelAgentBridge(Options options, QObject* parent = nullptr);
    // Stops listening and closes every connection (the application's bridge lives for the run).
    ~VexelAgentBridge() override;

    // Main thread. Opens the listener and publishes the endpoint; nothing while listening.
    // Failures land in listenerErrorDescription and the log.
    void start();

    bool listenerReady() const { return m_listenerReady; }
    const std::optional<std::string>& listenerErrorDescription() const {
        return m_listenerErrorDescription;
    }
    std::uint16_t port() const { return m_port; }
    // Never logged.
    const std::string& token() const { return m_token; }

Q_SIGNALS:
    void stateChanged();

private:
    struct IOLoop;
    void handleLine(std::uint64_t connection, const std::string& line);

    Options m_options;
    std::string m_token;
    std::uint16_t m_port = 0;
    bool m_listenerReady = false;
    std::optional<std::string> m_listenerErrorDescription;
    std::unique_ptr<IOLoop> m_loop;
};

}  // namespace vexelo
