/*
 * Drives the voice-over flow through whole takes, with a bench that stands in for the recorder,
 * the clock, the device lists and the movie loader. A recorder request stays pending until the
 * test answers it, so the order is fixed: start, prepare, begin, a countdown of three seconds, the
 * duration reading, playback, stop, movie load, review. Tests check the phase between these
 * answers, because that is where cancels, late replies and failures arrive. Results are read from
 * the flow's session, the shared state, the project in the store and the bench's logs of removed
 * movies, seeks and recorder calls.
 */
#include <gtest/gtest.h>

#include "VuzFlowBench.h"

namespace vexelo {
namespace {

using vuz_flow_bench::Bench;
using vuz_flow_bench::recorderError;
using Phase = TimelineVuzPhase::Kind;

// Returns a pointer into the project's own track list, so it is good only while that project lives
// and its tracks stay unchanged. Null means no track has the ID, which the tests use to check that
// a lane was not created.
const TimelineTrack* trackWithID(const TimelineProject& project, const std::string& id) {
    for (const TimelineTrack& track : project.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

// Collects copies in project order, so the result stays usable after the store changes. An unknown
// track ID gives an empty list.
std::vector<TimelineTrackClip> clipsOn(const TimelineProject& project, const std::string& id) {
    std::vector<TimelineTrackClip> clips;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == id) clips.push_back(clip);
    return clips;
}

TEST(VuzFlow, AudioTakeFromSetupToKeptClip) {
    Bench bench;
    bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
    // The playhead at the moment of recording becomes the take's start, so 12 comes back below as
    // the review start, the seek target and the clip start.
    bench.store.apply(TimelineEditOperation::SetPlayhead{12});
    bench.flow->handleVuzRecordButton();
    EXPECT_EQ(bench.phase(), Phase::setup);
    EXPECT_EQ(bench.flow->session().vuzAudioDeviceOptions.size(), 2u);
    bench.flow->setAudioDeviceID(std::string("mic-b"));

    bench.flow->startVuzRecording();
    EXPECT_EQ(bench.phase(), Phase::starting);
    ASSERT_EQ(bench.recorder->prepares.size(), 1u);
    // This reference points into the recorder's list of prepares and is read again after the
    // review. It holds because this test starts just one take; a second prepare could move the
    // elements.
    const auto& prepared = bench.recorder->prepares[0];
    EXPECT_EQ(prepared.mode, VuzCaptureMode::audioOnly);
    EXPECT_EQ(prepared.audioID, std::optional<std::string>("mic-b"));
    // "assets/vuz-" + an upper-case UUID + ".mov", inside the package.
    const std::string name = prepared.url.filename().string();
    EXPECT_EQ(prepared.url.parent_path(), "/packages/demo.vexelo/assets");
    // 4 characters of prefix, 36 of UUID and 4 of extension make 44, which is also why the
    // extension is read from position 40.
    ASSERT_EQ(name.size(), 4 + 36 + 4);
    EXPECT_EQ(name.substr(0, 4), "vuz-");
    EXPECT_EQ(name.substr(40), ".mov");
    const std::string id = name.substr(4, 36);
    ASSERT_TRUE(Uuid::fromString(id));
    // Parsing alone could accept lower-case letters. Formatting the parsed value again and
    // comparing it with the text also pins the upper-case form.
    EXPECT_EQ(Uuid::fromString(id)->uuidString(), id);

    // The movie is written from before the countdown.
    bench.recorder->answerPrepare();
    // A successful prepare is not enough to start counting. The countdown waits for the answer to
    // begin, which is when the movie is being written.
    EXPECT_EQ(bench.phase(), Phase::starting);
    bench.recorder->answerBegin();
    EXPECT_EQ(bench.state.vuzPhase, (TimelineVuzPhase{Phase::countdown, 3}));
    // The steps straddle the first tick: 0.99 s leaves the count at 3, and 0.02 s more makes 1.01
    // s and turns it to 2. The later steps of one second then land just past each tick.
    bench.advance(0.99);
    EXPECT_EQ(bench.state.vuzPhase.countdown, 3);
    bench.advance(0.02);
    EXPECT_EQ(bench.state.vuzPhase, (TimelineVuzPhase{Phase::countdown, 2}));
    bench.advance(1);
    EXPECT_EQ(bench.state.vuzPhase, (TimelineVuzPhase{Phase::countdown, 1}));
    EXPECT_EQ(bench.starts, 0);
    bench.advance(1);
    // The end of the countdown does not start playback by itself. The flow first asks how much of
    // the movie is already written, and the answer, 3.2, becomes the offset at which the narration
    // begins in the movie.
    ASSERT_TRUE(bench.recorder->pendingDuration);
    bench.recorder->answerDuration(3.2);
    EXPECT_EQ(bench.phase(), Phase::recording);
    EXPECT_EQ(bench.starts, 1);
    EXPECT_TRUE(bench.state.isPlaying);

    // The timeline plays on while the user narrates; the button stops the take.
    bench.playTo(20.5);
    bench.flow->handleVuzRecordButton();
    // Playback pauses at once, but the phase stays at recording until the recorder has finished
    // the file and the movie has been loaded.
    EXPECT_EQ(bench.phase(), Phase::recording);
    EXPECT_FALSE(bench.state.isPlaying);
    bench.recorder->answerStop();
    ASSERT_EQ(bench.loads.size(), 1u);
    // The movie is 12.2 s long, of which 3.2 s precede the narration, leaving 9.0 s. The timeline
    // played from 12 to 20.5, which is 8.5 s, and the shorter of the two becomes the duration.
    bench.movieLoaded(3.2 + 9.0);
    ASSERT_EQ(bench.phase(), Phase::review);
    ASSERT_TRUE(bench.state.vuzReviewTake);
    const TimelineVuzReviewTake take = *bench.state.vuzReviewTake;
    EXPECT_EQ(take.url, prepared.url);
    EXPECT_EQ(take.mediaRelativePath, "assets/" + name);
    EXPECT_DOUBLE_EQ(take.start, 12);
    EXPECT_DOUBLE_EQ(take.sourceStart, 3.2);
    EXPECT_NEAR(take.duration, 8.5, 1e-9);
    EXPECT_FALSE(take.includesWebcam);
    EXPECT_FALSE(take.webcamClipID);
    // Back at the take's start, ready to listen.
    EXPECT_DOUBLE_EQ(bench.store.project().playhead, 12);
    EXPECT_EQ(bench.seeks.back(), std::make_pair(12.0, false));
    // The review take now holds the movie's URL, so the session no longer lists it as a prepared
    // output.
    EXPECT_FALSE(bench.flow->session().vuzPreparedOutputURL);

    const std::size_t undoDepth = bench.store.undoStack().size();
    bench.flow->keepVuzTake();
    EXPECT_EQ(bench.phase(), Phase::idle);
    EXPECT_FALSE(bench.state.vuzReviewTake);
    // Keeping adds the track and its clip as a single undo step, so one undo takes back both.
    EXPECT_EQ(bench.store.undoStack().size(), undoDepth + 1);
    EXPECT_EQ(bench.waveforms, std::vector<std::string>{"vuz-commit"});
    const TimelineTrack* audio = trackWithID(bench.store.project(), "vuz_audio");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->source, "vuz");
    const auto clips = clipsOn(bench.store.project(), "vuz_audio");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].mediaRelativePath, take.mediaRelativePath);
    EXPECT_DOUBLE_EQ(clips[0].start, 12);
    // The clip ends at its start plus the take's duration: 12 + 8.5 = 20.5.
    EXPECT_NEAR(clips[0].end, 20.5, 1e-9);
    EXPECT_DOUBLE_EQ(clips[0].sourceStart, 3.2);
    EXPECT_FALSE(trackWithID(bench.store.project(), "vuz_webcam"));
    // The kept clip refers to the movie by its relative path, so keeping must leave the file in
    // place.
    EXPECT_TRUE(bench.removed.empty());
}

