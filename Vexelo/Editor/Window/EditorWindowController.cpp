/*
 * Drives one editor window: it opens a project package into a store, saves that store, and carries
 * out recording, import, rename, trash and export requests on it. Import, export, reload and the
 * reading of recorded segments run on worker threads with copies or shared handles, and their
 * results return through backOnGuiThread, where the window is checked before it is touched. Queued
 * saves go through m_writer, which the window and the registry's save closures share. loadProject
 * puts a new store in place, and leaving a project runs saveBeforeLeaving before closingSteps
 * unless the edits are to be dropped.
 */
#include "Vexelo/Editor/Window/EditorWindowController.h"

#include <QCoreApplication>
#include <QTimer>
#include <exception>
#include <future>
#include <stdexcept>
#include <thread>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Capture/Telemetry/HeldFolder.h"
#include "Vexelo/Editor/Window/EditorAutosaveTimer.h"
#include "Vexelo/Editor/Window/EditorPostRecordingMerge.h"
#include "Vexelo/Editor/Window/EditorSegmentMediaItem.h"
#include "Vexelo/Editor/Window/EditorWindowRules.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Setup/ExportCodecProbe.h"
#include "Vexelo/Foundation/ExceptionText.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineSessionWorker.h"
#include "Vexelo/TimelineEditor/Import/SubtitleTextFormat.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace fs = std::filesystem;
using Op = TimelineEditOperation;

namespace {

// Runs `done` on the GUI thread's event loop; a window gone by then is not called.
template <class Done>
void backOnGuiThread(Done&& done) {
    // Queued even when the caller is already on the GUI thread, so `done` does not run inside the
    // caller. The receiver is the application and not the window, which is why the callbacks test
    // a QPointer themselves.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Done>(done),
                              Qt::QueuedConnection);
}

// Opens `movie` on a thread of its own, then waits for the project and readies the readers for
// its frame at the playhead. The thread owns what it makes: readers nobody takes go with it.
// `openFailure` learns, as soon as the movie has opened or failed to, why it could not.
std::shared_future<std::shared_ptr<TimelineFrameReaders>> openPreviewReaders(
    const fs::path& movie, std::future<std::shared_ptr<const TimelineProject>> project,
    std::promise<std::optional<std::string>> openFailure) {
    std::promise<std::shared_ptr<TimelineFrameReaders>> opened;
    // The future is taken before the promise moves into the thread, and it is shared so that
    // several holders can wait for the same readers.
    std::shared_future<std::shared_ptr<TimelineFrameReaders>> readers = opened.get_future().share();
    std::thread([movie, project = std::move(project), opened = std::move(opened),
                 openFailure = std::move(openFailure)]() mutable {
        std::shared_ptr<TimelineFrameReaders> readers;
        // Remembers whether openFailure has its answer. A promise takes one value; a second
        // set_value inside the catch block would throw out of the thread and end the program.
        bool told = false;
        try {
            // On the usual grid until the project names its own.
            readers = std::make_shared<TimelineFrameReaders>(
                movie, rawValue(TimelineExportSettings{}.fps));
            openFailure.set_value(std::nullopt);
            told = true;
            // Blocks until readEditorPackage has resolved the project. A null project means that
            // the read failed, and the readers are then dropped.
            if (const std::shared_ptr<const TimelineProject> read = project.get())
                readers->prepare(*read, rawValue(read->exportSettings.fps), read->playhead);
            else
                readers.reset();
        } catch (const std::exception& error) {
            // The preview opens its own and meets the error there.
            if (!told) openFailure.set_value(std::string(error.what()));
            readers.reset();
        }
        // Reached after success and after a caught error alike, so whoever waits on the shared
        // future gets an answer, which is null when there are no readers.
        opened.set_value(std::move(readers));
    }).detach();
    // Returned at once, while the movie may still be opening.
    return readers;
}

// Ends a message with a full stop unless it has one: "Disk full" becomes "Disk full.", while "Disk
// full." and an empty text stay as they are.
std::string sentence(const std::string& text) {
    return text.empty() || text.back() == '.' ? text : text + ".";
}

// The movie is good; only the subtitle file beside it is missing.
std::string exportSubtitleFailureNotice(const fs::path& movie, const std::string& why) {
    return "The export is done: “" + movie.filename().string() +
           "” was saved, but its subtitle file “" + subtitleSidecarURL(movie).filename().string() +
           "” could not be written: " + sentence(why);
}

// The movie's folder was to be shown after the export, and was not: where the movie went. The
// user asked for no folder, so its failure is no news of theirs.
std::string exportSavedWhereNotice(const fs::path& movie) {
    // Empty when the movie's path is a bare file name; the words " in " and the folder are then
    // left out.
    const std::string folder = movie.parent_path().string();
    return "The export is done: “" + movie.filename().string() + "” was saved" +
           (folder.empty() ? std::string() : " in " + folder) + ".";
}

}  // namespace

