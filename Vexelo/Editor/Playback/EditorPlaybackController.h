#pragma once

// Plays a project in the editor's preview through four players (screen recording, webcam,
// voice-over, background music) on one playback clock that moves the playhead: the sound
// device's, so that the picture follows what is heard, or a steady clock without one.
// The players run freely at their clips' speeds and are re-seeked only where the clip under the
// playhead changes, on a scrub and on a few user actions. Main thread only; the clock, the loop
// timer, the files and the players come from the environment, so the rules run headless.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Editor/Playback/PlaybackPlayer.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;

struct EditorPlaybackEnvironment {
    // Seconds on a steady clock.
    std::function<double()> now;
    // The playback clock in seconds, and the time on it at which sound started now is heard;
    // `now` for both when unset.
    std::function<double()> playbackClock;
    std::function<double()> playbackAnchor;
    // The performance budget in force, read at each use.
    std::function<PerformancePolicy()> policy;
    // A new player on a file, or none when it cannot be made.
    std::function<std::shared_ptr<PlaybackPlayer>(const std::filesystem::path&)> makePlayer;
    PlaybackFileExists fileExists;
    // The catalogue music file of the project's selection, or none.
    std::function<std::optional<std::filesystem::path>(const TimelineProject&)> musicFile;
    // Runs `tick` every `intervalNanoseconds` until stopped; a new start replaces the old one.
    std::function<void(std::int64_t intervalNanoseconds, std::function<void()> tick)> startTimer;
    std::function<void()> stopTimer;
    // The project length the timeline shows (shorter while its end marker is dragged); the
    // project's duration when unset.
    std::function<double()> displayedProjectDuration;
    // The sound cues: stop them all, and play those due up to a time.
    std::function<void()> stopSoundEffects;
    std::function<void(double time)> playDueSoundEffects;
    std::function<void(std::optional<double> time)> setLastSoundEffectTime;
    // Gives newly enabled sound cues their players.
    std::function<void()> prepareSoundEffects;
    // Saves the editing state at once.
    std::function<void()> persist;
    // Loads the timeline's waveforms at `binsPerSecond`, then calls `done` on the main thread.
    std::function<void(double binsPerSecond, std::function<void()> done)> loadWaveforms;
    // After the controller changed the session state, so its observers catch up.
    std::function<void()> stateChanged;
    // Seek completions come back through it; the Qt main thread's event loop when unset.
    PlayerSeekCoordinator::MainQueue mainQueue;
};

class EditorPlaybackController {
public:
    // The store and the state must outlive the controller; `screenPlayer` plays the recording.
    EditorPlaybackController(TimelineEditorStore& store, TimelineEditorState& state,
                             std::shared_ptr<PlaybackPlayer> screenPlayer,
                             EditorPlaybackEnvironment environment);
    ~EditorPlaybackController();
    EditorPlaybackController(const EditorPlaybackController&) = delete;
    EditorPlaybackController& operator=(const EditorPlaybackController&) = delete;

    // When the editor comes on screen: the players, the cues, the volumes and a seek to the
    // playhead.
    void handleEditorAppear();
    // When it goes: playback stops and the screen, webcam and music seeks are let go.
    void handleEditorDisappear();
    // After every committed edit: save, and bring a paused preview back in step.
    void handleProjectRevisionChange();

    void togglePlayback();
    void pausePlayback();
    // Called when the state's isPlaying turns on and off.
    void startPlaybackLoop();
    void cancelPlaybackLoop();
    bool isPlaybackLoopRunning() const { return m_loopRunning; }
    // One pass of the loop; false once the loop has ended.
    bool runPlaybackLoopIteration();

    void syncPlayersToPlayback(double time);
    void rememberPlaybackClips(double time);
    void syncPlaybackRates(double time);

    std::optional<TimelineTrackClip> playbackClip(TimelineTrackKind kind, double time) const;
    std::optional<double> sourceTime(TimelineTrackKind kind, double time) const;
    std::optional<double> backgroundMusicSourceTime(double time) const;
    // The time the preview shows.
    double previewTime() const;

    // Moves the players to the moment `time` shows, choosing the precision from what the user
    // does; an explicit tolerance wins.
    void seekPlayers(double time, bool playing,
                     std::optional<MovieTime> explicitTolerance = std::nullopt);
    bool isTransientPreviewActive() const;
    // Whether a pointer-driven preview update may run now; skipped ones are counted.
    bool shouldApplyInteractivePreviewUpdate(bool force);
    void scrubPlayhead(bool force, double time);

    // Loads the waveforms for `reason`, except at editor open where the mode defers them;
    // every load is timed.
    void loadAudioWaveforms(const std::string& reason);
    std::optional<double> lastWaveformLoadDurationMs() const { return m_lastWaveformLoadMs; }

    void applyPreviewVolume(double volume);
    void applyBackgroundMusicVolume(std::optional<double> volume = std::nullopt);
    void refreshPreviewAudioMix(double volume);
    void prepareBackgroundMusicPlayer();
    void loadScreencastSource(const std::optional<TimelineTrackClip>& clip);

