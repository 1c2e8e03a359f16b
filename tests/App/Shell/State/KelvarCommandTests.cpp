/*
 * Pins down the texts and tables that the shell shows: the application menus, the configuration
 * snippets copied for MCP clients, and the list of timeline shortcuts with their key caps. Each
 * test calls plain functions and compares what they return with literal tables, so no QApplication
 * or window is needed. A change to a title, a shortcut or their order has to be made here as well.
 * The copied JSON is also parsed again, which checks its meaning apart from its layout.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "Vexelo/App/Shell/State/KelvarAgentAPITexts.h"
#include "Vexelo/App/Shell/State/KelvarMenuTables.h"
#include "Vexelo/App/Shell/State/TimelineKeyboardShortcuts.h"

namespace vexelo::command_tests {

TEST(KelvarAppCommands, MenusTitlesKeysAndOrder) {
    const std::vector<KelvarThemeMenuEntry> themes = {{"Midnight Neon", "moon.stars.fill"},
                                                      {"Graphite Lime", "leaf.fill"},
                                                      {"Rose Terminal", "sparkles"},
                                                      {"Ice Blue", "snowflake"}};
    // The first argument says whether updates can be checked for; false leaves the menu item in
    // place but disabled.
    const auto menus = kelvarAppCommandMenus(false, themes);
    std::vector<std::tuple<QString, QString, QString, bool>> shown;
    std::vector<QString> titles;
    // The items of all menus go into one list, so the comparison covers their order across menus
    // as well as within each one.
    for (const auto& menu : menus) {
        titles.push_back(menu.title);
        for (const auto& item : menu.items)
            shown.emplace_back(item.title, item.symbol, item.key, item.enabled);
    }
    EXPECT_EQ(titles, (std::vector<QString>{"Vexelo", "File", "Help", "Appearance", "Agent API"}));
    const std::vector<std::tuple<QString, QString, QString, bool>> expected = {
        {"About Vexelo", "", "", true},
        {QStringLiteral("Check for Updates…"), "", "", false},
        {"Quit Vexelo", "", "Ctrl+Q", true},
        {"New Recording", "", "Ctrl+N", true},
        {QStringLiteral("New Project from Video…"), "", "", true},
        {QStringLiteral("Open Project…"), "", "Ctrl+O", true},
        {"Save", "", "Ctrl+S", true},
        {QStringLiteral("Setup & Permissions…"), "checklist", "", true},
        {QStringLiteral("Timeline Keyboard Shortcuts…"), "keyboard", "Ctrl+/", true},
        {"Replay Tutorial", "questionmark.circle", "", true},
        {"Midnight Neon", "moon.stars.fill", "Ctrl+Alt+1", true},
        {"Graphite Lime", "leaf.fill", "Ctrl+Alt+2", true},
        {"Rose Terminal", "sparkles", "Ctrl+Alt+3", true},
        {"Ice Blue", "snowflake", "Ctrl+Alt+4", true},
        {"Copy MCP Config", "", "", true},
        {"Copy Codex MCP Config", "", "", true},
        {"Copy MCP Helper Path", "", "", true},
    };
    EXPECT_EQ(shown, expected);
    // The index counts from 0 while the shortcut counts from 1: the third theme, Rose Terminal,
    // has index 2 and Ctrl+Alt+3.
    EXPECT_EQ(menus[3].items[2].themeIndex, 2);
    // The same item, Check for Updates, is enabled once the first argument is true.
    EXPECT_TRUE(kelvarAppCommandMenus(true, themes)[0].items[1].enabled);
}

TEST(KelvarAgentAPITexts, TheCopiedConfigurations) {
    struct Row {
        const char* name;
        QString path;
        QString json;
        QString codex;
    };
    // Each path is given as it is on disk and must come out escaped for its format. JSON and the
    // Codex text both put a backslash before a quote or a backslash, so /opt/a"b becomes /opt/a\"b
    // in either.
    const Row rows[] = {
        {"plain path", "/opt/vexelo/bin/VexelMCP",
         "{\n  \"mcpServers\" : {\n    \"Vexelo\" : {\n      \"command\" : "
         "\"/opt/vexelo/bin/VexelMCP\",\n      \"type\" : \"stdio\"\n    }\n  }\n}",
         "[mcp_servers.Vexelo]\ncommand = \"/opt/vexelo/bin/VexelMCP\""},
        {"an application folder", "/Applications/X.app/Contents/Helpers/VexelMCP",
         "{\n  \"mcpServers\" : {\n    \"Vexelo\" : {\n      \"command\" : "
         "\"/Applications/X.app/Contents/Helpers/VexelMCP\",\n      \"type\" : \"stdio\"\n    }\n  "
         "}\n}",
         "[mcp_servers.Vexelo]\ncommand = \"/Applications/X.app/Contents/Helpers/VexelMCP\""},
        {"a double quote", "/opt/a\"b/VexelMCP",
         "{\n  \"mcpServers\" : {\n    \"Vexelo\" : {\n      \"command\" : "
         "\"/opt/a\\\"b/VexelMCP\",\n      \"type\" : \"stdio\"\n    }\n  }\n}",
         "[mcp_servers.Vexelo]\ncommand = \"/opt/a\\\"b/VexelMCP\""},
        {"a backslash", "/opt/a\\b/VexelMCP",
         "{\n  \"mcpServers\" : {\n    \"Vexelo\" : {\n      \"command\" : "
         "\"/opt/a\\\\b/VexelMCP\",\n      \"type\" : \"stdio\"\n    }\n  }\n}",
         "[mcp_servers.Vexelo]\ncommand = \"/opt/a\\\\b/VexelMCP\""},
        // The backslash is escaped first, so the one added before the quote is not doubled.
        {"both", "/opt/a\\\"b", "", "[mcp_servers.Vexelo]\ncommand = \"/opt/a\\\\\\\"b\""},
    };
    for (const Row& row : rows) {
        // An empty json column skips only the exact text; the row is still checked by parsing
        // below.
        if (!row.json.isEmpty()) {
            EXPECT_EQ(mcpClientConfigText(row.path), row.json) << row.name;
        }
        EXPECT_EQ(codexMCPConfigText(row.path), row.codex) << row.name;
        // The JSON reads back as the configuration it stands for.
        const QJsonObject read =
            QJsonDocument::fromJson(mcpClientConfigText(row.path).toUtf8()).object();
        // Parsing must give back the path unescaped, so this catches wrong escaping even in the
        // row without an expected JSON text.
        EXPECT_EQ(
            read,
            (QJsonObject{{"mcpServers", QJsonObject{{"Vexelo", QJsonObject{{"command", row.path},
                                                                           {"type", "stdio"}}}}}}))
            << row.name;
    }
}

TEST(TimelineKeyboardShortcuts, SectionsRowsAndKeyCaps) {
    const auto sections = timelineKeyboardShortcutSections();
    std::vector<std::pair<QString, size_t>> shape;
    for (const auto& section : sections)
        shape.emplace_back(section.title, section.shortcuts.size());
    EXPECT_EQ(shape, (std::vector<std::pair<QString, size_t>>{
                         {"Playback", 1}, {"Tools", 5}, {"Editing", 6}, {"Navigation", 4}}));
    // The table names keys by fixed words such as Cmd; the words or signs on screen come from
    // timelineKeyCapLabel, which turns Cmd into Ctrl.
    EXPECT_EQ(sections[2].shortcuts[5].keys, (QStringList{"Cmd", "Shift", "Z"}));
    EXPECT_EQ(sections[2].shortcuts[5].action, "Redo");
    EXPECT_EQ(sections[3].shortcuts[2].action, "Step or nudge back 10 frames");
    // Every value gets its own id.
    EXPECT_NE(sections[0].id, timelineKeyboardShortcutSections()[0].id);

    struct Row {
        QString key;
        QString label;
        int inset;
    };
    // The inset goes with the key's name, not with its label: Shift and Delete show a single sign
    // yet get 9, while Z and the arrows, whose names are one character long, get 8.
    for (const Row& row : {Row{"Cmd", "Ctrl", 9}, Row{"Shift", QStringLiteral("⇧"), 9},
                           Row{"Delete", QStringLiteral("⌫"), 9}, Row{"Z", "Z", 8},
                           Row{QStringLiteral("←"), QStringLiteral("←"), 8},
                           Row{QStringLiteral("→"), QStringLiteral("→"), 8},
                           Row{"Space", "Space", 9}, Row{"Esc", "Esc", 9}}) {
        EXPECT_EQ(timelineKeyCapLabel(row.key), row.label) << row.key.toStdString();
        // Takes the key as the table names it. Passing the label would give the sign for Shift,
        // one character long, in place of the word.
        EXPECT_EQ(timelineKeyCapSideInset(row.key), row.inset) << row.key.toStdString();
    }
}

}  // namespace vexelo::command_tests
