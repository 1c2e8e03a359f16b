#pragma once

// The editor preview's live sound cues: on every playback tick the project's cues are planned and
// those passed since the previous tick are started, from a pool of three players per sound used
// in turn so that a sound can overlap itself. The inspector's transition and click auditions use
// the same pool. Main thread only; no platform code here, the players come from the factory.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Vexelo/Audio/Preview/SoundEffectPlayer.h"
#include "Vexelo/Audio/Sounds/SoundCue.h"

namespace vexelo {

struct SoundEffectsCatalog;
struct SoundEffectTrack;
struct TimelineClipTransition;
struct TimelineProject;

// A project's cues as planned once, in planned order, with the order of their times: a playback
// tick finds those due without planning them again or looking at the others.
class PlannedSoundCues {
public:
    PlannedSoundCues() = default;
    explicit PlannedSoundCues(std::vector<SoundCue> cues);

    const std::vector<SoundCue>& cues() const { return m_cues; }
    // The cues after `after` and at or before `upTo`, in planned order.
    std::vector<const SoundCue*> due(double after, double upTo) const;

private:
    std::vector<SoundCue> m_cues;
    // Positions in m_cues by ascending time: the planned order keeps near ties by id.
    std::vector<std::size_t> m_byTime;
};

class PreviewSoundEffectPlayback {
public:
    static constexpr int playersPerSound = 3;

    // The file of a catalogue sound, or none.
    using SoundFileResolver =
        std::function<std::optional<std::filesystem::path>(const SoundEffectTrack& track)>;

    // Without a resolver, SoundEffectsCatalog::fileURL is used.
    PreviewSoundEffectPlayback(const SoundEffectsCatalog& catalog,
                               SoundEffectPlayerFactory makePlayer, SoundFileResolver fileURL = {});
    ~PreviewSoundEffectPlayback();
    PreviewSoundEffectPlayback(const PreviewSoundEffectPlayback&) = delete;
    PreviewSoundEffectPlayback& operator=(const PreviewSoundEffectPlayback&) = delete;

    // Fills the pool for every catalogue sound that has none; stops everything instead when the
    // project's sound effects are off.
    void prepareSoundEffectPlayers(const TimelineProject& project);
    // Stops and rewinds every pooled player and forgets the played-up-to time.
    void stopSoundEffectPlayers();
    // One playback-loop tick with the new playhead `time`.
    void playDueSoundEffects(double time, bool isPlaying, const TimelineProject& project);
    // The same with the project's cues as already planned for it.
    void playDueSoundEffects(double time, bool isPlaying, const TimelineProject& project,
                             const PlannedSoundCues& planned);
    void playSoundCue(const SoundCue& cue, const TimelineProject& project);
    std::unique_ptr<SoundEffectPlayer> makeSoundEffectPlayer(const std::filesystem::path& file);

    // The inspectors' auditions, stamped with the preview's current time.
    void previewTransitionSound(const TimelineClipTransition& transition,
                                const TimelineProject& project, double previewTime);
    void previewClickSound(const TimelineProject& project, double previewTime);

    // The playback controller sets the mark when playback starts, on scrubs while playing and
    // on project changes while paused.
    void setLastSoundEffectTimelineTime(std::optional<double> time) {
        lastSoundEffectTimelineTime = time;
    }

    // Sound id -> its three players.
    std::map<std::string, std::vector<std::unique_ptr<SoundEffectPlayer>>> soundEffectPlayers;
    // Sound id -> the player to use next (absent: 0).
    std::map<std::string, int> soundEffectNextNodeIndex;
    // The last failed start; cleared by every successful one.
    std::optional<std::string> soundEffectPreviewError;
    // The timeline time up to which cues have been played.
    std::optional<double> lastSoundEffectTimelineTime;

private:
    // Three players on the file, or nothing when any of them cannot be made.
    std::optional<std::vector<std::unique_ptr<SoundEffectPlayer>>> makePlayerPool(
        const std::filesystem::path& file);

    const SoundEffectsCatalog& m_catalog;
    SoundEffectPlayerFactory m_makePlayer;
    SoundFileResolver m_fileURL;
    // Sounds whose players could not be made, or that have no file, since playback last
    // stopped.
    std::set<std::string> m_unavailableSounds;
    // Whether every catalogue sound has its pool or is unavailable, so that a tick need not
    // go over the catalogue again; until playback stops.
    bool m_poolsSettled = false;
    std::size_t m_settledPoolCount = 0;
};

}  // namespace vexelo
