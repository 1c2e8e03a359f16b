/*
 * Owns the project being edited, its undo and redo stacks and the editor state beside it. An edit
 * copies the project, lets the reducer or a callback change m_project in place, puts the copy back
 * if that throws, and otherwise may push the copy as an undo snapshot before the project gets a
 * new revision. Autosave compares that revision with the last saved one. Setters compare before
 * they assign, so equal values are not reported, and work that may outlive the store reaches it
 * through a weak pointer to m_lifetime.
 */
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineAnnotationPresetLibrary.h"
#include "Vexelo/Model/TimelineSampleSmoothing.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineAgentSessionSync.h"

namespace vexelo {

// The local static is built once, on first use, and that is thread-safe; session file writes may
// log from a background thread.
const Logger& timelineEditorStoreLog() {
    static const Logger log("TimelineEditorStore");
    return log;
}

namespace {

// target gives a pointer only when the stored callable is a plain function pointer of this type. A
// lambda wrapping reduceTimelineEdit therefore counts as another reducer, and its playhead moves
// take the full path.
bool isDefaultReducer(const TimelineEditReducer& reducer) {
    using Function = bool (*)(TimelineEditContext&, const TimelineEditOperation&);
    const Function* target = reducer.target<Function>();
    return target && *target == &reduceTimelineEdit;
}

bool samePlayhead(double a, double b) {
    // Two not-a-numbers are the same playhead, or a damaged one would count as a move forever.
    return a == b || (std::isnan(a) && std::isnan(b));
}

using Property = TimelineEditorStoreProperty;

// Samples tracked before smoothing existed, or smoothed by an older rule, carry another
// version; they are smoothed once when a project is opened.
constexpr int currentSamplesSmoothingVersion = 2;

// The first callback picks overlays whose version is not 2, the second smooths and stamps them.
// The stamp matters: without it the same samples would be smoothed again at each opening.
TimelineProject withSmoothedTextReplacementSamples(TimelineProject project) {
    project.textReplacementOverlays.rewrite(
        project.textReplacementOverlays.size(), {},
        [](const TimelineTextReplacementOverlay& stored, const LaneTimeMap&) {
            return stored.samplesSmoothingVersion != currentSamplesSmoothingVersion;
        },
        [](TimelineTextReplacementOverlay overlay,
           std::vector<TimelineTextReplacementOverlay>& out) {
            overlay.samples = smoothedRedactionSamples(overlay.samples);
            overlay.samplesSmoothingVersion = currentSamplesSmoothingVersion;
            out.push_back(std::move(overlay));
        });
    return project;
}

// The back holds the newest snapshot, the one undo takes, so trimming removes from the front.
void keepNewest(TimelineEditorStore::History& stack) {
    while (stack.size() > static_cast<std::size_t>(TimelineEditorStore::maxHistoryDepth))
        stack.pop_front();
}

}  // namespace

// As a reducer this reports no change, so apply neither records a step nor gives a new revision.
bool reduceNothing(TimelineEditContext&, const TimelineEditOperation&) {
    return false;
}

// Members are initialised in the order the class declares them, so m_project must be declared
// ahead of the two revisions read from it. Both start at the project's revision, which leaves a
// new store with nothing to autosave. An empty reducer is replaced by reduceTimelineEdit.
TimelineEditorStore::TimelineEditorStore(const TimelineProject& project,
                                         TimelineEditorStoreEnvironment environment)
    : m_project(withSmoothedTextReplacementSamples(project)),
      m_lastSavedRevision(m_project.revision),
      m_revisionCounter(m_project.revision),
      m_reducer(environment.reducer ? std::move(environment.reducer) : reduceTimelineEdit),
      m_annotationPresetLibraryFolder(std::move(environment.annotationPresetLibraryFolder)),
      m_autosaveScheduler(std::move(environment.autosaveScheduler)),
      m_ownsPackage(environment.ownsPackage),
      m_mediaAssets(std::move(environment.mediaAssets)),
      m_taskExecutor(std::move(environment.taskExecutor)),
      m_musicCatalog(std::move(environment.musicCatalog)),
      m_lifetime(std::make_shared<TimelineEditorStore*>(this)) {
    // Shared because a background write keeps using the writer even if the store is destroyed
    // meanwhile.
    m_agentSessionWriter = std::make_shared<AgentSessionWriter>();
    m_project.unpackLists();
    loadAnnotationPresetLibrary();
}

TimelineEditorStore::~TimelineEditorStore() = default;

// --- The project and its history

void TimelineEditorStore::giveProjectNewRevision() {
    // Counts up from the counter, not from the project's own revision, so a restored snapshot does
    // not bring back an old number. With the counter at 7, undoing to a snapshot of revision 6
    // gives 8, and autosave sees a change.
    m_project.revision = static_cast<decltype(m_project.revision)>(++m_revisionCounter);
    changed(Property::project);
}

void TimelineEditorStore::setProject(TimelineProject project) {
    // Replaces the project without an undo step; both history stacks stay as they are.
    notifying([&] {
        if (project == m_project) return;
        m_project = std::move(project);
        m_project.unpackLists();
        giveProjectNewRevision();
    });
}

void TimelineEditorStore::changedUnreported(TimelineProject& before) {
    // One comparison tells both: the rest compares with the playhead made equal.
    const double playhead = before.playhead;
    // This alters the caller's copy, so `before` no longer serves as a snapshot afterwards.
    before.playhead = m_project.playhead;
    const bool restEqual = m_project == before;
    const bool moved = !samePlayhead(playhead, m_project.playhead);
    // A project change includes a playhead move made with it, so at most one of the two reports is
    // sent.
    if (!restEqual) {
        changed(Property::project);
    } else if (moved) {
        TimelineEditorStoreChanges changes;
        changes.insertPlayheadMove();
        m_observable.notify(changes);
    }
}

bool TimelineEditorStore::apply(const TimelineEditOperation& operation) {
    // Playback moves the playhead at every tick: the reducer's rule for it is applied here
    // without copying and comparing the project, as long as nothing else would change with it
    // (a selected item that has gone is pruned by the full path).
    if (const auto* move = operation.payloadIf<TimelineEditOperation::SetPlayhead>();
        move && isDefaultReducer(m_reducer) &&
        std::ranges::all_of(m_project.selectedTimelineItems,
                            [&](const TimelineSelectionItem& item) {
                                return selectionItemExists(m_project, item);
                            })) {
        notifying([&] {
            const double playhead = clampedTimelineTime(m_project, move->value);
            if (samePlayhead(playhead, m_project.playhead)) return;
            m_project.playhead = playhead;
            TimelineEditorStoreChanges changes;
            changes.insertPlayheadMove();
            m_observable.notify(changes);
        });
        // False like other unreported changes: no undo step and no new revision, so a moving
        // playhead does not trigger autosave.
        return false;
    }
    bool reported = false;
    notifying([&] {
        // One copy serves three ends: rollback when the reducer throws, the comparison for an
        // unreported change, and the undo snapshot.
        TimelineProject before = m_project;
        try {
            TimelineEditContext context{m_project, this, m_musicCatalog.get()};
            reported = m_reducer(context, operation);
        } catch (...) {
            m_project = std::move(before);
            throw;
        }
        // Runs for unreported operations too, so a selection it prunes shows up in the comparison
        // below.
        syncTimelineSelection(m_project, operation);
        m_project.shareListsEqualTo(before);
        if (reported && m_ownsPackage &&
            operation.operationCase() == TimelineEditOperationCase::setAgentClockOffset)
            agentSessionChanged();
        if (!reported) {
            // The playhead or a pruned multi-selection: shown, but neither history nor saved.
            changedUnreported(before);
            return;
        }
        // A reported change is an edit even when the project compares equal afterwards (a
        // setter that reports any found item, a re-sort): undo then restores that same value.
        if (operation.isRecordedInHistory()) recordUndoStep(std::move(before));
        giveProjectNewRevision();
    });
    return reported;
}

// The operations share one copy: if the third throws, the project also loses the effect of the
// first two, and on success there is at most one undo step and one new revision.
bool TimelineEditorStore::applyAsOneStep(std::span<const TimelineEditOperation> operations) {
    bool reported = false;
    bool recorded = false;
    notifying([&] {
        TimelineProject before = m_project;
        try {
            for (const TimelineEditOperation& operation : operations) {
                TimelineEditContext context{m_project, this, m_musicCatalog.get()};
                const bool changed = m_reducer(context, operation);
                // Synced after each operation, so the next one starts from a selection that fits
                // the project.
                syncTimelineSelection(m_project, operation);
                if (changed && m_ownsPackage &&
                    operation.operationCase() == TimelineEditOperationCase::setAgentClockOffset)
                    agentSessionChanged();
                reported = reported || changed;
                // Needs both in the same operation: one that changed nothing, or one kept out of
                // history, does not make the batch undoable.
                recorded = recorded || (changed && operation.isRecordedInHistory());
            }
        } catch (...) {
            m_project = std::move(before);
            throw;
        }
        m_project.shareListsEqualTo(before);
        if (!reported) {
            changedUnreported(before);
            return;
        }
        if (recorded) recordUndoStep(std::move(before));
        giveProjectNewRevision();
    });
    return reported;
}

// Gives a gesture a single undo step. If a drag takes a value from 1 to 1.2 and then 1.5, the
// first edit pushes the project with 1, the second only clears redo, and one undo returns to 1.
void TimelineEditorStore::recordUndoStep(TimelineProject before) {
    if (m_editGestureDepth > 0 && m_editGestureRecorded) {
        setRedoStack({});
        return;
    }
    // Stays false outside a gesture, where each recorded edit gets its own step.
    m_editGestureRecorded = m_editGestureDepth > 0;
    // Reads `before`, so it must run ahead of the move into the undo stack.
    m_project.packChangedListsAgainst(before);
    pushUndoSnapshot(std::move(before));
    setRedoStack({});
}

void TimelineEditorStore::beginEditGesture() {
    // Gestures nest: only the outermost begin clears the flag, so an inner one does not start a
    // second undo step.
    if (m_editGestureDepth++ == 0) m_editGestureRecorded = false;
}

void TimelineEditorStore::endEditGesture() {
    // An end without a begin is ignored, which keeps the depth from going below zero.
    if (m_editGestureDepth == 0) return;
    if (--m_editGestureDepth > 0) return;
    m_editGestureRecorded = false;
    // Reached only when the outermost gesture ends, with the project in its final state for that
    // drag.
    if (m_agentSessionWritePending) writeAgentSessionFile();
}

void TimelineEditorStore::agentSessionChanged() {
    // A slider drag writes the file once, where it ends.
    if (m_editGestureDepth > 0) {
        m_agentSessionWritePending = true;
        return;
    }
    writeAgentSessionFile();
}

// Ticket and snapshot are taken together before any work is handed off, so a higher ticket means a
// later state. With tickets 4 and 5 under way, the file ends with 5 whichever reaches the writer
// first.
void TimelineEditorStore::writeAgentSessionFile() {
    m_agentSessionWritePending = false;
    const std::shared_ptr<AgentSessionWriter> writer = m_agentSessionWriter;
    const std::uint64_t ticket = writer->ticket();
    AgentSessionSnapshot snapshot = agentSessionSnapshot(m_project);
    if (!m_taskExecutor) {
        AgentSessionWriter::Outcome outcome = writer->write(ticket, snapshot);
        // A dropped write says nothing about the file and leaves the shown error alone; a
        // successful one carries no error and so clears an earlier message.
        if (outcome.written) setAgentSessionError(std::move(outcome.error));
        return;
    }
    // Off the store's thread; the outcome comes back to it, while the store lives.
    const std::shared_ptr<TimelineTaskExecutor> executor = m_taskExecutor;
    const std::weak_ptr<TimelineEditorStore*> store = m_lifetime;
    // Captures its own copies and shared pointers, not `this`, since the store may be gone when it
    // runs.
    executor->runInBackground([writer, ticket, snapshot = std::move(snapshot), executor, store] {
        AgentSessionWriter::Outcome outcome = writer->write(ticket, snapshot);
        if (!outcome.written) return;
        executor->runOnStoreThread([store, error = std::move(outcome.error)] {
            // Locking keeps only the holder of the pointer alive, not the store itself, so the
            // check and the call are both made on the store's thread.
            if (const auto alive = store.lock()) (*alive)->setAgentSessionError(error);
        });
    });
}

void TimelineEditorStore::setAgentSessionError(std::optional<std::string> error) {
    notifying([&] {
        if (error == m_agentSessionError) return;
        m_agentSessionError = std::move(error);
        changed(Property::agentSessionError);
    });
}

void TimelineEditorStore::undo() {
    // An undo inside a gesture closes its step, so the next edit of that gesture pushes a new
    // snapshot.
    m_editGestureRecorded = false;
    notifying([&] {
        if (m_undoStack.empty()) return;
        TimelineProject snapshot = m_undoStack.takeBack();
        changed(Property::undoStack);
        // Read now, because the next step moves m_project away.
        const double clockOffsetLeft = m_project.agentClockOffset;
        // No trimming here: each undo moves one entry over from the undo stack, which is itself
        // capped.
        m_redoStack.push_back(std::move(m_project));
        changed(Property::redoStack);
        m_project = std::move(snapshot);
        m_project.unpackLists();
        giveProjectNewRevision();
        // Only a step that crosses an offset change concerns the session file: going from 0.5 back
        // to 0 writes it, while undoing an edit with 0.5 on both sides does not.
        if (m_ownsPackage && m_project.agentClockOffset != clockOffsetLeft) agentSessionChanged();
    });
}

void TimelineEditorStore::redo() {
    m_editGestureRecorded = false;
    notifying([&] {
        if (m_redoStack.empty()) return;
        TimelineProject snapshot = m_redoStack.takeBack();
        changed(Property::redoStack);
        const double clockOffsetLeft = m_project.agentClockOffset;
        // Leaves the rest of the redo stack in place, unlike a recorded edit, so further redos can
        // follow.
        pushUndoSnapshot(std::move(m_project));
        m_project = std::move(snapshot);
        m_project.unpackLists();
        giveProjectNewRevision();
        if (m_ownsPackage && m_project.agentClockOffset != clockOffsetLeft) agentSessionChanged();
    });
}

// Edits without an operation or reducer: whether something changed is decided by comparing the
// project with its copy, not by a report from the callback.
bool TimelineEditorStore::changeProject(const std::function<void(TimelineProject&)>& change,
                                        TimelineProjectChangeHistory history) {
    bool edited = false;
    notifying([&] {
        TimelineProject before = m_project;
        try {
            change(m_project);
        } catch (...) {
            m_project = std::move(before);
            throw;
        }
        edited = m_project != before;
        if (!edited) return;
        // Without recording, the project still gets a new revision, but undo and redo stay
        // untouched. With it, each change pushes its own snapshot even inside a gesture, as the
        // gesture depth is not consulted.
        if (history == TimelineProjectChangeHistory::recordUndoStep) {
            m_project.shareListsEqualTo(before);
            m_project.packChangedListsAgainst(before);
            pushUndoSnapshot(std::move(before));
            setRedoStack({});
        }
        giveProjectNewRevision();
    });
    return edited;
}

void TimelineEditorStore::pushUndoSnapshot(TimelineProject snapshot) {
    notifying([&] {
        m_undoStack.push_back(std::move(snapshot));
        keepNewest(m_undoStack);
        changed(Property::undoStack);
    });
}

void TimelineEditorStore::setUndoStack(History stack) {
    notifying([&] {
        // Trimmed before comparing, so a longer stack whose newest entries equal the current ones
        // counts as no change.
        keepNewest(stack);
        if (stack == m_undoStack) return;
        m_undoStack = std::move(stack);
        changed(Property::undoStack);
    });
}

void TimelineEditorStore::setRedoStack(History stack) {
    notifying([&] {
        if (stack == m_redoStack) return;
        m_redoStack = std::move(stack);
        changed(Property::redoStack);
    });
}

// --- Saving

void TimelineEditorStore::markSaved() {
    notifying([&] {
        if (m_lastSavedRevision == m_project.revision) return;
        // Takes the revision the project has at this call, so an edit made between writing the
        // file and calling this would count as saved.
        m_lastSavedRevision = m_project.revision;
        changed(Property::lastSavedRevision);
    });
}

void TimelineEditorStore::scheduleAutoSave(double interval, std::function<void()> save) {
    if (!m_autosaveScheduler)
        throw std::logic_error("This editor store was made without an autosave scheduler.");
    notifying([&] {
        // Stops the old timer first, so one store never has two running. If scheduling then
        // throws, for instance on an interval of 0 with the manual scheduler, no autosave timer
        // remains.
        stopAutoSave();
        std::weak_ptr<TimelineEditorStore*> store = m_lifetime;
        m_autoSaveTimer = m_autosaveScheduler->scheduleRepeating(
            interval, [store = std::move(store), save = std::move(save)] {
                const std::shared_ptr<TimelineEditorStore*> alive = store.lock();
                if (!alive) return;
                const TimelineEditorStore& s = **alive;
                if (s.project().revision == s.lastSavedRevision()) return;
                // A slider drag writes nothing while it runs: the first tick after it saves.
                if (s.isInEditGesture()) return;
                // Nothing here marks the project as saved: with revision 8 and last saved 7, each
                // tick calls `save` again until markSaved has recorded 8.
                save();
            });
        changed(Property::autoSaveTimer);
    });
}

void TimelineEditorStore::stopAutoSave() {
    notifying([&] {
        if (!m_autoSaveTimer) return;
        m_autosaveScheduler->cancel(*m_autoSaveTimer);
        m_autoSaveTimer.reset();
        changed(Property::autoSaveTimer);
    });
}

// --- Editor state beside the project

void TimelineEditorStore::setTimelineScale(double scale) {
    notifying([&] {
        // NaN never equals anything, so it always counts as a change.
        if (scale == m_timelineScale) return;
        m_timelineScale = scale;
        changed(Property::timelineScale);
    });
}

void TimelineEditorStore::setBackgroundImageError(std::optional<std::string> error) {
    notifying([&] {
        if (error == m_backgroundImageError) return;
        m_backgroundImageError = std::move(error);
        changed(Property::backgroundImageError);
    });
}

// --- The user's annotation preset library

void TimelineEditorStore::loadAnnotationPresetLibrary() {
    // Scratch, preview and agent stores have no library on disk.
    if (m_annotationPresetLibraryFolder.empty()) return;
    try {
        m_annotationPresetLibrary =
            TimelineAnnotationPresetLibraryPersistence::load(m_annotationPresetLibraryFolder);
        // Kept beside the editable library because a save passes on both: the presets as they are
        // now and as they were last read or written.
        m_annotationPresetLibraryLastLoaded = m_annotationPresetLibrary;
    } catch (const std::exception& e) {
        // The constructor calls this, so a failed load leaves a usable store with an empty library
        // and a message. The fields are set directly, without a report.
        m_annotationPresetLibrary.clear();
        m_annotationPresetLibraryError = "Could not load preset library.";
        timelineEditorStoreLog().error("Annotation preset library load failed: {}", e.what());
    }
}

void TimelineEditorStore::setAnnotationPresetLibrary(
    std::vector<TimelineAnnotationPreset> library) {
    notifying([&] {
        if (library == m_annotationPresetLibrary) return;
        m_annotationPresetLibrary = std::move(library);
        changed(Property::annotationPresetLibrary);
    });
}

void TimelineEditorStore::setAnnotationPresetLibraryError(std::optional<std::string> error) {
    notifying([&] {
        if (error == m_annotationPresetLibraryError) return;
        m_annotationPresetLibraryError = std::move(error);
        changed(Property::annotationPresetLibraryError);
    });
}

void TimelineEditorStore::saveAnnotationPresetLibrary() {
    // Without a folder, library edits live only in this store's memory.
    if (m_annotationPresetLibraryFolder.empty()) return;
    notifying([&] {
        try {
            // The file may meanwhile hold presets that other windows added; what was written
            // becomes this store's library.
            std::vector<TimelineAnnotationPreset> written =
                TimelineAnnotationPresetLibraryPersistence::save(
                    m_annotationPresetLibraryFolder, m_annotationPresetLibrary,
                    m_annotationPresetLibraryLastLoaded);
            // Copied before `written` is moved on the next line; afterwards both members hold what
            // the file now contains, ready for the next save.
            m_annotationPresetLibraryLastLoaded = written;
            setAnnotationPresetLibrary(std::move(written));
            setAnnotationPresetLibraryError(std::nullopt);
        } catch (const std::exception& e) {
            // The edited library and the last loaded one stay as they were, so a later save can
            // attempt the same changes again.
            setAnnotationPresetLibraryError("Could not save preset library.");
            timelineEditorStoreLog().error("Annotation preset library save failed: {}", e.what());
        }
    });
}

// --- Audio waveforms

void TimelineEditorStore::mergeAudioWaveforms(const AudioWaveformDictionary& result) {
    notifying([&] {
        // Replaces waveforms under keys already present and keeps all others. An empty result
        // still reports a change.
        for (const auto& [key, waveform] : result) m_audioWaveforms[key] = waveform;
        changed(Property::audioWaveforms);
    });
}

void TimelineEditorStore::setWaveformLoadTask(std::shared_ptr<TimelineWaveformLoadTask> task) {
    notifying([&] {
        // Compares the pointers, not the tasks, so setting the same task twice reports once.
        if (task == m_waveformLoadTask) return;
        m_waveformLoadTask = std::move(task);
        changed(Property::waveformLoadTask);
    });
}

}  // namespace vexelo
