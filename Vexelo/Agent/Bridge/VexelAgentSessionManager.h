#pragma once

// The agent's handlers over project packages: targets ("window:" and "session:" ids, or a
// package path), the window-less disk sessions the agent opens itself, reads, edit plans, undo
// and save, package copies, the post-recording job, the analyses and imports, renders, and the
// recording control that goes through MenuBarState. Main thread only.

#include <QObject>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Agent/Bridge/VexelAgentWatches.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"
#include "Vexelo/Protocol/Agent/VexelEditPlanPreview.h"
#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"
#include "Vexelo/Protocol/Agent/VexelProjectOperationResults.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"
#include "Vexelo/Protocol/Agent/VexelTimelineSnapshot.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

namespace vexelo {

class MenuBarState;
class TimelineEditorStore;
class VexelAgentCaller;
class VexelAgentHeldCalls;
class VexelProjectWindowRegistry;
struct VexelDemoScript;
struct VexelRecordingCapabilityResult;
struct VexelRecordingCompletionResult;
struct VexelAgentRecordingWindow;
struct VexelDemoScriptResult;
struct TimelineBackgroundMusicCatalogIndex;
struct TimelineAnalysisEngines;
class TimelineTaskExecutor;
struct SidecarResolverNotice;
struct TimelineSessionFileVersion;
class TimelineSessionWorker;

struct VexelResolvedTarget {
    std::string targetID;
    std::string targetKind;
    TimelineEditorStore* store = nullptr;
};

template <class T>
using VexelAgentCompletion = std::function<void(std::optional<T>, std::exception_ptr)>;

class VexelAgentSessionManager {
public:
    struct Environment {
        VexelProjectWindowRegistry* windows = nullptr;
        MenuBarState* menuBar = nullptr;
        std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog;
        // Where staged snapshots and exports go: a private folder of this run.
        std::function<std::filesystem::path()> temporaryFolder;
        std::function<Date()> now = &Date::now;
        // Makes the store of a disk session; the default reads media with FFmpeg.
        std::function<std::unique_ptr<TimelineEditorStore>(const TimelineProject&)> makeStore;
        // The speech, text-recognition and smart-edit engines of the analyses, made on first
        // use; absent: the analyses fail as without their engine.
        std::function<TimelineAnalysisEngines()> analysisEngines;
        // Where the analyses and waveform extraction run; the default uses a thread of its own
        // per task and comes back through the Qt event loop.
        std::shared_ptr<TimelineTaskExecutor> executor;
        // How long a plan compiles before the event loop's other work gets a turn.
        std::chrono::steady_clock::duration editPlanSlice = std::chrono::milliseconds(15);
        // How long an agent's open waits for the editor window it asked for.
        std::chrono::milliseconds presentedWindowWait{10000};
        // How long a call that meets a window still reading its package waits for it, from when
        // the call came: within the time VexelMCP gives the quickest tool that names a project.
        std::chrono::milliseconds openingWindowWait{30000};
    };

    static VexelAgentSessionManager& shared();
    explicit VexelAgentSessionManager(Environment environment);
    // The music catalogue the targets' choices are checked against.
    const TimelineBackgroundMusicCatalogIndex* musicCatalog() const {
        return m_environment.musicCatalog.get();
    }
    ~VexelAgentSessionManager();
    VexelAgentSessionManager(const VexelAgentSessionManager&) = delete;
    VexelAgentSessionManager& operator=(const VexelAgentSessionManager&) = delete;

    // Targets and packages.
    VexelResolvedTarget resolveTarget(const std::string& target);
    std::filesystem::path checkPackagePath(const std::string& path) const;
    std::filesystem::path packageURL(const std::string& source);
    std::filesystem::path checkDestinationPackagePath(const std::string& path) const;
    PostRecordingJob loadPostRecordingJob(const std::filesystem::path& packageURL,
                                          const Uuid& jobID) const;
    std::vector<TimelineEditorStore*> storesForPackage(const std::filesystem::path& packageURL,
                                                       TimelineEditorStore* first);
    VexelTimelineSnapshot timelineSnapshot(const VexelResolvedTarget& target) const;
    VexelMutationResult mutationResult(const VexelResolvedTarget& target) const;
    VexelProjectSummary summary(const VexelResolvedTarget& target,
                                std::vector<std::string> warnings = {}) const;
    static std::optional<std::string> sanitizedLabel(const std::optional<std::string>& label);
    static std::string timestampString(Date date);

    // Opening and reads.
    VexelProjectSummary openProject(const std::string& path);
    // The same, for the bridge: a package that must be read is read on a worker, and
    // `completion` gets the summary (or the error) on the main thread.
    void openProject(const std::string& path, VexelAgentCompletion<VexelProjectSummary> completion);
    VexelRecordingCapabilityResult presentProject(const std::string& path);
    // "vexelo_open_project": opens the package, shows it in an editor window and answers the
    // window's target once the window has its store (the disk session opened meanwhile is
    // handed over to it), or the session's when no window comes up within the wait.
    void openAndPresentProject(const std::string& path,
                               VexelAgentCompletion<VexelProjectSummary> completion);
    VexelProjectSummary projectSummary(const std::string& target);
    // The recording's sidecar is read on a worker (a long take's takes seconds); `completion`
    // gets the window on the main thread.
    void recordingWindow(const std::string& target,
                         VexelAgentCompletion<VexelAgentRecordingWindow> completion);

