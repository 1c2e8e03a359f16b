/*
 * Works out which waveforms the project needs, extracts their peaks in the background and merges
 * them into the store's dictionary by key. A load is answered at once when every key is present,
 * waits on a task already running, or starts a new one. The extraction returns through the task
 * executor to the store's thread, where finishing the task calls the continuations waiting on it.
 * Those hold the store through a weak reference, so a result that arrives after the store is gone
 * is dropped. A source that yields no peaks leaves its key absent, so a later load asks for it
 * again.
 */
#include "Vexelo/TimelineEditor/TimelineAudioWaveform.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Initialisation of a local static is thread-safe, which matters here because the store's thread
// and the background extraction both log through it.
const Logger& storeLog() {
    static const Logger log("TimelineEditorStore");
    return log;
}

}  // namespace

// Once the result is in, the continuation runs inside this call; before that it is kept and runs
// from finish.
void TimelineWaveformLoadTask::whenFinished(Continuation continuation) {
    if (m_result) {
        continuation(*m_result);
        return;
    }
    m_waiting.push_back(std::move(continuation));
}

// The result is stored before any continuation runs, so one that registers another during the loop
// has it called at once. Moving the list out first also keeps the loop clear of changes to
// m_waiting.
void TimelineWaveformLoadTask::finish(AudioWaveformDictionary result) {
    m_result = std::move(result);
    const std::vector<Continuation> waiting = std::exchange(m_waiting, {});
    for (const Continuation& continuation : waiting) continuation(*m_result);
}

// Lists one request per audio track, keyed by track ID and read from the project's main media,
// then one per distinct media file used by clips on those tracks. Without an audio track no clip
// can qualify, so the list is empty.
std::vector<AudioWaveformRequest> TimelineEditorStore::buildWaveformRequests() const {
    std::vector<AudioWaveformRequest> requests;
    std::set<std::string> audioTrackIDs;
    for (const TimelineTrack& track : m_project.tracks) {
        if (track.kind != TimelineTrackKind::audio) continue;
        // The set's size before the insert is the track's position among the audio tracks: for a
        // video track followed by audio tracks a and b, a gets 0 and b gets 1.
        requests.push_back({track.id, m_project.mediaURL, audioTrackIDs.size()});
        audioTrackIDs.insert(track.id);
    }
    if (requests.empty()) return requests;

    std::set<std::string> usedKeys;
    for (const AudioWaveformRequest& request : requests) usedKeys.insert(request.key);
    for (const TimelineTrackClip& clip : m_project.trackClips) {
        if (!audioTrackIDs.contains(clip.trackID) || !clip.mediaRelativePath) continue;
        const std::string path = trimmedWhitespaceAndNewlines(*clip.mediaRelativePath);
        if (path.empty()) continue;
        std::string key = fmt::format("media:{}", path);
        // Clips that share a file share one request. The key is taken before the path is resolved,
        // so a bad path used by several clips is logged once per call.
        if (!usedKeys.insert(key).second) continue;
        std::filesystem::path url;
        try {
            url = resolvePackagePath(m_project.packageURL, path);
        } catch (const PackagePathError& error) {
            storeLog().error("Audio waveform extraction failed for {}: {}", key, error.what());
            continue;
        }
        requests.push_back({std::move(key), std::move(url), 0});
    }
    return requests;
}

// True for an empty list as well, which is why loadAudioWaveforms tests for emptiness itself: with
// nothing to request it still waits for a running load.
bool TimelineEditorStore::hasAudioWaveforms(
    const std::vector<AudioWaveformRequest>& requests) const {
    return std::all_of(requests.begin(), requests.end(), [&](const AudioWaveformRequest& request) {
        return m_audioWaveforms.contains(request.key);
    });
}

// Replaces entries with the same key and keeps the rest. The change is reported even when `result`
// is empty.
void TimelineEditorStore::mergeAudioWaveforms(const AudioWaveformDictionary& result) {
    notifying([&] {
        for (const auto& [key, waveform] : result) m_audioWaveforms[key] = waveform;
        changed(Property::audioWaveforms);
    });
}

void TimelineEditorStore::loadAudioWaveforms(
    double binsPerSecond, std::function<void(const AudioWaveformDictionary&)> completion) {
    std::vector<AudioWaveformRequest> requests = buildWaveformRequests();
    if (!requests.empty() && hasAudioWaveforms(requests)) {
        completion(m_audioWaveforms);
        return;
    }
    if (m_waveformLoadTask) {
        // Overlapping calls share the running extraction rather than start another.
        std::weak_ptr<TimelineEditorStore*> store = m_lifetime;
        m_waveformLoadTask->whenFinished(
            [store, requests = std::move(requests), binsPerSecond,
             completion = std::move(completion)](const AudioWaveformDictionary& result) mutable {
                const std::shared_ptr<TimelineEditorStore*> alive = store.lock();
                if (!alive) return;
                TimelineEditorStore& self = **alive;
                self.mergeAudioWaveforms(result);
                // The shared load may have been started for a different list. Its result is merged
                // either way, and this caller's own list, fixed when it called, is loaded only if
                // one of its keys is still missing.
                if (self.hasAudioWaveforms(requests)) {
                    completion(self.m_audioWaveforms);
                    return;
                }
                self.startWaveformLoad(std::move(requests), binsPerSecond, std::move(completion));
            });
        return;
    }
    startWaveformLoad(std::move(requests), binsPerSecond, std::move(completion));
}

