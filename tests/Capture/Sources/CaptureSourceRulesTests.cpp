/*
 * Checks the rules that turn a ShareableContent into what the picker shows and captures, with
 * values built by hand and no window server. The content goes through captureWindowItems,
 * captureDisplayItems or captureContentFilter, and what the system would answer is supplied by
 * lookups or a list of screens. Thumbnail sizes are checked on frames alone.
 */
#include <gtest/gtest.h>

#include "Vexelo/Capture/Sources/CaptureSourceRules.h"

namespace vexelo {
namespace {

ShareableApplication app(std::string bundle, std::string name, std::int32_t pid = 100) {
    return {std::move(bundle), std::move(name), pid};
}

// The defaults describe a window on screen with an ordinary owner, so a case needs to spell out
// only what it is about.
ShareableWindow window(std::uint32_t id, std::optional<std::string> title, double width,
                       double height, bool onScreen = true,
                       std::optional<ShareableApplication> owner = app("org.example.app", "App")) {
    return {id, std::move(title), {0, 0, width, height}, onScreen, std::move(owner)};
}

// The screen that off-screen windows are measured against in the table below.
const std::vector<ScreenDescription> oneScreen = {{7, {0, 0, 1920, 1080}, "Built-in"}};

// Passes each window through the list rules alone, so a failure points to one rule, named by the
// case.
TEST(CaptureSourceRules, WindowRulesTable) {
    struct Case {
        const char* name;
        ShareableWindow window;
        bool listed;
        // No value means the state could not be found out; such a window is treated as not
        // minimised and stays listed.
        std::optional<bool> minimized = false;
        // Matters for the off-screen rows: a window large enough to be kept is still dropped if
        // the window server does not know it.
        bool serverKnows = true;
    };
    // The limits are tested from both sides. 200 x 200 is enough while 199.5 in either direction
    // is not. Off screen, 1400 x 800 covers 0.729 x 0.741 of the screen and stays, while 1344 is
    // exactly 70% of 1920 and is not enough. The title "window" is refused only as the whole
    // title, in any case, whereas "Desktop" and "Menu Bar" are refused anywhere in it.
    const Case cases[] = {
        {"exactly 200 x 200", window(1, "Notes", 200, 200), true},
        {"199.5 wide", window(1, "Notes", 199.5, 400), false},
        {"199.5 high", window(1, "Notes", 400, 199.5), false},
        {"no title", window(1, std::nullopt, 400, 400), false},
        {"empty title", window(1, "", 400, 400), false},
        {"title window in capitals", window(1, "WINDOW", 400, 400), false},
        {"title containing window is fine", window(1, "Window list", 400, 400), true},
        {"Desktop fragment", window(1, "My Desktop", 400, 400), false},
        {"Menu Bar fragment", window(1, "Menu Bar Extras", 400, 400), false},
        {"Dock application", window(1, "Panel", 400, 400, true, app("x", "MyDockApp")), false},
        {"system bundle", window(1, "Panel", 400, 400, true, app("com.apple.dock", "X")), false},
        {"own bundle", window(1, "Recorder", 400, 400, true, app("com.kelvar.Vexelo", "V")), false},
        {"minimised", window(1, "Notes", 400, 400), false, true},
        {"minimised state unknown stays", window(1, "Notes", 400, 400), true, std::nullopt},
        {"no owning application", window(1, "Plain", 400, 400, true, std::nullopt), true},
        {"off screen covering 0.729 x 0.741", window(1, "Big", 1400, 800, false), true},
        {"off screen but unknown to the server", window(1, "Big", 1400, 800, false), false, false,
         false},
        {"off screen covering 70% of the width", window(1, "Big", 1344, 800, false), false},
    };
    for (const auto& c : cases) {
        ShareableContent content;
        content.windows = {c.window};
        CaptureWindowLookups lookups;
        lookups.isWindowMinimized = [&](const ShareableWindow&) { return c.minimized; };
        lookups.windowServerKnows = [&](std::uint32_t) { return c.serverKnows; };
        const auto items = captureWindowItems(content, oneScreen, "com.kelvar.Vexelo", lookups);
        EXPECT_EQ(items.size(), c.listed ? 1u : 0u) << c.name;
    }
}

TEST(CaptureSourceRules, WindowItemsKeepOrderAndApplicationFields) {
    ShareableContent content;
    content.windows = {window(5, "B", 300, 300), window(3, "A", 300, 300, true, std::nullopt)};
    // The lookups are left empty here; windows on screen are listed without them.
    const auto items = captureWindowItems(content, oneScreen, "", {});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, CaptureSourceType::window(5));
    EXPECT_EQ(items[0].appBundleID, "org.example.app");
    EXPECT_EQ(items[0].owningApplicationPID, 100);
    EXPECT_EQ(items[1].id, CaptureSourceType::window(3));
    // Holds only if every application field is empty, since the window has no owner.
    EXPECT_FALSE(items[1].appName || items[1].appBundleID || items[1].owningApplicationPID);
    // With no screens an off-screen window is dropped whatever its size.
    content.windows = {window(9, "Big", 1900, 1000, false)};
    EXPECT_TRUE(captureWindowItems(content, {}, "", {}).empty());
}

TEST(CaptureSourceRules, DisplaysAreTitledByScreenOrPosition) {
    ShareableContent content;
    // The first display is only 150 high and is dropped. The second matches no screen, so it is
    // titled by number and keeps its own frame; it stays "Screen 2" although it is now first in
    // the result. The third matches screen 7 and takes that screen's title and frame, which is why
    // its y becomes 1080.
    content.displays = {{1, {0, 0, 1920, 150}}, {2, {0, 0, 1280, 800}}, {7, {0, 0, 1920, 1080}}};
    const std::vector<ScreenDescription> screens = {{7, {0, 1080, 1920, 1080}, "Built-in"},
                                                    {std::nullopt, {0, 0, 1, 1}, "Unnumbered"}};
    const auto items = captureDisplayItems(content, screens);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "Screen 2");
    EXPECT_EQ(items[0].frame, (CaptureSourceRect{0, 0, 1280, 800}));
    EXPECT_EQ(items[1].title, "Built-in");
    EXPECT_EQ(items[1].frame, (CaptureSourceRect{0, 1080, 1920, 1080}));
    EXPECT_TRUE(items[1].isOnScreen);
}