    // Edits.
    VexelEditPlanPreview applyEditPlan(const std::string& target, const VexelEditPlan& plan,
                                       bool dryRun);
    // The same for the bridge: a long plan compiles in slices with the event loop's other work
    // between them, and is applied in one step at the end. Plans run one at a time; one whose
    // target is edited meanwhile is compiled again. `completion` runs once, at once for a plan
    // that compiles within one slice; never for one whose `caller` has gone before it is applied,
    // which is dropped.
    void runEditPlan(const std::string& target, VexelEditPlan plan, bool dryRun,
                     VexelAgentCompletion<VexelEditPlanPreview> completion,
                     std::shared_ptr<const VexelAgentCaller> caller = {});
    VexelMutationResult undo(const std::string& target);
    VexelMutationResult redo(const std::string& target);
    // Answers once the project is written, on the worker of the window or disk session that
    // holds it.
    void saveProject(const std::string& target,
                     VexelAgentCompletion<VexelProjectSummary> completion);

    // Packages.
    std::filesystem::path createWorkingCopy(const std::filesystem::path& source,
                                            const std::optional<std::string>& directory,
                                            const std::optional<std::string>& label) const;
    VexelProjectSummary copyPackage(const std::filesystem::path& source,
                                    const std::filesystem::path& destination, bool overwrite);
    VexelDuplicateProjectResult duplicateProject(const std::string& sourcePath,
                                                 const std::string& destinationPath,
                                                 bool overwrite);
    VexelProjectLifecycleResult renameProject(const std::string& source,
                                              const std::string& destinationPath, bool overwrite);
    VexelProjectLifecycleResult deleteProject(const std::string& source);
    // The windows of the application for a package: delete closes its window without saving (the
    // package goes), as a copy or rename does the window of a package it replaces
    // (`closeWindowsOfPackage`: whether a window was closed). Rename first saves the window's
    // edits (`saveWindowOfPackage`: the window's target, none without a window; throws with why
    // it could not save, and the rename is refused), and after the move the window follows the
    // package to its new path (`followPackageWindow`: the window's target, which it keeps; none
    // when it has gone).
    std::function<bool(const std::filesystem::path& package)> closeWindowsOfPackage;
    std::function<std::optional<std::string>(const std::filesystem::path& package)>
        saveWindowOfPackage;
    std::function<std::optional<std::string>(const std::filesystem::path& from,
                                             const std::filesystem::path& to)>
        followPackageWindow;

    // Post-recording.
    PostRecordingJob beginPostRecording(const std::string& path);
    PostRecordingJob updatePostRecording(const std::string& path, const Uuid& jobID,
                                         PostRecordingStage stage, const std::string& message);
    PostRecordingJob failPostRecording(const std::string& path, const Uuid& jobID,
                                       const std::string& message);
    PostRecordingJob processPostRecording(const std::string& path, const Uuid& jobID,
                                          const AgentSessionEnvelope& envelope);
    PostRecordingJob processRecordedBeats(const std::string& path, const Uuid& jobID);
    // The package's stored session merged with `incoming`, written back; the merged events.
    std::vector<AgentSessionEvent> mergeAgentSession(const std::filesystem::path& package,
                                                     const AgentSessionEnvelope& incoming);

    // Passes and imports.
    VexelAnalysisResult runAgentPacing(const std::string& target);
    VexelAnalysisResult applyAgentPacing(const std::string& target);
    VexelAnalysisResult importAgentSession(const std::string& target,
                                           const AgentSessionEnvelope& envelope);
    VexelImportAssetResult importAsset(const std::string& target, const std::string& path,
                                       bool placeOnCanvas);
    VexelDemoScriptResult saveDemoScript(const std::string& target, const VexelDemoScript& script);

    // Analyses that wait for background work; completions on the main thread. With `watchID`
    // the transcription's or the scan's progress can be read and the work cancelled by that id
    // while it runs.
    void transcribe(const std::string& target, bool useCache,
                    VexelAgentCompletion<VexelAnalysisResult> completion,
                    const std::optional<std::string>& watchID = std::nullopt);
    void runRedactionOCR(const std::string& target,
                         VexelAgentCompletion<VexelAnalysisResult> completion,
                         const std::optional<std::string>& watchID = std::nullopt);
    struct AnalysisProgress {
        double fraction = 0;
        // The scan's own words for its step ("Scanning frame 3 of 37…"); empty when it has none.
        std::string status;
    };
    // How far the watched analysis has come; nothing when none runs under the id.
    std::optional<AnalysisProgress> analysisProgress(const std::string& watchID) const;
    // Stops the watched analysis at its next report: it installs nothing and its caller gets
    // an error. An id not yet running is cancelled as it starts. True when one ran under it.
    bool cancelAnalysis(const std::string& watchID);
    void runSmartTrim(const std::string& target, std::optional<double> windowSize,
                      VexelAgentCompletion<VexelAnalysisResult> completion);
    VexelAnalysisResult runFillerAnalysis(const std::string& target);

