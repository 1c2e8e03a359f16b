#pragma once

// The movie of two terminals side by side in a coding demo, 1280 x 720 at 30 frames a second
// (xterm's look: DejaVu Sans Mono 16 px, 64 columns, a block cursor; the left dark on light, the
// right light on dark, their rows level). On the left: a git log, a digest and code on screen;
// then keys typed character by character at the prompt (a cloud key pair, a password option), a
// 190-character key pasted so that it wraps over rows, a command's error, and `printenv`, which
// lists a desktop session's environment with the keys among it and scrolls the screen. On the
// right meanwhile: a listing, a key typed behind its label, a token pasted after a header's
// "Bearer" that wraps with an address after it, and a plan's output. The keys are made up. Made
// at build time (Fixtures/).

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../Scan/TerminalPage.h"

namespace vexelo::terminal_take_movie {

inline constexpr int width = 1280;
inline constexpr int height = 720;
inline constexpr int fps = 30;

// Each window's width: two of them and a gap of the desktop between.
inline constexpr int windowWidth = 636;

inline scan_test_support::TerminalLook look() {
    scan_test_support::TerminalLook left{16, 64, width, height, 8};
    left.windowWidth = windowWidth;
    return left;
}

inline scan_test_support::TerminalLook rightLook() {
    scan_test_support::TerminalLook right = look();
    right.left = width - windowWidth;
    right.colours = scan_test_support::TerminalColours::lightOnDark;
    return right;
}

inline const std::string awsSecret = "Q/DRBKjYFYNujxvTWXyrWygUOMu8nBDvsmvZ3wPQ";
inline const std::string awsKeyID = "AKIAFBANYO6KZ4JH45MU";
inline const std::string signingToken =
    "SY85gMRJOxHLjmPF4AMxwcou2BXxS3xKu90ZOPiBmXvyiJBosSbXa6re4Dg6xctddGsgWM9QDVOdJU4EIxKnQOFAptYmyc"
    "M01UfwYwhRMFTxdi0IH8g6fxjGEY73djcrQgvupQVllDsVeBFeiGBoNU0BPA9CdsdYoS9wSIIbMn33gA8jybqwyFbyctMy"
    "LH";
inline const std::string databasePassword = "Yvbzaj367&hpr";
inline const std::string stripeKey = "sk_live_9QxTr2mWb7LkZp4Vn8sRfD3c";
inline const std::string bearerToken =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJ1c3JfMTA0MiIsInNjb3BlIjoicGF5bWVudHM6d3JpdGUif"
    "Q.Zk4Q7vR2xN9mLp3TbW8sYh5CjD6fGa1KqE0uVtX";

inline const std::vector<std::string> keys = {awsSecret,        awsKeyID,  signingToken,
                                              databasePassword, stripeKey, bearerToken};

inline const std::string apiAddress = "https://api.acme.test/v1/me";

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

// What the right-hand terminal prints.
inline const std::string listing = "main.tf  variables.tf  outputs.tf  README.md";
inline const std::string accountLine = "{\"id\": \"usr_1042\", \"plan\": \"team\"}";
inline const std::string planLine = "No changes. Your infrastructure matches the configuration.";

// Every frame's screen of a terminal: its lines top to bottom (older ones scrolled off the top)
// and whether the prompt's cursor shows after the last one.
struct Screen {
    std::vector<std::string> lines;
    bool cursor = true;
};

// The screens of one terminal as a script types and prints into it.
class TerminalScript {
public:
    TerminalScript(scan_test_support::TerminalLook look, std::vector<std::string> opening)
        : m_renderer(look), m_buffer(std::move(opening)) {
        m_buffer.push_back("$ ");
    }
    std::vector<Screen>& frames() { return m_frames; }
    const std::vector<std::string>& buffer() const { return m_buffer; }
    std::vector<std::string>& buffer() { return m_buffer; }
    void show(int count, bool cursor = true) {
        // The terminal scrolls: the oldest lines go while the rows overflow the screen.
        int rows = 0;
        for (const std::string& line : m_buffer)
            rows += static_cast<int>(m_renderer.wrapped(line).size());
        while (rows > m_renderer.rowsPerPage()) {
            rows -= static_cast<int>(m_renderer.wrapped(m_buffer.front()).size());
            m_buffer.erase(m_buffer.begin());
        }
        for (int k = 0; k < count; ++k) m_frames.push_back({m_buffer, cursor});
    }
    // Typed at `perCharacter` frames a character (a fast typist's pace, or faster).
    void type(const std::string& text, int perCharacter) {
        for (const char c : text) {
            m_buffer.back() += c;
            show(perCharacter);
        }
    }
    void paste(const std::string& text) { m_buffer.back() += text; }
    void enter(const std::vector<std::string>& output) {
        show(2);
        for (const std::string& line : output) m_buffer.push_back(line);
        m_buffer.push_back("$ ");
        show(3);
    }

private:
    scan_test_support::TerminalRenderer m_renderer;
    std::vector<std::string> m_buffer;
    std::vector<Screen> m_frames;
};

inline const std::vector<Screen>& rightScreens();

inline const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = [] {
        TerminalScript script(look(), opening);
        std::vector<Screen>& frames = script.frames();
        std::vector<std::string>& buffer = script.buffer();
        const auto show = [&](int count, bool cursor = true) { script.show(count, cursor); };
        const auto type = [&](const std::string& text, int perCharacter) {
            script.type(text, perCharacter);
        };
        const auto enter = [&](const std::vector<std::string>& output) { script.enter(output); };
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

// The right-hand terminal, as long as the left one: it holds its last screen to the end.
inline const std::vector<Screen>& rightScreens() {
    static const std::vector<Screen> all = [] {
        TerminalScript script(rightLook(), {});
        script.show(20);
        script.type("ls", 1);
        script.enter({listing});
        script.type("export STRIPE_SECRET_KEY=", 1);
        script.type(stripeKey, 1);
        script.enter({});
        script.type("curl -s -H \"Authorization: Bearer ", 1);
        script.paste(bearerToken + "\" " + apiAddress);
        script.show(10);
        script.enter({accountLine});
        script.type("terraform plan -out plan.bin", 1);
        script.enter({planLine});
        std::vector<Screen>& frames = script.frames();
        while (frames.size() < screens().size()) frames.push_back(frames.back());
        frames.resize(screens().size());
        return frames;
    }();
    return all;
}

inline int frameCount() {
    return static_cast<int>(screens().size());
}

// Frame `i` of the take: both terminals side by side.
inline PixelBuffer frameAt(int i, const scan_test_support::TerminalRenderer& left,
                           const scan_test_support::TerminalRenderer& right) {
    const Screen& l = screens()[static_cast<std::size_t>(i)];
    const Screen& r = rightScreens()[static_cast<std::size_t>(i)];
    scan_test_support::TerminalPage page = left.page(l.lines, 0, l.cursor);
    scan_test_support::placeBeside(page, right, right.page(r.lines, 0, r.cursor));
    return std::move(page.frame);
}

// The lines the take shows that hold no key, of at least eight characters.
inline std::vector<std::string> innocentLines() {
    std::vector<std::string> lines;
    std::vector<std::string> all = opening;
    all.push_back(mysqlError);
    for (const std::string& line : printenvLines()) all.push_back(line);
    for (const std::string& line : {listing, accountLine, planLine}) all.push_back(line);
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
