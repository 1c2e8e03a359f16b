#include <gtest/gtest.h>

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <fstream>
#include <regex>
#include <thread>

#include "../../../Support/EndlessChunkedServer.h"
#include "EditorExtensionTestSupport.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionTexts.h"
#include "Vexelo/App/Integrations/EditorExtension/VexelExtensionManager.h"

namespace vexelo {
namespace vexelextensionmanagertests {

using test::runUntilDone;

// Answers every request on the loopback interface with `status` and `body`.
class ManifestServer {
public:
    // The application object has to exist before the sockets can deliver signals. Port 0 lets the
    // system pick a free port, so several servers can live in one test, and url() reads back the
    // port that was chosen.
    ManifestServer(int status, std::string body) : m_status(status), m_body(std::move(body)) {
        test::ensureEditorExtensionApplication();
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    const std::string reply = "HTTP/1.1 " + std::to_string(m_status) +
                                              " X\r\nContent-Type: application/json\r\n"
                                              "Content-Length: " +
                                              std::to_string(m_body.size()) +
                                              "\r\nConnection: close\r\n\r\n" + m_body;
                    // The body's size in bytes is announced in the header, so the client can tell
                    // a complete answer from one that was cut off.
                    socket->write(reply.data(), static_cast<qint64>(reply.size()));
                    // disconnectFromHost closes only after the written bytes have gone out, so the
                    // reply is not cut short.
                    socket->disconnectFromHost();
                });
                // Deletion is deferred because the signal comes from the socket itself, which must
                // survive until its handlers have returned.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/manifest.json";
    }

private:
    QTcpServer m_server;
    int m_status;
    std::string m_body;
};

// The result refers into manager.editorStatuses, so it must not be used after a refresh has
// replaced that list. An unknown id records a failure and yields an empty status, which lets the
// calling test go on without a special case.
const VexelEditorInstallStatus& statusOf(const VexelExtensionManager& manager,
                                         const std::string& editorID) {
    for (const auto& status : manager.editorStatuses)
        if (status.editor.editorID == editorID) return status;
    // Static, so that the returned reference stays valid after the function ends.
    static const VexelEditorInstallStatus none;
    ADD_FAILURE() << "no status for " << editorID;
    return none;
}

// A failed ASSERT leaves only this helper, not the test that called it: when the refresh does not
// end, the install is skipped and the caller's own checks still run.
void install(VexelExtensionManager& manager, const std::string& editorID) {
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.refresh(done); }));
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.installBundledExtension(editorID, done); }));
}

// The refresh matters here because removal is refused for an editor in which the extension was not
// found.
void uninstall(VexelExtensionManager& manager, const std::string& editorID) {
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.refresh(done); }));
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.uninstallExtension(editorID, done); }));
}

// Every user-data folder the stand-in tool saw, from its log.
std::vector<std::string> userDataFolders(const std::string& log) {
    std::vector<std::string> folders;
    // The capture runs to the first closing bracket, so the folder's path must not contain one.
    // From "[--user-data-dir][/tmp/a][--extensions-dir]" it takes "/tmp/a".
    const std::regex pattern(R"(\[--user-data-dir\]\[([^\]]*)\])");
    for (std::sregex_iterator it(log.begin(), log.end(), pattern), end; it != end; ++it)
        folders.push_back((*it)[1]);
    return folders;
}

