/*
 * Tests how the browser sidecar is found, checked, started and talked to, without starting a real
 * browser. The fixture builds a throwaway home with an installation record and a resources folder,
 * and the resolver tests rewrite that record or the node it names and compare the resulting
 * message. Free functions for the DevTools port text, the address policy and the clean-up of
 * session folders are tested on their own. The RPC client tests run a shell script as the sidecar;
 * each read in it consumes one request line, so the order of calls in a test must match the
 * script.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Browser/BrowserAutomationRuntime.h"
#include "Vexelo/VexelMCP/Browser/OwnedChrome.h"
#include "Vexelo/VexelMCP/Browser/PuppeteerBrowserBackend.h"
#include "Vexelo/VexelMCP/Browser/SidecarRPCClient.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

namespace vexelo {
namespace browser_runtime_tests {

namespace fs = std::filesystem;

// Gives the architecture as uname spells it, which is the spelling a record needs for the resolver
// to accept it on this host.
std::string machine() {
    utsname names{};
    ::uname(&names);
    return names.machine;
}

class BrowserRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep the folders of tests running in parallel apart.
        home = fs::temp_directory_path() /
               ("vexelo-browser-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        resources = home / "share";
        fs::create_directories(VexelAgentEndpoint::agentAPIDirectory(home));
        fs::create_directories(resources / "VexelBrowserSidecar");
        std::ofstream(resources / "VexelBrowserSidecar" / "sidecar.cjs") << "// sidecar\n";
        // Written as an ordinary file without execute permission, for the case where the recorded
        // node exists but cannot be run.
        std::ofstream(home / "not-a-program") << "text\n";
    }
    void TearDown() override { fs::remove_all(home); }

    // Replaces the whole record, since opening the stream truncates the file. The text goes in as
    // given, so a test can also write something that is not JSON.
    void describe(const std::string& json) {
        std::ofstream(VexelAgentEndpoint::agentAPIDirectory(home) / "browser-automation.json")
            << json;
    }
    // The digest is the node's own unless one is given.
    std::string descriptor(const std::string& node, bool enabled = true,
                           const std::string& protocol = "1",
                           const std::string& architecture = machine(),
                           std::optional<std::string> digest = std::nullopt) {
        // A node that is missing has no bytes to hash. It gets 64 hex digits instead, so the
        // record stays well formed and the absent file is what the resolver complains about.
        if (!digest) digest = fs::exists(node) ? fileSHA256Hex(node) : std::string(64, '0');
        // The protocol goes in without quotes so that a case can pass any JSON number, such as 1.5
        // or 1e300. Nothing is escaped, so paths and architectures must hold no quotes or
        // backslashes.
        return R"({"version":"20.1","protocolVersion":)" + protocol + R"(,"architecture":")" +
               architecture + R"(","nodePath":")" + node + R"(","enabled":)" +
               (enabled ? "true" : "false") + R"(,"installedAt":"2026-01-01","nodeSHA256":")" +
               *digest + R"("})";
    }
    // Folds both outcomes into one string, so that a table can list a launch beside the failures.
    // Another exception type is not caught here and fails the test.
    std::string message(const BrowserAutomationRuntimeResolver& resolver) {
        try {
            resolver.resolveLaunch();
            return "launches";
        } catch (const MCPRuntimeError& error) {
            return error.what();
        }
    }

    fs::path home;
    fs::path resources;
};

// Each case spoils the record in some way and expects the message for it; the last one is valid.
// The disabled case also has protocol 2 and a foreign architecture, which pins the order: being
// disabled is reported ahead of both. A protocol of 1.5 makes the record invalid, while the whole
// number 2 asks for an update.
TEST_F(BrowserRuntimeTest, TheRecordDecidesWhetherTheSidecarRunsAndWithWhichNode) {
    BrowserAutomationRuntimeResolver resolver(home, resources);
    const fs::path node = "/bin/sh";  // an executable of the system's
    struct Case {
        std::string descriptor;  // empty: no record
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"",
         "Browser Automation is not installed. Install it in Vexelo Recording Settings → "
         "Advanced."},
        {"{not json",
         "Browser Automation installation metadata is invalid. Reinstall it from Vexelo "
         "Recording Settings → Advanced."},
        {descriptor(node, true, "1.5"),
         "Browser Automation installation metadata is invalid. "
         "Reinstall it from Vexelo Recording Settings → Advanced."},
        {descriptor(node, false, "2", "other"),
         "Browser Automation is disabled. Enable it in Vexelo Recording Settings → Advanced."},
        {descriptor(node, true, "2"),
         "Browser Automation needs an update. Open Vexelo Recording "
         "Settings → Advanced and update the runtime."},
        // Whole, however large: no integer holds it, and none is needed to tell.
        {descriptor(node, true, "1e300"),
         "Browser Automation needs an update. Open Vexelo Recording "
         "Settings → Advanced and update the runtime."},
        {descriptor(node, true, "1", "sparc"),
         "The installed Browser Automation runtime is for a different processor architecture. "
         "Reinstall it from Vexelo Recording Settings → Advanced."},
        {descriptor((home / "not-a-program").string()),
         "Browser Automation is incomplete. Reinstall it from Vexelo Recording Settings → "
         "Advanced."},
        // The record names the node it installed by its digest; a digest is required.
        {descriptor(node, true, "1", machine(), std::string(64, 'a')),
         "Browser Automation runtime has changed since it was installed. Reinstall it from "
         "Vexelo Recording Settings → Advanced."},
        {descriptor(node, true, "1", machine(), "not-a-digest"),
         "Browser Automation installation metadata is invalid. Reinstall it from Vexelo "
         "Recording Settings → Advanced."},
        {R"({"version":"20.1","protocolVersion":1,"architecture":")" + machine() +
             R"(","nodePath":"/bin/sh","enabled":true})",
         "Browser Automation installation metadata is invalid. Reinstall it from Vexelo "
         "Recording Settings → Advanced."},
        {descriptor(node), "launches"},
    };
    for (const Case& c : cases) {
        // Clears the record of the case before, so that a case with an empty descriptor really
        // runs without one. The one resolver serves all cases and so has to read the record afresh
        // on each call.
        fs::remove(VexelAgentEndpoint::agentAPIDirectory(home) / "browser-automation.json");
        if (!c.descriptor.empty()) describe(c.descriptor);
        EXPECT_EQ(message(resolver), c.expected) << c.descriptor;
    }
    // Relies on the last case having left its valid record on disk.
    const auto launch = resolver.resolveLaunch();
    EXPECT_EQ(launch.executable, node);
    EXPECT_EQ(launch.arguments, std::vector<std::string>{
                                    (resources / "VexelBrowserSidecar" / "sidecar.cjs").string()});

    // With the script gone a launch must fail, yet the status below still reports the runtime as
    // installed and enabled, because the record itself is intact.
    fs::remove_all(resources / "VexelBrowserSidecar");
    EXPECT_EQ(message(resolver),
              "Vexelo is missing its Browser Automation resources. Reinstall or update Vexelo.");
    const auto summary = resolver.runtimeStatus();
    EXPECT_TRUE(summary.installed);
    EXPECT_TRUE(summary.enabled);
    EXPECT_EQ(summary.runtimeVersion, "20.1");
}

TEST_F(BrowserRuntimeTest, ARecordThatIsNoSmallFileIsRefusedWithoutWaiting) {
    BrowserAutomationRuntimeResolver resolver(home, resources);
    const fs::path record = VexelAgentEndpoint::agentAPIDirectory(home) / "browser-automation.json";
    // The common tail of the three messages; the part before it names the record's path and what
    // is wrong with it.
    const std::string reinstall = "). Reinstall it from Vexelo Recording Settings → Advanced.";
    // Nobody ever writes into the FIFO: a read that waited for a writer would never end.
    ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
    EXPECT_EQ(message(resolver), "Browser Automation installation metadata is invalid (" +
                                     record.string() + ": it is a FIFO, not a regular file" +
                                     reinstall);
    // The path has to be free before something of another kind can take it. The remove further
    // down works on the folder because it is empty.
    fs::remove(record);
    fs::create_directory(record);
    EXPECT_EQ(message(resolver), "Browser Automation installation metadata is invalid (" +
                                     record.string() + ": it is a folder, not a regular file" +
                                     reinstall);
    fs::remove(record);
    // 70 * 1024 is 71680 bytes, above the limit of 65536. Leading spaces are legal in JSON, so the
    // size is the one thing wrong with this record.
    describe(std::string(70 * 1024, ' ') + descriptor("/bin/sh"));
    EXPECT_EQ(message(resolver), "Browser Automation installation metadata is invalid (" +
                                     record.string() + ": it is larger than 65536 bytes" +
                                     reinstall);
}

TEST_F(BrowserRuntimeTest, TheNodeDigestIsTheSHA256OfItsBytes) {
    // Three bytes without a newline; the expected text is the well-known SHA-256 test value for
    // them.
    std::ofstream(home / "abc") << "abc";
    EXPECT_EQ(fileSHA256Hex(home / "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Swapping the file for another after the install is what the digest catches.
    const fs::path node = home / "node";
    // Works on a copy, because the test replaces the file. Copying keeps the permissions, so the
    // copy can be executed.
    fs::copy_file("/bin/sh", node);
    describe(descriptor(node));
    BrowserAutomationRuntimeResolver resolver(home, resources);
    EXPECT_EQ(message(resolver), "launches");
    fs::remove(node);
    // The new file is an executable too and sits at the same path, which leaves the digest as the
    // difference to be noticed. The record is not rewritten.
    fs::copy_file("/bin/true", node);
    EXPECT_NE(message(resolver).find("has changed since it was installed"), std::string::npos);
}

TEST_F(BrowserRuntimeTest, ANodeOthersCanChangeIsNeverRun) {
    const fs::path node = home / "node";
    fs::copy_file("/bin/sh", node);
    ::chmod(node.c_str(), 0777);
    // The digest covers the bytes and not the mode, so this one record serves both checks: refused
    // at 0777, accepted once the mode is 0755.
    describe(descriptor(node));
    BrowserAutomationRuntimeResolver resolver(home, resources);
    EXPECT_NE(message(resolver).find("can be changed by other users"), std::string::npos);
    ::chmod(node.c_str(), 0755);
    EXPECT_EQ(message(resolver), "launches");
    // The message must give the system's reason for the missing file, not claim that the digest
    // has changed.
    describe(descriptor(home / "missing-node"));
    EXPECT_NE(message(resolver).find("No such file or directory"), std::string::npos);
}

TEST(OwnedChrome, DevToolsActivePortNamesAPortAndAPath) {
    struct Case {
        std::string text;
        std::optional<int> port;
    };
    // The first line must be a port from 1 to 65535 and the second a path that starts with a
    // slash. A carriage return before the line break and a leading plus are accepted; a trailing
    // space is not. 70000 is out of range, and a lone port without a second line is no endpoint.
    const std::vector<Case> cases = {
        {"9222\n/devtools/browser/abc", 9222},
        {"9222\r\n/devtools/browser/abc", 9222},
        {"+9222\n/x", 9222},
        {"0\n/x", std::nullopt},
        {"70000\n/x", std::nullopt},
        {"9222 \n/x", std::nullopt},
        {"9222\nx", std::nullopt},
        {"9222", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto endpoint = parseDevToolsActivePort(c.text);
        // Comparing optionals checks refusal and value in one step: a refused text gives nullopt,
        // which must match the case's nullopt.
        EXPECT_EQ(endpoint ? std::optional<int>(endpoint->port) : std::nullopt, c.port) << c.text;
    }
    EXPECT_EQ(parseDevToolsActivePort("9222\n/devtools/browser/abc")->path,
              "/devtools/browser/abc");
}

TEST(OwnedChrome, NavigationPolicyAllowsOnlyPlainWebAddresses) {
    for (const std::string allowed :
         {"https://example.org/a?b#c", "HTTPS://example.org", "http://127.0.0.1:8080/"})
        EXPECT_NO_THROW(validateNavigationURL(allowed)) << allowed;
    // Besides foreign schemes this covers an address without a host, any user part, even an empty
    // one before the @, and one of 20 + 8200 = 8220 characters. The strings are wrapped because a
    // braced list in a range-for must have a single element type.
    for (const std::string& refused :
         {std::string("ftp://example.org"), std::string("file:///etc/passwd"),
          std::string("https://"), std::string("https://user@example.org"),
          std::string("https://:pw@example.org"), std::string("https://@example.org"),
          std::string("javascript:alert(1)"), "https://example.org/" + std::string(8200, 'a')})
        EXPECT_THROW(validateNavigationURL(refused), MCPRuntimeError) << refused.substr(0, 40);
}

TEST_F(BrowserRuntimeTest, StaleSessionsOfDeadServersAreRemovedLiveOnesKept) {
    // The home is new, so this call has to create the folder, and the mode checked next is the one
    // it was created with.
    const fs::path root = chromeSessionsRoot(home);
    struct stat status {};
    ASSERT_EQ(::stat(root.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Makes one session folder; an empty owner text means that no owner file is written.
    auto session = [&](const std::string& name, const std::string& owner) {
        fs::create_directories(root / name);
        if (!owner.empty()) std::ofstream(root / name / "vexel-owner.json") << owner;
        return root / name;
    };
    // The parent process is certainly running while the test does, so its session must be kept.
    const fs::path live =
        session("LIVE", R"({"chromePID":1,"ownerPID":)" + std::to_string(::getppid()) + "}");
    // Linux hands out no process id this large, so the owner counts as dead.
    const fs::path dead = session("DEAD", R"({"chromePID":1,"ownerPID":999999999})");
    // This process is alive, yet a session found under its own id is removed as a leftover.
    const fs::path self =
        session("SELF", R"({"chromePID":0,"ownerPID":)" + std::to_string(::getpid()) + "}");
    // With no owner on record the age decides: this folder is new and stays, while OLD, whose
    // owner file cannot be read, is 25 hours old and goes.
    const fs::path fresh = session("FRESH", "");
    const fs::path old = session("OLD", "not json");
    // Has to follow the writing of the owner file, because adding a file to a folder renews the
    // folder's time.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(25));
    cleanupStaleChromeSessions(home);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(dead));  // pid 1 is not the browser: never signalled, folder removed
    EXPECT_FALSE(fs::exists(self));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(old));

    ::chmod(root.c_str(), 0755);
    // An existing folder that others can enter is refused, not quietly put right.
    EXPECT_THROW(chromeSessionsRoot(home), MCPRuntimeError);
}

// A sidecar stood in for by a shell script that answers from a script of lines.
std::unique_ptr<SidecarRPCClient> fakeSidecar(const std::string& shell) {
    return SidecarRPCClient::start("/bin/sh", {"-c", shell});
}

// Covers shared writes, blank lines and both line endings first, then an error answer, an answer
// without a result, and a malformed one. The closing sleep keeps the script alive, so the last
// failures come from the bad line and not from an exit.
TEST(SidecarRPCClient, AnswersReachTheirCallsAndFailuresStopTheChannel) {
    // Two answers in one write, an error answer with a result, an answer without a result.
    auto client = fakeSidecar(
        R"(read a; read b; printf '{"id":"1","result":{"a":1}}\n\n{"id":"2","result":2}\r\n'; )"
        R"(read c; printf '{"id":"3","result":1,"error":{"code":"E","message":"m"}}\n'; )"
        R"(read d; printf '{"id":"4"}\n'; read e; printf '{"id":5,"result":1}\n'; exec sleep 5)");
    // The script answers after it has read two requests, and a call blocks until its answer
    // arrives, so the two calls must be under way at once.
    std::thread second([&] { EXPECT_EQ(client->call("b", JSONValue(), 5), JSONValue(2)); });
    EXPECT_EQ(client->call("a", JSONValue(), 5), JSONValue::parse(R"({"a":1})"));
    second.join();
    try {
        // Answer 3 carries a result and an error together; the error wins.
        client->call("c", JSONValue(), 5);
        ADD_FAILURE() << "an error answer is a failure";
    } catch (const MCPRuntimeError& error) {
        EXPECT_STREQ(error.what(), "Browser action failed [E]: m");
    }
    EXPECT_EQ(client->call("d", JSONValue(), 5), JSONValue());
    try {
        // Ids are matched as strings, so the number 5 breaks the protocol instead of answering
        // request "5".
        client->call("e", JSONValue(), 5);
        ADD_FAILURE() << "a numeric id is malformed";
    } catch (const MCPRuntimeError& error) {
        EXPECT_STREQ(error.what(), "Vexel browser sidecar returned malformed JSON.");
    }
    // The malformed line has stopped the channel, so a later call fails although the script still
    // runs.
    EXPECT_THROW(client->call("f", JSONValue(), 5), MCPRuntimeError);
}

TEST(SidecarRPCClient, TimeOutsLeaveTheChannelUpAndAnExitIsReportedWithItsStatus) {
    // The script stays silent until the second request. Call 1 therefore times out, and its answer
    // then arrives late together with answer 2; the late one must be dropped and not given to the
    // call that is waiting.
    auto client = fakeSidecar(
        R"(read a; read b; printf '{"id":"1","result":1}\n{"id":"2","result":2}\n'; read c; exit 3)");
    const auto started = std::chrono::steady_clock::now();
    try {
        client->call("slow", JSONValue(), 0.3);
        ADD_FAILURE();
    } catch (const MCPRuntimeError& error) {
        EXPECT_STREQ(error.what(), "Timed out waiting for browser sidecar method 'slow'.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(client->call("next", JSONValue(), 5), JSONValue(2));
    try {
        // The script exits with 3 after reading this request, and the waiting call must report
        // that status without running into its own time limit.
        client->call("last", JSONValue(), 5);
        ADD_FAILURE();
    } catch (const MCPRuntimeError& error) {
        EXPECT_STREQ(error.what(), "Vexel browser sidecar exited with status 3.");
    }
    EXPECT_FALSE(client->isUsable());
    // Stopping must be harmless after the sidecar has gone, and when repeated.
    client->stop();
    client->stop();
}

}  // namespace browser_runtime_tests
}  // namespace vexelo
