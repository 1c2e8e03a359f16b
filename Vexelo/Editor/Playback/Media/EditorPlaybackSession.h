#pragma once

// The editor's playback as the window runs it: the FFmpeg players, the play loop on a Qt timer,
// the sound cues and the performance mode in force, bound to the controller's rules. It fills
// the editor observers' hooks and gives the preview its time. Its players decode no pictures:
// the preview composes every frame from the project, so a shown frame is decoded once.

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Playback/PlaybackPreviewFeed.h"

class QTimer;

namespace vexelo {

class FFmpegPreviewPlayer;
class PlannedSoundCues;
class PreviewSoundEffectPlayback;
struct SoundEffectsCatalog;
struct TimelineClipTransition;
struct TimelineEditorObserverHooks;

class EditorPlaybackSession : public PlaybackPreviewFeed {
public:
    // The store and the state must outlive the session; `stateChanged` runs after the session
    // changed the state (the view's observers catch up there); `persist` saves the editing
    // state at once.
    EditorPlaybackSession(TimelineEditorStore& store, TimelineEditorState& state,
                          std::function<void()> stateChanged, std::function<void()> persist);
    ~EditorPlaybackSession() override;

    EditorPlaybackController& controller() { return *m_controller; }
    // Fills the playback, seek, volume, music and revision hooks.
    void bind(TimelineEditorObserverHooks& hooks);
    // When the editor comes on screen and when it goes.
    void appear();
    void disappear();

    // The performance overlay's figures that playback knows (mode, targets, seeks, waveforms);
    // the analyses' times are the editor's to add.
    PerformanceOverlayFigures performanceOverlayFigures() const;
    // The recording's frame rate once measured.
    std::optional<double> sourceMeasuredFrameRate() const { return m_sourceMeasuredFrameRate; }

    // The length the timeline shows, shorter while a new project length is proposed: playback
    // stops there. Unset, the project's duration.
    void setDisplayedProjectDuration(std::function<double()> duration) {
        m_displayedProjectDuration = std::move(duration);
    }

    double previewTime() const override;
    void setPreviewChanged(std::function<void()> handler) override;

    // Plays the project's click sound once at the preview time, through the sound-effect
    // players; and the message of the last preview that failed, until one starts.
    void previewClickSound();
    // Plays the transition's sound once at the preview time, the same way.
    void previewTransitionSound(const TimelineClipTransition& transition);
    std::optional<std::string> soundEffectPreviewError() const;

private:
    void previewChanged();
    // Measures the recording's frame rate off the main thread.
    void measureSourceFrameRate();
    void useSoundEffects(const SoundEffectsCatalog& catalog);

    TimelineEditorStore& m_store;
    std::shared_ptr<FFmpegPreviewPlayer> m_screen;
    // Both none until the sound-effects library is read.
    const SoundEffectsCatalog* m_soundCatalog = nullptr;
    std::unique_ptr<PreviewSoundEffectPlayback> m_soundEffects;
    // The project's sound cues, planned at the first tick after each new revision.
    std::unique_ptr<PlannedSoundCues> m_plannedCues;
    std::int64_t m_plannedCuesRevision = 0;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<EditorPlaybackController> m_controller;
    std::function<void()> m_previewChanged;
    std::function<double()> m_displayedProjectDuration;
    std::optional<double> m_sourceMeasuredFrameRate;
    // Frame calls that come back after the session has gone find nothing.
    std::shared_ptr<EditorPlaybackSession*> m_handle;
};

}  // namespace vexelo
