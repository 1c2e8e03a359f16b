/*
 * Checks the registrations written by VexelMCPInstallManager by running the claude and codex
 * programs as child processes and reading their output. Each test prepares configuration files in
 * a temporary home folder, installs through the manager, waits for it to settle, and compares both
 * the file and what the client says about it. The whole fixture is skipped where the two programs
 * are not installed. Byte comparisons of merged files come before the first client run, since a
 * client may write to its own file.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "IntegrationTestSupport.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPConfigFormats.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPTexts.h"

// The agents' own clients read what the installer wrote, on a home folder of the test's own:
// Claude Code starts the server and reports it connected, Codex shows its command.

namespace vexelo {
namespace {

namespace fs = std::filesystem;

// The defaults describe a program that never started. Check finished before relying on exitCode,
// since a run that was stopped at the time limit also ends up with some exit code.
struct ClientRun {
    bool finished = false;
    int exitCode = -1;
    std::string output;
};

// A client's command, with only what such a client is started with in its environment, and a
// time limit.
ClientRun runClient(const fs::path& home, const std::string& program,
                    const QStringList& arguments) {
    QProcess process;
    // Starts out empty, so the child inherits only what is inserted here. HOME and CODEX_HOME both
    // point into the test's folder, which keeps the client away from the configuration of whoever
    // runs the test.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("CODEX_HOME"),
                       QString::fromStdString((home / ".codex").string()));
    // No update checks or reports from a test.
    environment.insert(QStringLiteral("DISABLE_AUTOUPDATER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"),
                       QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(home.string()));
    // Only standard output goes into the result; with the channels kept apart, warnings on
    // standard error cannot mix with the text that is searched.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(program), arguments);
    ClientRun run;
    if (!process.waitForStarted(30000)) return run;
    run.finished = process.waitForFinished(120000);
    // After the kill the process gets a moment to end, so that it is not still running when the
    // QProcess is destroyed. What it had printed until then is still returned and appears in the
    // failure message.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput().toStdString();
    return run;
}

class AgentClients : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path clients = VEXELO_AGENT_CLIENTS;
        claude = (clients / "claude").string();
        codex = (clients / "codex").string();
        // Both programs are required, even for the test that uses only codex. Skipping in SetUp
        // also keeps the test body from running.
        if (!isExecutableFile(claude) || !isExecutableFile(codex))
            GTEST_SKIP() << "the agents' clients are not installed in " << clients
                         << " (scripts/bootstrap installs them)";
        test::ensureCoreApplication();
    }

    // Waits for the manager to finish but does not judge the result: a refused file settles as
    // well, with the state failed, so callers check the state themselves.
    void install(VexelMCPInstallManager& manager, VexelMCPClient client) {
        manager.install(client, VEXELO_MCP_PROGRAM);
        ASSERT_TRUE(test::settle(manager));
    }

    std::string claude;
    std::string codex;
    // googletest builds a new fixture object for each test, so each one gets a home folder of its
    // own.
    test::TemporaryHome home;
};

TEST_F(AgentClients, ReadTheRegistrationsAndKeepEverythingElse) {
    const std::string claudeOriginal =
        test::readAll(fs::path(VEXELO_TEST_FIXTURES) / "claude.json");
    const std::string codexOriginal = test::readAll(fs::path(VEXELO_TEST_FIXTURES) / "config.toml");
    test::writeAll(home.path() / ".claude.json", claudeOriginal);
    test::writeAll(home.path() / ".codex" / "config.toml", codexOriginal);

    VexelMCPInstallEnvironment environment;
    environment.homeDirectory = home.path();
    VexelMCPInstallManager manager(std::move(environment));
    install(manager, VexelMCPClient::claudeCode);
    install(manager, VexelMCPClient::codex);
    ASSERT_EQ(manager.claudeState.kind, VexelMCPClientInstallState::Kind::installed)
        << manager.claudeState.message;
    ASSERT_EQ(manager.codexState.kind, VexelMCPClientInstallState::Kind::installed)
        << manager.codexState.message;

    // Before a client runs (and rewrites its own file): the registration went in, and every
    // other byte is where it was.
    const std::string claudeMerged = test::readAll(home.path() / ".claude.json");
    // Nothing may be replaced in Claude's file, only added. The Codex file below differs in that
    // an old section gives way to the new one.
    EXPECT_EQ(test::replacedStretch(claudeOriginal, claudeMerged), "");
    EXPECT_NE(claudeMerged.find(std::string("\"Vexelo\": {\n      \"command\": \"") +
                                VEXELO_MCP_PROGRAM + "\""),
              std::string::npos)
        << claudeMerged;
    // The section is found although its name is in capitals, and it is replaced as a whole, old
    // arguments included. The array line that starts with a bracket looks like a table header;
    // taking it for one would end the section too early and leave the rest of the array behind.
    const std::string oldSection =
        "[mcp_servers.VEXELO]\ncommand = \"/old/place/VexelMCP\"\nargs = [\n  \"--verbose\",\n"
        "  \"[not a table]\",\n]\n";
    std::string codexExpected = codexOriginal;
    // The fixture has to contain the old section byte for byte: if find returned npos, replace
    // would throw.
    codexExpected.replace(
        codexExpected.find(oldSection), oldSection.size(),
        std::string("[mcp_servers.Vexelo]\ncommand = \"") + VEXELO_MCP_PROGRAM + "\"\n");
    EXPECT_EQ(test::readAll(home.path() / ".codex" / "config.toml"), codexExpected);

    const auto listed =
        runClient(home.path(), claude, {QStringLiteral("mcp"), QStringLiteral("list")});
    ASSERT_TRUE(listed.finished) << listed.output;
    const std::string connected =
        std::string("Vexelo: ") + VEXELO_MCP_PROGRAM + "  - \xE2\x9C\x94 Connected";
    EXPECT_NE(listed.output.find(connected), std::string::npos) << listed.output;

    const auto shown = runClient(home.path(), codex,
                                 {QStringLiteral("mcp"), QStringLiteral("get"),
                                  QStringLiteral("Vexelo"), QStringLiteral("--json")});
    ASSERT_TRUE(shown.finished) << shown.output;
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_NE(shown.output.find(std::string("\"command\": \"") + VEXELO_MCP_PROGRAM + "\""),
              std::string::npos)
        << shown.output;
    // The other server is still Codex's.
    const auto github = runClient(home.path(), codex,
                                  {QStringLiteral("mcp"), QStringLiteral("get"),
                                   QStringLiteral("github"), QStringLiteral("--json")});
    EXPECT_NE(github.output.find("server-github"), std::string::npos) << github.output;

    // The clients' own commands the row names take the registration out again.
    for (const auto client : {VexelMCPClient::claudeCode, VexelMCPClient::codex}) {
        // The command is split at its spaces, and its first word picks the program: "codex"
        // selects the codex path, any other word the claude path. takeFirst also removes that
        // word, so only the arguments are passed on.
        QStringList words = QString::fromStdString(mcpClientRemovalCommand(client)).split(' ');
        const std::string program = words.takeFirst() == QStringLiteral("codex") ? codex : claude;
        const auto removed = runClient(home.path(), program, words);
        ASSERT_TRUE(removed.finished);
        EXPECT_EQ(removed.exitCode, 0) << removed.output;
    }
    // The same two files are read once more, to show that the clients recognised the entries as
    // their own and removed them.
    EXPECT_FALSE(hasServerEntry(test::readAll(home.path() / ".claude.json")));
    EXPECT_FALSE(hasCodexSection(test::readAll(home.path() / ".codex" / "config.toml")));
}

// Every kind of Codex file Vexelo merges into or refuses, judged by Codex itself: a file it
// could read before stays one it reads, with Vexelo's command; a refused file is left as it was.
TEST_F(AgentClients, CodexStillReadsEveryFileVexeloMergedInto) {
    const struct {
        const char* name;
        std::string text;
        // False means that the manager must refuse the file and leave its bytes unchanged. An
        // empty text stands for no file at all, not for an empty one.
        bool merged;
    } cases[] = {
        {"none", "", true},
        {"lower-case entry with an env sub-table",
         "[mcp_servers.\"vexelo\"]\ncommand = \"/old\"\n[mcp_servers.vexelo.env]\nA = \"1\"\n"
         "[mcp_servers.other]\ncommand = \"/bin/true\"\n",
         true},
        {"two letter cases",
         "[mcp_servers.VEXELO]\ncommand = \"/a\"\n[mcp_servers.vexelo]\n"
         "command = \"/b\"\n",
         true},
        {"inline servers", "mcp_servers = { other = { command = \"/bin/true\" } }\n", true},
        {"dotted keys", "mcp_servers.other.command = \"/bin/true\"\nmodel = \"o3\"\n", true},
        {"an inline entry", "[mcp_servers]\nVexelo = { command = \"/old\", args = [] }\n", true},
        {"line breaks of two characters",
         "model = \"o3\"\r\n[mcp_servers.x]\r\n"
         "command = \"/bin/true\"\r\n",
         true},
        {"not TOML", "model = \"o3\"\n[mcp_servers.Vexelo\n", false},
        {"servers as a value", "mcp_servers = 3\n", false},
        {"an inline Vexelo entry", "mcp_servers = { Vexelo = { command = \"/old\" } }\n", false},
    };
    VexelMCPInstallEnvironment environment;
    environment.homeDirectory = home.path();
    // One manager serves all the cases, so it also has to recover from a refusal and take the
    // state of the next install.
    VexelMCPInstallManager manager(std::move(environment));
    const fs::path file = home.path() / ".codex" / "config.toml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        // Each case starts without the file the previous one left, or the case "none" would see an
        // older merge. The form with an error code does not throw.
        fs::remove(file, error);
        if (!c.text.empty()) test::writeAll(file, c.text);
        install(manager, VexelMCPClient::codex);
        // Codex is run on refused files too, but there it only has to finish, because its exit
        // code for a file it may not be able to read is not what is tested.
        const auto listed =
            runClient(home.path(), codex, {QStringLiteral("mcp"), QStringLiteral("list")});
        ASSERT_TRUE(listed.finished);
        if (!c.merged) {
            EXPECT_EQ(manager.codexState.kind, VexelMCPClientInstallState::Kind::failed);
            EXPECT_EQ(test::readAll(file), c.text);
            continue;
        }
        ASSERT_EQ(manager.codexState.kind, VexelMCPClientInstallState::Kind::installed)
            << manager.codexState.message;
        EXPECT_EQ(listed.exitCode, 0) << listed.output << test::readAll(file);
        const auto shown = runClient(home.path(), codex,
                                     {QStringLiteral("mcp"), QStringLiteral("get"),
                                      QStringLiteral("Vexelo"), QStringLiteral("--json")});
        EXPECT_EQ(shown.exitCode, 0) << shown.output;
        EXPECT_NE(shown.output.find(std::string("\"command\": \"") + VEXELO_MCP_PROGRAM + "\""),
                  std::string::npos)
            << shown.output;
        // Cases that had another server must still list it after the merge. Its command,
        // /bin/true, marks them, so a case without it skips this check.
        if (c.text.find("/bin/true") != std::string::npos)
            EXPECT_NE(listed.output.find("/bin/true"), std::string::npos) << listed.output;
    }
}

}  // namespace
}  // namespace vexelo
