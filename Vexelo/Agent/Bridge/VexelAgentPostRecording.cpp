/*
 * Turns the events an agent marked during a recording into timeline edits and pacing suggestions,
 * and tracks that work as a job stored in the recording's package. A job is first created as
 * pending, and the update, fail and process calls then load it again by its ID, change it, and
 * save and announce it. Processing merges the incoming events into the package's session file,
 * installs the merged list in the stores found for that package, generates edits and suggestions,
 * and saves the project. The later methods resolve a target to its store and work on it directly,
 * without a job: they run or apply pacing, import a session or an asset, and save a demo script.
 */
#include <fmt/format.h>

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <system_error>

#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/PostRecordingJobUpdate.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Automation/Passes/TimelineAgentPlanners.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelDemoScript.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentBeatFitting.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSessionEdits.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSuggestions.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace fs = std::filesystem;
namespace {

// One constant set of planners, built on the first call and shared by the passes below.
const TimelineAgentPlanners& agentPlanners() {
    static const TimelineAgentPlanners planners;
    return planners;
}

// The figures rise in the order the stages are run. A failed job also reads 1.0, because the
// figure tells how near the end is, not whether the work succeeded. The final return is reached
// only by a value outside the enumeration.
double progressOfStage(PostRecordingStage stage) {
    switch (stage) {
        case PostRecordingStage::preparing:
            return 0.05;
        case PostRecordingStage::selectingTranscript:
            return 0.2;
        case PostRecordingStage::importingSession:
            return 0.5;
        case PostRecordingStage::generatingSuggestions:
            return 0.75;
        case PostRecordingStage::savingProject:
            return 0.9;
        case PostRecordingStage::completed:
        case PostRecordingStage::failed:
            return 1.0;
    }
    return 0;
}

// Changes the job in memory only; the caller passes it to saveAndAnnounce afterwards. The end time
// and error are cleared so that a job run again after a failure does not still look ended.
// Warnings and counts keep their values.
void setRunning(PostRecordingJob& job, PostRecordingStage stage, std::string message, Date now) {
    job.status = PostRecordingJobStatus::running;
    job.stage = stage;
    job.progress = progressOfStage(stage);
    job.message = std::move(message);
    job.updatedAt = now;
    job.completedAt.reset();
    job.errorMessage.reset();
}

// The merge is keyed by source id: events without one, or distinct events of one list that share
// one, get a key of their own so that none of them replaces another.
void giveDistinctSourceKeys(std::vector<AgentSessionEvent>& events) {
    std::map<std::string, int> seen;
    for (AgentSessionEvent& event : events) {
        if (event.sourceUUID.empty()) {
            // An event that has an ID gets the same key whenever it comes in, so importing it
            // again finds the stored one. A random ID is drawn only when there is none to build
            // on.
            if (event.id.isNil()) event.id = Uuid::random();
            event.sourceUUID = "event:" + event.id.uuidString();
        }
        // The first use of a key stays as it is and later ones are numbered: "a", "a", "a" become
        // "a", "a#1", "a#2". The same list in the same order gets the same keys again, which lets
        // a repeated import match what was stored.
        const int occurrence = seen[event.sourceUUID]++;
        if (occurrence > 0) event.sourceUUID += "#" + std::to_string(occurrence);
    }
}

// Goes by the file name's extension alone and does not look at the content, so a wrongly named
// file passes here. importAsset finds that out when it loads the copy.
bool isAudioFile(const fs::path& file) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QString::fromStdString(file.string()),
                                                    QMimeDatabase::MatchExtension);
    return type.isValid() && type.name().startsWith(QStringLiteral("audio/"));
}

// Strips white space at both ends, Unicode spaces included. It serves to detect blank text; the
// script itself is saved with its spacing untouched.
std::string blankTrimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

