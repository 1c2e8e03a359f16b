/*
 * Turns a window resize, reveal or accessibility request into one exchange with a separate helper
 * process. The overloads taking a capture item build a request with `requestFor` and hand it to
 * the overloads taking a request, which encode it and pass it to `call`. `call` connects, falls
 * back to `startHelper` when nobody listens, checks who is on the other end, then writes one line
 * and reads one back. What returns is judged in layers: transport error first, then missing data,
 * undecodable data, and last the failure the helper itself reported. The options are settled in
 * the constructor and only read by the methods here, so calls share no changing state.
 */
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <thread>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11Screens.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperSocket.h"

namespace vexelo {

namespace {

// A reply is a few hundred bytes; anything far beyond is not one.
constexpr qint64 maxReplyBytes = 1 << 20;

// The first listed monitor stands for the primary one. A failed connection, a failed query and an
// empty list all come out as no height.
std::optional<double> primaryX11ScreenHeight() {
    const auto x = X11Connection::open();
    if (!x) return std::nullopt;
    const auto monitors = x11Monitors(*x);
    if (!monitors || monitors->empty()) return std::nullopt;
    return monitors->front().height;
}

WindowResizeError helperUnavailable(std::string debug) {
    return WindowResizeError(WindowResizeError::HelperUnavailable{std::move(debug)});
}
WindowResizeError invalidResponse(std::string debug) {
    return WindowResizeError(WindowResizeError::InvalidHelperResponse{std::move(debug)});
}

std::string errorDetail(std::string_view text) {
    return "error=" + std::string(text);
}

constexpr std::string_view helperProgramName = "VexelWindowHelper";

// The helper installed beside the running program, as the build and an install place it.
std::string helperBesideThisProgram() {
    // The overload with an error code does not throw, so an unreadable link ends as an empty path,
    // which `startHelper` takes as having nothing to start.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto helper = self.parent_path() / helperProgramName;
    return ::access(helper.c_str(), X_OK) == 0 ? helper.string() : std::string();
}

// The kernel supplies these credentials, so the helper cannot state a user of its own choosing. A
// failed query or a short result counts as a different user.
bool peerIsSameUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) ==
               0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

}  // namespace

WindowResizeHelperClient& WindowResizeHelperClient::shared() {
    static WindowResizeHelperClient instance{Options{}};
    return instance;
}

WindowResizeHelperClient::WindowResizeHelperClient(Options options)
    : m_options(std::move(options)) {
    // Fills only what the caller left unset, so later code can call the function and dereference
    // the program without checking. An explicitly empty program is a set value and stays empty,
    // which keeps `startHelper` from launching anything.
    if (!m_options.primaryScreenHeight) m_options.primaryScreenHeight = primaryX11ScreenHeight;
    if (!m_options.helperProgram) m_options.helperProgram = helperBesideThisProgram();
}

// Expects an unconnected socket. On true the socket is connected; on false the caller looks at the
// deadline to tell a timeout from a helper that could not be reached.
bool WindowResizeHelperClient::startHelper(QLocalSocket& socket,
                                           const QDeadlineTimer& deadline) const {
    if (m_options.helperProgram->empty()) return false;
    qint64 pid = 0;
    if (!QProcess::startDetached(QString::fromStdString(*m_options.helperProgram),
                                 {"--service", QString::fromStdString(m_options.serviceName)},
                                 QString(), &pid))
        return false;
    // It listens within a few milliseconds; until then the name is not there yet.
    constexpr auto retry = std::chrono::milliseconds(20);
    while (!deadline.hasExpired()) {
        // A local connect may complete at once, so the state is looked at before waiting. One wait
        // is capped at 200 ms to get back to the check on the process: with 5 s left it waits up
        // to 200 ms, with 50 ms left up to 50.
        socket.connectToServer(socketPath());
        if (socket.state() == QLocalSocket::ConnectedState ||
            socket.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 200))))
            return true;
        // Returns the socket to its unconnected state, which the next connect attempt needs.
        // Signal 0 in the check below delivers nothing and only asks whether the process exists.
        socket.abort();
        // A helper that ended (another one already served the name, or it could not listen)
        // is not waited for; a connection to that other one is tried first.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            socket.connectToServer(socketPath());
            return socket.state() == QLocalSocket::ConnectedState || socket.waitForConnected(200);
        }
        // The pause never outlasts the limit: with 7 ms left it sleeps 7 instead of 20, and a
        // deadline that has just passed gives 0 rather than a negative time.
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            retry, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0))));
    }
    return false;
}

QString WindowResizeHelperClient::socketPath() const {
    return QString::fromStdString(windowHelperSocketPath(m_options.serviceName));
}

std::string WindowResizeHelperClient::serviceDetail() const {
    return "service=" + m_options.serviceName;
}

