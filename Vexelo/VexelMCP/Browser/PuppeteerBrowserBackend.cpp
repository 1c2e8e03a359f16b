/*
 * Runs the browser tools for MCP clients by pairing a private browser with a sidecar process that
 * drives it. A launch starts the browser, waits for its DevTools endpoint, starts the sidecar and
 * connects the two; after that page tools are forwarded to the sidecar as remote calls. The
 * browser's state is guarded by m_stateLock and the sidecar pointer by m_sidecarLock, each held
 * for short copies or swaps and not across remote calls. One session exists at a time, and
 * teardown returns the object to its empty state after a close or a failed launch.
 */
#include "Vexelo/VexelMCP/Browser/PuppeteerBrowserBackend.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Browser/ChildProcess.h"
#include "Vexelo/VexelMCP/Browser/OwnedChrome.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"
#include "Vexelo/VexelMCP/Messages/SmallFileRead.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

const char* const noSession =
    "No Vexelo-owned browser session is active. Call vexelo_browser_launch first.";

// Pairs a public tool name with the sidecar's method and the seconds to wait for its answer.
// callTool searches the table, so a further page tool needs a row here and its name in
// isBrowserTool.
struct PageTool {
    const char* tool;
    const char* method;
    double timeout;
};
const PageTool pageTools[] = {
    {"vexelo_browser_snapshot", "snapshot", 15},
    {"vexelo_browser_navigate", "navigate", 35},
    {"vexelo_browser_click", "click", 15},
    {"vexelo_browser_type", "type", 30},
    {"vexelo_browser_select_text", "selectText", 15},
    {"vexelo_browser_scroll", "scroll", 15},
    {"vexelo_browser_wait", "wait", 35},
};

// MCP clients start VexelMCP without the desktop's DISPLAY; the running application publishes
// its own in the endpoint file.
BrowserDisplay launchDisplay(const fs::path& home) {
    const char* own = std::getenv("DISPLAY");
    std::optional<std::string> display;
    std::optional<std::string> xauthority;
    // A missing, oversized or malformed endpoint file leaves both values unset. The browser then
    // uses this process's own display, or runs headless when there is none.
    const auto read = readSmallFile(VexelAgentEndpoint::descriptorPath(home), 64 * 1024);
    if (const std::string* text = std::get_if<std::string>(&read)) {
        try {
            const BridgeDescriptor descriptor = BridgeDescriptor::fromJSON(JSONValue::parse(*text));
            display = descriptor.display;
            xauthority = descriptor.xauthority;
        } catch (const JSONReadError&) {
        }
    }
    return browserDisplay(own ? std::optional<std::string>(own) : std::nullopt, display,
                          xauthority);
}

}  // namespace

// Returns normally for an acceptable URL and throws the same message for each refusal. Strict
// parsing is used so that Qt does not repair a malformed address into a different one from what
// the browser is given.
void validateNavigationURL(const std::string& text) {
    const auto refuse = [] {
        throw MCPRuntimeError(
            "Browser navigation permits only absolute http or https URLs without "
            "embedded credentials.");
    };
    // The limit counts UTF-16 units as QString does, not the bytes of the UTF-8 text.
    if (QString::fromStdString(text).size() > 8192) refuse();
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid()) refuse();
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") refuse();
    if (url.host().isEmpty()) refuse();
    // An empty user part ("https://@host") counts as one.
    const QString authority = url.authority(QUrl::FullyEncoded);
    if (authority.contains('@') || !url.userInfo().isEmpty()) refuse();
    // The authority is cut out of the raw text as well, so the check does not rest on the parser's
    // view alone. In "//name@host/x" the part up to the first '/', '?' or '#' is "name@host" and
    // is refused; in "//host/@x" it is "host", so an '@' in the path is allowed.
    const std::string afterScheme = text.substr(text.find(':') + 1);
    if (afterScheme.rfind("//", 0) == 0) {
        const std::string rest = afterScheme.substr(2);
        const std::string authorityText = rest.substr(0, rest.find_first_of("/?#"));
        if (authorityText.find('@') != std::string::npos) refuse();
    }
}

