#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSignalSpy>

#include "IntegrationTestSupport.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPTexts.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using Kind = VexelMCPClientInstallState::Kind;
using test::readAll;
using test::writeAll;

class MCPInstallFixture : public ::testing::Test {
protected:
    MCPInstallFixture() {
        test::ensureCoreApplication();
        helper = (home.path() / "bin" / "VexelMCP").string();
        writeAll(helper, "#!/bin/sh\n");
        fs::permissions(helper, fs::perms::owner_all);
    }

    VexelMCPInstallManager& manager() {
        if (!m_manager) {
            VexelMCPInstallEnvironment environment;
            environment.homeDirectory = home.path();
            environment.cursorIsPresent = [this] { return cursorPresent; };
            environment.openURL = [this](const std::string& link) {
                openedLinks.push_back(link);
                return linkAccepted;
            };
            m_manager = std::make_unique<VexelMCPInstallManager>(std::move(environment));
        }
        return *m_manager;
    }

    void refresh() {
        manager().refreshStatuses();
        ASSERT_TRUE(test::settle(manager()));
    }
    void install(VexelMCPClient client, const std::string& path) {
        manager().install(client, path);
        ASSERT_TRUE(test::settle(manager()));
    }

    fs::path claudeFile() const { return home.path() / ".claude.json"; }
    fs::path codexFile() const { return home.path() / ".codex" / "config.toml"; }

    test::TemporaryHome home;
    std::string helper;
    bool cursorPresent = true;
    bool linkAccepted = true;
    std::vector<std::string> openedLinks;

private:
    std::unique_ptr<VexelMCPInstallManager> m_manager;
};

