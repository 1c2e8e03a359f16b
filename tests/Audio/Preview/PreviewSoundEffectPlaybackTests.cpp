#include <gtest/gtest.h>

#include "../Sounds/SoundCueTestCatalog.h"
#include "Vexelo/Audio/Preview/PreviewSoundEffectPlayback.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace sound_effect_playback_tests {

// What the preview did to its players, one line per call: "<player>:<call>". Players are
// numbered in the order they were made.
struct PlayerLog {
    std::vector<std::string> lines;
    std::vector<std::string> madeFor;
    bool failMaking = false;
    // Every player asked of the factory, made or refused.
    std::size_t attempts = 0;
    bool failPlaying = false;
};

class RecordingPlayer : public SoundEffectPlayer {
public:
    RecordingPlayer(PlayerLog& log, int number) : m_log(log), m_name(std::to_string(number)) {}
    void stop() override { m_log.lines.push_back(m_name + ":stop"); }
    void setCurrentTime(double seconds) override {
        m_log.lines.push_back(m_name + ":time " + std::to_string(seconds));
    }
    void setVolume(float volume) override {
        m_log.lines.push_back(m_name + ":volume " + std::to_string(volume));
    }
    bool play() override {
        m_log.lines.push_back(m_name + ":play");
        return !m_log.failPlaying;
    }

private:
    PlayerLog& m_log;
    std::string m_name;
};

class SoundEffectPlaybackTest : public ::testing::Test {
protected:
    SoundEffectPlaybackTest() {
        // Every catalogue sound has a file except the shimmer whoosh.
        for (const auto& track : catalog.allTracks())
            if (track.id != "vexel-whoosh-shimmer")
                testmedia::writeBytes(folder / "files" / (track.id + ".wav"), "x");
        project.inPoint = 0;
        project.outPoint = 60;
        project.soundEffectsSettings.masterVolume = 1;
        for (auto category : allCases<SoundEffectCategory>())
            project.soundEffectsSettings.categorySettings[category] = {true, 0.5};
    }

    PreviewSoundEffectPlayback makePlayback() {
        auto factory = [this](const std::filesystem::path& file) {
            ++log.attempts;
            if (log.failMaking) throw SoundEffectPlayerError("refused");
            log.madeFor.push_back(file.stem().string());
            return std::make_unique<RecordingPlayer>(log, static_cast<int>(log.madeFor.size()));
        };
        auto resolver =
            [this](const SoundEffectTrack& track) -> std::optional<std::filesystem::path> {
            auto path = folder / "files" / (track.id + ".wav");
            if (!std::filesystem::exists(path)) return std::nullopt;
            return path;
        };
        return PreviewSoundEffectPlayback(catalog, factory, resolver);
    }

    // The lines logged since the last call.
    std::vector<std::string> newLines() {
        std::vector<std::string> lines(log.lines.begin() + static_cast<long>(m_seen),
                                       log.lines.end());
        m_seen = log.lines.size();
        return lines;
    }

    // Pushed-in zooms at the given times: one "tavik-open-003" cue each, at gain 0.5.
    void zoomsAt(std::vector<double> times) {
        std::vector<TimelineZoomSegment> segments;
        int n = 1;
        for (double t : times) {
            TimelineZoomSegment z;
            z.id = cuetest::cueTestID(n++);
            z.start = t;
            z.end = t + 0.5;
            z.rampStyle = TimelineZoomRampStyle::pushIn;
            segments.push_back(z);
        }
        project.zoomSegments = segments;
    }

    testmedia::TemporaryFolder folder;
    SoundEffectsCatalog catalog = cuetest::loadCueTestCatalog(folder.path());
    TimelineProject project;
    PlayerLog log;

private:
    std::size_t m_seen = 0;
};

// The calls without the players' numbers.
std::vector<std::string> calls(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const auto& line : lines) result.push_back(line.substr(line.find(':') + 1));
    return result;
}

int countPlays(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(":play"); }));
}

