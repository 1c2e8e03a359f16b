/*
 * Finds changes by comparing the editor state and the project with copies of the values last seen,
 * and runs the matching hook or handler for each difference. The constructor fills the copies and
 * evaluate does the comparing, so nothing is noticed until evaluate is called. Handlers mostly end
 * in a seek of the players, but some write back into the state, which evaluate picks up in a
 * further round.
 */
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"

#include <cmath>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Two not-a-numbers count as the same value, or a damaged playhead would fire forever.
bool observedNumberChanged(double now, double seen) {
    return now != seen && !(std::isnan(now) && std::isnan(seen));
}

}  // namespace

// The values as of the last reaction. A newly watched value needs a field here, a copy in the
// constructor and a block in evaluate; without the copy, the first evaluate would fire whenever
// the value differs from the default here.
struct TimelineEditorObservers::Seen {
    bool isPlaying = false;
    std::optional<double> hoverPreviewTime;
    std::optional<double> cutPreviewTime;
    InspectorTab selectedInspectorTab = InspectorTab::background;
    TimelineInteractionMode interactionMode = TimelineInteractionMode::select;
    double playhead = 0;
    double masterVolume = 1;
    TimelineBackgroundMusicSelection backgroundMusicSelection;
    int revision = 0;
    TimelineBackgroundSettings backgroundSettings;
    CowVector<TimelineTrack> tracks;
    CowVector<TimelineTrackClip> trackClips;
};

// Takes the present values as already seen, so no hook runs for them and the first evaluate reacts
// only to later changes.
TimelineEditorObservers::TimelineEditorObservers(TimelineEditorState& state,
                                                 const TimelineProject& project,
                                                 TimelineEditorObserverHooks hooks)
    : m_state(state), m_hooks(std::move(hooks)), m_seen(std::make_unique<Seen>()) {
    Seen& s = *m_seen;
    s.isPlaying = state.isPlaying;
    s.hoverPreviewTime = state.hoverPreviewTime;
    s.cutPreviewTime = state.cutPreviewTime;
    s.selectedInspectorTab = state.selectedInspectorTab;
    s.interactionMode = state.interactionMode;
    s.playhead = project.playhead;
    s.masterVolume = project.masterVolume;
    s.backgroundMusicSelection = project.backgroundMusicSelection;
    s.revision = project.revision;
    s.backgroundSettings = project.backgroundSettings;
    s.tracks = project.tracks;
    s.trackClips = project.trackClips;
}

// Defined here because unique_ptr needs the complete Seen to delete it.
TimelineEditorObservers::~TimelineEditorObservers() = default;

// Ends at the first round in which nothing fired. The limit of eight rounds stops reactions that
// keep changing each other's values from looping forever; a difference still left then waits for
// the next evaluate.
void TimelineEditorObservers::evaluate(const TimelineProject& project) {
    Seen& s = *m_seen;
    // Reactions may change the state cells watched before them; go round until all is seen.
    for (int round = 0; round < 8; ++round) {
        bool fired = false;
        if (m_state.isPlaying != s.isPlaying) {
            // Here and in the blocks below, the new value is recorded before the reaction runs, so
            // a change the reaction makes to the same value is seen as a new one.
            s.isPlaying = m_state.isPlaying;
            fired = true;
            const auto& hook = s.isPlaying ? m_hooks.startPlaybackLoop : m_hooks.cancelPlaybackLoop;
            if (hook) hook();
        }
        if (observedNumberChanged(project.playhead, s.playhead)) {
            s.playhead = project.playhead;
            fired = true;
            handlePlayheadChange(project, s.playhead);
        }
        if (m_state.hoverPreviewTime != s.hoverPreviewTime) {
            s.hoverPreviewTime = m_state.hoverPreviewTime;
            fired = true;
            handleHoverPreviewTimeChange(project);
        }
        if (m_state.cutPreviewTime != s.cutPreviewTime) {
            s.cutPreviewTime = m_state.cutPreviewTime;
            fired = true;
            handleCutPreviewTimeChange(project);
        }
        if (m_state.selectedInspectorTab != s.selectedInspectorTab) {
            s.selectedInspectorTab = m_state.selectedInspectorTab;
            fired = true;
            handleInspectorTabChange(project);
        }
        if (m_state.interactionMode != s.interactionMode) {
            s.interactionMode = m_state.interactionMode;
            fired = true;
            // This can clear a preview time that was compared earlier in the round. With a hover
            // at 3 and the playhead at 5, switching to blade clears the hover; the next round sees
            // that and, unless playing or dragging, seeks to 5.
            handleInteractionModeChange();
        }
        if (observedNumberChanged(project.masterVolume, s.masterVolume)) {
            s.masterVolume = project.masterVolume;
            fired = true;
            if (m_hooks.applyPreviewVolume) m_hooks.applyPreviewVolume(s.masterVolume);
        }
        if (!(project.backgroundMusicSelection == s.backgroundMusicSelection)) {
            s.backgroundMusicSelection = project.backgroundMusicSelection;
            fired = true;
            handleBackgroundMusicSelectionChange(project);
        }
        if (project.revision != s.revision) {
            s.revision = project.revision;
            fired = true;
            if (m_hooks.handleProjectRevisionChange) m_hooks.handleProjectRevisionChange();
        }
        if (!(project.backgroundSettings == s.backgroundSettings)) {
            s.backgroundSettings = project.backgroundSettings;
            fired = true;
            if (m_hooks.backgroundSettingsChanged) m_hooks.backgroundSettingsChanged();
        }
        // Tracks and clips are compared separately, so a change to both calls the refresh twice in
        // one round.
        if (!(project.tracks == s.tracks)) {
            s.tracks = project.tracks;
            fired = true;
            if (m_hooks.refreshWebcamPreviewPlayer) m_hooks.refreshWebcamPreviewPlayer();
        }
        if (!(project.trackClips == s.trackClips)) {
            s.trackClips = project.trackClips;
            fired = true;
            if (m_hooks.refreshWebcamPreviewPlayer) m_hooks.refreshWebcamPreviewPlayer();
        }
        if (!fired) return;
    }
}

