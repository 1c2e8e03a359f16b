#pragma once

// The movie of a terminal in a coding demo (xterm's look: DejaVu Sans Mono 13 px, dark on light,
// 100 columns, a block cursor), 1280 x 720 at 30 frames a second: a git log, a digest and code on
// screen; then keys typed character by character at the prompt (a cloud key pair, a password
// option), a 190-character key pasted so that it wraps over three rows, a command's error, and
// `printenv`, which lists a desktop session's environment with the keys among it and scrolls the
// screen. The keys are made up. Made at build time (Fixtures/).

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../Scan/TerminalPage.h"

namespace vexelo::terminal_take_movie {

inline constexpr int width = 1280;
inline constexpr int height = 720;
inline constexpr int fps = 30;

inline scan_test_support::TerminalLook look() {
    return {13, 100, width, height, 8};
}

inline const std::string awsSecret = "Q/DRBKjYFYNujxvTWXyrWygUOMu8nBDvsmvZ3wPQ";
inline const std::string awsKeyID = "AKIAFBANYO6KZ4JH45MU";
inline const std::string signingToken =
    "SY85gMRJOxHLjmPF4AMxwcou2BXxS3xKu90ZOPiBmXvyiJBosSbXa6re4Dg6xctddGsgWM9QDVOdJU4EIxKnQOFAptYmyc"
    "M01UfwYwhRMFTxdi0IH8g6fxjGEY73djcrQgvupQVllDsVeBFeiGBoNU0BPA9CdsdYoS9wSIIbMn33gA8jybqwyFbyctMy"
    "LH";
inline const std::string databasePassword = "Yvbzaj367&hpr";

inline const std::vector<std::string> keys = {awsSecret, awsKeyID, signingToken, databasePassword};

// What the screen shows at the start.
inline const std::vector<std::string> opening = {
    "$ git log --stat -1",
    "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
    "Author: Ada Demo <ada@acme.test>",
    "Date:   Thu Dec 31 20:38:34 2026 +0000",
    "",
    "    The payment client retries a declined charge once",
    "",
    " src/payments/client.py | 24 +++++++++++++++++-------",
    " 1 file changed, 17 insertions(+), 7 deletions(-)",
    "$ sha256sum dist/acme-api.tar.gz",
    "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945  dist/acme-api.tar.gz",
    "$ cat src/payments/client.py",
    "import os",
    "from acme.http import Session",
    "",
    "class PaymentsClient:",
    "    def __init__(self, base_url: str) -> None:",
    "        self.session = Session(base_url, retries=2)",
    "        self.key = os.environ[\"PAYMENTS_SECRET_KEY\"]",
};

inline const std::string mysqlError =
    "ERROR 2002 (HY000): Can't connect to local MySQL server through socket "
    "'/run/mysqld/mysqld.sock'";

// `printenv` of a desktop session (as tests/Privacy/Scan/fixtures/capture-desktop-env takes one),
// with the take's exports and a project's settings among it.
inline std::vector<std::string> printenvLines() {
    return {"SHELL=/bin/bash",
            "WINDOWID=4194316",
            "XDG_CONFIG_DIRS=/etc/xdg",
            "XDG_SESSION_PATH=/org/freedesktop/DisplayManager/Session0",
            "XTERM_VERSION=XTerm(379)",
            "SSH_AUTH_SOCK=/tmp/ssh-iXRd7e1MWmaH/agent.32436",
            "DESKTOP_SESSION=openbox",
            "AWS_SECRET_ACCESS_KEY=" + awsSecret,
            "DB_USER=acme_app",
            "EDITOR=vim",
            "PWD=/home/demo/projects/acme-api",
            "XDG_SESSION_TYPE=x11",
            "XAUTHORITY=/home/demo/.Xauthority",
            "AWS_ACCESS_KEY_ID=" + awsKeyID,
            "HOME=/home/demo",
            "LANG=C.UTF-8",
            "DB_HOST=db.staging.internal",
            "XDG_CURRENT_DESKTOP=openbox",
            "RELEASE_SIGNING_TOKEN=" + signingToken,
            "LOG_LEVEL=info",
            "TERM=xterm",
            "USER=demo",
            "DISPLAY=:0",
            "XDG_RUNTIME_DIR=/run/user/1000",
            "XDG_DATA_DIRS=/usr/share/openbox:/usr/local/share:/usr/share",
            "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/"
            "dbus-ClBLtJFSew,guid=e3f21c303b84f03d311aa3a66b3721cc",
            "OLDPWD=/home/demo",
            "_=/usr/bin/printenv"};
}

// Every frame's screen: its lines top to bottom (older ones scrolled off the top) and whether
// the prompt's cursor shows after the last one.
struct Screen {
    std::vector<std::string> lines;
    bool cursor = true;
};

inline const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = [] {
        const scan_test_support::TerminalRenderer renderer(look());
        std::vector<Screen> frames;
        std::vector<std::string> buffer = opening;
        buffer.push_back("$ ");
        const auto show = [&](int count, bool cursor = true) {
            // The terminal scrolls: the oldest lines go while the rows overflow the screen.
            int rows = 0;
            for (const std::string& line : buffer)
                rows += static_cast<int>(renderer.wrapped(line).size());
            while (rows > renderer.rowsPerPage()) {
                rows -= static_cast<int>(renderer.wrapped(buffer.front()).size());
                buffer.erase(buffer.begin());
            }
            for (int k = 0; k < count; ++k) frames.push_back({buffer, cursor});
        };
        // Typed at `perCharacter` frames a character (a fast typist's pace, or faster).
        const auto type = [&](const std::string& text, int perCharacter) {
            for (const char c : text) {
                buffer.back() += c;
                show(perCharacter);
            }
        };
        const auto enter = [&](const std::vector<std::string>& output) {
            show(2);
            for (const std::string& line : output) buffer.push_back(line);
            buffer.push_back("$ ");
            show(3);
        };
        show(8);
        type("export AWS_SECRET_ACCESS_KEY=", 1);
        type(awsSecret, 1);
        enter({});
        type("export AWS_ACCESS_KEY_ID=", 1);
        type(awsKeyID, 1);
        enter({});
        type("export RELEASE_SIGNING_TOKEN=", 1);
        buffer.back() += signingToken;
        show(10);
        enter({});
        type("mysql -u deploy -p", 1);
        type(databasePassword, 1);
        type(" acme_production", 1);
        enter({mysqlError});
        show(6);
        type("printenv", 1);
        enter(printenvLines());
        show(25);
        return frames;
    }();
    return all;
}

inline int frameCount() {
    return static_cast<int>(screens().size());
}

// The lines the take shows that hold no key, of at least eight characters.
inline std::vector<std::string> innocentLines() {
    std::vector<std::string> lines;
    std::vector<std::string> all = opening;
    all.push_back(mysqlError);
    for (const std::string& line : printenvLines()) all.push_back(line);
    for (const std::string& line : all) {
        const bool holdsKey = std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
            return line.find(key) != std::string::npos;
        });
        if (!holdsKey && line.find_first_not_of(' ') != std::string::npos && line.size() >= 8)
            lines.push_back(line);
    }
    return lines;
}

inline std::filesystem::path file(const std::filesystem::path& folder) {
    return folder / "terminal-take.mov";
}

}  // namespace vexelo::terminal_take_movie
