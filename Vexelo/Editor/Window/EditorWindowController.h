#pragma once

// The state owner of one "Project" window: the route of its package, the open project and its
// store, saving (on request, every 30 s, before closing, renaming, moving to the Trash and
// routing away), the agents' registry entry, record-more hand-off, post-recording refresh,
// media import, the output ratio, renaming, the Trash and the export from its options to its
// result. Main thread only; disk, decoding and encoding run on workers and come back queued.
// Widgets bind to it (Views/); tests drive it headless.

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Agent/Requests/PostRecordingJobUpdate.h"
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Editor/Window/EditorExportState.h"
#include "Vexelo/Editor/Window/EditorWindowRoute.h"
#include "Vexelo/Export/Pipeline/ExportFramePacing.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/PerformanceMode.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

class QTimer;

namespace vexelo {

class TimelineSessionWorker;
class ExportCancellationToken;
class PerformancePolicyStore;
class TimelineAutosaveScheduler;
class TimelineEditorStore;
class TimelineMediaAssets;
class TimelineTaskExecutor;
class VexelProjectWindowRegistry;
struct TimelineBackgroundMusicCatalogIndex;
using EditorExportRunner = std::function<void(
    const TimelineProject&, const TimelineExportSettings&, const std::filesystem::path&,
    const ExportCancellationToken*, const ExportProgress&)>;

// What a window works with besides its package; the program installs the real ones, tests
// their own. Empty functions do nothing.
struct EditorWindowEnvironment {
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog;
    // FFmpeg's when none is given.
    std::shared_ptr<TimelineMediaAssets> mediaAssets;
    // A worker thread handing back to the GUI thread's event loop when none is given.
    std::shared_ptr<TimelineTaskExecutor> taskExecutor;
    // The transcription, secret scan and smart-edit engines the editor's analyses run on.
    TimelineAnalysisEngines analysisEngines;
    // The GUI thread's timers when none is given.
    std::shared_ptr<TimelineAutosaveScheduler> autosaveScheduler;
    std::filesystem::path annotationPresetLibraryFolder;
    // Caps the export defaults; none leaves the project's settings as they are.
    PerformancePolicyStore* performancePolicy = nullptr;
    RecordingCoordinator* recordingCoordinator = nullptr;  // the shared one when none
    VexelProjectWindowRegistry* registry = nullptr;        // the shared one when none
    std::function<void(const QString& event, const QVariantMap& properties)> trackUsageEvent;
    std::function<void()> showRecordingWindow;
    // Shows an item in the file manager; `failed` gets why, later, when nothing could show it.
    std::function<void(const std::filesystem::path&,
                       std::function<void(const std::string& why)> failed)>
        revealInFileViewer;
    // Throws with the reason when the item cannot be moved.
    std::function<void(const std::filesystem::path&)> moveToTrash;
    std::function<std::filesystem::path()> defaultExportDirectory;
    // The exporter's answer when none is given.
    std::function<bool(TimelineExportContainer, TimelineExportCodec)> isCodecSupported;
    // The exporter when none is given.
    EditorExportRunner exportMovie;
    int exportStartPauseMilliseconds = 200;
    double autosaveInterval = 30;
    std::function<Date()> now;
    // Tests: runs on the post-recording refresh's worker before each read of the package, with
    // the path it reads, as a slow disk holds the read.
    std::function<void(const std::filesystem::path&)> beforeRefreshRead;
};

// What opening a package reads from disk: the project resolved from it (none, with the reason,
// when it cannot be read) and its post-recording job; and the preview's readers, which open on a
// thread of their own while the package is read and the window is made.
struct EditorPackageRead {
    std::optional<TimelineProject> project;
    std::string failure;
    std::optional<PostRecordingJob> postRecordingJob;
    std::optional<TimelineFrameReadersAhead> previewReaders;
    // What the window tells once the project is open: saved edits set aside, a recording that
    // opens as no movie.
    std::vector<std::string> notices;
    // The recording was never stopped and opened from what reached the disk.
    bool recoveredRecording = false;
    // A take still records into the package: nothing of it was read or changed.
    bool stillRecording = false;
    // The saved edits' file as it was before it was read: the window's saves replace only it.
    TimelineSessionFileVersion sessionFileVersion;
};

// Reads and resolves `package`; safe on any thread, so the open path can read off the GUI thread.
// The recording starts opening as soon as its path is known, and the frame at the playhead is
// decoded once the project is: the preview's first frame then waits for neither.
EditorPackageRead readEditorPackage(const std::filesystem::path& package,
                                    const TimelineBackgroundMusicCatalogIndex* musicCatalog,
                                    Date now);

// What the window says about a project that opened, but not whole or not as it was saved. It is
// no error: the project is open.
struct EditorOpenNotice {
    std::string title;
    std::string text;
    bool operator==(const EditorOpenNotice&) const = default;
};

// Another editor saved the package's session file after this window read or wrote it, and this
// window's saves no longer replace it until the user chooses: its version is kept at `keptAs`.
struct EditorSessionConflict {
    std::filesystem::path keptAs;
    bool operator==(const EditorSessionConflict&) const = default;
};

class EditorWindowController : public QObject {
    Q_OBJECT

public:
    EditorWindowController(std::optional<EditorWindowRoute> route,
                           EditorWindowEnvironment environment, QObject* parent = nullptr);
    // Stops the export and the autosave, finishes queued saves; call closeProject first.
    ~EditorWindowController() override;

