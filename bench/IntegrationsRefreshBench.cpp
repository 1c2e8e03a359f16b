// Refreshing the MCP clients' and the agent skill's status as the settings do at launch: the
// time until the managers have handed their states back, against reading the same files, and
// how long the GUI thread is held by the calls themselves.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchUtil.h"
#include "Vexelo/App/Integrations/MCP/VexelAgentSkillManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since opening an output stream does not create them. The
// stream is a temporary, so the file is written out and closed before put returns, and a later
// read sees the whole text.
void put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A Claude Code file of a long-used account: many projects, each with its history.
std::string largeClaudeConfig(int projects) {
    // The JSON is joined by hand, so each loop leaves out the comma after its last element: with
    // 10 projects, p = 9 ends in a bare newline. The mcpServers object comes after all the
    // projects, which puts the entry for Vexelo at the far end of the file.
    std::string text = "{\n  \"numStartups\": 912,\n  \"userID\": \"" + std::string(64, 'a') +
                       "\",\n  \"projects\": {\n";
    for (int p = 0; p < projects; ++p) {
        text += "    \"/home/dev/work/project-" + std::to_string(p) + "\": {\n";
        text += "      \"allowedTools\": [],\n      \"history\": [\n";
        // Forty entries in each project make the file grow with the project count: 10 projects
        // hold 400 entries and 600 projects hold 24,000. The escaped quotes inside the text give a
        // parser escapes to handle as well.
        for (int h = 0; h < 40; ++h)
            text += "        {\"display\": \"fix the failing test in module " + std::to_string(h) +
                    " and explain \\\"why\\\" it failed\", \"pastedContents\": {}}" +
                    (h + 1 < 40 ? ",\n" : "\n");
        text += "      ],\n      \"lastCost\": 0.123456789,\n      \"lastDuration\": " +
                std::to_string(123456 + p) + "\n    }" + (p + 1 < projects ? ",\n" : "\n");
    }
    text +=
        "  },\n  \"mcpServers\": {\n    \"other\": {\"type\": \"stdio\", \"command\": "
        "\"/usr/bin/other\"},\n    \"Vexelo\": {\"type\": \"stdio\", \"command\": "
        "\"/opt/Vexelo/bin/VexelMCP\"}\n  }\n}";
    return text;
}

template <class Manager>
void settle(Manager& manager) {
    // Needed before the loop starts: a manager that has already finished may not emit the signal
    // again, and the loop would then wait for ever.
    if (!manager.isBusy()) return;
    QEventLoop loop;
    // Checks isBusy again at each signal, so a finished that arrives while other work is still
    // running does not end the wait. The loop is also the context object, which drops the
    // connection when it goes out of scope.
    QObject::connect(&manager, &Manager::finished, &loop, [&] {
        if (!manager.isBusy()) loop.quit();
    });
    loop.exec();
}

}  // namespace

