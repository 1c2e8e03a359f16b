#pragma once

// The model of one open project: the project value, the editor state beside it, undo and redo
// and the save bookkeeping. Every edit arrives as one TimelineEditOperation through `apply`.
// Pure C++: the editor window, agent sessions and scratch previews all use the same store, and
// views learn of changes through their subscriptions.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/AudioWaveformData.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"
#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"
#include "Vexelo/TimelineEditor/Store/TimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineProjectHistory.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {

class Logger;

// The log of the store and of the feature code working on it.
const Logger& timelineEditorStoreLog();

class AgentSessionWriter;
class TimelineWaveformLoadTask;

// Carries one operation out on the project in place and reports whether it changed the project.
// It takes no snapshot, leaves the revision alone and does not throw.
using TimelineEditReducer = std::function<bool(TimelineEditContext&, const TimelineEditOperation&)>;

// A reducer that carries nothing out, for stores that only hold a project.
bool reduceNothing(TimelineEditContext& context, const TimelineEditOperation& operation);

// What a store is made with beside its project.
struct TimelineEditorStoreEnvironment {
    TimelineEditReducer reducer = reduceTimelineEdit;
    // The application data folder that holds the user's annotation preset library. Empty for
    // scratch, preview and agent stores: their library lives in memory only, and nothing about
    // it is read, written or logged.
    std::filesystem::path annotationPresetLibraryFolder;
    // The timer autosave runs on; a store without one cannot schedule autosave.
    std::shared_ptr<TimelineAutosaveScheduler> autosaveScheduler;
    // Whether this is the editor store of the package at the project's packageURL. Only such a
    // store writes into the package during an edit (the agent-session file follows the agent
    // clock offset, also on undo and redo); scratch, preview and dry-run stores leave it false.
    bool ownsPackage = false;
    // Reads imported movies and audio; a store without it cannot import movies or load
    // waveforms.
    std::shared_ptr<TimelineMediaAssets> mediaAssets;
    // Runs waveform extraction in the background; a store without it loads no waveforms.
    std::shared_ptr<TimelineTaskExecutor> taskExecutor;
    // What the reducer checks music choices against (see TimelineEditContext).
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog;
};

// The observed properties of a store.
enum class TimelineEditorStoreProperty : std::uint8_t {
    project,
    timelineScale,
    backgroundImageError,
    annotationPresetLibrary,
    annotationPresetLibraryError,
    lastSavedRevision,
    undoStack,
    redoStack,
    autoSaveTimer,
    audioWaveforms,
    waveformLoadTask,
    agentSessionError,
};

// The properties that one store operation changed.
class TimelineEditorStoreChanges {
public:
    bool contains(TimelineEditorStoreProperty property) const {
        return (m_bits & bit(property)) != 0;
    }
    bool empty() const { return m_bits == 0; }
    void insert(TimelineEditorStoreProperty property) {
        if (property == TimelineEditorStoreProperty::project) m_playheadAlone = false;
        m_bits |= bit(property);
    }
    // A change of the project in its playhead alone, as playback makes at every tick. It is a
    // change of the project, so listeners of the project hear it; those that do not show the
    // playhead can tell it from the others and skip it.
    void insertPlayheadMove() {
        if (!contains(TimelineEditorStoreProperty::project)) m_playheadAlone = true;
        m_bits |= bit(TimelineEditorStoreProperty::project);
    }
    void formUnion(const TimelineEditorStoreChanges& more) {
        const auto project = TimelineEditorStoreProperty::project;
        if (contains(project) && more.contains(project))
            m_playheadAlone = m_playheadAlone && more.m_playheadAlone;
        else if (more.contains(project))
            m_playheadAlone = more.m_playheadAlone;
        m_bits |= more.m_bits;
    }
    // Whether nothing changed but the project's playhead.
    bool isPlayheadMoveAlone() const {
        return m_playheadAlone && m_bits == bit(TimelineEditorStoreProperty::project);
    }

    // The same properties; what of the project changed is not compared.
    bool operator==(const TimelineEditorStoreChanges& other) const {
        return m_bits == other.m_bits;
    }

private:
    static std::uint32_t bit(TimelineEditorStoreProperty property) {
        return std::uint32_t{1} << static_cast<unsigned>(property);
    }
    std::uint32_t m_bits = 0;
    // Meaningful while the project bit is set: its change moved the playhead and nothing more.
    bool m_playheadAlone = false;
};

using TimelineEditorStoreListener = std::function<void(const TimelineEditorStoreChanges&)>;

// Whether a change made outside `apply` leaves an undo step.
enum class TimelineProjectChangeHistory { recordUndoStep, noUndoStep };

