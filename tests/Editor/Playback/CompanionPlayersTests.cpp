/*
 * Tests the players that run beside the screen recording: the camera, the voice-over and a take
 * under review. A bench holds a store, a set of files that count as existing and the players made
 * for them, while a controller is seeked or ticked by hand. The project, the existing files and
 * the time decide which clip plays, and the clip decides the player's movie, position and speed.
 * Some tests compare the controller with the plain rule functions, others count disk checks or
 * seeks to show that work is not repeated.
 */
#include <gtest/gtest.h>

#include "PlaybackTestBench.h"

namespace vexelo {
namespace companion_players_tests {

using namespace playback_test_bench;

// A 30 second project whose camera clips cover 0 to 10 and 10 to 20. The last ten seconds are left
// without a camera clip, which the tests use to reach the cases where none plays.
TimelineProject webcamProject(bool visible = true) {
    TimelineProject p = screenProject(30);
    p.tracks.push_back(trackOf("cam", TimelineTrackKind::webcam, visible));
    p.trackClips.push_back(clipOn("cam", 0, 10, 0, 10, "cam-a.mov"));
    p.trackClips.push_back(clipOn("cam", 10, 20, 0, 10, "cam-b.mov"));
    return p;
}

// Two camera clips over the same time are ranked by whether their files exist: playback asks
// the disk once per file, not at every tick, until the project changes or playback starts.
TEST(WebcamPlayer, TheRankingAsksTheDiskOncePerFileUntilTheProjectChanges) {
    TimelineProject p = screenProject(30);
    p.tracks.push_back(trackOf("cam", TimelineTrackKind::webcam));
    // Both clips have the same track and the same span, so what sets them apart is whether their
    // file exists.
    const TimelineTrackClip clipA = clipOn("cam", 0, 20, 0, 20, "cam-a.mov");
    const TimelineTrackClip clipB = clipOn("cam", 0, 20, 0, 20, "cam-b.mov");
    p.trackClips.push_back(clipA);
    p.trackClips.push_back(clipB);
    PlaybackBench b(p);
    // Only the second file exists at first, so clip B must win although A was added before it.
    b.files.insert("/pkg/cam-b.mov");
    b.controller.togglePlayback();
    // Taken after playback starts, so checks made during the start are left out of the difference.
    const int atStart = b.fileChecks;
    // 120 ticks of 1/60 s make 2 seconds of playback. Asking the disk at every tick would give at
    // least 120 checks, against the limit of 2 for the two files.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(b.tick(1.0 / 60));
    EXPECT_EQ(b.controller.playbackClip(TimelineTrackKind::webcam, 2)->id, clipB.id);
    EXPECT_LE(b.fileChecks - atStart, 2) << "asked once per file at most";

    // The other file appears: seen after an edit, not before.
    b.files.insert("/pkg/cam-a.mov");
    // A tick alone must not notice the new file: the answer kept for cam-a still stands.
    b.tick(1.0 / 60);
    EXPECT_EQ(b.controller.playbackClip(TimelineTrackKind::webcam, 2)->id, clipB.id);
    // The volume has nothing to do with clips, so this shows that the kept answers go with a
    // change of the project and not just with an edit of a clip. With both files there, A ranks
    // first.
    b.store.apply(TimelineEditOperation::SetMasterVolume{0.5});
    EXPECT_EQ(b.controller.playbackClip(TimelineTrackKind::webcam, 2)->id, clipA.id);

    // Gone while paused: seen when playback starts again.
    b.controller.pausePlayback();
    // Removed while paused and with no edit, so the restart is the one thing left that can make
    // the controller ask again.
    b.files.erase("/pkg/cam-a.mov");
    b.controller.togglePlayback();
    EXPECT_EQ(b.controller.playbackClip(TimelineTrackKind::webcam, 2)->id, clipB.id);
}

// Playback asks for the clips at every tick: asked in the order ticks, seeks and a jump back
// ask, the answer is the rules' own at each time, on an edge between clips, in a gap, past
// the end, and after an edit.
TEST(WebcamPlayer, TheClipsAskedTickByTickAreTheRulesOwnAtEachTime) {
    // The screen clips meet at 5, leave a gap from 10 to 12 and end at 20 of 30 seconds, which
    // gives an edge, a gap and an empty tail to ask about.
    TimelineProject p = screenProject(30);
    p.trackClips = {clipOn("screen", 0, 5, 0, 5), clipOn("screen", 5, 10, 20, 25),
                    clipOn("screen", 12, 20, 5, 13)};
    p.tracks.push_back(trackOf("cam", TimelineTrackKind::webcam));
    p.tracks.push_back(trackOf("hidden cam", TimelineTrackKind::webcam, false));
    // The two camera clips overlap from 4 to 8, and just cam-b exists. The hidden track's clip
    // from 9 to 14 checks that both sides treat hidden tracks alike.
    p.trackClips.push_back(clipOn("cam", 0, 8, 0, 8, "cam-a.mov"));
    p.trackClips.push_back(clipOn("cam", 4, 12, 0, 8, "cam-b.mov"));
    p.trackClips.push_back(clipOn("hidden cam", 9, 14, 0, 5, "cam-b.mov"));
    PlaybackBench b(p);
    b.files.insert("/pkg/cam-b.mov");
    // Clips are compared by id, and having no clip becomes an empty value, so two empty answers
    // count as equal.
    const auto idAt = [](const std::optional<TimelineTrackClip>& clip) {
        return clip ? std::optional<Uuid>(clip->id) : std::nullopt;
    };
    // Sets the controller's answer beside the rule function's for the same project, time and
    // files. The function is given all it needs on each call, so a stale answer kept by the
    // controller shows up as a difference.
    const auto expectRules = [&](double t) {
        const auto exists = [&](const std::filesystem::path& file) {
            return b.files.count(file) > 0;
        };
        for (const TimelineTrackKind kind :
             {TimelineTrackKind::screencast, TimelineTrackKind::webcam})
            EXPECT_EQ(idAt(b.controller.playbackClip(kind, t)),
                      idAt(playbackClip(b.store.project(), kind, t, exists)))
                << t << (kind == TimelineTrackKind::webcam ? " camera" : " screen");
    };
    // Mostly forward like ticks, with 5.0 asked twice in a row, then back to 2.0 and 4.5, so an
    // answer kept from a later time must not be used for an earlier one.
    for (const double t : {0.0,  0.5,  3.9,   4.0,  4.01, 4.99,  5.0,  5.0,  5.01, 7.99, 8.0, 8.01,
                           10.0, 10.5, 11.99, 12.0, 12.5, 19.99, 20.0, 25.0, 30.0, 2.0,  5.0, 4.5})
        expectRules(t);
    // Moved under a time just asked, in the gap: the edit is seen there.
    expectRules(10.5);
    // Makes sure that 10.5 really is in the gap, or finding a clip there after the edit would
    // prove nothing.
    ASSERT_FALSE(b.controller.playbackClip(TimelineTrackKind::screencast, 10.5));
    TimelineProject edited = b.store.project();
    // Index 2 is the third screen clip. Its start moves from 12 to 10.25, so it now covers 10.5.
    edited.trackClips[2].start = 10.25;
    b.store.setProject(edited);
    for (const double t : {10.5, 10.25, 10.0, 12.5}) expectRules(t);
    EXPECT_TRUE(b.controller.playbackClip(TimelineTrackKind::screencast, 10.5));
}

TEST(WebcamPlayer, IsReusedForItsMovieReplacedForAnotherAndDroppedWithoutOne) {
    PlaybackBench b(webcamProject());
    b.files.insert({"/pkg/cam-a.mov", "/pkg/cam-b.mov"});
    // 2 and 7 both lie in the first camera clip, 12 in the second, so the first move keeps the
    // player and the next replaces it.
    b.controller.seekPlayers(2, false);
    const auto first = b.controller.webcamPlayer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->currentMedia(), std::filesystem::path("/pkg/cam-a.mov"));
    // The camera movie gives the picture here, and its sound is kept off.
    EXPECT_TRUE(first->isMuted());
    b.controller.seekPlayers(7, false);
    EXPECT_EQ(b.controller.webcamPlayer(), first) << "the same movie keeps its player";
    b.controller.seekPlayers(12, false);
    ASSERT_NE(b.controller.webcamPlayer(), first);
    EXPECT_EQ(b.controller.webcamPlayer()->currentMedia(), std::filesystem::path("/pkg/cam-b.mov"));

