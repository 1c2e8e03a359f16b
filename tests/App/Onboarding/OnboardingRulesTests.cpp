/*
 * Checks the plain functions that turn permission states, steps and found browsers into what
 * onboarding says: chips, tags, button titles, the restart notice and browser cards. They take
 * values and return values, so the tests need neither a window nor an event loop, and most cases
 * sit in tables. The browser test changes one manager as it goes, so its later checks rest on what
 * earlier lines have set.
 */
#include <gtest/gtest.h>

#include "OnboardingTestSupport.h"
#include "Vexelo/App/Onboarding/OnboardingRules.h"

namespace vexelo {
namespace onboardingrulestests {

TEST(OnboardingChips, EachPermissionStateHasItsChipAndTag) {
    // The two flags are opposites throughout the table: granted has the active chip and no tag,
    // and the other three states have the tag and a quiet chip.
    struct Row {
        PermissionState state;
        const char* chip;
        bool prominent;
        bool tag;
    };
    const Row rows[] = {
        {PermissionState::granted, "Enabled", true, false},
        {PermissionState::notDetermined, "Not Set", false, true},
        {PermissionState::denied, "Not Available", false, true},
        {PermissionState::optionalNotGranted, "Optional", false, true},
    };
    for (const Row& row : rows) {
        const SettingsChip chip = onboardingPermissionChip(row.state);
        EXPECT_EQ(chip.text, row.chip);
        EXPECT_EQ(chip.active, row.prominent) << row.chip;
        EXPECT_EQ(showsOnboardingRequirementTag(row.state), row.tag) << row.chip;
    }
    EXPECT_EQ(onboardingRequirementTone("Required"), OnboardingRequirementTone::destructive);
    EXPECT_EQ(onboardingRequirementTone("required"), OnboardingRequirementTone::neutral)
        << "only the exact text is drawn in red";
    EXPECT_EQ(onboardingRequirementTone("Optional"), OnboardingRequirementTone::neutral);
}

TEST(OnboardingChips, TheStepIndicatorNamesTheStepOfThree) {
    // The index counts from zero and the label from one: welcome has index 0 and reads "Step 1 of
    // 3".
    EXPECT_EQ(onboardingStepIndicatorLabel(onboardingStepIndex(OnboardingStep::welcome)),
              "Step 1 of 3");
    EXPECT_EQ(onboardingStepIndicatorLabel(onboardingStepIndex(OnboardingStep::required)),
              "Step 2 of 3");
    EXPECT_EQ(onboardingStepIndicatorLabel(onboardingStepIndex(OnboardingStep::optional)),
              "Step 3 of 3");
}

TEST(OnboardingCards, ButtonsOfferOnlyWhatCanBeAskedHere) {
    using P = OnboardingPermission;
    using S = PermissionState;
    // An empty optional means that the card has no button at all; it would not compare equal to an
    // empty title.
    struct Row {
        const char* name;
        P permission;
        S state;
        std::optional<std::string> button;
    };
    // Permission and state decide together. In these rows "Enable" goes with notDetermined:
    // granted needs no request, a refused camera cannot be asked for again, and accessibility has
    // no button even while it is not granted.
    const Row rows[] = {
        {"microphone never asked", P::microphone, S::notDetermined, "Enable"},
        {"microphone granted", P::microphone, S::granted, std::nullopt},
        {"camera refused: no settings pane to open", P::camera, S::denied, std::nullopt},
        {"input monitoring never asked", P::inputMonitoring, S::notDetermined, "Enable"},
        {"accessibility is only checked", P::accessibility, S::optionalNotGranted, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(onboardingPermissionButtonTitle(row.permission, row.state), row.button)
            << row.name;
    EXPECT_EQ(screenRecordingButtonTitle(S::notDetermined), "Enable");
    EXPECT_EQ(screenRecordingButtonTitle(S::granted), std::nullopt);
    EXPECT_EQ(onboardingRequiredContinueTitle(S::granted), "Continue");
    // The title changes along with the enabled flag, so a button that cannot be pressed says what
    // it is waiting for.
    EXPECT_EQ(onboardingRequiredContinueTitle(S::notDetermined),
              "Enable Screen Recording to Continue");
    EXPECT_FALSE(onboardingRequiredContinueEnabled(S::denied));
    // The notice needs both facts, a request made and access still missing. The first call here
    // lacks the request, the second has both, and the third lacks the missing access.
    EXPECT_FALSE(showsScreenRecordingRestartNotice(false, S::notDetermined))
        << "not asked yet: no notice";
    EXPECT_TRUE(showsScreenRecordingRestartNotice(true, S::notDetermined));
    EXPECT_FALSE(showsScreenRecordingRestartNotice(true, S::granted));

    const auto& rowsInOrder = onboardingPermissionRows();
    // The titles are C strings, so they are compared by content; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(rowsInOrder[0].title, "Microphone");
    EXPECT_STREQ(rowsInOrder[3].title, "Accessibility");
    for (const auto& row : rowsInOrder)
        EXPECT_EQ(std::string(row.description).find("macOS"), std::string::npos) << row.title;
}

TEST(OnboardingCards, BrowserChipsFollowTheLatestEventAndWhatWasFound) {
    test::ListedBrowserExtensions manager;
    manager.appURLs[BrowserTelemetryBrowser::chrome] = "/usr/bin/chromium";
    // A fixed present makes the ages exact: 1000 - 996 = 4 s still counts as connected and 1000 -
    // 995 = 5 s does not, so an age of five seconds is already too old.
    const Date now = Date{1000};
    BrowserTelemetryInputs telemetry;
    // Held constant over the rows, so that the age of the latest event is what changes the first
    // chip.
    telemetry.listenerReady = true;
    struct Row {
        const char* name;
        std::optional<Date> latest;
        SettingsChip telemetry;
    };
    const Row rows[] = {
        {"no event yet", std::nullopt, {"Waiting", false}},
        {"an event 4 s ago", Date{996}, {"Connected", true}},
        {"an event 5 s ago", Date{995}, {"Waiting", false}},
    };
    for (const Row& row : rows) {
        telemetry.latestEventAt = row.latest;
        const auto chips =
            onboardingBrowserChips(BrowserTelemetryBrowser::chrome, manager, telemetry, now);
        // Asserted rather than expected, because the lines below index both chips. Their order is
        // fixed: telemetry first, the found browser second.
        ASSERT_EQ(chips.size(), 2u) << row.name;
        EXPECT_EQ(chips[0], row.telemetry) << row.name;
        // Named as the status line names it: the program found is Chromium.
        EXPECT_EQ(chips[1], (SettingsChip{"Chromium Found", true})) << row.name;
    }
    EXPECT_EQ(
        onboardingBrowserChips(BrowserTelemetryBrowser::safari, manager, telemetry, now).size(), 1u)
        << "no found chip for a browser that was not found";
    EXPECT_EQ(onboardingBrowserCardTitle(BrowserTelemetryBrowser::chrome, manager),
              "Chromium Browser");
    // The same enum value gets another name, because the name follows the program at the path:
    // chromium gives Chromium and google-chrome gives Chrome.
    manager.appURLs[BrowserTelemetryBrowser::chrome] = "/usr/bin/google-chrome";
    EXPECT_EQ(onboardingBrowserCardTitle(BrowserTelemetryBrowser::chrome, manager),
              "Chrome Browser");
    EXPECT_EQ(
        onboardingBrowserChips(BrowserTelemetryBrowser::chrome, manager, telemetry, now)[1].text,
        "Chrome Found");

    EXPECT_FALSE(onboardingBrowserMessageLine(manager));
    manager.lastStatusMessage = "Browser status refreshed for Chrome.";
    EXPECT_EQ(onboardingBrowserMessageLine(manager),
              (OnboardingMessageLine{"Browser status refreshed for Chrome.", false}));
    // The status message is still set at this point, so the result shows which of the two is
    // chosen. The flag in the line marks it as an error.
    manager.lastErrorMessage = "Could not open the web store.";
    EXPECT_EQ(onboardingBrowserMessageLine(manager),
              (OnboardingMessageLine{"Could not open the web store.", true}))
        << "the error line wins";
}

}  // namespace onboardingrulestests
}  // namespace vexelo