TEST(EditorExtensionManager, RefreshFindsEditorsByTheirToolAndTheirFolder) {
    // The first block waits on a manager before any server has been built, so the application is
    // created explicitly.
    test::ensureEditorExtensionApplication();
    {
        // No home folder and no search path: nothing is found, and only Devin, which has no
        // folder to read, counts as readable.
        VexelExtensionManager manager;
        ASSERT_TRUE(runUntilDone([&](auto done) { manager.refresh(done); }));
        // The list has an entry for each known editor even when nothing of it was found; being
        // absent shows in empty fields, not in a missing row.
        ASSERT_EQ(manager.editorStatuses.size(), 3u);
        for (const auto& status : manager.editorStatuses) {
            EXPECT_FALSE(status.appURL || status.cliURL || status.installedVersion)
                << status.editor.editorID;
            EXPECT_EQ(status.hasExtensionDirectoryAccess, status.editor.editorID == "devin");
        }
        EXPECT_EQ(manager.bundledExtension, std::nullopt);
        EXPECT_EQ(manager.remoteRelease, std::nullopt);
        EXPECT_FALSE(manager.isRefreshing);
    }
    // Each editor is found by one route only: Cursor by its tool without a folder, VS Code by a
    // folder plus its second tool name. The three versions differ (installed 1.1.0, shipped 1.2.0,
    // remote 1.4.0), so a value read from the wrong source would show up.
    test::EditorExtensionScratch scratch;
    scratch.addEditorTool("cursor", {});
    scratch.addEditorTool("code-insiders", {});
    scratch.addInstalledExtension(".vscode", "1.1.0");
    scratch.addShippedPackage("1.2.0");
    ManifestServer server(200,
                          R"({"version":"1.4.0","downloadURL":"https://example.test/v.vsix"})");
    auto environment = scratch.environment();
    // Set before the manager is built, since the manager takes its environment at construction.
    environment.manifestURLVariable = server.url();
    VexelExtensionManager manager(environment);
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.refresh(done); }));
    ASSERT_EQ(manager.editorStatuses.size(), 3u);
    EXPECT_EQ(manager.editorStatuses[0].editor.editorID, "cursor");
    EXPECT_EQ(manager.editorStatuses[1].editor.editorID, "vscode");
    EXPECT_EQ(manager.editorStatuses[2].editor.editorID, "devin");
    // This reference and the next one stay usable because no refresh runs between here and the end
    // of the test.
    const auto& cursor = statusOf(manager, "cursor");
    EXPECT_EQ(cursor.cliURL, (scratch.bin() / "cursor").string());
    EXPECT_EQ(cursor.appURL, std::nullopt) << "Cursor's folder is not there";
    EXPECT_EQ(cursor.installedVersion, std::nullopt);
    // A folder that does not exist yet still counts as accessible. Only something unusable in its
    // place, such as the plain file in RefusalsBeforeAnyToolRuns, takes the access away.
    EXPECT_TRUE(cursor.hasExtensionDirectoryAccess);
    const auto& vscode = statusOf(manager, "vscode");
    EXPECT_EQ(vscode.cliURL, (scratch.bin() / "code-insiders").string()) << "the second name";
    EXPECT_EQ(vscode.appURL, scratch.extensions(".vscode").string());
    EXPECT_EQ(vscode.installedVersion, "1.1.0");
    EXPECT_EQ(statusOf(manager, "devin").cliURL, std::nullopt);
    ASSERT_TRUE(manager.bundledExtension);
    EXPECT_EQ(manager.bundledExtension->version, "1.2.0");
    EXPECT_EQ(manager.remoteRelease,
              (VexelRemoteExtensionRelease{"1.4.0", "https://example.test/v.vsix", std::nullopt}));
    EXPECT_TRUE(manager.isRemoteNewer());
    EXPECT_EQ(remoteReleaseSummary(manager),
              "Remote extension 1.4.0 is newer than the bundled 1.2.0 release.");
    EXPECT_FALSE(manager.isRefreshing);
}

