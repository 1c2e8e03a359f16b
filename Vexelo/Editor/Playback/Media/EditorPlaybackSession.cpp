/*
 * Supplies the playback controller with its real surroundings: the constructor fills an
 * environment of callbacks over the timer, the clocks, the players, the sound libraries and the
 * store, then builds the controller from it. Editor events enter through the hooks set in bind,
 * and each timer tick runs the controller's loop step and then tells the preview to redraw. Work
 * that finishes later, such as a library load or a frame rate measurement, is posted to the
 * application's thread and reaches the session through a weak handle, so it does nothing once the
 * session is gone.
 */
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <chrono>

#include "Vexelo/Audio/Preview/PreviewSoundEffectPlayback.h"
#include "Vexelo/Audio/Preview/QtSoundEffectPlayer.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Editor/Playback/Media/FFmpegPreviewPlayer.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"
#include "Vexelo/Editor/Playback/Media/SourceFrameRate.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/TimelineEditor/Audio/TimelineAudioWaveform.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// The players keep the clock, the seeks and the sound; the preview composes the pictures.
std::shared_ptr<FFmpegPreviewPlayer> makeSoundAndClockPlayer() {
    // Starts without a file; makePlayer gives it one through replaceMedia straight afterwards,
    // while the screen player is handed to the controller still empty.
    return FFmpegPreviewPlayer::make({}, 0, FFmpegPreviewPlayer::Pictures::none);
}

