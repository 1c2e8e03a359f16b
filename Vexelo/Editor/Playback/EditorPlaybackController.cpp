/*
 * Keeps the screen, webcam, voice-over and music players at the position the timeline shows.
 * During playback a timer tick derives the playhead from a clock, writes it to the store and syncs
 * the players; while paused, seeks can follow the playhead, the hover or the blade's cut preview.
 * seekPlayers is the full path that picks clips, loads files, seeks and sets rates, and a tick
 * takes it only when the clips change. The webcam and voice-over pointers may hold the same
 * player, so code that mutes, pauses or drops one must consider the other. Screen and webcam clip
 * lookups are kept until the project's revision changes.
 */
#include "Vexelo/Editor/Playback/EditorPlaybackController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Players take times on this timescale.
constexpr std::int32_t playerTimescale = 600;
// A seek slower than this is logged.
constexpr double slowSeekMilliseconds = 8;

MovieTime playerTime(double seconds) {
    return MovieTime::fromSeconds(seconds, playerTimescale);
}

MovieTime toleranceOf(const MediaTime& time) {
    return MovieTime::make(time.value, time.timescale);
}

// Half away from zero, so that nearby pointer positions ask for one frame of the rate.
double roundedToRate(double seconds, std::optional<double> rate) {
    // Without a rate, or for an infinite or NaN time, the time passes unchanged. At a rate of 30,
    // 1.01 s gives 30.3, rounded to 30, so 1 s; 1.02 s gives 30.6, rounded to 31, so about 1.033
    // s.
    if (!rate || !std::isfinite(seconds)) return seconds;
    return std::round(seconds * *rate) / *rate;
}

// Compares the paths as text after normalising them, without asking the disk: "a/./b" equals
// "a/b", but a link and its target differ. A player with no media matches no file.
bool sameFile(const std::optional<std::filesystem::path>& a, const std::filesystem::path& b) {
    return a && a->lexically_normal() == b.lexically_normal();
}

}  // namespace

// m_handle is a shared pointer to `this`. Asynchronous callbacks keep it weakly and lock it on
// arrival, so an answer that comes after the controller has been destroyed is dropped.
EditorPlaybackController::EditorPlaybackController(TimelineEditorStore& store,
                                                   TimelineEditorState& state,
                                                   std::shared_ptr<PlaybackPlayer> screenPlayer,
                                                   EditorPlaybackEnvironment environment)
    : m_store(store),
      m_state(state),
      m_env(std::move(environment)),
      m_player(std::move(screenPlayer)),
      m_screencastSeeks(m_env.mainQueue),
      m_webcamSeeks(m_env.mainQueue),
      m_voiceOverSeeks(m_env.mainQueue),
      m_musicSeeks(m_env.mainQueue),
      m_handle(std::make_shared<EditorPlaybackController*>(this)) {
    // Filling in a default lets the rest of the code call fileExists without a check. Directories,
    // and paths whose lookup fails, count as missing.
    if (!m_env.fileExists)
        m_env.fileExists = [](const std::filesystem::path& file) {
            std::error_code error;
            return std::filesystem::is_regular_file(file, error);
        };
    if (m_player) m_screencastSeeks.attach(m_player);
}

EditorPlaybackController::~EditorPlaybackController() {
    // The timer's callback holds a plain `this`, so the timer must not outlive the controller.
    if (m_loopRunning && m_env.stopTimer) m_env.stopTimer();
}

const TimelineProject& EditorPlaybackController::project() const {
    return m_store.project();
}

void EditorPlaybackController::setPlayhead(double time) {
    m_store.apply(TimelineEditOperation::SetPlayhead{time});
}

// stateChanged is called only when the value really flips, so pausing twice notifies once.
void EditorPlaybackController::setPlaying(bool playing) {
    if (m_state.isPlaying == playing) return;
    m_state.isPlaying = playing;
    if (m_env.stateChanged) m_env.stateChanged();
}

// Null unless the phase is review and a take is set. The pointer leads into m_state, so don't keep
// it across a change of the take.
const TimelineVuzReviewTake* EditorPlaybackController::reviewTake() const {
    return m_state.vuzPhase.isReview() && m_state.vuzReviewTake ? &*m_state.vuzReviewTake : nullptr;
}

double EditorPlaybackController::clockNow() const {
    return m_env.playbackClock ? m_env.playbackClock() : m_env.now();
}

// Playback time is clockNow() minus this anchor, so playbackClock and playbackAnchor must count on
// the same clock. The anchor may lie ahead of the clock, and the tick then holds the playhead
// still.
double EditorPlaybackController::clockAnchor() const {
    return m_env.playbackAnchor ? m_env.playbackAnchor() : clockNow();
}