// The job ends as completed, with what it took in and says.
void completeJob(PostRecordingJob& job, Date now, std::int64_t importedEvents,
                 std::int64_t suggestions, std::string message) {
    job.status = PostRecordingJobStatus::completed;
    job.stage = PostRecordingStage::completed;
    job.progress = 1.0;
    job.updatedAt = now;
    job.completedAt = now;
    // Error and warnings of an earlier attempt are dropped, so that a completed job carries
    // nothing from a failed one.
    job.errorMessage.reset();
    job.warnings.clear();
    job.importedEventCount = importedEvents;
    job.pacingSuggestionCount = suggestions;
    job.message = std::move(message);
}

// The session as its texts name it: Claude Code's transcripts by that name, anything else (the
// beats an agent marked while recording, whichever client it was) by no client's name.
std::string sessionNoun(const AgentSessionEnvelope& envelope) {
    return envelope.tool == "claude-code" ? "Claude Code session" : "agent session";
}

// Raises the first character only, for a noun that opens a sentence: "agent session" becomes
// "Agent session". Empty text comes back unchanged, as it has no front character to read.
std::string capitalized(std::string text) {
    if (!text.empty()) text.front() = static_cast<char>(std::toupper(text.front()));
    return text;
}

}  // namespace

void VexelAgentSessionManager::saveAndAnnounce(const PostRecordingJob& job,
                                               const std::filesystem::path& package) {
    // Saving comes before announcing, so a listener that reads the package on the announcement
    // finds the state it was told about. Without a menu bar the job is still saved, just not
    // announced.
    PostRecordingJob::save(job, package);
    if (m_environment.menuBar)
        m_environment.menuBar->bus().postPostRecordingJobChanged(
            PostRecordingJobUpdate{package, job});
}

// Records a pending job and starts no work. The caller keeps the returned job's ID, which the
// update, fail and process calls need to find it again.
PostRecordingJob VexelAgentSessionManager::beginPostRecording(const std::string& path) {
    const fs::path package = checkPackagePath(path);
    PostRecordingJob job;
    job.id = Uuid::random();
    job.status = PostRecordingJobStatus::pending;
    job.stage = PostRecordingStage::preparing;
    job.progress = 0.05;
    job.message = "Preparing agent session processing\u2026";
    job.createdAt = m_environment.now();
    // Copied rather than read from the clock again, so a new job's two times are equal.
    job.updatedAt = job.createdAt;
    saveAndAnnounce(job, package);
    return job;
}

// Reports a step in between: whatever stage is given, the status becomes running. The ends of a
// job are written by completeJob and failPostRecording. The job is read from the package on each
// call, so nothing about it is held in memory between calls.
PostRecordingJob VexelAgentSessionManager::updatePostRecording(const std::string& path,
                                                               const Uuid& jobID,
                                                               PostRecordingStage stage,
                                                               const std::string& message) {
    const fs::path package = checkPackagePath(path);
    PostRecordingJob job = loadPostRecordingJob(package, jobID);
    setRunning(job, stage, message, m_environment.now());
    saveAndAnnounce(job, package);
    return job;
}

PostRecordingJob VexelAgentSessionManager::failPostRecording(const std::string& path,
                                                             const Uuid& jobID,
                                                             const std::string& message) {
    const fs::path package = checkPackagePath(path);
    PostRecordingJob job = loadPostRecordingJob(package, jobID);
    const Date now = m_environment.now();
    job.status = PostRecordingJobStatus::failed;
    job.stage = PostRecordingStage::failed;
    job.progress = 1.0;
    // The job's message is a fixed text; the caller's own explanation goes into errorMessage.
    job.message = std::string(PostRecordingJob::staleMessage);
    job.updatedAt = now;
    job.completedAt = now;
    job.errorMessage = message;
    job.warnings.clear();
    saveAndAnnounce(job, package);
    return job;
}