TEST(EditorExtensionManager, RemoteReleaseIsNoneForAnyBodyThatDoesNotDecode) {
    test::EditorExtensionScratch scratch;
    ManifestServer notFound(404, "<html>Not Found</html>");
    ManifestServer noDownload(200, R"({"version":"1.4.0"})");
    // A body that decodes counts whatever the status.
    ManifestServer decodes(500, R"({"version":"1.5.0","downloadURL":"https://example.test/v"})");
    // Listening and closing again yields a port number on which nothing answers, so the connection
    // is refused at once instead of running into a timeout.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/m";
    closed.close();
    // An empty version means that no release may remain after the fetch. The rows cover a body
    // that is not JSON, JSON without its download address, no connection at all, and a readable
    // body sent with status 500.
    const struct {
        std::string url;
        std::optional<std::string> version;
    } rows[] = {{notFound.url(), std::nullopt},
                {noDownload.url(), std::nullopt},
                {refused, std::nullopt},
                {decodes.url(), "1.5.0"}};
    for (const auto& row : rows) {
        auto environment = scratch.environment();
        environment.manifestURLVariable = row.url;
        VexelExtensionManager manager(environment);
        // An old release is put in first. Without it, the rows that expect none would also pass if
        // the fetch did nothing; with it, they show that a failed fetch clears the earlier value.
        manager.remoteRelease = VexelRemoteExtensionRelease{"0.1", "https://old.test/", {}};
        ASSERT_TRUE(runUntilDone([&](auto done) { manager.fetchRemoteRelease(done); }));
        EXPECT_EQ(
            manager.remoteRelease ? std::optional(manager.remoteRelease->version) : std::nullopt,
            row.version)
            << row.url;
    }
}

// An endless manifest while the thread that reads it is busy: the server is held back, not
// read into memory, and the release stays unknown.
TEST(EditorExtensionManager, AnEndlessManifestIsHeldBackWhileItsReaderIsBusy) {
    test::EditorExtensionScratch scratch;
    testing::EndlessChunkedServer server;
    auto environment = scratch.environment();
    environment.manifestURLVariable = server.baseURL() + "/manifest.json";
    VexelExtensionManager manager(environment);
    manager.remoteRelease = VexelRemoteExtensionRelease{"0.1", "https://old.test/", {}};
    bool done = false;
    // Started without waiting, so that the test decides when this thread's event loop runs and
    // when it stands still.
    manager.fetchRemoteRelease([&] { done = true; });
    QEventLoop begin;
    QTimer check;
    // Polls every millisecond and leaves the loop as soon as the request has reached the server,
    // so that little of the answer is read before the pause. The 30-second timer ends the loop if
    // no request comes.
    QObject::connect(&check, &QTimer::timeout, &begin, [&] {
        if (server.requested()) begin.quit();
    });
    check.start(1);
    QTimer::singleShot(std::chrono::seconds(30), &begin, &QEventLoop::quit);
    begin.exec();
    ASSERT_TRUE(server.requested());
    // Sleeping stops this thread's event loop, so nothing takes data off the reply for two seconds
    // while the server goes on trying to send.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Read right after the pause, before the loop runs again and makes room for more. The limit
    // below adds 1 MiB and 24 MiB: 1048576 + 25165824 = 26214400 bytes. An unbounded reader would
    // let the count grow far past that.
    const std::size_t sentWhileHeld = server.sent();
    ASSERT_GT(sentWhileHeld, 0u) << "the answer never began";
    // What the reply may hold, and what the kernel's socket buffers take on both ends.
    EXPECT_LT(sentWhileHeld, (std::size_t{1} << 20) + (std::size_t{24} << 20));
    // The check timer is still running from the first loop and now also serves this one. Both
    // conditions are needed: the callback shows that the manager gave up, the closed connection
    // shows that the transfer really stopped.
    QEventLoop settle;
    QObject::connect(&check, &QTimer::timeout, &settle, [&] {
        if (done && server.closedByClient()) settle.quit();
    });
    QTimer::singleShot(std::chrono::seconds(30), &settle, &QEventLoop::quit);
    // Ends on success or after 30 seconds; the two checks that follow tell which of the conditions
    // was missed.
    settle.exec();
    EXPECT_TRUE(done) << "the fetch never ended";
    EXPECT_TRUE(server.closedByClient()) << "the client went on reading past the bound";
    // The release put in at the start must be gone too: a manifest that was given up counts as no
    // release, not as a reason to keep the old one.
    EXPECT_FALSE(manager.remoteRelease);
}

TEST(EditorExtensionManager, InstallRunsTheToolPrivatelyAndWaitsForTheVersion) {
    test::EditorExtensionScratch scratch;
    scratch.addEditorTool("code", {.installs = "1.2.0"});
    scratch.addShippedPackage("1.2.0");
    VexelExtensionManager manager(scratch.environment());
    // Collects the active editor id at each change signal and drops repeats in a row, so the list
    // shows the sequence of states and not the number of signals.
    std::vector<std::optional<std::string>> runningEditors;
    QObject::connect(&manager, &VexelExtensionManager::changed, [&] {
        if (runningEditors.empty() || runningEditors.back() != manager.activeEditorOperationID)
            runningEditors.push_back(manager.activeEditorOperationID);
    });
    // A message left by an earlier action, which the result of the install has to replace.
    manager.lastInstallMessage = "Copied VS Code install command to the clipboard.";
    install(manager, "vscode");
    EXPECT_EQ(manager.lastErrorMessage, std::nullopt);
    EXPECT_EQ(manager.lastInstallMessage, "Installed Vexelo 1.2.0 in VS Code.");
    // The first empty entry comes from signals sent before the install claims the editor, the last
    // one from its release. An id that stayed set would leave "vscode" at the end.
    EXPECT_EQ(runningEditors,
              (std::vector<std::optional<std::string>>{std::nullopt, "vscode", std::nullopt}));
    EXPECT_EQ(manager.activeOperationKind, std::nullopt);
    EXPECT_EQ(statusOf(manager, "vscode").installedVersion, "1.2.0");

    // One argument a path, HOME is the home folder, and the user-data folder was the user's
    // own, private, fresh and is gone now.
    const std::string log = scratch.logText();
    const auto folders = userDataFolders(log);
    // One folder in the log means that the tool ran once; the accesses below rely on there being
    // an entry.
    ASSERT_EQ(folders.size(), 1u) << log;
    const std::filesystem::path data = folders[0];
    EXPECT_EQ(data.parent_path(), scratch.privateParent());
    EXPECT_TRUE(data.filename().string().starts_with("VexelExtensionInstall-vscode-")) << data;
    EXPECT_FALSE(std::filesystem::exists(data));
    // Comparing the whole log also catches an extra argument, a changed order or a second run. The
    // folder is already deleted, so its mode can only be known from what the tool wrote down while
    // it ran.
    EXPECT_EQ(log, "[--user-data-dir][" + data.string() + "][--extensions-dir][" +
                       scratch.extensions(".vscode").string() + "][--install-extension][" +
                       (scratch.resources() / "VexelExtension/vexelo.vsix").string() +
                       "][--force] HOME=" + scratch.home().string() + " mode=700\n");
}

TEST(EditorExtensionManager, InstallOutcomesAndTheirMessages) {
    const std::string prefix = "Could not install the Vexelo extension in VS Code: ";
    // Each row sets exactly one of error and success. The shipped version is a minimum and not an
    // exact match: with 1.2.0 shipped, a reported 1.3.0 passes and 1.1.9 fails. In the last row
    // the tool's error text arrives with spaces and line breaks around it and must be shown
    // without them.
    const struct {
        const char* name;
        test::StandInEditor editor;
        std::optional<std::string> error;
        std::optional<std::string> success;
    } rows[] = {
        {"newer than the package",
         {.installs = "1.3.0"},
         std::nullopt,
         "Installed Vexelo 1.3.0 in VS Code."},
        {"older than the package",
         {.installs = "1.1.9"},
         prefix + "The editor reported Vexelo 1.1.9, not the expected 1.2.0.",
         std::nullopt},
        {"nothing written",
         {.installWritesNothing = true},
         prefix + "The install command launched, but the editor never reported Vexelo as "
                  "installed. If the editor is already open, fully quit it and try again.",
         std::nullopt},
        {"the tool refuses",
         {.exitStatus = 2, .errorText = "  error: corrupt package\n "},
         prefix + "error: corrupt package",
         std::nullopt},
    };
    for (const auto& row : rows) {
        // A new scratch for each row keeps the installed files and the log of one outcome out of
        // the next.
        test::EditorExtensionScratch scratch;
        scratch.addEditorTool("code", row.editor);
        scratch.addShippedPackage("1.2.0");
        VexelExtensionManager manager(scratch.environment());
        // A success message about another editor. The failing rows expect it to be gone, so an old
        // success never stands beside a new error.
        manager.lastInstallMessage = "Removed Vexelo from Cursor.";
        install(manager, "vscode");
        EXPECT_EQ(manager.lastErrorMessage, row.error) << row.name;
        EXPECT_EQ(manager.lastInstallMessage, row.success) << row.name;
        EXPECT_EQ(manager.activeEditorOperationID, std::nullopt) << row.name;
        // The temporary user-data folder has to be removed after a failure as well, not just after
        // a successful install.
        for (const auto& data : userDataFolders(scratch.logText()))
            EXPECT_FALSE(std::filesystem::exists(data)) << row.name;
    }
}

TEST(EditorExtensionManager, AHangingToolIsStoppedAtItsTimeLimit) {
    test::EditorExtensionScratch scratch;
    scratch.addEditorTool("cursor", {.hangs = true});
    scratch.addShippedPackage("1.2.0");
    auto environment = scratch.environment();
    // Short enough to keep the test quick, yet long enough for the tool to start its child and
    // write child.pid, which is read below. The message shows the limit in seconds, so 500 ms
    // becomes 0.5.
    environment.commandTimeLimit = std::chrono::milliseconds(500);
    VexelExtensionManager manager(environment);
    install(manager, "cursor");
    EXPECT_EQ(manager.lastErrorMessage,
              "Could not install the Vexelo extension in Cursor: The editor's command-line tool "
              "did not finish within 0.5 seconds and was stopped.");
    EXPECT_EQ(manager.activeEditorOperationID, std::nullopt);
    EXPECT_EQ(manager.activeOperationKind, std::nullopt);
    // The tool's own child was stopped with it.
    std::ifstream pidFile(scratch.root() / "child.pid");
    int pid = 0;
    // Without a process id the check below would have nothing to look at, so the test stops here.
    ASSERT_TRUE(pidFile >> pid);
    // A missing stat file means the process is gone; state Z means it has ended but its parent has
    // not collected it yet. The state follows the name in parentheses, and since a name may itself
    // contain a parenthesis, the last one is searched for. In "4711 (sleep) Z 1" it is at index
    // 11, so the state is read at 13.
    const auto stopped = [pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const auto close = line.rfind(')');
        return close != std::string::npos && line.substr(close + 2, 1) == "Z";
    };
    EXPECT_TRUE(runUntilDone(
        [&](auto done) {
            // On the heap, because the timer has to outlive the lambda that starts it. It is
            // deleted with deleteLater since that happens inside its own timeout handler. Polling
            // allows for the short delay between the kill and the end of the child.
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [poll, stopped, done] {
                if (!stopped()) return;
                poll->deleteLater();
                done();
            });
            poll->start(20);
        },
        std::chrono::seconds(5)));
}

