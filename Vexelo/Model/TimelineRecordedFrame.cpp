/*
 * Finds which second of which movie the screen shows at a timeline time, and ties a redaction to
 * those seconds so that it follows them through later edits. shownScreenClip picks the clip,
 * recordedSourceTime maps the time into its source range, and recordedMediaKey names the movie.
 * boundToRecordedFrames combines the three: it takes the movie at the anchor, collects the source
 * stretches under the detection's span, merges them and stamps the samples. The project is only
 * read, so a binding reflects the layout at the time of the call.
 */
#include "Vexelo/Model/TimelineRecordedFrame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// A clip shorter than this maps its whole source range as if it lasted this long.
constexpr double shortestMappedSpan = 0.0001;
// Stretches of a movie closer than this are one: a split leaves no gap between its halves.
constexpr double rangeJoinTolerance = 0.001;

std::unordered_set<std::string> visibleScreenTracks(const TimelineProject& project) {
    std::unordered_set<std::string> ids;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast && track.isVisible) ids.insert(track.id);
    return ids;
}

}  // namespace

std::optional<TimelineTrackClip> shownScreenClip(const TimelineProject& project, double t) {
    const std::unordered_set<std::string> tracks = visibleScreenTracks(project);
    if (tracks.empty()) return std::nullopt;
    const TimelineTrackClip* shown = nullptr;
    // The clips may be stored in any order, so all are scanned. With clips 0…5 and 5…9, t = 5 lies
    // in both and the earlier-starting one wins.
    for (const TimelineTrackClip& clip : project.trackClips)
        if (tracks.contains(clip.trackID) && clip.start <= t && t <= clip.end &&
            (!shown || clip.start < shown->start))
            shown = &clip;
    if (!shown) return std::nullopt;
    return *shown;
}

// A clip at 10…14 showing source 20…28 gives p = 0.25 at t = 11, hence second 22. A reversed
// source range counts as empty, so each t maps to sourceStart.
double recordedSourceTime(const TimelineTrackClip& clip, const TimelineProject& project, double t) {
    const double span = clip.end - clip.start;
    const double divisor = span > shortestMappedSpan ? span : shortestMappedSpan;
    double p = (t - clip.start) / divisor;
    // Written as p > 0 so that a NaN position also lands on 0.
    p = p > 0 ? std::min(p, 1.0) : 0.0;
    double source = clip.sourceStart + p * std::max(0.0, clip.sourceEnd - clip.sourceStart);
    if (source < 0) source = 0;
    // A clip with its own path is bounded by its sourceEnd, one without by the length of the
    // primary recording.
    double limit = clip.mediaRelativePath ? clip.sourceEnd : project.sourceDuration;
    if (limit < 0) limit = 0;
    return std::min(source, limit);
}

std::string recordedMediaKey(const TimelineTrackClip& clip, const TimelineProject& project) {
    const std::string_view own =
        clip.mediaRelativePath ? trimmedWhitespaceAndNewlinesView(*clip.mediaRelativePath) : "";
    // Keys are compared as plain strings, so "a/./b.mov" and "a/b.mov" must come out the same.
    if (!own.empty()) return std::filesystem::path(own).lexically_normal().generic_string();
    const std::filesystem::path primary = project.mediaURL.lexically_normal();
    // Relative, so that a renamed or moved package still names the same movie.
    const std::filesystem::path inside =
        project.packageURL.empty()
            ? std::filesystem::path()
            : primary.lexically_relative(project.packageURL.lexically_normal());
    // An empty result means no package or no relative path between the two; a leading ".." means
    // the movie lies outside the package. Both fall back to the full path.
    if (!inside.empty() && *inside.begin() != "..") return inside.generic_string();
    return primary.generic_string();
}

std::optional<TimelineRecordedFrame> recordedScreenFrameAt(const TimelineProject& project,
                                                           double t) {
    const std::optional<TimelineTrackClip> clip = shownScreenClip(project, t);
    if (!clip) return std::nullopt;
    return TimelineRecordedFrame{recordedMediaKey(*clip, project),
                                 recordedSourceTime(*clip, project, t)};
}

TimelineRedactionDetection boundToRecordedFrames(const TimelineProject& project,
                                                 TimelineRedactionDetection detection) {
    // Cleared first, so the early return below leaves no binding from a previous layout behind.
    detection.sourceMedia.reset();
    detection.sourceRanges.reset();
    const double anchor = detection.anchorTime.value_or(detection.representativeTime);
    std::optional<TimelineTrackClip> anchorClip = shownScreenClip(project, anchor);
    if (!anchorClip) anchorClip = shownScreenClip(project, detection.start);
    if (!anchorClip) {
        if (!detection.samples.empty())
            for (auto& sample : detection.samples.mutableElements()) sample.sourceTime.reset();
        return detection;
    }
    const std::string media = recordedMediaKey(*anchorClip, project);

    // Every stretch of that movie the span shows now, each as its own range of seconds: clips
    // cut apart and shown in another order must not cover the seconds between them.
    const std::unordered_set<std::string> tracks = visibleScreenTracks(project);
    const double start = detection.start;
    // A reversed span shrinks to the single instant at start.
    const double end = std::max(detection.start, detection.end);
    std::vector<TimelineSampleTimeRange> ranges;
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (!tracks.contains(clip.trackID) || clip.end < start || clip.start > end) continue;
        if (recordedMediaKey(clip, project) != media) continue;
        // Only the part of the clip inside the span counts: a span of 4…8 over a clip at 6…10 with
        // source 0…4 yields seconds 0…2.
        const double a = recordedSourceTime(clip, project, std::max(start, clip.start));
        const double b = recordedSourceTime(clip, project, std::min(end, clip.end));
        if (a <= b) ranges.push_back({a, b});
    }
    // Happens when the anchor lies outside start…end and the span touches no clip of the anchor's
    // movie; the binding is then the one anchor instant.
    if (ranges.empty()) {
        const double at = recordedSourceTime(*anchorClip, project, anchor);
        ranges.push_back({at, at});
    }
    // The merge below compares with the last merged range alone, which works only in order of
    // lower bounds.
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& x, const auto& y) { return x.lowerBound < y.lowerBound; });
    std::vector<TimelineSampleTimeRange> merged;
    for (const TimelineSampleTimeRange& r : ranges) {
        // 0…2 and 2.0005…4 become 0…4, while 2.5…4 would stay apart. The max keeps 0…10 whole when
        // 3…5 follows it.
        if (!merged.empty() && r.lowerBound <= merged.back().upperBound + rangeJoinTolerance)
            merged.back().upperBound = std::max(merged.back().upperBound, r.upperBound);
        else
            merged.push_back(r);
    }
    detection.sourceMedia = media;
    detection.sourceRanges = std::move(merged);

    if (!detection.samples.empty())
        for (auto& sample : detection.samples.mutableElements()) {
            const std::optional<TimelineTrackClip> clip = shownScreenClip(project, sample.t);
            if (clip && recordedMediaKey(*clip, project) == media)
                sample.sourceTime = recordedSourceTime(*clip, project, sample.t);
            else
                sample.sourceTime.reset();
        }
    return detection;
}

}  // namespace vexelo