// Writes the combined events to the session file and returns them for the caller to install. The
// stores are not touched here, so a failed write leaves them as they were.
std::vector<AgentSessionEvent> VexelAgentSessionManager::mergeAgentSession(
    const std::filesystem::path& package, const AgentSessionEnvelope& incoming) {
    std::vector<AgentSessionEvent> stored;
    // When no valid envelope comes back, the stored list stays empty and the write below replaces
    // whatever file was there.
    if (auto envelope = loadAgentSessionIfValid(package)) stored = std::move(envelope->events);
    std::vector<AgentSessionEvent> added = incoming.events;
    // The lists are keyed separately on purpose. Keyed as one list, an event present in both would
    // count as a repeat and get a "#1" key, and would be added a second time instead of matching
    // its stored form.
    giveDistinctSourceKeys(stored);
    giveDistinctSourceKeys(added);
    // Everything but the events, such as the tool and the clock offset, is taken from the incoming
    // envelope.
    AgentSessionEnvelope merged = incoming;
    merged.events = mergedAgentSessionEvents(std::move(stored), added);
    writeAgentSessionFile(package, merged);
    return merged.events;
}

// Runs the whole job in one call, from import to saved project. Exceptions are not caught here: if
// a step throws, the job stays running at the stage last saved until failPostRecording is called
// for it.
PostRecordingJob VexelAgentSessionManager::processPostRecording(
    const std::string& path, const Uuid& jobID, const AgentSessionEnvelope& envelope) {
    const fs::path package = checkPackagePath(path);
    // What follows writes the job and the session file before the package's stores are looked
    // up: a window still reading the package is waited for first.
    if (m_environment.windows) m_environment.windows->refuseWhileOpening(package);
    PostRecordingJob job = loadPostRecordingJob(package, jobID);
    const std::string noun = sessionNoun(envelope);
    setRunning(job, PostRecordingStage::importingSession, "Importing " + noun + "\u2026",
               m_environment.now());
    // Each stage is saved and announced before its work begins, so the stored job names the step
    // in progress, or the one that was interrupted.
    saveAndAnnounce(job, package);

    const std::vector<AgentSessionEvent> merged = mergeAgentSession(package, envelope);
    const VexelResolvedTarget target = resolveTarget(package.string());
    const std::vector<TimelineEditorStore*> stores = storesForPackage(package, target.store);
    // Each store found for the package gets the same merged events, so that editors open on one
    // package do not drift apart. The events must be installed before the edits are generated from
    // them.
    for (TimelineEditorStore* store : stores) {
        installAgentSession(*store, merged, envelope.clockOffset);
        generateAgentSessionEdits(*store, agentPlanners());
    }

    setRunning(job, PostRecordingStage::generatingSuggestions,
               "Generating reviewable pacing suggestions\u2026", m_environment.now());
    saveAndAnnounce(job, package);
    std::int64_t suggestionCount = 0;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        const auto suggestions = regenerateAgentSuggestions(*stores[i], agentPlanners());
        // The stores hold the same events, so adding their suggestions up would count them
        // repeatedly: two stores with 4 suggestions each report 4, not 8. The first store's number
        // stands for the package.
        if (i == 0) suggestionCount = static_cast<std::int64_t>(suggestions.size());
    }

    setRunning(job, PostRecordingStage::savingProject, "Saving " + noun + " metadata\u2026",
               m_environment.now());
    saveAndAnnounce(job, package);
    // Only the resolved target's store is written to the project file, although the others were
    // changed in the same way.
    saveProjectFile(*target.store);

    // The event count is the size of the merged list, not of the incoming one: 10 stored events
    // and 3 new ones with keys of their own give 13.
    completeJob(
        job, m_environment.now(), static_cast<std::int64_t>(merged.size()), suggestionCount,
        capitalized(noun) + " processed with " + std::to_string(suggestionCount) +
            (suggestionCount == 1 ? " reviewable suggestion." : " reviewable suggestions."));
    saveAndAnnounce(job, package);
    return job;
}