TEST(CaptureSourceRules, ContentFilters) {
    ShareableContent content;
    content.displays = {{7, {0, 0, 1920, 1080}}};
    content.windows = {window(4, "", 10, 10)};
    content.applications = {app("com.kelvar.Vexelo", "Vexelo", 1), app("other", "Other", 2)};
    const auto display =
        captureContentFilter(content, CaptureSourceType::display(7), "com.kelvar.Vexelo");
    ASSERT_TRUE(display && display->display);
    // Only the application whose bundle equals the own one is excluded. With an empty own bundle,
    // as below, nothing is.
    ASSERT_EQ(display->excludedApplications.size(), 1u);
    EXPECT_EQ(display->excludedApplications[0].processID, 1);
    EXPECT_TRUE(captureContentFilter(content, CaptureSourceType::display(7), "")
                    ->excludedApplications.empty());
    // The list's rules do not apply to a window's filter.
    const auto tiny = captureContentFilter(content, CaptureSourceType::window(4), "");
    ASSERT_TRUE(tiny && tiny->window);
    EXPECT_FALSE(captureContentFilter(content, CaptureSourceType::window(5), ""));
    // 4 is a window's number here, so asking for it as a display gives no filter.
    EXPECT_FALSE(captureContentFilter(content, CaptureSourceType::display(4), ""));
}

TEST(CaptureSourceRules, ThumbnailSizes) {
    struct Case {
        CaptureSourceRect frame;
        ThumbnailPixelSize size;
    };
    // Widths above 260 are brought down to it and the height follows: 1080 x 260 / 1920 is 146.25,
    // giving 146. Narrower frames keep their size, however tall, as 100 x 3000 shows. No side goes
    // below 1, which also covers negative and NaN sizes.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {260, 146}}, {{0, 0, 200, 400}, {200, 400}},
        {{0, 0, 2560, 1440}, {260, 146}}, {{0, 0, 0.5, 0.5}, {1, 1}},
        {{0, 0, 100, 3000}, {100, 3000}}, {{0, 0, -5, std::nan("")}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thumbnailPixelSize(c.frame), c.size) << c.frame.width << "x" << c.frame.height;
}

}  // namespace
}  // namespace vexelo