TEST(VuzFlow, WatchStopsOnceAtTheOutPoint) {
    // The recording runs against an end at 30. At 29.5 the watch lets it go on; at 29.995 it is
    // near enough to the end to stop, so the playhead need not reach 30 exactly.
    Bench bench(30);
    bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
    bench.recordFrom(24);
    ASSERT_EQ(bench.phase(), Phase::recording);
    bench.playTo(29.5);
    bench.advance(0.35);
    EXPECT_EQ(bench.recorder->stops, 0);
    bench.playTo(29.995);
    bench.advance(0.1);
    EXPECT_EQ(bench.recorder->stops, 1);
    // While the stop finishes, neither the watch nor the button stop again.
    bench.flow->handleVuzRecordButton();
    // The phase still reads recording here, so the flow cannot rely on the phase alone to tell
    // that a stop is under way. A second stop would reach a recorder that is already finishing its
    // file.
    bench.flow->stopVuzRecording();
    bench.advance(1);
    EXPECT_EQ(bench.recorder->stops, 1);
    bench.recorder->answerStop();
    // A movie of 40 s is far longer than the played span, so the span decides the length: 29.995 -
    // 24 = 5.995 s.
    bench.movieLoaded(40);
    ASSERT_TRUE(bench.state.vuzReviewTake);
    EXPECT_NEAR(bench.state.vuzReviewTake->duration, 29.995 - 24, 1e-9);
    EXPECT_DOUBLE_EQ(bench.store.project().playhead, 24);
}

