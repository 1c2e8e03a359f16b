/*
 * Turns the audio sources of a project into waveforms held by the store. Requests are built from
 * the project, then answered from the store, by joining the extraction that is running, or by
 * starting one. Decoding runs in the background on copies of the requests and never touches the
 * store; its result goes back to the store's thread, where the task hands it to whoever waits.
 * Continuations hold only a weak handle to the store, so one that outlives it does nothing.
 */
#include "Vexelo/TimelineEditor/Audio/TimelineAudioWaveform.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLinkedAudio.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// The result is kept after finishing, so a continuation that comes late is called before this
// returns. Callers must be ready for both timings.
void TimelineWaveformLoadTask::whenFinished(Continuation continuation) {
    if (m_result) {
        continuation(*m_result);
        return;
    }
    m_waiting.push_back(std::move(continuation));
}

// The order matters: the result is stored and the list emptied before anyone is called. A
// continuation that calls whenFinished on this same task is then answered at once and does not
// change the list being walked.
void TimelineWaveformLoadTask::finish(AudioWaveformDictionary result) {
    m_result = std::move(result);
    const std::vector<Continuation> waiting = std::exchange(m_waiting, {});
    for (const Continuation& continuation : waiting) continuation(*m_result);
}

namespace {

// The name a recording gives the movie track of this project track: the id of the track it
// makes for that source.
std::string recordedTrackName(const TimelineTrack& track) {
    if (isSystemAudioTrack(track)) return "system_audio";
    if (isMicrophoneTrack(track)) return "microphone";
    return track.id;
}

}  // namespace

// Builds the project's tracks first and the media clips second. The index pass in between holds
// pointers into the vector, so nothing may be added to it until the indexes are set.
std::vector<AudioWaveformRequest> buildWaveformRequests(const TimelineProject& project) {
    std::vector<AudioWaveformRequest> requests;
    std::set<std::string> audioTrackIDs;
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind != TimelineTrackKind::audio) continue;
        requests.push_back({track.id, project.mediaURL, 0, recordedTrackName(track)});
        audioTrackIDs.insert(track.id);
    }
    if (requests.empty()) return requests;
    // A movie without track names holds them in the order the recording writes them: the
    // system audio first, then the others in project order.
    std::vector<AudioWaveformRequest*> recordedOrder;
    for (AudioWaveformRequest& request : requests)
        if (request.trackName == "system_audio") recordedOrder.push_back(&request);
    for (AudioWaveformRequest& request : requests)
        if (request.trackName != "system_audio") recordedOrder.push_back(&request);
    // With a microphone track listed before the system audio track, the system audio gets index 0
    // and the microphone index 1, while the requests themselves stay in project order.
    for (std::size_t i = 0; i < recordedOrder.size(); ++i) recordedOrder[i]->trackIndex = i;

    std::set<std::string> usedKeys;
    // Starting from the track ids keeps a media key from repeating the key of a track.
    for (const AudioWaveformRequest& request : requests) usedKeys.insert(request.key);
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (!audioTrackIDs.contains(clip.trackID) || !clip.mediaRelativePath) continue;
        const std::string path = trimmedWhitespaceAndNewlines(*clip.mediaRelativePath);
        if (path.empty()) continue;
        std::string key = fmt::format("media:{}", path);
        // The key is claimed before the path is resolved, so several clips of one movie give a
        // single request, and a bad path is logged once per build rather than once per clip.
        if (!usedKeys.insert(key).second) continue;
        std::filesystem::path url;
        try {
            url = resolvePackagePath(project.packageURL, path);
        } catch (const PackagePathError& error) {
            timelineEditorStoreLog().error("Audio waveform extraction failed for {}: {}", key,
                                           error.what());
            // A path that cannot be resolved costs only its own source; the others are still
            // requested.
            continue;
        }
        // Index 0 with an empty name means the first audio track of the clip's movie.
        requests.push_back({std::move(key), std::move(url), 0, {}});
    }
    return requests;
}

namespace {

// Looks at keys alone, so a stored waveform counts whatever peak rate it was made with. True for
// an empty list.
bool hasAudioWaveforms(const TimelineEditorStore& store,
                       const std::vector<AudioWaveformRequest>& requests) {
    return std::all_of(requests.begin(), requests.end(), [&](const AudioWaveformRequest& request) {
        return store.audioWaveforms().contains(request.key);
    });
}

void startWaveformLoad(TimelineEditorStore& store, std::vector<AudioWaveformRequest> requests,
                       double binsPerSecond,
                       std::function<void(const AudioWaveformDictionary&)> completion);

}  // namespace

void loadAudioWaveforms(TimelineEditorStore& store, double binsPerSecond,
                        std::function<void(const AudioWaveformDictionary&)> completion) {
    std::vector<AudioWaveformRequest> requests = buildWaveformRequests(store.project());
    // An empty list does not take this shortcut: it waits for a running task if there is one, and
    // otherwise startWaveformLoad answers it at once.
    if (!requests.empty() && hasAudioWaveforms(store, requests)) {
        completion(store.audioWaveforms());
        return;
    }
    if (const std::shared_ptr<TimelineWaveformLoadTask>& running = store.waveformLoadTask()) {
        // Overlapping calls share the running extraction rather than start another.
        running->whenFinished(
            [lifetime = store.lifetime(), requests = std::move(requests), binsPerSecond,
             completion = std::move(completion)](const AudioWaveformDictionary& result) mutable {
                // Once the store is gone the completion is dropped without being called.
                const std::shared_ptr<TimelineEditorStore*> alive = lifetime.lock();
                if (!alive) return;
                TimelineEditorStore& self = **alive;
                self.mergeAudioWaveforms(result);
                // The running task was built from an earlier request list, so a source added since
                // may still be missing. Only then does a further extraction start, over the full
                // list of this call.
                if (hasAudioWaveforms(self, requests)) {
                    completion(self.audioWaveforms());
                    return;
                }
                startWaveformLoad(self, std::move(requests), binsPerSecond, std::move(completion));
            });
        return;
    }
    startWaveformLoad(store, std::move(requests), binsPerSecond, std::move(completion));
}