// Takes the events from the package's own session file instead of from the caller. With no file,
// or no beat in it, the job completes with zero counts; otherwise the full processing runs.
PostRecordingJob VexelAgentSessionManager::processRecordedBeats(const std::string& path,
                                                                const Uuid& jobID) {
    const fs::path package = checkPackagePath(path);
    // A recording in which the agent marked nothing has no session file: there is nothing to
    // process, which is no failure of the job.
    std::error_code missing;
    // The error code separates "not there" from "could not be checked". In the second case exists
    // also returns false, but the code is set, so the read below is tried rather than the
    // recording being declared empty.
    if (!fs::exists(agentSessionFilePath(package), missing) && !missing) {
        PostRecordingJob job = loadPostRecordingJob(package, jobID);
        completeJob(job, m_environment.now(), 0, 0,
                    "No agent session or beats were recorded with this recording; there was "
                    "nothing to process.");
        saveAndAnnounce(job, package);
        return job;
    }
    const AgentSessionEnvelope envelope = readAgentSessionFile(package);
    const bool hasBeat =
        std::any_of(envelope.events.begin(), envelope.events.end(),
                    [](const auto& event) { return event.kind == AgentSessionEventKind::beat; });
    // Window actions and interactions alone mark no beat to pace by: nothing to process either.
    if (!hasBeat) {
        // The events stay in the session file but are not installed in a store, which is why the
        // imported count is 0 while the message still names how many were recorded.
        PostRecordingJob job = loadPostRecordingJob(package, jobID);
        completeJob(job, m_environment.now(), 0, 0,
                    "No agent beats were recorded with this recording (" +
                        std::to_string(envelope.events.size()) +
                        (envelope.events.size() == 1 ? " recorded event" : " recorded events") +
                        ", none of them a beat); there was nothing to process.");
        saveAndAnnounce(job, package);
        return job;
    }
    // The envelope is merged with the very file it was read from. An event with a source ID or an
    // ID of its own gets the same key on both sides and so meets itself in the merge.
    return processPostRecording(path, jobID, envelope);
}

// ---- Passes and imports

VexelAnalysisResult VexelAgentSessionManager::runAgentPacing(const std::string& target) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    VexelAnalysisResult result;
    result.count = static_cast<std::int64_t>(
        regenerateAgentSuggestions(*resolved.store, agentPlanners()).size());
    result.summary = summary(resolved);
    return result;
}

VexelAnalysisResult VexelAgentSessionManager::applyAgentPacing(const std::string& target) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    TimelineEditorStore& store = *resolved.store;
    // A copy, taken before the edits below change the store; the take count is worked out from it.
    const std::vector<AgentSessionEvent> events = store.project().agentEvents.toVector();
    std::vector<double> boundaries;
    const auto takes = agentPlanners().windowTakes(events);
    // The first take opens the recording and is no boundary, so counting starts at the second.
    // Neighbours at the same time make one boundary: takes at 0, 4, 4 and 9 s give 4 and 9, hence
    // a take count of 3.
    for (std::size_t i = 1; i < takes.size(); ++i)
        if (boundaries.empty() || boundaries.back() != takes[i].time)
            boundaries.push_back(takes[i].time);
    // Without a window take that names its window, takeCount stays unset, so the result does not
    // claim a single take.
    const bool hasTakes = std::any_of(events.begin(), events.end(), [](const auto& event) {
        return event.kind == AgentSessionEventKind::windowTake && event.windowKey &&
               !event.windowKey->empty();
    });
    // The order matters: clips are split first, then the suggestions are applied, and beats are
    // fitted last, against the timeline as those two steps left it. The one save at the end covers
    // all three.
    splitClipsAtAgentTakes(store, agentPlanners());
    const int applied = applyAgentPacingSuggestions(store, agentPlanners());
    const TimelineBeatFitResult fitted = fitAgentBeatsToTargets(store);
    saveProjectFile(store);
    VexelAnalysisResult result;
    // Counts applied suggestions plus inserted holds, so 3 and 2 give 5. Splits are not part of
    // it.
    result.count = applied + fitted.holdsInserted;
    if (hasTakes) result.takeCount = static_cast<std::int64_t>(boundaries.size()) + 1;
    result.summary = summary(resolved, fitted.warnings);
    return result;
}