    // --- State
    const std::optional<EditorWindowRoute>& route() const { return m_route; }
    // A new route closes the open project (saving it) and opens the new one.
    void setRoute(std::optional<EditorWindowRoute> route);
    const std::optional<TimelineProject>& timelineProject() const { return m_project; }
    TimelineEditorStore* timelineEditorStore() const { return m_store.get(); }
    // The analyses of the open store; none while no project is open.
    TimelineAnalysisPasses* analysisPasses() const { return m_analysisPasses.get(); }
    bool hasProject() const { return m_store && m_project; }
    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<std::string> message);
    // Said after an export that completed but whose movie the file manager did not show (where
    // it was saved), or whose subtitle file could not be written; no error, as the movie is.
    const std::optional<std::string>& exportNotice() const { return m_exportNotice; }
    void setExportNotice(std::optional<std::string> notice);
    const std::optional<EditorOpenNotice>& openNotice() const { return m_openNotice; }
    void setOpenNotice(std::optional<EditorOpenNotice> notice);
    // Set once when a save of this window's project, whoever asked for it, first finds another
    // editor's save; it stays until the user answers with one of the two calls below.
    const std::optional<EditorSessionConflict>& sessionConflict() const {
        return m_sessionConflict;
    }
    // This window's version replaces the other editor's save it was asked about, once; a later
    // save of another editor is asked about again.
    void keepOwnSessionVersion();
    // The project is read again as it is on disk (off the GUI thread), and this window's unsaved
    // edits are dropped, the copy of them kept beside the file too.
    void reloadSessionFromDisk();
    // Why this window's project could not be saved, from the first save that failed until one
    // succeeds, whoever asked for them (the window, its autosave, an agent, the quit). Only the
    // first failure of each reason is told (as the error message); the rest are not again.
    const std::optional<std::string>& saveFailure() const { return m_saveFailure; }
    EditorExportState& exportState() { return m_exportState; }
    const EditorExportState& exportState() const { return m_exportState; }
    const std::optional<PostRecordingJob>& postRecordingJob() const { return m_postRecordingJob; }
    const std::string& agentWindowTargetID() const { return m_agentWindowTargetID; }
    std::string projectDisplayName() const;
    std::optional<std::filesystem::path> packageURL() const;
    TimelineSessionWorker& sessionWriter() { return *m_writer; }
    // The performance mode in force, for the export sheet's note.
    PerformanceMode resolvedPerformanceMode() const;
    // The readers opened for the open project's first preview frame, once: the preview that
    // asks first takes them.
    std::optional<TimelineFrameReadersAhead> takePreviewReaders();

    // --- Life
    // Reads the route's package here and opens it.
    void loadProject();
    // Opens the package of the route from what was read of it (on a worker, say).
    void loadProject(EditorPackageRead read);
    // Hands a copy of the project to the writer; the result comes back on the event loop.
    void persistSession();
    // Closing steps: saves unsaved edits first (waiting for the outcome), drops a record-more
    // target of this package, stops the autosave and leaves the registry. Returns the save's
    // failure, if any; the project is then still registered and open, so the caller can ask.
    std::optional<std::string> closeProject();
    // The closing steps without saving: the user chose to close without the edits, or the
    // package goes. The save that waits is dropped, and nothing of this window is written
    // after it.
    void discardAndCloseProject();
    // Before the package moves under the window (an agent renames it): writes unsaved edits now,
    // after what the writer still has queued. Returns the failure, if any.
    std::optional<std::string> saveBeforeMove();
    // The package has moved to `route` with the edits saved before: the window drops the project,
    // which names the old place, and follows; the moved package opens with loadProject(read).
    void followMovedPackage(EditorWindowRoute route);
    void registerProjectWindow();
    void setAgentWindow(QObject* window);

