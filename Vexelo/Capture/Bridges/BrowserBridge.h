#pragma once

// The application's end of the browser extensions: an HTTP listener on the loopback interface
// that takes one browser event per request, remembers the latest, and collects the events of a
// running recording. Owned by the thread that created it (the main thread for `shared`), whose
// event loop drives the sockets. The header holds no Qt type.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Capture/Bridges/BridgeClock.h"
#include "Vexelo/Capture/Bridges/RecordedEventBound.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"

namespace vexelo {

class BrowserListener;

struct BrowserBridgeChanges {
    enum Field : std::uint32_t {
        listener = 1u << 0,
        listenerReady = 1u << 1,
        listenerErrorDescription = 1u << 2,
        latestEvent = 1u << 3,
        latestEventAt = 1u << 4,
        recordingStartedAt = 1u << 5,
        recordedEvents = 1u << 6,
    };
    std::uint32_t fields = 0;

    bool contains(Field f) const { return (fields & f) != 0; }
    void formUnion(const BrowserBridgeChanges& more) { fields |= more.fields; }
    bool empty() const { return fields == 0; }
};

class BrowserBridge {
public:
    static constexpr std::uint16_t defaultPort = 49153;

    struct Limits {
        // Header block and body together; more is answered 413.
        std::size_t maxRequestBytes = 1u << 20;
        // A request not complete this long after the connection came is answered 408.
        double requestTimeLimitSeconds = 5;
        // What one recording keeps, counted in events and in the bytes of their requests'
        // bodies; later events of that recording are answered but not kept.
        std::size_t maxRecordedEvents = 20000;
        std::size_t maxRecordedBytes = std::size_t{16} << 20;
    };

    struct Options {
        // 0 picks a free port (tests).
        std::uint16_t port = defaultPort;
        std::shared_ptr<BridgeClock> clock;
        Limits limits;
        // Empty: a peer's owner is asked of the kernel by the connection's exact tuple. A folder
        // of tcp and tcp6 tables in the form of /proc/net's is read in its place (tests).
        std::string procNetFolder;
    };

    // Created, and its listener started, on first use, on port 49153.
    static BrowserBridge& shared();

    explicit BrowserBridge(Options options);
    ~BrowserBridge();
    BrowserBridge(const BrowserBridge&) = delete;
    BrowserBridge& operator=(const BrowserBridge&) = delete;

    // Starts the listener unless one exists.
    void start();
    // Drops the listener and starts a new one.
    void restart();

    Observable<BrowserBridgeChanges>& observable() { return m_observable; }

    bool hasListener() const;
    bool listenerReady() const { return m_listenerReady; }
    const std::optional<std::string>& listenerErrorDescription() const {
        return m_listenerErrorDescription;
    }
    // The port bound, while listening.
    std::uint16_t port() const { return m_boundPort; }
    const std::optional<BrowserRecordedEventPayload>& latestEvent() const { return m_latestEvent; }
    std::optional<Date> latestEventAt() const { return m_latestEventAt; }

    // Set and cleared by the capture engine around a recording.
    std::optional<Date> recordingStartedAt() const { return m_recordingStartedAt; }
    void setRecordingStartedAt(std::optional<Date> date);
    const std::vector<BrowserRecordedEventPayload>& recordedEvents() const {
        return m_recordedEvents;
    }
    void setRecordedEvents(std::vector<BrowserRecordedEventPayload> events);

private:
    struct Transport;
    friend struct Transport;

    // An accepted event, after its answer went out; `bytes` is the size of its request's body.
    void recordEvent(const BrowserRecordedEventPayload& event, std::size_t bytes);
    void installHandlers(BrowserListener* server);
    void acceptLater();
    void listenerFailed(const std::string& description);

    template <class T>
    void assign(T& field, T value, BrowserBridgeChanges::Field which);

    Options m_options;
    std::unique_ptr<Transport> m_transport;
    Observable<BrowserBridgeChanges> m_observable;

    bool m_listenerReady = false;
    std::optional<std::string> m_listenerErrorDescription;
    std::optional<BrowserRecordedEventPayload> m_latestEvent;
    std::optional<Date> m_latestEventAt;
    std::optional<Date> m_recordingStartedAt;
    std::vector<BrowserRecordedEventPayload> m_recordedEvents;
    // The body bytes of the events kept for the running recording, and whether that recording
    // has reached its bound (said once in the log).
    RecordedEventBound m_recordedBound;
    std::uint16_t m_boundPort = 0;

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// "Chrome" for "vexel.chrome", "Safari" for "vexel.safari" (exact); nothing otherwise.
std::optional<std::string> browserSourceDisplayName(const std::optional<std::string>& source);

}  // namespace vexelo