// The same merge and edits as in processPostRecording, but for the resolved store alone, without a
// job and without generating suggestions; runAgentPacing does that. The count covers the whole
// merged list, earlier events included.
VexelAnalysisResult VexelAgentSessionManager::importAgentSession(
    const std::string& target, const AgentSessionEnvelope& envelope) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    TimelineEditorStore& store = *resolved.store;
    const fs::path package = recordingPackageURL(store.project().packageURL);
    const std::vector<AgentSessionEvent> merged = mergeAgentSession(package, envelope);
    installAgentSession(store, merged, envelope.clockOffset);
    generateAgentSessionEdits(store, agentPlanners());
    saveProjectFile(store);
    VexelAnalysisResult result;
    result.count = static_cast<std::int64_t>(merged.size());
    result.summary = summary(resolved);
    return result;
}

// Sounds are copied into the package and placed here; pictures are handed to importVisualAsset.
// The kind of file is checked before anything is copied, so a refused kind leaves the package
// unchanged.
VexelImportAssetResult VexelAgentSessionManager::importAsset(const std::string& target,
                                                             const std::string& path,
                                                             bool placeOnCanvas) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    TimelineEditorStore& store = *resolved.store;
    const fs::path file = standardizedFileURL(fs::path(path));
    std::error_code statError;
    // The error code form does not throw: a path that is absent, is a folder or cannot be examined
    // ends in the same refusal.
    if (!fs::is_regular_file(file, statError))
        throw VexelAgentError::invalidRequest("There is no file at '" + file.string() + "'.");
    const bool audio = isAudioFile(file);
    // A file of another kind would be skipped by the import, and the answer would claim success.
    if (!audio && !isImportablePicture(file))
        throw VexelAgentError::invalidRequest(
            "Cannot import '" + file.filename().string() +
            "': vexelo_import_asset takes pictures (" + std::string(importablePictureKinds) +
            ") and sound files (WAV, MP3, M4A, AAC, FLAC, Ogg and other audio types).");
    VexelImportAssetResult result;
    std::vector<std::string> warnings;
    if (audio) {
        const fs::path package = recordingPackageURL(store.project().packageURL);
        // A random name keeps two imports of one file apart and cannot overwrite an earlier copy.
        // The extension is kept, and the original name goes into the result.
        const std::string name = "audio-" + Uuid::random().uuidString() + file.extension().string();
        const std::string relativePath = "assets/" + name;
        fs::create_directories(package / "assets");
        copyFileIntoPackageAtomically(file, package, relativePath);
        // The shortest length a sound is given, and also the fallback when there is no loader or
        // the measured length is not finite. A length of 0.03 s becomes 0.08 s; 12.5 s stays.
        double duration = 0.08;
        if (const auto asset = store.mediaAssets()) {
            double measured = 0;
            try {
                measured = asset->loadAsset(package / relativePath).duration;
            } catch (...) {
                // A sound that cannot be read is refused whole: its copy goes too.
                std::error_code ignored;
                // A failed removal is ignored, so the caller gets the reading error and not one
                // from the clean-up.
                fs::remove(package / relativePath, ignored);
                throw;
            }
            if (std::isfinite(measured)) duration = std::max(0.08, measured);
        }
        result.importedAudio.push_back({relativePath, file.filename().string(), duration});
        if (placeOnCanvas) {
            TimelineVuzTake take;
            take.mediaRelativePath = relativePath;
            take.start = store.project().playhead;
            take.duration = duration;
            take.includesWebcam = false;
            take.sourceStart = 0;
            take.latencyOffset = 0;
            store.apply(TimelineEditOperation::AddVuzTake{.value = take});
            // The edit's outcome is read back from the project. The copy's random name is unique
            // to this import, so a clip with this path can only come from it. Finding none gives a
            // warning rather than an error, and the copy stays available for a later plan.
            for (const TimelineTrackClip& clip : store.project().trackClips)
                if (clip.mediaRelativePath == relativePath)
                    result.placedClips.push_back(VexelTimelineClipSnapshot::from(clip));
            if (result.placedClips.empty())
                warnings.push_back(fmt::format(
                    "The sound was copied to {} but not placed: a placed sound starts at the "
                    "playhead ({:.2f} s) and ends by the project's end ({:.2f} s). Place it "
                    "earlier with an addAudioClip plan.",
                    relativePath, store.project().playhead, store.project().duration));
        }
        result.summary = summary(resolved, warnings);
        return result;
    }
    for (const TimelineVisualAssetLibraryItem& item : importVisualAsset(
             store, {file}, placeOnCanvas, AnnotationRenderer::pictureDrawingRefusal)) {
        result.importedAssets.push_back(VexelTimelineVisualAssetLibrarySnapshot::from(item));
        // Placed pictures are found by their library ID, so each one on the canvas that uses the
        // imported item is listed.
        for (const TimelineVisualAsset& placed : store.project().visualAssets)
            if (placed.assetID == item.id)
                result.placedVisualAssets.push_back(VexelTimelineVisualAssetSnapshot::from(placed));
    }
    result.summary = summary(resolved);
    return result;
}