// m_runtime is built from m_options because the parameter has been moved from by then. This needs
// m_options to be declared before m_runtime in the class, since members are initialized in that
// order.
PuppeteerBrowserBackend::PuppeteerBrowserBackend(Options options)
    : m_options(std::move(options)), m_runtime(m_options.home, m_options.resources) {}

PuppeteerBrowserBackend::~PuppeteerBrowserBackend() {
    // Does nothing to the system when no session is left; otherwise the browser and its profile go
    // with the object.
    teardown();
}

bool PuppeteerBrowserBackend::isBrowserTool(const std::string& name) {
    static const std::set<std::string> tools = {
        "vexelo_browser_launch",      "vexelo_browser_status", "vexelo_browser_snapshot",
        "vexelo_browser_navigate",    "vexelo_browser_click",  "vexelo_browser_type",
        "vexelo_browser_select_text", "vexelo_browser_scroll", "vexelo_browser_wait",
        "vexelo_browser_close"};
    return tools.count(name) > 0;
}

JSONValue PuppeteerBrowserBackend::callTool(const std::string& name, const JSONValue& arguments) {
    if (name == "vexelo_browser_launch") return launch(arguments);
    if (name == "vexelo_browser_status") return status();
    for (const PageTool& tool : pageTools)
        if (name == tool.tool) {
            // The sidecar enforces the same rule; the server holds to it first.
            if (name == "vexelo_browser_navigate")
                if (const JSONValue* url = arguments.member("url"); url && url->asString())
                    validateNavigationURL(*url->asString());
            return pageAction(tool.method, arguments, tool.timeout);
        }
    if (name == "vexelo_browser_close") return close();
    throw MCPRuntimeError("Unknown browser tool '" + name + "'.");
}

// Takes m_stateLock itself, so callers must not hold it. Besides answering, it reaps the browser
// when it has exited, which is why teardown also uses it as the `reap` function.
bool PuppeteerBrowserBackend::chromeRunning() {
    std::lock_guard guard(m_stateLock);
    if (!m_chromePID || m_chromeReaped) return false;
    // waitpid gives 0 while the child runs and its pid once, when it has ended. m_chromeReaped
    // remembers that, because the number may be reused after reaping and must not be waited for
    // again.
    if (::waitpid(*m_chromePID, nullptr, WNOHANG) == *m_chromePID) m_chromeReaped = true;
    return !m_chromeReaped;
}

SidecarRPCClient& PuppeteerBrowserBackend::activeSidecar() {
    std::shared_ptr<SidecarRPCClient> sidecar;
    {
        std::lock_guard guard(m_sidecarLock);
        sidecar = m_sidecar;
    }
    // A browser that has exited, a sidecar not yet started and one that is no longer usable lead
    // to the same message.
    if (!chromeRunning() || !sidecar || !sidecar->isUsable()) throw MCPRuntimeError(noSession);
    return *sidecar;
}

