/*
 * Checks the state object behind the recording window and the free functions around it: the step
 * it opens on, the requests it answers, its sizes, the projects it opens and its recent projects.
 * A window test first prepares a fixture's settings, permissions and pending intent, then builds a
 * RecordingWindowState from fixture.environment(). Requests then come in through fixture.bus,
 * fixture.menuBarState or direct calls, and many answers arrive on the Qt event loop, so the tests
 * pump it before they look. The recent project tests need no window state: they share a second
 * fixture whose packages are real folders in a scratch directory. The last of them read and write
 * a desktop bookmark file there and compare what it holds before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <fstream>
#include <thread>

#include "Devices/DevicesTestSupport.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/Agent/Requests/RecentPackages.h"
#include "Vexelo/App/RecordingWindow/DesktopRecentlyUsed.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo {
namespace recordingwindowstatetests {

using test::RecordingWindowFixture;

// Runs the event loop until the condition holds, for at most five seconds. Callers assert on the
// result, so an answer that never comes fails at its own line instead of hanging the run.
bool pump(const std::function<bool()>& done) {
    return test::pumpEventsUntil(done, std::chrono::seconds(5));
}

// Three inputs compete for the first step. A pending intent for a start or for the settings wins,
// even before onboarding is completed; otherwise the completed flag decides between chooser and
// onboarding. A pending showOnboarding on a completed install still gives the chooser here,
// because the constructor does not act on it; the next test shows when it takes effect.
TEST(RecordingWindowFirstStep, FollowsOnboardingTheStoredPageAndThePendingIntent) {
    struct Row {
        const char* name;
        // An empty optional leaves the key unwritten, which is a different case from a stored
        // false: the fresh install row has no keys at all.
        std::optional<bool> completed;
        std::optional<QString> storedStep;
        std::optional<RecordingWindowLaunchIntent> pending;
        ContentStartStep step;
        OnboardingStep page;
    };
    using I = RecordingWindowLaunchIntent;
    // The stored page counts only while onboarding is unfinished: "optional" with completed set to
    // true still expects the welcome page. Text that names no page, such as "finished", falls back
    // to welcome as well.
    const Row rows[] = {
        {"fresh install", std::nullopt, std::nullopt, std::nullopt, ContentStartStep::onboarding,
         OnboardingStep::welcome},
        {"resumes the second page", false, "required", std::nullopt, ContentStartStep::onboarding,
         OnboardingStep::required},
        {"unknown page text", false, "finished", std::nullopt, ContentStartStep::onboarding,
         OnboardingStep::welcome},
        {"capitalised page text", false, "Welcome", std::nullopt, ContentStartStep::onboarding,
         OnboardingStep::welcome},
        {"completed", true, "optional", std::nullopt, ContentStartStep::chooser,
         OnboardingStep::welcome},
        {"completed with a start pending", true, std::nullopt, I::startRecording,
         ContentStartStep::recordingSetup, OnboardingStep::welcome},
        {"settings pending before onboarding", false, std::nullopt, I::showRecordingSettings,
         ContentStartStep::recordingSetup, OnboardingStep::welcome},
        {"onboarding pending on a completed install", true, std::nullopt, I::showOnboarding,
         ContentStartStep::chooser, OnboardingStep::welcome},
    };
    for (const auto& row : rows) {
        // A fixture for each row keeps the keys one row writes out of the next one, where they
        // would turn a missing value into a stored one.
        RecordingWindowFixture fixture;
        if (row.completed)
            fixture.settings->setValue("Vexel.hasCompletedOnboarding", *row.completed);
        if (row.storedStep) fixture.settings->setValue("Vexel.onboardingStep", *row.storedStep);
        // Has to be set before the state is built, since the constructor is what reads it.
        fixture.launch.pending = row.pending;
        RecordingWindowState state(fixture.environment());
        EXPECT_EQ(state.startStep(), row.step) << row.name;
        EXPECT_EQ(state.onboardingStep(), row.page) << row.name;
        // Creation must leave the intent in place: the request that follows it clears it once it
        // is handled, as the request tests below check.
        EXPECT_EQ(fixture.launch.pending, row.pending) << row.name << ": only read at creation";
        EXPECT_FALSE(state.recordingCountdownEnabled()) << row.name;
        EXPECT_FALSE(state.ideAutomationEnabled()) << row.name;
    }
}

// Completed onboarding makes the constructor choose the chooser, so the onboarding step seen at
// the end can only come from runInitialSetup, which also uses up the intent.
TEST(RecordingWindowFirstStep, APendingOnboardingIntentShowsOnboardingAfterTheFirstRefresh) {
    RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    fixture.launch.pending = RecordingWindowLaunchIntent::showOnboarding;
    RecordingWindowState state(fixture.environment());
    bool done = false;
    state.runInitialSetup([&] { done = true; });
    ASSERT_TRUE(pump([&] { return done; }));
    EXPECT_EQ(state.startStep(), ContentStartStep::onboarding);
    EXPECT_FALSE(fixture.launch.pending);
}

// A launch leaves an intent for a window that does not exist yet and also posts the request. The
// window must treat the two as one, or the settings would be opened a second time from the
// leftover intent.
TEST(RecordingWindowRequests, ShowSettingsEntersSetupWithTheFirstDisplay) {
    RecordingWindowFixture fixture;
    fixture.launch.pending = RecordingWindowLaunchIntent::showRecordingSettings;
    RecordingWindowState state(fixture.environment());
    fixture.bus.post(VexelRequestName::showRecordingSettings);
    // Looked at before any pumping, so the intent has to be cleared inside post itself, while the
    // choice of a display may come later.
    EXPECT_FALSE(fixture.launch.pending) << "the window that handles it clears its intent";
    ASSERT_TRUE(pump([&] { return state.selectedSource().has_value(); }));
    EXPECT_EQ(state.startStep(), ContentStartStep::recordingSetup);
    EXPECT_EQ(state.selectedSource()->id, CaptureSourceType::display(1));
    EXPECT_EQ(state.selectedSourceMode(), SourceSelectionMode::display);
    // The menu bar learns from the window that a source is selected; the test never sets this on
    // menuBarState itself.
    EXPECT_TRUE(fixture.menuBarState.canStartRecording());
}

// The fixture is built with false, so there is no display to fall back on. The start must then end
// in a message on the setup step, with the engine left idle.
TEST(RecordingWindowRequests, AStartWithoutADisplaySaysToSelectASource) {
    RecordingWindowFixture fixture(false);
    fixture.launch.pending = RecordingWindowLaunchIntent::startRecording;
    RecordingWindowState state(fixture.environment());
    fixture.bus.postStartRecording(false);
    EXPECT_FALSE(fixture.launch.pending);
    ASSERT_TRUE(pump([&] { return state.errorMessage().has_value(); }));
    EXPECT_EQ(*state.errorMessage(), selectSourceBeforeStartingMessage);
    EXPECT_EQ(state.startStep(), ContentStartStep::recordingSetup);
    EXPECT_FALSE(state.captureEngine().isRecording());
}

// Differs from the test above in that the listing itself fails for want of screen access. In that
// case the start is dropped without the message about selecting a source.
TEST(RecordingWindowRequests, AStartWithoutScreenAccessStartsNothingAndSaysNothing) {
    RecordingWindowFixture fixture;
    fixture.sources->content.reset();
    fixture.permissions->screen = false;
    RecordingWindowState state(fixture.environment());
    bool refreshed = false;
    fixture.bus.postStartRecording(true);
    // The start reports nothing that could be waited for, so a refresh with a callback gives the
    // test a moment at which the listing has been tried.
    state.refreshCaptureEnvironment(true, [&] { refreshed = true; });
    ASSERT_TRUE(pump([&] { return refreshed; }));
    // The condition can never hold, so this simply runs the loop for 100 ms, giving a late message
    // or a late start time to show up. The result is ignored on purpose.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(state.errorMessage());
    EXPECT_FALSE(state.captureEngine().isRecording());
}

TEST(RecordingWindowRequests, AListingThatSucceedsMarksTheScreenAsRecordable) {
    RecordingWindowFixture fixture;
    fixture.permissions->screen = false;  // the preflight says no, the listing still works
    RecordingWindowState state(fixture.environment());
    // Guards the test's own premise: if the state already said granted here, the check after the
    // refresh would prove nothing about the listing.
    ASSERT_NE(state.permissionsCoordinator().screenRecording(), PermissionState::granted);
    bool refreshed = false;
    state.refreshCaptureEnvironment(true, [&] { refreshed = true; });
    ASSERT_TRUE(pump([&] { return refreshed; }));
    EXPECT_EQ(state.permissionsCoordinator().screenRecording(), PermissionState::granted);

    // A listing that fails leaves it as it is.
    RecordingWindowFixture failing;
    // Here both sources of the answer say no: the preflight and the listing. Only the second
    // differs from the first half, so the different outcome is down to the listing.
    failing.permissions->screen = false;
    failing.sources->content.reset();
    RecordingWindowState refused(failing.environment());
    // The flag is shared with the first half and is still true; without the reset the pump would
    // return before the second refresh had finished.
    refreshed = false;
    refused.refreshCaptureEnvironment(true, [&] { refreshed = true; });
    ASSERT_TRUE(pump([&] { return refreshed; }));
    EXPECT_NE(refused.permissionsCoordinator().screenRecording(), PermissionState::granted);
}

// Sends four kinds of agent request through menuBarState to one window. Outcomes are collected in
// vectors, so an empty vector means no answer yet, and the order matters: the configuration uses
// an id taken from the listing before it.
TEST(RecordingWindowRequests, AgentRequestsAreAnsweredOnceByTheWindow) {
    RecordingWindowFixture fixture;
    RecordingWindowState state(fixture.environment());

    std::vector<VexelRequestOutcome<VexelCaptureSourcesResult>> listed;
    fixture.menuBarState.requestCaptureSources(
        [&](VexelRequestOutcome<VexelCaptureSourcesResult> outcome) { listed.push_back(outcome); });
    ASSERT_TRUE(pump([&] { return !listed.empty(); }));
    ASSERT_TRUE(listed[0].succeeded()) << vexelRequestErrorMessage(listed[0].error);
    EXPECT_TRUE(listed[0].value().permissionGranted);
    ASSERT_EQ(listed[0].value().displays.size(), 1u);

    std::vector<VexelRequestOutcome<VexelRecordingConfigurationResult>> configured;
    VexelRecordingConfigurationPayload payload;
    payload.sourceKind = "display";
    // The id goes back exactly as the listing gave it, which checks that the two requests agree on
    // how a display is named.
    payload.sourceID = listed[0].value().displays[0].id;
    payload.frameRate = 60;
    fixture.menuBarState.requestRecordingConfiguration(
        payload, [&](auto outcome) { configured.push_back(outcome); });
    ASSERT_TRUE(pump([&] { return !configured.empty(); }));
    ASSERT_TRUE(configured[0].succeeded()) << vexelRequestErrorMessage(configured[0].error);
    EXPECT_TRUE(configured[0].value().canStartRecording);
    // An accepted configuration does more than answer: it changes the window's config, moves it to
    // the setup step and leaves a confirmation in menuBarState.
    EXPECT_EQ(state.recordingConfig().frameRate, 60);
    EXPECT_EQ(state.startStep(), ContentStartStep::recordingSetup);
    EXPECT_TRUE(fixture.menuBarState.hasConfirmedAgentRecordingConfiguration());

    // Only the id changes, so a refusal can have no other cause. The vector is cleared because the
    // old success would otherwise end the pump at once and be read as the new answer.
    payload.sourceID = "no such display";
    configured.clear();
    fixture.menuBarState.requestRecordingConfiguration(
        payload, [&](auto outcome) { configured.push_back(outcome); });
    ASSERT_TRUE(pump([&] { return !configured.empty(); }));
    EXPECT_FALSE(configured[0].succeeded()) << "the configuration's own check reaches the agent";

    std::vector<VexelRequestOutcome<VexelStageWindowResult>> staged;
    // An empty payload names no window at all. Zero identifiers are refused with the same message
    // as too many, since exactly one is required.
    fixture.menuBarState.requestStageWindow({}, [&](auto outcome) { staged.push_back(outcome); });
    ASSERT_TRUE(pump([&] { return !staged.empty(); }));
    EXPECT_EQ(vexelRequestErrorMessage(staged[0].error),
              "Provide exactly one of windowID, appBundleID, or owningApplicationPID.");

    std::vector<VexelRequestOutcome<VexelMarkBeatResult>> beats;
    // The menu bar's flag and the engine disagree, and the engine must win. The refusal arrives
    // within the call, so the size is checked without pumping, and it must come once.
    fixture.menuBarState.setIsRecording(true);  // stale: the engine does not record
    fixture.menuBarState.requestMarkBeat({}, [&](auto outcome) { beats.push_back(outcome); });
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(vexelRequestErrorMessage(beats[0].error), "Vexelo is not recording.");
}

// With nothing recording, no later event would ever complete a stop. It therefore has to be
// answered inside the call, and the stored continuation has to be gone afterwards, or the agent
// would wait forever.
TEST(RecordingWindowRequests, AStopWhileIdleEndsAWaitingAgentStopAtOnce) {
    RecordingWindowFixture fixture;
    RecordingWindowState state(fixture.environment());
    std::vector<VexelRequestOutcome<std::filesystem::path>> stops;
    fixture.menuBarState.requestAgentStop([&](auto outcome) { stops.push_back(outcome); });
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(vexelRequestErrorMessage(stops[0].error), "Vexelo is not currently recording.");
    EXPECT_FALSE(fixture.menuBarState.hasAgentStopContinuation());
}

// The toggle and the config are separate: the toggle shows the wish, capturesWebcam what will be
// recorded. A refusal must bring the toggle back and leave the config untouched, so that the two
// agree again.
TEST(RecordingWindowRequests, ARefusedCameraTurnsItsToggleOffAndSaysWhy) {
    RecordingWindowFixture fixture;
    fixture.permissions->camera = false;
    RecordingWindowState state(fixture.environment());
    state.setIncludesWebcamSource(true);
    ASSERT_TRUE(pump([&] { return !state.includesWebcamSource(); }));
    ASSERT_TRUE(state.errorMessage());
    EXPECT_EQ(*state.errorMessage(), cameraRefusedMessage);
    EXPECT_FALSE(state.recordingConfig().capturesWebcam);

    fixture.permissions->camera = true;
    // The old message is removed first; otherwise the last check could not tell a leftover from a
    // new refusal.
    state.setErrorMessage(std::nullopt);
    state.setIncludesWebcamSource(true);
    // Waits on the config rather than on the toggle, because the config turns on only when the
    // camera has been allowed.
    ASSERT_TRUE(pump([&] { return state.recordingConfig().capturesWebcam; }));
    EXPECT_TRUE(state.includesWebcamSource());
    EXPECT_FALSE(state.errorMessage());
}

// Covers both ways a package can reach the window. Before a window exists menuBarState queues the
// paths, and openPendingProjects empties that queue in the order of arrival; once the window
// exists, openProject reaches it within the call and nothing stays queued.
TEST(RecordingWindowRequests, PackagesHandedOverOpenOnceInOrder) {
    RecordingWindowFixture fixture;
    fixture.menuBarState.openProject("/tmp/A.vexelo");
    fixture.menuBarState.openProject("/tmp/B.vexelo");
    RecordingWindowState state(fixture.environment());
    state.openPendingProjects();
    EXPECT_EQ(fixture.openedProjects,
              (std::vector<std::filesystem::path>{"/tmp/A.vexelo", "/tmp/B.vexelo"}));
    EXPECT_TRUE(fixture.menuBarState.pendingProjectURLs().empty());

    fixture.openedProjects.clear();
    // The trailing slash has to be dropped on the way: std::filesystem::path holds
    // "/tmp/C.vexelo/" and "/tmp/C.vexelo" to be different, so the same package could otherwise
    // count as two.
    fixture.menuBarState.openProject("/tmp/C.vexelo/");
    EXPECT_EQ(fixture.openedProjects, (std::vector<std::filesystem::path>{"/tmp/C.vexelo"}));
    EXPECT_TRUE(fixture.menuBarState.pendingProjectURLs().empty());
}

// A request may clear only the intent of its own kind. If it cleared any other, a start still
// waiting for its turn would be lost.
TEST(RecordingWindowRequests, WindowStepRequestsClearTheirOwnIntentAndMoveTheStep) {
    struct Row {
        const char* name;
        VexelRequestName request;
        RecordingWindowLaunchIntent own;
        ContentStartStep step;
    };
    using I = RecordingWindowLaunchIntent;
    const Row rows[] = {
        {"onboarding", VexelRequestName::showOnboarding, I::showOnboarding,
         ContentStartStep::onboarding},
        {"tutorial", VexelRequestName::replayTutorial, I::replayTutorial,
         ContentStartStep::chooser},
        {"settings", VexelRequestName::showRecordingSettings, I::showRecordingSettings,
         ContentStartStep::recordingSetup},
    };
    for (const auto& row : rows) {
        RecordingWindowFixture fixture;
        fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
        RecordingWindowState state(fixture.environment());
        // Puts the window on a step other than the expected one, so that the final check sees a
        // real move: the settings row begins on the chooser, the other two on the setup step.
        state.setStartStep(ContentStartStep::recordingSetup);
        if (row.step == ContentStartStep::recordingSetup)
            state.setStartStep(ContentStartStep::chooser);
        // The first post meets an intent of another kind and must leave it. The second post, with
        // the row's own intent pending, must clear it before the call returns.
        fixture.launch.pending = I::startRecording;
        fixture.bus.post(row.request);
        EXPECT_EQ(fixture.launch.pending, I::startRecording)
            << row.name << ": another's intent stays";
        fixture.launch.pending = row.own;
        fixture.bus.post(row.request);
        EXPECT_FALSE(fixture.launch.pending) << row.name;
        EXPECT_TRUE(pump([&] { return state.startStep() == row.step; })) << row.name;
    }
}

// Walks one start through its countdown by hand, tries a second start in the middle, and lets the
// first end in a known failure because there is no folder for the package. That way the whole
// countdown runs without anything being recorded.
TEST(RecordingWindowRequests, ACountdownShowsThreeTwoOneASecondApartAndRefusesASecondStart) {
    RecordingWindowFixture fixture;
    RecordingWindowEnvironment environment = fixture.environment();
    std::vector<int> delays;
    // The countdown's seconds pass when the test says: a timer of its own would let a loaded
    // machine run two of them before the test looks.
    std::vector<std::function<void()>> countdownSteps;
    // Work due in exactly 1000 ms is held back for the test to run; all other delays are real but
    // twenty times shorter, so 100 ms becomes 5 ms and anything under 20 ms becomes 0.
    environment.schedule = [&](int milliseconds, std::function<void()> work) {
        delays.push_back(milliseconds);
        if (milliseconds == 1000)
            countdownSteps.push_back(std::move(work));
        else
            QTimer::singleShot(milliseconds / 20, std::move(work));
    };
    // Takes the step out of the vector before running it, because the step may schedule the next
    // second and so append to the same vector. There must be a step waiting: front() on an empty
    // vector is undefined, hence the pumps before each call.
    const auto nextSecond = [&] {
        std::function<void()> step = std::move(countdownSteps.front());
        countdownSteps.erase(countdownSteps.begin());
        step();
    };
    // The package is made after the countdown; here there is no folder to make it in.
    std::vector<std::optional<int>> countdownWhenFolderAsked;
    // The environment has to be complete before the state exists, so the callback reaches the
    // state through this pointer. It is set right after construction, which means the folder must
    // not be asked for by the constructor.
    RecordingWindowState* observed = nullptr;
    environment.recordingsFolder = [&]() -> std::optional<std::filesystem::path> {
        countdownWhenFolderAsked.push_back(observed->recordingCountdownValue());
        return std::nullopt;
    };
    RecordingWindowState state(std::move(environment));
    observed = &state;
    state.setRecordingCountdownEnabled(true);
    std::vector<std::optional<int>> shown;
    // The signal fires for changes of other values too; recording only a value that differs from
    // the last one leaves the bare sequence of the countdown.
    QObject::connect(&state, &RecordingWindowState::changed, [&] {
        if (shown.empty() || shown.back() != state.recordingCountdownValue())
            shown.push_back(state.recordingCountdownValue());
    });
    bool entered = false;
    state.enterRecordingSetup([&](bool) { entered = true; });
    ASSERT_TRUE(pump([&] { return entered; }));
    // Starts the record again after setup: one entry that is empty, not an empty list. It is the
    // state before the countdown, so the expected sequence begins with it. The delays are cleared
    // so that those of the setup do not count.
    shown = {std::nullopt};
    delays.clear();
    int finished = 0;
    // Both starts raise the same counter when they are over. The refused one brings it to 1 at
    // once, and the first brings it to 2 when it fails at the end.
    state.startRecording([&] { ++finished; });
    ASSERT_TRUE(pump([&] { return !countdownSteps.empty(); }));
    EXPECT_EQ(state.recordingCountdownValue(), 3);
    nextSecond();
    ASSERT_TRUE(pump([&] { return !countdownSteps.empty(); }));
    EXPECT_EQ(state.recordingCountdownValue(), 2);
    EXPECT_TRUE(state.isStartingRecording());
    EXPECT_FALSE(state.canUseRecordButton()) << "the record button waits for the start";
    // A second start while the first counts down is refused at once and starts nothing.
    state.startRecording([&] { ++finished; });
    EXPECT_EQ(finished, 1);
    // Two seconds are left at this point, from 2 to 1 and from 1 to none. The bound of four keeps
    // a countdown that never ends from looping on, and waiting for the message as well lets the
    // loop stop once the start has failed.
    for (int second = 0; second < 4 && !state.errorMessage(); ++second) {
        ASSERT_TRUE(pump([&] { return !countdownSteps.empty() || state.errorMessage(); }));
        if (!countdownSteps.empty()) nextSecond();
    }
    ASSERT_TRUE(pump([&] { return state.errorMessage().has_value(); }));
    EXPECT_EQ(*state.errorMessage(), noMoviesFolderMessage);
    EXPECT_EQ(shown, (std::vector<std::optional<int>>{std::nullopt, 3, 2, 1, std::nullopt}));
    // Three waits belong to one countdown: before 2, before 1 and before the end. A second
    // countdown would have added more of them.
    std::vector<int> countdownDelays;
    for (int delay : delays)
        if (delay == 1000) countdownDelays.push_back(delay);
    EXPECT_EQ(countdownDelays, (std::vector<int>{1000, 1000, 1000})) << "one countdown only";
    // One entry that is empty: the folder was asked for once, and by then the countdown was
    // already off the screen.
    EXPECT_EQ(countdownWhenFolderAsked, (std::vector<std::optional<int>>{std::nullopt}));
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(state.isStartingRecording());
    EXPECT_FALSE(state.captureEngine().isRecording());
}

// A recording forces the large class even on the steps that are otherwise compact.
TEST(RecordingWindowSizeClasses, CompactOnlyForOnboardingAndChooserWithoutARecording) {
    struct Row {
        ContentStartStep step;
        bool recording;
        bool compact;
    };
    const Row rows[] = {{ContentStartStep::onboarding, false, true},
                        {ContentStartStep::chooser, false, true},
                        {ContentStartStep::recordingSetup, false, false},
                        {ContentStartStep::onboarding, true, false},
                        {ContentStartStep::chooser, true, false}};
    for (const auto& row : rows) EXPECT_EQ(usesCompactWindow(row.step, row.recording), row.compact);

    // The compact class allows one pixel of difference: 561 x 699 still fits 560 x 700, while 562
    // is too wide. The large class has a minimum and no upper limit here, so 2000 x 1200 fits, but
    // a width of 1239 does not, however tall the window is.
    EXPECT_TRUE(contentSizeFits(true, {560, 700}));
    EXPECT_TRUE(contentSizeFits(true, {561, 699}));
    EXPECT_FALSE(contentSizeFits(true, {562, 700}));
    EXPECT_FALSE(contentSizeFits(true, {1400, 860}));
    EXPECT_TRUE(contentSizeFits(false, {1240, 780}));
    EXPECT_TRUE(contentSizeFits(false, {2000, 1200}));
    EXPECT_FALSE(contentSizeFits(false, {1239, 900}));
    EXPECT_FALSE(contentSizeFits(false, {560, 700}));
}

// Fitting shrinks a class only where the screen has no room for it. The result replaces the
// standard sizing in later checks, so contentSizeFits has to be given the fitted one.
TEST(RecordingWindowSizeClasses, SizesAreKeptInsideTheScreenAndKeptAsTheyAreWhereTheyFit) {
    // A 1920 x 1080 screen leaves the content 1918 x 1000 under openbox's frame and the bars:
    // both classes keep their sizes.
    for (bool compact : {true, false})
        EXPECT_EQ(fittedRecordingWindowSizing(recordingWindowSizing(compact), {1918, 1000}),
                  recordingWindowSizing(compact));
    // 1366 x 768 leaves 1364 x 690: the setup class's heights give way, its widths stay.
    const RecordingWindowSizing setup =
        fittedRecordingWindowSizing(recordingWindowSizing(false), {1364, 690});
    // The minimum width of 1240 is below 1364 and stays, while the height comes down to 690. The
    // ideal takes all the room there is, and having no maximum must survive the fitting.
    EXPECT_EQ(setup.minimum, (RecordingWindowSize{1240, 690}));
    EXPECT_EQ(setup.ideal, (RecordingWindowSize{1364, 690}));
    EXPECT_FALSE(setup.maximum);
    EXPECT_TRUE(setup.resizable);
    EXPECT_TRUE(contentSizeFits(false, {1364, 690}, setup));
    // One pixel under the fitted minimum fails, which shows that the check measures against the
    // sizing passed in.
    EXPECT_FALSE(contentSizeFits(false, {1364, 689}, setup));
    const RecordingWindowSizing chooser =
        fittedRecordingWindowSizing(recordingWindowSizing(true), {1364, 690});
    // Ideal and maximum drop together from 700 to 690, or the ideal would lie above the room. The
    // minimum of 500 x 620 is already smaller than the screen and is not touched.
    EXPECT_EQ(chooser.ideal, (RecordingWindowSize{560, 690}));
    EXPECT_EQ(chooser.maximum, (RecordingWindowSize{560, 690}));
    EXPECT_EQ(chooser.minimum, (RecordingWindowSize{500, 620}));
    EXPECT_TRUE(contentSizeFits(true, {560, 690}, chooser));
    EXPECT_FALSE(contentSizeFits(true, {560, 700}, chooser));
    // No room known: nothing changes.
    EXPECT_EQ(fittedRecordingWindowSizing(recordingWindowSizing(false), {0, 0}),
              recordingWindowSizing(false));
}

// These types are compared to notice a change, so a value left out of the comparison would mean a
// change that goes unseen. Each check alters a single value and expects the two sides to differ.
TEST(RecordingWindowSupportingTypes, ObservationsCompareEveryValue) {
    RecordingConfig config;
    const auto style = WebcamStyleObservation::of(config);
    config.webcamPositionX = 0.0;
    EXPECT_FALSE(style == WebcamStyleObservation::of(config));
    EXPECT_EQ(onboardingStepFromRawValue("optional"), OnboardingStep::optional);
    EXPECT_FALSE(onboardingStepFromRawValue(""));
    // The same rectangle under another first value must count as another selection.
    const ContentAreaSelection a{1, {0, 0, 10, 10}};
    const ContentAreaSelection b{2, {0, 0, 10, 10}};
    EXPECT_FALSE(a == b);
}

// The build is added in brackets only when it says something new, so "1.4" with build "1.4" stays
// "Version 1.4". Blank text counts as missing.
TEST(RecordingWindowChooser, VersionFooterForms) {
    struct Row {
        std::optional<std::string> shortVersion;
        std::optional<std::string> build;
        std::optional<std::string> footer;
    };
    // White space matters only for deciding whether a text is blank; what is printed keeps it. "
    // 1.4" therefore gives two spaces after "Version".
    const Row rows[] = {
        {"1.4", "1.4", "Version 1.4"},    {"1.4", "87", "Version 1.4 (87)"},
        {std::nullopt, "87", "Build 87"}, {"   ", std::nullopt, std::nullopt},
        {"1.4", " \n", "Version 1.4"},    {" 1.4", "87", "Version  1.4 (87)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(versionFooterText(row.shortVersion, row.build), row.footer)
            << row.shortVersion.value_or("-") << " / " << row.build.value_or("-");
}

// The window of a project may not be up yet when it is asked to come forward, so the state tries
// again, and after the fifth refusal it raises the application instead. The package itself is
// opened just once.
TEST(RecordingWindowProjects, BringingAProjectForwardTriesFiveTimesThenRaisesTheApplication) {
    RecordingWindowFixture fixture;
    RecordingWindowEnvironment environment = fixture.environment();
    int tries = 0;
    int raised = 0;
    // Refusing each time uses up all the tries; a single true would end them early.
    environment.activateProjectWindow = [&](const std::filesystem::path&) {
        ++tries;
        return false;
    };
    environment.activateApplication = [&] { ++raised; };
    RecordingWindowState state(std::move(environment));
    state.openProjectWindow("/tmp/Talks/Demo.vexelo", true);
    ASSERT_TRUE(pump([&] { return raised == 1; }));
    EXPECT_EQ(tries, 5);
    EXPECT_EQ(fixture.openedProjects,
              (std::vector<std::filesystem::path>{"/tmp/Talks/Demo.vexelo"}));
    // Opening alone must not put a package on the recent list, or one that cannot be read would be
    // listed too.
    EXPECT_TRUE(storedRecentProjectURLs(state.recentProjects()).empty())
        << "noted by the opener, once the package was read";
}

// Follows an import from the choice of files to the opened project, then a failing one and an
// empty one, all on the same state, so that each also proves the one before it left the importer
// free again.
TEST(RecordingWindowProjects, ANewProjectFromVideosOpensOrSaysWhyNot) {
    RecordingWindowFixture fixture;
    RecordingWindowEnvironment environment = fixture.environment();
    std::vector<std::filesystem::path> built;
    std::thread::id builtOn;
    environment.createProjectFromVideos = [&](const std::vector<std::filesystem::path>& movies) {
        // Noted before the throw and written on the thread that builds the package. The test reads
        // it only after the import has ended, so the two threads do not touch it at the same time.
        builtOn = std::this_thread::get_id();
        // The text of the exception is what the user reads, after "Could not create project: ".
        // front() needs at least one movie, so an empty choice must be turned away before it gets
        // here.
        if (movies.front().filename() == "broken.mov")
            throw std::runtime_error("The movie has no video track.");
        built = movies;
        return std::filesystem::path("/tmp/Imported.vexelo");
    };
    environment.chooseVideos = [] {
        return std::optional(std::vector<std::filesystem::path>{"/tmp/a.mov", "/tmp/b.mov"});
    };
    RecordingWindowState state(std::move(environment));
    EXPECT_TRUE(state.canCreateProjectFromVideos());
    state.chooseVideosForNewProject();
    // The flag has to be up as soon as the call returns, because it is what makes the second call
    // a no-op.
    EXPECT_TRUE(state.isImportingMediaProject());
    state.chooseVideosForNewProject();  // ignored while one import runs
    ASSERT_TRUE(pump([&] { return !state.isImportingMediaProject(); }));
    EXPECT_EQ(built.size(), 2u);
    EXPECT_NE(builtOn, std::this_thread::get_id()) << "the package is built off the main thread";
    EXPECT_EQ(fixture.openedProjects, (std::vector<std::filesystem::path>{"/tmp/Imported.vexelo"}));

    state.createProjectFromVideos({"/tmp/broken.mov"});
    ASSERT_TRUE(pump([&] { return !state.isImportingMediaProject(); }));
    ASSERT_TRUE(state.errorMessage());
    EXPECT_EQ(*state.errorMessage(), "Could not create project: The movie has no video track.");
    // Still the one project from the first import: the failed one opened nothing.
    EXPECT_EQ(fixture.openedProjects.size(), 1u);
    state.createProjectFromVideos({});
    EXPECT_FALSE(state.isImportingMediaProject()) << "an empty choice does nothing";
}

// The discovery is declared before the state and handed over as a plain pointer, so it outlives
// the state that uses it. The list is filled by a refresh, and the automatic resolution comes
// first among the choices.
TEST(RecordingWindowDevices, TheCameraListFollowsTheDiscovery) {
    RecordingWindowFixture fixture;
    test::ListedCameraDiscovery discovery;
    auto camera = std::make_shared<CameraDevice>("cam-1", "Desk Camera", CameraDeviceType::external,
                                                 std::vector<CameraFormat>{{1280, 720, {{1, 30}}}},
                                                 "lavfi", "testsrc2");
    discovery.listed.push_back({CameraDeviceType::external, camera});
    RecordingWindowEnvironment environment = fixture.environment();
    environment.cameraDiscovery = &discovery;
    RecordingWindowState state(std::move(environment));
    bool done = false;
    state.refreshCaptureEnvironment(false, [&] { done = true; });
    ASSERT_TRUE(pump([&] { return done; }));
    ASSERT_EQ(state.webcamOptions().size(), 1u);
    EXPECT_EQ(state.webcamOptions()[0], (WebcamOption{"cam-1", "Desk Camera"}));
    EXPECT_EQ(state.webcamResolutionOptions().front().resolution,
              RecordingConfig::WebcamResolution::automatic);
}

// Recent projects.

struct RecentFixture : RecordingWindowFixture {
    // Points a recent projects environment at the base fixture's settings and bus and at folders
    // in its scratch directory. The callbacks capture this, so a fixture must stay where it was
    // built: in a copy they would still read the members of the old one.
    RecentFixture() {
        movies = std::filesystem::path(scratch.path().toStdString()) / "Movies";
        recent.settings = settings.get();
        recent.bus = &bus;
        recent.moviesFolder = [this] { return std::optional(movies); };
        recent.recentDocumentURLs = [this] { return documents; };
        // Each call moves the clock ten seconds on, so no two openings share a time and their
        // order is never in doubt. The first call gives 1.7e9 + 10.
        recent.now = [this] { return clock += 10; };
    }
    // Makes a package as a real folder with all its parents, for the listing leaves out packages
    // that are not on disk. Calling it again for an existing folder just returns the path.
    std::filesystem::path package(const std::string& relative) {
        const auto path = std::filesystem::path(scratch.path().toStdString()) / relative;
        std::filesystem::create_directories(path);
        return path;
    }
    std::filesystem::path movies;
    // Read when the list is built, not when the fixture is, so a test may fill it late.
    std::vector<std::filesystem::path> documents;
    double clock = 1.7e9;
    RecentProjectsEnvironment recent;
};

// Three sources are joined in a fixed order, each package once, until the limit is reached. B
// comes before A because it was noted later.
TEST(RecentProjects, StoredThenRecentDocumentsThenTheMoviesFolderEachOnce) {
    RecentFixture fixture;
    const auto a = fixture.package("Talks/A.vexelo");
    const auto b = fixture.package("Talks/B.vexelo");
    // A path inside a package stands for the package around it, so the list is expected to show
    // C.kelvar and not its assets folder.
    const auto c = fixture.package("C.kelvar/assets");
    // The ending is matched without regard to case.
    const auto d = fixture.package("Movies/Vexelo/D.VEXELO");
    const auto e = fixture.package("Movies/Vexelo/E.vexelo");
    // Neither a hidden package nor one in a subfolder may be listed: the movies folder is searched
    // on one level only.
    fixture.package("Movies/Vexelo/.Hidden.vexelo");
    fixture.package("Movies/Vexelo/Sub/Deep.vexelo");
    // The folder's packages are ordered by time of change. D is made an hour old so that E comes
    // first, whatever the order in which the file system lists them.
    std::filesystem::last_write_time(
        d, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    recordRecentProject(a, fixture.recent);
    recordRecentProject(b, fixture.recent);
    recordRecentProject(fixture.package("Gone.vexelo"), fixture.recent);
    // Noted and then deleted, so it must drop out. It also must not use up a place: with a limit
    // of 2 both B and A are still expected. Here package() serves only to give the path once more.
    std::filesystem::remove(fixture.package("Gone.vexelo"));
    // A is already there as a noted project and must not appear a second time.
    fixture.documents = {c, a};

    struct Row {
        int limit;
        std::vector<std::filesystem::path> expected;
    };
    const auto cPackage = c.parent_path();
    const Row rows[] = {
        {0, {}},
        {2, {b, a}},
        {3, {b, a, cPackage}},
        {10, {b, a, cPackage, e, d}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(recentProjectURLs(row.limit, fixture.recent), row.expected) << row.limit;
}

// A take whose process was killed was never opened, so never noted: the chooser lists it first,
// saying it was interrupted, however many noted projects there are. A stopped take, one opened
// and edited since, a package without a movie and a sidecar that is no regular file are not
// such takes.
TEST(RecentProjects, ATakeThatWasNeverStoppedIsListedFirstAsInterrupted) {
    RecentFixture fixture;
    // Three noted projects would fill a list of three by themselves, so the interrupted takes can
    // only appear by going ahead of them.
    for (const char* name : {"Talks/A.vexelo", "Talks/B.vexelo", "Talks/C.vexelo"})
        recordRecentProject(fixture.package(name), fixture.recent);
    const auto movie = [](const std::filesystem::path& package) {
        std::ofstream(package / "recording.mov") << "frames";
    };
    // The length tells the cases apart: 0.0 is what a take carries until it is stopped, 3.5 is
    // that of a finished one.
    const auto sidecar = [](const std::filesystem::path& package, std::optional<double> length) {
        RecordingTelemetrySidecar written;
        written.recordingFileName = "recording.mov";
        written.recordingRelativePath = "./recording.mov";
        written.recordingDuration = length;
        written.write(package / "session.vexelo.json");
    };
    const auto killed = fixture.package("Movies/Vexelo/Killed.vexelo");
    movie(killed);
    sidecar(killed, 0.0);
    // Killed before any sidecar was written: a movie on its own is enough to count as interrupted.
    const auto killedEarly = fixture.package("Movies/Vexelo/Early.vexelo");
    movie(killedEarly);
    const auto stopped = fixture.package("Movies/Vexelo/Stopped.vexelo");
    movie(stopped);
    sidecar(stopped, 3.5);
    const auto empty = fixture.package("Movies/Vexelo/Empty.vexelo");
    const auto edited = fixture.package("Movies/Vexelo/Edited.vexelo");
    movie(edited);
    // A saved timeline shows that the package has been opened and edited, which outweighs the
    // missing sidecar.
    std::ofstream(edited / "timeline.session.json") << "{}";
    const auto fifo = fixture.package("Movies/Vexelo/Fifo.vexelo");
    movie(fifo);
    // Opening a pipe for reading waits until somebody writes to it. The listing therefore has to
    // look at the kind of file before opening it, or the test would hang here.
    ASSERT_EQ(::mkfifo((fifo / "session.vexelo.json").c_str(), 0600), 0);
    // Sets the order of the two interrupted takes, newest first.
    std::filesystem::last_write_time(
        killedEarly, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    // The call returns a job that does the work when it is run; the second pair of brackets runs
    // it here. Two interrupted takes lead and the one place left goes to a noted project.
    const std::vector<RecentProjectRow> rows = recentProjectRowsJob(3, fixture.recent)();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].url, killed);
    EXPECT_EQ(rows[1].url, killedEarly);
    EXPECT_TRUE(rows[0].activityLabel.startsWith("Interrupted "))
        << rows[0].activityLabel.toStdString();
    EXPECT_TRUE(rows[1].activityLabel.startsWith("Interrupted "))
        << rows[1].activityLabel.toStdString();
    EXPECT_TRUE(rows[2].activityLabel.startsWith("Opened ")) << rows[2].activityLabel.toStdString();
    const std::vector<RecentProjectRow> all = recentProjectRowsJob(10, fixture.recent)();
    for (const RecentProjectRow& row : all)
        if (row.url == stopped || row.url == empty || row.url == fifo || row.url == edited)
            EXPECT_TRUE(row.activityLabel.startsWith("Modified ")) << row.url;
    // Three noted projects and six from the movies folder: Killed, Early, Stopped, Empty, Edited
    // and Fifo.
    EXPECT_EQ(all.size(), 9u);

    // A take that still records, here or in another Vexelo, looks the same, but its take holds
    // it: it is no interrupted take, and the killed ones still are.
    const auto live = fixture.package("Movies/Vexelo/Live.vexelo");
    movie(live);
    sidecar(live, 0.0);
    // The lock lasts as long as this object, so it has to be kept in a variable while the job
    // runs. On disk the package looks just like Killed; the lock is the only difference.
    const auto take = RecordingTakeLock::acquire(live);
    const std::vector<RecentProjectRow> recording = recentProjectRowsJob(10, fixture.recent)();
    // The live take is still listed, as the tenth row, but below the interrupted ones and with an
    // ordinary label.
    ASSERT_EQ(recording.size(), 10u);
    EXPECT_EQ(recording[0].url, killed);
    EXPECT_EQ(recording[1].url, killedEarly);
    for (const RecentProjectRow& row : recording)
        if (row.url == live) EXPECT_TRUE(row.activityLabel.startsWith("Modified ")) << row.url;
}

// Nine packages are noted and then one of them again, which puts the limit of eight, the move to
// the front and the stored times to the test together.
TEST(RecentProjects, RecordingKeepsEightNewestFirstWithTheirOpenedTimes) {
    RecentFixture fixture;
    int changes = 0;
    QObject::connect(&fixture.bus, &VexelRequestBus::recentProjectsChanged, [&] { ++changes; });
    std::vector<std::filesystem::path> packages;
    for (int i = 0; i < 9; ++i)
        packages.push_back(fixture.package("P" + std::to_string(i) + ".vexelo"));
    for (const auto& package : packages) recordRecentProject(package, fixture.recent);
    // The path takes a detour, P3.vexelo/../P3.vexelo, and must still be known as the same
    // package. It moves to the front instead of taking a second place and pushing out another.
    recordRecentProject(packages[3].string() + "/../" + packages[3].filename().string(),
                        fixture.recent);
    // Nine openings and the repeated one, each announced once, even though the last adds no new
    // entry.
    EXPECT_EQ(changes, 10);
    const auto stored = storedRecentProjectURLs(fixture.recent);
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored[0], packages[3]);
    EXPECT_EQ(stored[1], packages[8]);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), packages[0]), 0) << "the oldest dropped";
    const auto dates = recentProjectOpenedDates(*fixture.settings);
    // The times are dropped along with their projects; otherwise the settings would keep growing
    // with packages no longer listed.
    EXPECT_EQ(dates.size(), 8u);
    EXPECT_EQ(dates.count(packages[0].string()), 0u);
    // The repeat is the tenth reading of the clock, 10 x 10 seconds after its start, and replaces
    // the earlier time of P3.
    EXPECT_DOUBLE_EQ(dates.at(packages[3].string()), 1.7e9 + 100);
    EXPECT_TRUE(recentProjectActivityLabel(packages[3], fixture.recent).startsWith("Opened "));
    EXPECT_EQ(invalidProjectPackageInformativeText(),
              "Please choose a .vexelo or .kelvar package.");
}

// Reads packages out of the bookmark file the desktop's programs share. Web addresses and files
// outside packages are left out, a repeated entry counts once, and the time of the last visit sets
// the order.
TEST(RecentProjects, TheDesktopsRecentlyUsedFileGivesItsPackagesNewestFirst) {
    RecentFixture fixture;
    const auto older = fixture.package("Talks/Older.vexelo");
    const auto newer = fixture.package("Talks/Newer.vexelo");
    const auto inside = fixture.package("Talks/Inside.kelvar/assets");
    const auto url = [](const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString();
    };
    const auto xbel = std::filesystem::path(fixture.scratch.path().toStdString()) / "recent.xbel";
    // Replaces the whole file each time. The assertion leaves only this lambda when it fails, not
    // the test around it.
    const auto write = [&](const QString& text) {
        QFile file(QString::fromStdString(xbel.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    };
    // The second value fills both the added and the modified time, the third the visit, so a row
    // can have a visit that gives another order than its other times.
    const QString bookmark = QStringLiteral(
        "<bookmark href=\"%1\" added=\"%2\" modified=\"%2\" visited=\"%3\"><info><metadata "
        "owner=\"http://freedesktop.org\"><mime:mime-type type=\"video/mp4\"/></metadata></info>"
        "</bookmark>\n");
    write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" "
                       "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                       "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n") +
        bookmark.arg(url(older), "2026-01-01T10:00:00Z", "2026-01-02T10:00:00Z") +
        bookmark.arg("https://example.com/Web.vexelo", "2026-03-01T10:00:00Z",
                     "2026-03-01T10:00:00Z") +
        bookmark.arg(url(fixture.package("Talks/notes.txt")), "2026-03-01T10:00:00Z",
                     "2026-03-01T10:00:00Z") +
        bookmark.arg(url(inside / "clip.mov"), "2026-01-05T10:00:00.250Z", "2026-02-01T10:00:00Z") +
        bookmark.arg(url(newer), "2026-01-03T10:00:00Z", "2026-01-04T10:00:00Z") +
        bookmark.arg(url(older), "2026-01-01T10:00:00Z", "2026-01-02T10:00:00Z") +
        QStringLiteral("</xbel>\n"));
    // By visit: 1 February, 4 January, 2 January. The web address and the text file have the
    // latest visit of all and would come first if they were let through.
    EXPECT_EQ(desktopRecentPackageDocuments(xbel),
              (std::vector<std::filesystem::path>{inside / "clip.mov", newer, older}));

    // Through the chooser's list: the bookmark inside a package stands for its package.
    fixture.documents = desktopRecentPackageDocuments(xbel);
    recordRecentProject(older, fixture.recent);
    // Older was noted by this application, so it now leads although its visit is the earliest, and
    // its bookmark adds no second row.
    EXPECT_EQ(recentProjectURLs(3, fixture.recent),
              (std::vector<std::filesystem::path>{older, inside.parent_path(), newer}));

    // A file cut off in the middle of a rewrite gives nothing rather than half a list.
    write(QStringLiteral("<?xml version=\"1.0\"?><xbel version=\"1.0\">") +
          bookmark.arg(url(newer), "2026-01-03T10:00:00Z", "2026-01-04T10:00:00Z").left(40));
    EXPECT_TRUE(desktopRecentPackageDocuments(xbel).empty());
    // Well-formed and with a bookmark in it, but under another root element, so the root has to be
    // checked too.
    write(QStringLiteral("<html><bookmark href=\"%1\"/></html>").arg(url(newer)));
    EXPECT_TRUE(desktopRecentPackageDocuments(xbel).empty()) << "not a bookmark file";
    EXPECT_TRUE(desktopRecentPackageDocuments(xbel.string() + ".missing").empty());
}

// Every token of the file outside the bookmark of `skippedHref`, as its meaning: names with
// their namespaces, attributes in any order, text without the white space between elements.
QStringList xbelMeaning(const std::filesystem::path& xbel, const QString& skippedHref) {
    QFile file(QString::fromStdString(xbel.string()));
    // A token instead of an empty list, so that a file that cannot be read is not taken for one
    // without entries.
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("unreadable")};
    QXmlStreamReader r(&file);
    QStringList tokens;
    // Counts how deep the reader is inside the skipped bookmark. The bookmark's start sets 1, info
    // raises it to 2, its end brings it back to 1, and the bookmark's own end gives 0, after which
    // tokens are kept again.
    int skipping = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && !skipping && r.name() == QLatin1String("bookmark") &&
            r.attributes().value(QLatin1String("href")) == skippedHref) {
            skipping = 1;
            continue;
        }
        if (skipping) {
            skipping += r.isStartElement() ? 1 : r.isEndElement() ? -1 : 0;
            continue;
        }
        // Rewriting may change the indentation, which means nothing in this file. Comments and
        // real text are kept, so losing one of them shows as a difference.
        if (r.isWhitespace() || r.isStartDocument() || r.isEndDocument()) continue;
        QStringList attributes;
        for (const QXmlStreamAttribute& a : r.attributes())
            attributes << a.namespaceUri().toString() + "|" + a.name().toString() + "=" +
                              a.value().toString();
        // XML gives the order of attributes no meaning, so it must not make two files differ.
        attributes.sort();
        // Names are written with their namespace address and not their prefix, so a writer may
        // choose other prefixes without failing the comparison.
        tokens << r.tokenString() + " " + r.namespaceUri().toString() + "|" + r.name().toString() +
                      " " + attributes.join(",") + " " + r.text().toString();
    }
    // Without this a file broken after its last entry could match a whole one.
    if (r.hasError()) tokens << QStringLiteral("error: ") + r.errorString();
    return tokens;
}

// Notes the same package twice in a file that belongs to another program as well, and compares the
// meaning of all other entries after each writing.
TEST(RecentProjects, AnOpenedPackageIsNotedInTheDesktopsFileWithEveryOtherEntryKept) {
    RecentFixture fixture;
    const auto package = fixture.package("Talks/Demo.vexelo");
    const QString href =
        QUrl::fromLocalFile(QString::fromStdString(package.string())).toString(QUrl::FullyEncoded);
    const auto xbel = std::filesystem::path(fixture.scratch.path().toStdString()) / "recent.xbel";
    // Holds what a careless rewrite would lose: a comment, an escaped ampersand, quoted
    // apostrophes, nested groups and an element whose namespace is declared only on itself.
    const QByteArray others = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\"\n"
        "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
        "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n"
        "  <!-- kept by another program -->\n"
        "  <bookmark href=\"file:///home/u/notes.txt\" added=\"2026-01-01T10:00:00.000000Z\" "
        "modified=\"2026-01-02T10:00:00Z\" visited=\"2026-01-02T10:00:00Z\">\n"
        "    <title>Notes &amp; more</title>\n"
        "    <info>\n"
        "      <metadata owner=\"http://freedesktop.org\">\n"
        "        <mime:mime-type type=\"text/plain\"/>\n"
        "        <bookmark:groups><bookmark:group>Editors</bookmark:group></bookmark:groups>\n"
        "        <bookmark:applications>\n"
        "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
        "modified=\"2026-01-02T10:00:00Z\" count=\"3\"/>\n"
        "        </bookmark:applications>\n"
        "      </metadata>\n"
        "      <metadata owner=\"http://example.org/other\"><x:kept xmlns:x=\"urn:x\" a=\"1\"/>"
        "</metadata>\n"
        "    </info>\n"
        "  </bookmark>\n"
        "</xbel>\n");
    {
        QFile file(QString::fromStdString(xbel.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file object ends with this block, which closes it and writes out what it had
        // buffered before the next lines read the file.
        file.write(others);
    }
    const QStringList before = xbelMeaning(xbel, href);
    const DesktopRecentApplication vexelo{QStringLiteral("Vexelo"), QStringLiteral("'Vexelo %u'")};
    const QDateTime first = QDateTime::fromString("2026-12-30T10:00:00Z", Qt::ISODate);
    ASSERT_EQ(noteDesktopRecentDocument(xbel, package, "inode/directory", vexelo, first).result,
              DesktopRecentNoteResult::written);
    EXPECT_EQ(xbelMeaning(xbel, href), before) << "every other entry as it was";
    // A minute later, so that the time kept from the first opening and the one renewed by the
    // second can be told apart.
    const QDateTime second = first.addSecs(60);
    ASSERT_EQ(noteDesktopRecentDocument(xbel, package, "inode/directory", vexelo, second).result,
              DesktopRecentNoteResult::written);
    EXPECT_EQ(xbelMeaning(xbel, href), before);

    // One bookmark, added once, visited last at the second opening, counted twice.
    QFile file(QString::fromStdString(xbel.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The second opening must update the bookmark made by the first, not add another beside it.
    EXPECT_EQ(text.count(QStringLiteral("href=\"") + href + "\""), 1) << text.toStdString();
    QXmlStreamReader r(text);
    bool sawOurs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("bookmark") &&
            r.attributes().value(QLatin1String("href")) == href) {
            // Stays on once set, so the checks below hold for everything after our bookmark. They
            // count on it standing after the editor's entry, whose application has another name
            // and count.
            sawOurs = true;
            EXPECT_EQ(r.attributes().value(QLatin1String("added")).toString().toStdString(),
                      "2026-12-30T10:00:00.000Z");
            EXPECT_EQ(r.attributes().value(QLatin1String("visited")).toString().toStdString(),
                      "2026-12-30T10:01:00.000Z");
        }
        if (sawOurs && r.name() == QLatin1String("application")) {
            EXPECT_EQ(r.namespaceUri().toString().toStdString(),
                      "http://www.freedesktop.org/standards/desktop-bookmarks");
            EXPECT_EQ(r.attributes().value(QLatin1String("name")).toString().toStdString(),
                      "Vexelo");
            EXPECT_EQ(r.attributes().value(QLatin1String("count")).toString().toStdString(), "2");
            EXPECT_EQ(r.attributes().value(QLatin1String("exec")).toString().toStdString(),
                      "'Vexelo %u'");
        }
        if (sawOurs && r.name() == QLatin1String("mime-type")) {
            EXPECT_EQ(r.attributes().value(QLatin1String("type")).toString().toStdString(),
                      "inode/directory");
        }
    }
    // Needed because the checks in the loop run only when the bookmark is found; without it a
    // missing entry would pass unnoticed.
    EXPECT_TRUE(sawOurs);
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();

    // Another account's chooser, which never opened it, finds it there.
    RecentFixture otherAccount;
    otherAccount.documents = desktopRecentPackageDocuments(xbel);
    EXPECT_EQ(recentProjectURLs(8, otherAccount.recent),
              (std::vector<std::filesystem::path>{package}));
}

// The file belongs to other programs too, so it is either written as a whole or not touched: one
// that is cut off, of another kind, too large or reached through a link must keep its exact bytes.
TEST(RecentProjects, TheDesktopsFileIsMadeWhenMissingAndLeftAloneWhenItCannotBeTrusted) {
    RecentFixture fixture;
    const auto package = fixture.package("Demo.vexelo");
    const auto folder = std::filesystem::path(fixture.scratch.path().toStdString()) / "share";
    const DesktopRecentApplication vexelo{QStringLiteral("Vexelo"), QStringLiteral("'Vexelo %u'")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto fresh = folder / "recently-used.xbel";
    // The share folder does not exist yet, so noting has to make it together with the file. The
    // cases below write into that folder and need this call to have come first.
    ASSERT_EQ(noteDesktopRecentDocument(fresh, package, "inode/directory", vexelo, now).result,
              DesktopRecentNoteResult::written);
    EXPECT_EQ(desktopRecentPackageDocuments(fresh), (std::vector<std::filesystem::path>{package}));
    // Only the owner may read or write the new file, since it tells which documents were opened.
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const auto bytesOf = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto writeBytes = [](const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The large one is a well-formed bookmark file with 17 MiB of spaces in it, so nothing but its
    // size can be the reason for leaving it alone.
    const Case untrusted[] = {
        {"cut off mid-rewrite", "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=\"f"},
        {"not a bookmark file", "<html><body/></html>"},
        {"too large", "<xbel version=\"1.0\">" + std::string(17 * 1024 * 1024, ' ') + "</xbel>"},
    };
    for (const Case& c : untrusted) {
        const auto path = folder / (std::string(c.name) + ".xbel");
        writeBytes(path, c.bytes);
        EXPECT_EQ(noteDesktopRecentDocument(path, package, "inode/directory", vexelo, now).result,
                  DesktopRecentNoteResult::leftAlone)
            << c.name;
        const std::string after = bytesOf(path);
        // The sizes are compared first and the contents only as true or false, because a failed
        // comparison of the strings would print all 17 MiB.
        EXPECT_EQ(after.size(), c.bytes.size()) << c.name;
        EXPECT_TRUE(after == c.bytes) << c.name;
    }
    // Never written through a link: the file it leads to stays as it was.
    const auto target = folder / "elsewhere.xbel";
    // A valid bookmark file that would be written if it were named directly, so the refusal is
    // down to the link.
    writeBytes(target, "<xbel version=\"1.0\"></xbel>");
    const auto link = folder / "linked.xbel";
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(noteDesktopRecentDocument(link, package, "inode/directory", vexelo, now).result,
              DesktopRecentNoteResult::leftAlone);
    EXPECT_EQ(bytesOf(target), "<xbel version=\"1.0\"></xbel>");
    // Replacing the file by renaming a new one over it would keep the target's bytes but put a
    // plain file where the link was, so the link is checked as well.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace recordingwindowstatetests
}  // namespace vexelo