// Order matters: the queues get their players back before seekPlayers uses them, and the webcam
// and music players are prepared before the volume is applied, so that it reaches them.
void EditorPlaybackController::handleEditorAppear() {
    forgetKnownFiles();
    if (m_player) m_screencastSeeks.attach(m_player);
    if (m_webcamPlayer) m_webcamSeeks.attach(m_webcamPlayer);
    refreshWebcamPlayer();
    prepareBackgroundMusicPlayer();
    if (m_env.prepareSoundEffects) m_env.prepareSoundEffects();
    m_state.showWebcamPip = hasVisibleWebcamTrack();
    applyPreviewVolume(project().masterVolume);
    seekPlayers(project().playhead, false);
    loadAudioWaveforms("editor-open");
}

// The screen, webcam and music players are only paused and taken off their queues, not dropped, so
// handleEditorAppear can attach them again.
void EditorPlaybackController::handleEditorDisappear() {
    pausePlayback();
    if (m_env.stopSoundEffects) m_env.stopSoundEffects();
    cancelPlaybackLoop();
    m_screencastSeeks.attach(nullptr);
    m_webcamSeeks.attach(nullptr);
    m_musicSeeks.attach(nullptr);
}

void EditorPlaybackController::handleProjectRevisionChange() {
    // Mid-drag edits are neither saved nor previewed from here; the release commits them.
    if (m_state.isItemDragInProgress()) return;
    if (m_env.persist) m_env.persist();
    applyPreviewVolume(project().masterVolume);
    if (m_env.prepareSoundEffects) m_env.prepareSoundEffects();
    m_state.showWebcamPip = hasVisibleWebcamTrack();
    // No seek is made during playback, where it would interrupt the running players; the loop's
    // next tick reads the changed project by itself.
    if (m_state.isPlaying) return;
    const double time = previewTime();
    if (m_env.setLastSoundEffectTime) m_env.setLastSoundEffectTime(time);
    seekPlayers(time, false);
}

// Starting sets the time base, seeks with rates and flips the state, but does not start the timer;
// startPlaybackLoop is a separate call. Stopping does cancel the loop, through pausePlayback.
void EditorPlaybackController::togglePlayback() {
    if (m_state.isPlaying) {
        pausePlayback();
        return;
    }
    const double playhead = project().playhead;
    // The start playhead and the clock anchor belong together: each tick computes its time from
    // both, so whatever changes one must change the other, as scrubPlayhead does.
    m_playbackStartPlayhead = playhead;
    m_playbackStartedAt = clockAnchor();
    // Files copied in or removed while paused count from the start.
    forgetKnownFiles();
    seekPlayers(playhead, true);
    // seekPlayers has just set up these clips. Without remembering them, the first tick would see
    // a change and seek a second time.
    rememberPlaybackClips(playhead);
    if (m_env.setLastSoundEffectTime) m_env.setLastSoundEffectTime(playhead);
    setPlaying(true);
}

// May be called when already paused: setPlaying and cancelPlaybackLoop then return early. Clearing
// the remembered clips makes a later sync seek again unless they are recorded anew.
void EditorPlaybackController::pausePlayback() {
    for (const auto* player : {&m_player, &m_webcamPlayer, &m_voiceOverPlayer, &m_musicPlayer})
        if (*player) (*player)->pause();
    if (m_env.stopSoundEffects) m_env.stopSoundEffects();
    m_playbackStartedAt.reset();
    m_lastPlaybackClips.reset();
    setPlaying(false);
    cancelPlaybackLoop();
}

// A running timer is stopped first, so two never tick at once. The interval is read from the
// policy here, so a changed policy takes effect at the next start.
void EditorPlaybackController::startPlaybackLoop() {
    cancelPlaybackLoop();
    const std::int64_t interval = m_env.policy().playbackTickNanoseconds;
    // Set before the timer starts, because a tick that finds the flag false ends the loop.
    m_loopRunning = true;
    if (m_env.startTimer) m_env.startTimer(interval, [this] { runPlaybackLoopIteration(); });
}

void EditorPlaybackController::cancelPlaybackLoop() {
    if (!m_loopRunning) return;
    m_loopRunning = false;
    if (m_env.stopTimer) m_env.stopTimer();
}

// Returns false once the loop has ended. The time is computed from the clock rather than by adding
// up intervals, so late ticks cause no drift. With a start playhead of 5 and an anchor of 100, a
// clock of 102.5 gives 7.5, while a clock of 99.8 is still before the anchor and gives 5.
bool EditorPlaybackController::runPlaybackLoopIteration() {
    if (!m_loopRunning || !m_state.isPlaying) {
        cancelPlaybackLoop();
        return false;
    }
    if (!m_playbackStartedAt) return true;
    // Until the first sound is heard the playhead waits for it.
    const double t = m_playbackStartPlayhead + std::max(0.0, clockNow() - *m_playbackStartedAt);
    // The displayed duration can shorten playback but not extend it: with a 12 s project and 10 s
    // displayed, playback ends at 10.
    double end = project().duration;
    if (m_env.displayedProjectDuration) end = std::min(end, m_env.displayedProjectDuration());
    if (t >= end) {
        // The playhead is set to the end itself, not to the tick's time, which may have run past
        // it.
        setPlayhead(end);
        pausePlayback();
        return false;
    }
    setPlayhead(t);
    syncPlayersToPlayback(t);
    if (m_env.playDueSoundEffects) m_env.playDueSoundEffects(t);
    return true;
}