// A steady clock doesn't jump when the system time is changed, so differences between two readings
// can be trusted. The value itself has no calendar meaning.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The environment's lambdas capture `this`, so the session must stay at one address for its whole
// life. The controller is built last because it takes the finished environment by move.
EditorPlaybackSession::EditorPlaybackSession(TimelineEditorStore& store, TimelineEditorState& state,
                                             std::function<void()> stateChanged,
                                             std::function<void()> persist)
    : m_store(store),
      m_screen(makeSoundAndClockPlayer()),
      m_timer(std::make_unique<QTimer>()),
      m_handle(std::make_shared<EditorPlaybackSession*>(this)) {
    m_timer->setTimerType(Qt::PreciseTimer);
    // No sound effects until their library is read; the cues then sound from where the preview
    // is.
    SoundEffectsLibrary& sounds = SoundEffectsLibrary::shared();
    if (const SoundEffectsCatalog* catalog = sounds.catalog()) {
        useSoundEffects(*catalog);
    } else {
        // A weak handle, not `this`, goes into the callback: the load may finish after the session
        // is destroyed, and lock() then gives null.
        std::weak_ptr<EditorPlaybackSession*> handle = m_handle;
        sounds.whenLoaded([handle, &sounds] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [handle, &sounds] {
                    if (const auto session = handle.lock())
                        (*session)->useSoundEffects(*sounds.catalog());
                },
                Qt::QueuedConnection);
        });
    }

    EditorPlaybackEnvironment env;
    env.now = steadySeconds;
    // The sound device's clock, which every preview player's picture also keeps to.
    env.playbackClock = [] { return PreviewAudioOutput::shared().clock(); };
    env.playbackAnchor = [] { return PreviewAudioOutput::shared().anchor().seconds; };
    env.policy = [] { return policy(PerformancePolicyStore::shared().resolvedMode()); };
    env.makePlayer = [](const std::filesystem::path& file) {
        auto player = makeSoundAndClockPlayer();
        player->replaceMedia(file);
        return std::shared_ptr<PlaybackPlayer>(player);
    };
    // `asked` lives inside the stored lambda, so the library callback is registered once however
    // often the music file is requested before loading ends.
    env.musicFile =
        [this, &state, asked = false](
            const TimelineProject& project) mutable -> std::optional<std::filesystem::path> {
        TimelineBackgroundMusicLibrary& library = TimelineBackgroundMusicLibrary::shared();
        const TimelineBackgroundMusicCatalog* catalog = library.catalog();
        if (!catalog) {
            // Silent until the library is read; then the music starts where the preview is.
            if (!asked) {
                asked = true;
                std::weak_ptr<EditorPlaybackSession*> handle = m_handle;
                library.whenLoaded([handle, &state] {
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [handle, &state] {
                            const auto session = handle.lock();
                            if (!session) return;
                            // `state` is touched after the session check because it is guaranteed
                            // to live as long as the session, not longer. The player has to exist
                            // before it can be given a volume and a position, hence prepare,
                            // volume, seek.
                            EditorPlaybackController& c = (*session)->controller();
                            c.prepareBackgroundMusicPlayer();
                            c.applyPreviewVolume((*session)->m_store.project().masterVolume);
                            c.seekPlayers(c.previewTime(), state.isPlaying);
                        },
                        Qt::QueuedConnection);
                });
            }
            return std::nullopt;
        }
        const auto music = previewBackgroundMusic(project.backgroundMusicSelection, *catalog);
        if (!music) return std::nullopt;
        return music->fileURL;
    };
    env.startTimer = [this](std::int64_t interval, std::function<void()> tick) {
        // Drops the connection of an earlier start; without this both ticks would run at every
        // timeout. The redraw follows the tick so that it shows the playhead the tick has just
        // moved.
        m_timer->disconnect();
        QObject::connect(m_timer.get(), &QTimer::timeout, [tick = std::move(tick), this] {
            tick();
            previewChanged();
        });
        // QTimer counts whole milliseconds, so the nanoseconds are cut down: 16'666'667 becomes 16
        // ms. An interval under a million would become 0, which fires as fast as the event loop
        // allows, so it is raised to 1.
        m_timer->start(std::max<int>(1, static_cast<int>(interval / 1'000'000)));
    };
    env.stopTimer = [this] { m_timer->stop(); };
    env.stopSoundEffects = [this] {
        if (m_soundEffects) m_soundEffects->stopSoundEffectPlayers();
    };
    env.playDueSoundEffects = [this](double time) {
        if (!m_soundEffects) return;
        // The plan is kept between ticks: one made at revision 7 serves each tick until the
        // project reaches revision 8. The null check covers the first tick, when the stored
        // revision of 0 could match the project's by chance.
        const TimelineProject& project = m_store.project();
        // Every edit gives the project a new revision; the playhead moves without one.
        if (!m_plannedCues || m_plannedCuesRevision != project.revision) {
            m_plannedCues =
                std::make_unique<PlannedSoundCues>(SoundCuePlanner::plan(project, *m_soundCatalog));
            m_plannedCuesRevision = project.revision;
        }
        m_soundEffects->playDueSoundEffects(time, true, project, *m_plannedCues);
    };
    env.setLastSoundEffectTime = [this](std::optional<double> time) {
        if (m_soundEffects) m_soundEffects->setLastSoundEffectTimelineTime(time);
    };
    env.prepareSoundEffects = [this] {
        if (m_soundEffects) m_soundEffects->prepareSoundEffectPlayers(m_store.project());
    };
    // The override is looked up at each call, so one set after construction, or replaced later,
    // takes effect at once.
    env.displayedProjectDuration = [this] {
        return m_displayedProjectDuration ? m_displayedProjectDuration()
                                          : m_store.project().duration;
    };
    env.persist = std::move(persist);
    env.loadWaveforms = [this](double binsPerSecond, std::function<void()> done) {
        vexelo::loadAudioWaveforms(
            m_store, binsPerSecond,
            [done = std::move(done)](const AudioWaveformDictionary&) { done(); });
    };
    env.stateChanged = std::move(stateChanged);
    m_controller =
        std::make_unique<EditorPlaybackController>(store, state, m_screen, std::move(env));
}

// Releasing the handle first makes callbacks still queued find nothing. The timer is declared
// before the controller and so is destroyed after it, which keeps the start and stop callbacks
// usable while the controller is torn down.
EditorPlaybackSession::~EditorPlaybackSession() {
    m_handle.reset();
    m_timer->stop();
}

