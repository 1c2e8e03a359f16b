#pragma once

// Keeps the editor's players, tools and side panels in step with its state and its project:
// each watched value reacts only when it changes, never to the value present when the editor
// is shown (first-time set-up is the appearance handler's).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

struct TimelineProject;

// What the reactions call; the parts of the editor that own players fill them in. An empty
// hook does nothing.
struct TimelineEditorObserverHooks {
    std::function<void()> startPlaybackLoop;
    std::function<void()> cancelPlaybackLoop;
    // A timeline time and whether the players play on from there.
    std::function<void(double time, bool playing)> seekPlayers;
    std::function<void(const std::string& reason)> loadAudioWaveforms;
    std::function<void(double volume)> applyPreviewVolume;
    std::function<void()> prepareBackgroundMusicPlayer;
    // The time the preview shows; the project's playhead while unset.
    std::function<double()> previewTime;
    std::function<void()> handleProjectRevisionChange;
    std::function<void()> refreshWebcamPreviewPlayer;
    std::function<void()> backgroundSettingsChanged;
};

class TimelineEditorObservers {
public:
    // Takes the values present now as seen: none of them fires.
    TimelineEditorObservers(TimelineEditorState& state, const TimelineProject& project,
                            TimelineEditorObserverHooks hooks);
    ~TimelineEditorObservers();

    TimelineEditorObservers(const TimelineEditorObservers&) = delete;
    TimelineEditorObservers& operator=(const TimelineEditorObservers&) = delete;

    // Compares every watched value with the last one seen and runs the reactions of those that
    // changed, in the order they are attached; a reaction that changes a watched state value
    // is followed by that value's reaction. Call after each change of the state or the project.
    void evaluate(const TimelineProject& project);

    TimelineEditorObserverHooks& hooks() { return m_hooks; }
    // Hears of each new tool once the evaluation that saw it has reset the tool's previews;
    // the lanes and layers that act by the tool follow it so.
    [[nodiscard]] Subscription watchInteractionMode(
        std::function<void(TimelineInteractionMode)> changed);

private:
    struct Seen;

    void handlePlayheadChange(const TimelineProject& project, double playhead);
    void handleHoverPreviewTimeChange(const TimelineProject& project);
    void handleCutPreviewTimeChange(const TimelineProject& project);
    void handleInspectorTabChange(const TimelineProject& project);
    void handleInteractionModeChange();
    void handleBackgroundMusicSelectionChange(const TimelineProject& project);
    void seek(double time, bool playing);

    TimelineEditorState& m_state;
    TimelineEditorObserverHooks m_hooks;
    std::unique_ptr<Seen> m_seen;
    Observable<TimelineInteractionMode> m_interactionMode;
};

}  // namespace vexelo