// The source start is the written reading, raised to zero if negative and capped at the movie's
// length. The duration is the smaller of the played span and what the movie has left after that
// point. For 3 written, a movie of 2 and 10 played, the start is min(3, 2) = 2 and the duration
// min(2 - 2, 10) = 0.
TEST(VuzFlow, TakeLengthIsTheShorterOfMovieAndPlayedSpan) {
    struct Case {
        double written;
        double movie;
        double played;
        double sourceStart;
        double duration;
    };
    const Case cases[] = {
        {3, 20, 10, 3, 10},  // the timeline played less than was recorded
        {3, 8, 10, 3, 5},    // the recorder stopped early
        {3, 2, 10, 2, 0},    // the countdown is longer than the whole movie
        {-1, 5, 4, 0, 4},    // a reading below zero counts as none
    };
    for (const Case& c : cases) {
        Bench bench;
        bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
        bench.recordFrom(5, c.written);
        bench.playTo(5 + c.played);
        bench.flow->stopVuzRecording();
        bench.recorder->answerStop();
        bench.movieLoaded(c.movie);
        // Even the case with zero duration reaches the review with a take, so code that reads a
        // take must cope with an empty one.
        ASSERT_TRUE(bench.state.vuzReviewTake) << c.movie;
        EXPECT_NEAR(bench.state.vuzReviewTake->sourceStart, c.sourceStart, 1e-9) << c.movie;
        EXPECT_NEAR(bench.state.vuzReviewTake->duration, c.duration, 1e-9) << c.movie;
    }
}

