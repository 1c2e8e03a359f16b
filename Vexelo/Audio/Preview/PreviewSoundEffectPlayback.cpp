/*
 * Starts the sounds of the timeline's cues as the preview's playhead passes them. Each tick fills
 * the player pools, asks PlannedSoundCues for the cues between the last mark and the new time,
 * starts them through playSoundCue and moves the mark. The auditions build a single cue and take
 * the same route without touching the mark themselves. Failures to start end up in
 * soundEffectPreviewError, while sounds that fail during preparation are only remembered until
 * stopSoundEffectPlayers clears them.
 */
#include "Vexelo/Audio/Preview/PreviewSoundEffectPlayback.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

constexpr const char* soundFileNotFoundMessage = "The selected sound file could not be found.";
constexpr const char* soundNotPreparedMessage =
    "The selected sound file could not be prepared for playback.";
constexpr const char* soundNotStartedMessage =
    "The sound output could not start the selected sound.";

// At or below 0 (and NaN) gives 0.
float soundEffectPlayerVolume(double gain, double masterVolume) {
    const double volume = gain * masterVolume;
    // Written as a negated comparison because NaN fails `volume > 0` and so ends up silent too. A
    // gain of 0.8 with a master volume of 1.5 gives 1.2, which is capped at 1.
    if (!(volume > 0)) return 0;
    return static_cast<float>(std::min(volume, 1.0));
}

}  // namespace

SoundEffectPlayer::~SoundEffectPlayer() = default;

PreviewSoundEffectPlayback::PreviewSoundEffectPlayback(const SoundEffectsCatalog& catalog,
                                                       SoundEffectPlayerFactory makePlayer,
                                                       SoundFileResolver fileURL)
    : m_catalog(catalog), m_makePlayer(std::move(makePlayer)), m_fileURL(std::move(fileURL)) {
    if (!m_fileURL) {
        m_fileURL = [](const SoundEffectTrack& track) {
            return SoundEffectsCatalog::fileURL(track);
        };
    }
}

PreviewSoundEffectPlayback::~PreviewSoundEffectPlayback() = default;

std::unique_ptr<SoundEffectPlayer> PreviewSoundEffectPlayback::makeSoundEffectPlayer(
    const std::filesystem::path& file) {
    auto player = m_makePlayer(file);
    // A null result becomes the same exception a factory can throw, so makePlayerPool has one kind
    // of failure to handle.
    if (!player) throw SoundEffectPlayerError("No player could be made for " + file.string());
    return player;
}

std::optional<std::vector<std::unique_ptr<SoundEffectPlayer>>>
PreviewSoundEffectPlayback::makePlayerPool(const std::filesystem::path& file) {
    std::vector<std::unique_ptr<SoundEffectPlayer>> players;
    try {
        // The pool is all or nothing: if the third player fails, the two already made are
        // destroyed on return. Exceptions of other types pass through to the caller.
        for (int i = 0; i < playersPerSound; ++i) players.push_back(makeSoundEffectPlayer(file));
    } catch (const SoundEffectPlayerError&) {
        return std::nullopt;
    }
    return players;
}

PlannedSoundCues::PlannedSoundCues(std::vector<SoundCue> cues) : m_cues(std::move(cues)) {
    m_byTime.resize(m_cues.size());
    for (std::size_t i = 0; i < m_byTime.size(); ++i) m_byTime[i] = i;
    // Sorts positions and leaves the cues in place, since due must return them in planned order.
    // Cues at times 3, 1 and 2 give m_byTime 1, 2, 0; equal times keep their planned order.
    std::stable_sort(m_byTime.begin(), m_byTime.end(),
                     [&](std::size_t a, std::size_t b) { return m_cues[a].time < m_cues[b].time; });
}

std::vector<const SoundCue*> PlannedSoundCues::due(double after, double upTo) const {
    const auto timeOf = [&](std::size_t i) { return m_cues[i].time; };
    // upper_bound skips cues exactly at `after`, which the previous tick already included through
    // `upTo`. Adjoining ranges therefore return no cue twice.
    auto first = std::upper_bound(m_byTime.begin(), m_byTime.end(), after,
                                  [&](double t, std::size_t i) { return t < timeOf(i); });
    std::vector<std::size_t> positions;
    for (; first != m_byTime.end() && timeOf(*first) <= upTo; ++first) positions.push_back(*first);
    // Brings the matches back from time order to planned order. With times 3, 1 and 2, due(1, 3)
    // finds positions 2, 0 and returns them as 0, 2. The pointers refer into m_cues and last only
    // as long as this object keeps it unchanged.
    std::sort(positions.begin(), positions.end());
    std::vector<const SoundCue*> out;
    out.reserve(positions.size());
    for (std::size_t i : positions) out.push_back(&m_cues[i]);
    return out;
}

void PreviewSoundEffectPlayback::prepareSoundEffectPlayers(const TimelineProject& project) {
    if (!project.soundEffectsSettings.enabled) {
        stopSoundEffectPlayers();
        return;
    }
    // The count is compared as well because playSoundCue can add a pool after the catalogue was
    // settled; a changed count sends the next call through the catalogue once more.
    if (m_poolsSettled && soundEffectPlayers.size() == m_settledPoolCount) return;
    for (const SoundEffectTrack& track : m_catalog.allTracks()) {
        if (soundEffectPlayers.count(track.id) || m_unavailableSounds.count(track.id)) continue;
        // A sound without a file, or whose players cannot be made, is left out quietly and
        // tried again once playback stops, not at every tick: each try looks for its file on
        // disk, reads and decodes it.
        const auto file = m_fileURL(track);
        if (!file) {
            m_unavailableSounds.insert(track.id);
            continue;
        }
        if (auto players = makePlayerPool(*file))
            soundEffectPlayers[track.id] = std::move(*players);
        else
            m_unavailableSounds.insert(track.id);
    }
    m_poolsSettled = true;
    m_settledPoolCount = soundEffectPlayers.size();
}