    // Renders, on a thread of their own; completions on the main thread.
    void frameSnapshot(const std::string& target, double time, const std::string& outputPath,
                       bool overwrite, bool stageForExternalCopy,
                       VexelAgentCompletion<VexelFrameSnapshotResult> completion);
    // `settings` holds the keys the agent gives; the others keep the project's. With `watchID`
    // the export's progress can be read and the export cancelled by that id while it runs.
    void exportProject(const std::string& target, const std::optional<VexelJSONValue>& settings,
                       const std::string& outputPath, bool overwrite, bool stageForExternalCopy,
                       VexelAgentCompletion<VexelExportResult> completion,
                       const std::optional<std::string>& watchID = std::nullopt);
    // The fraction done of the watched export, nothing when none runs under the id.
    std::optional<double> exportProgress(const std::string& watchID) const;
    // Cancels the watched export (its partial movie is removed); an id not yet running is
    // cancelled as it starts. True when an export was running under it.
    bool cancelExport(const std::string& watchID);

    // Recording control.
    void ensureRecordingWindow(std::function<void(std::exception_ptr)> completion);
    void requestStartRecording(VexelAgentCompletion<VexelRecordingCapabilityResult> completion);
    VexelRecordingCapabilityResult requestPauseRecording();
    VexelRecordingCapabilityResult requestResumeRecording();
    void requestStopRecording(VexelAgentCompletion<VexelRecordingCompletionResult> completion);

    // Disk sessions, for tests and the window hand-over.
    std::optional<std::string> sessionTargetForPackage(const std::filesystem::path& package) const;

    // The bridge's calls held while a window reads their package.
    VexelAgentHeldCalls& heldCalls() { return *m_heldCalls; }

private:
    struct DiskSession {
        std::string targetID;
        // Shared with the analyses that run on it, so a package deleted meanwhile does not
        // take the store from under them.
        std::shared_ptr<TimelineEditorStore> store;
        // Writes the session's saves in turn, over the package file only while it is the one
        // read or last written here.
        std::shared_ptr<TimelineSessionWorker> writer;
    };
    // Answers the open once the package's window has its store, or the session when none has
    // after `deadline`.
    void awaitPresentedWindow(std::filesystem::path package, VexelProjectSummary opened,
                              std::chrono::steady_clock::time_point deadline,
                              VexelAgentCompletion<VexelProjectSummary> completion);
    // The engines, made once.
    const TimelineAnalysisEngines& engines();
    std::shared_ptr<TimelineEditorStore> keepAlive(const VexelResolvedTarget& target) const;
    std::shared_ptr<TimelineAnalysisEngines> m_engines;
    void saveAndAnnounce(const PostRecordingJob& job, const std::filesystem::path& package);
    void dropSession(const std::filesystem::path& package);
    // Removes a package that a copy or move replaces, its window and disk session first; what
    // the answer tells of them.
    std::vector<std::string> removeReplacedPackage(const std::filesystem::path& package);
    void saveProjectFile(const TimelineEditorStore& store) const;
    // The writer of the disk session holding `store`; none for a window's.
    TimelineSessionWorker* sessionWriter(const TimelineEditorStore& store) const;
    struct EditPlanJob;
    // Works on the first queued plan for one slice.
    void stepEditPlan();

    std::deque<std::shared_ptr<EditPlanJob>> m_editPlans;

    Environment m_environment;
    std::unique_ptr<VexelAgentHeldCalls> m_heldCalls;
    std::map<std::string, DiskSession> m_sessionsByID;
    std::map<std::string, std::string> m_sessionIDsByPackagePath;
    // Sessions whose package a window showed since: their targets go on to name the package.
    std::map<std::string, std::filesystem::path> m_handedOverSessions;
    // Alive while the manager is: asynchronous work checks it before coming back.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
    // The summary of the window or disk session that already shows `package`, if any.
    std::optional<VexelProjectSummary> openedProject(const std::filesystem::path& package);
    VexelProjectSummary openDiskSession(const std::filesystem::path& package,
                                        TimelineProject project,
                                        const std::vector<SidecarResolverNotice>& notices,
                                        const TimelineSessionFileVersion& version);
    struct ExportWatch;
    VexelAgentWatches<ExportWatch> m_exportWatches;
    struct AnalysisWatch;
    // A watch for `watchID` (none without one), registered until `finishAnalysis`.
    std::shared_ptr<AnalysisWatch> watchAnalysis(const std::optional<std::string>& watchID);
    void finishAnalysis(const std::optional<std::string>& watchID);
    VexelAgentWatches<AnalysisWatch> m_analysisWatches;
};

}  // namespace vexelo