// A track without a clip leaves its id empty, so moving from a clip into a gap also counts as a
// change.
EditorPlaybackController::ClipIDs EditorPlaybackController::PlaybackClips::ids() const {
    ClipIDs ids;
    if (screencast) ids.screencast = screencast->id;
    if (webcam) ids.webcam = webcam->id;
    if (voiceOver) ids.voiceOver = voiceOver->id;
    return ids;
}

EditorPlaybackController::PlaybackClips EditorPlaybackController::playbackClipsAt(
    double time) const {
    return {playbackClip(TimelineTrackKind::screencast, time),
            playbackClip(TimelineTrackKind::webcam, time),
            voiceOverClip(project(), time, reviewTake())};
}

void EditorPlaybackController::syncPlayersToPlayback(double time) {
    // Ranking the clips at a time is most of a tick's own work: the rates follow the clips
    // compared here rather than looking them up again.
    const PlaybackClips clips = playbackClipsAt(time);
    const ClipIDs now = clips.ids();
    // With the same clips the players run on by themselves from the last seek and only their rates
    // need checking; seeking at each tick would disturb picture and sound.
    if (m_lastPlaybackClips && *m_lastPlaybackClips == now) {
        syncPlaybackRates(time, clips);
        return;
    }
    // Another clip may mean another file, source position or speed, so the full path is needed.
    seekPlayers(time, true);
    m_lastPlaybackClips = now;
}

void EditorPlaybackController::rememberPlaybackClips(double time) {
    m_lastPlaybackClips = clipsAt(time);
}

// The small margin avoids setting a rate that is already in effect: a player at 1.005 is left
// alone when 1 is wanted.
void EditorPlaybackController::setRateIfChanged(PlaybackPlayer& player, double wanted) {
    if (std::abs(player.rate() - wanted) > 0.01) player.setRate(wanted);
}

void EditorPlaybackController::syncPlaybackRates(double time) {
    syncPlaybackRates(time, playbackClipsAt(time));
}

void EditorPlaybackController::syncPlaybackRates(double time, const PlaybackClips& clips) {
    if (m_player) {
        // A hold clip stands still on its picture while the playhead moves on, hence the rate of
        // 0.
        const auto& clip = clips.screencast;
        setRateIfChanged(*m_player, clip ? (clip->isHold ? 0 : clip->speed) : 1);
    }
    if (m_webcamPlayer) {
        const auto& clip = clips.webcam;
        setRateIfChanged(*m_webcamPlayer, clip ? clip->speed : 1);
    }
    if (m_voiceOverPlayer && clips.voiceOver)
        setRateIfChanged(*m_voiceOverPlayer, clips.voiceOver->speed);
    if (m_musicPlayer) {
        if (const auto music = backgroundMusicSourceTime(time)) {
            // A rate of 0 shows that the music was stopped until this tick, so it is placed once
            // before it starts. The rate must be read before setRateIfChanged alters it; seeking
            // on later ticks would break up the sound.
            const bool runs = backgroundMusicRuns(project(), time);
            // Playback reaching the in point starts the music waiting at its start from there.
            if (runs && m_musicPlayer->rate() == 0) {
                const MovieTime tolerance = toleranceOf(m_env.policy().scrubSeekTolerance);
                m_musicSeeks.seek(playerTime(*music), tolerance, tolerance);
            }
            setRateIfChanged(*m_musicPlayer, runs ? 1 : 0);
        }
    }
    applyBackgroundMusicVolume();
}

// Both caches are dropped together, because a kept clip may have been chosen by an answer in
// m_knownFiles that no longer holds.
void EditorPlaybackController::forgetKnownFiles() const {
    m_knownFiles.clear();
    for (auto& kept : m_keptPlaybackClips) kept.reset();
}

// A kept result serves the times strictly between the clip edges nearest to the time it was found
// for. Found at 3 with edges at 2 and 5, it serves 4.9 but not 5. If the time fell on an edge
// itself, it serves only that exact time.
bool EditorPlaybackController::KeptPlaybackClip::answers(std::int64_t atRevision, double at) const {
    if (atRevision != revision) return false;
    return at == time || (!timeIsBoundary && after < at && at < before);
}

