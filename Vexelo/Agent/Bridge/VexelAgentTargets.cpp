/*
 * Turns the target text an agent sends into a live editor store, and runs opening, editing,
 * saving, copying, renaming and deleting against it. A target names an open window, a disk session
 * held here, or a package path, and a window's store is preferred over a session's so that a
 * package has one store taking edits. Sessions live in two maps, by id and by package path, which
 * must change together. Slow reads and writes run on workers and answer on the main thread, where
 * a weak lifetime token is checked before the manager is touched. Package operations make their
 * refusals before they remove or move anything.
 */
#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <system_error>

#include "Vexelo/Agent/Bridge/VexelAgentHeldCalls.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSessionWorker.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelRecordingConfigurationPayloads.h"
#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {

namespace fs = std::filesystem;
namespace {

// Blank-only text gives an empty string: the forward search stops at the end and the backward one
// at the beginning, so begin is not before end. The unsigned char parameter matters because
// std::isspace is undefined for negative values, which UTF-8 bytes can be in a signed char.
std::string trimmedTargetText(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// "/a/Demo.VEXELO" gives "vexelo". A file named just ".vexelo" gives an empty string, because
// std::filesystem takes a leading dot as part of the name.
std::string lowercaseExtension(const fs::path& url) {
    std::string extension = url.extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Handed to makeTimelineSnapshot as a function pointer, so it must keep a plain signature and
// capture nothing.
std::string maskedSourceText(std::string_view text) {
    return maskedRedactionPreview(text, TimelineRedactionKind::custom);
}

// A package a take still writes into is its take's alone until it stops: copied, it would open
// as a take that was never stopped; moved, replaced or removed, the take's stop would write into
// a package that is not there.
void refuseWhileRecording(const fs::path& package, RecordingTakeState state) {
    if (state == RecordingTakeState::recording)
        throw VexelAgentError::fileConflict("\"" + package.stem().string() +
                                            "\" is still being recorded: stop its recording "
                                            "first.");
}

// Once the take has stopped, only its movies' rewrite goes on, which follows the package folder
// wherever it is moved: a copy or a removal waits for it (a copy would keep the movie without its
// index, a removal would meet the rewrite's new file), a move need not.
void refuseWhileRecorded(const fs::path& package) {
    // Read once, so that both tests judge the same moment. The finishing state throws a type of
    // its own, which lets a caller tell a short wait from a conflict it has to resolve.
    const RecordingTakeState state = recordingTakeState(package);
    refuseWhileRecording(package, state);
    if (state == RecordingTakeState::finishing) throw VexelPackageTakeFinishing(package);
}

// A copy or move onto its source, into it, or over a folder that holds it would replace, grow or
// remove the very files it reads.
void refuseOverlappingPackages(const fs::path& source, const fs::path& destination) {
    // weakly_canonical resolves links in the part of the path that exists, so a destination that
    // is not there yet can still be compared and a link to the source does not hide the overlap.
    const fs::path from = fs::weakly_canonical(source);
    const fs::path to = fs::weakly_canonical(destination);
    // Compared by path component, not by character: "/p/A.vexelo" against "/p/A.vexelo/B.vexelo"
    // uses up the source first and is refused, while "/p/A" against "/p/AB" differs in its last
    // component and passes. Equal paths use up both and are caught by the first test.
    const auto [fromEnd, toEnd] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    if (fromEnd == from.end())
        throw VexelAgentError::fileConflict(
            "The destination is the source project or lies inside it.");
    if (toEnd == to.end())
        throw VexelAgentError::fileConflict("The destination holds the source project.");
}

// Compares for difference, not for order, so a revision below the saved one counts as unsaved too.
bool hasUnsavedChanges(const TimelineEditorStore& store) {
    return store.project().revision != store.lastSavedRevision();
}

}  // namespace

std::shared_ptr<TimelineTaskExecutor> makeQtAgentTaskExecutor();

// m_heldCalls reads its wait from the member, because the parameter has been moved from by then.
// This needs m_environment to be declared before m_heldCalls.
VexelAgentSessionManager::VexelAgentSessionManager(Environment environment)
    : m_environment(std::move(environment)),
      m_heldCalls(std::make_unique<VexelAgentHeldCalls>(m_environment.openingWindowWait)) {
    // Must come before the makeStore default, which copies the executor into its closure; in the
    // other order the stores would get a null one.
    if (!m_environment.executor) m_environment.executor = makeQtAgentTaskExecutor();
    if (!m_environment.makeStore) {
        // Captures the catalog and executor by value instead of this, so the factory does not
        // depend on the manager's address.
        m_environment.makeStore = [catalog = m_environment.musicCatalog,
                                   executor =
                                       m_environment.executor](const TimelineProject& project) {
            TimelineEditorStoreEnvironment storeEnvironment;
            storeEnvironment.mediaAssets = std::make_shared<FFmpegTimelineMediaAssets>();
            storeEnvironment.taskExecutor = executor;
            storeEnvironment.musicCatalog = catalog;
            storeEnvironment.ownsPackage = true;
            return std::make_unique<TimelineEditorStore>(project, std::move(storeEnvironment));
        };
    }
    // The clock can be replaced through the environment, which makes working copy names and job
    // loading predictable.
    if (!m_environment.now) m_environment.now = &Date::now;
}

// Defined here, where VexelAgentHeldCalls is a complete type, as std::unique_ptr needs to destroy
// it.
VexelAgentSessionManager::~VexelAgentSessionManager() = default;

// Accepts a path inside a package as well as the package itself, and returns the package. The
// result is standardized, and the session maps rely on that: the same package must give the same
// key string each time.
std::filesystem::path VexelAgentSessionManager::checkPackagePath(const std::string& path) const {
    const fs::path url = standardizedFileURL(fs::path(path));
    const fs::path package = standardizedFileURL(recordingPackageURL(url));
    const std::string extension = lowercaseExtension(package);
    if (extension != "vexelo" && extension != "kelvar")
        throw VexelAgentError::invalidTarget("Expected a " + packageExtensionsDisplayList() +
                                             " package path.");
    // With an error code the lookup does not throw, so a path that cannot be examined is reported
    // as a project that does not exist.
    std::error_code error;
    if (!fs::exists(package, error))
        throw VexelAgentError::projectNotFound("Project package does not exist at '" +
                                               package.string() + "'.");
    return package;
}

// Stricter than checkPackagePath on the extension: "kelvar" is accepted for reading but not as a
// destination. Existence is not checked, because whether an existing destination is an error
// depends on the caller's overwrite flag.
std::filesystem::path VexelAgentSessionManager::checkDestinationPackagePath(
    const std::string& path) const {
    const fs::path url = standardizedFileURL(fs::path(path));
    if (lowercaseExtension(url) != "vexelo")
        throw VexelAgentError::invalidTarget("Expected a .vexelo destination path.");
    return url;
}

// Resolves the three forms of target. Window and session ids must already be known, while a
// package path that is not open yet is opened as a disk session, so even a read through a path can
// create one. The store pointer is borrowed and must not be kept past the closing of its window or
// session.
VexelResolvedTarget VexelAgentSessionManager::resolveTarget(const std::string& target) {
    const std::string trimmed = trimmedTargetText(target);
    if (trimmed.empty()) throw VexelAgentError::invalidTarget("Target is required.");
    if (startsWith(trimmed, "window:")) {
        if (m_environment.windows)
            if (TimelineEditorStore* store = m_environment.windows->storeForTarget(trimmed))
                return {trimmed, "window", store};
        throw VexelAgentError::invalidTarget("Open Vexelo window target '" + trimmed +
                                             "' was not found.");
    }
    if (startsWith(trimmed, "session:")) {
        // A session that gave way to a window keeps its id usable: the id maps to the package
        // path, and the recursive call takes the path branch, which finds the window or, if that
        // has closed, opens the package again.
        if (const auto handed = m_handedOverSessions.find(trimmed);
            handed != m_handedOverSessions.end())
            return resolveTarget(handed->second.string());
        const auto found = m_sessionsByID.find(trimmed);
        if (found == m_sessionsByID.end())
            throw VexelAgentError::invalidTarget("Vexelo disk session target '" + trimmed +
                                                 "' was not found.");
        // Once a window shows the session's package, its store is the package's one store: a
        // second one would lose its edits to the window's saves (a working copy opens in a
        // window right after the session that copied it).
        const fs::path package = standardizedFileURL(found->second.store->project().packageURL);
        if (m_environment.windows)
            if (const auto window = m_environment.windows->windowTarget(package))
                if (TimelineEditorStore* store = m_environment.windows->storeForTarget(*window)) {
                    // Noted before the session goes, so the id still resolves. dropSession erases
                    // the entry that found points to, so nothing after it may use found.
                    m_handedOverSessions[trimmed] = package;
                    dropSession(package);
                    return {*window, "window", store};
                }
        return {found->second.targetID, "session", found->second.store.get()};
    }
    const fs::path package = checkPackagePath(trimmed);
    // The window is asked before the session map, the same order openedProject uses, so both agree
    // on which store is the live one.
    if (m_environment.windows) {
        if (const auto window = m_environment.windows->windowTarget(package))
            if (TimelineEditorStore* store = m_environment.windows->storeForTarget(*window))
                return {*window, "window", store};
    }
    // Needed twice because openProject returns a summary, not a store: once to find a session
    // already open, and again to fetch the one just opened.
    const auto lookUp = [&]() -> std::optional<VexelResolvedTarget> {
        const auto id = m_sessionIDsByPackagePath.find(package.string());
        if (id == m_sessionIDsByPackagePath.end()) return std::nullopt;
        const auto session = m_sessionsByID.find(id->second);
        if (session == m_sessionsByID.end()) return std::nullopt;
        return VexelResolvedTarget{session->second.targetID, "session",
                                   session->second.store.get()};
    };
    if (auto found = lookUp()) return *found;
    openProject(package.string());
    if (auto found = lookUp()) return *found;
    throw VexelAgentError::projectNotFound("Could not open project at '" + package.string() + "'.");
}

// A window or session target gives the package of its live store; a bare path is checked but not
// opened, so asking for its package creates no session.
std::filesystem::path VexelAgentSessionManager::packageURL(const std::string& source) {
    const std::string trimmed = trimmedTargetText(source);
    if (startsWith(trimmed, "window:") || startsWith(trimmed, "session:"))
        return standardizedFileURL(resolveTarget(trimmed).store->project().packageURL);
    return checkPackagePath(trimmed);
}

std::optional<std::string> VexelAgentSessionManager::sessionTargetForPackage(
    const std::filesystem::path& package) const {
    // Standardized here because callers may pass any spelling of the path, while the keys are the
    // standardized strings that checkPackagePath returns.
    const auto found = m_sessionIDsByPackagePath.find(standardizedFileURL(package).string());
    if (found == m_sessionIDsByPackagePath.end()) return std::nullopt;
    return found->second;
}

PostRecordingJob VexelAgentSessionManager::loadPostRecordingJob(
    const std::filesystem::path& packageURL, const Uuid& jobID) const {
    // A package whose job has another id is treated like one with no job, so a stale id cannot be
    // answered with a different job.
    std::optional<PostRecordingJob> job = PostRecordingJob::load(packageURL, m_environment.now());
    if (!job || job->id != jobID)
        throw VexelAgentError::invalidRequest("Post-recording job '" + jobID.uuidString() +
                                              "' was not found.");
    return *job;
}

// Collects the distinct stores that show one package: the given one first, then the windows', then
// the disk session's. A null first is skipped, and a store reached by two routes is listed once,
// so a caller looping over the result does not treat it twice.
std::vector<TimelineEditorStore*> VexelAgentSessionManager::storesForPackage(
    const std::filesystem::path& packageURL, TimelineEditorStore* first) {
    std::vector<TimelineEditorStore*> stores;
    const auto add = [&](TimelineEditorStore* store) {
        if (store && std::find(stores.begin(), stores.end(), store) == stores.end())
            stores.push_back(store);
    };
    add(first);
    const fs::path package = standardizedFileURL(packageURL);
    if (m_environment.windows)
        for (TimelineEditorStore* store : m_environment.windows->storesForPackagePath(package))
            add(store);
    if (const auto id = sessionTargetForPackage(package))
        if (const auto session = m_sessionsByID.find(*id); session != m_sessionsByID.end())
            add(session->second.store.get());
    return stores;
}

namespace {

// Takes the project instead of a store, so that renameProject can describe a window's project from
// a copy it kept. The redaction warning is added after the warnings the caller passes in.
VexelProjectSummary summaryOf(const TimelineProject& project, const std::string& targetID,
                              const std::string& targetKind, bool unsavedChanges,
                              std::vector<std::string> warnings = {}) {
    if (auto warning = redactionOffWarning(project)) warnings.push_back(std::move(*warning));
    return VexelProjectSummary::from(project, targetID, targetKind, unsavedChanges,
                                     std::move(warnings));
}

}  // namespace

VexelProjectSummary VexelAgentSessionManager::summary(const VexelResolvedTarget& target,
                                                      std::vector<std::string> warnings) const {
    return summaryOf(target.store->project(), target.targetID, target.targetKind,
                     hasUnsavedChanges(*target.store), std::move(warnings));
}

VexelTimelineSnapshot VexelAgentSessionManager::timelineSnapshot(
    const VexelResolvedTarget& target) const {
    const TimelineEditorStore& store = *target.store;
    std::vector<std::string> warnings;
    if (auto warning = redactionOffWarning(store.project()))
        warnings.push_back(std::move(*warning));
    // Source text goes through maskedSourceText, so the snapshot is given a masking function along
    // with the project instead of leaving that to whoever reads it.
    return makeTimelineSnapshot(store.project(), target.targetID, target.targetKind,
                                hasUnsavedChanges(store), !store.undoStack().empty(),
                                !store.redoStack().empty(), warnings, &maskedSourceText);
}

// Call it after the change: revision, unsaved state and both stacks are read from the store at
// this moment.
VexelMutationResult VexelAgentSessionManager::mutationResult(
    const VexelResolvedTarget& target) const {
    VexelMutationResult result;
    result.summary = summary(target);
    result.canUndo = !target.store->undoStack().empty();
    result.canRedo = !target.store->redoStack().empty();
    return result;
}

// Makes a label fit for a file name. "  Client Cut #2! " becomes "client-cut-2": the space and the
// "#" between "Cut" and "2" give one hyphen, and the "!" at the end gives none. A label with
// nothing to keep, such as "!!!", gives no value, and so does a blank one.
std::optional<std::string> VexelAgentSessionManager::sanitizedLabel(
    const std::optional<std::string>& label) {
    if (!label) return std::nullopt;
    // Letters and digits of every script stay, lower-cased; everything else separates words.
    const QString text = QString::fromStdString(*label).trimmed();
    if (text.isEmpty()) return std::nullopt;
    QString slug;
    bool pendingHyphen = false;
    // Walks whole code points, since a letter outside the basic plane takes two QChars and would
    // be judged by its halves.
    for (const uint scalar : text.toUcs4()) {
        const bool kept = QChar::isLetterOrNumber(scalar) || scalar == '_';
        if (!kept) {
            pendingHyphen = true;
            continue;
        }
        // The hyphen is written only when a kept character follows, and not at the start, so the
        // slug neither begins nor ends with one.
        if (pendingHyphen && !slug.isEmpty()) slug += QLatin1Char('-');
        pendingHyphen = false;
        slug += QString::fromUcs4(reinterpret_cast<const char32_t*>(&scalar), 1);
    }
    slug = slug.toLower();
    if (slug.isEmpty()) return std::nullopt;
    return slug.toStdString();
}

// Local time to the second, so two calls within the same second give the same text. The result has
// 15 characters (8 for the day, a hyphen, 6 for the time), well within the buffer for four-digit
// years.
std::string VexelAgentSessionManager::timestampString(Date date) {
    const std::time_t seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// ---- Opening and reads

std::optional<VexelProjectSummary> VexelAgentSessionManager::openedProject(
    const fs::path& package) {
    // Only looks, and opens nothing: no value means that neither a window nor a session has the
    // package. The window comes first and carries a warning, so the agent learns that its edits
    // will reach a project someone may be looking at.
    if (m_environment.windows) {
        if (const auto window = m_environment.windows->windowTarget(package))
            if (TimelineEditorStore* store = m_environment.windows->storeForTarget(*window))
                return summary({*window, "window", store},
                               {"Project is already open; using the live window target."});
    }
    if (const auto id = sessionTargetForPackage(package))
        if (const auto session = m_sessionsByID.find(*id); session != m_sessionsByID.end())
            return summary({session->second.targetID, "session", session->second.store.get()});
    return std::nullopt;
}

namespace {

// What one read of a package yields, kept together so it can be built on a worker and consumed on
// the store thread.
struct ResolvedPackage {
    TimelineSessionFileVersion version;
    TimelineProject project;
    std::vector<SidecarResolverNotice> notices;
};

// Uses nothing of the manager, only its arguments, which is what allows the asynchronous
// openProject to run it in the background.
ResolvedPackage resolvedPackage(const fs::path& package,
                                const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    ResolvedPackage resolved;
    // Taken before the read: a save landing in between then shows as a change, never as ours.
    resolved.version = timelineSessionFileVersion(package);
    resolved.project = SidecarResolver::resolve(package, musicCatalog, resolved.notices);
    return resolved;
}

}  // namespace

// Registers a new session without looking for an existing one, so callers must have asked
// openedProject first, on the same thread and with nothing in between. A second session for the
// same package would take over the path entry and leave the first reachable only by its id.
VexelProjectSummary VexelAgentSessionManager::openDiskSession(
    const fs::path& package, TimelineProject project,
    const std::vector<SidecarResolverNotice>& notices, const TimelineSessionFileVersion& version) {
    TimelineSessionFileVersion expected = version;
    // A recording that was never stopped opens with what is left; the agent learns what is not.
    std::vector<std::string> warnings;
    static const Logger resolverLog("SidecarResolver");
    for (const SidecarResolverNotice& notice : notices) {
        resolverLog.notice("{}", notice.message);
        // The project was not built from that saved file, so its version must not be passed to the
        // writer as the one this session read.
        if (notice.kind == SidecarResolverNotice::Kind::unreadableSavedSession) expected = {};
        // All notices are logged, but only an unfinished recording is passed on to the agent as a
        // warning.
        if (notice.kind == SidecarResolverNotice::Kind::unfinishedRecording)
            warnings.push_back(notice.message);
    }
    std::unique_ptr<TimelineEditorStore> store = m_environment.makeStore(project);
    const std::string targetID = "session:" + Uuid::random().uuidString();
    // Taken before the move below empties the pointer; the summary still needs the store
    // afterwards.
    TimelineEditorStore* raw = store.get();
    auto writer = std::make_shared<TimelineSessionWorker>();
    // Set before the session can be found, so the first save already knows which file version it
    // may replace.
    writer->setSessionFileVersion(expected);
    m_sessionsByID[targetID] = DiskSession{
        targetID, std::shared_ptr<TimelineEditorStore>(std::move(store)), std::move(writer)};
    // Both maps are filled together and dropSession clears both; an entry in only one would make a
    // path lead nowhere or hide a session from it.
    m_sessionIDsByPackagePath[package.string()] = targetID;
    return summary({targetID, "session", raw}, std::move(warnings));
}

// Reads the package on the calling thread and blocks until it is done. Opening twice is harmless:
// a package already open gives the summary of its window or session.
VexelProjectSummary VexelAgentSessionManager::openProject(const std::string& path) {
    const fs::path package = checkPackagePath(path);
    if (std::optional<VexelProjectSummary> open = openedProject(package)) return *open;
    ResolvedPackage resolved = resolvedPackage(package, m_environment.musicCatalog.get());
    return openDiskSession(package, std::move(resolved.project), resolved.notices,
                           resolved.version);
}

// A bad path throws straight to the caller, before any work starts; failures of the read itself
// arrive through the completion. A package already open is answered at once, before this call
// returns.
void VexelAgentSessionManager::openProject(const std::string& path,
                                           VexelAgentCompletion<VexelProjectSummary> completion) {
    const fs::path package = checkPackagePath(path);
    if (std::optional<VexelProjectSummary> open = openedProject(package))
        return completion(std::move(open), nullptr);
    // A long recording's sidecar takes seconds to read: on a worker, never on the main thread.
    std::weak_ptr<bool> alive = m_lifetime;
    // Copied out of the environment with the catalog, so the worker does not have to touch the
    // manager, which may be gone by the time it runs.
    std::shared_ptr<TimelineTaskExecutor> executor = m_environment.executor;
    auto catalog = m_environment.musicCatalog;
    executor->runInBackground(
        [this, alive, executor, catalog, package, completion = std::move(completion)]() mutable {
            // Shared between the two closures, so the project is not copied on its way to the
            // store thread. The inner closure is not mutable, yet it can still move the project
            // out through the pointer.
            auto resolved = std::make_shared<std::optional<ResolvedPackage>>();
            std::exception_ptr error;
            try {
                *resolved = resolvedPackage(package, catalog.get());
            } catch (...) {
                // Carried to the store thread as a pointer, so the completion hears of a failed
                // read on the same thread as of a successful one.
                error = std::current_exception();
            }
            executor->runOnStoreThread(
                [this, alive, package, resolved, error, completion = std::move(completion)] {
                    // Comes before any use of this, which may dangle once the manager has been
                    // destroyed. In that case the completion is not called.
                    if (alive.expired()) return;
                    if (error) return completion(std::nullopt, error);
                    try {
                        // Opened meanwhile, by a window or another call: that one is the target.
                        if (std::optional<VexelProjectSummary> open = openedProject(package))
                            return completion(std::move(open), nullptr);
                        completion(openDiskSession(package, std::move((*resolved)->project),
                                                   (*resolved)->notices, (*resolved)->version),
                                   nullptr);
                    } catch (...) {
                        completion(std::nullopt, std::current_exception());
                    }
                });
        });
}

// A path that is missing or not a package throws here, before the menu bar is asked to open it.
VexelRecordingCapabilityResult VexelAgentSessionManager::presentProject(const std::string& path) {
    const fs::path package = checkPackagePath(path);
    if (m_environment.menuBar) m_environment.menuBar->openProject(package);
    return {true, "Processed recording opened in the Vexelo editor."};
}

// Opens the package as a session first, then asks for a window, and answers with the window if it
// appears in time. The agent therefore has a working target even when no window comes.
void VexelAgentSessionManager::openAndPresentProject(
    const std::string& path, VexelAgentCompletion<VexelProjectSummary> completion) {
    openProject(path, [this, path, completion = std::move(completion)](
                          std::optional<VexelProjectSummary> opened, std::exception_ptr error) {
        if (error) return completion(std::nullopt, error);
        fs::path package;
        try {
            presentProject(path);
            package = checkPackagePath(path);
        } catch (...) {
            return completion(std::nullopt, std::current_exception());
        }
        // A package no recording window took (none is open) gets its window later, if at all.
        const bool taken =
            m_environment.menuBar &&
            std::none_of(m_environment.menuBar->pendingProjectURLs().begin(),
                         m_environment.menuBar->pendingProjectURLs().end(),
                         [&](const fs::path& pending) { return pending == package; });
        // Three cases have nothing to wait for: the target already is a window, the package is
        // still pending in the menu bar, or there is no registry in which a window could be seen.
        if (opened->targetKind == "window" || !taken || !m_environment.windows)
            return completion(std::move(opened), nullptr);
        // The deadline is fixed once here and handed from poll to poll, so repeated polling does
        // not extend it.
        awaitPresentedWindow(package, std::move(*opened),
                             std::chrono::steady_clock::now() + m_environment.presentedWindowWait,
                             completion);
    });
}

// Polls for the window about every 50 ms without blocking the event loop. With a wait of 200 ms it
// looks at roughly 0, 50, 100, 150 and 200 ms, and then answers with the session. Running out of
// time is not an error, since the session is a valid target.
void VexelAgentSessionManager::awaitPresentedWindow(
    std::filesystem::path package, VexelProjectSummary opened,
    std::chrono::steady_clock::time_point deadline,
    VexelAgentCompletion<VexelProjectSummary> completion) {
    std::optional<VexelResolvedTarget> window;
    try {
        if (const auto id = m_environment.windows->shownWindowTarget(package))
            if (TimelineEditorStore* store = m_environment.windows->storeForTarget(*id))
                window = VexelResolvedTarget{*id, "window", store};
    } catch (...) {
        return completion(std::nullopt, std::current_exception());
    }
    if (window) {
        // May be missing: resolveTarget hands a session over itself if its id is used between two
        // polls. The window is then simply the answer.
        const auto session = m_sessionsByID.find(opened.targetID);
        // Edited meanwhile through its target: the session keeps what the window lacks.
        if (session != m_sessionsByID.end() && hasUnsavedChanges(*session->second.store))
            return completion(std::move(opened), nullptr);
        if (session != m_sessionsByID.end()) {
            // Same hand-over as in resolveTarget: the agent may already hold the session id, which
            // must go on leading to this package.
            m_handedOverSessions[opened.targetID] = package;
            dropSession(package);
        }
        return completion(summary(*window), nullptr);
    }
    // Tested after the lookup, so a window that appears by the last poll is still taken.
    if (std::chrono::steady_clock::now() >= deadline) return completion(std::move(opened), nullptr);
    // The window reads the package on a worker and registers through the event loop.
    QTimer::singleShot(
        50, [this, alive = std::weak_ptr<bool>(m_lifetime), package = std::move(package),
             opened = std::move(opened), deadline, completion = std::move(completion)]() mutable {
            // The timer can fire after the manager is gone, so the token is checked before this is
            // used.
            if (alive.expired()) return;
            awaitPresentedWindow(std::move(package), std::move(opened), deadline,
                                 std::move(completion));
        });
}

// For a path that is not open yet this also opens a disk session, through resolveTarget.
VexelProjectSummary VexelAgentSessionManager::projectSummary(const std::string& target) {
    return summary(resolveTarget(target));
}

void VexelAgentSessionManager::recordingWindow(
    const std::string& target, VexelAgentCompletion<VexelAgentRecordingWindow> completion) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    const TimelineProject& project = resolved.store->project();
    // Path and duration are copied from the store now, on its own thread; the store may close
    // while the sidecar is being read and is not used again.
    VexelAgentRecordingWindow window{project.packageURL.string(), {}, project.sourceDuration};
    const fs::path sidecarURL = RecordingTelemetrySidecar::resolveURL(project.packageURL);
    std::weak_ptr<bool> alive = m_lifetime;
    std::shared_ptr<TimelineTaskExecutor> executor = m_environment.executor;
    // Leaves this out of the capture: only the token and the executor are needed to bring the
    // answer back.
    executor->runInBackground([alive, executor, sidecarURL, window = std::move(window),
                               completion = std::move(completion)]() mutable {
        std::exception_ptr error;
        try {
            // Fills in the one field left empty above; if the sidecar cannot be read, the whole
            // request fails instead of answering without it.
            window.createdAt = RecordingTelemetrySidecar::read(sidecarURL).createdAt;
        } catch (...) {
            error = std::current_exception();
        }
        executor->runOnStoreThread([alive, window = std::move(window), error,
                                    completion = std::move(completion)]() mutable {
            if (alive.expired()) return;
            if (error) return completion(std::nullopt, error);
            completion(std::move(window), nullptr);
        });
    });
}

// ---- Edits

VexelEditPlanPreview VexelAgentSessionManager::applyEditPlan(const std::string& target,
                                                             const VexelEditPlan& plan,
                                                             bool dryRun) {
    // Compiles and applies in one go on the calling thread, outside the queue that runEditPlan
    // uses.
    const VexelResolvedTarget resolved = resolveTarget(target);
    // The qualified name picks the free function; unqualified, the member of the same name would
    // hide it.
    return vexelo::applyEditPlan(plan, *resolved.store, resolved.targetID, resolved.targetKind,
                                 dryRun);
}

// How often a plan is compiled afresh because its target was edited meanwhile.
constexpr int editPlanRestarts = 2;

// One queued plan and its progress between steps. It is shared so that a step can hold on to it
// after taking it off the queue.
struct VexelAgentSessionManager::EditPlanJob {
    std::string target;
    VexelEditPlan plan;
    bool dryRun = true;
    VexelAgentCompletion<VexelEditPlanPreview> completion;
    // May be null, in which case the plan cannot be given up by its client.
    std::shared_ptr<const VexelAgentCaller> caller;
    // Null before the job's first turn and again after a restart; stepEditPlan takes that as the
    // sign to resolve the target and begin compiling.
    std::unique_ptr<EditPlanRun> run;
    // Borrowed, and valid only while storeLifetime has not expired, so check that before using it.
    TimelineEditorStore* store = nullptr;
    std::weak_ptr<TimelineEditorStore*> storeLifetime;
    // Kept on the job and not in the run, because the run is thrown away on each restart.
    int restarts = 0;
};

// Queues a plan; plans run one after another in the order they came, even for different targets.
// The completion also receives errors such as an unknown target, since the target is not resolved
// before the job's turn.
void VexelAgentSessionManager::runEditPlan(const std::string& target, VexelEditPlan plan,
                                           bool dryRun,
                                           VexelAgentCompletion<VexelEditPlanPreview> completion,
                                           std::shared_ptr<const VexelAgentCaller> caller) {
    auto job = std::make_shared<EditPlanJob>();
    job->target = target;
    job->plan = std::move(plan);
    job->dryRun = dryRun;
    job->completion = std::move(completion);
    job->caller = std::move(caller);
    m_editPlans.push_back(std::move(job));
    // A length of one means that no job was under way, so nothing else would start this one.
    // Otherwise the job ahead schedules the next step when it leaves the queue.
    if (m_editPlans.size() == 1) stepEditPlan();
}

// Does one slice of work for the job at the head of the queue, then returns to the event loop so
// that the interface stays responsive. The queue must not be empty, and only one step may be
// scheduled at a time.
void VexelAgentSessionManager::stepEditPlan() {
    // A copy of the pointer, not a reference: the job is still used after pop_front has removed it
    // from the queue.
    const std::shared_ptr<EditPlanJob> job = m_editPlans.front();
    // Posts the next step instead of calling it, so input and repaints get their turn between
    // slices and the stack does not grow.
    const auto next = [alive = std::weak_ptr<bool>(m_lifetime), this] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, this] {
                if (!alive.expired()) stepEditPlan();
            },
            Qt::QueuedConnection);
    };
    // Its client gave it up, waiting its turn or while it compiled: nothing of it is applied.
    if (job->caller && job->caller->hasGone()) {
        // The completion is not called here, as nobody is left to hear it; the plans behind this
        // one still need their step.
        m_editPlans.pop_front();
        if (!m_editPlans.empty()) next();
        return;
    }
    std::optional<VexelEditPlanPreview> answer;
    std::exception_ptr error;
    try {
        // Must come before targetChanged, which is given the store itself: with an expired token
        // the pointer leads to a destroyed object.
        if (job->run && job->storeLifetime.expired())
            throw VexelAgentError::invalidTarget(
                "The target closed while the plan was being compiled; nothing was applied.");
        // Compiled against a project that is no longer the target's: compiled again.
        if (job->run && job->run->targetChanged(*job->store)) {
            // With a limit of 2, the first and second change each start a new compilation and the
            // third fails the plan, so a plan is compiled at most three times.
            if (++job->restarts > editPlanRestarts)
                throw VexelAgentError::invalidRequest(
                    "The project kept changing while the plan was being compiled; nothing was "
                    "applied. Send the plan again.");
            // Clearing the run leads straight into the block below, which resolves the target
            // again and starts over within the same step.
            job->run.reset();
        }
        // Resolved on the job's turn and not when it was queued, so a plan sees what the plans
        // ahead of it have applied.
        if (!job->run) {
            const VexelResolvedTarget resolved = resolveTarget(job->target);
            job->store = resolved.store;
            job->storeLifetime = resolved.store->lifetime();
            job->run = std::make_unique<EditPlanRun>(job->plan, *resolved.store, resolved.targetID,
                                                     resolved.targetKind);
        }
        // When the last slice completes, the plan is applied in the same step. The check for a
        // changed target was made earlier in this step, with no return to the event loop in
        // between, so no queued edit can slip in.
        if (job->run->compileFor(m_environment.editPlanSlice))
            answer = job->dryRun ? job->run->preview() : job->run->apply(*job->store);
    } catch (...) {
        error = std::current_exception();
    }
    // Neither a result nor an error means that compilation needs more slices; the job stays at the
    // head of the queue.
    if (!answer && !error) return next();
    // The queue is put in order before the completion runs, because the completion may call
    // runEditPlan. If the queue is empty by then, the new plan sees a length of one and starts at
    // once; if not, the step posted here will get to it.
    m_editPlans.pop_front();
    if (!m_editPlans.empty()) next();
    job->completion(std::move(answer), error);
}