// All checks come before the write, so a refused script leaves a script saved earlier as it was.
VexelDemoScriptResult VexelAgentSessionManager::saveDemoScript(const std::string& target,
                                                               const VexelDemoScript& script) {
    const VexelResolvedTarget resolved = resolveTarget(target);
    if (script.schemaVersion != 2)
        throw VexelAgentError::invalidRequest("Unsupported demo script schema version.");
    if (blankTrimmed(script.title).empty() || script.beats.empty())
        throw VexelAgentError::invalidRequest(
            "A demo script requires a title and at least one beat.");
    static const std::set<std::string> presets = {"hd720p", "fullHD1080p", "portrait720p",
                                                  "maxPortrait9x16", "square1080p"};
    // The preset is optional; only one that is given has to be in the list.
    if (script.target.preset && !presets.contains(*script.target.preset))
        throw VexelAgentError::invalidRequest("Unsupported demo target preset '" +
                                              *script.target.preset + "'.");
    std::set<std::string> ids;
    // insert reports false for an ID already in the set, so the second of two "intro" beats is
    // refused. IDs are compared exactly as written; trimming serves the blank test alone.
    for (const auto& beat : script.beats)
        if (!ids.insert(beat.id).second || blankTrimmed(beat.id).empty() ||
            blankTrimmed(beat.label).empty() || blankTrimmed(beat.instruction).empty())
            throw VexelAgentError::invalidRequest(
                "Demo beat IDs must be unique and every beat requires a label and instruction.");
    // The finite test is needed besides the sign test: NaN compares false with 0 and would pass,
    // as would infinity.
    for (const auto& beat : script.beats)
        if (!std::isfinite(beat.estimatedDurationSeconds) || beat.estimatedDurationSeconds <= 0)
            throw VexelAgentError::invalidRequest(
                "Demo beat duration estimates must be finite positive seconds.");
    // The name is fixed, so a package holds one script and saving again replaces it.
    const fs::path file =
        recordingPackageURL(resolved.store->project().packageURL) / "demo.script.json";
    writeFileAtomically(file, packageJSONText(encodeJSON(script)));
    VexelDemoScriptResult result;
    result.summary = summary(resolved);
    result.scriptPath = file.string();
    result.beatCount = static_cast<std::int64_t>(script.beats.size());
    return result;
}

}  // namespace vexelo