// All seeks of this class pass through here; without the hook they do nothing.
void TimelineEditorObservers::seek(double time, bool playing) {
    if (m_hooks.seekPlayers) m_hooks.seekPlayers(time, playing);
}

void TimelineEditorObservers::handlePlayheadChange(const TimelineProject&, double playhead) {
    // Playback itself moves the playhead at every tick, and each move would otherwise send the
    // players a seek.
    if (m_state.isPlaying) return;
    // The preview keeps showing the hovered time.
    if (m_state.hoverPreviewTime) return;
    if (m_state.isItemDragInProgress()) return;
    seek(playhead, false);
}

void TimelineEditorObservers::handleHoverPreviewTimeChange(const TimelineProject& project) {
    if (m_state.isPlaying || m_state.isItemDragInProgress()) return;
    // When the hover ends there is no time left in it, and the players return to the playhead.
    seek(m_state.hoverPreviewTime.value_or(project.playhead), false);
}

void TimelineEditorObservers::handleCutPreviewTimeChange(const TimelineProject& project) {
    if (m_state.isPlaying) return;
    // The cut time steers the players only in blade mode.
    if (m_state.interactionMode != TimelineInteractionMode::blade) return;
    if (m_state.isItemDragInProgress()) return;
    seek(m_state.cutPreviewTime.value_or(project.playhead), false);
}

void TimelineEditorObservers::handleInspectorTabChange(const TimelineProject& project) {
    if (m_state.selectedInspectorTab == InspectorTab::audio) {
        if (m_hooks.loadAudioWaveforms) m_hooks.loadAudioWaveforms("audio-tab");
    } else if (m_state.selectedInspectorTab == InspectorTab::ide &&
               !isInspectorTabAvailable(project, InspectorTab::ide)) {
        // The next round sees info as a further tab change, for which this handler does nothing,
        // so the correction settles there.
        m_state.selectedInspectorTab = InspectorTab::info;
    }
}

// Hover belongs to the other modes and the cut preview to blade, so entering one side clears what
// the other left behind.
void TimelineEditorObservers::handleInteractionModeChange() {
    if (m_state.interactionMode == TimelineInteractionMode::blade) {
        m_state.hoverPreviewTime.reset();
    } else {
        m_state.cutPreviewTime.reset();
        m_state.cutPreviewIsAllowed.reset();
        m_state.cutPreviewIsOverTimelineItem = false;
    }
    // Told last, so watchers find the state already cleared for the new mode.
    m_interactionMode.notify(m_state.interactionMode);
}

Subscription TimelineEditorObservers::watchInteractionMode(
    std::function<void(TimelineInteractionMode)> changed) {
    return m_interactionMode.subscribe(
        [changed = std::move(changed)](TimelineInteractionMode mode) { changed(mode); });
}

// The player is prepared first so that the volume and the seek reach the newly chosen music.
// Unlike the other handlers, this one passes on isPlaying, so a change of music during playback
// does not ask the players to stop.
void TimelineEditorObservers::handleBackgroundMusicSelectionChange(const TimelineProject& project) {
    if (m_hooks.prepareBackgroundMusicPlayer) m_hooks.prepareBackgroundMusicPlayer();
    if (m_hooks.applyPreviewVolume) m_hooks.applyPreviewVolume(project.masterVolume);
    const double time = m_hooks.previewTime ? m_hooks.previewTime() : project.playhead;
    seek(time, m_state.isPlaying);
}

}  // namespace vexelo