TEST_F(MCPInstallFixture, RefreshReadsEachClientsConfiguration) {
    refresh();
    EXPECT_EQ(manager().claudeState.kind, Kind::notInstalled);
    EXPECT_EQ(manager().codexState.kind, Kind::notInstalled);
    EXPECT_EQ(manager().cursorState.kind, Kind::notInstalled);

    writeAll(claudeFile(), "{\"mcpServers\": {\"VEXELO\": {\"command\": \"/moved/away\"}}}");
    writeAll(codexFile(), "[mcp_servers.\"Vexelo\"]\ncommand = \"/x\"\n");
    writeAll(home.path() / ".cursor" / "mcp.json", "{\"mcpServers\": {\"Vexelo\": {}}}");
    refresh();
    EXPECT_EQ(manager().claudeState.kind, Kind::installed);
    EXPECT_EQ(manager().codexState.kind, Kind::installed);
    EXPECT_EQ(manager().cursorState.kind, Kind::installed);

    // Cursor's file means nothing without Cursor.
    cursorPresent = false;
    QSignalSpy changes(&manager(), &VexelMCPInstallManager::changed);
    refresh();
    EXPECT_EQ(manager().cursorState.kind, Kind::unavailable);
    EXPECT_EQ(changes.count(), 1);
    // A refresh that finds what was there tells no one.
    refresh();
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(MCPInstallFixture, InstallsForClaudeCodeThenReinstalls) {
    install(VexelMCPClient::claudeCode, helper);
    EXPECT_EQ(manager().claudeState.kind, Kind::installed);
    EXPECT_EQ(manager().claudeSuccessMessage,
              "Installed successfully. Start a new Claude Code session to load it.");
    const std::string written = readAll(claudeFile());
    EXPECT_NE(written.find("\"command\": \"" + helper + "\""), std::string::npos) << written;
    struct stat info {};
    ASSERT_EQ(::stat(claudeFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    install(VexelMCPClient::claudeCode, helper);
    EXPECT_EQ(manager().claudeSuccessMessage,
              "Reinstalled successfully. Start a new Claude Code session to load it.");
    EXPECT_EQ(readAll(claudeFile()), written);

    // A later failure shows itself; the next refresh brings back the earlier success.
    install(VexelMCPClient::claudeCode, (home.path() / "missing").string());
    EXPECT_EQ(mcpClientStatusText(manager().claudeState, VexelMCPClient::claudeCode,
                                  manager().claudeSuccessMessage),
              "Could not install for Claude Code: The bundled MCP helper is missing.");
    refresh();
    EXPECT_EQ(mcpClientStatusText(manager().claudeState, VexelMCPClient::claudeCode,
                                  manager().claudeSuccessMessage),
              "Reinstalled successfully. Start a new Claude Code session to load it.");
}

TEST_F(MCPInstallFixture, KeepsTheModeAndTheLinkOfAnExistingFile) {
    const fs::path real = home.path() / "dotfiles" / "claude.json";
    writeAll(real, "{\"numStartups\": 9007199254740993}");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, claudeFile());
    install(VexelMCPClient::claudeCode, helper);
    ASSERT_EQ(manager().claudeState.kind, Kind::installed) << manager().claudeState.message;
    EXPECT_TRUE(fs::is_symlink(claudeFile()));
    const std::string text = readAll(real);
    EXPECT_EQ(text.rfind("{\"numStartups\": 9007199254740993,", 0), 0u) << text;
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(MCPInstallFixture, KeepsTheOwnerOfAnExistingFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    writeAll(claudeFile(), "{}");
    ASSERT_EQ(::chown(claudeFile().c_str(), 4321, 4322), 0);
    install(VexelMCPClient::claudeCode, helper);
    ASSERT_EQ(manager().claudeState.kind, Kind::installed) << manager().claudeState.message;
    struct stat info {};
    ASSERT_EQ(::stat(claudeFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
}

TEST_F(MCPInstallFixture, LeavesAFileItCannotReadUntouched) {
    const struct {
        VexelMCPClient client;
        fs::path file;
        std::string text;
        std::string message;
    } cases[] = {
        {VexelMCPClient::claudeCode, claudeFile(), "{\"a\": [1,}",
         "Could not install for Claude Code: ~/.claude.json is not valid JSON: unexpected \"}\" "
         "at line 1, column 10."},
        {VexelMCPClient::claudeCode, claudeFile(), "[]",
         "Could not install for Claude Code: ~/.claude.json is not a valid JSON object."},
        {VexelMCPClient::codex, codexFile(), "# caf\xe9 in Latin-1\n",
         "Could not install for Codex: ~/.codex/config.toml is not UTF-8 text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        writeAll(c.file, c.text);
        install(c.client, helper);
        const auto& state =
            c.client == VexelMCPClient::codex ? manager().codexState : manager().claudeState;
        EXPECT_EQ(state.kind, Kind::failed);
        EXPECT_EQ(mcpClientStatusText(state, c.client, std::nullopt), c.message);
        EXPECT_EQ(readAll(c.file), c.text);
    }
}

TEST_F(MCPInstallFixture, InstallsForCodexCreatingItsFolder) {
    install(VexelMCPClient::codex, helper);
    EXPECT_EQ(manager().codexState.kind, Kind::installed);
    EXPECT_EQ(manager().codexSuccessMessage,
              "Installed successfully. Start a new Codex session to load it.");
    EXPECT_EQ(readAll(codexFile()), "[mcp_servers.Vexelo]\ncommand = \"" + helper + "\"\n");
    EXPECT_EQ(fs::status(home.path() / ".codex").permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST_F(MCPInstallFixture, HandsCursorTheLink) {
    manager().installInCursor(helper);
    EXPECT_EQ(manager().cursorState.kind, Kind::awaitingConfirmation);
    ASSERT_EQ(openedLinks.size(), 1u);
    EXPECT_EQ(
        openedLinks[0].rfind("cursor://anysphere.cursor-deeplink/mcp/install?name=Vexelo&", 0), 0u);
    linkAccepted = false;
    manager().installInCursor(helper);
    EXPECT_EQ(cursorStatusText(manager().cursorState),
              "Could not open Cursor's installer: Cursor did not accept the install link.");
    manager().installInCursor((home.path() / "missing").string());
    EXPECT_EQ(cursorStatusText(manager().cursorState),
              "Could not open Cursor's installer: The bundled MCP helper is missing.");
    EXPECT_EQ(openedLinks.size(), 2u);
}

TEST(MCPInstallWithoutHome, FindsNothingAndSaysWhyItCannotInstall) {
    test::ensureCoreApplication();
    VexelMCPInstallManager manager{VexelMCPInstallEnvironment{}};
    manager.refreshStatuses();
    ASSERT_TRUE(test::settle(manager));
    EXPECT_EQ(manager.claudeState.kind, Kind::notInstalled);
    EXPECT_EQ(manager.cursorState.kind, Kind::unavailable);
    manager.install(VexelMCPClient::codex, "/bin/sh");
    EXPECT_EQ(manager.codexState, VexelMCPClientInstallState::failedWith(
                                      "The home folder is not known: HOME is not set."));
}

}  // namespace
}  // namespace vexelo