JSONValue PuppeteerBrowserBackend::launch(const JSONValue& arguments) {
    // The test is for a recorded pid, not a running browser: after the browser exits by itself, a
    // close is still needed before the next launch.
    if (std::lock_guard guard(m_stateLock); m_chromePID)
        throw MCPRuntimeError(
            "A Vexelo-owned browser session is already active. Close it before "
            "launching another.");
    // The result is not used here. Whatever this throws ends the launch before a folder or a
    // process has been created.
    m_runtime.resolveLaunch();
    std::string url = "about:blank";
    if (const JSONValue* given = arguments.member("url"); given && given->asString())
        url = *given->asString();
    // "about:blank" is the default and the one address outside http and https that is let through.
    if (url != "about:blank") validateNavigationURL(url);
    const auto chrome = findChromeExecutable(m_options.chromeCandidates);
    if (!chrome) throw MCPRuntimeError("Neither Chromium nor Google Chrome is installed.");
    // Leftovers are removed before the new folder exists, so the cleanup does not meet a session
    // of this launch without its owner file.
    cleanupStaleChromeSessions(m_options.home);
    const Uuid session = Uuid::random();
    const fs::path profile = chromeSessionsRoot(m_options.home) / session.uuidString();
    fs::create_directories(profile);

    const BrowserDisplay display = launchDisplay(m_options.home);
    // From here on a failure leaves through the catch block, which undoes whatever part of the
    // session exists by then.
    try {
        const ChildProcess process = startChildProcess(
            *chrome, chromeLaunchArguments(profile, url, display.headless),
            ChildStreams::nullDevice, {display.environment, chromeErrorLogPath(profile), true});
        {
            // The pid is stored before the next step that can fail, as teardown and chromeRunning
            // find the browser through it.
            std::lock_guard guard(m_stateLock);
            m_chromePID = process.pid;
            m_chromeReaped = false;
            m_profileDirectory = profile;
            m_sessionID = session;
        }
        // The registry serves this process's own exit, the owner file a later server's cleanup
        // should this process die without one.
        OwnedChromeRegistry::shared().record(process.pid, profile);
        writeChromeOwnerFile(process.pid, profile);
        // chromeRunning serves as the probe, so a browser that dies during startup is reaped and
        // reported with its own error lines before the ten seconds are over.
        const DevToolsEndpoint endpoint = waitForDevToolsActivePort(
            profile, [this] { return chromeRunning(); }, std::chrono::seconds(10), process.pid);

        const auto runtime = m_runtime.resolveLaunch();
        auto sidecar = std::shared_ptr<SidecarRPCClient>(
            SidecarRPCClient::start(runtime.executable.string(), runtime.arguments));
        {
            // Published before the first call, so that teardown can stop the sidecar if the
            // handshake or the connection fails.
            std::lock_guard guard(m_sidecarLock);
            m_sidecar = sidecar;
        }
        const JSONValue handshake = sidecar->call("handshake", JSONValue::emptyObject(), 5);
        const JSONValue* protocol = handshake.member("protocolVersion");
        // The version must be exactly 1. An answer that is not an object, or has no such member,
        // counts as incompatible too.
        if (!handshake.asObject() || !protocol || protocol->asNumber() != std::optional<double>(1))
            throw MCPRuntimeError("Vexel browser sidecar protocol is incompatible.");
        JSONValue connected = sidecar->call(
            "connect",
            JSONValue(JSONValue::Object{
                {"browserWSEndpoint",
                 JSONValue("ws://127.0.0.1:" + std::to_string(endpoint.port) + endpoint.path)},
                {"initialURL", JSONValue(url)}}),
            15);
        // The sidecar's own members are kept, and those set below replace any of the same name.
        JSONValue result = connected.asObject() ? connected : JSONValue::emptyObject();
        auto& members = *result.asObject();
        members["launched"] = JSONValue(true);
        members["sessionId"] = JSONValue(session.uuidString());
        members["pid"] = JSONValue(static_cast<double>(process.pid));
        members["backend"] = JSONValue("puppeteer-core");
        return result;
    } catch (...) {
        // Teardown runs before the exception goes on, so the caller can launch again without a
        // close.
        teardown();
        throw;
    }
}