std::optional<TimelineTrackClip> EditorPlaybackController::playbackClip(TimelineTrackKind kind,
                                                                        double time) const {
    // Ranking the webcam clips asks whether their files exist at every lookup, several times a
    // tick while playing: the disk is asked once per file until the project changes.
    const TimelineProject& p = project();
    if (m_knownFilesRevision != p.revision) {
        forgetKnownFiles();
        m_knownFilesRevision = p.revision;
    }
    const TimelineVuzReviewTake* take = reviewTake();
    // A take under review answers from the state, which has no revision: it is asked afresh.
    std::optional<KeptPlaybackClip>* kept = nullptr;
    if (!take && kind == TimelineTrackKind::screencast) kept = &m_keptPlaybackClips[0];
    if (!take && kind == TimelineTrackKind::webcam) kept = &m_keptPlaybackClips[1];
    if (kept && *kept && (*kept)->answers(p.revision, time)) return (*kept)->clip;
    const PlaybackFileExists known = [this](const std::filesystem::path& file) {
        const auto found = m_knownFiles.find(file);
        if (found != m_knownFiles.end()) return found->second;
        // Both answers are remembered, so a file that appears later goes unnoticed here until the
        // caches are dropped: by a new revision, by starting playback or by the editor appearing.
        const bool exists = m_env.fileExists(file);
        m_knownFiles.emplace(file, exists);
        return exists;
    };
    std::optional<TimelineTrackClip> clip = vexelo::playbackClip(p, kind, time, known, take);
    if (!kept) return clip;
    // The range starts unbounded and the loop narrows it to the nearest edge on each side: for
    // clips from 0 to 4 and from 6 to 9, a lookup at 5 holds between 4 and 6. A gap is kept too,
    // as an empty clip.
    KeptPlaybackClip made{p.revision, time, -INFINITY, INFINITY, false, clip};
    // The views point at ids inside p.tracks and are used only within this call, while the project
    // stays unchanged.
    std::set<std::string_view> trackIDs;
    for (const TimelineTrack& track : p.tracks)
        if (track.kind == kind && track.isVisible) trackIDs.insert(track.id);
    for (const TimelineTrackClip& c : p.trackClips) {
        if (!trackIDs.count(c.trackID)) continue;
        for (const double edge : {c.start, c.end}) {
            if (edge < time)
                made.after = std::max(made.after, edge);
            else if (edge > time)
                made.before = std::min(made.before, edge);
            else
                made.timeIsBoundary = true;
        }
    }
    *kept = std::move(made);
    return clip;
}

std::optional<double> EditorPlaybackController::sourceTime(TimelineTrackKind kind,
                                                           double time) const {
    const auto clip = playbackClip(kind, time);
    if (!clip) return std::nullopt;
    return clipSourceTime(project(), *clip, time);
}

std::optional<double> EditorPlaybackController::backgroundMusicSourceTime(double time) const {
    // A value is returned only when a music player exists, so callers that get one use
    // m_musicPlayer without checking it.
    if (!m_musicPlayer || !m_env.musicFile || !m_env.musicFile(project())) return std::nullopt;
    return backgroundMusicPosition(project(), time, m_musicPlayer->itemDuration());
}

// The first match wins: playback or an item drag gives the playhead, then comes the blade's cut
// position, then the hover. Paused with the playhead at 2, the hover at 6 and a cut preview at
// 5.9, the blade tool gives 5.9 and the select tool 6.
double EditorPlaybackController::previewTime() const {
    const TimelineProject& p = project();
    if (m_state.isPlaying || m_state.isItemDragInProgress()) return p.playhead;
    if (m_state.interactionMode == TimelineInteractionMode::blade && m_state.cutPreviewTime)
        return *m_state.cutPreviewTime;
    if (m_state.hoverPreviewTime) return *m_state.hoverPreviewTime;
    return p.playhead;
}

// Tells seekPlayers that the position is passing, so a coarser seek will do. An item drag counts
// as transient although previewTime() returns the playhead then.
bool EditorPlaybackController::isTransientPreviewActive() const {
    if (m_state.isItemDragInProgress()) return true;
    if (m_state.isPlaying) return false;
    if (m_state.hoverPreviewTime) return true;
    return m_state.interactionMode == TimelineInteractionMode::blade &&
           m_state.cutPreviewTime.has_value();
}

