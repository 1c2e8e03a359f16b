#pragma once

// The application's end of the agent interface: a loopback TCP listener at a port the system
// picks at each launch, one JSON request per line, one answer line per request. Sockets are read
// and written on the bridge's own thread with poll(); decoding, the token check and the methods
// run on the main thread, one queued task per line, so a method that waits holds up only its
// own request and answers may leave in another order than their requests (clients match ids). A
// connection that closes marks its caller gone: a call of it still waiting, for the main thread,
// a window reading its package or a take that is starting, is then dropped unrun.
//
// At most 64 connections are open at once, and at most 64 requests in flight per connection
// (reading pauses beyond), one for a peer that has not shown the token. A newcomer has a second to
// show the token (in a request that passed the check, or in the first 64 KiB of a line) before it
// counts as a stranger: our own client writes its line at once, so it is never judged before its
// line is read. Strangers share at most 16 of the places, the longest-standing giving way to the
// next, and each has 10 s in all from its connection, however many bytes it sends; a line of such a
// peer must show the token within its first 64 KiB. When every place is taken by a peer that showed
// the token or is still within its second, a newcomer is turned away rather than anyone who may be
// ours. A line longer than 256 MiB is too large for anyone. A peer turned away (the places full,
// given way, a line too large) is told so in one line before the close.

#include <QObject>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
        std::size_t maxUnverifiedConnections = 16;
        std::size_t maxInFlightPerConnection = 64;
        std::size_t maxInFlightPerUnverifiedConnection = 1;
        // From the connection, for a peer that has not shown the token.
        std::chrono::milliseconds unverifiedDeadline{10000};
        // From the connection: until then a peer without a line counts as no stranger.
        std::chrono::milliseconds firstLineGrace{1000};
        std::chrono::milliseconds descriptorRefreshInterval{2000};
        // The socket thread's clock; tests move it.
        std::function<std::chrono::steady_clock::time_point()> now;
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
    void handleLine(std::uint64_t connection, const std::string& line,
                    const std::shared_ptr<const VexelAgentCaller>& caller);

    Options m_options;
    std::string m_token;
    std::uint16_t m_port = 0;
    bool m_listenerReady = false;
    std::optional<std::string> m_listenerErrorDescription;
    std::unique_ptr<IOLoop> m_loop;
};

}  // namespace vexelo