void TimelineEditorStore::startWaveformLoad(
    std::vector<AudioWaveformRequest> requests, double binsPerSecond,
    std::function<void(const AudioWaveformDictionary&)> completion) {
    // Each early exit from here on still calls `completion` with the waveforms already held, so
    // the caller gets an answer although nothing is started.
    if (requests.empty()) {
        completion(m_audioWaveforms);
        return;
    }
    if (!(std::isfinite(binsPerSecond) && binsPerSecond > 0)) {
        storeLog().error(
            "Audio waveforms were asked for at {} peaks per second; nothing was loaded.",
            binsPerSecond);
        completion(m_audioWaveforms);
        return;
    }
    if (!m_mediaAssets || !m_taskExecutor) {
        storeLog().error("This editor store cannot read audio; no waveform was loaded.");
        completion(m_audioWaveforms);
        return;
    }

    auto task = std::make_shared<TimelineWaveformLoadTask>();
    // The task is stored before the work is handed out, so later calls find it and wait on it.
    notifying([&] {
        m_waveformLoadTask = task;
        changed(Property::waveformLoadTask);
    });
    std::weak_ptr<TimelineEditorStore*> store = m_lifetime;
    task->whenFinished(
        [store, completion = std::move(completion)](const AudioWaveformDictionary& result) {
            // With the store gone, `completion` is not called either.
            const std::shared_ptr<TimelineEditorStore*> alive = store.lock();
            if (!alive) return;
            TimelineEditorStore& self = **alive;
            // Cleared even when a later call has stored a newer task meanwhile.
            self.notifying([&] {
                if (!self.m_waveformLoadTask) return;
                self.m_waveformLoadTask.reset();
                self.changed(Property::waveformLoadTask);
            });
            self.mergeAudioWaveforms(result);
            completion(self.m_audioWaveforms);
        });

    // Weak, because the work is held by the executor itself and a strong reference inside it could
    // keep the executor alive. If the executor is gone when extraction ends, the result is dropped
    // and the task never finishes.
    std::weak_ptr<TimelineTaskExecutor> executor = m_taskExecutor;
    m_taskExecutor->runInBackground([requests = std::move(requests), binsPerSecond,
                                     assets = m_mediaAssets, executor, task] {
        AudioWaveformDictionary result = startWaveformExtraction(requests, binsPerSecond, *assets);
        if (const std::shared_ptr<TimelineTaskExecutor> back = executor.lock()) {
            back->runOnStoreThread(
                [task, result = std::move(result)]() mutable { task->finish(std::move(result)); });
        }
    });
}

// Runs away from the store's thread and so works from its arguments alone, touching no store
// member. Each request fails on its own. Failures to load or read are caught here, since an
// exception leaving the worker thread's loop would end the program.
AudioWaveformDictionary TimelineEditorStore::startWaveformExtraction(
    const std::vector<AudioWaveformRequest>& requests, double binsPerSecond,
    TimelineMediaAssets& mediaAssets) {
    AudioWaveformDictionary result;
    for (const AudioWaveformRequest& request : requests) {
        TimelineMediaAsset asset;
        try {
            asset = mediaAssets.loadAsset(request.url);
        } catch (const std::exception& error) {
            storeLog().error("Audio waveform extraction failed for {}: {}", request.key,
                             error.what());
            continue;
        } catch (...) {
            storeLog().error("Audio waveform extraction failed for {}: {}", request.key,
                             "an unknown error");
            continue;
        }
        if (asset.audioTrackCount == 0) continue;
        // Falls back to the first track when the file has fewer than the project: index 2 in a
        // file with two audio tracks reads track 0.
        const std::size_t trackIndex =
            request.trackIndex < asset.audioTrackCount ? request.trackIndex : 0;
        AudioWaveformData waveform;
        try {
            const std::unique_ptr<AudioSampleBufferReader> reader =
                mediaAssets.openAudioTrack(request.url, trackIndex);
            waveform = extractWaveform(*reader, binsPerSecond);
        } catch (...) {
            // A track that cannot be read has no waveform; the next call tries again.
            continue;
        }
        storeLog().debug("Audio waveform key '{}': {} peaks, duration {:f}s", request.key,
                         waveform.peaks.size(), waveform.duration);
        // Moved only after the log line above has read it. Empty peaks are not stored, so the key
        // still counts as missing.
        if (!waveform.peaks.empty()) result[request.key] = std::move(waveform);
    }
    std::vector<std::string> keys;
    for (const auto& entry : result) keys.push_back(entry.first);
    storeLog().debug("Loaded {} waveforms: [{}]", result.size(), fmt::join(keys, ", "));
    return result;
}

}  // namespace vexelo