namespace {

// Each check that fails still calls the completion with what the store already holds, so a caller
// is not left waiting. Past the checks, the task is stored first, its own continuation is added
// next, and the background work starts last.
void startWaveformLoad(TimelineEditorStore& store, std::vector<AudioWaveformRequest> requests,
                       double binsPerSecond,
                       std::function<void(const AudioWaveformDictionary&)> completion) {
    if (requests.empty()) {
        completion(store.audioWaveforms());
        return;
    }
    // Rejects zero, negative, infinite and NaN rates before any file is opened.
    if (!(std::isfinite(binsPerSecond) && binsPerSecond > 0)) {
        timelineEditorStoreLog().error(
            "Audio waveforms were asked for at {} peaks per second; nothing was loaded.",
            binsPerSecond);
        completion(store.audioWaveforms());
        return;
    }
    if (!store.mediaAssets() || !store.taskExecutor()) {
        timelineEditorStoreLog().error(
            "This editor store cannot read audio; no waveform was loaded.");
        completion(store.audioWaveforms());
        return;
    }

    auto task = std::make_shared<TimelineWaveformLoadTask>();
    store.setWaveformLoadTask(task);
    // Registered before the work starts, so it is first in line: the store has the new waveforms
    // before callers that joined later are answered.
    task->whenFinished([lifetime = store.lifetime(),
                        completion = std::move(completion)](const AudioWaveformDictionary& result) {
        const std::shared_ptr<TimelineEditorStore*> alive = lifetime.lock();
        if (!alive) return;
        TimelineEditorStore& self = **alive;
        // Cleared even when a later call has stored a newer task meanwhile.
        self.setWaveformLoadTask(nullptr);
        self.mergeAudioWaveforms(result);
        completion(self.audioWaveforms());
    });

    // Held weakly so that a job still in progress does not keep the executor alive.
    std::weak_ptr<TimelineTaskExecutor> executor = store.taskExecutor();
    store.taskExecutor()->runInBackground([requests = std::move(requests), binsPerSecond,
                                           assets = store.mediaAssets(), executor, task] {
        AudioWaveformDictionary result = startWaveformExtraction(requests, binsPerSecond, *assets);
        if (const std::shared_ptr<TimelineTaskExecutor> back = executor.lock()) {
            // The task has no locking, so finish must run on the store's thread; the background
            // job only passes the pointer along.
            back->runOnStoreThread(
                [task, result = std::move(result)]() mutable { task->finish(std::move(result)); });
        }
    });
}

}  // namespace

// Works through the sources one by one, and a failure skips just that source. Loading the asset
// first tells how many audio tracks there are and what they are called, which is needed to choose
// the track to open.
AudioWaveformDictionary startWaveformExtraction(const std::vector<AudioWaveformRequest>& requests,
                                                double binsPerSecond,
                                                TimelineMediaAssets& mediaAssets) {
    AudioWaveformDictionary result;
    for (const AudioWaveformRequest& request : requests) {
        TimelineMediaAsset asset;
        try {
            asset = mediaAssets.loadAsset(request.url);
        } catch (const std::exception& error) {
            timelineEditorStoreLog().error("Audio waveform extraction failed for {}: {}",
                                           request.key, error.what());
            continue;
        } catch (...) {
            timelineEditorStoreLog().error("Audio waveform extraction failed for {}: {}",
                                           request.key, "an unknown error");
            continue;
        }
        if (asset.audioTrackCount == 0) continue;
        // The index is a fallback and a matching name overrides it below. An index beyond the
        // movie's tracks becomes 0: index 1 in a movie with one audio track reads that track.
        std::size_t trackIndex =
            request.trackIndex < asset.audioTrackCount ? request.trackIndex : 0;
        const auto& names = asset.audioTrackNames;
        if (const auto named = std::find(names.begin(), names.end(), request.trackName);
            !request.trackName.empty() && named != names.end() &&
            static_cast<std::size_t>(named - names.begin()) < asset.audioTrackCount)
            trackIndex = static_cast<std::size_t>(named - names.begin());
        AudioWaveformData waveform;
        try {
            const std::unique_ptr<AudioSampleBufferReader> reader =
                mediaAssets.openAudioTrack(request.url, trackIndex);
            waveform = extractWaveform(*reader, binsPerSecond);
        } catch (...) {
            // A track that cannot be read has no waveform; the next call tries again.
            continue;
        }
        timelineEditorStoreLog().debug("Audio waveform key '{}': {} peaks, duration {:f}s",
                                       request.key, waveform.peaks.size(), waveform.duration);
        // An empty waveform is left out, so its key stays missing from the store and the source is
        // asked for again.
        if (!waveform.peaks.empty()) result[request.key] = std::move(waveform);
    }
    std::vector<std::string> keys;
    for (const auto& entry : result) keys.push_back(entry.first);
    timelineEditorStoreLog().debug("Loaded {} waveforms: [{}]", result.size(),
                                   fmt::join(keys, ", "));
    return result;
}

}  // namespace vexelo
