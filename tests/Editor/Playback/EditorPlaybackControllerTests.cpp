/*
 * Checks how the playback controller moves the playhead and keeps the screen, webcam, voice-over
 * and music players in step with it. Tests set up a project, start, scrub or seek through the
 * controller, advance fake clocks by hand, then read the playhead and the calls the fake players
 * recorded. The bench's clock drives time unless a device clock is set. While playing, the
 * playhead is worked out from a start time and a start playhead, so pausing, scrubbing and
 * resuming must each reset that pair. Seeks carry a tolerance and a count that depend on mode and
 * activity.
 */
#include <gtest/gtest.h>

#include "PlaybackTestBench.h"

namespace vexelo {
namespace editor_playback_controller_tests {

using namespace playback_test_bench;

TEST(EditorPlayback, PlayingRunsTheLoopAtThePolicyRateAndStopsAtTheEnd) {
    const struct {
        PerformanceMode mode;
        // Timer intervals in nanoseconds, rounded to the nearest: 60 passes a second give
        // 1,000,000,000 / 60 = 16,666,667, and the other rows are 30 and 15 a second.
        std::int64_t interval;
    } modes[] = {{PerformanceMode::highQuality, 16'666'667},
                 {PerformanceMode::balanced, 33'333'333},
                 {PerformanceMode::lowPower, 66'666'667}};
    for (const auto& m : modes) {
        PlaybackBench b(screenProject(10));
        b.mode = m.mode;
        b.controller.togglePlayback();
        EXPECT_TRUE(b.state.isPlaying);
        EXPECT_EQ(b.timerInterval, m.interval);
        EXPECT_DOUBLE_EQ(b.screen->playRate, 1);
    }

    PlaybackBench b(screenProject(10));
    b.controller.togglePlayback();
    EXPECT_TRUE(b.tick(2.5));
    EXPECT_DOUBLE_EQ(b.playhead(), 2.5);
    // 2.5 + 8 overshoots the 10 s timeline, so the playhead is held at 10. The false result tells
    // the timer to stop, and the player's rate goes to 0 in the same pass.
    EXPECT_FALSE(b.tick(8));
    EXPECT_DOUBLE_EQ(b.playhead(), 10);
    EXPECT_FALSE(b.state.isPlaying);
    EXPECT_FALSE(b.timerInterval);
    EXPECT_DOUBLE_EQ(b.screen->playRate, 0);

    // Play at the end does not rewind: the first pass stops it again.
    b.controller.togglePlayback();
    EXPECT_FALSE(b.tick(0.03));
    EXPECT_DOUBLE_EQ(b.playhead(), 10);
    EXPECT_FALSE(b.state.isPlaying);
}

// With a sound device, the playhead keeps to the sound heard: it waits for the first sound to
// come out and then runs on the device's clock, however the steady clock runs.
TEST(EditorPlayback, ThePlayheadFollowsTheSoundDevicesClock) {
    PlaybackBench b(screenProject(10));
    // The device clock starts at 50 to show that its absolute value does not matter, just the time
    // passed since playback began.
    b.deviceClock = 50;
    b.deviceLatency = 0.1;
    b.controller.togglePlayback();
    // The steady clock jumps by 0.5 but the device has moved 0.05, less than its latency of 0.1,
    // so the playhead must not leave 0.
    b.clock += 0.5;
    *b.deviceClock += 0.05;
    b.controller.runPlaybackLoopIteration();
    EXPECT_DOUBLE_EQ(b.playhead(), 0) << "nothing heard yet";
    *b.deviceClock += 0.35;
    b.controller.runPlaybackLoopIteration();
    // The device has now run 0.05 + 0.35 = 0.4 s; less the 0.1 s latency, 0.3 s has been heard.
    EXPECT_NEAR(b.playhead(), 0.3, 1e-9);
    // A scrub while playing starts the clock again from the scrubbed time, once it is heard.
    b.controller.scrubPlayhead(true, 5);
    *b.deviceClock += 0.1;
    b.controller.runPlaybackLoopIteration();
    // Exactly one latency has passed since the scrub, so the sound from 5 s is just coming out.
    EXPECT_NEAR(b.playhead(), 5, 1e-9);
    *b.deviceClock += 1;
    // Seven extra seconds on the steady clock change nothing: the device moved 1 s, so the
    // playhead goes from 5 to 6.
    b.clock += 7;
    b.controller.runPlaybackLoopIteration();
    EXPECT_NEAR(b.playhead(), 6, 1e-9);
}

TEST(EditorPlayback, StopsAtTheDraggedEndMarker) {
    PlaybackBench b(screenProject(10));
    b.controller.togglePlayback();
    // Shortened after playback has started, so the loop must read the end on each pass instead of
    // keeping the one it began with.
    b.displayedDuration = 4;
    EXPECT_FALSE(b.tick(5));
    EXPECT_DOUBLE_EQ(b.playhead(), 4);
    EXPECT_FALSE(b.state.isPlaying);
}

TEST(EditorPlayback, SeeksOnlyWhereTheScreenClipChanges) {
    TimelineProject p = screenProject(10);
    p.sourceDuration = 30;
    // The clips touch on the timeline but jump from 5 to 20 in the source, so the player cannot
    // simply run on across the cut. The source is made 30 s long to contain that range.
    p.trackClips = {clipOn("screen", 0, 5, 0, 5), clipOn("screen", 5, 10, 20, 25)};
    PlaybackBench b(p);
    b.controller.togglePlayback();
    const long seeksAtStart = b.controller.editorSeekCount();
    for (int i = 0; i < 4; ++i) b.tick(1);
    EXPECT_EQ(b.controller.editorSeekCount(), seeksAtStart);
    EXPECT_TRUE(b.screen->rates.size() == 1) << "steady playback sends no rate changes";

    b.tick(1.5);  // 5.5: into the second clip
    EXPECT_EQ(b.controller.editorSeekCount(), seeksAtStart + 1);
    // Half a second into the second clip: 20 + (5.5 - 5) = 20.5. The tolerance is one frame at the
    // balanced rate of 30.
    EXPECT_NEAR(b.screen->seeks.back().time, 20.5, 1.0 / 600);
    EXPECT_NEAR(b.screen->seeks.back().tolerance, 1.0 / 30, 1e-9);
    b.tick(1);
    b.tick(1);
    EXPECT_EQ(b.controller.editorSeekCount(), seeksAtStart + 1);
    // Both clips play one file: crossing them never reloads it.
    EXPECT_EQ(b.screen->replacements, 1);
}

TEST(EditorPlayback, AFrameHoldKeepsTheScreenStillWhileThePlayheadMoves) {
    TimelineProject p = screenProject(10);
    // A hold has an empty source range, 3 to 3, spread over ten timeline seconds.
    TimelineTrackClip hold = clipOn("screen", 0, 10, 3, 3);
    hold.isHold = true;
    p.trackClips = {hold};
    PlaybackBench b(p);
    b.controller.togglePlayback();
    for (int i = 1; i <= 5; ++i) {
        // The fake's rate is disturbed before each pass, so a controller that stopped the player
        // just once would fail here.
        b.screen->playRate = 0.5;  // drifted
        b.tick(1);
        EXPECT_DOUBLE_EQ(b.screen->playRate, 0) << i;
        EXPECT_DOUBLE_EQ(b.playhead(), i);
    }
    EXPECT_NEAR(b.screen->seeks.front().time, 3, 1e-9);
}

TEST(EditorPlayback, AHiddenOrMissingScreenPausesItsPlayerAtEverySeek) {
    TimelineProject hidden = screenProject(10);
    hidden.tracks[0].isVisible = false;
    TimelineProject missing = screenProject(10);
    missing.mediaURL = "/pkg/gone.mov";
    for (const TimelineProject& p : {hidden, missing}) {
        PlaybackBench b(p);
        // Set running first, so that the 0 below proves the seek paused the player and it was not
        // idle already.
        b.screen->playRate = 1;
        b.controller.seekPlayers(2, false);
        EXPECT_DOUBLE_EQ(b.screen->playRate, 0);
        EXPECT_TRUE(b.screen->seeks.empty());
    }
}

TEST(EditorPlayback, PausingKeepsThePlayheadAndPlayResumesThereWithoutOldCues) {
    PlaybackBench b(screenProject(10));
    b.controller.togglePlayback();
    b.tick(3.2);
    b.controller.togglePlayback();
    EXPECT_FALSE(b.state.isPlaying);
    EXPECT_FALSE(b.controller.playbackStartedAt());
    // Ten seconds pass while paused. The start time was cleared by the pause, so they must count
    // neither now nor after resuming: 3.2 + 1 = 4.2.
    b.clock += 10;
    EXPECT_NEAR(b.playhead(), 3.2, 1e-9);
    b.controller.togglePlayback();
    ASSERT_TRUE(b.lastSoundEffectTime);
    // The sound effects restart from the playhead, which keeps cues before 3.2 s from sounding
    // again.
    EXPECT_DOUBLE_EQ(*b.lastSoundEffectTime, b.playhead());
    b.tick(1);
    EXPECT_NEAR(b.playhead(), 4.2, 1e-9);
}

TEST(EditorPlayback, SeekPrecisionFollowsWhatTheUserDoesAndTheMode) {
    const struct {
        PerformanceMode mode;
        bool hover;
        bool playing;
        double tolerance;
    } cases[] = {
        {PerformanceMode::highQuality, false, false, 0},
        {PerformanceMode::lowPower, false, false, 1.0 / 12},
        {PerformanceMode::balanced, true, false, 1.0 / 20},
        {PerformanceMode::balanced, true, true, 1.0 / 30},
        {PerformanceMode::highQuality, false, true, 1.0 / 60},
    };
    for (const auto& c : cases) {
        PlaybackBench b(screenProject(20));
        b.mode = c.mode;
        if (c.hover) b.state.hoverPreviewTime = 10.01;
        b.controller.seekPlayers(10.01, c.playing);
        ASSERT_EQ(b.screen->seeks.size(), 1u);
        EXPECT_NEAR(b.screen->seeks[0].tolerance, c.tolerance, 1e-9);
        // Only a paused pointer preview rounds to the interactive rate (24 in balanced).
        const double expected = c.hover && !c.playing ? 10.0 : 10.01;
        EXPECT_NEAR(b.screen->seeks[0].time, expected, 1.0 / 1200) << c.tolerance;
    }
    PlaybackBench b(screenProject(20));
    // A tolerance given by the caller is passed on to the player.
    b.controller.seekPlayers(3, false, MovieTime::make(0, 600));
    EXPECT_NEAR(b.screen->seeks.back().tolerance, 0, 1e-12);
}

TEST(EditorPlayback, NearbyHoverTimesAskForOneFrameAndTheRepeatIsDropped) {
    PlaybackBench b(screenProject(20));
    b.state.hoverPreviewTime = 10;
    b.controller.seekPlayers(10.000, false);
    // 10.015 * 24 = 240.36 rounds to the same step as 10.000. Both requests are counted, but the
    // player gets one seek.
    b.controller.seekPlayers(10.015, false);
    EXPECT_EQ(b.controller.editorSeekCount(), 2);
    ASSERT_EQ(b.screen->seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(b.screen->seeks[0].time, 10.0);
}

TEST(EditorPlayback, PointerUpdatesAreThrottledToTheInteractiveRate) {
    PlaybackBench b(screenProject(20));
    EXPECT_TRUE(b.controller.shouldApplyInteractivePreviewUpdate(false));
    b.clock += 0.010;
    EXPECT_FALSE(b.controller.shouldApplyInteractivePreviewUpdate(false));
    EXPECT_EQ(b.controller.coalescedEditorPreviewUpdateCount(), 1);
    // A forced update passes and also restarts the interval. The next request comes 0.0407 s
    // later, just under 1/24 (0.0417), and is refused, although 0.0507 s have passed since the
    // first update.
    EXPECT_TRUE(b.controller.shouldApplyInteractivePreviewUpdate(true));
    b.clock += 1.0 / 24 - 0.001;
    EXPECT_FALSE(b.controller.shouldApplyInteractivePreviewUpdate(false));
    b.clock += 0.002;
    EXPECT_TRUE(b.controller.shouldApplyInteractivePreviewUpdate(false));
    EXPECT_EQ(b.controller.coalescedEditorPreviewUpdateCount(), 2);
}

TEST(EditorPlayback, AScrubWhilePlayingRestartsTheClockAtTheScrubbedTime) {
    PlaybackBench b(screenProject(20));
    // Paused, a scrub moves the playhead without starting the clock.
    b.controller.scrubPlayhead(true, 6);
    EXPECT_DOUBLE_EQ(b.playhead(), 6);
    EXPECT_FALSE(b.controller.playbackStartedAt());

    b.controller.togglePlayback();
    b.tick(2);
    EXPECT_DOUBLE_EQ(b.playhead(), 8);
    b.controller.scrubPlayhead(true, 3);
    EXPECT_EQ(b.lastSoundEffectTime, 3);
    EXPECT_NEAR(b.screen->seeks.back().time, 3, 1e-9);
    b.tick(0.5);
    // Counted from the scrubbed time, 3 + 0.5. Had the old start been kept, the playhead would
    // jump back past 8.
    EXPECT_DOUBLE_EQ(b.playhead(), 3.5);
    // A scrub past the end is clamped by the store, and the clock follows the clamp.
    b.clock += 1;
    b.controller.scrubPlayhead(true, 50);
    // The start must be the clamped 20, not the requested 50, or the next pass would count from a
    // time outside the project.
    EXPECT_DOUBLE_EQ(b.controller.playbackStartPlayhead(), 20);
}

TEST(EditorPlayback, PreviewVolumeIsClampedAndTheScreenStaysAtFullVolume) {
    TimelineProject p = screenProject(20);
    p.trackClips.push_back(clipOn(voiceOverAudioTrackID, 0, 20, 0, 20, "take.m4a"));
    PlaybackBench b(p);
    b.files.insert("/pkg/take.m4a");
    b.controller.seekPlayers(1, false);
    ASSERT_TRUE(b.controller.voiceOverPlayer());
    // Volume is limited to the range 0 to 2. The screen player stays at 1 throughout; its loudness
    // is set through the audio mix instead.
    const struct {
        double volume;
        float voiceOver;
    } cases[] = {{5, 2.0f}, {-1, 0.0f}, {0.7, 0.7f}};
    for (const auto& c : cases) {
        b.controller.applyPreviewVolume(c.volume);
        EXPECT_FLOAT_EQ(b.controller.voiceOverPlayer()->volume(), c.voiceOver);
        EXPECT_FLOAT_EQ(b.screen->playVolume, 1.0f);
    }
    // 21 is past the take's end at 20, so its player is paused once and released.
    b.controller.seekPlayers(21, false);
    EXPECT_FALSE(b.controller.voiceOverPlayer());
    EXPECT_EQ(b.made["/pkg/take.m4a"]->pauses, 1);
}

TEST(EditorPlayback, ATakeWithTheCameraSharesTheWebcamPlayerAndIsOnlyMutedAfterIt) {
    TimelineProject p = screenProject(20);
    p.tracks.push_back(trackOf(voiceOverWebcamTrackID, TimelineTrackKind::webcam));
    // The picture runs on after the sound.
    p.trackClips.push_back(clipOn(voiceOverWebcamTrackID, 5, 15, 0, 10, "take.mov"));
    p.trackClips.push_back(clipOn(voiceOverAudioTrackID, 5, 10, 0, 5, "take.mov"));
    p.masterVolume = 0.8;
    PlaybackBench b(p);
    b.files.insert("/pkg/take.mov");
    b.controller.seekPlayers(6, false);
    const auto webcam = b.controller.webcamPlayer();
    ASSERT_TRUE(webcam);
    EXPECT_EQ(b.controller.voiceOverPlayer(), webcam);
    EXPECT_FALSE(webcam->isMuted());
    // The shared player carries the take's sound, so it gets the project's master volume.
    EXPECT_FLOAT_EQ(webcam->volume(), 0.8f);

    b.controller.seekPlayers(12, false);
    EXPECT_FALSE(b.controller.voiceOverPlayer());
    EXPECT_EQ(b.controller.webcamPlayer(), webcam);
    EXPECT_TRUE(webcam->isMuted());
    EXPECT_EQ(b.made["/pkg/take.mov"]->pauses, 0) << "the picture goes on";

    // Past the picture the camera falls back to "webcam.mov", which this package lacks.
    b.controller.seekPlayers(16, false);
    EXPECT_FALSE(b.controller.webcamPlayer());
}

TEST(EditorPlayback, MusicLoopsFromTheInPointAndItsPlayerFollowsTheSelection) {
    TimelineProject p = screenProject(600);
    p.inPoint = 2;
    p.backgroundMusicSelection.volume = 1;
    PlaybackBench b(p);
    b.music = "/music/a.m4a";
    b.controller.prepareBackgroundMusicPlayer();
    const auto music = b.made["/music/a.m4a"];
    ASSERT_EQ(b.controller.backgroundMusicPlayer(), music);
    // Its duration is not known yet: no position, so the seek pauses it.
    b.controller.seekPlayers(75, false);
    EXPECT_TRUE(music->seeks.empty());
    EXPECT_EQ(music->pauses, 1);

    EXPECT_TRUE(music->loops) << "music repeats from its start, as the export loops it";
    // With the length known the position can be found: (75 - 2) mod 60 = 13, counted from the in
    // point and wrapped at the end of the music.
    music->duration = 60;
    b.controller.togglePlayback();
    b.controller.scrubPlayhead(true, 75);
    EXPECT_NEAR(music->seeks.back().time, 13, 1e-9);
    EXPECT_DOUBLE_EQ(music->playRate, 1);
    // A selection volume of 1 reaches the player as 0.25, so music plays well below the other
    // sound.
    EXPECT_FLOAT_EQ(music->playVolume, 0.25f);
    b.controller.pausePlayback();

    b.controller.prepareBackgroundMusicPlayer();  // same file: kept
    EXPECT_EQ(b.controller.backgroundMusicPlayer(), music);
    // With no music chosen, preparing again drops the player instead of keeping the old one.
    b.music.reset();
    b.controller.prepareBackgroundMusicPlayer();
    EXPECT_FALSE(b.controller.backgroundMusicPlayer());
}

TEST(EditorPlayback, TheScreenMixFollowsTheProjectAudioTracks) {
    TimelineProject p = screenProject(20);
    TimelineTrack system = trackOf("system_audio", TimelineTrackKind::audio);
    system.source = "system";
    TimelineTrack mic = trackOf("microphone", TimelineTrackKind::audio);
    p.tracks.push_back(system);
    p.tracks.push_back(mic);
    p.trackAudioSettings["system_audio"].masterVolume = 0.5;
    PlaybackBench b(p);
    // Set before the first seek, because loading reads the track count to build one gain per audio
    // track.
    b.screen->audioTracks = 2;
    b.controller.seekPlayers(1, false);  // loads the recording, which rebuilds the mix
    EXPECT_EQ(b.screen->mix, (std::vector<float>{0.5f, 1.0f}));
    b.controller.applyPreviewVolume(1.5);
    // The preview volume multiplies each track's own gain: 0.5 * 1.5 = 0.75 and 1 * 1.5 = 1.5. The
    // microphone has no setting and counts as 1.
    EXPECT_EQ(b.screen->mix, (std::vector<float>{0.75f, 1.5f}));
}

// The movie's tracks are known only once its file has opened: the mix is applied then, so the
// first playback after a load plays at the project's gains; of builds that overlap, only the
// latest is applied, whichever finishes last, and none lands on a movie that replaced its own.
TEST(EditorPlayback, TheScreenMixWaitsForTheMoviesTracksAndTheLatestWins) {
    TimelineProject p = screenProject(20);
    p.tracks.push_back(trackOf("system", TimelineTrackKind::audio));
    p.trackAudioSettings["system"].masterVolume = 0.5;
    PlaybackBench b(p);
    b.screen->holdsTrackCounts = true;
    b.controller.seekPlayers(1, false);
    EXPECT_TRUE(b.screen->mix.empty());
    b.screen->audioTracks = 1;
    b.controller.applyPreviewVolume(2);
    // One held build comes from the load and one from the volume change. They are released newest
    // first, so the older one finishes last.
    ASSERT_EQ(b.screen->heldTrackCounts.size(), 2u);
    b.screen->heldTrackCounts[1]();
    // Track gain 0.5 times preview volume 2.
    EXPECT_EQ(b.screen->mix, (std::vector<float>{1.0f}));
    b.screen->heldTrackCounts[0]();
    EXPECT_EQ(b.screen->mix, (std::vector<float>{1.0f})) << "the older build is dropped";

    b.screen->heldTrackCounts.clear();
    b.controller.applyPreviewVolume(1);
    // The movie changes while the build waits. Applied anyway, it would set 0.5 * 1 = 0.5, so the
    // unchanged 1.0 shows that it was dropped.
    b.screen->media = "/pkg/other.mov";
    b.screen->heldTrackCounts[0]();
    EXPECT_EQ(b.screen->mix, (std::vector<float>{1.0f})) << "another movie came meanwhile";
}

TEST(EditorPlayback, PreviewTimeFollowsThePointerOnlyWhilePaused) {
    PlaybackBench b(screenProject(20));
    b.store.apply(TimelineEditOperation::SetPlayhead{4});
    EXPECT_DOUBLE_EQ(b.controller.previewTime(), 4);
    b.state.hoverPreviewTime = 7;
    EXPECT_DOUBLE_EQ(b.controller.previewTime(), 7);
    b.state.interactionMode = TimelineInteractionMode::blade;
    b.state.cutPreviewTime = 9;
    // In blade mode the cut preview (9) wins over the pointer (7), which in turn wins over the
    // playhead (4).
    EXPECT_DOUBLE_EQ(b.controller.previewTime(), 9);
    EXPECT_TRUE(b.controller.isTransientPreviewActive());
    b.controller.togglePlayback();
    // Once playing, the preview time is the playhead again, and no transient preview is reported.
    EXPECT_DOUBLE_EQ(b.controller.previewTime(), 4);
    EXPECT_FALSE(b.controller.isTransientPreviewActive());
}

}  // namespace editor_playback_controller_tests
}  // namespace vexelo
