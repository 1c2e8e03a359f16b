/*
 * Runs OnboardingFlow on a RecordingWindowState whose platform, browsers, settings and tours come
 * from a fixture, and checks what the flow stores, reports and asks for. A test seeds the fixture
 * first, builds the state from its environment, puts the flow on top and then usually calls
 * prepare(), the flow's entry when the step appears. The current step lives in the state and,
 * while onboarding lasts, in the settings; complete() removes the stored copy and moves the state
 * on to the chooser. Answers that arrive later are waited for with pump().
 */
#include <gtest/gtest.h>

#include "OnboardingTestSupport.h"
#include "Vexelo/App/Onboarding/OnboardingFlow.h"

namespace vexelo {
namespace onboardingflowtests {

using test::OnboardingFixture;
using Events = std::vector<std::string>;

// The result tells whether done() came true within five seconds. Callers assert on it, so an
// answer that does not arrive fails the test instead of hanging it.
bool pump(const std::function<bool()>& done) {
    return test::pumpEventsUntil(done, std::chrono::seconds(5));
}

TEST(OnboardingFlow, AFirstAppearanceReportsTheWelcomeOnce) {
    OnboardingFixture fixture;
    RecordingWindowState state(fixture.environment());
    OnboardingFlow flow(state);
    ASSERT_EQ(state.startStep(), ContentStartStep::onboarding);
    flow.prepare();
    EXPECT_EQ(state.onboardingStep(), OnboardingStep::welcome);
    EXPECT_EQ(fixture.onboardingEvents(), Events{"welcome"});
    // Two counters keep the silent look made on appearing apart from the refresh a person asks
    // for; the browser card test reaches the second one through refreshBrowsers().
    EXPECT_EQ(fixture.browsers->quietLooks, 1) << "the browsers are found again when shown";
    EXPECT_EQ(fixture.browsers->refreshes, 0) << "showing the step is no refresh asked for";
    EXPECT_TRUE(pump([&] { return fixture.browserBridge->listenerReady(); }))
        << "the browser bridge is started when shown";
}

TEST(OnboardingFlow, EachStepChangeIsStoredAndReported) {
    OnboardingFixture fixture;
    RecordingWindowState state(fixture.environment());
    OnboardingFlow flow(state);
    flow.prepare();
    flow.setStep(OnboardingStep::required);
    EXPECT_EQ(fixture.settings->value("Vexel.onboardingStep").toString(), "required");
    // Repeats the current step between two real changes: a report for it would put a second
    // "required" into the list compared below.
    flow.setStep(OnboardingStep::required);
    flow.setStep(OnboardingStep::optional);
    EXPECT_EQ(fixture.settings->value("Vexel.onboardingStep").toString(), "optional");
    EXPECT_EQ(fixture.onboardingEvents(), (Events{"welcome", "required", "optional"}))
        << "setting the step it already shows reports nothing";
}

TEST(OnboardingFlow, TheScreenRecordingStepIsPassedWhenTheScreenCanAlreadyBeRecorded) {
    // One start on the stored required step: whether the screen can be recorded, the step expected
    // after prepare(), and the reports in their order.
    struct Row {
        const char* name;
        bool screen;
        OnboardingStep after;
        Events events;
    };
    const Row rows[] = {
        // One report from the change, one from the appearance.
        {"granted meanwhile", true, OnboardingStep::optional, {"optional", "optional"}},
        {"still not granted", false, OnboardingStep::required, {"required"}},
    };
    for (const Row& row : rows) {
        OnboardingFixture fixture;
        // The state takes its step from this value when it is built, so the settings must be
        // seeded first.
        fixture.settings->setValue("Vexel.onboardingStep", "required");
        fixture.platform->screen = row.screen;
        RecordingWindowState state(fixture.environment());
        ASSERT_EQ(state.onboardingStep(), OnboardingStep::required) << row.name;
        OnboardingFlow flow(state);
        // The step is passed before the appearance is reported. In the other order the granted row
        // would begin with "required" instead of holding "optional" twice.
        flow.prepare();
        EXPECT_EQ(state.onboardingStep(), row.after) << row.name;
        EXPECT_EQ(fixture.settings->value("Vexel.onboardingStep").toString().toStdString(),
                  std::string(rawValue(row.after)))
            << row.name;
        EXPECT_EQ(fixture.onboardingEvents(), row.events) << row.name;
    }
}

TEST(OnboardingFlow, SkippingAndContinuingEndItAlikeAndStartTheTourUnlessItWasDone) {
    for (const bool tutorialDone : {false, true}) {
        // Made anew for each pass, as settings, events and the tour count would otherwise carry
        // over from the first.
        OnboardingFixture fixture;
        fixture.settings->setValue("Vexel.hasCompletedProductTutorial", tutorialDone);
        RecordingWindowState state(fixture.environment());
        OnboardingFlow flow(state);
        flow.setStep(OnboardingStep::required);
        flow.setStep(OnboardingStep::optional);
        flow.complete();
        EXPECT_TRUE(fixture.settings->value("Vexel.hasCompletedOnboarding").toBool());
        EXPECT_FALSE(fixture.settings->contains("Vexel.onboardingStep"))
            << "the stored step is forgotten";
        EXPECT_EQ(state.startStep(), ContentStartStep::chooser);
        // The step in memory stays at optional although its stored copy is gone: it is the start
        // step that takes the window off onboarding.
        EXPECT_EQ(state.onboardingStep(), OnboardingStep::optional);
        // There is no "welcome" in the list because prepare() was not called: it holds the two
        // step changes and the ending.
        EXPECT_EQ(fixture.onboardingEvents(), (Events{"required", "optional", "completed"}));
        EXPECT_EQ(fixture.toursStarted, tutorialDone ? 0 : 1) << tutorialDone;
        // The next launch starts on the chooser.
        RecordingWindowState next(fixture.environment());
        EXPECT_EQ(next.startStep(), ContentStartStep::chooser);
    }
}

TEST(OnboardingFlow, UnderUITestingTheFlowIsTheSameButNothingIsReported) {
    OnboardingFixture fixture;
    RecordingWindowState state(fixture.environment());
    // The -uiTesting argument silences the events alone: the steps, the settings and the tour go
    // on as without it.
    OnboardingFlow flow(state, {{}, {QStringLiteral("Vexelo"), QStringLiteral("-uiTesting")}});
    flow.prepare();
    flow.setStep(OnboardingStep::required);
    flow.setStep(OnboardingStep::optional);
    flow.complete();
    EXPECT_EQ(state.startStep(), ContentStartStep::chooser);
    EXPECT_TRUE(fixture.settings->value("Vexel.hasCompletedOnboarding").toBool());
    EXPECT_EQ(fixture.toursStarted, 1);
    EXPECT_TRUE(fixture.onboardingEvents().empty());
}

TEST(OnboardingFlow, TheScreenRecordingRequestAsksThenWatchesForTheGrant) {
    OnboardingFixture fixture;
    fixture.platform->screen = false;
    RecordingWindowEnvironment environment = fixture.environment();
    // The follow-up refreshes wait on this scheduler, run by hand.
    std::vector<std::pair<int, std::function<void()>>> later;
    // The state keeps this callback, which refers to the local list, so the list is declared
    // before the state and outlives it.
    environment.schedule = [&](int milliseconds, std::function<void()> work) {
        later.emplace_back(milliseconds, std::move(work));
    };
    // The environment is moved away here, so the scheduler has to be in place before this line.
    RecordingWindowState state(std::move(environment));
    OnboardingFlow flow(state);
    flow.prepare();
    flow.setStep(OnboardingStep::required);
    EXPECT_FALSE(
        onboardingRequiredContinueEnabled(state.permissionsCoordinator().screenRecording()));
    flow.enableScreenRecording();
    EXPECT_EQ(fixture.platform->screenRequests, 1);
    EXPECT_TRUE(state.didRequestScreenRecording());
    EXPECT_TRUE(showsScreenRecordingRestartNotice(state.didRequestScreenRecording(),
                                                  state.permissionsCoordinator().screenRecording()))
        << "asked, still not granted: the restart notice shows at once";
    // The display becomes reachable: one of the follow-up refreshes sees it, without a relaunch.
    ASSERT_TRUE(pump([&] { return !later.empty(); }));
    // The delay is checked but not waited for, since the work is run by hand below.
    EXPECT_EQ(later.front().first, 250);
    fixture.platform->screen = true;
    // Taken out of the list before it runs: the work may schedule more, and growing the vector
    // could move the very function being executed.
    auto work = std::move(later.front().second);
    later.erase(later.begin());
    work();
    ASSERT_TRUE(pump([&] {
        return state.permissionsCoordinator().screenRecording() == PermissionState::granted;
    }));
    // Fixed arguments test the rule by itself: having asked no longer matters once the permission
    // is granted.
    EXPECT_FALSE(showsScreenRecordingRestartNotice(true, PermissionState::granted));
    EXPECT_EQ(state.onboardingStep(), OnboardingStep::required)
        << "the step does not advance itself";
}

TEST(OnboardingFlow, OptionalRequestsAskOnlyWhatCanStillBeAsked) {
    OnboardingFixture fixture;
    RecordingWindowState state(fixture.environment());
    OnboardingFlow flow(state);
    flow.prepare();
    const PermissionsCoordinator& permissions = state.permissionsCoordinator();
    ASSERT_EQ(permissions.microphone(), PermissionState::notDetermined);
    flow.requestPermission(OnboardingPermission::microphone);
    // The answer comes through the event loop. The second request must wait for it, as it is the
    // granted state that keeps the platform from being asked again.
    ASSERT_TRUE(pump([&] { return permissions.microphone() == PermissionState::granted; }));
    EXPECT_EQ(fixture.platform->microphoneRequests, 1);
    flow.requestPermission(OnboardingPermission::microphone);
    EXPECT_EQ(fixture.platform->microphoneRequests, 1) << "granted: no button, nothing asked";
    // The camera is refused: only the system could change that, so nothing is asked.
    ASSERT_EQ(permissions.camera(), PermissionState::denied);
    flow.requestPermission(OnboardingPermission::camera);
    EXPECT_EQ(permissions.camera(), PermissionState::denied);
}

TEST(OnboardingFlow, TheBrowserCardsActOnlyWhereSomethingCanBeOffered) {
    OnboardingFixture fixture;
    fixture.browsers->appURLs[BrowserTelemetryBrowser::chrome] = "/usr/bin/chromium";
    fixture.browsers->appURLs[BrowserTelemetryBrowser::safari] = "/usr/bin/safari";
    // Both browsers count as found, but just Safari is given something to offer; Chrome gets no
    // availability here.
    fixture.browsers->availability[BrowserTelemetryBrowser::safari] = {
        BrowserInstallAvailability::Kind::safariSettings, {}};
    RecordingWindowState state(fixture.environment());
    OnboardingFlow flow(state);
    flow.performBrowserInstallAction(BrowserTelemetryBrowser::chrome);
    flow.performBrowserInstallAction(BrowserTelemetryBrowser::safari);
    // Chrome's action leaves no trace in the list, so being found is not enough for an install to
    // go ahead.
    EXPECT_EQ(fixture.browsers->installs,
              std::vector<BrowserTelemetryBrowser>{BrowserTelemetryBrowser::safari});
    flow.prepare();
    // Waits out the first start, so that the refresh below meets a bridge that is already
    // listening.
    ASSERT_TRUE(pump([&] { return fixture.browserBridge->listenerReady(); }));
    flow.refreshBrowsers();
    // Still the one look from prepare(): refreshBrowsers() goes to the other counter.
    EXPECT_EQ(fixture.browsers->quietLooks, 1);
    EXPECT_EQ(fixture.browsers->refreshes, 1) << "Refresh is the refresh asked for";
    EXPECT_TRUE(pump([&] { return fixture.browserBridge->listenerReady(); }))
        << "Refresh restarts the bridge even when it listens";
}

}  // namespace onboardingflowtests
}  // namespace vexelo