    // --- Project actions
    void startNewRecording();
    void recordSegmentIntoProject();
    void revealProjectInFinder();
    void moveProjectToTrash();
    // Renames the package to the typed name; saves first, refuses names that are no file names
    // or that another item of the folder has.
    void renameProject(const std::string& typedName);

    // --- Recorded segments, media and the post-recording job
    void handleCompletedSegment(const std::optional<RecordingCompletedSegment>& segment);
    void applyPostRecordingJobUpdate(const PostRecordingJobUpdate& update);
    void refreshAfterPostProcessing();
    // Copies and reads the files on a worker, then adds them; an importer error has its text.
    void handleMediaImport(const std::vector<std::filesystem::path>& files,
                           const std::optional<std::string>& importerError = std::nullopt);

    // --- Output ratio
    void applyOutputAspectPreset(TimelineOutputAspectPreset preset);
    void applyShortsTemplate();
    // The sheet's texts from the project (16 and 9 when it has none).
    std::pair<std::string, std::string> customRatioDrafts() const;
    // True when applied; otherwise the error message is set.
    bool applyCustomRatio(const std::string& widthText, const std::string& heightText);

    // --- Export
    void openExportOptions();
    // Checks the drafts; asks before replacing an existing file (replaceConfirmationNeeded)
    // unless `replaceConfirmed`. On success stores the choice in the project, saves and closes
    // the sheet, which starts the run.
    void confirmExport(bool replaceConfirmed = false);
    void startPendingExportIfNeeded();
    void cancelExport();
    // The export control: cancels a running or starting export, else opens the options.
    void handleExportButton();
    // Escape: cancels a running or starting export.
    void handleExitCommand();
    // Between the sheet's closing and the run's start.
    bool isExportStarting() const;
    bool isExporting() const { return m_exportState.isExporting(); }

Q_SIGNALS:
    // Before the store is dropped or replaced: views over it let go of it here.
    void storeWillChange();
    void projectChanged();
    void routeChanged(std::optional<vexelo::EditorWindowRoute> previous);
    void errorMessageChanged();
    void exportNoticeChanged();
    void openNoticeChanged();
    void sessionConflictChanged();
    void saveFailureChanged();
    void postRecordingJobChanged();
    void replaceConfirmationNeeded(QString outputPath);
    void exportFinished(bool completed);
    void customRatioApplied();
    // A save the writer finished, with its failure if any.
    void sessionSaved(bool succeeded);
    // The performance mode in force changed (the export sheet's note follows it).
    void performanceModeChanged();

private:
    void clearProject();
    void closingSteps();
    void startAutosave();
    void setSessionConflict(std::optional<EditorSessionConflict> conflict);
    void setSaveFailure(std::optional<std::string> failure);
    // A save of the writer ended, with its failure if any.
    void noteSaveOutcome(const std::optional<std::string>& error, bool changedOnDisk);
    void trackUsage(const QString& event, const QVariantMap& properties = {});
    void runExport(EditorExportState::PendingExportRequest request);
    void finishExport(std::optional<std::string> failure, bool cancelled,
                      std::filesystem::path outputURL, std::optional<std::string> subtitleFailure);
    void addRecordedSegment(const RecordingCompletedSegment& segment);
    // Waits for queued saves and writes the open project now when it has unsaved edits.
    std::optional<std::string> saveBeforeLeaving();

    EditorWindowEnvironment m_env;
    std::optional<EditorWindowRoute> m_route;
    std::optional<TimelineProject> m_project;
    std::unique_ptr<TimelineEditorStore> m_store;
    // Destroyed before the store it works on.
    std::unique_ptr<TimelineAnalysisPasses> m_analysisPasses;
    std::optional<std::string> m_errorMessage;
    std::optional<std::string> m_exportNotice;
    std::optional<EditorOpenNotice> m_openNotice;
    std::optional<EditorSessionConflict> m_sessionConflict;
    std::optional<std::string> m_saveFailure;
    // Closed without saving: nothing more is saved.
    bool m_closedWithoutSaving = false;
    EditorExportState m_exportState;
    std::optional<PostRecordingJob> m_postRecordingJob;
    std::optional<TimelineFrameReadersAhead> m_previewReaders;
    std::string m_agentWindowTargetID;
    QPointer<QObject> m_agentWindow;
    std::unique_ptr<TimelineSessionWorker> m_writer;
    QTimer* m_exportStartTimer = nullptr;
    std::thread m_exportWorker;
    // Set while the worker of an export runs.
    std::shared_ptr<ExportCancellationToken> m_runningToken;
    std::vector<QMetaObject::Connection> m_connections;
    Subscription m_policySubscription;
};

}  // namespace vexelo