    // Paths that differ only by "." and ".." name the same movie.
    const auto second = b.controller.webcamPlayer();
    // The bench looks files up by the path as written, so this spelling has to be added for the
    // movie to count as existing.
    b.files.insert("/pkg/./sub/../cam-b.mov");
    b.controller.setWebcamPlayerSource("/pkg/./sub/../cam-b.mov");
    EXPECT_EQ(b.controller.webcamPlayer(), second);

    // Past the clips the package's "webcam.mov" plays; without it there is no player.
    b.controller.seekPlayers(25, false);
    EXPECT_FALSE(b.controller.webcamPlayer());
    b.files.insert("/pkg/webcam.mov");
    // The file was added after the last seek, and it is the next seek that sets up the player.
    b.controller.seekPlayers(26, false);
    ASSERT_TRUE(b.controller.webcamPlayer());
    EXPECT_EQ(b.controller.webcamPlayer()->currentMedia(),
              std::filesystem::path("/pkg/webcam.mov"));
}

TEST(WebcamPlayer, RefreshDropsItWithoutAVisibleTrackButASeekSetsItUpAgain) {
    const struct {
        const char* name;
        TimelineProject project;
    } cases[] = {{"no webcam track", screenProject(30)}, {"hidden track", webcamProject(false)}};
    for (const auto& c : cases) {
        PlaybackBench b(c.project);
        // Both movies exist, so a missing file cannot be the reason when the player goes away.
        b.files.insert({"/pkg/webcam.mov", "/pkg/cam-a.mov"});
        b.controller.seekPlayers(2, false);
        ASSERT_TRUE(b.controller.webcamPlayer()) << c.name;
        b.controller.refreshWebcamPlayer();
        EXPECT_FALSE(b.controller.webcamPlayer()) << c.name;
        b.controller.seekPlayers(3, false);
        EXPECT_TRUE(b.controller.webcamPlayer()) << c.name;
        // Having a player is not enough: with no visible webcam track the live camera stays hidden
        // even after the seek has brought the player back.
        EXPECT_FALSE(b.controller.hasVisibleWebcamTrack()) << c.name;
        EXPECT_FALSE(b.controller.shouldShowLiveWebcam(true, 3)) << c.name;
    }
}

TEST(WebcamPlayer, TheLiveCameraShowsOnlyWhereEverySwitchAllowsIt) {
    PlaybackBench b(webcamProject());
    b.files.insert({"/pkg/cam-a.mov", "/pkg/cam-b.mov"});
    // This call turns showWebcamPip on, which the checks below need as their starting point.
    b.controller.handleEditorAppear();
    EXPECT_TRUE(b.state.showWebcamPip) << "set from the visible webcam track";
    // The case where all conditions hold. Each refusal below changes one of them, so it can be
    // traced to that one.
    EXPECT_TRUE(b.controller.shouldShowLiveWebcam(true, 5));
    EXPECT_FALSE(b.controller.shouldShowLiveWebcam(false, 5)) << "the camera's look hides it";
    // The second clip ends at 20, so nothing is left to show at 25.
    EXPECT_FALSE(b.controller.shouldShowLiveWebcam(true, 25)) << "no webcam clip plays";
    b.mode = PerformanceMode::lowPower;
    EXPECT_FALSE(b.controller.shouldShowLiveWebcam(true, 5));
    // Set back before the next check, so that the refusal there comes from showWebcamPip alone.
    b.mode = PerformanceMode::balanced;
    b.state.showWebcamPip = false;
    EXPECT_FALSE(b.controller.shouldShowLiveWebcam(true, 5));
}

// Builds a take that reads its file from 2 seconds in, so mixing up project time and file time
// gives a wrong number. The webcam clip id is set only for a take with a camera; the audio id is
// set in both cases.
TimelineVuzReviewTake takeAt(double start, double duration, bool camera) {
    TimelineVuzReviewTake take;
    take.url = "/pkg/take.mov";
    take.mediaRelativePath = "take.mov";
    take.start = start;
    take.duration = duration;
    take.includesWebcam = camera;
    take.sourceStart = 2;
    take.audioClipID = Uuid::random();
    if (camera) take.webcamClipID = Uuid::random();
    return take;
}

TEST(ReviewTake, StandsForTheCameraAndSoundClipsOverItsSpanCutToTheProject) {
    TimelineProject p = screenProject(35);
    // The take spans 30 to 40 in a project of 35 seconds, so its last five seconds lie past the
    // end.
    const TimelineVuzReviewTake take = takeAt(30, 10, true);
    const auto audio = reviewTakeClip(p, &take, TimelineTrackKind::audio, 33);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->id, take.audioClipID);
    EXPECT_EQ(audio->trackID, voiceOverAudioTrackID);
    EXPECT_DOUBLE_EQ(audio->start, 30);
    EXPECT_DOUBLE_EQ(audio->end, 35);
    EXPECT_DOUBLE_EQ(audio->sourceStart, 2);
    // Only the place in the project is cut. The file range keeps the full length of the take, from
    // 2 to 2 + 10 = 12, though the clip ends at 35.
    EXPECT_DOUBLE_EQ(audio->sourceEnd, 12);
    EXPECT_EQ(audio->mediaRelativePath, std::optional<std::string>("take.mov"));
    // Asked exactly at the cut end, where the take still stands for the camera.
    const auto camera = reviewTakeClip(p, &take, TimelineTrackKind::webcam, 35);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->id, *take.webcamClipID);
    EXPECT_EQ(camera->trackID, voiceOverWebcamTrackID);

    // The four empty answers: a take without a camera, a time just before the take, a kind of
    // track that a take does not replace, and no take at all.
    const TimelineVuzReviewTake soundOnly = takeAt(30, 10, false);
    EXPECT_FALSE(reviewTakeClip(p, &soundOnly, TimelineTrackKind::webcam, 33));
    EXPECT_FALSE(reviewTakeClip(p, &take, TimelineTrackKind::audio, 29.9));
    EXPECT_FALSE(reviewTakeClip(p, &take, TimelineTrackKind::screencast, 33));
    EXPECT_FALSE(reviewTakeClip(p, nullptr, TimelineTrackKind::audio, 33));
}