// Keeps the pools, so the next start need not decode the files again. Clearing the unavailable
// sounds and the settled flag together is what lets failed sounds be retried; with the flag left
// set, prepareSoundEffectPlayers would return early.
void PreviewSoundEffectPlayback::stopSoundEffectPlayers() {
    for (auto& [id, players] : soundEffectPlayers) {
        for (auto& player : players) {
            player->stop();
            player->setCurrentTime(0);
        }
    }
    lastSoundEffectTimelineTime.reset();
    m_unavailableSounds.clear();
    m_poolsSettled = false;
}

void PreviewSoundEffectPlayback::playDueSoundEffects(double time, bool isPlaying,
                                                     const TimelineProject& project) {
    // The paused case is settled before planning, so a tick that plays nothing does not pay for a
    // plan of the whole project.
    if (!isPlaying) {
        lastSoundEffectTimelineTime = time;
        return;
    }
    playDueSoundEffects(time, isPlaying, project,
                        PlannedSoundCues(SoundCuePlanner::plan(project, m_catalog)));
}

void PreviewSoundEffectPlayback::playDueSoundEffects(double time, bool isPlaying,
                                                     const TimelineProject& project,
                                                     const PlannedSoundCues& planned) {
    if (!isPlaying) {
        lastSoundEffectTimelineTime = time;
        return;
    }
    // Must run before the mark is read. With sound effects off it resets the mark, `last` then
    // equals `time`, and the range from `time` to `time` holds no cue, so nothing plays. With a
    // mark of 1.0 and a time of 1.04, a cue at 1.04 plays and one at 1.0 does not.
    prepareSoundEffectPlayers(project);
    const double last = lastSoundEffectTimelineTime.value_or(time);
    // A jump backwards plays nothing; the cues sound again once the playhead passes them anew.
    if (time >= last) {
        for (const SoundCue* cue : planned.due(last, time)) playSoundCue(*cue, project);
    }
    lastSoundEffectTimelineTime = time;
}

void PreviewSoundEffectPlayback::playSoundCue(const SoundCue& cue, const TimelineProject& project) {
    const auto track = m_catalog.track(cue.soundID);
    const auto file = track ? m_fileURL(*track) : std::nullopt;
    if (!file) {
        soundEffectPreviewError = soundFileNotFoundMessage;
        return;
    }
    const std::string& key = track->id;
    // Builds a missing pool on the spot without consulting m_unavailableSounds, so a cue gives its
    // sound another try even if preparation failed earlier.
    if (!soundEffectPlayers.count(key)) {
        if (auto players = makePlayerPool(*file)) soundEffectPlayers[key] = std::move(*players);
    }
    auto pool = soundEffectPlayers.find(key);
    if (pool == soundEffectPlayers.end() || pool->second.empty()) {
        soundEffectPreviewError = soundNotPreparedMessage;
        return;
    }

    // Round robin, so that a fourth hit of one sound restarts the oldest.
    const int count = static_cast<int>(pool->second.size());
    // A sound not yet in the map starts at 0, and a pool of three is then used as 0, 1, 2, 0. The
    // remainder also keeps a stored index within the pool's present size.
    const int index = soundEffectNextNodeIndex[key] % count;
    soundEffectNextNodeIndex[key] = (index + 1) % count;

    SoundEffectPlayer& player = *pool->second[static_cast<std::size_t>(index)];
    // The player may still be sounding from an earlier hit, so it is stopped and rewound before it
    // starts again.
    player.stop();
    player.setCurrentTime(0);
    player.setVolume(soundEffectPlayerVolume(cue.gain, project.masterVolume));
    if (player.play())
        soundEffectPreviewError.reset();
    else
        soundEffectPreviewError = soundNotStartedMessage;
}

void PreviewSoundEffectPlayback::previewTransitionSound(const TimelineClipTransition& transition,
                                                        const TimelineProject& project,
                                                        double previewTime) {
    const double gain =
        project.soundEffectsSettings.effectiveVolume(SoundEffectCategory::transition);
    // A category volume of 0 makes the audition a no-op: no pool is filled and an earlier error
    // stays as it is.
    if (!(gain > 0)) return;
    prepareSoundEffectPlayers(project);
    std::string soundID = SoundCuePlanner::transitionSoundID(transition, m_catalog);
    // The transition's own volume scales the category's: 0.5 with a soundVolume of 0.8 gives a cue
    // gain of 0.4. playSoundCue applies the master volume afterwards, so it is left out here.
    playSoundCue({"preview-transition-" + soundID, previewTime, SoundEffectCategory::transition,
                  soundID, "inspectorPreview", gain * transition.soundVolume},
                 project);
}

void PreviewSoundEffectPlayback::previewClickSound(const TimelineProject& project,
                                                   double previewTime) {
    const double gain = project.soundEffectsSettings.effectiveVolume(SoundEffectCategory::click);
    if (!(gain > 0)) return;
    prepareSoundEffectPlayers(project);
    // The configured id as stored: an unknown one is reported, not replaced by the default.
    const std::string& soundID = project.cursorSettings.clickSoundID;
    playSoundCue({"preview-click-" + soundID, previewTime, SoundEffectCategory::click, soundID,
                  "inspectorPreview", gain},
                 project);
}

}  // namespace vexelo