TEST(EditorExtensionManager, RemovalByTheToolOrByHand) {
    const std::string prefix = "Could not remove the Vexelo extension from VS Code: ";
    // A failing tool is not the last word: if a matching folder exists, the manager deletes it and
    // reports success. With only a registry entry there is nothing to delete, so the tool's error
    // is shown. A tool that reports no error still counts as failed while the registry lists the
    // extension.
    const struct {
        const char* name;
        test::StandInEditor editor;
        // What the folder holds before: the registry's version, the folder's version.
        std::optional<std::string> listed;
        std::optional<std::string> folder;
        std::optional<std::string> error;
    } rows[] = {
        {"the tool removes it", {}, "1.2.0", "1.2.0", std::nullopt},
        {"the tool fails but the folder is there",
         {.exitStatus = 1,
          .errorText = "Extension vexelo.vexelo is not installed.",
          .removalKeepsFiles = true},
         std::nullopt,
         "1.2.0",
         std::nullopt},
        {"the tool fails and no folder is there",
         {.exitStatus = 1,
          .errorText = "Extension vexelo.vexelo is not installed.",
          .removalKeepsFiles = true},
         "1.2.0",
         std::nullopt,
         prefix + "Extension vexelo.vexelo is not installed."},
        {"the registry keeps listing it",
         {.removalKeepsFiles = true},
         "1.2.0",
         "1.2.0",
         prefix + "The editor still reports Vexelo as installed after the uninstall command "
                  "completed."},
    };
    for (const auto& row : rows) {
        test::EditorExtensionScratch scratch;
        scratch.addEditorTool("code", row.editor);
        const auto extensions = scratch.extensions(".vscode");
        // A neighbour that must survive each row, which guards against a deletion by hand that
        // matches too much.
        std::filesystem::create_directories(extensions / "other.ext-2.0.0");
        if (row.folder)
            std::filesystem::create_directories(extensions / ("vexelo.vexelo-" + *row.folder));
        // With a listed version of 1.2.0 the file holds one entry for vexelo.vexelo; without one
        // it holds an empty array, so in the second row only the folder gives the extension away.
        test::writeFile(extensions / "extensions.json",
                        row.listed ? R"([{"identifier":{"id":"vexelo.vexelo"},"version":")" +
                                         *row.listed + "\"}]"
                                   : "[]");
        VexelExtensionManager manager(scratch.environment());
        uninstall(manager, "vscode");
        EXPECT_EQ(manager.lastErrorMessage, row.error) << row.name;
        EXPECT_EQ(
            manager.lastInstallMessage,
            row.error ? std::nullopt : std::optional<std::string>("Removed Vexelo from VS Code."))
            << row.name;
        EXPECT_EQ(manager.activeEditorOperationID, std::nullopt) << row.name;
        EXPECT_TRUE(std::filesystem::exists(extensions / "other.ext-2.0.0")) << row.name;
        // Success is judged on disk and in the status list, not just by the message: both the
        // folder and the reported version have to be gone.
        if (!row.error) {
            EXPECT_FALSE(std::filesystem::exists(extensions / "vexelo.vexelo-1.2.0")) << row.name;
            EXPECT_EQ(statusOf(manager, "vscode").installedVersion, std::nullopt) << row.name;
        }
        // The tool is run in each row, also where the manager then deletes the files itself. HOME
        // right after the id shows that the id was the last argument.
        EXPECT_NE(scratch.logText().find("[--uninstall-extension][vexelo.vexelo] HOME="),
                  std::string::npos)
            << row.name;
    }
}

