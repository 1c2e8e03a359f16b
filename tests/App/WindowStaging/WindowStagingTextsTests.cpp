// The texts around staging: the agent listing's and configuration's notes, a window row's resize
// status, and the window size menu's titles and sizes on screens of several shapes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/WindowStaging/Views/WindowSizeMenuButton.h"
#include "Vexelo/App/WindowStaging/WindowStagingTexts.h"

namespace vexelo {
namespace window_staging_texts_tests {

// Checks the wording and numbers staging shows, by comparing the text functions' results with
// literal strings. The resize texts are fed outcomes built by a small helper, so no real window is
// resized. The menu tests build screens from plain sizes, ask for the title of each preset in
// turn, and work through scaling, rounding and the choice of screen. The last test drives the real
// button, whose title and signal rest on the same presets in the same order.
TEST(AgentListingTexts, NotesFollowThePermissionAndTheConfiguration) {
    EXPECT_EQ(agentListingWarnings(true),
              std::vector<std::string>{"Window IDs are ephemeral; list sources again before "
                                       "selecting a window in a later session."});
    // Without the permission this note replaces the one on window IDs rather than joining it.
    EXPECT_EQ(agentListingWarnings(false),
              std::vector<std::string>{"Screen Recording permission is required before Vexelo "
                                       "can list capture sources."});
    // The default row comes first even when no device is listed, so a listed device starts at
    // index 1.
    const auto rows = agentDeviceRows("Default Camera", {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "default");
    EXPECT_EQ(agentDeviceRows("Default Microphone", {{"usb", "USB"}})[1].id, "usb");

    // The notes keep a fixed order of source, microphone, camera, which the indexes below rely on.
    const auto all = agentConfigurationWarnings(SourceSelectionMode::window, true, true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0],
              "The selected window ID is ephemeral and is valid only while that window remains "
              "open.");
    // What the desktop here needs, not another platform's permission prompts.
    EXPECT_EQ(all[1], "Recording needs a microphone that PulseAudio offers when it starts.");
    EXPECT_EQ(all[2], "Recording needs a readable camera device (/dev/video*) when it starts.");
    EXPECT_TRUE(agentConfigurationWarnings(SourceSelectionMode::area, false, false).empty());
}

// The last two numbers are the size the app applied, kept apart from the requested size so that a
// test can make them differ.
WindowResizeOutcome outcome(WindowResizePreset preset, WindowResizeSize requested, double width,
                            double height) {
    return {preset, requested, std::nullopt, {10, 10, width, height}};
}

TEST(WindowResizeRowTexts, SayWhatTheResizeReached) {
    using P = WindowResizePreset;
    // The text follows the applied size. 1138 x 640 is 16:9 but not the full 1280 x 720, so it is
    // described by its shape, while the last row asks for 720 x 1280 and still reports the applied
    // 1137.6 x 640.5, rounded to 1138 x 641.
    const std::pair<WindowResizeOutcome, const char*> successes[] = {
        {outcome(P::hd720p, {1280, 720}, 1280, 720), "Resized to 1280 \u00D7 720."},
        {outcome(P::hd720p, {1138, 640}, 1138, 640), "Resized to 16:9 for 720p export."},
        {outcome(P::fullHD1080p, {1440, 810}, 1440, 810), "Resized to 16:9 for 1080p export."},
        {outcome(P::maxPortrait9x16, {492, 875}, 492, 875), "Resized to 9:16 to fit this screen."},
        {outcome(P::maxPortrait9x16, {721, 1279}, 721, 1279), "Resized to 721 \u00D7 1279."},
        {outcome(P::square1080p, {1080, 1080}, 1080, 1080), "Resized to 1080 \u00D7 1080."},
        {outcome(P::portrait720p, {720, 1280}, 1137.6, 640.5), "Resized to 1138 \u00D7 641."},
    };
    for (const auto& [result, text] : successes)
        EXPECT_EQ(windowResizeSuccessMessage(result), text);
    EXPECT_EQ(windowResizeWarningMessage(outcome(P::hd720p, {1280, 720}, 1200, 700)),
              "Requested 1280 \u00D7 720, app applied 1200 \u00D7 700.");
    EXPECT_EQ(windowResizeWorkingMessage(P::maxPortrait9x16), "Resizing to Max 9:16\u2026");
    // One unit off in each direction still counts as reached; three units in width do not.
    EXPECT_TRUE(outcome(P::hd720p, {1280, 720}, 1281, 719).matchesRequest());
    EXPECT_FALSE(outcome(P::hd720p, {1280, 720}, 1283, 720).matchesRequest());
}

TEST(WindowResizeRowTexts, ErrorsCarryTheirDebugLineAndTheAccessibilityButton) {
    const WindowResizeRowText access = windowResizeErrorText(WindowResizeError(
        WindowResizeError::AccessibilityPermissionRequired{false, "stage=trust"}));
    EXPECT_TRUE(access.showsAccessibilitySettingsButton);
    EXPECT_NE(access.message.find("\nDebug: stage=trust"), std::string::npos) << access.message;
    const WindowResizeRowText plain =
        windowResizeErrorText(WindowResizeError(WindowResizeError::NotWindowSource{}));
    EXPECT_FALSE(plain.showsAccessibilitySettingsButton);
    EXPECT_EQ(plain.message.find("Debug"), std::string::npos) << plain.message;
}

// The first rectangle is the whole screen and the second its usable part. Making the whole larger
// exposes any sizing by the wrong one: 1440 x 875 must give 1440 x 810 for 1080p, where the whole
// 1640 x 975 would allow 1640 wide.
std::vector<StagingScreen> screenOf(double width, double height) {
    return {{1, {0, 0, width + 200, height + 100}, {0, 0, width, height}}};
}

std::vector<std::string> itemTitles(const std::vector<StagingScreen>& screens,
                                    CaptureSourceRect frame = {10, 10, 300, 200}) {
    std::vector<std::string> titles;
    for (const WindowResizePreset preset : windowResizePresets)
        titles.push_back(windowSizeMenuItemTitle(preset, frame, screens));
    return titles;
}

TEST(WindowSizeMenu, ItemsShowThePresetsSizeOnTheWindowsScreen) {
    // A preset too large for the screen shrinks by one factor for both sides. The portrait 720 x
    // 1280 is limited by height: 875 / 1280 of 720 is about 492.2, shown as 492.
    EXPECT_EQ(itemTitles(screenOf(1440, 875)),
              (std::vector<std::string>{"720p (1280 x 720)", "1080p (1440 x 810)",
                                        "Portrait 720 (492 x 875)", "Max 9:16 (492 x 875)",
                                        "Square 1080 (875 x 875)"}));
    const auto wide = itemTitles(screenOf(1512, 944));
    EXPECT_EQ(wide[0], "720p (1280 x 720)");
    // 1512 / 1920 of 1080 is 850.5, shown as 850 and not 851.
    EXPECT_EQ(wide[1], "1080p (1512 x 850)");
    EXPECT_EQ(wide[3], "Max 9:16 (531 x 944)");
    EXPECT_EQ(itemTitles(screenOf(3000, 700))[0], "720p (1244 x 700)");
    // With no screen to fit, the preset keeps its full size.
    EXPECT_EQ(itemTitles({})[3], "Max 9:16 (720 x 1280)") << "no screen at all";

    // A window on the second screen is sized by that screen.
    std::vector<StagingScreen> two = screenOf(2560, 1400);
    // Starts at 2760, where the first screen's whole width of 2560 + 200 ends, so the two do not
    // overlap.
    two.push_back({2, {2760, 0, 1440, 900}, {2760, 0, 1440, 875}});
    EXPECT_EQ(itemTitles(two, {3000, 100, 400, 300})[1], "1080p (1440 x 810)");
    EXPECT_EQ(itemTitles(two, {100, 100, 400, 300})[1], "1080p (1920 x 1080)");
}

// Sizes are compared with the presets as scaled to the screen, and the first match wins. On 1200 x
// 700 both 720p and 1080p shrink to 1200 x 675, so the title is 720p. A size that matches none is
// shown with its fractions dropped, 1500.7 as 1500, unlike the rounded row messages.
TEST(WindowSizeMenu, TitleNamesTheFirstPresetTheWindowHas) {
    const struct {
        std::vector<StagingScreen> screens;
        WindowResizeSize size;
        const char* title;
    } cases[] = {
        {screenOf(2560, 1400), {1279, 721}, "720p"},
        {screenOf(2560, 1400), {1283, 720}, "Current: 1283 x 720"},
        {screenOf(1200, 700), {1200, 675}, "720p"},
        {screenOf(1600, 1280), {720, 1280}, "Portrait 720"},
        {screenOf(2560, 1400), {1280.9, 719.6}, "720p"},
        {screenOf(2560, 1400), {1500.7, 600.2}, "Current: 1500 x 600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowSizeMenuTitle({10, 10, c.size.width, c.size.height}, c.size, c.screens),
                  c.title);
    // The selected window's measured size decides, not its listed frame.
    EXPECT_EQ(windowSizeMenuTitle({10, 10, 1282, 748}, {1280, 720}, screenOf(2560, 1400)), "720p");
}

TEST(WindowSizeMenu, TheButtonReportsTheChosenPresetAndShowsItsTitle) {
    // Qt needs its application object before any widget is constructed, so this comes before the
    // button.
    test::recordingWindowApplication();
    WindowSizeMenuButton button;
    button.setWindow({10, 10, 1920, 1080}, {1920, 1080}, screenOf(2560, 1400));
    EXPECT_EQ(button.text(), "1080p");
    EXPECT_FALSE(button.accessibleName().isEmpty());
    // Stops the test here if the count is wrong, since index 3 is read below.
    ASSERT_EQ(button.menu()->actions().size(), 5);
    std::vector<WindowResizePreset> chosen;
    QObject::connect(&button, &WindowSizeMenuButton::presetChosen,
                     [&](WindowResizePreset preset) { chosen.push_back(preset); });
    // The fourth entry, which has the same 9:16 shape as the third, so a menu out of step with the
    // preset order would report the wrong one.
    button.menu()->actions()[3]->trigger();
    EXPECT_EQ(chosen, std::vector<WindowResizePreset>{WindowResizePreset::maxPortrait9x16});
    button.setEnabled(false);
    EXPECT_EQ(button.text(), "1080p") << "a disabled menu keeps its title";
}

}  // namespace window_staging_texts_tests
}  // namespace vexelo
