/*
 * Settles in the constructor which distinct movies a project's screen clips use, and keeps each
 * clip with the index of its movie. The queries afterwards only look these up and change nothing.
 * A request from framesAt carries a clip index that timelineTime reads back unchecked, so it must
 * go to the plan that made it.
 */
#include "Vexelo/Privacy/Scan/SecretScanPlan.h"

#include <algorithm>
#include <unordered_map>

#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {

SecretScanPlan::SecretScanPlan(const TimelineProject& project) : m_packageURL(project.packageURL) {
    // Holds only the source length, so anything more that clipSourceTime is to read must be copied
    // here too.
    auto mapping = std::make_shared<TimelineProject>();
    mapping->sourceDuration = project.sourceDuration;
    m_mapping = std::move(mapping);
    std::unordered_map<std::string, const TimelineTrack*> screenTracks;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screenTracks.emplace(track.id, &track);

    const auto movieIndex = [&](const std::optional<std::string>& relativePath) {
        SecretScanMovie movie;
        if (relativePath) {
            movie.mediaRelativePath = trimmedWhitespaceAndNewlines(*relativePath);
            // A path leading out of the package stays unresolved here; the reader refuses it.
            try {
                movie.url = resolvePackagePath(project.packageURL, *movie.mediaRelativePath);
            } catch (const PackagePathError&) {
            }
        } else {
            movie.url = project.mediaURL;
        }
        // Clips of one movie share its entry; entries are only appended, so indexes already handed
        // out stay valid.
        const auto found = std::find(m_movies.begin(), m_movies.end(), movie);
        if (found != m_movies.end()) return static_cast<std::size_t>(found - m_movies.begin());
        m_movies.push_back(std::move(movie));
        return m_movies.size() - 1;
    };

    for (const TimelineTrackClip& clip : project.trackClips) {
        const auto track = screenTracks.find(clip.trackID);
        // Written as a negation so that a NaN bound drops the clip, as an empty or reversed span
        // does.
        if (track == screenTracks.end() || !(clip.end > clip.start)) continue;
        std::optional<std::string> path = clip.mediaRelativePath;
        if (!path || trimmedWhitespaceAndNewlines(*path).empty())
            path = track->second->mediaRelativePath;
        if (path && trimmedWhitespaceAndNewlines(*path).empty()) path.reset();
        m_clips.push_back({clip, movieIndex(path)});
    }
    // Gives framesAt's fixed movie index 0 an entry to point at.
    if (m_clips.empty()) movieIndex(std::nullopt);
}

std::filesystem::path SecretScanPlan::primaryMovieURL() const {
    return m_movies.empty() ? std::filesystem::path() : m_movies.front().url;
}

std::vector<SecretScanFrameRequest> SecretScanPlan::framesAt(double time) const {
    std::vector<SecretScanFrameRequest> requests;
    if (m_clips.empty()) {
        requests.push_back({0, 0, time});
        return requests;
    }
    for (std::size_t k = 0; k < m_clips.size(); ++k) {
        const TimelineTrackClip& clip = m_clips[k].clip;
        // Both ends count: where one clip ends at 5 and the next starts at 5, time 5 yields two
        // requests.
        if (clip.start <= time && time <= clip.end)
            requests.push_back({m_clips[k].movie, k, clipSourceTime(clip, *m_mapping, time)});
    }
    return requests;
}

double SecretScanPlan::timelineTime(const SecretScanFrameRequest& request, double presentationTime,
                                    double requestedTime) const {
    if (m_clips.empty()) return presentationTime;
    const TimelineTrackClip& clip = m_clips[request.clip].clip;
    const double sourceSpan = clip.sourceEnd - clip.sourceStart;
    // An empty source span would divide by zero below.
    if (clip.isHold || !(sourceSpan > 0)) return requestedTime;
    // A clip at 10 to 14 showing source 2 to 10 puts the frame presented at 6 at 10 + 4 / 8 * 4 =
    // 12.
    const double t =
        clip.start + (presentationTime - clip.sourceStart) / sourceSpan * (clip.end - clip.start);
    return std::clamp(t, clip.start, clip.end);
}

}  // namespace vexelo