// Under review, a take recorded with the camera plays through one player, picture and sound, in
// place of the timeline's own clips, and the live camera shows over it without a webcam track.
TEST(ReviewTake, PlaysThroughOnePlayerOnlyWhileUnderReview) {
    TimelineProject p = screenProject(35);
    PlaybackBench b(p);
    b.files.insert("/pkg/take.mov");
    b.state.vuzReviewTake = takeAt(10, 5, true);
    b.state.vuzPhase.kind = TimelineVuzPhase::Kind::recording;
    // The same seek is made in both phases, so the phase is the one thing that differs between the
    // two results.
    b.controller.seekPlayers(12, false);
    EXPECT_FALSE(b.controller.voiceOverPlayer()) << "not under review yet";

    b.state.vuzPhase.kind = TimelineVuzPhase::Kind::review;
    b.controller.seekPlayers(12, false);
    const auto player = b.controller.voiceOverPlayer();
    ASSERT_TRUE(player);
    // Picture and sound come from one player, so it must not be muted as the camera's player is
    // elsewhere.
    EXPECT_EQ(b.controller.webcamPlayer(), player);
    EXPECT_FALSE(player->isMuted());
    // 12 is 2 seconds into a take that starts at 10, and the file is read from 2, so the seek goes
    // to 2 + 2 = 4.
    EXPECT_NEAR(b.made["/pkg/take.mov"]->seeks.back().time, 4, 1.0 / 600);
    b.state.showWebcamPip = true;
    // 20 is past the take's end at 15, and the camera is still shown while the take is under
    // review.
    EXPECT_TRUE(b.controller.shouldShowLiveWebcam(true, 20));
}