// Returns the reply's two fields unjudged; both may be unset. Failures to reach the helper or to
// read its line are thrown, while an error text inside a well-formed reply is left to the caller.
WindowResizeHelperClient::Reply WindowResizeHelperClient::call(
    std::string_view method, const std::optional<std::string>& data) const {
    const std::string service = serviceDetail();
    // One deadline covers connecting, starting the helper, writing and reading. With a limit of 10
    // s, a start that took 3 s leaves 7 s for the rest.
    QDeadlineTimer deadline(m_options.timeLimit);
    const auto timedOut = [&] {
        return helperUnavailable(stageDebugText(
            "xpc-timeout",
            {service, errorDetail("The window helper did not answer within " +
                                  std::to_string(m_options.timeLimit.count()) + " ms.")}));
    };

    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (socket.state() != QLocalSocket::ConnectedState &&
        !socket.waitForConnected(int(deadline.remainingTime()))) {
        if (socket.error() == QLocalSocket::SocketTimeoutError || deadline.hasExpired())
            throw timedOut();
        // Only these two errors mean the name is unserved. Any other connection error is reported
        // without launching a second helper.
        const bool nobodyListens = socket.error() == QLocalSocket::ServerNotFoundError ||
                                   socket.error() == QLocalSocket::ConnectionRefusedError;
        socket.abort();
        if (!nobodyListens || !startHelper(socket, deadline)) {
            if (deadline.hasExpired()) throw timedOut();
            // No helper listens under the name and none could be started, or it refused the
            // connection.
            throw helperUnavailable(stageDebugText("xpc-invalidated", {service}));
        }
    }
    // Runs after either way of connecting and before the first byte is written, so the request,
    // which can carry a window title, does not reach another user's process.
    if (!peerIsSameUser(socket)) {
        socket.abort();
        throw helperUnavailable(stageDebugText(
            "xpc-invalidated", {service, errorDetail("The window helper runs as another user.")}));
    }

    JSON envelope = {{"method", std::string(method)}};
    // The request goes in as a string holding JSON text, not as a nested object, so it is encoded
    // twice and the helper has to parse it separately.
    if (data) envelope["data"] = *data;
    // JSON escapes line breaks inside strings, so a title with a newline in it still leaves the
    // final one as the only raw newline, which is what marks the end of the message.
    const std::string line = envelope.dump() + "\n";
    socket.write(line.data(), qint64(line.size()));
    // A single wait may send just part of the line, so it repeats until the socket's own buffer is
    // empty.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            if (deadline.hasExpired()) throw timedOut();
            throw helperUnavailable(stageDebugText("xpc-interrupted", {service}));
        }
    }

    QByteArray buffer;
    qsizetype end = -1;
    // The newline is looked for before the size is checked, so a complete line that has already
    // arrived is accepted first.
    while ((end = buffer.indexOf('\n')) < 0) {
        if (buffer.size() > maxReplyBytes)
            throw invalidResponse(stageDebugText(
                "xpc-decode", {service, errorDetail("The reply is larger than a reply can be.")}));
        if (socket.bytesAvailable() > 0) {
            // Reads at most one byte past the limit. With 1048576 bytes buffered and no newline,
            // one more may come in; if that is not the newline, the size check throws on the next
            // round. The count stays at least 1 here because larger buffers have already been
            // rejected.
            buffer += socket.read(maxReplyBytes + 1 - buffer.size());
            continue;
        }
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            // A helper may answer and close straight away, so the wait can fail while its last
            // bytes are still unread. Those are taken before the failure is believed.
            if (socket.bytesAvailable() > 0) continue;
            if (deadline.hasExpired()) throw timedOut();
            // The helper went away before it answered.
            throw helperUnavailable(stageDebugText("xpc-interrupted", {service}));
        }
    }
    socket.abort();

    Reply reply;
    try {
        // The range stops before the newline, and bytes after it are ignored. Anything thrown in
        // this block, by the parser or by the checks below, becomes an invalid response carrying
        // the message as detail.
        const JSON parsed = JSON::parse(buffer.constData(), buffer.constData() + end);
        if (!parsed.is_object()) throw std::runtime_error("The reply is not an object.");
        // A null field counts the same as an absent one, while a field of another type rejects the
        // whole reply.
        if (const auto it = parsed.find("data"); it != parsed.end() && !it->is_null()) {
            if (!it->is_string()) throw std::runtime_error("The reply's data is not text.");
            reply.data = it->get<std::string>();
        }
        if (const auto it = parsed.find("error"); it != parsed.end() && !it->is_null()) {
            if (!it->is_string()) throw std::runtime_error("The reply's error is not text.");
            reply.error = it->get<std::string>();
        }
    } catch (const std::exception& e) {
        throw invalidResponse(stageDebugText("xpc-decode", {service, errorDetail(e.what())}));
    }
    return reply;
}

