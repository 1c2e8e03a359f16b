#pragma once

// A planner service on a loopback port that a test scripts: it records every request it reads
// and answers with a status and a body, stays silent, trickles an answer that never ends, or
// floods one as fast as the connection takes it.

#include <QTcpServer>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace vexelo::test {

class PlannerStandIn : public QObject {
public:
    struct Request {
        std::string method;
        std::string path;
        // Names in lower case.
        std::map<std::string, std::string> headers;
        std::string body;
    };

    enum class Mode { answer, silence, trickle, flood };

    struct Script {
        Mode mode = Mode::answer;
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> extraHeaders;
        // Trickle: one byte of a body that is never finished, at this interval.
        std::chrono::milliseconds trickleInterval{25};
    };

    // Listens on 127.0.0.1, port 0.
    PlannerStandIn();
    ~PlannerStandIn() override;

    quint16 port() const;
    std::string baseURL() const;
    void setScript(Script script) { m_script = std::move(script); }

    const std::vector<Request>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    // Bytes of flooded body the connection took, and whether the client has closed it.
    std::size_t floodedBytes() const { return m_flooded; }
    bool floodClosed() const { return m_floodClosed; }

private:
    void accept();

    QTcpServer m_server;
    Script m_script;
    std::vector<Request> m_requests;
    int m_connections = 0;
    std::size_t m_flooded = 0;
    bool m_floodClosed = false;
};

// Creates the Qt core application once per process.
void ensurePlannerTestApplication();

}  // namespace vexelo::test