TEST_F(SoundEffectPlaybackTest, PreparesThreePlayersPerSoundWithAFile) {
    auto playback = makePlayback();
    playback.prepareSoundEffectPlayers(project);
    const auto tracks = catalog.allTracks();
    // Every sound but the one without a file, the synthesised press and release included.
    EXPECT_EQ(playback.soundEffectPlayers.size(), tracks.size() - 1);
    EXPECT_EQ(playback.soundEffectPlayers.count("vexel-whoosh-shimmer"), 0u);
    EXPECT_EQ(playback.soundEffectPlayers.count("vexel-click-001-press"), 1u);
    for (const auto& [id, players] : playback.soundEffectPlayers) EXPECT_EQ(players.size(), 3u);
    EXPECT_EQ(log.madeFor.size(), 3 * (tracks.size() - 1));

    // Prepared again, nothing is made twice.
    playback.prepareSoundEffectPlayers(project);
    EXPECT_EQ(log.madeFor.size(), 3 * (tracks.size() - 1));
}

TEST_F(SoundEffectPlaybackTest, ASoundWhosePlayersFailIsTriedAgainOnlyAfterPlaybackStops) {
    auto playback = makePlayback();
    log.failMaking = true;
    zoomsAt({5.0});
    playback.setLastSoundEffectTimelineTime(0.0);
    playback.playDueSoundEffects(0.1, true, project);
    const std::size_t tried = log.attempts;
    EXPECT_GT(tried, 0u);
    // Later ticks do not read the files again.
    for (double t = 0.2; t < 1; t += 0.1) playback.playDueSoundEffects(t, true, project);
    EXPECT_EQ(log.attempts, tried);
    // Once playback stops, the next play tries them again.
    log.failMaking = false;
    playback.stopSoundEffectPlayers();
    playback.prepareSoundEffectPlayers(project);
    EXPECT_EQ(playback.soundEffectPlayers.size(), catalog.allTracks().size() - 1);
}

TEST_F(SoundEffectPlaybackTest, DueCuesAreThoseSinceThePreviousTick) {
    zoomsAt({1.0, 2.0, 3.0});
    auto playback = makePlayback();

    playback.playDueSoundEffects(1.0, true, project);  // no mark yet: sets it, plays nothing
    EXPECT_EQ(playback.lastSoundEffectTimelineTime, 1.0);
    newLines();
    playback.playDueSoundEffects(2.0, true, project);  // (1, 2]: the cue at 2 only
    EXPECT_EQ(calls(newLines()),
              (std::vector<std::string>{"stop", "time 0.000000", "volume 0.500000", "play"}));
    EXPECT_EQ(playback.soundEffectPreviewError, std::nullopt);

    playback.playDueSoundEffects(2.5, true, project);
    EXPECT_EQ(countPlays(newLines()), 0);

    // Backwards: nothing, only the mark moves; passing the cues again plays them again.
    playback.playDueSoundEffects(0.5, true, project);
    EXPECT_EQ(countPlays(newLines()), 0);
    EXPECT_EQ(playback.lastSoundEffectTimelineTime, 0.5);
    playback.playDueSoundEffects(3.0, true, project);
    EXPECT_EQ(countPlays(newLines()), 3);

    // While paused only the mark moves.
    playback.playDueSoundEffects(0.0, false, project);
    playback.playDueSoundEffects(5.0, false, project);
    EXPECT_EQ(countPlays(newLines()), 0);
    EXPECT_EQ(playback.lastSoundEffectTimelineTime, 5.0);

    playback.stopSoundEffectPlayers();
    EXPECT_EQ(playback.lastSoundEffectTimelineTime, std::nullopt);
}

