/*
 * Pins the exact wording, chip lit states and button states of the integration panels by calling
 * plain text functions with hand-built inputs and comparing results. No window or manager runs
 * behind these checks; a manager or state object here is just a struct with fields set. Several
 * tests change one input object step by step, so a later expectation depends on the assignments
 * above it and cannot be moved freely. The Codex configuration test goes further and starts
 * Python, whose own TOML parser reads the generated text back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/App/Shell/State/KelvarAgentAPITexts.h"

namespace vexelo {
namespace integrationtextstests {

using MCP = VexelMCPClientInstallState;
using MCPKind = VexelMCPClientInstallState::Kind;

TEST(IntegrationsSection, EditorBridgeChipsAndDetail) {
    struct Row {
        const char* name;
        IDEBridgeStatusInputs inputs;
        std::vector<SettingsChip> chips;
        std::string detail;
    };
    // Readiness stays at its default here and in failedSilently, so both rows cover a listener
    // that did not start. They differ only in having a reason to show.
    IDEBridgeStatusInputs failed;
    failed.listenerErrorDescription = "Port 49152 is in use.";
    IDEBridgeStatusInputs failedSilently;
    IDEBridgeStatusInputs waiting;
    waiting.listenerReady = true;
    // A ready listener with one connected editor is enough for the Connected chip. Name, version
    // and event are left out to show the fallback words: "your editor" and "event".
    IDEBridgeStatusInputs bare;
    bare.listenerReady = true;
    bare.connectedEditorCount = 1;
    // Copied from bare, so whatever differs between the last two rows comes from the four fields
    // set below.
    IDEBridgeStatusInputs full = bare;
    full.connectedExtensionVersion = "1.4.0";
    full.hasSnapshot = true;
    full.snapshotEditorName = "Cursor";
    full.lastEventType = IDEBridgeEventType::selection;
    const Row rows[] = {
        {"failed with a reason", failed, {{"Unavailable", false}}, "Port 49152 is in use."},
        {"failed without one",
         failedSilently,
         {{"Unavailable", false}},
         "Vexelo could not start the local IDE bridge."},
        {"listening",
         waiting,
         {{"Waiting", false}},
         "Vexelo is listening for local editor connections. Open Cursor, VS Code, or Devin with "
         "the Vexelo extension to send IDE metadata."},
        {"connected without name or version",
         bare,
         {{"Connected", true}},
         "Receiving live editor context from your editor. Last event: event."},
        {"connected with everything",
         full,
         {{"Connected", true}, {"Extension 1.4.0", true}, {"Cursor", true}},
         "Receiving live editor context from Cursor. Last event: selection change."},
    };
    for (const auto& row : rows) {
        // The whole chip list is compared, so the order of the chips and the number of them count
        // as much as their text. The row name is printed on a failure because the loop gives every
        // row the same line.
        EXPECT_EQ(ideBridgeStatusChips(row.inputs), row.chips) << row.name;
        EXPECT_EQ(ideBridgeStatusDetail(row.inputs), row.detail) << row.name;
    }
    // The third argument turns Ready into Disabled when the first two stay the same. The editor
    // count is decisive before the second argument: (2, false, true) asks for an extension update,
    // while (0, false, true) reports that no editor is connected, since there is nothing to
    // update.
    EXPECT_EQ(ideAutomationChip(1, true, true), (SettingsChip{"Ready", true}));
    EXPECT_EQ(ideAutomationChip(1, true, false), (SettingsChip{"Disabled", false}));
    EXPECT_EQ(ideAutomationChip(2, false, true),
              (SettingsChip{"Extension update required", false}));
    EXPECT_EQ(ideAutomationChip(0, false, true), (SettingsChip{"No editor connected", false}));
}

TEST(BrowserTelemetryPanel, ChipCountsEventsYoungerThanFiveSeconds) {
    // The current time is passed in as a fixed value, so the age of an event is exact and does not
    // depend on how fast the test runs. An event at 495.1 is 4.9 seconds old and still counts as
    // connected.
    const Date now{500};
    BrowserTelemetryInputs inputs;
    inputs.listenerReady = true;
    inputs.latestEventAt = Date{495.1};
    EXPECT_EQ(browserTelemetryStatusChip(inputs, now), (SettingsChip{"Connected", true}));
    EXPECT_EQ(browserTelemetryStatusDetail(inputs, now),
              "Receiving semantic browser events from your browser. Last event: event.");
    inputs.latestEventBrowserName = "Chrome";
    inputs.latestEventKind = "click";
    EXPECT_EQ(browserTelemetryStatusDetail(inputs, now),
              "Receiving semantic browser events from Chrome. Last event: click.");
    // Exactly 5 seconds old is already too old: 500 - 495 gives 5, and the chip falls back to
    // Waiting. The browser name and event kind are still set, but the detail no longer mentions
    // them.
    inputs.latestEventAt = Date{495};
    EXPECT_EQ(browserTelemetryStatusChip(inputs, now), (SettingsChip{"Waiting", false}));
    // Only the Chromium family's extension exists here.
    EXPECT_EQ(browserTelemetryStatusDetail(inputs, now),
              "Vexelo is listening on localhost for browser telemetry extensions. Enable the "
              "Vexelo extension in Chrome or Chromium, then interact with a page to connect.");
    // With no extension to be had, there is none to enable.
    inputs.extensionOffered = false;
    EXPECT_EQ(browserTelemetryStatusDetail(inputs, now),
              "Vexelo is listening on localhost for browser telemetry extensions.");
    // A listener that is not ready outranks what was received before. The old event, its browser
    // name and its kind remain in the inputs, yet the detail is the error text alone.
    inputs.listenerReady = false;
    inputs.listenerErrorDescription = "Could not start the browser telemetry bridge on port 49153.";
    EXPECT_EQ(browserTelemetryStatusChip(inputs, now), (SettingsChip{"Unavailable", false}));
    EXPECT_EQ(browserTelemetryStatusDetail(inputs, now),
              "Could not start the browser telemetry bridge on port 49153.");

    using K = BrowserInstallAvailability::Kind;
    // The button title depends on both the browser and the kind of availability. The web store and
    // folder cases are tried with Chrome and the settings case with Safari, each with the value
    // that goes with it.
    const auto chrome = BrowserTelemetryBrowser::chrome;
    const auto safari = BrowserTelemetryBrowser::safari;
    EXPECT_EQ(browserInstallActionTitle(chrome, {K::webStore, "https://x"}),
              "Open Chrome Web Store");
    EXPECT_EQ(browserInstallActionTitle(chrome, {K::localDevelopment, "/ext"}),
              "Reveal Extension Folder");
    EXPECT_EQ(browserInstallActionTitle(safari, {K::safariSettings, {}}), "Open Safari Extensions");
    // A default availability means there is nothing to install, and the title then differs by
    // browser: Chrome's promises an extension later, Safari's does not.
    EXPECT_EQ(browserInstallActionTitle(chrome, {}), "Extension Coming Soon");
    EXPECT_EQ(browserInstallActionTitle(safari, {}), "Unavailable");
    // The texts call the browser by the name it was found under.
    EXPECT_EQ(browserInstallHelpText(chrome, {}, "Chromium"),
              "The Chromium extension isn't published yet. It'll be installable right here as "
              "soon as it's live.");
    EXPECT_EQ(browserInstallHelpText(chrome, {K::webStore, "https://x"}, "Google Chrome"),
              "Open the Vexelo Google Chrome extension listing");
    EXPECT_EQ(browserInstallHelpText(chrome, {K::localDevelopment, "/ext"}, "Chromium"),
              "Reveal the unpacked extension folder and copy its path for Chromium Developer "
              "Mode");
    EXPECT_EQ(browserInstallHelpText(safari, {K::safariSettings, {}}, "Safari"),
              "Open Safari Extensions settings to enable Vexelo Browser Telemetry");
}

TEST(AgentAPIPanel, ClientRowsTextsAndButtons) {
    EXPECT_EQ(agentAPIStatusDetail({false, "Address in use."}), "Address in use.");
    // An empty description is treated like a missing one. Without that rule the panel would show a
    // blank line instead of the general failure sentence.
    EXPECT_EQ(agentAPIStatusDetail({false, ""}),
              "Vexelo could not start the local Agent API bridge.");
    EXPECT_EQ(agentAPIStatusDetail({true, std::nullopt}),
              "Vexelo is ready for local agents. Add the bundled MCP helper to Cursor, Claude "
              "Code, or Codex, then use vexelo_ping to check the connection.");

    const auto claude = VexelMCPClient::claudeCode;
    EXPECT_EQ(mcpClientStatusText(MCP::failedWith("M"), claude, std::nullopt),
              "Could not install for Claude Code: M");
    EXPECT_EQ(mcpClientStatusText(MCP::of(MCPKind::installed), claude, std::nullopt),
              "Installed. Start a new Claude Code session to load it.");
    // The third argument is a message from the last action. When present it replaces the standard
    // sentence of the installed state; the calls around it pass none and get the standard text.
    EXPECT_EQ(mcpClientStatusText(MCP::of(MCPKind::installed), claude, "Reinstalled x"),
              "Reinstalled x");
    EXPECT_EQ(mcpClientStatusText(MCP::of(MCPKind::checking), VexelMCPClient::codex, {}),
              "Checking Codex…");
    EXPECT_EQ(mcpClientStatusText(MCP::of(MCPKind::notInstalled), VexelMCPClient::codex, {}),
              "Install Vexelo for Codex.");
    EXPECT_EQ(cursorStatusText(MCP::of(MCPKind::unavailable)),
              "Cursor is not installed. Install and launch Cursor first.");
    EXPECT_EQ(cursorStatusText(MCP::failedWith("refused")),
              "Could not open Cursor's installer: refused");

    // One row per kind, with the expected button state for the command-line clients and for Cursor
    // side by side. The columns part in two places: unavailable blocks only Cursor's button, and
    // awaitingConfirmation blocks only the clients', so the Cursor installer can be opened again
    // while it waits for an answer.
    struct Row {
        MCPKind kind;
        bool client;
        bool cursor;
    };
    const Row rows[] = {
        {MCPKind::failed, true, true},       {MCPKind::checking, false, false},
        {MCPKind::unavailable, true, false}, {MCPKind::notInstalled, true, true},
        {MCPKind::installing, false, false}, {MCPKind::awaitingConfirmation, false, true},
        {MCPKind::installed, true, true},
    };
    for (const auto& row : rows) {
        // The kind is printed as a number on a failure, since the rows carry no name.
        EXPECT_EQ(mcpClientButtonEnabled(MCP::of(row.kind)), row.client) << int(row.kind);
        EXPECT_EQ(cursorButtonEnabled(MCP::of(row.kind)), row.cursor) << int(row.kind);
    }
}

// Reads `text` as TOML with Python's own reader and returns the command it holds; none when
// there is no such reader here.
std::optional<QString> commandReadByTOML(const QString& text) {
    QProcess python;
    // The script writes encoded bytes to the raw output buffer, so the name comes back as UTF-8
    // whatever text encoding Python would choose for its output, and without a line end that would
    // have to be cut off.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, tomllib; "
                                 "sys.stdout.buffer.write(tomllib.loads(sys.stdin.read())"
                                 "['mcp_servers']['Vexelo']['command'].encode('utf-8'))")});
    // A python3 that cannot be started counts as no reader, not as a failed check.
    if (!python.waitForStarted(5000)) return std::nullopt;
    python.write(text.toUtf8());
    // The script reads until end of input, so its input must be closed. Otherwise it would keep
    // waiting and the call below would run into its ten-second limit.
    python.closeWriteChannel();
    python.waitForFinished(10000);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        // A Python without the tomllib module is told apart from a parser that rejects the text.
        // The first gives no value and lets the caller move on; the second returns a marker that
        // cannot equal a tested path, as those all begin with a slash, so the comparison fails
        // visibly.
        if (python.readAllStandardError().contains("No module named 'tomllib'"))
            return std::nullopt;
        return QStringLiteral("<not TOML>");
    }
    return QString::fromUtf8(python.readAllStandardOutput());
}

// Runs `command` in /bin/sh and returns what it printed.
QString shellOutput(const std::string& command) {
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    shell.waitForFinished(10000);
    return QString::fromUtf8(shell.readAllStandardOutput());
}

// Paths holding characters that mean something inside a TOML string or a shell command: quotes,
// backslashes, a backslash right before a quote, control characters, substitutions and separators,
// plus non-ASCII letters. The first is an ordinary path, as a baseline.
const char* const hostilePaths[] = {
    "/opt/vexelo/bin/VexelMCP",
    "/home/a\"b/VexelMCP",
    "/home/a\\b/VexelMCP",
    "/home/a\\\"b",
    "/home/it's mine/$(touch pwned)/`id`/VexelMCP",
    "/home/tab\there/new\nline/cr\rbell\a/del\x7f/VexelMCP",
    "/home/é ü/名前/VexelMCP",
    "/home/;rm -rf ~;/ & | > < * ? [x] {a,b} !/VexelMCP",
};

TEST(AgentAPIPanel, CodexConfigReadsBackAsTheExactPathForHostileNames) {
    // Becomes true once a path has been read back, which tells a machine with a reader from one
    // without.
    bool checked = false;
    for (const char* raw : hostilePaths) {
        const QString path = QString::fromUtf8(raw);
        const QString toml = codexMCPConfigText(path);
        // These two checks look at the text directly, so they run for each path even where no TOML
        // reader exists. The text must start with the table header and the opening of the value,
        // and must not end in a newline.
        EXPECT_TRUE(toml.startsWith(QStringLiteral("[mcp_servers.Vexelo]\ncommand = \""))) << raw;
        EXPECT_FALSE(toml.endsWith(QLatin1Char('\n'))) << raw;
        const auto read = commandReadByTOML(toml);
        if (!read) continue;
        checked = true;
        EXPECT_EQ(*read, path) << raw;
    }
    // The rule itself: backslashes doubled before quotes are escaped.
    EXPECT_EQ(codexMCPConfigText(QStringLiteral("/a\\\"b")),
              QStringLiteral("[mcp_servers.Vexelo]\ncommand = \"/a\\\\\\\"b\""));
    // The skip comes last so that the checks that need no reader have already run and can still
    // fail the test.
    if (!checked) GTEST_SKIP() << "No TOML reader (python3 tomllib) to read the text back";
}

TEST(AgentDemoSkillPanel, ChipCountsInstalledClientsAndButtonsFollowEachState) {
    using Client = VexelAgentSkillClient;
    // The two flags pick the button: false, false gives Install, true, true gives Update, and
    // true, false gives Reinstall.
    const VexelAgentSkillInstallStatus none{Client::cursor, "/h/.cursor/skills/r/SKILL.md", false,
                                            false};
    const VexelAgentSkillInstallStatus edited{Client::claude, "/h/.claude/skills/r/SKILL.md", true,
                                              true};
    const VexelAgentSkillInstallStatus same{Client::codex, "/h/.codex/skills/r/SKILL.md", true,
                                            false};
    EXPECT_EQ(agentSkillInstalledChip({}), (SettingsChip{"Not installed", false}));
    EXPECT_EQ(agentSkillInstalledChip({none}), (SettingsChip{"Not installed", false}));
    // Three clients are passed and two have the first flag set, so the chip counts 2. An edited
    // copy counts as installed just like an unchanged one.
    EXPECT_EQ(agentSkillInstalledChip({none, edited, same}),
              (SettingsChip{"Installed for 2", true}));
    EXPECT_EQ(agentSkillActionTitle(none), "Install");
    EXPECT_TRUE(agentSkillActionActive(none));
    EXPECT_EQ(agentSkillActionTitle(edited), "Update");
    EXPECT_TRUE(agentSkillActionActive(edited));
    EXPECT_EQ(agentSkillActionTitle(same), "Reinstall");
    // The unchanged copy still has a titled button, but it is not drawn as the active one, because
    // nothing is waiting to be done.
    EXPECT_FALSE(agentSkillActionActive(same));
    // The folder is the stored path without its last part, SKILL.md.
    EXPECT_EQ(agentSkillFolderPath(same), "/h/.codex/skills/r");
}

TEST(BrowserAutomationRuntimePanel, ChipNodeLineAndMessageLine) {
    using Kind = BrowserAutomationRuntimeState::Kind;
    struct Row {
        BrowserAutomationRuntimeState state;
        std::string label;
    };
    // The installed kind has two labels, chosen by the enabled flag beside it. In the other rows
    // the kind alone decides the label.
    const Row rows[] = {
        {{Kind::installed, true, {}}, "Enabled"},
        {{Kind::installed, false, {}}, "Disabled"},
        {{Kind::updateRequired, false, "22.0.0"}, "Update required"},
        {{Kind::failed, false, "x"}, "Needs attention"},
        {{Kind::notInstalled, false, {}}, "Not installed"},
        {{Kind::downloading, false, {}}, "Installing"},
    };
    for (const auto& row : rows) EXPECT_EQ(browserAutomationStatusLabel(row.state), row.label);

    BrowserAutomationRuntimeDescriptor descriptor;
    descriptor.version = "24.13.0";
    // A descriptor that exists but is not enabled leaves the chip unlit; being installed is not
    // enough. No descriptor at all gives the same answer.
    EXPECT_FALSE(browserAutomationChipActive(descriptor));
    descriptor.enabled = true;
    EXPECT_TRUE(browserAutomationChipActive(descriptor));
    EXPECT_FALSE(browserAutomationChipActive(std::nullopt));
    // Sizes use steps of 1000, not 1024: 96,280,000 / 1,000,000 is 96.28, shown with one decimal
    // as 96.3 MB. The line needs both the descriptor and the size, and is left out when either is
    // missing.
    EXPECT_EQ(browserAutomationNodeLine(descriptor, 96'280'000), "Node 24.13.0 · 96.3 MB");
    EXPECT_EQ(browserAutomationNodeLine(descriptor, std::nullopt), std::nullopt);
    EXPECT_EQ(browserAutomationNodeLine(std::nullopt, 10), std::nullopt);
    // Both sides of the first unit step. 999 stays in bytes, and 1000 becomes 1 KB with no ".0"
    // behind it.
    EXPECT_EQ(fileSizeText(999), "999 bytes");
    EXPECT_EQ(fileSizeText(1000), "1 KB");
    EXPECT_EQ(fileSizeText(1'500'000'000), "1.5 GB");

    // A failure hides the last message.
    EXPECT_EQ(browserAutomationMessageLine({Kind::failed, false, "Download failed with HTTP 404."},
                                           "Removed Browser Automation."),
              (SettingsMessageLine{"Download failed with HTTP 404.", true}));
    EXPECT_EQ(browserAutomationMessageLine({}, "Removed Browser Automation."),
              (SettingsMessageLine{"Removed Browser Automation.", false}));
    EXPECT_EQ(browserAutomationMessageLine({}, std::nullopt), std::nullopt);
    // With both texts given, the first wins and is marked as an error. The good news is dropped,
    // not appended.
    EXPECT_EQ(settingsMessageLine("bad", "good"), (SettingsMessageLine{"bad", true}));
}

TEST(EditorExtensionCard, BadgeChipsAndTroubleshootingButtons) {
    using Kind = EditorExtensionBadgeState::Kind;
    const VexelSupportedEditor cursor{"cursor",   "Cursor",     {"Cursor Nightly"},
                                      {"cursor"}, std::nullopt, "cursor"};
    // A connection counts by display or application name, in any letter case.
    const std::vector<EditorConnectionInfo> connections{
        {std::nullopt, "9.9"}, {"VS Code", "1.0"}, {"cursor nightly", "1.3.0"}};
    // The first connection has no name and is passed over, "VS Code" is a different editor, and
    // "cursor nightly" matches the application name "Cursor Nightly", so its version 1.3.0 is
    // returned.
    EXPECT_EQ(connectedExtensionVersion(cursor, connections), "1.3.0");
    EXPECT_EQ(connectedExtensionVersion(cursor, {{"Windsurf", "2"}}), std::nullopt);

    EXPECT_EQ(editorExtensionBadgeChip({Kind::connected, "1.3.0", false}),
              (SettingsChip{"Connected 1.3.0", true}));
    // The version is given here too but left out of the chip. Only a live connection shows its
    // number.
    EXPECT_EQ(editorExtensionBadgeChip({Kind::onDisk, "1.2.0", false}),
              (SettingsChip{"On disk", false}));
    EXPECT_EQ(editorExtensionBadgeChip({Kind::notInstalled, {}, false}),
              (SettingsChip{"Detected", false}));
    // For an extension that is not installed, the last flag decides between an editor that is
    // there, Detected, and one that is not, Not Found.
    EXPECT_EQ(editorExtensionBadgeChip({Kind::notInstalled, {}, true}),
              (SettingsChip{"Not Found", false}));

    // A fresh manager has no bundled package, so there is nothing to install and the title is
    // Unavailable. The symbol follows the editor instead: a download arrow without an installed
    // version, circling arrows with one.
    VexelExtensionManager manager;
    VexelEditorInstallStatus status{cursor, std::nullopt, "/usr/bin/cursor", false, std::nullopt};
    using Button = EditorExtensionInstallButton;
    EXPECT_EQ(bundledExtensionAction(status, manager),
              (Button{"Unavailable", "arrow.down.circle"}));
    EXPECT_FALSE(canInstallBundledExtension(status, manager));
    status.installedVersion = "1.2.0";
    EXPECT_EQ(bundledExtensionAction(status, manager),
              (Button{"Unavailable", "arrow.triangle.2.circlepath"}));
    manager.bundledExtension = BundledVexelExtensionInfo{"1.2.0", "x.vsix", "/x.vsix"};
    EXPECT_EQ(bundledExtensionAction(status, manager),
              (Button{"Reinstall", "arrow.triangle.2.circlepath"}));
    // Update appears although 1.10.0 is the higher number next to the bundled 1.2.0. Reinstall,
    // above, was given for equal versions.
    status.installedVersion = "1.10.0";
    EXPECT_EQ(bundledExtensionAction(status, manager),
              (Button{"Update", "arrow.triangle.2.circlepath"}));
    status.installedVersion.reset();
    EXPECT_EQ(bundledExtensionAction(status, manager), (Button{"Install", "arrow.down.circle"}));
    EXPECT_TRUE(canInstallBundledExtension(status, manager));
    // Removing needs an installed version, which was just reset; installing needs the bundled
    // package, which is present.
    EXPECT_FALSE(canRemoveEditorExtension(status, manager));
    status.installedVersion = "1.2.0";
    EXPECT_TRUE(canRemoveEditorExtension(status, manager));
    // Any running operation, for any editor, disables both.
    manager.activeEditorOperationID = "vscode";
    manager.activeOperationKind = VexelExtensionManager::OperationKind::install;
    EXPECT_FALSE(canInstallBundledExtension(status, manager));
    EXPECT_FALSE(canRemoveEditorExtension(status, manager));
    // Now the running operation belongs to this editor, so its button names the operation. The
    // symbol changes as well: the download arrow is shown although 1.2.0 is installed, and a
    // removal shows the trash.
    manager.activeEditorOperationID = "cursor";
    EXPECT_EQ(bundledExtensionAction(status, manager),
              (Button{"Installing…", "arrow.down.circle"}));
    manager.activeOperationKind = VexelExtensionManager::OperationKind::uninstall;
    EXPECT_EQ(bundledExtensionAction(status, manager), (Button{"Removing…", "trash"}));

    // Only editors found on the machine get a card.
    const std::vector<VexelEditorInstallStatus> all{
        {cursor, std::nullopt, std::nullopt, false, std::nullopt},
        {cursor, "/opt/cursor", std::nullopt, false, std::nullopt}};
    // The first entry has neither of its two places set and is dropped. The second has one of
    // them, which is enough.
    EXPECT_EQ(foundEditors(all).size(), 1u);
}

}  // namespace integrationtextstests
}  // namespace vexelo
