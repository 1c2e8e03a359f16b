/*
 * Runs the install manager against real files in a temporary home and checks what ends up on disk
 * and what each client's state says. Refreshes and file installs are settled through the event
 * loop before a test reads the outcome, while the Cursor path is read at once because the fake
 * link opener replies before it returns. The environment's callbacks look up fixture fields
 * whenever they run, which lets a test change the desktop's answers or interfere just before a
 * file is replaced. Much of the file is about leaving the user's property intact: mode, owner,
 * links, byte order mark and edits made by other programs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSignalSpy>
#include <chrono>
#include <functional>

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
        // Files written through a stream get no execute permission, so it is added here to make
        // the helper look like a program.
        fs::permissions(helper, fs::perms::owner_all);
    }

    // Does not start a refresh or settle, so a test decides itself when the configuration is first
    // read. The callbacks capture the fixture and not copies of its fields, so cursorPresent,
    // linkAccepted and beforeReplace can still be changed after the manager exists.
    VexelMCPInstallManager& manager() {
        if (!m_manager) {
            VexelMCPInstallEnvironment environment;
            environment.homeDirectory = home.path();
            environment.cursorIsPresent = [this] { return cursorPresent; };
            environment.openURL = [this](const std::string& link,
                                         VexelMCPInstallEnvironment::OpenReply reply) {
                openedLinks.push_back(link);
                // An empty optional tells the manager that the link was opened; a string is the
                // reason it was not. The reply is given inside the call, so the Cursor state is
                // final once installInCursor returns.
                reply(linkAccepted ? std::nullopt
                                   : std::optional<std::string>(
                                         "The desktop could not open the link (xdg-open: no "
                                         "program to open it was found, status 3)."));
            };
            // Wrapped in a lambda because the fixture's function is usually empty and may be set
            // later; calling an empty std::function would throw.
            environment.beforeReplace = [this] {
                if (beforeReplace) beforeReplace();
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
    std::function<void()> beforeReplace;

private:
    // Last member, so it is destroyed before the folder and the fields that its callbacks refer
    // to.
    std::unique_ptr<VexelMCPInstallManager> m_manager;
};

TEST_F(MCPInstallFixture, RefreshReadsEachClientsConfiguration) {
    refresh();
    EXPECT_EQ(manager().claudeState.kind, Kind::notInstalled);
    EXPECT_EQ(manager().codexState.kind, Kind::notInstalled);
    EXPECT_EQ(manager().cursorState.kind, Kind::notInstalled);

    // The command points to a path that does not exist, yet the client counts as installed: a
    // refresh looks for the entry and does not check its helper.
    writeAll(claudeFile(), "{\"mcpServers\": {\"VEXELO\": {\"command\": \"/moved/away\"}}}");
    writeAll(codexFile(), "[mcp_servers.\"Vexelo\"]\ncommand = \"/x\"\n");
    writeAll(home.path() / ".cursor" / "mcp.json", "{\"mcpServers\": {\"Vexelo\": {}}}");
    refresh();
    EXPECT_EQ(manager().claudeState.kind, Kind::installed);
    EXPECT_EQ(manager().codexState.kind, Kind::installed);
    EXPECT_EQ(manager().cursorState.kind, Kind::installed);

    // Cursor's file means nothing without Cursor.
    cursorPresent = false;
    // Attached only now, so the changes from the earlier refreshes are not counted.
    QSignalSpy changes(&manager(), &VexelMCPInstallManager::changed);
    refresh();
    EXPECT_EQ(manager().cursorState.kind, Kind::unavailable);
    // One signal for the step from installed to unavailable; Cursor's file itself is still in
    // place.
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
    // stat is used for the exact mode. The mask 07777 takes in the set-id and sticky bits besides
    // the permissions, so a newly created file must be readable and writable by its owner and
    // nothing more.
    ASSERT_EQ(::stat(claudeFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    install(VexelMCPClient::claudeCode, helper);
    EXPECT_EQ(manager().claudeSuccessMessage,
              "Reinstalled successfully. Start a new Claude Code session to load it.");
    // A reinstall with the same helper path must reproduce the file exactly, without adding a
    // second entry or shifting the layout.
    EXPECT_EQ(readAll(claudeFile()), written);

    // A later failure shows itself; the next refresh brings back the earlier success.
    install(VexelMCPClient::claudeCode, (home.path() / "missing").string());
    EXPECT_EQ(mcpClientStatusText(manager().claudeState, VexelMCPClient::claudeCode,
                                  manager().claudeSuccessMessage),
              "Could not install for Claude Code: The bundled MCP helper is missing.");
    // The failed attempt left the entry in the file, so reading it again gives installed, and the
    // success message kept from before is shown once more.
    refresh();
    EXPECT_EQ(mcpClientStatusText(manager().claudeState, VexelMCPClient::claudeCode,
                                  manager().claudeSuccessMessage),
              "Reinstalled successfully. Start a new Claude Code session to load it.");
}

TEST_F(MCPInstallFixture, KeepsTheModeAndTheLinkOfAnExistingFile) {
    const fs::path real = home.path() / "dotfiles" / "claude.json";
    // This number is 2^53 + 1, which a double cannot hold; a rewrite through doubles would turn it
    // into 9007199254740992.
    writeAll(real, "{\"numStartups\": 9007199254740993}");
    // Owner read and write plus group read is 0640, which differs from the 0600 given to new
    // files, so a mode that was reset would show.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, claudeFile());
    install(VexelMCPClient::claudeCode, helper);
    ASSERT_EQ(manager().claudeState.kind, Kind::installed) << manager().claudeState.message;
    // Renaming a new file over the link's own path would turn the link into a regular file and
    // leave the one in dotfiles outdated.
    EXPECT_TRUE(fs::is_symlink(claudeFile()));
    const std::string text = readAll(real);
    EXPECT_EQ(text.rfind("{\"numStartups\": 9007199254740993,", 0), 0u) << text;
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(MCPInstallFixture, KeepsTheOwnerOfAnExistingFile) {
    // Only root may give files away, so the test is skipped for other users instead of failing.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    writeAll(claudeFile(), "{}");
    // Neither id needs an account behind it. They differ from each other, so swapping owner and
    // group would be noticed.
    ASSERT_EQ(::chown(claudeFile().c_str(), 4321, 4322), 0);
    install(VexelMCPClient::claudeCode, helper);
    ASSERT_EQ(manager().claudeState.kind, Kind::installed) << manager().claudeState.message;
    struct stat info {};
    ASSERT_EQ(::stat(claudeFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
}

// Each case writes its own text first, so the two Claude cases can share one path. In {"a": [1,}
// the brace is the tenth character, hence column 10. The Codex text holds the single byte 0xE9,
// which in UTF-8 must be followed by continuation bytes and here is followed by a blank.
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
        // The file must still hold the broken text, so that the user can repair it.
        EXPECT_EQ(readAll(c.file), c.text);
    }
}

// The hook plays another program that saves the file after the manager has read it and before the
// manager replaces it. The install has to notice, merge once more over the newer text, and end
// with both the other program's change and the Vexelo entry.
TEST_F(MCPInstallFixture, KeepsAChangeAnotherProgramMadeDuringTheMerge) {
    const struct {
        VexelMCPClient client;
        fs::path file;
        std::string before;
        std::string during;
        std::string kept;
    } cases[] = {
        {VexelMCPClient::claudeCode, claudeFile(), "{\"numStartups\": 1}",
         "{\"numStartups\": 2, \"theme\": \"dark\"}", "\"theme\": \"dark\""},
        {VexelMCPClient::codex, codexFile(), "model = \"o3\"\n",
         "model = \"o3\"\n[mcp_servers.github]\ncommand = \"npx\"\n", "[mcp_servers.github]"},
    };
    // Renaming puts a different file under the name, while writing in place keeps the same file
    // with new content; a check on only one of these signs would miss the other.
    for (const bool replacedByRename : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.kept + (replacedByRename ? " (renamed over)" : " (written in place)"));
            // Resets the file, since the previous round left it with an entry already merged in.
            writeAll(c.file, c.before);
            int calls = 0;
            beforeReplace = [&] {
                // Interferes only the first time. Changing the file on each call would keep making
                // the merge outdated.
                if (calls++ > 0) return;
                if (replacedByRename) {
                    // Written beside the target and then moved, so the new content appears under
                    // the name in a single step.
                    writeAll(c.file.string() + ".other", c.during);
                    fs::rename(c.file.string() + ".other", c.file);
                } else {
                    writeAll(c.file, c.during);
                }
            };
            install(c.client, helper);
            const auto& state =
                c.client == VexelMCPClient::codex ? manager().codexState : manager().claudeState;
            ASSERT_EQ(state.kind, Kind::installed) << state.message;
            const std::string text = readAll(c.file);
            EXPECT_NE(text.find(c.kept), std::string::npos) << text;
            EXPECT_NE(text.find(helper), std::string::npos) << text;
            // Merged again over what the other program wrote.
            EXPECT_EQ(calls, 2);
        }
    }
    // The function refers to loop variables that no longer exist, so it must not be called again.
    beforeReplace = nullptr;
}

// Replacing a file by rename needs write permission on its folder and not on the file, so a
// read-only mode would not prevent it by itself. That is why the refusal and its message matter
// here, as they do for a link to nowhere and for a path that is not a regular file.
TEST_F(MCPInstallFixture, RefusesWhatTheUserKeptFromChangeWithTheReason) {
    // Its folder does not exist either, so anything that appears here was created by following the
    // dangling link.
    const fs::path target = home.path() / "gone" / "claude.json";
    const struct {
        VexelMCPClient client;
        fs::path file;
        std::function<void()> prepare;
        std::string message;
    } cases[] = {
        {VexelMCPClient::claudeCode, claudeFile(),
         [&] {
             writeAll(claudeFile(), "{}");
             fs::permissions(claudeFile(), fs::perms::owner_read | fs::perms::group_read |
                                               fs::perms::others_read);
         },
         "Could not install for Claude Code: ~/.claude.json is read-only (mode 0444), so Vexelo "
         "leaves it unchanged. Make it writable and install again."},
        {VexelMCPClient::codex, codexFile(),
         [&] {
             writeAll(codexFile(), "model = \"o3\"\n");
             fs::permissions(codexFile(), fs::perms::owner_read);
         },
         "Could not install for Codex: ~/.codex/config.toml is read-only (mode 0400), so Vexelo "
         "leaves it unchanged. Make it writable and install again."},
        {VexelMCPClient::claudeCode, claudeFile(),
         [&] { fs::create_symlink(target, claudeFile()); },
         "Could not install for Claude Code: ~/.claude.json is a link to " + target.string() +
             ", which does not exist. Vexelo leaves the link as it is: point it at the file or "
             "remove it, and install again."},
        {VexelMCPClient::codex, codexFile(),
         [&] {
             fs::create_directories(codexFile().parent_path());
             // ASSERT returns from this lambda only, which works because the lambda returns
             // nothing.
             ASSERT_EQ(::mkfifo(codexFile().c_str(), 0600), 0);
         },
         "Could not install for Codex: ~/.codex/config.toml is not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::error_code error;
        // The error_code form does not throw if there is nothing to remove yet.
        fs::remove(c.file, error);
        c.prepare();
        // Looks at the entry itself. fs::status would follow the dangling link and report that
        // nothing is there.
        const auto status = fs::symlink_status(c.file);
        // Opening a FIFO for reading blocks until some process opens it for writing, so only
        // regular files are read.
        const std::string before = fs::is_regular_file(status) ? readAll(c.file) : "";
        install(c.client, helper);
        const auto& state =
            c.client == VexelMCPClient::codex ? manager().codexState : manager().claudeState;
        EXPECT_EQ(mcpClientStatusText(state, c.client, std::nullopt), c.message);
        EXPECT_EQ(fs::symlink_status(c.file).type(), status.type());
        // The refusal must not loosen the mode, not even as a step towards writing.
        EXPECT_EQ(fs::symlink_status(c.file).permissions(), status.permissions());
        if (fs::is_regular_file(status)) EXPECT_EQ(readAll(c.file), before);
        EXPECT_FALSE(fs::exists(target));
        // Clears the path for the next case that uses it.
        fs::remove(c.file, error);
    }
}

// A rename over one name would give that name a new file and leave the other with the old content.
// Keeping them together means that the content of the shared file itself has to change.
TEST_F(MCPInstallFixture, AHardLinkedFileStaysOneFileUnderBothNames) {
    const fs::path other = home.path() / "dotfiles" / "claude.json";
    writeAll(claudeFile(), "{\"numStartups\": 3}\n");
    fs::create_directories(other.parent_path());
    fs::create_hard_link(claudeFile(), other);
    install(VexelMCPClient::claudeCode, helper);
    ASSERT_EQ(manager().claudeState.kind, Kind::installed) << manager().claudeState.message;
    // True only if both names still lead to the same file; equal content would not be enough.
    EXPECT_TRUE(fs::equivalent(claudeFile(), other));
    // Two links are the two names. A higher count would mean that a further name for the file was
    // left behind.
    EXPECT_EQ(fs::hard_link_count(other), 2u);
    EXPECT_NE(readAll(other).find(helper), std::string::npos) << readAll(other);
    EXPECT_EQ(readAll(other).rfind("{\"numStartups\": 3,", 0), 0u) << readAll(other);
}

// The mark must stay the first three bytes, with the merged text after it. Neither the JSON nor
// the TOML reader may take it for content, during the install or in the refresh afterwards.
TEST_F(MCPInstallFixture, KeepsAByteOrderMarkAndReadsPastIt) {
    const std::string bom = "\xEF\xBB\xBF";
    writeAll(claudeFile(), bom + "{\"numStartups\": 3}");
    writeAll(codexFile(), bom + "model = \"o3\"\n");
    install(VexelMCPClient::claudeCode, helper);
    install(VexelMCPClient::codex, helper);
    ASSERT_EQ(manager().claudeState.kind, Kind::installed) << manager().claudeState.message;
    ASSERT_EQ(manager().codexState.kind, Kind::installed) << manager().codexState.message;
    EXPECT_EQ(readAll(claudeFile()).rfind(bom + "{\"numStartups\": 3,", 0), 0u);
    // Compared as a whole, so a second mark or a block placed ahead of it would fail.
    EXPECT_EQ(readAll(codexFile()),
              bom + "model = \"o3\"\n\n[mcp_servers.Vexelo]\ncommand = \"" + helper + "\"\n");
    refresh();
    EXPECT_EQ(manager().claudeState.kind, Kind::installed);
    EXPECT_EQ(manager().codexState.kind, Kind::installed);
}

// The lock is a directory beside the configuration file. While it looks fresh, the install gives
// up with a message that names it; once its time stamp is old enough, it is treated as abandoned
// and the install goes ahead.
TEST_F(MCPInstallFixture, TakesClaudeCodesLockAndWaitsOutOnlyALiveOne) {
    const fs::path lock = home.path() / ".claude.json.lock";
    writeAll(claudeFile(), "{}");
    // Just created, so its modification time is now and it passes for a lock still in use.
    fs::create_directory(lock);
    install(VexelMCPClient::claudeCode, helper);
    EXPECT_EQ(mcpClientStatusText(manager().claudeState, VexelMCPClient::claudeCode, std::nullopt),
              "Could not install for Claude Code: Another program is changing ~/.claude.json "
              "right now (it holds ~/.claude.json.lock). Try again in a moment.");
    EXPECT_EQ(readAll(claudeFile()), "{}");
    // A lock its client stopped renewing a while ago was left behind.
    fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    install(VexelMCPClient::claudeCode, helper);
    ASSERT_EQ(manager().claudeState.kind, Kind::installed) << manager().claudeState.message;
    // Gone after the install, so neither the abandoned lock nor one taken for this install
    // remains.
    EXPECT_FALSE(fs::exists(lock));
}

TEST_F(MCPInstallFixture, InstallsForCodexCreatingItsFolder) {
    install(VexelMCPClient::codex, helper);
    EXPECT_EQ(manager().codexState.kind, Kind::installed);
    EXPECT_EQ(manager().codexSuccessMessage,
              "Installed successfully. Start a new Codex session to load it.");
    // The new file holds just the server's table, with no blank line in front of it.
    EXPECT_EQ(readAll(codexFile()), "[mcp_servers.Vexelo]\ncommand = \"" + helper + "\"\n");
    // The folder is created for its owner alone, mode 0700.
    EXPECT_EQ(fs::status(home.path() / ".codex").permissions() & fs::perms::all,
              fs::perms::owner_all);
}

// Nothing is settled here, because the fake opener replies during the call. Opening the link only
// hands the request to Cursor, so the state waits for confirmation and does not claim an
// installation.
TEST_F(MCPInstallFixture, HandsCursorTheLink) {
    manager().installInCursor(helper);
    EXPECT_EQ(manager().cursorState.kind, Kind::awaitingConfirmation);
    // Ends the test on failure, since the first link is read next.
    ASSERT_EQ(openedLinks.size(), 1u);
    EXPECT_EQ(
        openedLinks[0].rfind("cursor://anysphere.cursor-deeplink/mcp/install?name=Vexelo&", 0), 0u);
    linkAccepted = false;
    manager().installInCursor(helper);
    EXPECT_EQ(cursorStatusText(manager().cursorState),
              "Could not open Cursor's installer: The desktop could not open the link (xdg-open: "
              "no program to open it was found, status 3).");
    manager().installInCursor((home.path() / "missing").string());
    EXPECT_EQ(cursorStatusText(manager().cursorState),
              "Could not open Cursor's installer: The bundled MCP helper is missing.");
    // Still two: the missing helper was noticed before a third link could be opened.
    EXPECT_EQ(openedLinks.size(), 2u);
}

// Works without the fixture, because a default environment has no home folder and no callbacks. A
// refresh must cope with that and report nothing installed, while an install has to name the
// reason.
TEST(MCPInstallWithoutHome, FindsNothingAndSaysWhyItCannotInstall) {
    test::ensureCoreApplication();
    VexelMCPInstallManager manager{VexelMCPInstallEnvironment{}};
    manager.refreshStatuses();
    ASSERT_TRUE(test::settle(manager));
    EXPECT_EQ(manager.claudeState.kind, Kind::notInstalled);
    EXPECT_EQ(manager.cursorState.kind, Kind::unavailable);
    // A program that exists, so a missing helper cannot be the reason for the failure.
    manager.install(VexelMCPClient::codex, "/bin/sh");
    // Read without settling: with no home folder, the failure is already set when install returns.
    EXPECT_EQ(manager.codexState, VexelMCPClientInstallState::failedWith(
                                      "The home folder is not known: HOME is not set."));
}

}  // namespace
}  // namespace vexelo