// The hooks hold a plain reference to the controller, and some hold `this`, so they must not be
// called after the session is destroyed. Seeks and revision changes also redraw the preview, since
// no timer tick does so while playback is paused.
void EditorPlaybackSession::bind(TimelineEditorObserverHooks& hooks) {
    EditorPlaybackController& c = *m_controller;
    hooks.startPlaybackLoop = [&c] { c.startPlaybackLoop(); };
    hooks.cancelPlaybackLoop = [&c] { c.cancelPlaybackLoop(); };
    hooks.seekPlayers = [this, &c](double time, bool playing) {
        c.seekPlayers(time, playing);
        previewChanged();
    };
    hooks.applyPreviewVolume = [&c](double volume) { c.applyPreviewVolume(volume); };
    hooks.prepareBackgroundMusicPlayer = [&c] { c.prepareBackgroundMusicPlayer(); };
    hooks.previewTime = [&c] { return c.previewTime(); };
    hooks.loadAudioWaveforms = [&c](const std::string& reason) { c.loadAudioWaveforms(reason); };
    hooks.refreshWebcamPreviewPlayer = [&c] { c.refreshWebcamPlayer(); };
    hooks.handleProjectRevisionChange = [this, &c] {
        c.handleProjectRevisionChange();
        previewChanged();
    };
}

// The measurement reads the file the screen player currently has, so it comes after the controller
// has set up its players.
void EditorPlaybackSession::appear() {
    m_controller->handleEditorAppear();
    measureSourceFrameRate();
    previewChanged();
}

void EditorPlaybackSession::disappear() {
    m_controller->handleEditorDisappear();
}

// The old figure is cleared first, so without a file the overlay goes back to "measuring". The
// worker gets copies of the path and the weak handle and leaves the session's members alone; the
// result is stored back on the application's thread.
void EditorPlaybackSession::measureSourceFrameRate() {
    m_sourceMeasuredFrameRate.reset();
    const std::optional<std::filesystem::path> file = m_screen->currentMedia();
    if (!file) return;
    const std::weak_ptr<EditorPlaybackSession*> handle = m_handle;
    QThreadPool::globalInstance()->start([file = *file, handle] {
        const std::optional<double> rate = vexelo::measureSourceFrameRate(file);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [file, handle, rate] {
            const auto self = handle.lock();
            // A recording replaced meanwhile keeps "measuring" until measured itself.
            if (!self || (*self)->m_screen->currentMedia() != file) return;
            (*self)->m_sourceMeasuredFrameRate = rate && *rate > 0 ? rate : std::nullopt;
        });
    });
}

PerformanceOverlayFigures EditorPlaybackSession::performanceOverlayFigures() const {
    PerformanceOverlayFigures f;
    f.resolvedMode = PerformancePolicyStore::shared().resolvedMode();
    f.policy = policy(f.resolvedMode);
    f.sourceMeasuredFrameRate = m_sourceMeasuredFrameRate;
    f.exportFPS = rawValue(m_store.project().exportSettings.fps);
    f.editorSeekCount = m_controller->editorSeekCount();
    f.coalescedEditorPreviewUpdateCount = m_controller->coalescedEditorPreviewUpdateCount();
    f.lastWaveformLoadDurationMs = m_controller->lastWaveformLoadDurationMs();
    return f;
}

// Sets the catalogue pointer and the cue player together, so a non-null m_soundEffects implies a
// catalogue to plan from, which playDueSoundEffects relies on. The catalogue is not copied and
// must outlive the session.
void EditorPlaybackSession::useSoundEffects(const SoundEffectsCatalog& catalog) {
    m_soundCatalog = &catalog;
    m_soundEffects = std::make_unique<PreviewSoundEffectPlayback>(catalog, makeQtSoundEffectPlayer);
}

void EditorPlaybackSession::previewClickSound() {
    if (m_soundEffects) m_soundEffects->previewClickSound(m_store.project(), previewTime());
}

void EditorPlaybackSession::previewTransitionSound(const TimelineClipTransition& transition) {
    if (m_soundEffects)
        m_soundEffects->previewTransitionSound(transition, m_store.project(), previewTime());
}

// No value before the library is read, when the preview calls above do nothing.
std::optional<std::string> EditorPlaybackSession::soundEffectPreviewError() const {
    if (!m_soundEffects) return std::nullopt;
    return m_soundEffects->soundEffectPreviewError;
}

double EditorPlaybackSession::previewTime() const {
    return m_controller->previewTime();
}

void EditorPlaybackSession::setPreviewChanged(std::function<void()> handler) {
    m_previewChanged = std::move(handler);
}

void EditorPlaybackSession::previewChanged() {
    if (m_previewChanged) m_previewChanged();
}

}  // namespace vexelo
