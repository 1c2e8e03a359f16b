#pragma once

// The application's end of the code editor's extension: a loopback TCP listener carrying one
// JSON line per message each way. It keeps what the extensions announce, the editor's latest
// state, the editor events of a running recording, and the automation commands awaiting their
// answers. Owned by the thread that created it (the main thread for `shared`), whose event loop
// drives the sockets. The header holds no Qt type.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/Capture/Bridges/BridgeClock.h"
#include "Vexelo/Capture/Bridges/IDEAutomationSettings.h"
#include "Vexelo/Capture/Bridges/IDEBridgeMessages.h"
#include "Vexelo/Capture/Bridges/RecordedEventBound.h"
#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/IDEState.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

class QTcpServer;

namespace vexelo {

// The observed fields of IDEBridge that an assignment changed.
struct IDEBridgeChanges {
    enum Field : std::uint32_t {
        listenerFD = 1u << 0,
        listenerSource = 1u << 1,
        connectionSources = 1u << 2,
        connections = 1u << 3,
        pendingCommands = 1u << 4,
        listenerReady = 1u << 5,
        listenerErrorDescription = 1u << 6,
        connectedEditorCount = 1u << 7,
        latestSnapshot = 1u << 8,
        connectedExtensionVersion = 1u << 9,
        latestStateValue = 1u << 10,
        latestEventAt = 1u << 11,
        lastEventType = 1u << 12,
        focused = 1u << 13,
        recordingStartedAt = 1u << 14,
        recordedEvents = 1u << 15,
    };
    std::uint32_t fields = 0;

    bool contains(Field f) const { return (fields & f) != 0; }
    void formUnion(const IDEBridgeChanges& more) { fields |= more.fields; }
    bool empty() const { return fields == 0; }
};

class IDEBridge {
public:
    static constexpr std::uint16_t defaultPort = 49152;

    struct Connection {
        std::optional<std::int64_t> protocolVersion;
        std::set<std::string> capabilities;
        std::optional<std::string> extensionVersion;
        std::optional<IDEBridgeEditorSnapshot> snapshot;
        bool isFocused = false;

        bool operator==(const Connection&) const = default;
    };

    struct ConnectedExtension {
        std::optional<std::string> editorName;
        std::optional<std::string> version;

        bool operator==(const ConnectedExtension&) const = default;
    };

    // What a peer may cost before it is dropped.
    struct Limits {
        // A line longer than this closes its connection.
        std::size_t maxLineBytes = 1u << 20;
        // A peer that has sent nothing this long after connecting is dropped.
        double silentPeerSeconds = 60;
        // A peer that stops in the middle of a line for this long is dropped.
        double stalledLineSeconds = 30;
        // Unsent command bytes beyond this close the connection rather than pile up.
        std::size_t maxQueuedWriteBytes = 4u << 20;
        double commandAcknowledgeSeconds = 15;
        // What one recording keeps, counted in events and in the bytes of their lines; later
        // events still update the editor's state but are not kept.
        std::size_t maxRecordedEvents = 100000;
        std::size_t maxRecordedBytes = std::size_t{32} << 20;
    };

    struct Options {
        // 0 picks a free port (tests).
        std::uint16_t port = defaultPort;
        std::shared_ptr<BridgeClock> clock;
        std::shared_ptr<IDEAutomationSettings> settings;
        Limits limits;
        // Empty: a peer's owner is asked of the kernel by the connection's exact tuple. A folder
        // of tcp and tcp6 tables in the form of /proc/net's is read in its place (tests).
        std::string procNetFolder;
    };

    using CommandOutcome = std::variant<IDEBridgeCommandResponse, VexelAgentError, EncodingError>;
    using CommandCompletion = std::function<void(CommandOutcome)>;

    // Created on first use, on port 49152 with the application's clock and defaults. Using it
    // (the capture engine does) opens no port: the application's start-up calls start(), which
    // a UI-testing launch leaves out.
    static IDEBridge& shared();

    // Does not listen until start().
    explicit IDEBridge(Options options);
    ~IDEBridge();
    IDEBridge(const IDEBridge&) = delete;
    IDEBridge& operator=(const IDEBridge&) = delete;

    // Opens the listener unless it runs; after a failed start it tries again.
    void start();

    Observable<IDEBridgeChanges>& observable() { return m_observable; }