// Planned order keeps cues within a tenth of a millisecond by id, so it is not quite the order
// of their times: the due cues of a window are those the window holds, in planned order.
TEST(PlannedSoundCuesTest, DueCuesAreThoseOfTheWindowInPlannedOrder) {
    const auto cue = [](const char* id, double time) {
        return SoundCue{id, time, SoundEffectCategory::zoom, "tavik-open-003", "zoomIn", 0.5};
    };
    const PlannedSoundCues planned(
        {cue("a", 0.5), cue("b", 1.00005), cue("c", 1.0), cue("d", 1.0), cue("e", 3.0)});
    struct Window {
        double after;
        double upTo;
        std::string due;
    };
    const std::vector<Window> windows = {
        {0, 0.4, ""},        {0, 0.5, "a"},      {0.5, 1.0, "cd"},  {0.5, 1.00005, "bcd"},
        {1.0, 1.00005, "b"}, {1.00005, 2.9, ""}, {-1, 10, "abcde"}, {2.0, 2.0, ""},
        {2.9999, 3.0, "e"},  {3.0, 4.0, ""},
    };
    for (const Window& w : windows) {
        std::string due;
        for (const SoundCue* c : planned.due(w.after, w.upTo)) due += c->id;
        EXPECT_EQ(due, w.due) << "(" << w.after << ", " << w.upTo << "]";
    }
    EXPECT_TRUE(PlannedSoundCues().due(-1, 10).empty());
}

// Playback plans the cues once per revision: a minute of ticks, a jump back and a pause with
// cues planned once sound as with cues planned at every tick.
TEST_F(SoundEffectPlaybackTest, CuesPlannedOnceSoundAsCuesPlannedAtEveryTick) {
    zoomsAt({0.5, 1.0, 2.25, 7.5, 30.0, 59.0});
    const PlannedSoundCues planned(SoundCuePlanner::plan(project, catalog));
    ASSERT_EQ(planned.cues().size(), 6u);
    std::vector<std::vector<std::string>> heard;
    for (bool once : {false, true}) {
        log = {};
        auto playback = makePlayback();
        playback.setLastSoundEffectTimelineTime(0.0);
        const auto tick = [&](double t, bool playing) {
            if (once)
                playback.playDueSoundEffects(t, playing, project, planned);
            else
                playback.playDueSoundEffects(t, playing, project);
        };
        for (int i = 1; i <= 60 * 60; ++i) {
            const double t = i / 60.0;
            tick(t, true);
            // Back to the start at 10 s, and a pause between 20 and 25 s.
            if (i == 600) tick(0.75, true);
            if (i >= 1200 && i < 1500) tick(t, false);
        }
        heard.push_back(log.lines);
        // Four cues to 10 s, three again after the jump back, two after the pause.
        EXPECT_EQ(countPlays(log.lines), 9) << (once ? "planned once" : "planned every tick");
    }
    EXPECT_EQ(heard[0], heard[1]);
}

TEST_F(SoundEffectPlaybackTest, FourthHitRestartsTheFirstPlayer) {
    zoomsAt({1.0, 1.1, 1.2, 1.3});
    auto playback = makePlayback();
    playback.prepareSoundEffectPlayers(project);
    const std::size_t before = log.madeFor.size();
    playback.setLastSoundEffectTimelineTime(0.0);
    newLines();
    playback.playDueSoundEffects(2.0, true, project);
    EXPECT_EQ(log.madeFor.size(), before);

    // The zoom sound's players were made in catalogue order, three in a row.
    const auto& pool = playback.soundEffectPlayers.at("tavik-open-003");
    ASSERT_EQ(pool.size(), 3u);
    std::vector<std::string> played;
    for (const auto& line : newLines())
        if (line.ends_with(":play")) played.push_back(line.substr(0, line.find(':')));
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[3], played[0]);
    EXPECT_NE(played[0], played[1]);
    EXPECT_NE(played[1], played[2]);
    EXPECT_NE(played[0], played[2]);
    EXPECT_EQ(playback.soundEffectNextNodeIndex.at("tavik-open-003"), 1);
}

TEST_F(SoundEffectPlaybackTest, VolumeIsGainTimesMasterVolumeWithinZeroToOne) {
    auto playback = makePlayback();
    struct Row {
        double gain;
        double master;
        std::string volume;
    };
    for (const Row& row : {Row{0.8, 1.5, "1.000000"}, Row{0.8, 0, "0.000000"},
                           Row{0.5, 0.5, "0.250000"}, Row{-1, 1, "0.000000"}}) {
        project.masterVolume = row.master;
        newLines();
        playback.playSoundCue({"c", 1, SoundEffectCategory::zoom, "tavik-open-003", "v", row.gain},
                              project);
        const auto lines = newLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2].substr(lines[2].find(':') + 1), "volume " + row.volume);
    }
}

