/*
 * Looks after the browser's whole life outside the DevTools protocol: it finds the program,
 * prepares a private session folder, builds the command line, polls for the endpoint and ends the
 * processes again. The session folder ties the steps together, as the browser writes its port and
 * error log there and the owner file in it names the browser and the server that started it. A
 * later cleanup reads that owner file to tell abandoned sessions from live ones. Ending goes from
 * SIGTERM to SIGKILL, and a profile is deleted after its browser has been dealt with. The registry
 * keeps one current browser under a mutex for release at exit.
 */
#include "Vexelo/VexelMCP/Browser/OwnedChrome.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/VexelMCP/Messages/JSONValue.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

const std::vector<fs::path>& defaultChromeCandidates() {
    // The first usable entry wins, so Chromium is preferred over Google Chrome when both are
    // installed.
    static const std::vector<fs::path> candidates = {
        "/usr/bin/chromium", "/usr/bin/google-chrome-stable", "/usr/bin/google-chrome",
        "/opt/google/chrome/chrome"};
    return candidates;
}

// Gives nothing when the file cannot be opened, which callers treat as "not there yet" or "no
// information"; an empty file still gives an empty text.
std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return validUTF8(text.str());
}

// Splits at line feed, carriage return, vertical tab, form feed and the UTF-8 forms of U+0085,
// U+2028 and U+2029, dropping empty lines. "a\r\n\nb" gives "a" and "b": the breaks after the
// first one each end an empty line.
std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t breakLength = 0;
        if (c == '\n' || c == '\r' || c == 0x0B || c == 0x0C)
            breakLength = 1;
        else if (c == 0xC2 && i + 1 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                  static_cast<unsigned char>(text[i + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength == 0) {
            line += text[i];
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        // A moved-from string has an unspecified value, so it is emptied before the next line is
        // gathered.
        line.clear();
        // The loop adds one more, so a three-byte break moves i on by three in total.
        i += breakLength - 1;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// What the browser said last on its standard error: the last few lines of its own main thread
// (its helper processes complain about its end, its other threads about the desktop bus, in any
// order), without their log prefixes.
std::optional<std::string> lastErrorLines(const fs::path& log, pid_t browser) {
    const auto text = readText(log);
    if (!text) return std::nullopt;
    // On Linux the main thread's id equals the process id, so for browser 4242 its own lines begin
    // with "[4242:4242:".
    const std::string ownPrefix =
        "[" + std::to_string(browser) + ":" + std::to_string(browser) + ":";
    std::vector<std::string> own;
    for (std::string& line : nonEmptyLines(*text)) {
        // front() is allowed because nonEmptyLines gives no empty line. Lines without a "[...] "
        // prefix are kept as they are, as they cannot be attributed to another process.
        const bool prefixed = line.front() == '[' && line.find("] ") != std::string::npos;
        if (prefixed && line.rfind(ownPrefix, 0) != 0) continue;
        if (prefixed) line.erase(0, line.find("] ") + 2);
        own.push_back(std::move(line));
    }
    if (own.empty()) return std::nullopt;
    constexpr std::size_t keptLines = 3;
    constexpr std::size_t keptBytes = 800;
    std::string reason;
    // With five lines kept in `own` the loop starts at index 2 and joins the last three with
    // spaces; with two lines it starts at 0.
    for (std::size_t i = own.size() > keptLines ? own.size() - keptLines : 0; i < own.size(); ++i)
        reason += (reason.empty() ? "" : " ") + own[i];
    // The end of the text is kept, being the newest. The cut counts bytes and can fall inside a
    // multi-byte character, hence the second validUTF8.
    if (reason.size() > keptBytes) reason = validUTF8(reason.substr(reason.size() - keptBytes));
    return reason;
}

bool processGroupIsEmpty(pid_t group) {
    // Signal 0 delivers nothing and just asks whether the group exists. A failure other than
    // ESRCH, such as EPERM, means there are still members.
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// Sends SIGTERM, waits up to 2 s, then SIGKILL while it is still the browser; a browser that
// leads its own process group goes with its helpers.
void endBrowser(pid_t pid) {
    // A process whose group number equals its pid leads that group, as browsers started with
    // ownProcessGroup do. For others, signalling a group could reach unrelated processes, so the
    // code below addresses the single pid.
    if (::getpgid(pid) == pid) {
        endBrowserProcessGroup(pid, [pid] { ::waitpid(pid, nullptr, WNOHANG); });
        return;
    }
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (isProcessAlive(pid) && std::chrono::steady_clock::now() < deadline) {
        // Reaps it when it is this process's own child; a zombie would count as alive.
        ::waitpid(pid, nullptr, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The executable is looked at again because the pid may have passed to another program during
    // the wait.
    if (isProcessAlive(pid) && isGoogleChromeProcess(pid)) ::kill(pid, SIGKILL);
}

}  // namespace

std::optional<fs::path> findChromeExecutable(const std::vector<fs::path>& candidates) {
    for (const fs::path& candidate : candidates.empty() ? defaultChromeCandidates() : candidates) {
        std::error_code error;
        // The error_code form keeps a missing or unreadable candidate from throwing; the search
        // just goes on to the next one.
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

fs::path chromeSessionsRoot(const fs::path& home) {
    // The last folder is made with mkdir so that it has mode 0700 from the start. One that already
    // exists is accepted at first and then judged by the checks below.
    const fs::path root = home / ".cache" / "Vexelo" / "VexelChromeSessions";
    std::error_code error;
    fs::create_directories(root.parent_path(), error);
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
        throw MCPRuntimeError("Could not create " + root.string() + ": " + std::strerror(errno));
    struct stat status {};
    // lstat does not follow links, so a symbolic link in place of the folder is refused. Mode 0755
    // is refused as well: 0755 & 077 leaves 055.
    if (::lstat(root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        throw MCPRuntimeError("The browser sessions folder " + root.string() +
                              " is not private to this user.");
    return root;
}

BrowserDisplay browserDisplay(const std::optional<std::string>& ownDisplay,
                              const std::optional<std::string>& applicationDisplay,
                              const std::optional<std::string>& applicationXAuthority) {
    // There are three outcomes. With a display of its own the browser inherits the environment and
    // nothing is added; with just the application's display, DISPLAY and possibly XAUTHORITY are
    // added; with neither it runs headless. Empty strings count as missing.
    if (ownDisplay && !ownDisplay->empty()) return {};
    if (!applicationDisplay || applicationDisplay->empty()) return {{}, true};
    BrowserDisplay display{{"DISPLAY=" + *applicationDisplay}, false};
    if (applicationXAuthority && !applicationXAuthority->empty())
        display.environment.push_back("XAUTHORITY=" + *applicationXAuthority);
    return display;
}

fs::path chromeErrorLogPath(const fs::path& sessionFolder) {
    return sessionFolder / "browser-errors.log";
}

std::vector<std::string> chromeLaunchArguments(const fs::path& sessionFolder,
                                               const std::string& launchURL, bool headless) {
    // Debugging port 0 lets the browser choose a free port, which it then writes to
    // "DevToolsActivePort" in the user data folder, where waitForDevToolsActivePort looks.
    std::vector<std::string> arguments = {
        "--user-data-dir=" + sessionFolder.string(),
        "--remote-debugging-port=0",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-search-engine-choice-screen",
        "--disable-sync",
        "--disable-background-networking",
        "--disable-features=OptimizationGuideModelDownloading,OptimizationHintsFetching,"
        "OptimizationTargetPrediction,OptimizationHints,Translate",
        "--app=" + launchURL};
    // Optional switches go in before the last element, so "--app=" with the URL stays at the end.
    if (headless) arguments.insert(arguments.end() - 1, "--headless=new");
    // The browser refuses to run as root with its sandbox on.
    if (::geteuid() == 0) arguments.insert(arguments.end() - 1, "--no-sandbox");
    return arguments;
}

void writeChromeOwnerFile(pid_t chromePID, const fs::path& sessionFolder) {
    const std::string text =
        JSONValue(JSONValue::Object{{"chromePID", JSONValue(static_cast<double>(chromePID))},
                                    {"ownerPID", JSONValue(static_cast<double>(::getpid()))}})
            .compactText();
    const fs::path target = sessionFolder / "vexel-owner.json";
    // The text goes to a temporary name and is renamed into place, so cleanupStaleChromeSessions
    // in another server finds either no owner file or one under its final name. Both names are in
    // the same folder, as rename needs a single file system.
    const fs::path temporary = sessionFolder / ".vexel-owner.json.tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw MCPRuntimeError("Could not write " + temporary.string());
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        throw MCPRuntimeError("Could not write " + target.string() + ": " + std::strerror(errno));
}

// Expects the port on the first line and the endpoint's path on the second:
// "9222\n/devtools/browser/x" gives port 9222 and path "/devtools/browser/x". Whatever does not
// fit gives nothing, including a file with just its first line written, so the caller can poll
// again.
std::optional<DevToolsEndpoint> parseDevToolsActivePort(const std::string& text) {
    const auto lines = nonEmptyLines(text);
    if (lines.size() < 2) return std::nullopt;
    std::string port = lines[0];
    std::size_t at = 0;
    bool negative = false;
    if (!port.empty() && (port[0] == '+' || port[0] == '-')) {
        negative = port[0] == '-';
        at = 1;
    }
    // A lone sign has no digits and is refused. The limit of six digits keeps the value far from
    // overflowing; 999999 gets through here and fails the range check below.
    if (at >= port.size() || port.size() - at > 6) return std::nullopt;
    long value = 0;
    for (std::size_t i = at; i < port.size(); ++i) {
        if (port[i] < '0' || port[i] > '9') return std::nullopt;
        value = value * 10 + (port[i] - '0');
    }
    if (negative) value = -value;
    if (value < 1 || value > 65535 || lines[1].empty() || lines[1][0] != '/') return std::nullopt;
    return DevToolsEndpoint{static_cast<int>(value), lines[1]};
}

DevToolsEndpoint waitForDevToolsActivePort(const fs::path& sessionFolder,
                                           const std::function<bool()>& running,
                                           std::chrono::milliseconds timeout, pid_t browser) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The deadline is tested before each look at the file, so a timeout of zero throws without
        // looking.
        if (std::chrono::steady_clock::now() >= deadline)
            throw MCPRuntimeError("Timed out waiting for Chrome's DevToolsActivePort.");
        // An exited browser ends the wait at once and does not use up the timeout. A port file it
        // left behind is not read, as it would name an endpoint nobody serves.
        if (!running()) {
            std::string message = "Google Chrome exited before its DevTools endpoint became ready";
            if (auto reason = lastErrorLines(chromeErrorLogPath(sessionFolder), browser))
                message += ": " + *reason;
            throw MCPRuntimeError(message + ".");
        }
        if (auto text = readText(sessionFolder / "DevToolsActivePort"))
            if (auto endpoint = parseDevToolsActivePort(*text)) return *endpoint;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool isProcessAlive(pid_t pid) {
    // EPERM means the process exists but may not be signalled by this user, so it counts as alive.
    // A zombie does too until it is reaped.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool isGoogleChromeProcess(pid_t pid) {
    char buffer[1024];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink adds no terminating zero, so the text is built from the returned length. A process
    // that is gone, or whose link may not be read, counts as not the browser.
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return false;
    const std::string path = validUTF8(std::string_view(buffer, static_cast<std::size_t>(length)));
    return path.rfind("/usr/lib/chromium/", 0) == 0 || path.rfind("/opt/google/chrome/", 0) == 0;
}

void endBrowserProcessGroup(pid_t group, const std::function<void()>& reap) {
    // kill with a negated 0 would signal this process's own group.
    if (group <= 0) return;
    const auto waitUntilEmpty = [&](std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Reaping comes before the test in each round, because an unreaped browser keeps the
            // group from being empty.
            reap();
            if (processGroupIsEmpty(group)) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    // Once the group is seen empty its number is never signalled again: it may be reused.
    if (processGroupIsEmpty(group)) return reap();
    ::kill(-group, SIGTERM);
    // Together the two waits bound the call to about four seconds plus the time spent in `reap`.
    // The result of the second wait is not used: the function returns even if members remain.
    if (waitUntilEmpty(std::chrono::seconds(2))) return;
    ::kill(-group, SIGKILL);
    waitUntilEmpty(std::chrono::seconds(2));
}

void terminateOwnedChromeProcess(pid_t pid) {
    // The number may be old, so it must be positive, alive and running the browser's executable
    // before a signal is sent.
    if (pid <= 0 || !isProcessAlive(pid) || !isGoogleChromeProcess(pid)) return;
    endBrowser(pid);
}

void cleanupStaleChromeSessions(const fs::path& home) {
    const fs::path root = home / ".cache" / "Vexelo" / "VexelChromeSessions";
    std::error_code error;
    // A sessions folder that does not exist is the normal case before the first launch and ends
    // the cleanup quietly.
    fs::directory_iterator entries(root, error);
    if (error) return;
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        // The two ids are set together or not at all. Without them the folder is judged by its age
        // alone.
        std::optional<long long> chromePID, ownerPID;
        if (auto text = readText(entry.path() / "vexel-owner.json")) {
            try {
                const JSONValue owner = JSONValue::parse(*text);
                bool accepted = owner.asObject() != nullptr;
                // One value that is not a whole number discards the whole record: {"chromePID":
                // 412, "ownerPID": "x"} leaves both ids unset even though the first was fine.
                if (accepted)
                    for (const auto& [key, value] : *owner.asObject()) {
                        const auto number = value.asNumber();
                        if (!number || *number != static_cast<double>(static_cast<int>(*number))) {
                            accepted = false;
                            break;
                        }
                        if (key == "chromePID") chromePID = static_cast<long long>(*number);
                        if (key == "ownerPID") ownerPID = static_cast<long long>(*number);
                    }
                if (!accepted || !chromePID || !ownerPID) chromePID = ownerPID = std::nullopt;
            } catch (const JSONReadError&) {
            }
        }
        std::error_code removeError;
        if (ownerPID) {
            const pid_t owner = static_cast<pid_t>(*ownerPID);
            // A folder is kept while another live process owns it. An owner number equal to this
            // process's own does not protect the folder.
            if (owner > 0 && isProcessAlive(owner) && owner != ::getpid()) continue;
            const pid_t chrome = static_cast<pid_t>(*chromePID);
            // The owner is gone but its browser may still run and write into the profile, so it is
            // ended before the folder is removed.
            if (chrome > 0 && isProcessAlive(chrome) && isGoogleChromeProcess(chrome))
                endBrowser(chrome);
            fs::remove_all(entry.path(), removeError);
            continue;
        }
        std::error_code timeError;
        const auto modified = fs::last_write_time(entry.path(), timeError);
        // Without a usable owner file the folder may belong to a launch still under way, so it is
        // spared for 24 hours after its last modification.
        if (!timeError && modified >= cutoff) continue;
        fs::remove_all(entry.path(), removeError);
    }
}

OwnedChromeRegistry& OwnedChromeRegistry::shared() {
    // A local static is created once even when several threads ask for it first at the same
    // moment.
    static OwnedChromeRegistry registry;
    return registry;
}

void OwnedChromeRegistry::record(pid_t chromePID, const fs::path& profile) {
    std::lock_guard guard(m_lock);
    m_chromePID = chromePID;
    m_profile = profile;
}

// Forgets the browser without signalling it or touching the profile; teardown calls it once it has
// dealt with both.
void OwnedChromeRegistry::clear() {
    std::lock_guard guard(m_lock);
    m_chromePID.reset();
    m_profile.reset();
}

void OwnedChromeRegistry::releaseOwnedChrome() {
    std::optional<pid_t> pid;
    std::optional<fs::path> profile;
    {
        std::lock_guard guard(m_lock);
        // The record is taken out under the lock and worked on outside it. A second call then
        // finds nothing to do, and other threads are not held up while the browser is being ended,
        // which can take seconds.
        std::swap(pid, m_chromePID);
        std::swap(profile, m_profile);
    }
    if (pid) terminateOwnedChromeProcess(*pid);
    std::error_code error;
    // The folder goes even when the process had already ended or its number now belongs to another
    // program.
    if (profile) fs::remove_all(*profile, error);
}

}  // namespace vexelo