TEST(VuzFlow, CancelLeavesNothingRunningAndSaysNothing) {
    {
        // During the countdown.
        Bench other;
        other.flow->handleVuzRecordButton();
        other.flow->startVuzRecording();
        other.recorder->answerPrepare();
        other.recorder->answerBegin();
        // After 1.5 s one tick has passed and the next is half a second away, so the cancel falls
        // between two ticks with the countdown still running.
        other.advance(1.5);
        ASSERT_EQ(other.state.vuzPhase, (TimelineVuzPhase{Phase::countdown, 2}));
        // During the countdown the record button acts as cancel, through the same route as an
        // explicit cancel.
        other.flow->handleVuzRecordButton();
        EXPECT_EQ(other.phase(), Phase::idle);
        EXPECT_EQ(other.recorder->cancels, 1);
        EXPECT_FALSE(other.flow->session().vuzErrorMessage);
        EXPECT_FALSE(other.flow->session().vuzPreparedOutputURL);
        // Five seconds go well past the point where the countdown would have ended. A tick that
        // survived the cancel would show up as a duration request or a playback start.
        other.advance(5);
        EXPECT_EQ(other.phase(), Phase::idle);
        EXPECT_EQ(other.starts, 0);
        EXPECT_FALSE(other.recorder->pendingDuration);
    }
    {
        // While the recorder prepares: its late answers end the take it began.
        Bench bench;
        bench.flow->handleVuzRecordButton();
        bench.flow->startVuzRecording();
        bench.flow->cancelVuzRecording();
        EXPECT_EQ(bench.recorder->cancels, 1);
        bench.recorder->answerPrepare();
        EXPECT_FALSE(bench.recorder->pendingBegin);
        // The first cancel came before the recorder was ready, so the late success leaves it
        // prepared for a take nobody wants. The flow cancels again to release it, and does not go
        // on to begin.
        EXPECT_EQ(bench.recorder->cancels, 2);
        EXPECT_EQ(bench.phase(), Phase::idle);
        EXPECT_FALSE(bench.flow->session().vuzErrorMessage);
    }
    {
        // A failure reported after the cancel changes nothing either.
        Bench bench;
        bench.flow->handleVuzRecordButton();
        bench.flow->startVuzRecording();
        bench.flow->cancelVuzRecording();
        // The same failure during a live take would open the setup with a message. Here the take
        // is already over, so the error is dropped.
        bench.recorder->answerPrepare(recorderError(VuzCaptureError::noMicrophone()));
        EXPECT_EQ(bench.phase(), Phase::idle);
        EXPECT_FALSE(bench.flow->session().vuzErrorMessage);
    }
    {
        // A new take started before the old one's answer keeps its recorder.
        Bench bench;
        bench.flow->handleVuzRecordButton();
        bench.flow->startVuzRecording();
        // The answer is moved out because the second take's prepare takes the same slot. That lets
        // the test deliver the first take's answer after the second has started.
        auto first = std::move(bench.recorder->pendingPrepare);
        bench.flow->cancelVuzRecording();
        bench.flow->handleVuzRecordButton();
        bench.flow->startVuzRecording();
        first(nullptr);
        // The count stays at the one explicit cancel. Both takes share one recorder, so a stale
        // success that cancelled it, as in the case above, would end the newer take. The flow must
        // tell which take an answer belongs to and whether another has begun since.
        EXPECT_EQ(bench.recorder->cancels, 1);
        EXPECT_EQ(bench.phase(), Phase::starting);
    }
}