// Takes a timeline time and moves each player to the matching time in its own source. The webcam
// comes before the voice-over, because prepareVoiceOverPlayer compares against the webcam player
// and may share it. Rates are started only when `playing` is true.
void EditorPlaybackController::seekPlayers(double time, bool playing,
                                           std::optional<MovieTime> explicitTolerance) {
    const PerformancePolicy policy = m_env.policy();
    MovieTime tolerance;
    std::optional<double> rounding;
    // An explicit tolerance wins over the policy's. Only transient previews are rounded as well:
    // at a scrubbing rate of 30, pointer times of 0.50 and 0.51 s in the source both ask for 15 /
    // 30, the same picture.
    if (explicitTolerance) {
        tolerance = *explicitTolerance;
    } else if (playing) {
        tolerance = toleranceOf(policy.scrubSeekTolerance);
    } else if (isTransientPreviewActive()) {
        tolerance = toleranceOf(policy.hoverSeekTolerance);
        // The lower bound of 1 keeps a rate of zero out of the division in roundedToRate.
        rounding = static_cast<double>(std::max<std::int64_t>(1, policy.scrubbingFPS));
    } else {
        tolerance = toleranceOf(policy.previewSeekTolerance);
    }
    const double started = m_env.now();
    ++m_editorSeekCount;

    const auto screen = playbackClip(TimelineTrackKind::screencast, time);
    // The right file must be in the player before the seek; otherwise the position would be
    // applied to the previous movie.
    loadScreencastSource(screen);
    if (m_player) {
        if (!screen) {
            m_player->pause();
        } else {
            const double s = roundedToRate(clipSourceTime(project(), *screen, time), rounding);
            m_screencastSeeks.seek(playerTime(s), tolerance, tolerance);
            if (playing) m_player->setRate(screen->isHold ? 0 : screen->speed);
        }
    }

    const auto webcam = playbackClip(TimelineTrackKind::webcam, time);
    // This may replace or drop m_webcamPlayer, so the pointer is tested only afterwards.
    prepareWebcamPlayer(webcam);
    if (m_webcamPlayer) {
        if (!webcam) {
            m_webcamPlayer->pause();
        } else {
            const double s = roundedToRate(clipSourceTime(project(), *webcam, time), rounding);
            m_webcamSeeks.seek(playerTime(s), tolerance, tolerance);
            if (playing) m_webcamPlayer->setRate(webcam->speed);
        }
    }

    const auto voiceOver = voiceOverClip(project(), time, reviewTake());
    // Releasing, rather than just pausing, also covers a player shared with the webcam, whose
    // picture must go on without the take's sound.
    if (!voiceOver) {
        releaseVoiceOverPlayer();
    } else {
        prepareVoiceOverPlayer(voiceOver, webcam);
        m_voiceOverSeeks.seek(playerTime(voiceOverSourceTime(*voiceOver, time)), tolerance,
                              tolerance);
        // The player is checked because preparing it releases it when the file is missing or no
        // player can be made.
        if (playing && m_voiceOverPlayer) m_voiceOverPlayer->setRate(voiceOver->speed);
    }

    if (const auto music = backgroundMusicSourceTime(time)) {
        // The music is placed even where it does not run, and then paused, so it waits at the
        // right position.
        m_musicSeeks.seek(playerTime(roundedToRate(*music, rounding)), tolerance, tolerance);
        if (!backgroundMusicRuns(project(), time))
            m_musicPlayer->pause();
        else if (playing)
            m_musicPlayer->setRate(1);
    } else if (m_musicPlayer) {
        m_musicPlayer->pause();
    }
    applyBackgroundMusicVolume();

    const double elapsed = (m_env.now() - started) * 1000;
    if (elapsed > slowSeekMilliseconds)
        editorPerformanceLog().debug("Slow editor seek: {:.2f} ms at {:.2f}", elapsed, time);
}

// Lets through at most scrubbingFPS unforced updates a second. At 30, after an update at 1.000 s,
// one at 1.020 is dropped and counted and one at 1.040 passes. A dropped update is not made up for
// later, so the final position of a drag needs `force`.
bool EditorPlaybackController::shouldApplyInteractivePreviewUpdate(bool force) {
    const double now = m_env.now();
    if (force) {
        m_lastInteractivePreviewUpdateAt = now;
        return true;
    }
    const double fps = static_cast<double>(std::max<std::int64_t>(1, m_env.policy().scrubbingFPS));
    if (!m_lastInteractivePreviewUpdateAt || now - *m_lastInteractivePreviewUpdateAt >= 1 / fps) {
        m_lastInteractivePreviewUpdateAt = now;
        return true;
    }
    ++m_coalescedUpdateCount;
    return false;
}

void EditorPlaybackController::scrubPlayhead(bool force, double time) {
    if (!shouldApplyInteractivePreviewUpdate(force)) return;
    setPlayhead(time);
    if (!m_state.isPlaying) return;
    // The playhead is read back from the project, so the players and the time base start from the
    // value the store holds, not from the one requested.
    const double playhead = project().playhead;
    // Without a new time base the next tick would count from the old start and undo the scrub.
    m_playbackStartPlayhead = playhead;
    m_playbackStartedAt = clockAnchor();
    seekPlayers(playhead, true);
    rememberPlaybackClips(playhead);
    if (m_env.setLastSoundEffectTime) m_env.setLastSoundEffectTime(playhead);
}

