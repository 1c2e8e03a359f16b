/*
 * Checks that isTerminalContext finds a sign of a terminal in any one of four optional texts,
 * whatever its case and the words around it.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TerminalContext.h"

namespace vexelo {
namespace terminal_context_tests {

TEST(TerminalContext, AnyFieldNamingATerminalCounts) {
    using S = std::optional<std::string>;
    struct Case {
        const char* name;
        S bundle, app, category, title;
        bool terminal;
    };
    // The two split cases guard how the fields are combined: joined directly, "war" and "p" would
    // read "warp" and match, whereas a space between them gives "war p", which does not.
    const Case cases[] = {
        {"nothing known", {}, {}, {}, {}, false},
        {"the terminal category alone", {}, {}, "terminal", {}, true},
        {"a bundle identifier with iterm", "com.googlecode.iterm2", {}, {}, {}, true},
        {"a window title with kitty in capitals", {}, "Shell", "other", "KITTY - zsh", true},
        {"an editor", "com.example.editor", "Editor", "ide", "main.cpp", false},
        {"a word split across two fields", "war", "p", {}, {}, false},
        {"joined with a space only", {}, "Alac", "ritty", {}, false},
        {"ghostty", {}, "Ghostty", {}, {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTerminalContext(c.bundle, c.app, c.category, c.title), c.terminal) << c.name;
}

}  // namespace terminal_context_tests
}  // namespace vexelo