TEST(VuzFlow, FailuresReturnToTheSetupWithTheirText) {
    {
        Bench bench;
        bench.flow->handleVuzRecordButton();
        bench.flow->startVuzRecording();
        bench.recorder->answerPrepare(recorderError(VuzCaptureError::microphonePermissionDenied()));
        EXPECT_EQ(bench.phase(), Phase::setup);
        EXPECT_EQ(bench.flow->session().vuzErrorMessage,
                  std::optional<std::string>("Microphone access is required to record a dub."));
        // Opening the setup anew from the button clears it; its reappearance does not.
        bench.flow->vuzSetupDidAppear();
        EXPECT_TRUE(bench.flow->session().vuzErrorMessage);
        bench.flow->handleVuzRecordButton();
        EXPECT_FALSE(bench.flow->session().vuzErrorMessage);
    }
    {
        Bench bench;
        bench.flow->handleVuzRecordButton();
        bench.flow->startVuzRecording();
        bench.recorder->answerPrepare();
        bench.recorder->answerBegin();
        // The recorder stops writing after a successful begin, without reporting an error. The
        // flow finds out at the latest when the countdown ends and fails the take instead of
        // playing the timeline with nothing being recorded.
        bench.recorder->writing = false;
        bench.advance(3);
        EXPECT_EQ(bench.phase(), Phase::setup);
        EXPECT_EQ(bench.flow->session().vuzErrorMessage,
                  std::optional<std::string>("The voice-over recorder was not ready."));
    }
    {
        Bench bench;
        bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
        bench.recordFrom(1);
        bench.flow->stopVuzRecording();
        // The error arrives as the answer to the stop, when the narration is already over. No take
        // is made from it, and the detail is shown behind a general prefix.
        bench.recorder->answerStop(
            recorderError(VuzCaptureError::recordingFailed("The disk is full.")));
        EXPECT_EQ(bench.phase(), Phase::setup);
        EXPECT_EQ(bench.flow->session().vuzErrorMessage,
                  std::optional<std::string>("Voice-over recording failed: The disk is full."));
        EXPECT_FALSE(bench.state.vuzReviewTake);
    }
    {
        // A movie whose length cannot be read.
        Bench bench;
        bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
        bench.recordFrom(1);
        bench.flow->stopVuzRecording();
        bench.recorder->answerStop();
        bench.movieLoaded(std::nullopt);
        EXPECT_EQ(bench.phase(), Phase::setup);
        EXPECT_EQ(bench.flow->session().vuzErrorMessage,
                  std::optional<std::string>("The movie could not be read."));
    }
    {
        // A failure the recorder reports by itself sets the message, not the phase.
        Bench bench;
        bench.recordFrom(1);
        bench.recorder->onStatusChange(VuzCaptureStatus::failed("Microphone lost."));
        EXPECT_EQ(bench.phase(), Phase::recording);
        EXPECT_EQ(bench.flow->session().vuzErrorMessage,
                  std::optional<std::string>("Microphone lost."));
        // A later idle status does not count as recovery: the message stays, so the user can still
        // read why the microphone was lost.
        bench.recorder->onStatusChange(VuzCaptureStatus::idle());
        EXPECT_EQ(bench.flow->session().vuzErrorMessage,
                  std::optional<std::string>("Microphone lost."));
    }
}

TEST(VuzFlow, CameraTakeWithoutVideoIsRejectedAndItsMovieRemoved) {
    Bench bench;
    // The rest of the test rests on the camera being the default mode, since a movie without video
    // is a normal result for an audio-only take.
    ASSERT_EQ(bench.flow->session().vuzMode, VuzCaptureMode::audioAndWebcam);
    bench.recordFrom(2);
    bench.playTo(6);
    bench.flow->stopVuzRecording();
    bench.recorder->answerStop();
    bench.movieLoaded(8, false);
    EXPECT_EQ(bench.phase(), Phase::setup);
    EXPECT_EQ(bench.flow->session().vuzErrorMessage,
              std::optional<std::string>("The selected camera did not produce video. Refresh "
                                         "sources or choose a different camera."));
    // No take will ever hold this movie, so the flow deletes it and forgets the prepared URL.
    // Otherwise the file would stay in the package with nothing referring to it.
    EXPECT_EQ(bench.removed, std::vector<std::filesystem::path>{bench.recorder->prepares[0].url});
    EXPECT_FALSE(bench.flow->session().vuzPreparedOutputURL);
    EXPECT_FALSE(bench.state.vuzReviewTake);
}

TEST(VuzFlow, CameraTakeKeepsBothClipsAndShowsThePicture) {
    Bench bench;
    bench.recordFrom(2);
    bench.playTo(6);
    bench.flow->stopVuzRecording();
    bench.recorder->answerStop();
    bench.movieLoaded(10, true);
    ASSERT_TRUE(bench.state.vuzReviewTake);
    EXPECT_TRUE(bench.state.vuzReviewTake->includesWebcam);
    ASSERT_TRUE(bench.state.vuzReviewTake->webcamClipID);
    // One movie yields two clips, one per lane. They need different IDs so that each can be found
    // on its own in the project.
    EXPECT_NE(*bench.state.vuzReviewTake->webcamClipID, bench.state.vuzReviewTake->audioClipID);
    // The picture is switched on as soon as the review starts, before the take is kept, so that
    // the user can see it while deciding.
    EXPECT_TRUE(bench.state.showWebcamPip);
    bench.flow->keepVuzTake();
    EXPECT_EQ(clipsOn(bench.store.project(), "vuz_audio").size(), 1u);
    ASSERT_EQ(clipsOn(bench.store.project(), "vuz_webcam").size(), 1u);
    EXPECT_EQ(bench.webcamSyncs, 1);
}