namespace {

// Turns whatever the decoder throws into the client's own error type, so callers have one type to
// catch.
template <class T>
T decodeReplyData(const std::string& data, const std::string& service) {
    try {
        return decodeJSONText<T>(data);
    } catch (const std::exception& e) {
        throw invalidResponse(stageDebugText("xpc-decode", {service, errorDetail(e.what())}));
    }
}

}  // namespace

// An error text wins even when data is present. The decoded response may still hold a failure,
// which each caller has to check for itself.
WindowHelperActionResponse WindowResizeHelperClient::actionReply(const Reply& reply) const {
    const std::string service = serviceDetail();
    if (reply.error)
        throw helperUnavailable(
            stageDebugText("xpc-transport", {service, errorDetail(*reply.error)}));
    if (!reply.data) throw invalidResponse(stageDebugText("xpc-empty-response", {service}));
    return decodeReplyData<WindowHelperActionResponse>(*reply.data, service);
}

void WindowResizeHelperClient::requestAccessibilityAccess() const {
    const auto response = actionReply(call(windowHelperRequestAccessibilityMethod, std::nullopt));
    if (response.failure) throw WindowResizeError::fromFailure(*response.failure);
}

namespace {

// The text is built before `call` opens its socket, so a request that cannot be encoded never
// starts or contacts a helper.
std::string encodeRequest(const WindowResizeRequest& request) {
    try {
        return windowHelperMessageText(request);
    } catch (const std::exception& e) {
        throw invalidResponse(stageDebugText("xpc-request-encode", {errorDetail(e.what())}));
    }
}

}  // namespace

WindowResizeOutcome WindowResizeHelperClient::resizeWindow(
    const WindowResizeRequest& request) const {
    const std::string service = serviceDetail();
    const Reply reply = call(windowHelperResizeMethod, encodeRequest(request));
    if (reply.error)
        throw helperUnavailable(
            stageDebugText("xpc-transport", {service, errorDetail(*reply.error)}));
    if (!reply.data) throw invalidResponse(stageDebugText("xpc-empty-response", {service}));
    const auto response = decodeReplyData<WindowResizeResponse>(*reply.data, service);
    // An outcome takes precedence if the response holds a failure as well; a response with neither
    // is invalid.
    if (response.outcome) return *response.outcome;
    if (response.failure) throw WindowResizeError::fromFailure(*response.failure);
    throw invalidResponse(stageDebugText("xpc-missing-payload", {service}));
}

void WindowResizeHelperClient::revealWindow(const WindowResizeRequest& request) const {
    const auto response = actionReply(call(windowHelperRevealMethod, encodeRequest(request)));
    if (response.failure) throw WindowResizeError::fromFailure(*response.failure);
}

WindowResizeRequest WindowResizeHelperClient::requestFor(
    const CaptureSourceItem& item, WindowResizePreset preset,
    std::optional<WindowResizeRect> targetFrame) {
    if (!item.id.isWindow()) throw WindowResizeError(WindowResizeError::NotWindowSource{});
    if (!item.owningApplicationPID)
        throw WindowResizeError(WindowResizeError::MissingOwningProcess{});
    WindowResizeRequest request;
    request.windowID = item.id.number;
    request.pid = *item.owningApplicationPID;
    request.title = item.title;
    // Copied unchanged, unlike the target rectangle, whose y is flipped before it gets here.
    request.frame = {item.frame.x, item.frame.y, item.frame.width, item.frame.height};
    request.preset = preset;
    request.targetFrame = targetFrame;
    return request;
}

WindowResizeOutcome WindowResizeHelperClient::resizeWindow(const CaptureSourceItem& item,
                                                           WindowResizePreset preset) const {
    return resizeWindow(requestFor(item, preset, std::nullopt));
}

WindowResizeOutcome WindowResizeHelperClient::resizeWindow(
    const CaptureSourceItem& item, const CaptureSourceRect& targetFrame) const {
    // Checked before the screen is looked up, so a wrong item opens nothing.
    requestFor(item, WindowResizePreset::hd720p, std::nullopt);
    const double screenHeight = m_options.primaryScreenHeight().value_or(0);
    // The rectangle's largest y, whichever sign its height has.
    const double maxY = std::max(targetFrame.y, targetFrame.y + targetFrame.height);
    // Flips y from counting upwards to counting downwards from the top. On a screen 1080 high, y
    // 100 with height 300 has its top edge at 400 and becomes 680; y 400 with height -300
    // describes the same span and gives 680 too.
    const WindowResizeRect converted{targetFrame.x, screenHeight - maxY,
                                     std::fabs(targetFrame.width), std::fabs(targetFrame.height)};
    return resizeWindow(requestFor(item, WindowResizePreset::hd720p, converted));
}

// Revealing shares the request type with resizing, so a preset has to be filled in although the
// caller chose none.
void WindowResizeHelperClient::revealWindow(const CaptureSourceItem& item) const {
    revealWindow(requestFor(item, WindowResizePreset::hd720p, std::nullopt));
}

}  // namespace vexelo