void EditorPlaybackController::loadAudioWaveforms(const std::string& reason) {
    const PerformancePolicy policy = m_env.policy();
    // Only the load for opening the editor can be deferred; a call with another reason goes ahead
    // under the same policy.
    if (reason == "editor-open" && policy.defersWaveformsOnOpen) {
        editorPerformanceLog().debug("Deferring waveform load on editor open");
        return;
    }
    if (!m_env.loadWaveforms) return;
    const double started = m_env.now();
    const double bins = policy.waveformBinsPerSecond;
    // The load may finish after the controller is gone, so the callback holds the weak handle and
    // reaches members through `c`, not `this`. The measured time runs from the request to the
    // callback.
    const std::weak_ptr<EditorPlaybackController*> handle = m_handle;
    m_env.loadWaveforms(bins, [handle, started, bins, reason] {
        const auto self = handle.lock();
        if (!self) return;
        EditorPlaybackController& c = **self;
        const double elapsed = (c.m_env.now() - started) * 1000;
        c.m_lastWaveformLoadMs = elapsed;
        editorPerformanceLog().info(
            "Waveform load reason={} durationMs={:.2f} binsPerSecond={:.2f}", reason, elapsed,
            bins);
    });
}

void EditorPlaybackController::applyPreviewVolume(double volume) {
    const float v = clampPlayerVolume(volume);
    // The screen player stays at full volume because the project's volume goes into its track
    // gains through the mix; setting it here too would apply it twice.
    if (m_player) m_player->setVolume(1.0f);
    refreshPreviewAudioMix(v);
    // When one player serves both roles, muting it as a webcam would silence the voice-over.
    if (m_webcamPlayer && m_webcamPlayer == m_voiceOverPlayer) {
        m_webcamPlayer->setMuted(false);
        m_webcamPlayer->setVolume(v);
    } else if (m_webcamPlayer) {
        // The camera's own sound is heard only as a voice-over take.
        m_webcamPlayer->setMuted(true);
    }
    if (m_voiceOverPlayer) m_voiceOverPlayer->setVolume(v);
    applyBackgroundMusicVolume(v);
}

// Without a volume, the project's master volume is used, which lets the seek and sync paths call
// this with no argument.
void EditorPlaybackController::applyBackgroundMusicVolume(std::optional<double> volume) {
    if (!m_musicPlayer) return;
    m_musicPlayer->setVolume(
        backgroundMusicVolume(project(), volume.value_or(project().masterVolume)));
}

void EditorPlaybackController::refreshPreviewAudioMix(double volume) {
    if (!m_player || !m_player->currentMedia()) return;
    // Each request takes a new number and its answer counts only while that number is the latest.
    // If requests 4 and 5 are both open, the answer to 4 is dropped even when it arrives last.
    const long generation = ++m_mixGeneration;
    // The movie's tracks may not be known yet (a file just loaded): the mix waits for them, so
    // the first playback after a load is heard at the project's gains too.
    const std::weak_ptr<EditorPlaybackController*> handle = m_handle;
    // The project is copied into the callback, so the gains are computed from the project as it
    // was at the request, together with the volume passed then.
    m_player->loadAudioTrackCount([handle, generation, volume, copy = project()](
                                      const std::filesystem::path& file, int count) {
        const auto self = handle.lock();
        if (!self || count <= 0) return;
        EditorPlaybackController& c = **self;
        // A newer build, or another movie meanwhile, makes this one stale.
        if (c.m_mixGeneration != generation || !c.m_player ||
            !sameFile(c.m_player->currentMedia(), file))
            return;
        std::vector<float> volumes = previewAudioTrackVolumes(copy, count, volume);
        if (!volumes.empty()) c.m_player->setAudioTrackVolumes(std::move(volumes));
    });
}

void EditorPlaybackController::prepareBackgroundMusicPlayer() {
    const std::optional<std::filesystem::path> file =
        m_env.musicFile ? m_env.musicFile(project()) : std::nullopt;
    // An unchanged file keeps its player and its position; the queue is attached again because
    // closing the editor detaches it.
    if (file && m_musicPlayer && sameFile(m_musicPlayer->currentMedia(), *file)) {
        m_musicPlayer->setMuted(false);
        m_musicSeeks.attach(m_musicPlayer);
        return;
    }
    if (file && m_env.makePlayer) {
        // The old player is replaced only once the new one exists. If none can be made, control
        // falls through to the release below, as for a project without music.
        if (auto made = m_env.makePlayer(*file)) {
            made->setMuted(false);
            // Music repeats for as long as the project plays, as the export loops it.
            made->setLoops(true);
            if (m_musicPlayer) m_musicPlayer->pause();
            m_musicPlayer = std::move(made);
            m_musicSeeks.attach(m_musicPlayer);
            return;
        }
    }
    if (m_musicPlayer) m_musicPlayer->pause();
    m_musicPlayer.reset();
    m_musicSeeks.attach(nullptr);
}