TEST(VuzFlow, ReviewActions) {
    {
        // Redo twice: each removes the take before it; the new take starts where it began.
        Bench bench;
        bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
        std::vector<std::filesystem::path> movies;
        // This helper brings only the first take to recording. Redo starts the next one by itself,
        // so the loop answers prepare, begin, countdown and duration by hand.
        bench.recordFrom(4);
        for (int take = 0; take < 3; ++take) {
            bench.playTo(9);
            bench.flow->stopVuzRecording();
            bench.recorder->answerStop();
            bench.movieLoaded(12);
            ASSERT_EQ(bench.phase(), Phase::review);
            movies.push_back(bench.state.vuzReviewTake->url);
            if (take == 2) break;
            // Moving the playhead to 7 makes the next check telling: redo must go back to 4, the
            // take's own start, and not record from wherever the user stopped listening.
            bench.playTo(7);
            bench.flow->redoVuzTake();
            EXPECT_DOUBLE_EQ(bench.store.project().playhead, 4);
            EXPECT_EQ(bench.phase(), Phase::starting);
            EXPECT_FALSE(bench.state.vuzReviewTake);
            bench.recorder->answerPrepare();
            bench.recorder->answerBegin();
            bench.advance(3);
            bench.recorder->answerDuration(3);
        }
        // Three takes were made but only the first two were replaced. The third is still under
        // review, so its movie must not be on the list.
        EXPECT_EQ(bench.removed, (std::vector<std::filesystem::path>{movies[0], movies[1]}));
        EXPECT_NE(movies[0], movies[1]);
        EXPECT_NE(movies[1], movies[2]);
        EXPECT_EQ(bench.recorder->prepares.size(), 3u);
    }
    {
        // Discard removes the movie and leaves the playhead at the take's start.
        Bench bench;
        bench.recordFrom(4);
        bench.playTo(9);
        bench.flow->stopVuzRecording();
        bench.recorder->answerStop();
        bench.movieLoaded(12, true);
        const std::filesystem::path movie = bench.state.vuzReviewTake->url;
        // The record button has no effect during a review, so a stray press cannot overwrite a
        // take that has been neither kept nor discarded.
        bench.flow->handleVuzRecordButton();
        EXPECT_EQ(bench.phase(), Phase::review);
        bench.flow->discardVuzTake();
        EXPECT_EQ(bench.phase(), Phase::idle);
        EXPECT_EQ(bench.removed, std::vector<std::filesystem::path>{movie});
        EXPECT_DOUBLE_EQ(bench.store.project().playhead, 4);
        EXPECT_TRUE(bench.store.project().trackClips.empty());
    }
    {
        // Without a take: Add does nothing, Discard returns to idle, Redo starts a take.
        Bench bench;
        // The phase is set by hand, which gives a review without a take, a state the normal path
        // does not produce.
        bench.state.vuzPhase = {Phase::review};
        bench.flow->keepVuzTake();
        EXPECT_EQ(bench.phase(), Phase::review);
        bench.flow->redoVuzTake();
        EXPECT_EQ(bench.phase(), Phase::starting);
        EXPECT_TRUE(bench.removed.empty());
        bench.flow->cancelVuzRecording();
        bench.state.vuzPhase = {Phase::review};
        bench.flow->discardVuzTake();
        EXPECT_EQ(bench.phase(), Phase::idle);
    }
}