// One round on a home whose Claude Code file holds `projects` projects.
int measure(int projects) {
    // mkdtemp replaces the six X characters in place, so it needs a writable string that ends in
    // them.
    std::string pattern = (fs::temp_directory_path() / "vexelo-refresh-bench-XXXXXX").string();
    const fs::path home = ::mkdtemp(pattern.data());

    // Two hundred other server tables stand before the one for Vexelo. Their arrays span several
    // lines and end in a trailing comma, which TOML allows.
    std::string toml = "model = \"gpt-5\"\n";
    for (int i = 0; i < 200; ++i)
        toml += "\n[mcp_servers.s" + std::to_string(i) +
                "]\ncommand = \"npx\"\nargs = [\n  \"-y\",\n"
                "  \"server-" +
                std::to_string(i) + "\",\n]\n";
    toml += "\n[mcp_servers.Vexelo]\ncommand = \"/opt/Vexelo/bin/VexelMCP\"\n";
    put(home / ".claude.json", largeClaudeConfig(projects));
    put(home / ".codex" / "config.toml", toml);
    put(home / ".cursor" / "mcp.json", "{\"mcpServers\": {\"Vexelo\": {}}}");
    const fs::path shipped = home / "share" / "SKILL.md";
    // The three installed copies below get the same 6,000 bytes as this shipped file, so a
    // comparison of their contents finds no difference.
    put(shipped, std::string(6000, 's'));
    for (const char* agent : {".cursor", ".claude", ".codex"})
        put(home / agent / "skills" / "record-vexelo-demo" / "SKILL.md", std::string(6000, 's'));

    const fs::path read[] = {home / ".claude.json",
                             home / ".codex" / "config.toml",
                             home / ".cursor" / "mcp.json",
                             shipped,
                             home / ".cursor" / "skills" / "record-vexelo-demo" / "SKILL.md",
                             home / ".claude" / "skills" / "record-vexelo-demo" / "SKILL.md",
                             home / ".codex" / "skills" / "record-vexelo-demo" / "SKILL.md"};
    // Reset inside the timed function too, because that function runs many times; the total then
    // covers one pass over the seven files and not the sum of all passes.
    std::size_t bytes = 0;
    const double reading = vexelo::bench::bestSeconds(15, [&] {
        bytes = 0;
        for (const auto& path : read) bytes += vexelo::readFileText(path).size();
    });

    // The home folder is the temporary one, and Cursor is reported as present whatever the machine
    // has installed, so the result depends on the files written above.
    vexelo::VexelMCPInstallEnvironment mcpEnvironment;
    mcpEnvironment.homeDirectory = home;
    mcpEnvironment.cursorIsPresent = [] { return true; };
    vexelo::VexelMCPInstallManager mcp(mcpEnvironment);
    vexelo::VexelAgentSkillEnvironment skillEnvironment;
    skillEnvironment.homeDirectory = home;
    skillEnvironment.shippedSkill = shipped;
    vexelo::VexelAgentSkillManager skills(skillEnvironment);
    // Waits for any work the skill manager has already begun, so that it does not run into the
    // first timed round.
    settle(skills);

    // Starts above any real time, so the first round replaces it. It keeps the shortest hold over
    // all rounds, which need not come from the same round as the best refresh time.
    double held = 1e300;
    const double refreshing = vexelo::bench::bestSeconds(15, [&] {
        QElapsedTimer calls;
        calls.start();
        mcp.refreshStatuses();
        skills.refreshStatuses();
        // Read before the waiting begins: after settle, the figure would also contain the time
        // spent in the event loop.
        held = std::min(held, calls.nsecsElapsed() * 1e-9);
        // The first wait runs an event loop that serves both managers, so the skill manager may be
        // done before its own turn comes; settle then returns at once.
        settle(mcp);
        settle(skills);
    });
    // The timing counts only if the refresh really found the entries. The size is tested before
    // statuses[1] is read, so the index is in range.
    if (mcp.claudeState.kind != vexelo::VexelMCPClientInstallState::Kind::installed ||
        mcp.codexState.kind != vexelo::VexelMCPClientInstallState::Kind::installed ||
        skills.statuses.size() != 3 || !skills.statuses[1].isInstalled) {
        std::fprintf(stderr, "the refresh did not find what is there\n");
        return 1;
    }
    std::printf("%d projects, files read: %zu bytes\n", projects, bytes);
    std::printf("reading them: %.3f ms\n", reading * 1e3);
    std::printf("refreshing MCP clients and skill until handed back: %.3f ms (%.2fx reading)\n",
                refreshing * 1e3, refreshing / reading);
    std::printf("GUI thread held by the calls: %.3f ms\n", held * 1e3);
    fs::remove_all(home);
    return 0;
}

int main(int argc, char** argv) {
    // Has to exist before measure is called, since the managers' signals are waited for in event
    // loops. The loop below stops at the first size that fails and returns its code.
    QCoreApplication application(argc, argv);
    // A fresh account's file and one used for a long time.
    for (int projects : {10, 600})
        if (const int failed = measure(projects)) return failed;
    return 0;
}