VexelMutationResult VexelAgentSessionManager::undo(const std::string& target) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    // An empty history is reported as an error, so the agent does not mistake a call that changed
    // nothing for an undo.
    if (resolved.store->undoStack().empty())
        throw VexelAgentError::invalidRequest("Target has no undo history.");
    resolved.store->undo();
    return mutationResult(resolved);
}

VexelMutationResult VexelAgentSessionManager::redo(const std::string& target) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    if (resolved.store->redoStack().empty())
        throw VexelAgentError::invalidRequest("Target has no redo history.");
    resolved.store->redo();
    return mutationResult(resolved);
}

// Finds the session by the address of its store. Null means that the store belongs to no disk
// session, for example because it is a window's.
TimelineSessionWorker* VexelAgentSessionManager::sessionWriter(
    const TimelineEditorStore& store) const {
    for (const auto& [id, session] : m_sessionsByID)
        if (session.store.get() == &store) return session.writer.get();
    return nullptr;
}

// Writes on the calling thread and throws on failure, trying the store's own writer first: the
// window, then the session, then a direct write for a store that has neither. It does not mark the
// store as saved; that is left to the caller.
void VexelAgentSessionManager::saveProjectFile(const TimelineEditorStore& store) const {
    // A window writes its saves on a worker: one written here beside it could be overtaken by an
    // older copy the worker was still writing.
    if (m_environment.windows && m_environment.windows->writeSessionThroughWindow(store)) return;
    // A session's save waits for the one its worker is writing, and replaces only the file it
    // read or wrote: another editor's save since stays, and the session's project goes beside it.
    if (TimelineSessionWorker* writer = sessionWriter(store)) {
        if (auto error = writer->saveNow(store.project(), m_environment.musicCatalog.get()))
            throw std::runtime_error(*error);
        return;
    }
    saveTimelineSession(store.project(), m_environment.musicCatalog.get());
}

