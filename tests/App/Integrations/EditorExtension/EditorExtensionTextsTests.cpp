/*
 * Checks the sentences shown for an editor's extension state, the marketplace links, and the
 * argument lists and shell command that install or remove the extension. The texts are compared
 * literally, so a change of wording has to be made here too. Argument lists are compared as
 * vectors, whereas the command meant for copying is really run by /bin/sh against a small script.
 * That run shows that quoting survives hostile paths and that the temporary user-data folder is
 * gone afterwards.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <fstream>

#include "EditorExtensionTestSupport.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionCommands.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionTexts.h"

namespace vexelo {
namespace editorextensiontextstests {

TEST(EditorExtensionStatus, StateSentenceAndHintFollowConnectionThenDisk) {
    using Kind = EditorExtensionBadgeState::Kind;
    // A live connection decides first: 0.4.1 is reported although 0.4.0 is on disk. An empty
    // connected version counts as no connection, and an empty installed version as not installed.
    // The state's last field is true just in the final row, where no editor was found, and that
    // alone changes the sentence for the same kind.
    const struct {
        std::optional<std::string> connected;
        std::optional<std::string> installed;
        bool editorFound;
        EditorExtensionBadgeState state;
        const char* sentence;
    } rows[] = {
        {"0.4.1",
         "0.4.0",
         true,
         {Kind::connected, "0.4.1", false},
         "Cursor is connected and running Vexelo 0.4.1."},
        {"",
         "0.4.0",
         true,
         {Kind::onDisk, "0.4.0", false},
         "Vexelo 0.4.0 is on disk for Cursor but is not connected. Reload the editor window, or "
         "install from Open VSX if it is missing."},
        {std::nullopt,
         "",
         true,
         {Kind::notInstalled, "", false},
         "Cursor is installed. Add the Vexelo extension from Open VSX to stream editor context."},
        {std::nullopt,
         std::nullopt,
         false,
         {Kind::notInstalled, "", true},
         "Vexelo could not find a compatible Cursor install."},
    };
    for (const auto& row : rows) {
        const auto state = editorExtensionBadgeState(row.connected, row.installed, row.editorFound);
        EXPECT_EQ(state, row.state) << row.sentence;
        // The sentence is built from the computed state, not from the row's, so this covers the
        // two functions working in sequence.
        EXPECT_EQ(editorExtensionStatusSentence("Cursor", state), row.sentence);
    }
    EXPECT_EQ(editorExtensionNextStepSentence("Cursor", {Kind::connected, "0.4.1", false}),
              "After a marketplace update, reload the Cursor window (Ctrl+Shift+P → Reload "
              "Window) so the new build reconnects.");
    EXPECT_EQ(editorExtensionNextStepSentence("VS Code", {Kind::onDisk, "0.4.0", false}),
              "Install or update from Open VSX, then reload the VS Code window (Ctrl+Shift+P → "
              "Reload Window) to connect.");
}

TEST(EditorExtensionStatus, MarketplaceLinksOfTheTableOnly) {
    // Keys are matched exactly: "cursor" has a link, "Cursor" has none. An editor without an entry
    // gives no link rather than a guessed one.
    EXPECT_EQ(marketplaceURL("cursor"), "cursor:extension/vexelo.vexelo");
    EXPECT_EQ(marketplaceURL("vscode"), "vscode:extension/vexelo.vexelo");
    EXPECT_EQ(marketplaceURL("devin"), std::nullopt);
    EXPECT_EQ(marketplaceURL("Cursor"), std::nullopt);
    EXPECT_EQ(marketplaceURL("windsurf"), std::nullopt);
    EXPECT_TRUE(publicListingURL().ends_with("/extension/vexelo/vexelo")) << publicListingURL();
    EXPECT_FALSE(publicListingHost().empty());
}

TEST(EditorExtensionCommands, ToolArgumentsInOrder) {
    // These arguments go to the tool as a list without a shell, so the quote in "it's.vsix" stays
    // as it is.
    EXPECT_EQ(
        installArguments("/r/it's.vsix", std::filesystem::path("/h/.vscode/extensions"), "/run/u"),
        (std::vector<std::string>{"--user-data-dir", "/run/u", "--extensions-dir",
                                  "/h/.vscode/extensions", "--install-extension", "/r/it's.vsix",
                                  "--force"}));
    // Without an extensions folder the option disappears together with its value, which leaves the
    // choice of folder to the editor.
    EXPECT_EQ(installArguments("/r/v.vsix", std::nullopt, "/run/u"),
              (std::vector<std::string>{"--user-data-dir", "/run/u", "--install-extension",
                                        "/r/v.vsix", "--force"}));
    // Removal names the extension by its identifier, not by a file, and takes no --force.
    EXPECT_EQ(uninstallArguments(std::filesystem::path("/h/.cursor/extensions"), "/run/u"),
              (std::vector<std::string>{"--user-data-dir", "/run/u", "--extensions-dir",
                                        "/h/.cursor/extensions", "--uninstall-extension",
                                        "vexelo.vexelo"}));
}

// What /bin/sh prints for `command`, run with HOME set to `home`.
std::string shellOutput(const std::string& command, const std::string& home = "/h") {
    QProcess shell;
    // Starting from an empty environment keeps the machine's own variables out of the result; the
    // shell gets just PATH and HOME.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    shell.waitForFinished(10000);
    return shell.readAllStandardOutput().toStdString();
}

TEST(EditorExtensionCommands, CopiedCommandKeepsEveryPathOneWordAndCleansUp) {
    // Unquoted, these texts would be split, expanded or run: "*" would list files and "$(touch x)"
    // would create one. The fixed %s format makes printf treat "-n" as data and add no newline, so
    // the output must equal the input byte for byte.
    for (const char* raw : {"plain", "it's", "''", "a b\tc", "$(touch x)", "`x`", "\"q\"", "\\",
                            "new\nline", "-n", "*"})
        EXPECT_EQ(shellOutput("printf %s " + shellQuoted(raw)), raw) << raw;
    // Nothing can be escaped inside single quotes, so the text is closed, a quote is added with a
    // backslash, and the text is opened again: 'it' then \' then 's'.
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");

    // The tool prints its arguments; neither path runs anything.
    test::EditorExtensionScratch scratch;
    // The tool's own path holds a quote, spaces, double quotes and a command substitution, as the
    // command has to quote it as well.
    const auto folder = scratch.root() / "it's a \"tool\" $(x)";
    const auto tool = folder / "code";
    // Besides printing its arguments, the script saves the second one, the value of
    // --user-data-dir. mktemp picks that name at run time, so the test can learn it only from
    // here.
    test::writeFile(tool,
                    "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
                    "printf '%s' \"$2\" > '" +
                        (scratch.root() / "data").string() + "'\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const auto marker = scratch.root() / "pwned";
    // If the first quote ended the quoted text, the shell would go on to run the touch and create
    // the marker file.
    const std::string vsix = "/tmp/x'; touch " + marker.string() + "; echo '.vsix";
    const std::string command =
        editorExtensionInstallCommand(tool.string(), ".vscode/extensions", vsix);
    // The && keeps the tool from running when no temporary folder could be made.
    EXPECT_TRUE(command.starts_with("tmpdir=$(mktemp -d) && '")) << command;
    // The relative ".vscode/extensions" is resolved against HOME when the command runs, hence
    // /home/someone in the expected output and not the home of whoever built the command.
    const std::string output = shellOutput(command, "/home/someone");
    std::ifstream dataFile(scratch.root() / "data");
    std::string data;
    std::getline(dataFile, data);
    // An empty name would let the last check pass for nothing, since no file exists at an empty
    // path.
    EXPECT_FALSE(data.empty());
    EXPECT_EQ(output, "[--user-data-dir][" + data +
                          "][--extensions-dir][/home/someone/.vscode/extensions]"
                          "[--install-extension][" +
                          vsix + "][--force]");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(data)) << "the user-data folder is removed afterwards";
}

}  // namespace editorextensiontextstests
}  // namespace vexelo