class TimelineEditorStore : public TimelineAnnotationPresetLibraryReader {
public:
    using History = TimelineProjectHistory;

    static constexpr std::int64_t maxHistoryDepth = 200;

    // Takes a copy of the project (with text-replacement samples smoothed once, which counts
    // as saved) and loads the user's annotation preset library.
    explicit TimelineEditorStore(const TimelineProject& project,
                                 TimelineEditorStoreEnvironment environment = {});
    // Leaves the autosave timer running; its ticks find no store and do nothing until the
    // owner cancels it.
    ~TimelineEditorStore();

    TimelineEditorStore(const TimelineEditorStore&) = delete;
    TimelineEditorStore& operator=(const TimelineEditorStore&) = delete;

    // --- Observation
    // Listeners are called once after each store operation that changed something, with the
    // properties it changed, for as long as the subscription lives. A listener may call the
    // store; it is then told of that change too.
    [[nodiscard]] Subscription subscribe(TimelineEditorStoreListener listener) {
        return m_observable.subscribe(std::move(listener));
    }

    // Runs `body` and then tells listeners, once, of what it changed; nested calls tell once,
    // at the end of the outermost. Feature code that makes several store changes as one step
    // wraps them in this.
    template <class Body>
    void notifying(Body&& body) {
        m_observable.batch(std::forward<Body>(body));
    }

    // What callbacks that may outlive the store hold: it expires when the store goes.
    std::weak_ptr<TimelineEditorStore*> lifetime() const { return m_lifetime; }

    // --- The project and its history
    const TimelineProject& project() const { return m_project; }
    // Installs a whole project. A value equal to the current one changes nothing; a different
    // one becomes current with a new revision, without an undo step.
    void setProject(TimelineProject project);

    // The single edit entry: runs the reducer, keeps the multi-selection in step and, when the
    // reducer reports a change, records an undo step (for cases recorded in history) and gives
    // the project a new revision, also when the project compares equal afterwards. Returns the
    // reducer's answer.
    bool apply(const TimelineEditOperation& operation);
    // Applies the operations in order as one edit: one undo step when any of them recorded in
    // history reported a change (a group move of several items undoes at once), one new
    // revision and one notification. Returns whether any reported a change.
    bool applyAsOneStep(std::span<const TimelineEditOperation> operations);
    void undo();
    void redo();

    // A continuous gesture (a slider dragged through many values) as one undo step: while one
    // runs, its first recorded change keeps the project as it was before the gesture and its
    // later changes keep nothing, so one undo goes back to where the gesture began. Gestures
    // nest; an undo or redo inside one starts its step afresh.
    void beginEditGesture();
    void endEditGesture();
    bool isInEditGesture() const { return m_editGestureDepth > 0; }

    // For the import and the analysis passes, whose work is not one edit case; nothing else
    // calls it (scripts/check-edit-paths). Runs `change` on the project in place. When the
    // project came out different it gets a new revision and, with recordUndoStep, the project
    // as it was becomes one undo step and the redo history is emptied. No reducer and no
    // selection sync run. Returns whether the project changed.
    bool changeProject(const std::function<void(TimelineProject&)>& change,
                       TimelineProjectChangeHistory history);
    // Appends an undo snapshot, keeping the newest maxHistoryDepth. Leaves the redo history.
    void pushUndoSnapshot(TimelineProject snapshot);

    // Snapshots hold their packable lists packed against the next version (a ripple cut keeps
    // of the clip list only the clips it touched and the times it moved); such a list unpacks
    // on its first read, so a snapshot is read on the store's thread or copied first.
    const History& undoStack() const { return m_undoStack; }
    const History& redoStack() const { return m_redoStack; }
    // Whole-history assignment; the undo history keeps its newest maxHistoryDepth snapshots.
    void setUndoStack(History stack);
    void setRedoStack(History stack);

    // --- Saving
    // The project has unsaved changes while its revision differs from this.
    std::int64_t lastSavedRevision() const { return m_lastSavedRevision; }
    void markSaved();

    // Replaces any earlier autosave timer by one that calls `save` every `interval` seconds
    // whenever the project changed since the last save. `save` writes the project and calls
    // markSaved when the write succeeded. Throws std::logic_error without a scheduler.
    void scheduleAutoSave(double interval, std::function<void()> save);
    // Cancels the autosave timer, if any.
    void stopAutoSave();
    const std::optional<TimelineAutosaveScheduler::TimerID>& autoSaveTimer() const {
        return m_autoSaveTimer;
    }

    // --- Editor state beside the project
    double timelineScale() const { return m_timelineScale; }
    void setTimelineScale(double scale);
    const std::optional<std::string>& backgroundImageError() const {
        return m_backgroundImageError;
    }
    // Why the package's agent session file could not follow the clock offset; none once a
    // write succeeds.
    const std::optional<std::string>& agentSessionError() const { return m_agentSessionError; }
    void setBackgroundImageError(std::optional<std::string> error);