// Saves without blocking where a window or session has a worker, and answers through the
// completion. Errors from resolving the target are thrown to the caller instead.
void VexelAgentSessionManager::saveProject(const std::string& target,
                                           VexelAgentCompletion<VexelProjectSummary> completion) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    TimelineEditorStore& store = *resolved.store;
    // The worker of the window or session writes the project, so the main thread never waits on
    // the disk; edits made while it writes stay unsaved.
    const int revision = store.project().revision;
    // Prepared in advance as the answer for a target that closes before its save ends, when the
    // store can no longer be asked.
    VexelProjectSummary written = summary(resolved);
    written.hasUnsavedChanges = false;
    // Shared, because the callback below is copied for the window route and may be used again for
    // the session route; each copy must lead to the same completion.
    auto answer =
        std::make_shared<VexelAgentCompletion<VexelProjectSummary>>(std::move(completion));
    auto saved = [this, alive = std::weak_ptr<bool>(m_lifetime), lifetime = store.lifetime(),
                  revision, resolved, written, answer](const std::optional<std::string>& error) {
        if (error)
            return (*answer)(std::nullopt, std::make_exception_ptr(std::runtime_error(*error)));
        // The window or session closed meanwhile: its project is in the file as it was asked for.
        if (alive.expired() || lifetime.expired()) return (*answer)(written, nullptr);
        // If the save was asked for at revision 7 and an edit made it 8 meanwhile, the store is
        // not marked, and the summary goes on reporting unsaved changes.
        if (resolved.store->project().revision == revision) resolved.store->markSaved();
        (*answer)(summary(resolved), nullptr);
    };
    // The callback is passed by copy here, because a refusal means that it is still needed for the
    // session's writer.
    if (m_environment.windows && m_environment.windows->saveSessionThroughWindow(store, saved))
        return;
    if (TimelineSessionWorker* writer = sessionWriter(store)) {
        writer->save(store.project(), m_environment.musicCatalog,
                     [saved = std::move(saved)](const std::optional<std::string>& error) mutable {
                         // Handed on whole, so that what it holds ends on the main thread.
                         QMetaObject::invokeMethod(
                             QCoreApplication::instance(),
                             [saved = std::move(saved), error] { saved(error); },
                             Qt::QueuedConnection);
                     });
        return;
    }
    // Reached only by a store with neither window nor session writer. The write is finished when
    // this returns, so the store can be marked at once.
    saveProjectFile(store);
    store.markSaved();
    (*answer)(summary(resolved), nullptr);
}

