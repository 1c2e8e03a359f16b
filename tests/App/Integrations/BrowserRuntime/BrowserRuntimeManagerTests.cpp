/*
 * Runs the browser runtime's install, update, switch, refresh and remove against web servers on
 * the loopback address, with real archives, real child processes and a temporary home folder. The
 * fixture serves a release packed from the machine's own node and turns callbacks into waits by
 * running an event loop. Tests compare the manager's state and messages with the descriptor on
 * disk and the folders left behind. Limits are copied into the manager when it is made, so a test
 * sets them before make(), while release, architecture and clock are read at each call. The
 * registry lookup and the child process limits are tested at the end without a manager.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <map>

#include "RuntimeArchiveFixtures.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeError.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeInspection.h"
#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeFileDigest.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeProcess.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "tests/Support/OffscreenApplication.h"

namespace vexelo {
namespace browser_runtime_manager_tests {

namespace fs = std::filesystem;
using State = BrowserAutomationRuntimeState;
using test::ArchiveEntry;

// A loopback web server on a port of its own: each path answers with a status and a file's bytes,
// or holds the connection open without a word until released.
class ArchiveServer {
public:
    // An empty body path gives an answer of length zero. When held is set, status and body play no
    // part, as nothing is written.
    struct Route {
        int status = 200;
        fs::path body;
        bool held = false;
    };

    ArchiveServer() {
        // Port 0 lets the system pick a free port, which url() reads back, so tests running side
        // by side do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Several connections may be waiting behind one signal, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket is also the context object, so this handler goes away together with
                // it.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }
    void route(const std::string& path, Route route) { m_routes[path] = std::move(route); }
    int requests = 0;

private:
    // A request can arrive in pieces, so the bytes are gathered per socket until the blank line
    // that ends the head. A first piece "GET /node.tgz HT" changes nothing but the buffer; the
    // piece that brings the blank line gets the answer.
    void answer(QTcpSocket* socket) {
        m_pending[socket] += socket->readAll();
        const QByteArray& request = m_pending[socket];
        if (!request.contains("\r\n\r\n")) return;
        // Counted once the head is complete, so unknown paths and held routes count as well.
        ++requests;
        // "GET /node.tgz HTTP/1.1" split at spaces has "/node.tgz" at index 1.
        const std::string path = request.split(' ').value(1).toStdString();
        // The name request refers into this map entry, so the path is copied out first and request
        // must not be used after this.
        m_pending.erase(socket);
        const auto found = m_routes.find(path);
        const Route route = found == m_routes.end() ? Route{404, {}, false} : found->second;
        // The connection stays open without a byte sent, so only the client's own limit or a
        // cancel can end the wait.
        if (route.held) return;
        QByteArray body;
        if (!route.body.empty()) {
            QFile file(QString::fromStdString(route.body.string()));
            file.open(QIODevice::ReadOnly);
            body = file.readAll();
        }
        socket->write("HTTP/1.1 " + QByteArray::number(route.status) +
                      " Answer\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the queued bytes have been written, so a large body is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<std::string, Route> m_routes;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

// The machine's node packed as a release, made once a process: it is large.
struct NodeRelease {
    // Declared before archive, whose initializer uses it; members are initialized in the order of
    // declaration.
    fs::path folder = test::makeTemporaryFolder("runtime-release");
    fs::path archive = folder / "node.tgz";
    std::string integrity;
    NodeRelease() {
        // An entry takes its contents either from the text in its third field or from the file
        // named in its fourth, as node does here.
        test::writeRuntimeArchive(
            archive, {{"package/package.json", ArchiveEntry::Kind::file, "{}", {}},
                      {"package/bin/node", ArchiveEntry::Kind::file, {}, test::machineNode()}});
        // Taken from the finished archive file, since it is the packed bytes that the download is
        // checked against.
        integrity = test::sha512Integrity(archive);
    }
    ~NodeRelease() { fs::remove_all(folder); }
};

// Built at the first call and kept until the process ends, when the destructor removes its folder.
const NodeRelease& nodeRelease() {
    static const NodeRelease release;
    return release;
}

class BrowserRuntimeManager : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureOffscreenApplication<QCoreApplication>("AppBrowserRuntimeTests");
        // Its socket needs the application's event dispatcher.
        server = std::make_unique<ArchiveServer>();
        home = test::makeTemporaryFolder("runtime-home");
        // The address holds the server's port, so this must follow the server's creation.
        release = {test::machineName(), server->url("/node.tgz"), nodeRelease().integrity,
                   "package"};
        server->route("/node.tgz", {200, nodeRelease().archive, false});
    }
    void TearDown() override {
        // The manager goes first, so it cannot be using the server or the home folder when they
        // disappear.
        manager.reset();
        server.reset();
        fs::remove_all(home);
    }

    // Copies the limits and the home folder as they are now; a later change to those fields needs
    // another make(). The lambdas read architecture, release and now at each call, so a test can
    // change these under a living manager.
    InstallingBrowserAutomationRuntimeManager& make() {
        BrowserAutomationRuntimeEnvironment environment;
        environment.home = home;
        environment.architecture = [this] { return architecture; };
        environment.release = [this](const std::string& name) {
            // A release exists for the machine's own architecture alone. Setting the fixture's
            // architecture to "sparc64" therefore leads to this error, before any address is
            // known.
            if (name != release.architecture)
                throw BrowserAutomationRuntimeError(
                    "Browser Automation is not available for architecture '" + name + "'.");
            return release;
        };
        environment.runtimeVersion = test::machineNodeVersion();
        environment.downloadStallLimit = stallLimit;
        environment.downloadRateWindow = rateWindow;
        environment.minimumDownloadBytesPerWindow = minimumPerWindow;
        environment.maximumArchiveBytes = maximumBytes;
        environment.now = [this] { return Date{now}; };
        // A manager from an earlier make() is destroyed here, so references to it must not be used
        // afterwards.
        manager = std::make_unique<InstallingBrowserAutomationRuntimeManager>(environment);
        return *manager;
    }

    // Starts an operation and runs the event loop until it calls back.
    void await(const std::function<void(std::function<void()>)>& start) {
        QEventLoop loop;
        bool finished = false;
        // Turns an operation that does not call back within two minutes into a test failure
        // instead of a hang. The loop is the timer's context, so the timer cannot fire once the
        // loop is gone.
        QTimer::singleShot(120000, &loop, [&] {
            ADD_FAILURE() << "the operation did not end";
            loop.quit();
        });
        // The callback may come before start returns. Quitting a loop that is not yet running has
        // no effect, so the flag tells the code below not to enter it.
        start([&] {
            finished = true;
            loop.quit();
        });
        if (!finished) loop.exec();
    }
    void install() {
        await([this](auto done) { manager->install(done); });
    }

    fs::path runtimes() const { return browserAutomationDirectory(home); }
    // The machine's node at `path`, as an install leaves it (a second name when the disk allows).
    static void placeNode(const fs::path& path) {
        std::error_code error;
        fs::create_hard_link(test::machineNode(), path, error);
        // A hard link cannot cross file systems, and then a copy takes its place.
        if (error) fs::copy_file(test::machineNode(), path);
    }
    static const std::string& nodeDigest() {
        // Hashed once a process, as the file is large and several tests need the digest.
        static const std::string digest = sha256Hex(test::machineNode());
        return digest;
    }
    std::vector<std::string> runtimeItems() const {
        std::vector<std::string> names;
        std::error_code error;
        // With an error code passed in, a missing folder gives an empty list instead of an
        // exception, so this also works before the first install.
        for (const auto& item : fs::directory_iterator(runtimes(), error))
            names.push_back(item.path().filename().string());
        // The order in which a directory is read is unspecified, so the names are sorted for
        // comparison.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Decodes the file afresh, so a test can tell what was written from what the manager holds in
    // memory.
    BrowserAutomationRuntimeDescriptor onDisk() const {
        return decodeBrowserAutomationDescriptor(
            readFileText(browserAutomationDescriptorPath(home)));
    }

    std::unique_ptr<ArchiveServer> server;
    fs::path home;
    BrowserAutomationRuntimeRelease release;
    std::string architecture = test::machineName();
    // The longest silence a download may have. The next two fields form a separate rule for one
    // that does move: at least minimumPerWindow bytes must arrive in each rateWindow.
    std::chrono::milliseconds stallLimit{60000};
    std::chrono::milliseconds rateWindow{30000};
    std::int64_t minimumPerWindow = 1000;
    // 512 MiB, or 536,870,912 bytes, which leaves room for the packed node.
    std::int64_t maximumBytes = std::int64_t{512} << 20;
    // Has a fraction of a second, so comparing the descriptor on disk with the one in memory would
    // notice a rounded date.
    double now = 800000000.5;
    std::unique_ptr<InstallingBrowserAutomationRuntimeManager> manager;
};

TEST_F(BrowserRuntimeManager, InstallUpdateSwitchAndRemoveAgainstTheLoopbackRegistry) {
    auto& m = make();
    await([&](auto done) { m.refresh(done); });
    EXPECT_EQ(m.state, State::of(State::Kind::notInstalled));

    std::vector<State> seen;
    // Connected after the first refresh, so the list begins with the install's own changes and its
    // front is the downloading state.
    QObject::connect(&m, &BrowserAutomationRuntimeManager::changed,
                     [&] { seen.push_back(m.state); });
    install();
    ASSERT_EQ(m.state, State::installed(false)) << m.state.text;
    EXPECT_EQ(seen.front(), State::of(State::Kind::downloading));
    ASSERT_TRUE(m.descriptor);
    const auto first = *m.descriptor;
    EXPECT_EQ(first.version, test::machineNodeVersion());
    EXPECT_EQ(first.protocolVersion, 1);
    EXPECT_EQ(first.architecture, test::machineName());
    EXPECT_FALSE(first.enabled);
    EXPECT_EQ(first.installedAt, Date{now});
    EXPECT_EQ(first.nodeSHA256, sha256Hex(test::machineNode()));
    // The descriptor in memory and the one on disk must agree in full, for the next start has the
    // file alone to go by.
    EXPECT_EQ(onDisk(), first);
    EXPECT_EQ(m.lastMessage, "Browser Automation " + test::machineNodeVersion() +
                                 " is installed. Enable it when you want agents to control an "
                                 "isolated Chromium session.");
    EXPECT_EQ(m.installedNodeSize(), std::int64_t(fs::file_size(test::machineNode())));
    // One folder "runtime-<version>-<UUID>" holding "node" alone; the archive is gone.
    const fs::path firstFolder = fs::path(first.nodePath).parent_path();
    EXPECT_EQ(runtimeItems(), std::vector<std::string>{firstFolder.filename().string()});
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means
    // that the name begins with this text.
    EXPECT_EQ(
        firstFolder.filename().string().rfind("runtime-" + test::machineNodeVersion() + "-", 0),
        0u);
    EXPECT_EQ(fs::path(first.nodePath).filename(), "node");
    // Runs the installed copy. Node prints its version with a leading "v", which the descriptor
    // leaves out.
    EXPECT_EQ(runProcessWithTimeLimit(first.nodePath, {"--version"}, std::chrono::seconds(30))
                  .standardOutput,
              "v" + test::machineNodeVersion() + "\n");

    await([&](auto done) { m.setEnabled(true, done); });
    EXPECT_EQ(m.state, State::installed(true));
    EXPECT_EQ(m.lastMessage, "Browser Automation is enabled.");
    EXPECT_TRUE(onDisk().enabled);
    // Switching rewrites the descriptor, yet the date of the install has to survive it.
    EXPECT_EQ(onDisk().installedAt, first.installedAt);

    // An update ends disabled in a new folder, and the old one goes once the new is on record.
    now += 60;
    install();
    ASSERT_EQ(m.state, State::installed(false)) << m.state.text;
    const fs::path secondFolder = fs::path(m.descriptor->nodePath).parent_path();
    EXPECT_NE(secondFolder, firstFolder);
    EXPECT_EQ(runtimeItems(), std::vector<std::string>{secondFolder.filename().string()});
    // The runtime was enabled just before the update, so this shows that an update does not
    // inherit the switch.
    EXPECT_FALSE(onDisk().enabled);
    EXPECT_EQ(onDisk().installedAt, Date{now});

    // Reading what is already known tells nobody.
    const auto changes = seen.size();
    await([&](auto done) { m.refresh(done); });
    await([&](auto done) { m.refresh(done); });
    EXPECT_EQ(seen.size(), changes);
    EXPECT_EQ(m.state, State::installed(false));

    await([&](auto done) { m.remove(done); });
    EXPECT_EQ(m.state, State::of(State::Kind::notInstalled));
    EXPECT_EQ(m.lastMessage, "Removed Browser Automation.");
    EXPECT_FALSE(m.descriptor);
    EXPECT_EQ(m.installedNodeSize(), std::nullopt);
    EXPECT_TRUE(runtimeItems().empty());
    // Removal takes the runtime's folder but leaves the folder that holds runtimes.
    EXPECT_TRUE(fs::is_directory(runtimes()));
    EXPECT_FALSE(fs::exists(browserAutomationDescriptorPath(home)));

    // Without a descriptor there is nothing to switch: no write, no change.
    const auto before = seen.size();
    await([&](auto done) { m.setEnabled(true, done); });
    EXPECT_EQ(seen.size(), before);
    EXPECT_FALSE(fs::exists(browserAutomationDescriptorPath(home)));
}

// Each case points the release at something that must fail, then checks that the error names the
// reason, that no partial folder or download remains and that the earlier runtime and its
// descriptor are untouched. The cases share one manager, so each also starts from the failed state
// of the one before.
TEST_F(BrowserRuntimeManager, AnArchiveThatIsNotTheReleaseIsRefusedAndTheOldRuntimeStays) {
    // A previous installation, as an earlier install left it.
    const fs::path oldFolder = runtimes() / "runtime-old";
    fs::create_directories(oldFolder);
    // Any program will do as the old node, as these cases check that it is left alone and do not
    // need it to pass as valid.
    fs::copy_file("/bin/true", oldFolder / "node");
    BrowserAutomationRuntimeDescriptor previous{
        "24.12.0", 1,       test::machineName(),   (oldFolder / "node").string(),
        true,      Date{1}, sha256Hex("/bin/true")};
    fs::create_directories(browserAutomationDescriptorPath(home).parent_path());
    std::ofstream(browserAutomationDescriptorPath(home))
        << browserAutomationDescriptorText(previous);

    const fs::path fixtures = home / "fixtures";
    fs::create_directories(fixtures);
    // Packs the entries, serves the file under its own name and returns that name, which the cases
    // use both for the address and for the digest.
    auto archive = [&](const std::string& name, const std::vector<ArchiveEntry>& entries) {
        test::writeRuntimeArchive(fixtures / name, entries);
        server->route("/" + name, {200, fixtures / name, false});
        return name;
    };
    const std::string changed = archive(
        "changed.tgz", {{"package/bin/node", ArchiveEntry::Kind::file, "one byte off", {}}});
    // The entry has the right name but is a link, so an installer that looked at names alone would
    // take /bin/true for node.
    const std::string linked =
        archive("linked.tgz", {{"package/bin/node", ArchiveEntry::Kind::symlink, "/bin/true", {}}});
    const std::string escaping = archive(
        "escaping.tgz", {{"package/bin/node", ArchiveEntry::Kind::file, "x", {}},
                         {"../../../escaped-by-archive", ArchiveEntry::Kind::file, "x", {}}});
    // Its output imitates a version answer, so it has to be refused for not being an ELF binary.
    const std::string script =
        archive("script.tgz",
                {{"package/bin/node", ArchiveEntry::Kind::file, "#!/bin/sh\necho v24.13.0\n", {}}});

    struct Case {
        const char* name;
        std::string path;
        std::string integrityOf;  // the archive whose digest is expected; empty: the served one
        std::string architecture;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"not found", "/missing.tgz", "", test::machineName(), "Download failed with HTTP 404."},
        {"another archive", "/" + changed, linked, test::machineName(),
         "Downloaded runtime failed its integrity check."},
        {"a link for node", "/" + linked, "", test::machineName(),
         "The runtime archive holds its Node executable as a link or a special file, not as a "
         "file."},
        {"an entry outside", "/" + escaping, "", test::machineName(),
         "The runtime archive holds an entry outside its folder: ../../../escaped-by-archive."},
        {"a script for node", "/" + script, "", test::machineName(),
         "The downloaded Node executable is not an ELF binary."},
        {"larger than allowed", "/node.tgz", "", test::machineName(),
         "The runtime archive is larger than 999 bytes."},
        {"another processor", "/node.tgz", "", "sparc64",
         "Browser Automation is not available for architecture 'sparc64'."},
    };
    // Must come before make(). The packed node exceeds this, while the small fixture archives stay
    // below it and so fail for their own reasons.
    maximumBytes = 999;
    auto& m = make();
    for (const Case& c : cases) {
        architecture = c.architecture;
        // Without a named archive the digest is that of the served one: "/linked.tgz" loses its
        // slash and becomes linked.tgz. The case "another archive" serves changed.tgz but expects
        // the digest of linked.tgz, so the integrity check fails.
        const std::string integrityFile = c.integrityOf.empty() ? c.path.substr(1) : c.integrityOf;
        release.archiveURL = server->url(c.path);
        // missing.tgz and node.tgz are not among the fixtures, so these cases use the digest of
        // the node release.
        release.integrity = fs::exists(fixtures / integrityFile)
                                ? test::sha512Integrity(fixtures / integrityFile)
                                : nodeRelease().integrity;
        // A failed install leaves no descriptor in memory, so each case reads the old one back
        // first. That makes its absence after the install a result of this attempt.
        await([&](auto done) { m.refresh(done); });
        if (c.architecture == test::machineName()) EXPECT_TRUE(m.descriptor) << c.name;
        install();
        EXPECT_EQ(m.state, State::failed(c.expected)) << c.name;
        EXPECT_FALSE(m.descriptor) << c.name;
        EXPECT_EQ(m.lastMessage, std::nullopt) << c.name;
        // Nothing of the attempt is left, and what was installed is as it was.
        EXPECT_EQ(runtimeItems(), std::vector<std::string>{"runtime-old"}) << c.name;
        // Memory has forgotten the old runtime, but its record on disk is unchanged, so a later
        // refresh can find it again.
        EXPECT_EQ(onDisk(), previous) << c.name;
        EXPECT_TRUE(fs::exists(oldFolder / "node")) << c.name;
        EXPECT_FALSE(fs::exists(home.parent_path() / "escaped-by-archive")) << c.name;
    }
}

// An install asked for while one is running starts no second download, and its callback is not
// called. The first one ends by the stall limit, as the server accepts the request and says
// nothing.
TEST_F(BrowserRuntimeManager, ASecondInstallWaitsForNothingAndASilentServerEndsTheFirst) {
    server->route("/node.tgz", {200, {}, true});
    stallLimit = std::chrono::milliseconds(300);
    auto& m = make();
    bool firstEnded = false;
    bool secondEnded = false;
    QEventLoop loop;
    // Uses a loop of its own instead of await(), as the second call has to be made while the first
    // is still running.
    m.install([&] {
        firstEnded = true;
        loop.quit();
    });
    EXPECT_EQ(m.state, State::of(State::Kind::downloading));
    m.install([&] { secondEnded = true; });
    EXPECT_EQ(m.state, State::of(State::Kind::downloading));
    // Reading the descriptor meanwhile does not hide the install under way.
    m.load();
    // A guard against hanging. If it is what ends the loop, firstEnded is still false and the
    // ASSERT below reports it.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(firstEnded);
    EXPECT_FALSE(secondEnded);
    // One request reached the server, so the second call did not even open a download.
    EXPECT_EQ(server->requests, 1);
    EXPECT_EQ(m.state, State::failed("The download stopped: nothing arrived for 0.3 seconds."));
    EXPECT_TRUE(runtimeItems().empty());
}

// A server that answers one request with a body it writes as fast as the reader takes it, or
// a byte at a time with pauses; `sent` counts what it wrote.
class StreamingServer {
public:
    // Without a declared length the end of the body is known only from the closing of the
    // connection, so a client cannot refuse it by its size in advance. A pause of zero means full
    // speed; any other pause means one byte per tick.
    StreamingServer(std::int64_t total, bool declareLength, std::chrono::milliseconds pause)
        : m_total(total), m_declareLength(declareLength), m_pause(pause) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_socket = m_server.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] {
                // The flag keeps later bytes on the connection from starting a second answer.
                if (!m_socket->readAll().contains("\r\n\r\n") || m_started) return;
                m_started = true;
                QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
                if (m_declareLength)
                    head += "Content-Length: " + QByteArray::number(qint64(m_total)) + "\r\n";
                m_socket->write(head + "\r\n");
                more();
            });
            // At full speed, each report that bytes have left the queue refills it. With a pause
            // the timer does this, and a refill here would defeat the pause.
            QObject::connect(m_socket, &QTcpSocket::bytesWritten, m_socket, [this] {
                if (m_pause.count() == 0) more();
            });
        });
        m_trickle.setInterval(int(m_pause.count()));
        QObject::connect(&m_trickle, &QTimer::timeout, [this] { more(); });
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/node.tgz";
    }
    std::int64_t sent = 0;

private:
    // Called once after the head, then again by bytesWritten or by the timer, so it must bear
    // repeated calls and a client that has gone.
    void more() {
        // The guarded pointer becomes null when the socket is deleted, and a timer tick may still
        // come after that.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return;
        if (m_pause.count() > 0) {
            if (sent < m_total) m_socket->write("x", 1), ++sent;
            if (!m_trickle.isActive()) m_trickle.start();
            return;
        }
        // Keeps a little queued, so the reader's pace sets the writer's.
        while (sent < m_total && m_socket->bytesToWrite() < (1 << 20)) {
            // Up to 64 KiB at a time, less for the last piece. The loop adds pieces while under 1
            // MiB is queued, so the queue stays below 1 MiB plus one piece, and sent runs ahead of
            // the reader by little more than the buffers.
            const QByteArray chunk(int(std::min<std::int64_t>(1 << 16, m_total - sent)), 'x');
            m_socket->write(chunk);
            sent += chunk.size();
        }
        if (sent >= m_total) m_socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QTimer m_trickle;
    std::int64_t m_total;
    bool m_declareLength;
    std::chrono::milliseconds m_pause;
    bool m_started = false;
};

// The first two cases offer 4 GiB against a cap of one million bytes, once with the size declared
// and once without, so the cap must hold on the bytes that arrive as well. In the third, a byte
// every 40 ms makes about 7 in a window of 300 ms, far below the 1000 required. It is not a stall,
// since something keeps arriving.
TEST_F(BrowserRuntimeManager, TheCapHoldsOnWhatArrivesAndATrickleEndsWithItsOwnMessage) {
    const struct {
        const char* name;
        std::int64_t total;
        bool declareLength;
        std::chrono::milliseconds pause;
        std::string expected;
    } cases[] = {
        {"a declared size past the cap", std::int64_t{4} << 30, true, std::chrono::milliseconds(0),
         "The runtime archive is larger than 1.0 MB."},
        {"an endless body", std::int64_t{4} << 30, false, std::chrono::milliseconds(0),
         "The runtime archive is larger than 1.0 MB."},
        {"a byte now and then", 1 << 20, false, std::chrono::milliseconds(40),
         "The download was too slow: less than 1 KB arrived in 0.3 seconds. Check the "
         "connection and try again."},
    };
    maximumBytes = 1'000'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingServer streaming(c.total, c.declareLength, c.pause);
        // The full-speed cases keep the long window, so the cap is what ends them and not the rate
        // rule.
        rateWindow =
            c.pause.count() > 0 ? std::chrono::milliseconds(300) : std::chrono::milliseconds(30000);
        release.archiveURL = streaming.url();
        // A new manager for each case, because the rate window is copied when the manager is made.
        auto& m = make();
        install();
        EXPECT_EQ(m.state, State::failed(c.expected)) << m.state.text;
        // The download stopped at the cap: the reader held the writer back all along.
        EXPECT_LT(streaming.sent, std::int64_t{64} << 20);
        EXPECT_TRUE(runtimeItems().empty());
    }
}

TEST_F(BrowserRuntimeManager, CancelStopsTheDownloadAndRetryInstalls) {
    server->route("/node.tgz", {200, {}, true});
    auto& m = make();
    bool ended = false;
    QEventLoop loop;
    m.install([&] {
        ended = true;
        loop.quit();
    });
    // The held route keeps the install waiting, so the cancel reaches it in the middle of the
    // download. It runs from the event loop entered below.
    QTimer::singleShot(200, &m, [&] { m.cancelInstall(); });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(ended);
    // A cancel is no failure: the state goes back to what it was before the install, and the
    // message says what happened.
    EXPECT_EQ(m.state, State::of(State::Kind::notInstalled));
    EXPECT_EQ(m.lastMessage, "The download was cancelled.");
    EXPECT_TRUE(runtimeItems().empty());

    // The same manager is used again, so this also shows that a cancelled install leaves nothing
    // that blocks the next one.
    server->route("/node.tgz", {200, nodeRelease().archive, false});
    install();
    EXPECT_EQ(m.state, State::installed(false)) << m.state.text;
}

TEST_F(BrowserRuntimeManager, ADownloadAKilledInstallLeftIsSweptAndALiveOneIsNot) {
    fs::create_directories(runtimes());
    // An unlocked file with the name pattern of a download is taken as left over. The live file
    // has the same pattern and differs only in being locked, and the third has a name outside the
    // pattern.
    const fs::path abandoned = runtimes() / "download-0B8F3F36-6E0C-4C3B-9C07-1D2E3F405162.tar.gz";
    const fs::path live = runtimes() / "download-5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.tar.gz";
    const fs::path other = runtimes() / "download-notes.txt";
    for (const auto& path : {abandoned, live, other}) std::ofstream(path) << "partial";
    // Stands in for an install that is still running. A lock by flock belongs to the open file,
    // not to the process, so the manager meets it as a foreign lock although both run in this
    // process.
    FileDescriptor held(::open(live.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    auto& m = make();
    await([&](auto done) { m.refresh(done); });
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
}

// The text that /bin/true prints for its version differs between systems, so the expected message
// is built from the program itself. It may have several lines, of which the message quotes the
// first, trimmed.
std::string firstLineOf(const std::string& program) {
    const std::string out =
        runProcessWithTimeLimit(program, {"--version"}, std::chrono::seconds(10)).standardOutput;
    return QString::fromStdString(out.substr(0, out.find('\n'))).trimmed().toStdString();
}

// A refresh does not rely on the descriptor alone: it checks that the file is a program for this
// computer, that it reports the recorded version and that its digest is the recorded one. Each bad
// case breaks one of these, and the text tells which.
TEST_F(BrowserRuntimeManager, ARefreshChecksTheNodeAsTheInstallDid) {
    const fs::path folder = runtimes() / "runtime-A";
    fs::create_directories(folder);
    const fs::path node = folder / "node";
    const struct {
        const char* name;
        std::function<void()> place;
        // Empty means that the digest is taken from the file just placed, so that the digest
        // cannot be the reason for the refusal.
        std::string digest;
        std::string expected;
    } cases[] = {
        {"the node installed", [&] { placeNode(node); }, nodeDigest(), ""},
        {"a script in its place",
         [&] {
             // Prints exactly the version on record, so asking the file for its version would not
             // be enough to refuse it.
             std::ofstream(node) << "#!/bin/sh\necho v" << test::machineNodeVersion() << "\n";
             fs::permissions(node, fs::perms(0755));
         },
         "", "it is not a program for this computer"},
        {"another program with the digest on record", [&] { fs::copy_file("/bin/true", node); },
         sha256Hex("/bin/true"),
         "it reports version \"" + firstLineOf("/bin/true") + "\" instead of " +
             test::machineNodeVersion()},
        {"a node changed after the install", [&] { placeNode(node); }, std::string(64, '0'),
         "its contents changed after it was installed"},
    };
    auto& m = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        // Must come before the next file is placed. The node may be a hard link to the machine's
        // own, and writing the script through that name would overwrite the machine's node. Making
        // a link or a copy also fails when the name is taken.
        fs::remove(node, error);
        c.place();
        // Written after the file is placed, as an empty digest is filled in from the file. It is
        // recorded as enabled, which is why the good case ends in installed(true).
        writeBrowserAutomationDescriptor(
            home, {test::machineNodeVersion(), 1, test::machineName(), node.string(), true, Date{2},
                   c.digest.empty() ? sha256Hex(node) : c.digest});
        await([&](auto done) { m.refresh(done); });
        if (c.expected.empty()) {
            EXPECT_EQ(m.state, State::installed(true)) << m.state.text;
        } else {
            EXPECT_EQ(m.state,
                      State::failed("The installed Node runtime is not the one Vexelo installed: " +
                                    c.expected + ". Install it again or remove it."));
            // Remove stays offered.
            EXPECT_TRUE(m.descriptor);
        }
    }
}

TEST_F(BrowserRuntimeManager, FailedWritesAndRemovalsSayWhyAndKeepWhatWasKnown) {
    auto& m = make();
    const fs::path file = browserAutomationDescriptorPath(home);
    // A runtime on record, as an install leaves it.
    auto onRecord = [&](const std::string& name) -> fs::path {
        const fs::path folder = runtimes() / name;
        fs::create_directories(folder);
        placeNode(folder / "node");
        writeBrowserAutomationDescriptor(
            home, {test::machineNodeVersion(), 1, test::machineName(), (folder / "node").string(),
                   false, Date{2}, nodeDigest()});
        await([&](auto done) { m.refresh(done); });
        EXPECT_EQ(m.state, State::installed(false)) << name;
        return folder;
    };
    const fs::path first = onRecord("runtime-A");
    // A copy, to compare with after the operations that must fail.
    const auto known = m.descriptor;

    // A folder where the file should be: neither a write nor a deletion can replace it.
    fs::remove(file);
    // A folder with something in it can be neither replaced by renaming a file over it nor deleted
    // as a plain file, so both operations fail even for root, whom file permissions would not
    // stop.
    fs::create_directories(file / "in-the-way");
    await([&](auto done) { m.setEnabled(true, done); });
    // Only the beginning is compared, as what follows is the reason given for the failure.
    EXPECT_EQ(m.state.text.rfind("Could not update Browser Automation: ", 0), 0u) << m.state.text;
    EXPECT_EQ(m.descriptor, known);
    EXPECT_EQ(m.lastMessage, std::nullopt);
    await([&](auto done) { m.remove(done); });
    EXPECT_EQ(m.state.text.rfind("Could not remove Browser Automation: ", 0), 0u) << m.state.text;
    EXPECT_EQ(m.descriptor, known);
    // The node is still there after the failed removal, so the descriptor has to go before the
    // runtime's folder. The other order would leave a record of a runtime that no longer exists.
    EXPECT_TRUE(fs::exists(first / "node"));
    fs::remove_all(file);
    // The descriptor file is gone by now, so this removal works from the descriptor kept in memory
    // and treats the missing file as no error.
    await([&](auto done) { m.remove(done); });
    EXPECT_EQ(m.state, State::of(State::Kind::notInstalled));
    EXPECT_FALSE(fs::exists(first));

    // After a failed install no node is known, so only the file goes; a read first finds both.
    const fs::path second = onRecord("runtime-B");
    release.archiveURL = server->url("/missing.tgz");
    // The failed install clears the descriptor in memory while the file for runtime-B stays on
    // disk. The removal below then has no path to a node, which is why the folder survives it.
    install();
    EXPECT_EQ(m.state, State::failed("Download failed with HTTP 404."));
    await([&](auto done) { m.remove(done); });
    EXPECT_EQ(m.lastMessage, "Removed Browser Automation.");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(second / "node"));
    // Cleared by hand, since the manager no longer knows this folder.
    fs::remove_all(second);
    const fs::path third = onRecord("runtime-C");
    // The contrast to runtime-B: the refresh inside onRecord has made the node known, so the file
    // and the folder both go.
    await([&](auto done) { m.remove(done); });
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(third));
}

// The address is looked for in the setting, then in npm's answer, then in the .npmrc, and each
// case makes the earlier sources fail in its own way. The cases also cover spaces around the
// setting and quotes around the value in the file.
TEST(BrowserRuntimeRegistry, TheSettingElseWhatNpmSaysElseTheNpmrc) {
    const fs::path home = test::makeTemporaryFolder("runtime-registry");
    auto script = [&](const std::string& name, const std::string& body) {
        const fs::path program = home / name;
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(program, fs::perms(0755));
        return program.string();
    };
    const std::string answers = script("npm-answers", "echo \"https://npm.example$(pwd)\"");
    // npm prints this word for a key that is not set, so it must count as no answer and not as an
    // address.
    const std::string undefinedAnswer = script("npm-undefined", "echo undefined");
    const std::string fails = script("npm-fails", "echo 'npm broke' >&2; exit 1");
    // With exec the shell becomes the sleep itself, so ending the child at the time limit leaves
    // no sleeping process behind.
    const std::string hangs = script("npm-hangs", "exec sleep 30");
    const std::string missing = (home / "no-npm").string();
    struct Case {
        const char* name;
        std::string configured;
        std::string npm;
        std::string npmrc;  // empty: no file
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the setting first", " https://setting.example ", answers, "registry=https://rc.example",
         "https://setting.example"},
        {"npm, asked in the home folder", "", answers, "registry=https://rc.example",
         "https://npm.example" + home.string()},
        {"npm without an answer", "", undefinedAnswer, "registry=https://rc.example",
         "https://rc.example"},
        {"no npm", "", missing, "registry=https://rc.example", "https://rc.example"},
        {"npm that hangs", "", hangs, "registry = \"https://rc.example\"", "https://rc.example"},
        {"nothing anywhere", "", fails, "",
         "Vexelo could not find the npm registry to download the runtime from: set registry in "
         "~/.npmrc or install npm (npm broke)."},
    };
    for (const Case& c : cases) {
        // Removed for each case, so a case without the file does not read the one before it.
        fs::remove(home / ".npmrc");
        if (!c.npmrc.empty()) std::ofstream(home / ".npmrc") << c.npmrc << "\n";
        std::string got;
        try {
            // Returns the address or throws. Both end up in got, so one comparison serves the
            // cases that succeed and the one that fails. The limit of 300 ms keeps the hanging npm
            // short.
            got = browserAutomationRegistryAddress(c.configured, home, c.npm,
                                                   std::chrono::milliseconds(300));
        } catch (const BrowserAutomationRuntimeError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
    fs::remove_all(home);
}

TEST(BrowserRuntimeProcess, EveryChildHasATimeLimitAndItsFailureSaysWhy) {
    // Gives "ran" for a child that ended well and the error's text otherwise, so that each check
    // below is one comparison.
    auto failure = [](const std::string& program, const std::vector<std::string>& arguments,
                      int milliseconds) {
        try {
            runProcessWithTimeLimit(program, arguments, std::chrono::milliseconds(milliseconds));
            return std::string("ran");
        } catch (const BrowserAutomationRuntimeError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(failure("/bin/sleep", {"30"}, 200), "sleep did not finish within 0.2 seconds.");
    // What the child wrote to standard error becomes the message, trimmed of spaces and line ends.
    // A child that fails without a word gets the general text checked next.
    EXPECT_EQ(failure("/bin/sh", {"-c", "echo '  it broke  ' >&2; exit 3"}, 10000), "it broke");
    EXPECT_EQ(failure("/bin/sh", {"-c", "exit 3"}, 10000), "Browser Automation failed.");
    // A program that cannot be started fails with its own wording, which names the file without
    // its folder. The rest is the system's reason and is not compared.
    EXPECT_EQ(failure("/nonexistent/node", {}, 10000).rfind("Could not start node: ", 0), 0u);
    EXPECT_EQ(failure("/bin/echo", {"v1"}, 10000), "ran");

    const fs::path folder = test::makeTemporaryFolder("runtime-validate");
    fs::copy_file(test::machineNode(), folder / "node");
    auto validation = [&](const std::string& version) {
        try {
            validateRuntime(folder / "node", version, test::machineName(),
                            std::chrono::seconds(30));
            return std::string("valid");
        } catch (const BrowserAutomationRuntimeError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(validation(test::machineNodeVersion()), "valid");
    // The program's answer is quoted as printed, with its "v", while the expected version is given
    // without one, so the comparison has to allow for that letter.
    EXPECT_EQ(validation("24.13.0"), "The downloaded Node executable reports version \"v" +
                                         test::machineNodeVersion() + "\" instead of 24.13.0.");
    fs::remove_all(folder);
}

}  // namespace browser_runtime_manager_tests
}  // namespace vexelo