    // --- The user's annotation preset library (latest `updatedAt` first)
    // What this store's reducer checks music choices against; stores that stand in for it (an
    // edit plan's scratch store) take the same.
    const std::shared_ptr<const TimelineBackgroundMusicCatalogIndex>& musicCatalog() const {
        return m_musicCatalog;
    }
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary() const override {
        return m_annotationPresetLibrary;
    }
    void setAnnotationPresetLibrary(std::vector<TimelineAnnotationPreset> library);
    // The last load or save error of the library; none after a successful save.
    const std::optional<std::string>& annotationPresetLibraryError() const {
        return m_annotationPresetLibraryError;
    }
    void setAnnotationPresetLibraryError(std::optional<std::string> error);

    // Writes the library; a failure is kept in annotationPresetLibraryError and logged, and the
    // library in memory keeps its changes. A store without a library folder writes nothing.
    // (Adding, updating and removing presets: Store/TimelineEditorPresetLibrary.h.)
    void saveAnnotationPresetLibrary();

    // --- Audio waveforms
    const AudioWaveformDictionary& audioWaveforms() const { return m_audioWaveforms; }
    // The extraction running now, if any.
    const std::shared_ptr<TimelineWaveformLoadTask>& waveformLoadTask() const {
        return m_waveformLoadTask;
    }
    // Stores the waveforms of `result` over those already held, as one change.
    void mergeAudioWaveforms(const AudioWaveformDictionary& result);
    void setWaveformLoadTask(std::shared_ptr<TimelineWaveformLoadTask> task);
    // (Building requests and loading them: Audio/TimelineAudioWaveform.h.)

    // --- Ports the feature layers work through; null when the store was made without one
    const std::shared_ptr<TimelineMediaAssets>& mediaAssets() const { return m_mediaAssets; }
    const std::shared_ptr<TimelineTaskExecutor>& taskExecutor() const { return m_taskExecutor; }

private:
    using Property = TimelineEditorStoreProperty;

    void changed(Property property) {
        TimelineEditorStoreChanges changes;
        changes.insert(property);
        m_observable.notify(changes);
    }
    // After an operation that reported no edit: tells what it changed of the project, if
    // anything, from `before`.
    void changedUnreported(TimelineProject& before);

    void giveProjectNewRevision();
    void loadAnnotationPresetLibrary();
    // Keeps `before` as the undo step of a recorded change, unless the running gesture has one.
    void recordUndoStep(TimelineProject before);
    // The agent clock offset changed: the package's session file follows, once per gesture.
    void agentSessionChanged();
    void writeAgentSessionFile();
    void setAgentSessionError(std::optional<std::string> error);

    TimelineProject m_project;
    double m_timelineScale = 1.0;
    std::optional<std::string> m_backgroundImageError;
    std::vector<TimelineAnnotationPreset> m_annotationPresetLibrary;
    std::optional<std::string> m_annotationPresetLibraryError;
    std::int64_t m_lastSavedRevision = 0;
    History m_undoStack;
    History m_redoStack;
    int m_editGestureDepth = 0;
    bool m_editGestureRecorded = false;
    bool m_agentSessionWritePending = false;
    std::shared_ptr<AgentSessionWriter> m_agentSessionWriter;
    std::optional<std::string> m_agentSessionError;
    std::optional<TimelineAutosaveScheduler::TimerID> m_autoSaveTimer;

    // The highest revision given out: every change gets a higher one, so a project reached by
    // undo or redo never carries a revision that was already saved.
    std::int64_t m_revisionCounter = 0;
    // The library as last loaded or saved, from which a save tells this store's removals from
    // other windows' additions.
    std::vector<TimelineAnnotationPreset> m_annotationPresetLibraryLastLoaded;

    TimelineEditReducer m_reducer;
    std::filesystem::path m_annotationPresetLibraryFolder;
    std::shared_ptr<TimelineAutosaveScheduler> m_autosaveScheduler;
    bool m_ownsPackage = false;
    std::shared_ptr<TimelineMediaAssets> m_mediaAssets;
    std::shared_ptr<TimelineTaskExecutor> m_taskExecutor;
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> m_musicCatalog;
    AudioWaveformDictionary m_audioWaveforms;
    std::shared_ptr<TimelineWaveformLoadTask> m_waveformLoadTask;
    // What timer ticks hold instead of the store, so they can tell that it is gone.
    std::shared_ptr<TimelineEditorStore*> m_lifetime;

    Observable<TimelineEditorStoreChanges> m_observable;
};

}  // namespace vexelo