TEST(EditorExtensionManager, RefusalsBeforeAnyToolRuns) {
    // Each editor lacks something different: Devin has a tool but no known extensions folder,
    // Cursor has the extension but no tool, and VS Code has a tool but an unusable folder.
    test::EditorExtensionScratch scratch;
    scratch.addEditorTool("devin", {});
    scratch.addShippedPackage("1.2.0");
    scratch.addInstalledExtension(".cursor", "1.2.0");  // installed, but no Cursor tool
    // VS Code's tool is there, but its extensions folder is a file.
    scratch.addEditorTool("code", {});
    test::writeFile(scratch.extensions(".vscode"), "");
    VexelExtensionManager manager(scratch.environment());
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.refresh(done); }));
    EXPECT_FALSE(statusOf(manager, "vscode").hasExtensionDirectoryAccess);
    EXPECT_TRUE(statusOf(manager, "cursor").hasExtensionDirectoryAccess);
    EXPECT_EQ(statusOf(manager, "cursor").installedVersion, "1.2.0");
    using Operation = void (VexelExtensionManager::*)(const std::string&, std::function<void()>);
    // The three operations share one signature, so the table can hold them as member pointers and
    // a single loop can call them.
    const Operation installing = &VexelExtensionManager::installBundledExtension;
    const Operation removing = &VexelExtensionManager::uninstallExtension;
    const Operation copying = &VexelExtensionManager::copyInstallCommand;
    const struct {
        Operation operation;
        const char* editorID;
        std::string error;
    } rows[] = {
        {installing, "cursor", "Cursor is not available for automatic install on this computer."},
        {removing, "cursor", "Cursor is not available for automatic removal on this computer."},
        {copying, "cursor", "Cursor is not available for command-line install on this computer."},
        {installing, "devin",
         "Could not install the Vexelo extension in Devin: Vexelo does not know where Devin "
         "stores extensions."},
        {removing, "devin", "Vexelo is not currently installed in Devin."},
        {installing, "vscode",
         "Could not install the Vexelo extension in VS Code: Vexelo cannot open the VS Code "
         "extensions folder at " +
             scratch.extensions(".vscode").string() + "."},
        {copying, "devin", "Vexelo does not know where Devin stores extensions."},
    };
    for (const auto& row : rows) {
        // Cleared before each call, so that a row cannot pass on the message of the row before it.
        manager.lastErrorMessage.reset();
        // The inner parentheses are required: a call binds tighter than .*, so the member has to
        // be selected first.
        ASSERT_TRUE(runUntilDone([&](auto done) { (manager.*row.operation)(row.editorID, done); }));
        EXPECT_EQ(manager.lastErrorMessage, row.error) << row.editorID;
        EXPECT_EQ(manager.activeEditorOperationID, std::nullopt);
    }
    EXPECT_EQ(scratch.logText(), "") << "no tool ran";

    // An id that is not in the table, also in another letter case, changes nothing.
    int changes = 0;
    // Connected only now, so the count covers the unknown ids alone. All nine calls, three
    // operations with three ids, must still invoke their callback, or the wait would fail.
    QObject::connect(&manager, &VexelExtensionManager::changed, [&] { ++changes; });
    for (const Operation operation : {installing, removing, copying})
        for (const char* id : {"Cursor", "VSCODE", "windsurf"})
            ASSERT_TRUE(runUntilDone([&](auto done) { (manager.*operation)(id, done); }));
    EXPECT_EQ(changes, 0);

    // Without a shipped package, install and copy stop first.
    VexelExtensionManager bare;
    // This manager was never refreshed and knows no tool either, yet it reports the missing
    // package: that check comes before the one for the editor's tool.
    ASSERT_TRUE(runUntilDone([&](auto done) { bare.installBundledExtension("vscode", done); }));
    EXPECT_EQ(bare.lastErrorMessage, "Vexelo could not find the bundled Vexelo extension.");
    bare.lastErrorMessage.reset();
    ASSERT_TRUE(runUntilDone([&](auto done) { bare.copyInstallCommand("vscode", done); }));
    EXPECT_EQ(bare.lastErrorMessage, "Vexelo could not find the bundled Vexelo extension.");
}