EditorWindowController::EditorWindowController(std::optional<EditorWindowRoute> route,
                                               EditorWindowEnvironment environment, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_route(std::move(route)),
      m_agentWindowTargetID("window:" + Uuid::random().uuidString()),
      m_writer(std::make_unique<TimelineSessionWorker>()) {
    // The entries filled in here are used later without a null check. Others, such as
    // performancePolicy, trackUsageEvent and revealInFileViewer, may stay empty and are tested
    // where they are used.
    if (!m_env.mediaAssets) m_env.mediaAssets = std::make_shared<FFmpegTimelineMediaAssets>();
    if (!m_env.autosaveScheduler) m_env.autosaveScheduler = std::make_shared<EditorAutosaveTimer>();
    // Work finished by the executor continues on the GUI thread, where the store lives.
    if (!m_env.taskExecutor)
        m_env.taskExecutor = std::make_shared<WorkerThreadTaskExecutor>(
            [](std::function<void()> continuation) { backOnGuiThread(std::move(continuation)); });
    if (!m_env.recordingCoordinator) m_env.recordingCoordinator = &RecordingCoordinator::shared();
    if (!m_env.registry) m_env.registry = &VexelProjectWindowRegistry::shared();
    if (!m_env.isCodecSupported) m_env.isCodecSupported = TimelineExporter::isCodecSupported;
    if (!m_env.exportMovie)
        m_env.exportMovie = [](const TimelineProject& project,
                               const TimelineExportSettings& settings, const fs::path& url,
                               const ExportCancellationToken* token,
                               const ExportProgress& progress) {
            TimelineExporter::exportMovie(project, settings, url, token, progress);
        };
    if (!m_env.now) m_env.now = [] { return Date::now(); };

    // Taken after the defaults are filled, so it is not null. The slot reads the segment when the
    // signal arrives and does not keep one of its own.
    RecordingCoordinator* coordinator = m_env.recordingCoordinator;
    m_connections.push_back(connect(
        coordinator, &RecordingCoordinator::lastCompletedSegmentChanged, this,
        [this, coordinator] { handleCompletedSegment(coordinator->lastCompletedSegment()); }));
    m_connections.push_back(connect(
        &MenuBarState::shared().bus(), &VexelRequestBus::postRecordingJobChanged, this,
        [this](const PostRecordingJobUpdate& update) { applyPostRecordingJobUpdate(update); }));
    if (m_env.performancePolicy)
        m_policySubscription = m_env.performancePolicy->subscribe(
            [this](const PerformancePolicyStoreChanges&) { Q_EMIT performanceModeChanged(); });
    // An export starts when the sheet closes, not when it is confirmed: confirmExport leaves a
    // pending request and then hides the sheet. A sheet closed without a request finds nothing to
    // start.
    connect(&m_exportState, &EditorExportState::showExportOptionsSheetChanged, this,
            [this](bool shown) {
                if (!shown) startPendingExportIfNeeded();
            });
    // Whoever's save met the other editor's (the autosave, an agent's, the quit's), the window
    // asks its user once.
    QPointer<EditorWindowController> self(this);
    m_writer->setChangedOnDiskHandler([self](const fs::path& keptAs) {
        backOnGuiThread([self, keptAs] {
            // The first conflict stands until it is answered; while one is set, a further report
            // does not replace it or its keptAs path. A window whose project is gone or was closed
            // without saving asks nothing.
            if (self && self->m_store && !self->m_sessionConflict && !self->m_closedWithoutSaving)
                self->setSessionConflict(EditorSessionConflict{keptAs});
        });
    });
    m_writer->setOutcomeHandler([self](const std::optional<std::string>& error, bool changed) {
        backOnGuiThread([self, error, changed] {
            if (self) self->noteSaveOutcome(error, changed);
        });
    });
}

// The order matters: the analysis passes were built on a reference to the store and go first, and
// the export is cancelled and joined before the members it reports to are destroyed.
EditorWindowController::~EditorWindowController() {
    m_analysisPasses.reset();
    if (m_exportStartTimer) m_exportStartTimer->stop();
    // Cancelling before the join keeps the wait short. The join itself is needed because
    // destroying a joinable std::thread ends the program.
    if (m_runningToken) m_runningToken->cancel();
    if (m_exportWorker.joinable()) m_exportWorker.join();
    if (m_store) m_store->stopAutoSave();
    m_env.registry->unregister(m_agentWindowTargetID);
    // The registry's save closures hold the writer as a raw pointer, so it is destroyed only after
    // the window has been unregistered.
    m_writer.reset();
}

std::string EditorWindowController::projectDisplayName() const {
    return vexelo::projectDisplayName(m_route ? std::optional(m_route->packagePath) : std::nullopt);
}

// Gives the path in standardized form, the form in which packages are compared in this class.
// Callers that dereference the result have tested m_route first.
std::optional<fs::path> EditorWindowController::packageURL() const {
    if (!m_route) return std::nullopt;
    return standardizedFileURL(fs::path(m_route->packagePath));
}

std::optional<TimelineFrameReadersAhead> EditorWindowController::takePreviewReaders() {
    std::optional<TimelineFrameReadersAhead> readers = std::move(m_previewReaders);
    // Moving out of an optional leaves it engaged with a moved-from value. The reset makes a
    // second call return nothing rather than an empty shell.
    m_previewReaders.reset();
    return readers;
}

PerformanceMode EditorWindowController::resolvedPerformanceMode() const {
    // Without a policy store the mode is resolved as automatic at a nominal thermal state.
    if (m_env.performancePolicy) return m_env.performancePolicy->resolvedMode();
    return resolved(PerformanceMode::automatic, false, ThermalState::nominal);
}

// Signals even when the text is the same, so a repeated failure is announced again. setOpenNotice,
// setSessionConflict and setSaveFailure compare first and stay silent on an equal value.
void EditorWindowController::setErrorMessage(std::optional<std::string> message) {
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void EditorWindowController::setExportNotice(std::optional<std::string> notice) {
    m_exportNotice = std::move(notice);
    Q_EMIT exportNoticeChanged();
}

void EditorWindowController::setOpenNotice(std::optional<EditorOpenNotice> notice) {
    if (m_openNotice == notice) return;
    m_openNotice = std::move(notice);
    Q_EMIT openNoticeChanged();
}

void EditorWindowController::setSessionConflict(std::optional<EditorSessionConflict> conflict) {
    if (m_sessionConflict == conflict) return;
    m_sessionConflict = std::move(conflict);
    Q_EMIT sessionConflictChanged();
}

void EditorWindowController::setSaveFailure(std::optional<std::string> failure) {
    if (m_saveFailure == failure) return;
    m_saveFailure = std::move(failure);
    Q_EMIT saveFailureChanged();
}

void EditorWindowController::noteSaveOutcome(const std::optional<std::string>& error,
                                             bool changedOnDisk) {
    // Outcomes are posted from the writer and may arrive after the project was closed; they then
    // say nothing.
    if (!m_store || m_closedWithoutSaving) return;
    // A save that reached the package, written or refused over another editor's, ends the
    // failure: the conflict's question speaks for the latter.
    if (!error || changedOnDisk) return setSaveFailure(std::nullopt);
    // The whole sentence is compared, prefix included, and saveBeforeLeaving stores the same
    // wording. Two failures in a row for "disk full" alert once; a successful save in between
    // clears the failure, so the next one alerts again.
    std::string failure = "Failed to save timeline session: " + *error;
    // Told already, and shown in the window: every edit and autosave would say it again.
    if (failure == m_saveFailure) return;
    setSaveFailure(failure);
    setErrorMessage(std::move(failure));
}

void EditorWindowController::trackUsage(const QString& event, const QVariantMap& properties) {
    if (m_env.trackUsageEvent) m_env.trackUsageEvent(event, properties);
}

// ---- Life -------------------------------------------------------------------------------

void EditorWindowController::clearProject() {
    m_previewReaders.reset();
    // Sent while the old store still exists, so that listeners can let go of it before it is
    // destroyed.
    Q_EMIT storeWillChange();
    // The passes refer to the store and so must go before it.
    m_analysisPasses.reset();
    if (m_store) m_store->stopAutoSave();
    m_store.reset();
    m_project.reset();
    m_postRecordingJob.reset();
    // The notice, the conflict and the save failure belong to the dropped project and go with it.
    // The error message stays, because moveProjectToTrash may have set one just before calling
    // this.
    setOpenNotice(std::nullopt);
    setSessionConflict(std::nullopt);
    setSaveFailure(std::nullopt);
    Q_EMIT projectChanged();
    Q_EMIT postRecordingJobChanged();
}

// Reads a package without touching a window, so reloadSessionFromDisk can run it on a worker
// thread. The movie starts opening as soon as the resolver finds it, and that thread then waits on
// the `project` promise, which has to be answered on the failing path as well as on the good one.
EditorPackageRead readEditorPackage(const fs::path& package,
                                    const TimelineBackgroundMusicCatalogIndex* musicCatalog,
                                    Date now) {
    EditorPackageRead read;
    std::promise<std::shared_ptr<const TimelineProject>> project;
    std::optional<std::shared_future<std::shared_ptr<TimelineFrameReaders>>> readers;
    std::promise<std::optional<std::string>> openFailure;
    std::future<std::optional<std::string>> movieOpened = openFailure.get_future();
    std::vector<SidecarResolverNotice> notices;
    // Taken before the read: a save landing in between then shows as a change, never as ours.
    read.sessionFileVersion = timelineSessionFileVersion(package);
    try {
        read.project =
            SidecarResolver::resolve(package, musicCatalog, notices, [&](const fs::path& found) {
                // Runs inside resolve. It can work once per read, since a second get_future on the
                // same promise throws. openFailure moves away here, so movieOpened is waited on
                // below only when `readers` is set.
                readers = openPreviewReaders(found, project.get_future(), std::move(openFailure));
            });
    } catch (const std::exception& error) {
        // Wakes the preview thread, which is waiting for the project; null tells it to drop its
        // readers. If no movie was found, there is no thread to wake.
        if (readers) project.set_value(nullptr);
        read.failure = error.what();
        // Only the resolver's own refusal of a running recording sets stillRecording; other errors
        // leave it as it was and give just their text.
        const auto* refused = dynamic_cast<const SidecarResolverError*>(&error);
        read.stillRecording =
            refused && refused->kind() == SidecarResolverError::Kind::recordingInProgress;
        return read;
    }
    // A quit soon after the stop of a long take cut its movie's rewrite short.
    SidecarResolver::rewriteMoviesLeftInFragments(package);
    for (const SidecarResolverNotice& notice : notices) {
        read.notices.push_back(notice.message);
        // The file read was set aside: none stands in its place.
        if (notice.kind == SidecarResolverNotice::Kind::unreadableSavedSession)
            read.sessionFileVersion = {};
        if (notice.kind == SidecarResolverNotice::Kind::unfinishedRecording)
            read.recoveredRecording = true;
    }
    // The movie opens beside the resolving and is usually open by now; one that the system keeps
    // waiting (a FIFO) is left to the preview rather than holding up the window.
    if (readers && movieOpened.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        if (const std::optional<std::string> why = movieOpened.get())
            read.notices.push_back(
                fmt::format("The recording cannot be shown: {}{} The preview stays empty; record "
                            "again, or import a movie into the project.",
                            *why, why->ends_with('.') ? "" : "."));
    if (readers) {
        // The preview thread gets a shared, unchanging copy, so it does not look into `read`,
        // which the caller goes on to move from.
        auto opened = std::make_shared<const TimelineProject>(*read.project);
        project.set_value(opened);
        // The playhead and frame rate kept here are the ones that the thread passes to prepare, so
        // the holder knows which frame the readers were made ready for.
        read.previewReaders = TimelineFrameReadersAhead{
            opened, opened->playhead, rawValue(opened->exportSettings.fps), std::move(*readers)};
    }
    // A post-recording job that cannot be loaded costs only the job; the project still opens.
    try {
        read.postRecordingJob = PostRecordingJob::load(package, now);
    } catch (const std::exception&) {
        read.postRecordingJob.reset();
    }
    return read;
}

// Reads the package on the calling thread and returns when it is open. The route is tested first
// because packageURL() is dereferenced.
void EditorWindowController::loadProject() {
    if (!m_route) {
        clearProject();
        return;
    }
    loadProject(readEditorPackage(*packageURL(), m_env.musicCatalog.get(), m_env.now()));
}

// Puts the result of a finished read into the window, whether it was read here or on a worker
// thread. On success it builds a new store, so pointers to the previous one end with this call.
void EditorWindowController::loadProject(EditorPackageRead read) {
    if (!m_route) {
        clearProject();
        return;
    }
    // A failed read also clears the project that was open. The message is set after clearing, with
    // the window already empty.
    if (!read.project) {
        clearProject();
        setErrorMessage("Failed to open project: " + read.failure);
        return;
    }
    const TimelineProject& project = *read.project;
    // The job and the readers are moved out of `read` separately; `project` refers into
    // read.project, which stays in place until the end of the method.
    m_postRecordingJob = std::move(read.postRecordingJob);
    m_previewReaders = std::move(read.previewReaders);
    m_project = project;
    TimelineEditorStoreEnvironment environment;
    environment.annotationPresetLibraryFolder = m_env.annotationPresetLibraryFolder;
    environment.autosaveScheduler = m_env.autosaveScheduler;
    environment.ownsPackage = true;
    environment.mediaAssets = m_env.mediaAssets;
    environment.taskExecutor = m_env.taskExecutor;
    environment.musicCatalog = m_env.musicCatalog;
    // Sent before the old store is replaced, so that listeners can drop their pointers; the
    // analysis passes, which refer to that store, go next.
    Q_EMIT storeWillChange();
    m_analysisPasses.reset();
    if (m_store) m_store->stopAutoSave();
    m_store = std::make_unique<TimelineEditorStore>(project, std::move(environment));
    m_analysisPasses = std::make_unique<TimelineAnalysisPasses>(*m_store, m_env.analysisEngines,
                                                                m_env.taskExecutor);
    // What was just read counts as saved. Without this, saveBeforeLeaving could find differing
    // revisions and write a project nobody has edited.
    m_store->markSaved();
    // discardAndCloseProject may have set this earlier, and persistSession would then skip the
    // saves of the new project.
    m_closedWithoutSaving = false;
    // The version was taken before the package was read, so the writer can tell a session file
    // changed since then from the one this store came from.
    m_writer->setSessionFileVersion(read.sessionFileVersion);
    setSessionConflict(std::nullopt);
    startAutosave();
    // The registry is given the store as a raw pointer, so it has to be told again after the store
    // is replaced.
    registerProjectWindow();
    trackUsage(QStringLiteral("editor_opened"),
               {{QStringLiteral("project_duration_seconds"), m_project->duration}});
    Q_EMIT projectChanged();
    Q_EMIT postRecordingJobChanged();
    if (read.notices.empty()) {
        setOpenNotice(std::nullopt);
    } else {
        EditorOpenNotice notice;
        notice.title = read.recoveredRecording ? "Recording Recovered" : "Project Opened";
        // Blank lines stand between notices but not before the first: "A" and "B" give "A", an
        // empty line, then "B".
        for (const std::string& told : read.notices)
            notice.text += (notice.text.empty() ? "" : "\n\n") + told;
        setOpenNotice(std::move(notice));
    }
}

void EditorWindowController::startAutosave() {
    // The lifetime handle names this one store. A timer call left over from it does nothing once
    // another project has taken its place in the same window.
    std::weak_ptr<TimelineEditorStore*> store = m_store->lifetime();
    QPointer<EditorWindowController> self(this);
    m_store->scheduleAutoSave(m_env.autosaveInterval, [self, store] {
        if (self && !store.expired()) self->persistSession();
    });
}

// Queues a copy of the project for the writer and returns without waiting. The answer comes later
// through sessionSaved, and editing can go on meanwhile.
void EditorWindowController::persistSession() {
    if (!m_store || m_closedWithoutSaving) return;
    TimelineProject snapshot = m_store->project();
    // Kept to compare when the save is done. If revision 7 was written and the store has reached
    // 8, the store is not marked saved, and a later save still writes the new edit.
    const int revision = snapshot.revision;
    std::weak_ptr<TimelineEditorStore*> lifetime = m_store->lifetime();
    QPointer<EditorWindowController> self(this);
    m_writer->saveReporting(
        snapshot, m_env.musicCatalog,
        [self, lifetime, revision, snapshot](const std::optional<std::string>& error, bool) {
            backOnGuiThread([self, lifetime, revision, snapshot, error] {
                if (!self) return;
                // Told by the save's outcome (noteSaveOutcome), or by the question about
                // another editor's save: once, not each save.
                if (error) {
                    Q_EMIT self->sessionSaved(false);
                    return;
                }
                // When the store has been replaced meanwhile, the new one is not marked by the old
                // one's save, and no signal is sent.
                if (lifetime.expired() || !self->m_store) return;
                // Edits made while the copy was written stay unsaved.
                if (self->m_store->project().revision == revision) self->m_store->markSaved();
                // m_project follows the copy that was written, even when the store is already
                // ahead of it.
                self->m_project = snapshot;
                self->registerProjectWindow();
                Q_EMIT self->sessionSaved(true);
            });
        });
}

void EditorWindowController::keepOwnSessionVersion() {
    if (!m_sessionConflict || !m_store) return;
    // The writer is told of the choice before the save that depends on it is queued.
    m_writer->keepOwnVersion();
    // Cleared before the save, because the writer's handler ignores a new conflict while one is
    // still set.
    setSessionConflict(std::nullopt);
    persistSession();
}

void EditorWindowController::reloadSessionFromDisk() {
    if (!m_sessionConflict || !m_store || !m_route) return;
    // Copied first: clearing the conflict on the next line destroys the path it holds.
    const fs::path keptAs = m_sessionConflict->keptAs;
    setSessionConflict(std::nullopt);
    // Nothing more of this version is saved while the package is read again.
    m_store->stopAutoSave();
    const fs::path package = *packageURL();
    QPointer<EditorWindowController> self(this);
    // The catalog and the time are taken here, on the GUI thread; the worker uses its copies and
    // does not reach into the window.
    std::thread([self, package, keptAs, catalog = m_env.musicCatalog, now = m_env.now()] {
        auto read =
            std::make_shared<EditorPackageRead>(readEditorPackage(package, catalog.get(), now));
        // The read travels in a shared pointer so that the closure, whose own captures are const,
        // can still move the contents out of it.
        backOnGuiThread([self, package, keptAs, read] {
            // A window that moved on to another package meanwhile keeps it.
            if (!self || self->packageURL() != package) return;
            // A save of the dropped version still queued must not meet the new read's file.
            self->m_writer->waitUntilIdle();
            self->loadProject(std::move(*read));
            // The dropped version goes with its copy; one that could not be read again keeps it.
            if (self->hasProject()) self->m_writer->discardKeptCopy(keptAs);
        });
    }).detach();
}

// Saves unsaved edits and waits until that is done. It returns the error, or nothing both when the
// save worked and when there was nothing to save, so callers treat the two alike.
std::optional<std::string> EditorWindowController::saveBeforeLeaving() {
    m_writer->waitUntilIdle();
    // A queued save posts its markSaved to the event loop, which this call keeps waiting. A
    // project that the queue has just written may therefore still look unsaved and be written once
    // more.
    if (!m_store || m_closedWithoutSaving ||
        m_store->project().revision == m_store->lastSavedRevision())
        return std::nullopt;
    const TimelineProject snapshot = m_store->project();
    if (auto error = m_writer->saveNow(snapshot, m_env.musicCatalog.get())) {
        // The caller tells it in its own words; the window need not alert it again.
        setSaveFailure("Failed to save timeline session: " + *error);
        return error;
    }
    // Makes a second call find equal revisions and return at once, which renameProject relies on
    // when it calls setRoute after the move.
    m_store->markSaved();
    m_project = snapshot;
    return std::nullopt;
}

// Ends what the outside can still do to the project, but saves nothing and leaves the store in
// place. The callers have saved first or have decided to drop the edits.
void EditorWindowController::closingSteps() {
    if (m_store) {
        // The target is named by the store's package, so this has to run before clearProject
        // destroys the store.
        m_env.recordingCoordinator->clearSegmentTarget(m_store->project().packageURL);
        m_store->stopAutoSave();
    }
    m_env.registry->unregister(m_agentWindowTargetID);
}

// When the save fails nothing is closed: autosave, registration and store go on as before, and the
// caller gets the text to show.
std::optional<std::string> EditorWindowController::closeProject() {
    if (auto error = saveBeforeLeaving()) return "Failed to save timeline session: " + *error;
    closingSteps();
    return std::nullopt;
}

void EditorWindowController::discardAndCloseProject() {
    closingSteps();
    // From here on persistSession, saveBeforeLeaving and noteSaveOutcome do nothing for this
    // project, until loadProject opens another.
    m_closedWithoutSaving = true;
    // Written later, it would land in whatever then stands at the package's path.
    m_writer->dropQueued();
}

// Only saves. The window stays open and registered, so a move that does not happen afterwards
// leaves it working.
std::optional<std::string> EditorWindowController::saveBeforeMove() {
    if (auto error = saveBeforeLeaving()) return "Failed to save timeline session: " + *error;
    return std::nullopt;
}

// Switches the window to the new place without saving or loading. Edits that were not saved
// beforehand go with the store, so saveBeforeMove has to come first.
void EditorWindowController::followMovedPackage(EditorWindowRoute route) {
    closingSteps();
    clearProject();
    std::optional<EditorWindowRoute> previous = std::move(m_route);
    m_route = std::move(route);
    Q_EMIT routeChanged(previous);
}

void EditorWindowController::setRoute(std::optional<EditorWindowRoute> route) {
    // An equal route does nothing, so setting the same route again does not reload the package.
    if (route == m_route) return;
    if (auto error = closeProject()) {
        // The old project stays open with its edits rather than losing them.
        setErrorMessage(*error);
        return;
    }
    std::optional<EditorWindowRoute> previous = std::move(m_route);
    m_route = std::move(route);
    // Listeners hear of the new route while the old store is still in place; loadProject replaces
    // it next, or clears it when the route is empty.
    Q_EMIT routeChanged(previous);
    loadProject();
}

// Called again after saves, merges and changes of store or agent window, so that the registry has
// the current pointers and title. Without a store it does nothing.
void EditorWindowController::registerProjectWindow() {
    if (!m_store) return;
    // Saves of agents and of quitting go after what the writer still has to write.
    m_env.registry->registerWindow(
        m_agentWindowTargetID, m_store.get(), m_agentWindow, projectDisplayName(),
        [writer = m_writer.get(), catalog = m_env.musicCatalog](const TimelineProject& project) {
            if (auto error = writer->saveNow(project, catalog.get()))
                throw std::runtime_error(*error);
        },
        [writer = m_writer.get(), catalog = m_env.musicCatalog](
            const TimelineProject& project,
            std::function<void(const std::optional<std::string>&)> done) {
            // Handed on whole, so that what it holds ends on the main thread, not the worker.
            writer->save(project, catalog,
                         [done = std::move(done)](const std::optional<std::string>& error) mutable {
                             backOnGuiThread([done = std::move(done), error] { done(error); });
                         });
        });
}

void EditorWindowController::setAgentWindow(QObject* window) {
    // May be set before a project is open: nothing is registered then, and loadProject registers
    // with this window later.
    m_agentWindow = window;
    registerProjectWindow();
}

// ---- Project actions --------------------------------------------------------------------

void EditorWindowController::startNewRecording() {
    // Drops a target that recordSegmentIntoProject may have left, so that the new recording is not
    // sent into that project.
    m_env.recordingCoordinator->setSegmentTarget(std::nullopt);
    // The intent is stored before the request is posted and the window shown, so it is already
    // there when either is acted on.
    RecordingWindowLaunchCoordinator::shared().pending =
        RecordingWindowLaunchIntent::showRecordingSettings;
    MenuBarState::shared().bus().post(VexelRequestName::showRecordingSettings);
    if (m_env.showRecordingWindow) m_env.showRecordingWindow();
}

void EditorWindowController::recordSegmentIntoProject() {
    if (!m_route) return;
    m_env.recordingCoordinator->setSegmentTarget(
        RecordingSegmentTarget{*packageURL(), projectDisplayName()});
    // Forgets the previous segment before the next is recorded. If this signals a change,
    // handleCompletedSegment ignores the empty value.
    m_env.recordingCoordinator->setLastCompletedSegment(std::nullopt);
    RecordingWindowLaunchCoordinator::shared().pending =
        RecordingWindowLaunchIntent::showRecordingSettings;
    MenuBarState::shared().bus().post(VexelRequestName::showRecordingSettings);
    if (m_env.showRecordingWindow) m_env.showRecordingWindow();
}

void EditorWindowController::revealProjectInFinder() {
    if (!m_route || !m_env.revealInFileViewer) return;
    QPointer<EditorWindowController> self(this);
    m_env.revealInFileViewer(*packageURL(), [self](const std::string& why) {
        if (self) self->setErrorMessage(why);
    });
}

void EditorWindowController::moveProjectToTrash() {
    if (!m_route) return;
    // Taken now, because the route is reset before the package is moved.
    const fs::path package = *packageURL();
    // What is trashed holds the last edits, so restoring it from the Trash loses nothing.
    if (auto error = saveBeforeLeaving())
        setErrorMessage("Failed to save timeline session: " + *error);
    // The project is closed before its folder goes, so no autosave writes to that path afterwards.
    // A failed save has been told by now and does not stop the move.
    closingSteps();
    clearProject();
    std::optional<EditorWindowRoute> previous = std::move(m_route);
    m_route.reset();
    Q_EMIT routeChanged(previous);
    try {
        // Thrown so that an unavailable Trash is told in the same way as a failed move. In both
        // cases the window is already empty and the package stays where it was.
        if (!m_env.moveToTrash) throw std::runtime_error("Moving to the Trash is not available.");
        m_env.moveToTrash(package);
    } catch (const std::exception& error) {
        setErrorMessage("Could not move project to Trash: " + std::string(error.what()));
    }
}

void EditorWindowController::renameProject(const std::string& typedName) {
    const ProjectRenamePlan plan =
        planProjectRename(m_route ? std::optional(packageURL()->string()) : std::nullopt, typedName,
                          [](const fs::path& path) {
                              // symlink_status looks at the name itself and does not follow a
                              // link, so a link whose target is gone still counts as taken.
                              std::error_code error;
                              return fs::exists(fs::symlink_status(path, error));
                          });
    switch (plan.outcome) {
        // Nothing is to be moved and nothing is told.
        case ProjectRenamePlan::Outcome::closeEditor:
            return;
        case ProjectRenamePlan::Outcome::refuse:
            setErrorMessage("Could not rename project: " + plan.message);
            return;
        case ProjectRenamePlan::Outcome::move:
            break;
    }
    // The edits go into the package before it moves, so the renamed package holds them.
    if (auto error = saveBeforeLeaving()) {
        setErrorMessage("Could not rename project: " + *error);
        return;
    }
    std::error_code error;
    fs::rename(*packageURL(), plan.newPath, error);
    // The route and the store have not been touched yet, so after a failed move the project stays
    // open at its old path.
    if (error) {
        setErrorMessage("Could not rename project: " + error.message());
        return;
    }
    // setRoute closes the project at the old path, where nothing stands now. The save above left
    // the revisions equal, so closing writes nothing there, and the package is then loaded from
    // its new place.
    setRoute(EditorWindowRoute{plan.newPath.string()});
}

// ---- Recorded segments, media and the post-recording job --------------------------------

void EditorWindowController::handleCompletedSegment(
    const std::optional<RecordingCompletedSegment>& segment) {
    // The coordinator may serve several windows, so a segment is taken only when its package is
    // the one open here. Empty values, as after recordSegmentIntoProject clears the last segment,
    // are dropped.
    if (!segment || !m_store) return;
    if (standardizedFileURL(segment->packageURL) !=
        standardizedFileURL(m_store->project().packageURL))
        return;
    addRecordedSegment(*segment);
}

void EditorWindowController::addRecordedSegment(const RecordingCompletedSegment& segment) {
    QPointer<EditorWindowController> self(this);
    std::shared_ptr<TimelineMediaAssets> assets = m_env.mediaAssets;
    const Date now = m_env.now();
    // Reading the sidecar and probing the movie stay off the GUI thread.
    std::thread([self, assets, segment, now] {
        std::optional<TimelineMediaItem> item;
        std::string failure;
        // Everything is caught, since an exception that leaves the thread's function ends the
        // program. The text goes back to the GUI thread instead.
        try {
            item = makeSegmentMediaItem(segment, *assets, now);
        } catch (...) {
            failure = exceptionText(std::current_exception(), "Unknown error.");
        }
        backOnGuiThread([self, segment, item = std::move(item), failure] {
            if (!self || !self->m_store) return;
            if (!item) {
                self->setErrorMessage("Could not add recorded segment: " + failure);
                return;
            }
            // The item goes into the library first, because the append that follows finds it by
            // its id.
            self->m_store->apply(Op::AddMediaItem{*item});
            self->m_store->apply(Op::AppendMediaItemToTimeline{item->id});
            self->m_env.registry->activateWindow(segment.packageURL);
            self->persistSession();
            Q_EMIT self->projectChanged();
        });
    }).detach();
}

void EditorWindowController::applyPostRecordingJobUpdate(const PostRecordingJobUpdate& update) {
    if (!m_store) return;
    // The bus is shared, so updates for other packages arrive too and are left alone.
    if (standardizedFileURL(update.packageURL) !=
        standardizedFileURL(m_store->project().packageURL))
        return;
    m_postRecordingJob = update.job;
    Q_EMIT postRecordingJobChanged();
    // Other states only change the job that is shown; completion is what makes the package worth
    // reading again.
    if (update.job.status == PostRecordingJobStatus::completed) refreshAfterPostProcessing();
}

void EditorWindowController::refreshAfterPostProcessing() {
    if (!m_store) return;
    QPointer<EditorWindowController> self(this);
    const std::weak_ptr<TimelineEditorStore*> store = m_store->lifetime();
    // Held by its folder: a package moved meanwhile (renamed straight after the stop, say) is
    // read where it went.
    auto folder = std::make_shared<const HeldFolder>(m_store->project().packageURL);
    const fs::path package = m_store->project().packageURL;
    auto catalog = m_env.musicCatalog;
    std::function<void(const fs::path&)> beforeRead = m_env.beforeRefreshRead;
    // A long take's sidecar takes seconds to read: off the GUI thread.
    std::thread([self, store, folder, package, catalog, beforeRead] {
        std::optional<TimelineProject> resolved;
        std::string failure;
        // The read failed because the package moved while it was read: it is read again where
        // it went, and a package that never stays put long enough is no failure to tell.
        bool movedDuringRead = false;
        // Up to three reads. If the read at A fails and the folder is now at B, the next round
        // reads B; a failure with the folder still at B ends the loop and is told. Three failures
        // with a move during each end silently.
        for (int attempt = 0; attempt < 3 && !resolved; ++attempt) {
            // The path from the start serves when the held folder cannot say where it is.
            const fs::path from = folder->pathNow().value_or(package);
            if (beforeRead) beforeRead(from);
            try {
                resolved = SidecarResolver::resolve(from, catalog.get());
            } catch (...) {
                failure = exceptionText(std::current_exception(), "Unknown error.");
                const std::optional<fs::path> now = folder->pathNow();
                // An unknown place counts as not moved, so the failure is reported and not tried
                // again.
                movedDuringRead = now && *now != from;
                if (!movedDuringRead) break;
            }
        }
        backOnGuiThread([self, store, movedDuringRead, resolved = std::move(resolved), failure] {
            // A project opened since read the package afresh, where it is now.
            if (!self || !self->m_store || store.expired()) return;
            if (!resolved) {
                if (movedDuringRead) return;
                self->setErrorMessage(
                    "Session processing finished, but the editor could not refresh: " + failure);
                return;
            }
            // The result is merged into the live store and does not replace it, so pointers to the
            // store stay good. m_project is then copied from the merged store.
            applyPostRecordingMerge(*self->m_store, *resolved);
            self->m_project = self->m_store->project();
            self->registerProjectWindow();
            Q_EMIT self->projectChanged();
        });
    }).detach();
}

void EditorWindowController::handleMediaImport(const std::vector<fs::path>& files,
                                               const std::optional<std::string>& importerError) {
    if (!m_store) return;
    if (importerError) {
        setErrorMessage("Could not import media: " + *importerError);
        return;
    }
    // The copies and the reading run on a worker, against a copy of the project; the items it
    // makes are then added to the project as it stands, each its own edit.
    QPointer<EditorWindowController> self(this);
    // Copied on the GUI thread, so the worker does not read the live project while it is being
    // edited.
    TimelineProject copy = m_store->project();
    std::shared_ptr<TimelineMediaAssets> assets = m_env.mediaAssets;
    auto catalog = m_env.musicCatalog;
    std::thread([self, copy = std::move(copy), assets, catalog, files] {
        std::vector<TimelineMediaItem> items;
        std::optional<std::string> failure;
        try {
            TimelineEditorStoreEnvironment environment;
            environment.mediaAssets = assets;
            environment.musicCatalog = catalog;
            // A throwaway store that gets no autosave scheduler from here. Its changes end with
            // it, and only the returned items are carried over.
            TimelineEditorStore scratch(copy, std::move(environment));
            items = importMedia(scratch, files, /*appendToTimeline=*/false);
        } catch (...) {
            failure = exceptionText(std::current_exception(), "Unknown error.");
        }
        backOnGuiThread([self, items = std::move(items), failure] {
            if (!self || !self->m_store) return;
            if (failure) {
                self->setErrorMessage("Could not import media: " + *failure);
                return;
            }
            // An import that worked but gave no items gets its own message, and the project is
            // left unsaved and unchanged.
            if (items.empty()) {
                self->setErrorMessage("No supported video files were selected.");
                return;
            }
            // Each item is added before it is appended, because the append names it by id. One
            // save after the loop covers them all.
            for (const TimelineMediaItem& item : items) {
                self->m_store->apply(Op::AddMediaItem{item});
                self->m_store->apply(Op::AppendMediaItemToTimeline{item.id});
            }
            self->persistSession();
            Q_EMIT self->projectChanged();
        });
    }).detach();
}

// ---- Output ratio -----------------------------------------------------------------------

void EditorWindowController::applyOutputAspectPreset(TimelineOutputAspectPreset preset) {
    if (!m_store) return;
    // The same three steps follow the edits in this section: change the store, queue a save of the
    // result, then tell the listeners.
    m_store->apply(Op::SetOutputAspectPreset{preset});
    persistSession();
    Q_EMIT projectChanged();
}

void EditorWindowController::applyShortsTemplate() {
    if (!m_store) return;
    m_store->apply(Op::ApplyShortsTemplate{});
    persistSession();
    Q_EMIT projectChanged();
}

std::pair<std::string, std::string> EditorWindowController::customRatioDrafts() const {
    if (!m_store) return {"16", "9"};
    const TimelineProject& project = m_store->project();
    // Each side falls back on its own: a stored width of 21 without a height gives "21" and "9".
    return {std::to_string(project.customOutputAspectWidth.value_or(16)),
            std::to_string(project.customOutputAspectHeight.value_or(9))};
}

bool EditorWindowController::applyCustomRatio(const std::string& widthText,
                                              const std::string& heightText) {
    const auto ratio = customRatioFromTexts(widthText, heightText);
    // Unreadable numbers and a window without a project give the same message and false, and
    // nothing is changed.
    if (!ratio || !m_store) {
        setErrorMessage(std::string(customRatioInvalidMessage));
        return false;
    }
    m_store->apply(Op::SetCustomOutputAspect{ratio->first, ratio->second});
    Q_EMIT customRatioApplied();
    persistSession();
    Q_EMIT projectChanged();
    return true;
}

// ---- Export -----------------------------------------------------------------------------

void EditorWindowController::openExportOptions() {
    if (!m_store) return;
    TimelineExportSettings adjusted = m_store->project().exportSettings;
    if (PerformancePolicyStore* policy = m_env.performancePolicy) {
        const PerformanceSignals& signals_ = policy->performanceSignals();
        // The adjusted settings only prefill the sheet. The project keeps its own until
        // confirmExport applies the chosen ones.
        adjusted = adjustExportSettings(adjusted, policy->selectedMode(),
                                        signals_.isLowPowerModeEnabled, signals_.thermalState);
    }
    // The drafts are filled before the sheet is shown, so it opens with them.
    m_exportState.setDrafts(prefilledExportDrafts(
        m_exportState.drafts(), adjusted, projectDisplayName(), m_env.defaultExportDirectory));
    m_exportState.setShowExportOptionsSheet(true);
}

// Checks the drafts, stores the choice in the project and leaves a pending request. For an
// existing file the first call only asks, and the second, with replaceConfirmed true, goes through
// the checks again, as drafts or disk may have changed in between.
void EditorWindowController::confirmExport(bool replaceConfirmed) {
    if (!m_store) return;
    const TimelineProject& project = m_store->project();
    if (const auto empty = emptyExportRangeMessage(project.inPoint, project.outPoint)) {
        setErrorMessage(*empty);
        return;
    }
    const EditorExportCheck check = checkExportDrafts(
        m_exportState.drafts(), m_store->project().exportSettings, m_env.isCodecSupported);
    if (!check.choice) {
        setErrorMessage(check.message);
        return;
    }
    const EditorExportChoice& choice = *check.choice;
    // Returns before any edit, so declining the question leaves the project and its settings as
    // they were.
    if (choice.replacesExistingFile && !replaceConfirmed) {
        Q_EMIT replaceConfirmationNeeded(QString::fromStdString(choice.outputURL.string()));
        return;
    }
    const TimelineExportSettings& s = choice.settings;
    m_store->apply(Op::SetExportContainer{s.container});
    m_store->apply(Op::SetExportCodec{s.codec});
    m_store->apply(Op::SetExportFPS{s.fps});
    m_store->apply(Op::SetExportQuality{s.quality});
    m_store->apply(Op::SetExportResolutionPreset{s.resolutionPreset});
    // The custom size is stored only when that preset is chosen. An unset side becomes 16, so a
    // width of 1920 alone is stored as 1920 by 16.
    if (s.resolutionPreset == TimelineExportResolutionPreset::custom)
        m_store->apply(
            Op::SetCustomExportResolution{s.customWidth.value_or(16), s.customHeight.value_or(16)});
    m_store->apply(Op::SetExportSubtitleOptions{s.burnsInSubtitles, s.writesSubtitleSidecar});
    persistSession();
    // Set before the sheet is hidden below, because hiding it is what calls
    // startPendingExportIfNeeded.
    m_exportState.setPendingExportRequest(EditorExportState::PendingExportRequest{
        choice.settings, choice.outputURL, choice.securityScopedDirectoryURL});
    Q_EMIT projectChanged();
    m_exportState.setShowExportOptionsSheet(false);
}

// True during the short pause between the closed sheet and runExport. isExporting is still false
// then, so callers that ask whether an export is under way test both.
bool EditorWindowController::isExportStarting() const {
    return m_exportStartTimer && m_exportStartTimer->isActive();
}

void EditorWindowController::startPendingExportIfNeeded() {
    if (m_exportState.isExporting() || isExportStarting()) return;
    if (!m_exportState.pendingExportRequest()) return;
    // Copied before the next line clears it. Clearing makes the request count once, so closing the
    // sheet again does not start a second export.
    EditorExportState::PendingExportRequest request = *m_exportState.pendingExportRequest();
    m_exportState.setPendingExportRequest(std::nullopt);
    // The sheet is gone from the screen before the first frame renders.
    if (!m_exportStartTimer) {
        m_exportStartTimer = new QTimer(this);
        m_exportStartTimer->setSingleShot(true);
    }
    // The timer is reused, so the connection of an earlier export is removed; otherwise its old
    // request would run again together with this one.
    m_exportStartTimer->disconnect();
    connect(m_exportStartTimer, &QTimer::timeout, this,
            [this, request = std::move(request)] { runExport(request); });
    m_exportStartTimer->start(m_env.exportStartPauseMilliseconds);
    // Whether an export is starting depends on the timer, which m_exportState does not know, so
    // the change is announced by hand.
    Q_EMIT m_exportState.runChanged();
}

void EditorWindowController::runExport(EditorExportState::PendingExportRequest request) {
    // The project may have been cleared during the pause; the request is then dropped.
    if (!m_store) return;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
    // joined first.
    if (m_exportWorker.joinable()) m_exportWorker.join();
    // The worker exports this copy, so edits made during the export do not reach the movie.
    const TimelineProject project = m_store->project();
    const TimelineExportSettings settings = request.settings;
    trackUsage(QStringLiteral("export_started"),
               {{QStringLiteral("container"),
                 settings.container == TimelineExportContainer::mp4 ? "MP4" : "MOV"},
                {QStringLiteral("codec"),
                 settings.codec == TimelineExportCodec::hevc ? "HEVC" : "H.264"}});
    m_exportState.setExporting(true);
    m_exportState.setCancellingExport(false);
    m_exportState.setExportProgress(0);
    auto token = std::make_shared<ExportCancellationToken>();
    m_exportState.setExportCancellationToken(token);
    // Three holders share the token: the export state for cancelExport, this member for the
    // destructor, and the worker's closure, which keeps it alive while exportMovie uses the raw
    // pointer.
    m_runningToken = token;
    auto throttle = std::make_shared<ExportProgressThrottle>();
    QPointer<EditorWindowController> self(this);
    // Copied out so that the worker calls its own function object and does not reach into m_env.
    EditorExportRunner exportMovie = m_env.exportMovie;
    const fs::path outputURL = request.outputURL;
    m_exportWorker =
        std::thread([self, exportMovie, project, settings, outputURL, token, throttle] {
            std::optional<std::string> failure;
            std::optional<std::string> subtitleFailure;
            bool cancelled = false;
            try {
                exportMovie(project, settings, outputURL, token.get(), [self, throttle](double f) {
                    // Fewer progress values are posted than reported, which keeps the event loop
                    // from filling with them.
                    if (!throttle->shouldPublish(f)) return;
                    backOnGuiThread([self, f] {
                        if (self) self->m_exportState.setExportProgress(f);
                    });
                });
                // Comes after exportMovie has returned, so a failed or cancelled export, which
                // throws, writes no subtitle file. A project without cues writes none either, and
                // that is not a failure.
                if (settings.writesSubtitleSidecar) {
                    const std::vector<TimelineSubtitleSegment> cues =
                        subtitleSidecarSegments(project);
                    // A subtitle file that cannot be written leaves the movie as it is; the
                    // user is told, so nobody looks for the file in vain.
                    if (!cues.empty()) {
                        try {
                            writeFileAtomically(subtitleSidecarURL(outputURL),
                                                SubtitleTextFormat::makeSRT(cues));
                        } catch (const std::exception& error) {
                            Logger("EditorExport")
                                .error("Subtitle sidecar export failed: {}", error.what());
                            subtitleFailure = error.what();
                        }
                    }
                }
            } catch (const TimelineExportError& error) {
                // Cancelling arrives as an exception of its own kind and is kept apart from
                // `failure`, so the user gets no error message for it.
                if (error.kind() == TimelineExportError::Kind::cancelled)
                    cancelled = true;
                else
                    failure = error.what();
            } catch (...) {
                failure = exceptionText(std::current_exception(), "Unknown error.");
            }
            backOnGuiThread([self, failure, cancelled, outputURL, subtitleFailure] {
                if (self) self->finishExport(failure, cancelled, outputURL, subtitleFailure);
            });
        });
}

void EditorWindowController::finishExport(std::optional<std::string> failure, bool cancelled,
                                          fs::path outputURL,
                                          std::optional<std::string> subtitleFailure) {
    // Posting this call is the last thing the worker does, so the join hardly waits.
    if (m_exportWorker.joinable()) m_exportWorker.join();
    m_runningToken.reset();
    if (cancelled) {
        trackUsage(QStringLiteral("export_cancelled"));
    } else if (failure) {
        // The usage event gets the reason with its paths taken out; the message to the user keeps
        // them.
        trackUsage(QStringLiteral("export_failed"),
                   {{QStringLiteral("reason"), QString::fromStdString(withoutPaths(*failure))}});
        setErrorMessage("Export failed: " + *failure);
    } else {
        trackUsage(QStringLiteral("export_completed"));
        std::optional<std::string> subtitleNotice;
        if (subtitleFailure)
            subtitleNotice = exportSubtitleFailureNotice(outputURL, *subtitleFailure);
        // Shown at once, without waiting for the folder to open. If that fails too, the callback
        // below replaces this notice with one that tells both.
        if (subtitleNotice) setExportNotice(subtitleNotice);
        if (m_env.revealInFileViewer) {
            QPointer<EditorWindowController> self(this);
            m_env.revealInFileViewer(outputURL, [self, outputURL,
                                                 subtitleNotice](const std::string& why) {
                Logger("EditorExport")
                    .info("The exported movie {} was not shown in its folder: {}",
                          outputURL.string(), why);
                if (!self) return;
                const std::string folder = outputURL.parent_path().string();
                // With a subtitle failure and a movie in /movies, the notice ends with " The movie
                // is in /movies."; with no subtitle failure it is the plain notice of where the
                // movie was saved.
                self->setExportNotice(
                    subtitleNotice ? *subtitleNotice +
                                         (folder.empty() ? "" : " The movie is in " + folder + ".")
                                   : exportSavedWhereNotice(outputURL));
            });
        }
    }
    // Reset before the signal, so a listener already finds no export running and can begin
    // another.
    m_exportState.resetRun();
    Q_EMIT exportFinished(!cancelled && !failure);
}

// Works in two stages. During the pause it stops the timer and is done at once; in a running
// export it only asks, and the run ends when the worker notices the token and finishExport is
// called.
void EditorWindowController::cancelExport() {
    if (isExportStarting()) {
        // Cancelled before the first frame: nothing started, so nothing is reported.
        m_exportStartTimer->stop();
        m_exportState.resetRun();
        // The timer's stop is not visible to m_exportState, so the change is signalled here as
        // well.
        Q_EMIT m_exportState.runChanged();
        return;
    }
    if (!m_exportState.isExporting()) return;
    // Lets the window show that cancelling is under way. resetRun in finishExport ends that state.
    m_exportState.setCancellingExport(true);
    if (const auto& token = m_exportState.exportCancellationToken()) token->cancel();
}

void EditorWindowController::handleExportButton() {
    // One button serves both ways: it cancels an export that is starting or running, and otherwise
    // opens the options if there is a project.
    if (m_exportState.isExporting() || isExportStarting())
        cancelExport();
    else if (m_store)
        openExportOptions();
}

void EditorWindowController::handleExitCommand() {
    // Only cancels; with no export under way the command does nothing here.
    if (m_exportState.isExporting() || isExportStarting()) cancelExport();
}

}  // namespace vexelo