void EditorPlaybackController::loadScreencastSource(const std::optional<TimelineTrackClip>& clip) {
    if (!m_player) return;
    const auto file = screencastSourceURL(project(), clip ? &*clip : nullptr);
    // A missing file pauses the player but leaves its media loaded. The disk is asked directly
    // here, not through m_knownFiles.
    if (!file || !m_env.fileExists(*file)) {
        m_player->pause();
        return;
    }
    // Each full seek comes through here, so an early return for the same file avoids reloading the
    // movie every time.
    if (sameFile(m_player->currentMedia(), *file)) return;
    m_player->replaceMedia(*file);
    // The player object stays the same while its media changes, so the queue is detached and then
    // attached again to take up the new movie.
    m_screencastSeeks.attach(nullptr);
    m_screencastSeeks.attach(m_player);
    // The track gains were worked out for the previous movie, which may have had a different
    // number of audio tracks.
    refreshPreviewAudioMix(project().masterVolume);
}

// Prefers the file of the clip at the previewed time, then the package's camera movie if a webcam
// track is visible, and otherwise drops the player.
void EditorPlaybackController::refreshWebcamPlayer() {
    if (const auto clip = playbackClip(TimelineTrackKind::webcam, previewTime())) {
        if (const auto file = clipMediaURL(project(), *clip)) {
            setWebcamPlayerSource(*file);
            return;
        }
    }
    if (hasVisibleWebcamTrack()) {
        setWebcamPlayerSource(packageCameraMovie(project()));
        return;
    }
    // If the voice-over uses the same player, it must keep running; then only the webcam's pointer
    // is dropped.
    if (m_webcamPlayer && m_webcamPlayer != m_voiceOverPlayer) m_webcamPlayer->pause();
    m_webcamPlayer.reset();
    m_webcamSeeks.attach(nullptr);
}

// With no clip at this time the package's camera movie is prepared instead, so a player can stay
// ready across a gap; seekPlayers pauses it there.
void EditorPlaybackController::prepareWebcamPlayer(const std::optional<TimelineTrackClip>& clip) {
    setWebcamPlayerSource(clip ? webcamClipFile(project(), *clip) : packageCameraMovie(project()));
}

// Reuses the player if it already holds the file, otherwise makes one, and ends with no webcam
// player when the file or the maker is missing. It mutes even a player shared with the voice-over;
// during a seek, prepareVoiceOverPlayer runs afterwards and unmutes it again if the take still
// shares it.
void EditorPlaybackController::setWebcamPlayerSource(const std::filesystem::path& file) {
    if (!m_env.fileExists(file)) {
        if (m_webcamPlayer && m_webcamPlayer != m_voiceOverPlayer) m_webcamPlayer->pause();
        m_webcamPlayer.reset();
        m_webcamSeeks.attach(nullptr);
        return;
    }
    if (!m_webcamPlayer || !sameFile(m_webcamPlayer->currentMedia(), file)) {
        std::shared_ptr<PlaybackPlayer> made = m_env.makePlayer ? m_env.makePlayer(file) : nullptr;
        if (m_webcamPlayer && m_webcamPlayer != m_voiceOverPlayer) m_webcamPlayer->pause();
        m_webcamPlayer = std::move(made);
        if (!m_webcamPlayer) {
            m_webcamSeeks.attach(nullptr);
            return;
        }
    }
    // The camera's own sound is heard only as a voice-over take's.
    m_webcamPlayer->setMuted(true);
    m_webcamSeeks.attach(m_webcamPlayer);
}

bool EditorPlaybackController::hasVisibleWebcamTrack() const {
    const auto& tracks = project().tracks;
    return std::any_of(tracks.begin(), tracks.end(), [](const TimelineTrack& track) {
        return track.kind == TimelineTrackKind::webcam && track.isVisible;
    });
}

bool EditorPlaybackController::shouldShowLiveWebcam(bool isVisible, double time) const {
    const bool allowed = m_state.showWebcamPip && m_env.policy().showsLiveWebcamPreview &&
                         m_webcamPlayer && isVisible;
    // A take recorded with the camera shows it over its whole review, clip or none.
    if (const TimelineVuzReviewTake* take = reviewTake(); take && take->includesWebcam)
        return allowed;
    return allowed && hasVisibleWebcamTrack() &&
           playbackClip(TimelineTrackKind::webcam, time).has_value();
}

