#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>

#include "OnboardingTestSupport.h"
#include "Vexelo/App/Onboarding/Views/OnboardingScreen.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace onboardingwindowtests {

using test::OnboardingFixture;

bool pump(const std::function<bool()>& done) {
    return test::pumpEventsUntil(done, std::chrono::seconds(5));
}

// The onboarding as the recording window shows it: prepared once per appearance, and shown
// again from "Setup & Permissions" on the step it was left on.
TEST(OnboardingInTheWindow, EachAppearanceIsPreparedOnceAndSetupAndPermissionsReopensIt) {
    OnboardingFixture fixture;
    RecordingWindow window(fixture.environment());
    window.show();
    ASSERT_TRUE(pump([&] { return window.isVisible(); }));
    EXPECT_EQ(window.screens()->currentWidget()->objectName(), "onboarding-screen");
    // A theme change builds the screens again: that is not a new appearance.
    QEvent themeChanged(kelvarThemeChangeEventType());
    QCoreApplication::sendEvent(&window, &themeChanged);
    OnboardingScreen* onboarding = window.onboardingScreen();
    onboarding->getStartedButton()->click();
    onboarding->requiredContinueButton()->click();
    onboarding->optionalContinueButton()->click();
    ASSERT_EQ(window.state().startStep(), ContentStartStep::chooser);
    EXPECT_EQ(fixture.toursStarted, 1);

    fixture.bus.post(VexelRequestName::showOnboarding);
    ASSERT_TRUE(pump([&] { return window.state().startStep() == ContentStartStep::onboarding; }));
    EXPECT_EQ(window.screens()->currentWidget()->objectName(), "onboarding-screen");
    EXPECT_EQ(window.onboardingScreen()->steps()->currentWidget()->objectName(),
              "onboarding-optional")
        << "the step held since it was left";
    EXPECT_EQ(
        fixture.onboardingEvents(),
        (std::vector<std::string>{"welcome", "required", "optional", "completed", "optional"}));
    window.onboardingScreen()->skipButton()->click();
    EXPECT_EQ(window.state().startStep(), ContentStartStep::chooser);
}

}  // namespace onboardingwindowtests
}  // namespace vexelo