    // Transport.
    std::optional<int> listenerFD() const { return m_listenerFD; }
    bool listenerReady() const { return m_listenerReady; }
    const std::optional<std::string>& listenerErrorDescription() const {
        return m_listenerErrorDescription;
    }
    std::int64_t connectedEditorCount() const { return m_connectedEditorCount; }
    const std::map<int, Connection>& connections() const { return m_connections; }
    std::size_t pendingCommandCount() const { return m_pendingCommands.size(); }
    // The port bound, once listening.
    std::uint16_t port() const { return m_boundPort; }
    std::vector<ConnectedExtension> connectedExtensions() const;

    // Editor state.
    const std::optional<IDEBridgeEditorSnapshot>& latestSnapshot() const {
        return m_latestSnapshot;
    }
    const std::optional<std::string>& connectedExtensionVersion() const {
        return m_connectedExtensionVersion;
    }
    const std::optional<IDEState>& latestStateValue() const { return m_latestStateValue; }
    std::optional<Date> latestEventAt() const { return m_latestEventAt; }
    std::optional<IDEBridgeEventType> lastEventType() const { return m_lastEventType; }
    bool focused() const { return m_focused; }

    // Recording collection: the capture engine begins it, then takes the list and clears both.
    void beginRecording(Date startedAt);
    std::optional<Date> recordingStartedAt() const { return m_recordingStartedAt; }
    void setRecordingStartedAt(std::optional<Date> date);
    const std::vector<IDERecordedEventPayload>& recordedEvents() const { return m_recordedEvents; }
    void setRecordedEvents(std::vector<IDERecordedEventPayload> events);
    // The editor state while it is focused and its last event is at most 3 s old.
    std::optional<IDEState> recentState(bool suppressed) const;

    // Automation.
    bool hasAutomationExtension() const;
    std::optional<std::string> automationUnavailableReason() const;
    IDEBridgeCommandResponse automationStatus() const;
    // Writes the command to the best editor connection and calls `completion` exactly once: with
    // the response, or the reason it failed (at once when no command can be sent).
    void sendCommand(const std::string& operation, const VexelJSONValue& params,
                     CommandCompletion completion);
    static std::optional<VexelNormalizedRect> beatRegion(
        const std::optional<IDEBridgeEditorSnapshot>& snapshot, const VexelJSONValue& params);

private:
    struct Transport;
    // A server over the listening descriptor `fd` with the bridge's handlers; none, with the
    // reason logged, when it does not take the descriptor.
    QTcpServer* makeListener(int fd);
    void acceptLater();
    struct PendingCommand {
        int connectionFD = -1;
        VexelJSONValue params;
        CommandCompletion continuation;
        BridgeClock::TimerID timer = 0;
    };

    // One decoded line, on the owner thread.
    void handleEvent(const IDEBridgeIncomingEvent& event, int fd, std::size_t bytes);
    void handleHello(const IDEBridgeIncomingEvent& event, int fd);
    void applyEditorEvent(const IDEBridgeIncomingEvent& event, IDEBridgeEventType type, int fd,
                          std::size_t bytes);
    void handleCommandResult(const IDEBridgeIncomingEvent& event, int fd);
    void markFocusedConnection(int fd);
    void refreshConnectedExtensionVersion();
    void adoptSnapshot(int fd, const IDEBridgeEditorSnapshot& snapshot);

    void registerConnection(int fd);
    void closeConnection(int fd);
    // Fails the command if it is still pending.
    void failPendingCommand(const Uuid& id, const std::string& message);
    // Descriptor of the connection that takes `operation`, or the reason there is none.
    std::variant<int, VexelAgentError> selectConnection(const std::string& operation) const;
    void setConnectedEditorCount();

    template <class T>
    void assign(T& field, T value, IDEBridgeChanges::Field which);
    void changed(IDEBridgeChanges::Field which);

    Options m_options;
    std::unique_ptr<Transport> m_transport;
    Observable<IDEBridgeChanges> m_observable;

    std::optional<int> m_listenerFD;
    std::map<int, Connection> m_connections;
    std::map<Uuid, PendingCommand> m_pendingCommands;
    bool m_listenerReady = false;
    std::optional<std::string> m_listenerErrorDescription;
    std::int64_t m_connectedEditorCount = 0;
    std::uint16_t m_boundPort = 0;

    std::optional<IDEBridgeEditorSnapshot> m_latestSnapshot;
    std::optional<std::string> m_connectedExtensionVersion;
    std::optional<IDEState> m_latestStateValue;
    std::optional<Date> m_latestEventAt;
    std::optional<IDEBridgeEventType> m_lastEventType;
    bool m_focused = false;
    std::optional<Date> m_recordingStartedAt;
    std::vector<IDERecordedEventPayload> m_recordedEvents;
    RecordedEventBound m_recordedBound;

    // Timers and deferred work hold this weakly.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace vexelo