TEST(EditorExtensionManager, CopiesTheCommandAndOpensTheEditorsListing) {
    test::EditorExtensionScratch scratch;
    scratch.addEditorTool("code", {});
    // The apostrophe in the file name puts the shell quoting of the copied command to the test.
    scratch.addShippedPackage("1.2.0", "it's.vsix");
    std::vector<std::string> copied;
    std::vector<std::string> opened;
    auto environment = scratch.environment();
    environment.copyText = [&](const std::string& text) { copied.push_back(text); };
    // The lambda below captures this by reference, so assigning to it later changes how the next
    // open request is answered.
    std::optional<std::string> desktopFailure;
    environment.openURL = [&](const std::string& url, EditorExtensionEnvironment::OpenReply reply) {
        opened.push_back(url);
        // Answered within the call, which is why lastErrorMessage can be checked right after each
        // open without waiting.
        reply(desktopFailure);
    };
    VexelExtensionManager manager(environment);
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.refresh(done); }));
    manager.lastErrorMessage = "an earlier failure";
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.copyInstallCommand("vscode", done); }));
    ASSERT_EQ(copied.size(), 1u);
    // Inside single quotes the apostrophe becomes '\'' (close, escaped quote, reopen), so
    // it's.vsix turns into 'it'\''s.vsix'. $HOME stands in double quotes so that the user's shell
    // expands it. The semicolon before rm lets the temporary folder be removed even when the
    // install fails.
    EXPECT_EQ(copied[0], "tmpdir=$(mktemp -d) && '" + (scratch.bin() / "code").string() +
                             "' --user-data-dir \"$tmpdir\" --extensions-dir "
                             "\"$HOME/.vscode/extensions\" --install-extension '" +
                             (scratch.resources() / "VexelExtension/it").string() +
                             "'\\''s.vsix' --force; rm -rf \"$tmpdir\"");
    EXPECT_EQ(manager.lastInstallMessage, "Copied VS Code install command to the clipboard.");
    EXPECT_EQ(manager.lastErrorMessage, std::nullopt);
    EXPECT_EQ(manager.activeEditorOperationID, std::nullopt);

    manager.openExtensionPage("devin");
    EXPECT_EQ(manager.lastErrorMessage,
              "This editor cannot open the Vexelo marketplace listing directly.");
    // An unknown id is answered like a known editor without a listing address. Neither reaches
    // openURL, as the exact list of opened addresses below confirms.
    manager.openExtensionPage("nope");
    EXPECT_EQ(manager.lastErrorMessage,
              "This editor cannot open the Vexelo marketplace listing directly.");
    // A successful open also clears the error that the two refused calls left behind.
    manager.openExtensionPage("cursor");
    EXPECT_EQ(manager.lastErrorMessage, std::nullopt);
    EXPECT_EQ(opened, (std::vector<std::string>{"cursor:extension/vexelo.vexelo"}));
    // Nothing on the desktop takes the editor's address: the row says what xdg-open said.
    desktopFailure =
        "The desktop could not open vscode:extension/vexelo.vexelo (xdg-open: no "
        "program to open it was found, status 3).";
    manager.openExtensionPage("vscode");
    EXPECT_EQ(manager.lastErrorMessage, desktopFailure);
    // From here the desktop accepts again, so opening the public listing must clear the failure
    // just shown.
    desktopFailure.reset();
    manager.openPublicListing();
    EXPECT_EQ(manager.lastErrorMessage, std::nullopt);
    EXPECT_EQ(opened.back(), publicListingURL());
}