// Tries three ways in turn: share the webcam player, keep the present voice-over player, or make a
// new one. If the file is missing or no player can be made, the old one is released.
void EditorPlaybackController::prepareVoiceOverPlayer(
    const std::optional<TimelineTrackClip>& voiceOver,
    const std::optional<TimelineTrackClip>& webcam) {
    const auto file = voiceOver ? clipMediaURL(project(), *voiceOver) : std::nullopt;
    if (!file || !m_env.fileExists(*file)) {
        releaseVoiceOverPlayer();
        return;
    }
    const float volume = clampPlayerVolume(project().masterVolume);
    // `voiceOver` can be dereferenced here because `file` is set only when there is a voice-over
    // clip.
    if (webcam && webcam->mediaRelativePath == voiceOver->mediaRelativePath && m_webcamPlayer &&
        sameFile(std::optional(webcamClipFile(project(), *webcam)), *file)) {
        // A take recorded with the camera is one movie: one player plays picture and sound.
        m_webcamPlayer->setMuted(false);
        m_webcamPlayer->setVolume(volume);
        m_voiceOverPlayer = m_webcamPlayer;
        m_voiceOverSeeks.attach(m_voiceOverPlayer);
        return;
    }
    // A player still shared with the webcam is not reused for a take of its own, since its
    // position and muting follow the camera.
    if (m_voiceOverPlayer && m_voiceOverPlayer != m_webcamPlayer &&
        sameFile(m_voiceOverPlayer->currentMedia(), *file)) {
        m_voiceOverPlayer->setMuted(false);
        m_voiceOverPlayer->setVolume(volume);
        m_voiceOverSeeks.attach(m_voiceOverPlayer);
        return;
    }
    std::shared_ptr<PlaybackPlayer> made = m_env.makePlayer ? m_env.makePlayer(*file) : nullptr;
    if (!made) {
        releaseVoiceOverPlayer();
        return;
    }
    made->setMuted(false);
    made->setVolume(volume);
    // The former player is paused only if it is not the webcam's, which may still be showing the
    // picture.
    if (m_voiceOverPlayer && m_voiceOverPlayer != m_webcamPlayer) m_voiceOverPlayer->pause();
    m_voiceOverPlayer = std::move(made);
    m_voiceOverSeeks.attach(m_voiceOverPlayer);
}

// A shared player is muted, not paused, because the webcam picture goes on using it. In both cases
// this pointer lets go, and the player lives on only if held elsewhere.
void EditorPlaybackController::releaseVoiceOverPlayer() {
    if (m_voiceOverPlayer && m_voiceOverPlayer == m_webcamPlayer)
        m_voiceOverPlayer->setMuted(true);
    else if (m_voiceOverPlayer)
        m_voiceOverPlayer->pause();
    m_voiceOverPlayer.reset();
    m_voiceOverSeeks.attach(nullptr);
}

// Shows one decimal, so 29.97 reads "30.0 fps". A missing rate means that no measurement is
// available yet.
std::string sourceFrameRateText(std::optional<double> framesPerSecond) {
    if (!framesPerSecond) return "measuring";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f fps", *framesPerSecond);
    return text;
}

std::string performanceOverlayText(const PerformanceOverlayFigures& f) {
    // Rounds to whole milliseconds, halves away from zero: 12.5 becomes "13".
    const auto milliseconds = [](double ms) { return std::to_string(std::llround(ms)); };
    std::string text = "Mode: ";
    text += displayName(f.resolvedMode);
    text += " \u2022 Preview target " + std::to_string(f.policy.previewTargetFPS);
    text += " fps \u2022 Source measured avg " + sourceFrameRateText(f.sourceMeasuredFrameRate);
    text += " \u2022 Export target " + std::to_string(f.exportFPS);
    text += " fps \u2022 Seeks " + std::to_string(f.editorSeekCount);
    text += " \u2022 Coalesced " + std::to_string(f.coalescedEditorPreviewUpdateCount);
    text += " \u2022 ";
    // A measured load time takes precedence; until there is one, the text tells which loading
    // policy applies.
    if (f.lastWaveformLoadDurationMs)
        text += "waveforms " + milliseconds(*f.lastWaveformLoadDurationMs) + " ms";
    else
        text += f.policy.defersWaveformsOnOpen ? "waveforms deferred" : "waveforms eager";
    text += " \u2022 ";
    // Only one analysis is shown: if both durations are set, the redaction analysis hides the
    // smart edit.
    if (f.lastRedactionAnalysisDurationMs)
        text += "ocr " + milliseconds(*f.lastRedactionAnalysisDurationMs) + " ms";
    else if (f.lastSmartEditAnalysisDurationMs)
        text += "smart edit " + milliseconds(*f.lastSmartEditAnalysisDurationMs) + " ms";
    else
        text += "analysis idle";
    return text;
}

}  // namespace vexelo
