/*
 * Installs the real Node release from the package registry, checks that it runs, and uses it to
 * drive a real browser. It first asks npm for the registry and sends a HEAD request for the
 * archive; if either step fails, the test is skipped with the reason instead of failing. The
 * installing manager then works in a temporary home, is switched on, and the browser backend is
 * pointed at that same home. Waiting is done by running Qt event loops, so a Qt application must
 * exist first.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <filesystem>

#include "RuntimeArchiveFixtures.h"
#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeProcess.h"
#include "Vexelo/VexelMCP/Browser/OwnedChrome.h"
#include "Vexelo/VexelMCP/Browser/PuppeteerBrowserBackend.h"
#include "tests/Support/OffscreenApplication.h"

namespace vexelo {
namespace real_browser_runtime_tests {

namespace fs = std::filesystem;
using State = BrowserAutomationRuntimeState;

// The registry npm itself uses here, asked of npm with an empty home so that nothing of the
// account's configuration is read; else why npm could not say.
std::optional<std::string> npmRegistry(const fs::path& home, std::string& why) {
    try {
        // This changes HOME for the whole process and does not put it back; the caller saves the
        // old value and restores it afterwards.
        qputenv("HOME", QByteArray::fromStdString(home.string()));
        const auto output = runProcessWithTimeLimit("npm", {"config", "get", "registry"},
                                                    std::chrono::seconds(30), home);
        // npm ends its answer with a newline, which would otherwise become part of the address.
        return QString::fromStdString(output.standardOutput).trimmed().toStdString();
    } catch (const std::exception& error) {
        why = std::string("npm gave no registry: ") + error.what();
        return std::nullopt;
    }
}

// Why the archive's address does not answer a HEAD request with 200 within a few seconds;
// nothing when it does.
std::optional<std::string> unreachable(const std::string& url) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    // In milliseconds; without it a silent server could hold the loop below open.
    request.setTransferTimeout(15000);
    QNetworkReply* reply = network.head(request);
    // The request is asynchronous, so a local loop runs until the reply has finished, which makes
    // this function block like an ordinary call.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    std::optional<std::string> why;
    // Without an HTTP answer the attribute is empty and becomes 0, so the network error is looked
    // at first and gives the better explanation.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        why = url + ": " + reply->errorString().toStdString();
    else if (status != 200)
        why = url + " answered HTTP " + std::to_string(status);
    reply->deleteLater();
    return why;
}

TEST(RealBrowserRuntime, TheReleaseInstallsRunsItsVersionAndDrivesABrowser) {
    testsupport::ensureOffscreenApplication<QCoreApplication>("AppBrowserRuntimeTests");
    const QByteArray realHome = qgetenv("HOME");
    const fs::path home = test::makeTemporaryFolder("runtime-real");
    std::string why;
    const auto registry = npmRegistry(home, why);
    qputenv("HOME", realHome);
    const std::string architecture = test::machineName();
    std::optional<BrowserAutomationRuntimeRelease> release;
    try {
        // An empty registry leaves the release empty too, and npmRegistry has then already filled
        // in the reason.
        if (registry) release = defaultRelease(architecture, *registry);
    } catch (const std::exception& error) {
        why = "the registry " + *registry + " gave no release: " + error.what();
    }
    if (release)
        if (const auto failure = unreachable(release->archiveURL)) why = *failure;
    // Every step that leaves the release empty also sets the reason, so past this check the
    // release holds a value and can be dereferenced below.
    if (!why.empty()) {
        // GTEST_SKIP returns from the test at once, so the folder has to be removed before it.
        fs::remove_all(home);
        // ctest reports the entry skipped; the log holds this line.
        GTEST_SKIP() << "The real Node.js runtime test needs the package registry, which cannot "
                        "be reached from here: "
                     << why;
    }

    BrowserAutomationRuntimeEnvironment environment;
    environment.home = home;
    environment.architecture = [architecture] { return architecture; };
    // Hands the manager the release probed above, so it installs from exactly the address that
    // just answered.
    environment.release = [release](const std::string&) { return *release; };
    InstallingBrowserAutomationRuntimeManager manager(environment);
    QEventLoop loop;
    // Ends the wait after 280 seconds if the install never reports back; the state check that
    // follows then fails and prints the state's text.
    QTimer::singleShot(280000, &loop, &QEventLoop::quit);
    manager.install([&] { loop.quit(); });
    loop.exec();
    // A fresh install starts switched off; setEnabled turns it on further down.
    ASSERT_EQ(manager.state, State::installed(false)) << manager.state.text;
    ASSERT_TRUE(manager.descriptor);
    EXPECT_EQ(manager.descriptor->version, "24.13.0");
    EXPECT_EQ(runProcessWithTimeLimit(manager.descriptor->nodePath, {"--version"},
                                      std::chrono::seconds(30))
                  .standardOutput,
              "v24.13.0\n");

    // The callback sets this flag, and the loop below sleeps between events until it does.
    bool switched = false;
    manager.setEnabled(true, [&] { switched = true; });
    while (!switched) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(manager.state, State::installed(true));

    // The MCP server's browser tools run their sidecar on the node just installed.
    if (!findChromeExecutable()) {
        fs::remove_all(home);
        GTEST_SKIP() << "no Chromium installed to drive";
    }
    {
        // The inner block destroys the backend before the home folder holding its node is removed.
        PuppeteerBrowserBackend backend({home, VEXELO_RESOURCES, {}});
        const JSONValue status =
            backend.callTool("vexelo_browser_status", JSONValue::emptyObject());
        EXPECT_EQ(*status.member("installed"), JSONValue(true)) << status.compactText();
        EXPECT_FALSE(status.member("reason")) << status.compactText();
        const JSONValue launched =
            backend.callTool("vexelo_browser_launch", JSONValue::emptyObject());
        // The snapshot needs a running browser, so a failed launch ends the test here.
        ASSERT_EQ(*launched.member("launched"), JSONValue(true)) << launched.compactText();
        const JSONValue snapshot =
            backend.callTool("vexelo_browser_snapshot", JSONValue::emptyObject());
        EXPECT_TRUE(snapshot.member("nodes")) << snapshot.compactText();
        backend.callTool("vexelo_browser_close", JSONValue::emptyObject());
        backend.shutdown();
    }
    fs::remove_all(home);
}

}  // namespace real_browser_runtime_tests
}  // namespace vexelo