// While playing, each player is kept at the speed of its own clip at every tick, an edit of a
// speed too, without a seek while the same clips play.
TEST(PlaybackRates, EachPlayerFollowsTheSpeedOfItsOwnClip) {
    TimelineProject p = screenProject(30);
    // Three different speeds, none of them 1, so a player that gets another clip's speed or keeps
    // the plain one is caught.
    p.trackClips[0].speed = 2;
    p.tracks.push_back(trackOf("cam", TimelineTrackKind::webcam));
    TimelineTrackClip camera = clipOn("cam", 0, 30, 0, 30, "cam-a.mov");
    camera.speed = 0.5;
    TimelineTrackClip voice = clipOn(voiceOverAudioTrackID, 0, 30, 0, 30, "take.m4a");
    voice.speed = 1.5;
    p.trackClips.push_back(camera);
    p.trackClips.push_back(voice);
    PlaybackBench b(p);
    b.files.insert({"/pkg/cam-a.mov", "/pkg/take.m4a"});
    b.controller.togglePlayback();
    // at() throws when no player was made for the file, so a player missing after the start fails
    // the test at this point.
    const auto webcam = b.made.at("/pkg/cam-a.mov");
    const auto voiceOver = b.made.at("/pkg/take.m4a");
    // Counted once playback is running, so the seeks made by the start do not matter to the last
    // check.
    const long seeks = b.controller.editorSeekCount();
    // All three rates are forced to a wrong value, and a single tick must put each of them right.
    for (const auto& player : {b.screen, webcam, voiceOver}) player->playRate = 1;  // drifted
    b.tick(1);
    EXPECT_DOUBLE_EQ(b.screen->playRate, 2);
    EXPECT_DOUBLE_EQ(webcam->playRate, 0.5);
    EXPECT_DOUBLE_EQ(voiceOver->playRate, 1.5);

    TimelineProject edited = b.store.project();
    // Index 1 is the camera and 2 the voice, in the order they were added after the screen clip,
    // whose speed stays at 2.
    edited.trackClips[1].speed = 0.75;
    edited.trackClips[2].speed = 1.25;
    b.store.setProject(edited);
    b.tick(1);
    EXPECT_DOUBLE_EQ(b.screen->playRate, 2);
    EXPECT_DOUBLE_EQ(webcam->playRate, 0.75);
    EXPECT_DOUBLE_EQ(voiceOver->playRate, 1.25);
    // New speeds are taken up by changing the rate alone. A seek would make the count differ from
    // the one taken at the start.
    EXPECT_EQ(b.controller.editorSeekCount(), seeks);
}

}  // namespace companion_players_tests
}  // namespace vexelo