JSONValue PuppeteerBrowserBackend::status() {
    if (chromeRunning()) {
        std::optional<pid_t> pid;
        std::optional<Uuid> session;
        {
            std::lock_guard guard(m_stateLock);
            pid = m_chromePID;
            session = m_sessionID;
        }
        // A running browser without a usable sidecar makes this throw the no-session message; the
        // idle answer further down is for when the browser is not running.
        JSONValue answer = activeSidecar().call("status", JSONValue::emptyObject(), 10);
        JSONValue result = answer.asObject() ? answer : JSONValue::emptyObject();
        auto& members = *result.asObject();
        // The running session's runtime was checked at its launch; the record says the rest
        // without reading the whole runtime again.
        bool enabled = false;
        // A record that cannot be loaded reports "enabled" as false and does not fail the status
        // call.
        try {
            enabled = m_runtime.loadDescriptor().enabled;
        } catch (const std::exception&) {
        }
        members["running"] = JSONValue(true);
        members["installed"] = JSONValue(true);
        members["enabled"] = JSONValue(enabled);
        if (pid) members["pid"] = JSONValue(static_cast<double>(*pid));
        if (session) members["sessionId"] = JSONValue(session->uuidString());
        members["backend"] = JSONValue("puppeteer-core");
        return result;
    }
    const auto summary = m_runtime.runtimeStatus();
    JSONValue::Object result{{"running", JSONValue(false)},
                             {"installed", JSONValue(summary.installed)},
                             {"enabled", JSONValue(summary.enabled)},
                             {"backend", JSONValue("puppeteer-core")}};
    // Optional facts are left out of the answer when unknown, not sent as null.
    if (summary.runtimeVersion) result["runtimeVersion"] = JSONValue(*summary.runtimeVersion);
    if (summary.reason) result["reason"] = JSONValue(*summary.reason);
    return JSONValue(std::move(result));
}

JSONValue PuppeteerBrowserBackend::pageAction(const char* method, const JSONValue& arguments,
                                              double timeoutSeconds) {
    return activeSidecar().call(method, arguments, timeoutSeconds);
}

JSONValue PuppeteerBrowserBackend::close() {
    // Must be asked before teardown, which clears the state it depends on. Closing without a
    // session is no error and answers closed true, wasRunning false.
    const bool wasRunning = chromeRunning();
    teardown();
    return JSONValue(
        JSONValue::Object{{"closed", JSONValue(true)}, {"wasRunning", JSONValue(wasRunning)}});
}

// Copes with any part of a session being absent, since it serves a close, a failed launch and the
// destructor. The order matters: first the sidecar that talks to the browser, then the browser's
// group, and last the profile nobody writes to any more.
void PuppeteerBrowserBackend::teardown() {
    std::shared_ptr<SidecarRPCClient> sidecar;
    {
        std::lock_guard guard(m_sidecarLock);
        // Swapping leaves m_sidecar empty at once, so new calls are refused while the old sidecar
        // is being stopped outside the lock.
        sidecar.swap(m_sidecar);
    }
    if (sidecar) sidecar->stop();
    sidecar.reset();
    // The browser's helpers outlive it for a moment and write into its profile meanwhile: the
    // close is over when the whole group has ended, even a browser that exited by itself.
    std::optional<pid_t> pid;
    {
        std::lock_guard guard(m_stateLock);
        // The pid is copied but not yet cleared: chromeRunning reaps through m_chromePID. Cleared
        // now, the browser would stay a zombie in its group and both two-second waits would run
        // out.
        pid = m_chromePID;
    }
    if (pid) endBrowserProcessGroup(*pid, [this] { chromeRunning(); });
    std::optional<fs::path> profile;
    {
        std::lock_guard guard(m_stateLock);
        m_chromePID.reset();
        m_chromeReaped = false;
        m_sessionID.reset();
        profile.swap(m_profileDirectory);
    }
    // Cleared after the browser has ended, so that an exit in the meantime still finds it in the
    // registry.
    OwnedChromeRegistry::shared().clear();
    if (profile) {
        std::error_code error;
        fs::remove_all(*profile, error);
    }
}

// The exit path: it stops the sidecar and leaves the browser and its profile to the registry.
// Unlike teardown it does not reset the session's members, so it is meant to be the last thing
// done with the object before the process ends.
void PuppeteerBrowserBackend::shutdown() {
    std::shared_ptr<SidecarRPCClient> sidecar;
    {
        std::lock_guard guard(m_sidecarLock);
        sidecar.swap(m_sidecar);
    }
    if (sidecar) sidecar->stop();
    OwnedChromeRegistry::shared().releaseOwnedChrome();
}

}  // namespace vexelo
