#pragma once

// The application's side of the window helper. Each call opens its own local-socket connection
// to the helper's service, sends one request line and waits, within a time limit, for the one
// reply line that settles it; the connection is closed when the call ends, whichever way.
//
// Wire form, one JSON object a line each way:
//   request  {"method": "<method name>", "data": "<the request's JSON text>"}   (no data for the
//            Accessibility request)
//   reply    {"data": "<the reply's JSON text>"} or {"error": "<transport error text>"}
//
// When no helper listens under the service name, the call starts the helper program (by default
// the one beside the running program) and connects once it listens, within the same limit. A
// helper that runs as another user is not spoken to.
//
// Calls block their thread for at most the time limit and may run on any thread; callers on the
// main thread run them on a worker.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Sources/WindowResizeError.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

class QDeadlineTimer;
class QLocalSocket;
class QString;

namespace vexelo {

class WindowResizeHelperClient {
public:
    struct Options {
        std::string serviceName{windowResizeHelperServiceName};
        // A helper that does not settle a call within this fails it as unavailable.
        std::chrono::milliseconds timeLimit = std::chrono::seconds(10);
        // Points; nothing when there is no screen. By default the primary X monitor's height.
        std::function<std::optional<double>()> primaryScreenHeight;
        // Started with "--service <serviceName>" when nothing listens; by default
        // "VexelWindowHelper" in the running program's folder, when it is there. Empty: never.
        std::optional<std::string> helperProgram;
    };

    // Created on first use and kept for the application's lifetime.
    static WindowResizeHelperClient& shared();

    explicit WindowResizeHelperClient(Options options);

    const std::string& serviceName() const { return m_options.serviceName; }

    // All throw WindowResizeError.
    void requestAccessibilityAccess() const;
    WindowResizeOutcome resizeWindow(const WindowResizeRequest& request) const;
    void revealWindow(const WindowResizeRequest& request) const;

    WindowResizeOutcome resizeWindow(const CaptureSourceItem& item,
                                     WindowResizePreset preset) const;
    // `targetFrame` in screen coordinates: origin bottom-left of the primary screen, y upwards.
    WindowResizeOutcome resizeWindow(const CaptureSourceItem& item,
                                     const CaptureSourceRect& targetFrame) const;
    void revealWindow(const CaptureSourceItem& item) const;

    // The request for a window item; throws notWindowSource or missingOwningProcess.
    static WindowResizeRequest requestFor(const CaptureSourceItem& item, WindowResizePreset preset,
                                          std::optional<WindowResizeRect> targetFrame);

private:
    struct Reply {
        std::optional<std::string> data;
        std::optional<std::string> error;
    };
    Reply call(std::string_view method, const std::optional<std::string>& data) const;
    std::string serviceDetail() const;
    QString socketPath() const;
    // Starts the helper and waits until it accepts `socket`'s connection; false when there is
    // no helper to start or it ended first.
    bool startHelper(QLocalSocket& socket, const QDeadlineTimer& deadline) const;
    WindowHelperActionResponse actionReply(const Reply& reply) const;

    Options m_options;
};

}  // namespace vexelo