TEST(VuzFlow, SetupChoices) {
    Bench bench;
    bench.flow->handleVuzRecordButton();
    // Opening the setup can look up cameras itself, so the count is taken afterwards and later
    // checks compare against it.
    const int lookups = bench.cameraLookups;
    // Audio neither refreshes the lists nor forgets the camera.
    bench.flow->setCameraDeviceID(std::string("cam-a"));
    bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
    EXPECT_EQ(bench.flow->session().vuzMode, VuzCaptureMode::audioOnly);
    EXPECT_EQ(bench.cameraLookups, lookups);
    EXPECT_EQ(bench.flow->session().vuzCameraDeviceID, std::optional<std::string>("cam-a"));
    // The active mode again keeps even a message.
    bench.recorder->onStatusChange(VuzCaptureStatus::failed("Something failed."));
    bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
    EXPECT_TRUE(bench.flow->session().vuzErrorMessage);
    // A change clears it and the picture; the camera refreshes both lists.
    bench.recorder->onPreviewImage(VuzPreviewImage{});
    bench.flow->selectVuzMode(TimelineVuzModeOption::audioAndWebcam);
    EXPECT_FALSE(bench.flow->session().vuzErrorMessage);
    EXPECT_FALSE(bench.flow->session().vuzPreviewImage);
    EXPECT_EQ(bench.cameraLookups, lookups + 1);

    // A device that went away falls back to the default at the next refresh.
    bench.flow->setAudioDeviceID(std::string("mic-b"));
    bench.microphones = {{"mic-a", "Desk Mic (renamed)"}};
    bench.flow->vuzSetupDidAppear();
    EXPECT_FALSE(bench.flow->session().vuzAudioDeviceID);
    EXPECT_EQ(bench.flow->session().vuzCameraDeviceID, std::optional<std::string>("cam-a"));
    // Microphones are matched by ID: the choice of mic-a survives the refresh although its name
    // has changed.
    bench.flow->setAudioDeviceID(std::string("mic-a"));
    bench.flow->refreshVuzDevices();
    EXPECT_EQ(bench.flow->session().vuzAudioDeviceID, std::optional<std::string>("mic-a"));

    // The modes are fixed while a take is under way.
    bench.flow->startVuzRecording();
    bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
    // The mode is still the camera mode chosen above, so the refused switch to audio is visible
    // here.
    EXPECT_EQ(bench.flow->session().vuzMode, VuzCaptureMode::audioAndWebcam);
    bench.flow->cancelVuzRecording();

    // Dismissing the popover: from the setup back to idle, elsewhere nothing.
    bench.flow->setVuzSetupPresented(true);
    EXPECT_TRUE(bench.flow->isVuzSetupPresented());
    bench.flow->setVuzSetupPresented(false);
    EXPECT_EQ(bench.phase(), Phase::idle);
    // Closing the popover must not end a running take, so only the setup phase reacts to the
    // dismissal.
    bench.state.vuzPhase = {Phase::countdown, 2};
    bench.flow->setVuzSetupPresented(false);
    EXPECT_EQ(bench.state.vuzPhase, (TimelineVuzPhase{Phase::countdown, 2}));

    // The lanes' button chooses the camera mode.
    Bench lanes;
    lanes.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
    lanes.flow->addVoiceoverFromLane();
    EXPECT_EQ(lanes.flow->session().vuzMode, VuzCaptureMode::audioAndWebcam);
    EXPECT_EQ(lanes.phase(), Phase::setup);

    // On a machine without a camera the voice is recorded alone, whatever asked for the camera.
    Bench noCamera;
    // The list is emptied before the first action, so both the lane's button and the explicit
    // choice of the camera mode end up at audio only.
    noCamera.cameras.clear();
    noCamera.flow->addVoiceoverFromLane();
    noCamera.flow->vuzSetupDidAppear();
    EXPECT_EQ(noCamera.flow->session().vuzMode, VuzCaptureMode::audioOnly);
    noCamera.flow->selectVuzMode(TimelineVuzModeOption::audioAndWebcam);
    EXPECT_EQ(noCamera.flow->session().vuzMode, VuzCaptureMode::audioOnly);
}