TEST(EditorExtensionManager, NotifiesOnlyWhenAValueChanges) {
    test::EditorExtensionScratch scratch;
    scratch.addEditorTool("code", {});
    VexelExtensionManager manager(scratch.environment());
    int changes = 0;
    QObject::connect(&manager, &VexelExtensionManager::changed, [&] { ++changes; });
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.refreshEditorStatuses(done); }));
    // The list goes from empty to filled in a single step, hence exactly one signal.
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(runUntilDone([&](auto done) { manager.refreshEditorStatuses(done); }));
    EXPECT_EQ(changes, 1) << "an equal list is stored silently";

    // Two refreshes at once both end, and the first to end already clears the flag.
    int ended = 0;
    ASSERT_TRUE(runUntilDone([&](auto done) {
        // done is captured by value because the surrounding lambda, whose parameter it is, has
        // returned by the time the refreshes end.
        const auto end = [&, done] {
            if (++ended == 1) {
                // Checked inside the first callback, while the other refresh has not reported yet:
                // the flag does not count the refreshes under way.
                EXPECT_FALSE(manager.isRefreshing);
            }
            // Reported only on the second end, so that the wait covers both callbacks.
            if (ended == 2) done();
        };
        manager.refresh(end);
        manager.refresh(end);
        // True here because refresh returns before its work is finished; neither callback has run
        // yet.
        EXPECT_TRUE(manager.isRefreshing);
    }));
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(manager.isRefreshing);
}

}  // namespace vexelextensionmanagertests
}  // namespace vexelo
