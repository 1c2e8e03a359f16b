/*
 * Builds what the timeline's music row draws from the chosen track, and finds out how long its
 * file plays. The first ask for a track id records it as reading and sends the file work to the
 * background. The result is then put in place of that record on the store thread and the change
 * callback runs, so that the next ask gets the answer from the map. Pending work holds the records
 * weakly, and so may outlast their owner.
 */
#include "Vexelo/Editor/Features/Audio/BackgroundMusicLane.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/TimelineEditor/Store/TimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {

namespace {

// Off the caller's thread: finds the file as playback does and reads its length.
BackgroundMusicFileLength readMusicFileLength(TimelineMediaAssets& assets,
                                              const TimelineBackgroundMusicTrack& track,
                                              const std::filesystem::path& resources) {
    using State = BackgroundMusicFileLength::State;
    // The first candidate that exists decides: when it cannot be loaded, later ones are not tried.
    // An error while checking counts as not existing and moves on to the next.
    for (const std::filesystem::path& candidate :
         TimelineBackgroundMusicCatalog::fileCandidateURLs(track, resources)) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) continue;
        try {
            const TimelineMediaAsset asset = assets.loadAsset(candidate);
            if (asset.audioTrackCount == 0) return {State::unplayable, std::nullopt};
            // A file without a finite duration still counts as read, so the music keeps its row
            // and just has no seconds.
            if (!std::isfinite(asset.duration)) return {State::read, std::nullopt};
            return {State::read, asset.duration};
        } catch (const TimelineMediaAssetError&) {
            return {State::unplayable, std::nullopt};
        }
    }
    return {State::unplayable, std::nullopt};
}

}  // namespace

BackgroundMusicFileLengths::BackgroundMusicFileLengths(
    std::shared_ptr<TimelineMediaAssets> assets, std::shared_ptr<TimelineTaskExecutor> executor,
    std::function<void()> changed)
    : m_assets(std::move(assets)),
      m_executor(std::move(executor)),
      m_shared(std::make_shared<Shared>()) {
    m_shared->changed = std::move(changed);
}

BackgroundMusicFileLengths::~BackgroundMusicFileLengths() = default;

BackgroundMusicFileLength BackgroundMusicFileLengths::length(
    const TimelineBackgroundMusicTrack& track, const TimelineBackgroundMusicCatalog& catalog) {
    // The map has no lock. Results are written on the store thread, so this must be called there
    // too.
    const auto found = m_shared->lengths.find(track.id);
    if (found != m_shared->lengths.end()) return found->second;
    if (!m_assets || !m_executor) return {};
    const BackgroundMusicFileLength reading{BackgroundMusicFileLength::State::reading, {}};
    // Recorded before the work starts: further asks meanwhile return this instead of starting a
    // second read, and a quick result cannot be overwritten by it.
    m_shared->lengths[track.id] = reading;
    // A length arriving after the lane has gone is dropped.
    std::weak_ptr<Shared> shared = m_shared;
    // The track and folder are copied, as the caller's references may have ended when the work
    // runs.
    m_executor->runInBackground([shared, assets = m_assets, executor = m_executor, track,
                                 resources = catalog.resourcesDirectory] {
        const BackgroundMusicFileLength read = readMusicFileLength(*assets, track, resources);
        executor->runOnStoreThread([shared, id = track.id, read] {
            const std::shared_ptr<Shared> owner = shared.lock();
            if (!owner) return;
            owner->lengths[id] = read;
            // Called after the record is replaced, because the callback may ask for the length
            // again.
            if (owner->changed) owner->changed();
        });
    });
    return reading;
}

std::optional<TimelineMusicLaneSource> backgroundMusicLaneSource(
    const TimelineBackgroundMusicSelection& selection,
    const TimelineBackgroundMusicCatalog& catalog, BackgroundMusicFileLengths* lengths) {
    const TimelineBackgroundMusicTrack* track = catalog.track(selection.trackID);
    if (!track) return std::nullopt;
    TimelineMusicLaneSource source{track->title, track->artist, std::nullopt};
    if (!lengths) return source;
    const BackgroundMusicFileLength length = lengths->length(*track, catalog);
    if (length.state == BackgroundMusicFileLength::State::unplayable) return std::nullopt;
    // Empty while the file is being read, for instance, and then 95.5 once a file of 95.5 seconds
    // has been read.
    source.fileDuration = length.seconds;
    return source;
}

}  // namespace vexelo
