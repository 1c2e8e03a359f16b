// An agent's calls sent straight after its start, on the real capture engine (a private X server
// and sound server): the take takes as long to start as the test holds its countdown, and a
// resume or a stop sent meanwhile acts on the take once it records.

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "BusyTakeSupport.h"
#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/Agent/Bridge/VexelAgentDispatchTypes.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/Coding.h"

namespace vexelo {
namespace recordingwindowagentstarttests {

namespace fs = std::filesystem;

// Runs two takes on one window and sends each a second agent call while its start is still held in
// the countdown. Agent calls go through a dispatcher whose registry and menu bar state are also
// the ones the window's fixture uses, and answers come back as text once Qt events are pumped. The
// countdown runner only stores its callback, so the test decides when a take begins. The first
// take must be recording after a resume, the second must be over after a stop. Setup has to finish
// before the first start.
TEST(RecordingWindowAgentStart, AResumeOrAStopSentAtOnceActsOnTheTakeOnceItRecords) {
    test::recordingWindowApplication();
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    test::RecordingWindowFixture fixture;
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    RecordingWindow* window =
        test::openRealTakeWindow(fixture, server->display(), world.environment);
    ASSERT_TRUE(window);
    RecordingWindowState& state = window->state();
    CaptureEngine& engine = state.captureEngine();
    // The start waits in its countdown until the test lets it go on.
    std::function<void()> countdownDone;
    // Storing the callback instead of calling it keeps the start pending for as long as the test
    // wants. That opens the window in which the second call must wait.
    state.setRecordingCountdownRunner(
        [&](std::function<void()> finished) { countdownDone = std::move(finished); });
    state.setRecordingCountdownEnabled(true);
    bool setUp = false;
    state.enterRecordingSetup([&](bool) { setUp = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return setUp; }, std::chrono::seconds(15)));

    VexelProjectWindowRegistry registry;
    VexelAgentSessionManager::Environment environment;
    environment.windows = &registry;
    environment.menuBar = &fixture.menuBarState;
    // The environment is moved into the manager, so the services below are given the same registry
    // and menu bar pointers again. Both must name the same objects, or a call would act on other
    // state than the test checks.
    VexelAgentSessionManager sessions(std::move(environment));
    VexelAgentMethodServices agent;
    agent.sessions = &sessions;
    agent.windows = &registry;
    agent.menuBar = &fixture.menuBarState;
    // Folds both outcomes into one string: an error becomes "!" plus its message, a result its
    // JSON text. Tests can then tell a refusal by the first character.
    const auto send = [&](const std::string& method, std::optional<std::string>& answer) {
        dispatchAgentMethod(agent, method, VexelJSONValue::object(),
                            [&answer](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                       : outcome.resultValue().toJSON().dump();
                            });
    };
    const auto call = [&](const std::string& method) {
        std::optional<std::string> answer;
        send(method, answer);
        test::pumpEventsUntil([&] { return answer.has_value(); }, std::chrono::seconds(60));
        return answer.value_or("(no answer)");
    };
    const auto startWithACallAtOnce = [&](const std::string& method) {
        // Cleared so that the wait below cannot be met by the callback left over from the previous
        // take.
        countdownDone = nullptr;
        fixture.menuBarState.setHasConfirmedAgentRecordingConfiguration(true);
        EXPECT_TRUE(fixture.menuBarState.canStartRecording());
        // This answer arrives while the countdown is still held, so "supported" means the start
        // was accepted, not that a take is recording.
        const std::string started = call("vexelo_start_recording");
        EXPECT_NE(started.find(R"("supported":true)"), std::string::npos) << started;
        std::optional<std::string> answer;
        send(method, answer);
        EXPECT_TRUE(test::pumpEventsUntil([&] { return countdownDone != nullptr; },
                                          std::chrono::seconds(15)))
            << state.errorMessage().value_or("the start never reached its countdown");
        // The condition is always false, so this simply runs events for 100 ms and gives a
        // premature answer the chance to show itself.
        test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(100));
        // The streamed `*answer` is evaluated only when the expectation fails, which is exactly
        // when the optional holds a value.
        EXPECT_FALSE(answer) << method << " was answered before the take recorded: " << *answer;
        EXPECT_FALSE(engine.isRecording());
        // The take starts a second after the call came.
        if (countdownDone) QTimer::singleShot(1000, countdownDone);
        test::pumpEventsUntil([&] { return answer.has_value(); }, std::chrono::seconds(60));
        return answer.value_or("(no answer)");
    };

    // A resume sent at once resumes the take: it records until the stop.
    EXPECT_EQ(startWithACallAtOnce("vexelo_resume_recording"),
              R"({"message":"Recording resume requested.","supported":true})");
    EXPECT_TRUE(engine.isRecording());
    EXPECT_FALSE(engine.isPaused());
    // Two seconds of recording against a limit of 1.5 s leaves half a second for a slow start or
    // stop.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(2000));
    const std::string stopped = call("vexelo_stop_recording");
    ASSERT_NE(stopped.front(), '!') << stopped;
    const fs::path package = std::string(parseJSONText(stopped)["packagePath"]);
    // The movie may still be rewritten in the background after the stop has answered, so its
    // length is read only once that work is done.
    ASSERT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
    const double movie = test::movieShape(package / "recording.mov").seconds;
    const RecordingTelemetrySidecar sidecar =
        RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(package));
    std::printf("resumed take: movie %.2f s, session file %.2f s\n", movie,
                sidecar.recordingDuration.value_or(0));
    EXPECT_GT(movie, 1.5) << "the take stayed paused";
    EXPECT_GT(sidecar.recordingDuration.value_or(0), 1.5);

    // A stop sent at once ends the take as soon as it exists, and nothing records after it.
    const std::string early = startWithACallAtOnce("vexelo_stop_recording");
    std::printf("stop sent at once: %s\n", early.c_str());
    // Either ending is right: the stop may come before the first frame, which is an error, or
    // after it, which yields a package.
    EXPECT_TRUE(early == "!No screen frames were recorded." ||
                early.find(R"("packagePath")") != std::string::npos)
        << early;
    EXPECT_FALSE(engine.isRecording());
    EXPECT_FALSE(fixture.menuBarState.isRecording());
    EXPECT_FALSE(fixture.menuBarState.isStartingRecording());
    // A start that outlived the stop would show up only later, so the engine is checked again
    // after a further second.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_FALSE(engine.isRecording()) << "a take records after the stop";
    EXPECT_EQ(call("vexelo_stop_recording"), "!Vexelo is not currently recording.");

    ASSERT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
    // `state` and `engine` were obtained through this window and must not be used from here on.
    delete window;
    world.webcam->stop();
}

}  // namespace recordingwindowagentstarttests
}  // namespace vexelo