// ---- Packages

std::filesystem::path VexelAgentSessionManager::createWorkingCopy(
    const std::filesystem::path& source, const std::optional<std::string>& directory,
    const std::optional<std::string>& label) const {
    // Only works out the path of the copy and creates nothing. The copy goes beside its source
    // unless another directory is named; a blank directory counts as none.
    fs::path folder = source.parent_path();
    if (directory && !trimmedTargetText(*directory).empty())
        folder = standardizedFileURL(fs::path(*directory));
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw VexelAgentError::invalidTarget(
            "Working copy destination directory does not exist at '" + folder.string() + "'.");
    // "Demo.vexelo" with the label "Client Cut" becomes "Demo.agent-client-cut-" plus the
    // timestamp and ".vexelo"; without a usable label the timestamp follows "agent-" directly. A
    // source with the other package extension gets ".vexelo" too.
    std::string name = source.stem().string() + ".agent-";
    if (const auto slug = sanitizedLabel(label)) name += *slug + "-";
    name += timestampString(m_environment.now()) + ".vexelo";
    return folder / name;
}

// Copies a package and opens the copy. The refusals come before an existing destination is
// removed, so a refused call leaves both packages as they were.
VexelProjectSummary VexelAgentSessionManager::copyPackage(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination,
                                                          bool overwrite) {
    std::error_code error;
    if (!fs::exists(source, error))
        throw VexelAgentError::projectNotFound("Project package does not exist at '" +
                                               source.string() + "'.");
    refuseOverlappingPackages(source, destination);
    refuseWhileRecorded(source);
    refuseWhileRecorded(destination);
    // Only the destination is asked about: the source is just read, while the destination may be
    // removed under a window that is still reading it.
    if (m_environment.windows) m_environment.windows->refuseWhileOpening(destination);
    std::vector<std::string> told;
    // symlink_status looks at the entry itself, so a link whose target is missing still counts as
    // taken and needs the overwrite flag.
    if (fs::symlink_status(destination, error).type() != fs::file_type::not_found) {
        if (!overwrite)
            throw VexelAgentError::fileConflict(
                "Destination project already exists. Pass overwrite: true to replace it.");
        told = removeReplacedPackage(destination);
    }
    const fs::path parent = destination.parent_path();
    if (!fs::is_directory(parent, error))
        throw VexelAgentError::invalidTarget("Destination directory does not exist at '" +
                                             parent.string() + "'.");
    // Links inside the package are copied as links, not replaced by the files they point to.
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    VexelProjectSummary copied = openProject(destination.string());
    // Tells the agent if a window was closed to make room, since edits in that window were not
    // saved.
    copied.warnings.insert(copied.warnings.end(), told.begin(), told.end());
    return copied;
}

