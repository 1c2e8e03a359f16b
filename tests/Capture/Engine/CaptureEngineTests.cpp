/*
 * Drives a capture engine on a private X display, mostly by handing it invented frames and write
 * results from the test thread and reading its properties back. The fixture listens to the
 * engine's change sets and counts them per property, so a test can tell an assignment that
 * published from one that did not. Delayed effects need the manual run loop to be advanced, and
 * completions are collected by running the test's main queue. The last test stands apart from the
 * fixture: it runs awaitWithTimeout against real time and guards its results with a mutex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "CaptureEngineTestSupport.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureError.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {
namespace {

using test::ManualEngine;
using Status = CaptureVideoWriteResult::Status;
using P = CaptureEngineProperty;

// Members are destroyed in reverse order, so the subscription goes before the engine it listens
// to. Keep it declared after `manual`.
class CaptureEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so engine() is not called while
        // `manual` is still null.
        if (!test::engineTestDisplay()) GTEST_SKIP() << "Xvfb is not installed";
        manual = std::make_unique<ManualEngine>(test::engineTestDisplay()->display());
        // Subscribing after construction keeps whatever the engine sets up for itself out of the
        // counts.
        subscription = engine().observers().subscribe([this](const CaptureEngineChanges& c) {
            // One change set can name several properties; each one named gains a single count per
            // delivery.
            for (std::size_t i = 0; i < CaptureEngineChanges::propertyCount; ++i)
                if (c.properties.test(i)) ++published[i];
        });
    }
    CaptureEngine& engine() { return manual->engine; }
    int publishedCount(P p) const { return published[static_cast<std::size_t>(p)]; }
    // Lets a test count from a later point, for example after the first frame has set the size and
    // start time.
    void clearPublished() { published.fill(0); }

    // The picture is 16 by 16 while written() reports 1280 by 800, which shows that the engine
    // takes the recording's size from the write result and not from the buffer. Passing nullopt
    // gives a frame that carries no status at all.
    static CaptureSampleBuffer frame(double seconds, std::optional<std::int64_t> status = 0) {
        CaptureFrameInfo info;
        info.status = status;
        CaptureSampleTiming timing;
        timing.presentationTimeStamp = HostTime::fromSeconds(seconds);
        return CaptureSampleBuffer(CapturePixelBuffer::allocate(16, 16, CapturePixelFormat::bgra),
                                   {timing}, info);
    }
    // Plays the writer's answer for a frame. Both times are host times, so the position in the
    // movie is their difference: seconds 50 with sessionStart 48 lies 2 s in.
    static CaptureVideoWriteResult written(Status status, double seconds,
                                           double sessionStart = 100) {
        CaptureVideoWriteResult r;
        r.status = status;
        r.width = 1280;
        r.height = 800;
        r.sessionStartTime = HostTime::fromSeconds(sessionStart);
        r.presentationTime = HostTime::fromSeconds(seconds);
        return r;
    }

    std::unique_ptr<ManualEngine> manual;
    Subscription subscription;
    std::array<int, CaptureEngineChanges::propertyCount> published{};
};

TEST_F(CaptureEngineTest, NewEngineStartsIdleWithTheDocumentedValues) {
    CaptureEngine& e = engine();
    EXPECT_FALSE(e.isRecording());
    EXPECT_TRUE(e.zoomEnabled());
    EXPECT_EQ(e.zoomLevel(), 2.0f);
    EXPECT_TRUE(e.webcamVisible());
    EXPECT_EQ(e.webcamShape(), RecordingConfig::WebcamShape::square);
    EXPECT_EQ(e.webcamPosition(), RecordingConfig::WebcamPosition::bottomRight);
    // Exact comparison of doubles works here because both sides come from the same division.
    EXPECT_EQ(e.previewMinimumInterval(), 1.0 / 30.0);
    EXPECT_EQ(e.selectedPerformanceMode(), PerformanceMode::automatic);
    EXPECT_EQ(e.resolvedPerformanceMode(), PerformanceMode::balanced);
    EXPECT_EQ(e.lastCursorTelemetrySampleTime(), -1.0);
    // The manual clock has not moved since the engine was built, so the two dates are equal and
    // not merely close.
    EXPECT_EQ(e.recordingStartedAtDate(), manual->runLoop.now());
    // Xvfb offers the raw input events the taps need.
    EXPECT_EQ(e.keyboardCaptureAvailable(), e.keyboardCaptureAvailableAtRecordingStart());

    // A second engine on the same display shows that the recording ID and preview generation
    // belong to an engine and are not shared constants.
    ManualEngine other(test::engineTestDisplay()->display());
    EXPECT_NE(other.engine.recordingID(), e.recordingID());
    EXPECT_NE(other.engine.setupPreviewGeneration(), e.setupPreviewGeneration());
}

TEST_F(CaptureEngineTest, AssignmentsPublishOnlyRealChanges) {
    CaptureEngine& e = engine();
    // Zero is already the value, so this assignment must stay silent; the next one, to 1920, is
    // the first real change.
    e.captureWidth.set(0);
    EXPECT_EQ(publishedCount(P::captureWidth), 0);
    e.captureWidth.set(1920);
    EXPECT_EQ(publishedCount(P::captureWidth), 1);

    // NaN is not equal to itself, so setting it twice counts as two changes. An observer cannot
    // rely on silence for a repeated NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    e.recordingDuration.set(nan);
    e.recordingDuration.set(nan);
    EXPECT_EQ(publishedCount(P::recordingDuration), 2);
    // The property already holds -1, its value before any sample, so nothing is published.
    e.lastContextSampleTime.set(-1.0);
    EXPECT_EQ(publishedCount(P::lastContextSampleTime), 0);

    e.sourceScreenFrame.set({});
    EXPECT_EQ(publishedCount(P::sourceScreenFrame), 0);

    // Lists without an equality publish every assignment; compared lists only on a change.
    e.telemetryClickEvents.set({});
    EXPECT_EQ(publishedCount(P::telemetryClickEvents), 1);
    // These events can be compared, so putting an empty list over an empty list is no change,
    // unlike the click events above.
    e.telemetryIDEEvents.set({});
    EXPECT_EQ(publishedCount(P::telemetryIDEEvents), 0);

    // Each modify call changes the number and publishes once; the two increments are not merged
    // into one notice.
    e.frameCount.modify([](std::int64_t& n) { ++n; });
    e.frameCount.modify([](std::int64_t& n) { ++n; });
    EXPECT_EQ(publishedCount(P::frameCount), 2);
    EXPECT_EQ(e.frameCount(), 2);
}

TEST_F(CaptureEngineTest, FirstWrittenFrameStartsTheSessionAndLaterOnesOnlyCount) {
    CaptureEngine& e = engine();
    // This single result opens the session: it marks the writer ready, sets the start time from
    // sessionStartTime and the size from the result, and counts as frame one.
    e.handleVideoSample(frame(100.0), written(Status::appended, 100.0));
    EXPECT_TRUE(e.writerReady());
    EXPECT_TRUE(e.sessionStarted());
    EXPECT_EQ(e.startTime(), HostTime::fromSeconds(100));
    EXPECT_EQ(e.captureWidth(), 1280);
    EXPECT_EQ(e.captureHeight(), 800);
    EXPECT_EQ(e.screenBounds(), (CaptureRect{0, 0, 1280, 800}));
    EXPECT_EQ(e.frameCount(), 1);
    // One frame spans no time, so there is no rate to give yet.
    EXPECT_FALSE(e.measuredRecordedFrameRate());

    // From here the counts cover only the later frames, which must not publish the size, readiness
    // or start time again.
    clearPublished();
    for (int i = 1; i <= 60; ++i)
        e.handleVideoSample(frame(100.0 + i / 60.0), written(Status::appended, 100.0 + i / 60.0));
    EXPECT_EQ(publishedCount(P::captureWidth), 0);
    EXPECT_EQ(publishedCount(P::writerReady), 0);
    EXPECT_EQ(publishedCount(P::startTime), 0);
    EXPECT_EQ(publishedCount(P::frameCount), 60);
    // The 61 frames from 100 s to 101 s make 60 gaps in one second, hence 60. Dividing frames by
    // time would give 61.
    ASSERT_TRUE(e.measuredRecordedFrameRate());
    EXPECT_NEAR(*e.measuredRecordedFrameRate(), 60.0, 1e-6);

    // A dropped frame goes to its own counter, and the written count stays at 61.
    e.handleVideoSample(frame(102.0), written(Status::dropped, 102.0));
    EXPECT_EQ(e.droppedVideoFrameCount(), 1);
    EXPECT_EQ(e.frameCount(), 61);
}

TEST_F(CaptureEngineTest, WriteResultsThatWroteNothingChangeNoCounter) {
    CaptureEngine& e = engine();
    // A failed write passes its message on as the recording error, word for word.
    CaptureVideoWriteResult failed;
    failed.status = Status::failed;
    failed.message = "Writer failed: disk full";
    e.handleVideoSample(frame(1), failed);
    EXPECT_EQ(e.recordingError(), "Writer failed: disk full");

    // A result of notWriting is neither a frame nor an error: the session does not open and the
    // count stays at zero.
    CaptureVideoWriteResult paused;
    paused.status = Status::notWriting;
    e.handleVideoSample(frame(2), paused);
    EXPECT_EQ(e.frameCount(), 0);
    EXPECT_FALSE(e.writerReady());

    // Both frames count as skipped, but only the one whose status says idle counts as idle. A
    // frame without a status must not be taken for an idle one.
    e.noteIncompleteScreenFrame(frame(3, static_cast<std::int64_t>(CaptureFrameStatus::idle)));
    e.noteIncompleteScreenFrame(frame(4, std::nullopt));
    EXPECT_EQ(e.skippedIncompleteScreenFrameCount(), 2);
    EXPECT_EQ(e.idleScreenFrameCount(), 1);

    // With the first flag false nothing is marked. With it true the second flag picks the
    // microphone, and the system audio mark stays unset.
    e.noteAudioSample(false, true);
    EXPECT_FALSE(e.sawMicrophoneAudioSample());
    e.noteAudioSample(true, true);
    EXPECT_TRUE(e.sawMicrophoneAudioSample());
    EXPECT_FALSE(e.sawSystemAudioSample());
}

TEST_F(CaptureEngineTest, PreviewThrottleKeepsFramesApart) {
    CaptureEngine& e = engine();
    int shown = 0;
    // Times run from 10.00 to 10.11. The frame at 10.00 passes, 10.03 is 30 ms later and too
    // early, 10.04 passes, and so does 10.08.
    for (int i = 0; i < 12; ++i)
        if (e.shouldDeliverPreviewFrame(HostTime::fromSeconds(10 + i * 0.010))) ++shown;
    // 10 ms apart with a 1/30 s interval: every fourth frame.
    EXPECT_EQ(shown, 3);
    // A time before the last shown frame is refused too. The webcam preview keeps its own last
    // time, so the same 9 s passes there.
    EXPECT_FALSE(e.shouldDeliverPreviewFrame(HostTime::fromSeconds(9)));
    EXPECT_TRUE(e.shouldDeliverWebcamPreviewFrame(HostTime::fromSeconds(9)));
}

TEST_F(CaptureEngineTest, PauseAndResumeOnlyWhileRecording) {
    CaptureEngine& e = engine();
    // A refused pause must leave the paused state alone as well as return false.
    EXPECT_FALSE(e.pauseRecording());
    EXPECT_FALSE(e.isPaused());
    e.isRecording.set(true);
    // Recording but not paused: there is nothing to resume.
    EXPECT_FALSE(e.resumeRecording());
    EXPECT_TRUE(e.pauseRecording());
    // A second pause is refused, so it cannot open another interval inside the first.
    EXPECT_FALSE(e.pauseRecording());
    manual->runLoop.advance(2);
    EXPECT_TRUE(e.resumeRecording());
    EXPECT_FALSE(e.isPaused());
    // Only the accepted pause and resume pair leaves an interval; the refused calls before it add
    // none.
    EXPECT_EQ(e.pauseClock().completedIntervals().size(), 1u);
}

TEST_F(CaptureEngineTest, LiveSettingsFollowTheActiveRecording) {
    CaptureEngine& e = engine();
    // With no active configuration the request to show the webcam is turned into hidden, although
    // a new engine starts with it visible.
    e.setWebcamPresentation(true, true);
    EXPECT_FALSE(e.webcamVisible());
    EXPECT_FALSE(e.webcamFullFrame());
    RecordingConfig config;
    config.capturesWebcam = true;
    e.activeConfig.set(config);
    e.setWebcamPresentation(true, true);
    EXPECT_TRUE(e.webcamFullFrame());
    // Full frame depends on visibility: asking for a hidden webcam in full frame gives no full
    // frame.
    e.setWebcamPresentation(false, true);
    EXPECT_FALSE(e.webcamFullFrame());

    using M = PerformanceMode;
    // Automatic follows the machine's state: serious heat gives low power at 15 previews a second,
    // fair heat gives high quality at 60. A mode chosen by hand stays as chosen, so balanced holds
    // at 30 even with low power on and critical heat.
    const struct {
        M mode;
        bool lowPower;
        ThermalState thermal;
        M resolved;
        double interval;
    } modes[] = {
        {M::automatic, false, ThermalState::serious, M::lowPower, 1.0 / 15.0},
        {M::automatic, false, ThermalState::fair, M::highQuality, 1.0 / 60.0},
        {M::balanced, true, ThermalState::critical, M::balanced, 1.0 / 30.0},
    };
    for (const auto& row : modes) {
        e.applyPerformanceMode(row.mode, row.lowPower, row.thermal);
        EXPECT_EQ(e.selectedPerformanceMode(), row.mode);
        EXPECT_EQ(e.resolvedPerformanceMode(), row.resolved);
        EXPECT_EQ(e.previewMinimumInterval(), row.interval);
    }
}

// Runs the body and returns the text of the agent error it throws. Any other exception type passes
// through and fails the calling test.
std::string agentRefusal(const std::function<void()>& body) {
    try {
        body();
    } catch (const VexelAgentError& error) {
        return error.errorDescription();
    }
    return "";
}

TEST_F(CaptureEngineTest, AgentBeatsNeedARecordingAndACleanLabel) {
    CaptureEngine& e = engine();
    VexelMarkBeatPayload beat;
    // The spaces and line breaks around the word are there for the trimming checked further down.
    beat.label = " \n Intro\n";
    EXPECT_EQ(agentRefusal([&] { e.markAgentBeat(beat); }), "Vexelo is not recording.");
    e.isRecording.set(true);

    // Neither zero, negative, infinite nor NaN durations may pass. NaN needs its own entry, since
    // a plain test for "not above zero" written as a comparison with <= would let it through.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        beat.targetDurationSeconds = bad;
        EXPECT_EQ(agentRefusal([&] { e.markAgentBeat(beat); }),
                  "Beat target duration must be finite positive seconds.");
    }
    // The last bad duration is cleared so that the next refusal can only come from the point.
    beat.targetDurationSeconds.reset();
    beat.point = VexelBeatPointPayload{1, 1};
    // A display recording without an area has no space for coordinates.
    EXPECT_EQ(agentRefusal([&] { e.markAgentBeat(beat); }),
              "An active area or window recording is required for these beat coordinates.");
    // All the refusals so far must have stored nothing; a beat is checked in full before it is
    // added.
    EXPECT_TRUE(e.telemetryAgentBeats().empty());

    beat.point.reset();
    const VexelMarkBeatResult result = e.markAgentBeat(beat);
    ASSERT_EQ(e.telemetryAgentBeats().size(), 1u);
    const AgentSessionEvent& stored = e.telemetryAgentBeats().front();
    EXPECT_EQ(stored.label, "Intro");
    EXPECT_EQ(stored.id, result.id);
    // The stored source text is built from the same ID the caller gets back, so a result can be
    // matched to its event.
    EXPECT_EQ(stored.sourceUUID, "vexelo-beat:" + result.id.uuidString());
    EXPECT_EQ(stored.toolName, "vexelo_mark_beat");
    EXPECT_FALSE(stored.point);

    // A label of white space alone is refused, since nothing remains after trimming.
    beat.label = " \n\t";
    EXPECT_EQ(agentRefusal([&] { e.markAgentBeat(beat); }), "Beat label cannot be empty.");
}

TEST_F(CaptureEngineTest, InteractionsStretchTheBeatTheyFollow) {
    CaptureEngine& e = engine();
    e.isRecording.set(true);
    // A written frame opens the session first, so that the beat and the interactions below fall
    // within a running take.
    e.handleVideoSample(frame(100), written(Status::appended, 100));
    VexelMarkBeatPayload beat;
    beat.label = "Open the menu";
    e.markAgentBeat(beat);

    VexelAgentInteractionPayload use;
    use.id = Uuid::random();
    use.toolName = "browser_click";
    e.handleVideoSample(frame(101), written(Status::appended, 101));
    const VexelAgentInteractionResult began = e.recordAgentInteraction(use);
    EXPECT_TRUE(began.recorded);
    ASSERT_EQ(e.telemetryAgentBeats().size(), 2u);
    // The interaction is stored as an event of its own after the beat, linked to it through the
    // beat's source text.
    EXPECT_EQ(e.telemetryAgentBeats()[1].parentUUID, e.telemetryAgentBeats()[0].sourceUUID);
    EXPECT_EQ(e.telemetryAgentBeats()[1].detail, "Direct browser interaction");

    // A completion whose ID was never begun has no event to close, so it reports not recorded
    // instead of throwing.
    VexelAgentInteractionPayload unknown = use;
    unknown.id = Uuid::random();
    unknown.phase = VexelAgentInteractionPhase::completed;
    EXPECT_FALSE(e.recordAgentInteraction(unknown).recorded);

    e.handleVideoSample(frame(103), written(Status::appended, 103));
    use.phase = VexelAgentInteractionPhase::completed;
    const VexelAgentInteractionResult done = e.recordAgentInteraction(use);
    ASSERT_TRUE(done.recorded);
    // Completing with the ID used at the start closes that event, and its parent beat is stretched
    // to the same end.
    EXPECT_EQ(e.telemetryAgentBeats()[1].endT, done.timestamp);
    EXPECT_EQ(e.telemetryAgentBeats()[0].endT, done.timestamp);

    EXPECT_TRUE(e.pauseRecording());
    // The engine still counts as recording while paused, yet interactions are turned away.
    EXPECT_FALSE(e.recordAgentInteraction(use).recorded);
}

TEST_F(CaptureEngineTest, WindowTakeWaitsForTheNextWrittenFrame) {
    CaptureEngine& e = engine();
    EXPECT_EQ(agentRefusal([&] { e.recordWindowTake("window:7", "Editor"); }),
              "Vexelo is not recording.");
    e.isRecording.set(true);
    EXPECT_EQ(agentRefusal([&] { e.recordWindowTake("  ", "Editor"); }),
              "Window take key cannot be empty.");
    // No frame has been written yet, so both takes can only wait. The second replaces the first,
    // and window:7 never becomes an event.
    e.recordWindowTake("window:7", "Editor");
    e.recordWindowTake(" window:8 ", "Terminal");
    EXPECT_TRUE(e.telemetryAgentBeats().empty());
    // The frame at 50 s in a session begun at 48 s places the waiting take at 2.0 s. Its key has
    // lost the surrounding spaces.
    e.handleVideoSample(frame(50), written(Status::appended, 50, 48));
    ASSERT_EQ(e.telemetryAgentBeats().size(), 1u);
    EXPECT_EQ(e.telemetryAgentBeats()[0].windowKey, "window:8");
    EXPECT_EQ(e.telemetryAgentBeats()[0].label, "Terminal");
    EXPECT_DOUBLE_EQ(e.telemetryAgentBeats()[0].t, 2.0);
    // The waiting take is cleared once stored, otherwise the next frame would add it again.
    EXPECT_FALSE(e.pendingWindowTake());
}

TEST_F(CaptureEngineTest, WebcamPreviewStatusTextsAndFrameTimeout) {
    CaptureEngine& e = engine();
    e.handleWebcamPreviewStatus(WebcamCaptureStatus::starting("Pattern cam", "720p"));
    EXPECT_EQ(e.webcamPreviewStatusMessage(), "Starting Pattern cam\u2026");
    e.handleWebcamPreviewStatus(WebcamCaptureStatus::running("Pattern cam", "720p"));
    EXPECT_EQ(e.webcamPreviewStatusMessage(), "Waiting for frames from Pattern cam\u2026");
    // The wait for a first frame ends somewhere between 1.9 s and 2.1 s after the running status;
    // only the second advance crosses it.
    manual->runLoop.advance(1.9);
    EXPECT_EQ(e.webcamPreviewStatusMessage(), "Waiting for frames from Pattern cam\u2026");
    manual->runLoop.advance(0.2);
    EXPECT_EQ(e.webcamPreviewStatusMessage(),
              "Pattern cam is selected but not producing video frames.");

    // The first frame clears the message, becomes the preview picture and is counted.
    e.handleWebcamPreviewSample(frame(5));
    EXPECT_FALSE(e.webcamPreviewStatusMessage());
    EXPECT_TRUE(e.webcamPreviewPixelBuffer());
    EXPECT_EQ(e.deliveredPreviewFrameCount(), 1);

    // A stop during the wait leaves no text behind.
    e.handleWebcamPreviewStatus(WebcamCaptureStatus::running("Pattern cam", "720p"));
    // The stop must also disarm the pending wait, or advancing 3 s would bring up the "not
    // producing" text for a closed preview.
    e.stopWebcamPreview();
    manual->runLoop.advance(3);
    EXPECT_FALSE(e.webcamPreviewStatusMessage());

    e.handleWebcamPreviewStatus(WebcamCaptureStatus::running("Pattern cam", "720p"));
    // Denial arrives while the wait for frames is pending. The later timeout must not replace the
    // denial text.
    e.handleWebcamPreviewStatus(WebcamCaptureStatus::permissionDenied());
    manual->runLoop.advance(3);
    EXPECT_EQ(e.webcamPreviewStatusMessage(),
              "Camera access is denied for Vexelo on this computer.");
}

// Starts an operation and runs the main queue until its completion has been called, then hands
// back the error, null for success. A completion that does not come in time is recorded as a test
// failure.
std::exception_ptr completionOf(ManualEngine& m,
                                const std::function<void(CaptureCompletion)>& start) {
    bool done = false;
    std::exception_ptr result;
    start([&](std::exception_ptr error) {
        done = true;
        result = error;
    });
    EXPECT_TRUE(m.mainQueue.runUntil([&] { return done; }));
    return result;
}

// The pointer must not be null, since rethrowing a null one is undefined; callers assert that
// first. Errors of another type are not caught here.
CaptureError::Case captureErrorCase(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CaptureError& e) {
        return e.kind();
    }
}

TEST_F(CaptureEngineTest, RefusesStartsItCannotRun) {
    CaptureEngine& e = engine();
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::display(0);
    RecordingConfig config;
    config.frameRate = 0;
    // The default movie lies in a folder that does not exist, which is fine for the first two
    // refusals: they concern the frame rate and the running recording.
    const auto start = [&](RecordingConfig c,
                           std::filesystem::path movie = "/nonexistent/x.vexelo/recording.mov") {
        return completionOf(*manual, [&](CaptureCompletion done) {
            e.startRecording(filter, c, movie, std::nullopt, std::nullopt, {}, "Display",
                             CaptureSourceType::display(0), done);
        });
    };
    const std::exception_ptr zeroRate = start(config);
    ASSERT_TRUE(zeroRate);
    EXPECT_EQ(captureErrorCase(zeroRate), CaptureError::Case::invalidFrameRate);

    e.isRecording.set(true);
    config.frameRate = 30;
    const std::exception_ptr second = start(config);
    ASSERT_TRUE(second);
    EXPECT_EQ(captureErrorCase(second), CaptureError::Case::alreadyRecording);
    // Neither refused start may leave its configuration behind as the active one.
    EXPECT_FALSE(e.activeConfig());

    // A folder that already holds its movie: the writer would refuse it at the first frame and
    // the take would be lost, so the start is refused with the writer's reason.
    e.isRecording.set(false);
    // A random name keeps runs that share the temporary folder from meeting each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexelo-taken-" + Uuid::random().uuidString());
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / "recording.mov";
    std::ofstream(movie) << "an earlier take";
    const std::exception_ptr taken = start(config, movie);
    ASSERT_TRUE(taken);
    EXPECT_EQ(captureErrorCase(taken), CaptureError::Case::writerStartFailed);
    // The case alone would not show the reason, so the text is compared too, including the movie's
    // full path.
    try {
        std::rethrow_exception(taken);
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to start writing: A file already exists at " + movie.string() + ".");
    }
    EXPECT_FALSE(e.activeConfig());
    EXPECT_FALSE(e.isRecording());
    // The refusal must come before anything opens the file for writing; its old contents are read
    // back to prove it.
    std::ifstream kept(movie);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier take");
    std::filesystem::remove_all(folder);
}

TEST_F(CaptureEngineTest, StopOfAnIdleEngineReturnsNothing) {
    CaptureEngine& e = engine();
    bool done = false;
    // Starting from a made-up path means that the empty result below must have come from the
    // completion.
    std::optional<std::filesystem::path> url = "/x";
    e.stopRecording([&](std::optional<std::filesystem::path> movie, std::exception_ptr error) {
        done = true;
        url = movie;
        EXPECT_FALSE(error);
    });
    ASSERT_TRUE(manual->mainQueue.runUntil([&] { return done; }));
    EXPECT_FALSE(url);
    EXPECT_EQ(e.frameCount(), 0);
}

TEST(AwaitWithTimeout, FirstOutcomeWinsAndLaterOnesAreDropped) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> outcomes;
    // Completions may arrive on different threads, so the list is changed under the lock and the
    // waiting test is notified.
    auto record = [&](std::exception_ptr error) {
        std::lock_guard lock(mutex);
        outcomes.push_back(error ? errorText(error) : "done");
        changed.notify_all();
    };
    const auto timeout = std::make_exception_ptr(CaptureError::stopCaptureTimedOut());

    // This operation only puts its completion aside, which leaves the 0.05 s timeout to deliver
    // the outcome.
    CaptureCompletion late;
    awaitWithTimeout(
        0.05, timeout, [&](CaptureCompletion done) { late = done; }, record);
    awaitWithTimeout(
        5, timeout, [](CaptureCompletion done) { done(nullptr); }, record);
    awaitWithTimeout(
        5, timeout,
        [](CaptureCompletion done) {
            done(std::make_exception_ptr(std::runtime_error("stream refused")));
        },
        record);
    // The count is tested under the lock, so outcomes that arrived before the wait began are not
    // missed.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return outcomes.size() >= 3; }));
    // The lock is let go before the late call: were `record` to run on this thread, it would try
    // to lock a mutex the thread already holds.
    lock.unlock();
    late(nullptr);
    lock.lock();
    // The two immediate outcomes precede the one that took 50 ms, and the late success adds no
    // fourth entry.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"done", "stream refused",
                                                  "Timed out while stopping screen capture."}));
}

}  // namespace
}  // namespace vexelo