    // The webcam companion player: set up for the camera movie at the preview time, or dropped
    // without a visible webcam track; at a seek, for the movie of `clip` (the package's
    // "webcam.mov" without one), whatever the tracks' visibility. It is always silent but as
    // the voice-over take's player.
    void refreshWebcamPlayer();
    void prepareWebcamPlayer(const std::optional<TimelineTrackClip>& clip);
    // Keeps the player while it plays `file`; a new one for another file; none for a missing one.
    void setWebcamPlayerSource(const std::filesystem::path& file);
    bool hasVisibleWebcamTrack() const;
    // Whether the preview stacks the live camera at `time`, given the camera's composite
    // visibility there.
    bool shouldShowLiveWebcam(bool isVisible, double time) const;
    void prepareVoiceOverPlayer(const std::optional<TimelineTrackClip>& voiceOver,
                                const std::optional<TimelineTrackClip>& webcam);
    void releaseVoiceOverPlayer();

    const std::shared_ptr<PlaybackPlayer>& screenPlayer() const { return m_player; }
    const std::shared_ptr<PlaybackPlayer>& webcamPlayer() const { return m_webcamPlayer; }
    const std::shared_ptr<PlaybackPlayer>& voiceOverPlayer() const { return m_voiceOverPlayer; }
    const std::shared_ptr<PlaybackPlayer>& backgroundMusicPlayer() const { return m_musicPlayer; }

    long editorSeekCount() const { return m_editorSeekCount; }
    long coalescedEditorPreviewUpdateCount() const { return m_coalescedUpdateCount; }
    long previewAudioMixGeneration() const { return m_mixGeneration; }
    std::optional<double> playbackStartedAt() const { return m_playbackStartedAt; }
    double playbackStartPlayhead() const { return m_playbackStartPlayhead; }

private:
    struct ClipIDs {
        std::optional<Uuid> screencast;
        std::optional<Uuid> webcam;
        std::optional<Uuid> voiceOver;
        bool operator==(const ClipIDs&) const = default;
    };
    // The clips playing at a time, looked up once for the tick that compares and follows them.
    struct PlaybackClips {
        std::optional<TimelineTrackClip> screencast;
        std::optional<TimelineTrackClip> webcam;
        std::optional<TimelineTrackClip> voiceOver;
        ClipIDs ids() const;
    };
    PlaybackClips playbackClipsAt(double time) const;
    ClipIDs clipsAt(double time) const { return playbackClipsAt(time).ids(); }
    void syncPlaybackRates(double time, const PlaybackClips& clips);
    const TimelineProject& project() const;
    void setPlayhead(double time);
    void setPlaying(bool playing);
    void setRateIfChanged(PlaybackPlayer& player, double wanted);
    // The take under review, while the voice-over recorder is in review.
    const TimelineVuzReviewTake* reviewTake() const;
    double clockNow() const;
    double clockAnchor() const;

    TimelineEditorStore& m_store;
    TimelineEditorState& m_state;
    EditorPlaybackEnvironment m_env;
    std::shared_ptr<PlaybackPlayer> m_player;
    std::shared_ptr<PlaybackPlayer> m_webcamPlayer;
    std::shared_ptr<PlaybackPlayer> m_voiceOverPlayer;
    std::shared_ptr<PlaybackPlayer> m_musicPlayer;
    PlayerSeekCoordinator m_screencastSeeks;
    PlayerSeekCoordinator m_webcamSeeks;
    PlayerSeekCoordinator m_voiceOverSeeks;
    PlayerSeekCoordinator m_musicSeeks;

    std::optional<double> m_playbackStartedAt;
    double m_playbackStartPlayhead = 0;
    std::optional<ClipIDs> m_lastPlaybackClips;
    bool m_loopRunning = false;
    long m_editorSeekCount = 0;
    long m_coalescedUpdateCount = 0;
    std::optional<double> m_lastInteractivePreviewUpdateAt;
    long m_mixGeneration = 0;
    std::optional<double> m_lastWaveformLoadMs;
    // Whether the files the webcam ranking asked about exist, as of the project revision.
    mutable std::map<std::filesystem::path, bool> m_knownFiles;
    mutable std::int64_t m_knownFilesRevision = 0;
    // The clip a kind plays at the last time asked, with the times around it at which no clip of
    // the kind starts or ends: strictly between them the same clips cover every time, and rank
    // alike while the project and the files' answers stay. Playback asks at every tick, and an
    // hour's thousands of clips would be walked and ranked each time.
    struct KeptPlaybackClip {
        std::int64_t revision = 0;
        double time = 0;
        double after = 0;
        double before = 0;
        bool timeIsBoundary = false;
        std::optional<TimelineTrackClip> clip;
        bool answers(std::int64_t revision, double time) const;
    };
    // The screen's and the camera's.
    mutable std::optional<KeptPlaybackClip> m_keptPlaybackClips[2];
    void forgetKnownFiles() const;
    // Waveform completions that come back after the controller has gone find nothing.
    std::shared_ptr<EditorPlaybackController*> m_handle;
};

// The figures the performance overlay shows.
struct PerformanceOverlayFigures {
    PerformanceMode resolvedMode = PerformanceMode::balanced;
    PerformancePolicy policy;
    std::optional<double> sourceMeasuredFrameRate;
    int exportFPS = 30;
    long editorSeekCount = 0;
    long coalescedEditorPreviewUpdateCount = 0;
    std::optional<double> lastWaveformLoadDurationMs;
    std::optional<double> lastRedactionAnalysisDurationMs;
    std::optional<double> lastSmartEditAnalysisDurationMs;
};

// "measuring" until measured, else one fraction digit and " fps".
std::string sourceFrameRateText(std::optional<double> framesPerSecond);
// The overlay's one line: mode, preview and export targets, seeks, coalesced updates, waveforms
// and analyses.
std::string performanceOverlayText(const PerformanceOverlayFigures& figures);

}  // namespace vexelo