VexelDuplicateProjectResult VexelAgentSessionManager::duplicateProject(
    const std::string& sourcePath, const std::string& destinationPath, bool overwrite) {
    const fs::path source = checkPackagePath(sourcePath);
    const fs::path destination = checkDestinationPackagePath(destinationPath);
    VexelDuplicateProjectResult result;
    // Both paths are checked first, so a wrong extension on the destination is reported before
    // anything is touched.
    result.summary = copyPackage(source, destination, overwrite);
    result.sourcePath = source.string();
    result.destinationPath = destination.string();
    return result;
}

// Forgets a session without saving it; without one it does nothing. It leaves no trace of the id,
// so a caller that wants the id to go on working must note it in m_handedOverSessions.
void VexelAgentSessionManager::dropSession(const std::filesystem::path& package) {
    const auto found = m_sessionIDsByPackagePath.find(standardizedFileURL(package).string());
    if (found == m_sessionIDsByPackagePath.end()) return;
    // The session is erased first because its id is read from the path entry, which the next line
    // removes.
    m_sessionsByID.erase(found->second);
    m_sessionIDsByPackagePath.erase(found);
}

std::vector<std::string> VexelAgentSessionManager::removeReplacedPackage(
    const std::filesystem::path& package) {
    // Left open, the package's window and session would write their project into what takes its
    // place: each goes first, unsaved, and its save under way with it.
    std::vector<std::string> told;
    std::error_code error;
    // Only a real folder can have its own window or session here. For a link, the type is that of
    // the link, so the project it points to keeps its session, and remove_all below takes away
    // just the link.
    if (fs::symlink_status(package, error).type() == fs::file_type::directory) {
        const fs::path standardized = standardizedFileURL(package);
        dropSession(standardized);
        // Ids handed over to this path are forgotten as well; otherwise a session id from the
        // replaced project would resolve to the unrelated one that takes its place.
        std::erase_if(m_handedOverSessions,
                      [&](const auto& handed) { return handed.second == standardized; });
        // The callback is optional; the agent is told only if it reports that a window was closed.
        if (closeWindowsOfPackage && closeWindowsOfPackage(package))
            told.push_back("The project window that showed '" + standardized.string() +
                           "' was closed without saving, because the project it showed was "
                           "replaced.");
    }
    fs::remove_all(package);
    return told;
}