TEST_F(SoundEffectPlaybackTest, FailuresOnlySetTheMessage) {
    auto playback = makePlayback();
    const SoundCue shimmer{"c", 1, SoundEffectCategory::transition, "vexel-whoosh-shimmer", "v", 1};
    const SoundCue unknown{"c", 1, SoundEffectCategory::click, "gone", "v", 1};
    const SoundCue whoosh{"c", 1, SoundEffectCategory::transition, "vexel-whoosh-soft", "v", 1};

    playback.playSoundCue(unknown, project);
    EXPECT_EQ(playback.soundEffectPreviewError, "The selected sound file could not be found.");
    playback.playSoundCue(shimmer, project);
    EXPECT_EQ(playback.soundEffectPreviewError, "The selected sound file could not be found.");

    log.failMaking = true;
    playback.playSoundCue(whoosh, project);
    EXPECT_EQ(playback.soundEffectPreviewError,
              "The selected sound file could not be prepared for playback.");
    EXPECT_EQ(playback.soundEffectPlayers.count("vexel-whoosh-soft"), 0u);

    log.failMaking = false;
    log.failPlaying = true;
    playback.playSoundCue(whoosh, project);
    EXPECT_EQ(playback.soundEffectPreviewError,
              "The sound output could not start the selected sound.");

    log.failPlaying = false;
    playback.playSoundCue(whoosh, project);
    EXPECT_EQ(playback.soundEffectPreviewError, std::nullopt);
}

TEST_F(SoundEffectPlaybackTest, SwitchingSoundEffectsOffStopsEverything) {
    auto playback = makePlayback();
    playback.prepareSoundEffectPlayers(project);
    const std::size_t pooled = playback.soundEffectPlayers.size();
    newLines();

    project.soundEffectsSettings.enabled = false;
    playback.setLastSoundEffectTimelineTime(4.0);
    playback.prepareSoundEffectPlayers(project);
    const auto lines = newLines();
    EXPECT_EQ(lines.size(), 2 * 3 * pooled);  // stop and rewind, every player
    EXPECT_EQ(playback.soundEffectPlayers.size(), pooled);
    EXPECT_EQ(playback.lastSoundEffectTimelineTime, std::nullopt);

    // On again, only the missing entries are filled.
    project.soundEffectsSettings.enabled = true;
    playback.soundEffectPlayers.erase("tavik-open-003");
    const std::size_t made = log.madeFor.size();
    playback.prepareSoundEffectPlayers(project);
    EXPECT_EQ(log.madeFor.size(), made + 3);
    EXPECT_EQ(log.madeFor.back(), "tavik-open-003");
}

TEST_F(SoundEffectPlaybackTest, InspectorAuditions) {
    auto playback = makePlayback();
    TimelineClipTransition transition;
    transition.kind = TimelineClipTransitionKind::dissolve;
    transition.soundVolume = 0.5;

    // The transition category switched off: nothing at all.
    project.soundEffectsSettings.categorySettings[SoundEffectCategory::transition].enabled = false;
    playback.previewTransitionSound(transition, project, 3);
    EXPECT_TRUE(log.madeFor.empty());
    EXPECT_TRUE(log.lines.empty());

    project.soundEffectsSettings.categorySettings[SoundEffectCategory::transition].enabled = true;
    playback.previewTransitionSound(transition, project, 3);
    const auto lines = newLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].find(':') + 1),
              "volume 0.250000");
    EXPECT_EQ(playback.soundEffectNextNodeIndex.at("vexel-whoosh-soft"), 1);

    // The configured click sound as stored: no fallback to the default.
    project.cursorSettings.clickSoundID = "gone";
    playback.previewClickSound(project, 3);
    EXPECT_EQ(playback.soundEffectPreviewError, "The selected sound file could not be found.");
    project.cursorSettings.clickSoundID = "vexel-click-001";
    playback.previewClickSound(project, 3);
    EXPECT_EQ(playback.soundEffectPreviewError, std::nullopt);
    EXPECT_EQ(playback.soundEffectNextNodeIndex.at("vexel-click-001"), 1);
}

}  // namespace sound_effect_playback_tests
}  // namespace vexelo