TEST(VuzFlow, LiveCameraFramesAreThrottledAndShownOnlyWhileCountingOrRecording) {
    Bench bench;
    bench.flow->handleVuzRecordButton();
    bench.flow->startVuzRecording();
    VuzPreviewImage frame;
    // The width serves as a label that tells which frame the session currently holds.
    frame.width = 4;
    bench.recorder->onPreviewImage(frame);
    ASSERT_TRUE(bench.flow->session().vuzPreviewImage);
    EXPECT_FALSE(bench.flow->isLiveVuzCameraVisible());  // still starting
    bench.recorder->answerPrepare();
    bench.recorder->answerBegin();
    EXPECT_TRUE(bench.flow->isLiveVuzCameraVisible());
    // Frames closer than 1/12 s apart are dropped.
    frame.width = 8;
    // The limit is about 0.083 s. At 0.05 s the frame is dropped; 0.04 s later it is 0.09 s since
    // the last accepted frame, so it passes. A dropped frame does not restart the interval.
    bench.now += 0.05;
    bench.recorder->onPreviewImage(frame);
    EXPECT_EQ(bench.flow->session().vuzPreviewImage->width, 4);
    bench.now += 0.04;
    bench.recorder->onPreviewImage(frame);
    EXPECT_EQ(bench.flow->session().vuzPreviewImage->width, 8);
    bench.advance(3);
    bench.recorder->answerDuration(3);
    EXPECT_TRUE(bench.flow->isLiveVuzCameraVisible());
    bench.flow->cancelVuzRecording();
    EXPECT_FALSE(bench.flow->isLiveVuzCameraVisible());

    Bench audio;
    audio.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
    audio.recordFrom(0);
    audio.recorder->onPreviewImage(frame);
    // This take is recording and a frame has arrived, yet nothing is shown, because visibility
    // also depends on the mode.
    EXPECT_FALSE(audio.flow->isLiveVuzCameraVisible());
    // The level follows the recorder.
    audio.recorder->onLevelChange(0.4f);
    EXPECT_FLOAT_EQ(audio.flow->session().vuzLevel, 0.4f);
    EXPECT_GT(audio.changes[TimelineVuzChange::level], 0);
}

TEST(VuzFlow, ClosingTheEditorEndsATakeAndRemovesAnUnkeptMovie) {
    {
        Bench bench;
        bench.recordFrom(1);
        bench.flow.reset();
        EXPECT_EQ(bench.recorder->cancels, 1);
        // The recorder outlives the flow here, so its callbacks have to be cleared. One left in
        // place would call into a destroyed object.
        EXPECT_FALSE(bench.recorder->onLevelChange);
    }
    {
        Bench bench;
        bench.recordFrom(1);
        bench.playTo(4);
        bench.flow->stopVuzRecording();
        bench.recorder->answerStop();
        bench.movieLoaded(8, true);
        const std::filesystem::path movie = bench.state.vuzReviewTake->url;
        bench.flow.reset();
        // A take still under review has no clip in the project, so its movie is deleted together
        // with the flow.
        EXPECT_EQ(bench.removed, std::vector<std::filesystem::path>{movie});
    }
    {
        // Answers after the flow has gone find nothing.
        Bench bench;
        bench.flow->handleVuzRecordButton();
        bench.flow->startVuzRecording();
        // The pending answer is taken out first, so it can still be called once the flow is
        // destroyed. It must then notice that the flow is gone, and not ask the recorder to begin.
        auto late = std::move(bench.recorder->pendingPrepare);
        bench.flow.reset();
        late(nullptr);
        EXPECT_FALSE(bench.recorder->pendingBegin);
    }
}

}  // namespace
}  // namespace vexelo