VexelProjectLifecycleResult VexelAgentSessionManager::renameProject(
    const std::string& source, const std::string& destinationPath, bool overwrite) {
    // The source may be a window, a session or a path, while the destination has to be a path.
    const fs::path from = packageURL(source);
    const fs::path to = checkDestinationPackagePath(destinationPath);
    // Moved or replaced under a window's read, the package would open as neither.
    if (m_environment.windows) {
        m_environment.windows->refuseWhileOpening(from);
        m_environment.windows->refuseWhileOpening(to);
    }
    refuseOverlappingPackages(from, to);
    // The two sides are judged differently: the source may be moved while its take is finishing,
    // but the destination would be removed and so has to wait.
    refuseWhileRecording(from, recordingTakeState(from));
    refuseWhileRecorded(to);
    std::error_code error;
    // Remembered for later: the conflict is reported now, but the removal waits until the window's
    // edits have been saved.
    const bool destinationTaken = fs::symlink_status(to, error).type() != fs::file_type::not_found;
    if (destinationTaken && !overwrite)
        throw VexelAgentError::fileConflict(
            "Destination project already exists. Pass overwrite: true to replace it.");
    // The open window's edits reach the package before it moves; a window that cannot save them
    // keeps the package where it is, and nothing has changed yet.
    std::optional<std::string> window;
    if (saveWindowOfPackage) {
        try {
            window = saveWindowOfPackage(from);
        } catch (const std::exception& failure) {
            throw VexelAgentError::invalidRequest(
                "The project's window could not save its edits; the project was not renamed: " +
                std::string(failure.what()));
        }
    }
    // The window's project as it was just saved, which the window reads again at the new path.
    std::optional<TimelineProject> shown;
    // Copied before the package moves, because the window replaces its project when it reads the
    // package again, and the summary below must not depend on how far that has come.
    if (window && m_environment.windows)
        if (TimelineEditorStore* store = m_environment.windows->storeForTarget(*window))
            shown = store->project();
    std::vector<std::string> told;
    if (destinationTaken) told = removeReplacedPackage(to);
    fs::rename(from, to);
    // The session is registered under the path that no longer exists; openProject below creates
    // another one for the new path if no window has it.
    dropSession(from);
    VexelProjectLifecycleResult result;
    result.path = to.string();
    // From here on the call has done what it asked: what follows only finds the answer, and
    // never runs the call again.
    std::optional<std::string> followed;
    if (window && followPackageWindow) followed = followPackageWindow(from, to);
    // Holds only if the same window followed the package. Its saved project is then described from
    // the copy, with the path corrected and no unsaved changes, instead of from a store that may
    // still be loading.
    if (followed && followed == window && shown) {
        shown->packageURL = to;
        result.summary = summaryOf(*shown, *window, "window", false, std::move(told));
        return result;
    }
    // Only a window that is just opening is tolerated, and the result then has a path but no
    // summary; other errors go to the caller.
    try {
        result.summary = openProject(to.string());
        result.summary->warnings.insert(result.summary->warnings.end(), told.begin(), told.end());
    } catch (const VexelProjectWindowOpening&) {
        // A window opened the moved package meanwhile: the agent finds it in the listing.
    }
    return result;
}

