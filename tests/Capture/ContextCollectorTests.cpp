#include <gtest/gtest.h>

#include "CaptureFakes.h"
#include "Vexelo/Capture/ContextCollector.h"

namespace vexelo {
namespace {

using test::FakeWorkspace;

TEST(ContextCollectorTests, Categorize) {
    const struct {
        const char* name;
        std::optional<std::string> bundleID;
        std::string appName;
        std::string expected;
    } cases[] = {
        {"code in the identifier, whatever the name", "com.microsoft.VSCode", "Safari", "ide"},
        {"code beats chrome", "com.code.chrome", "", "ide"},
        {"jetbrains", "com.JetBrains.intellij", "", "ide"},
        {"studio in the name in any case", "com.google.android", "Android STUDIO", "ide"},
        {"cursor in the name", std::nullopt, "Cursor", "ide"},
        {"devin in the name", "ai.cognition", "Devin", "ide"},
        {"terminal in the identifier", "com.apple.Terminal", "", "terminal"},
        {"iterm in the identifier", "com.googlecode.iterm2", "", "ide"},
        {"iterm in the identifier without code", "net.iTerm", "", "terminal"},
        {"terminal only in the name", "org.gnome.Console", "GNOME TeRmInAl", "terminal"},
        {"iterm only in the name", std::nullopt, "iTerm", "terminal"},
        {"chrome in the identifier", "com.google.Chrome", "", "browser"},
        {"safari", "com.apple.Safari", "", "browser"},
        {"firefox", "org.mozilla.firefox", "", "browser"},
        {"arc inside another word", "com.example.search", "", "browser"},
        {"browser names alone count for nothing", "org.example.viewer", "Chrome Safari", "other"},
        {"nothing known", std::nullopt, "", "other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContextCollector::categorize(c.bundleID, c.appName), c.expected) << c.name;
}

TEST(ContextCollectorTests, FrontWindowTitleTakesTheFirstSuitableWindowOfTheProcess) {
    FakeWorkspace workspace;
    const ContextCollector collector(workspace);
    workspace.windows = std::vector<WindowListEntry>{
        {std::nullopt, 0, "no owner"},
        {41, 0, "other process"},
        {42, 25, "a panel above layer 0"},
        {42, 0, ""},
        {42, 0, std::nullopt},
        {42 + (std::int64_t{1} << 32), 0, "owner beyond 32 bits"},
        {42, std::nullopt, "no layer counts as layer 0"},
        {42, 0, "behind"},
    };
    EXPECT_EQ(collector.frontWindowTitle(42), "no layer counts as layer 0");
    EXPECT_FALSE(collector.frontWindowTitle(7));

    workspace.windows = std::vector<WindowListEntry>{{42, 3, "floating"}, {42, 101, "menu"}};
    EXPECT_FALSE(collector.frontWindowTitle(42));

    workspace.windows = std::nullopt;
    EXPECT_FALSE(collector.frontWindowTitle(42));
}

TEST(ContextCollectorTests, CurrentContext) {
    FakeWorkspace workspace;
    const ContextCollector collector(workspace);
    EXPECT_EQ(collector.currentContext(), (ContextInfo{std::nullopt, "", "other", std::nullopt}));

    workspace.app = FrontmostApplication{"com.microsoft.VSCode", "Code", 42};
    workspace.windows = std::vector<WindowListEntry>{{42, 0, "main.cpp — vexelo"}};
    EXPECT_EQ(collector.currentContext(),
              (ContextInfo{"com.microsoft.VSCode", "Code", "ide", "main.cpp — vexelo"}));

    workspace.app = FrontmostApplication{std::nullopt, std::nullopt, 42};
    EXPECT_EQ(collector.currentContext(),
              (ContextInfo{std::nullopt, "", "other", "main.cpp — vexelo"}));
}

}  // namespace
}  // namespace vexelo