// Deletes without saving: edits in a session or window of the package go with it. The source may
// be a target or a path, and the package must exist if a path is given.
VexelProjectLifecycleResult VexelAgentSessionManager::deleteProject(const std::string& source) {
    const std::string trimmed = trimmedTargetText(source);
    const fs::path package = packageURL(trimmed);
    // Only a whole package goes: a path inside one names the package, it does not delete it.
    if (!startsWith(trimmed, "window:") && !startsWith(trimmed, "session:") &&
        standardizedFileURL(fs::path(trimmed)) != package)
        throw VexelAgentError::invalidTarget("Only a whole project package can be deleted; '" +
                                             trimmed + "' lies inside the package '" +
                                             package.string() + "'.");
    // A window or session target has not been through checkPackagePath, so the kind of package is
    // tested here before a whole folder is removed.
    if (!isRecordingPackageURL(package))
        throw VexelAgentError::invalidTarget("Expected a " + packageExtensionsDisplayList() +
                                             " package path.");
    if (m_environment.windows) m_environment.windows->refuseWhileOpening(package);
    refuseWhileRecorded(package);
    // Session and windows go before the files, and after the last refusal: left open they could
    // write into the folder being removed, and closed earlier they would be lost to a call that
    // was then refused.
    dropSession(package);
    if (closeWindowsOfPackage) closeWindowsOfPackage(package);
    fs::remove_all(package);
    VexelProjectLifecycleResult result;
    result.path = package.string();
    return result;
}

}  // namespace vexelo
