/*
 * Brings the clips and transitions of a project into a state the rest of the model can rely on.
 * Clip times are clamped to the project's length and to the length of the media behind them, then
 * ordered and widened to a minimum length. Transitions are judged against the clip times handed
 * in, so those times have to be settled first. A clip transition whose clips no longer meet is
 * dropped, while a boundary transition is only limited. The functions take const input and return
 * fresh values, so nothing is shared between calls.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <utility>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"

namespace vexelo {

using namespace normalization;

// ---- Tracks, clips and transitions -------------------------------------------------------------

std::vector<TimelineTrack> laneTracks(const std::vector<TimelineTrack>& tracks) {
    std::vector<TimelineTrack> result;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(result),
                 [](const TimelineTrack& t) {
                     // A kind not listed here counts as a lane, so a new kind that isn't one must
                     // be added to the false cases.
                     switch (t.kind) {
                         case TimelineTrackKind::screencast:
                         case TimelineTrackKind::webcam:
                         case TimelineTrackKind::audio:
                         case TimelineTrackKind::unknown:
                             return false;
                         default:
                             return true;
                     }
                 });
    return result;
}

std::vector<TimelineTrackClip> removingClipsOnTracks(
    const std::vector<TimelineTrackClip>& clips, const std::unordered_set<std::string>& trackIDs) {
    std::vector<TimelineTrackClip> result;
    result.reserve(clips.size());
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(result),
                 [&](const TimelineTrackClip& c) { return !trackIDs.contains(c.trackID); });
    return result;
}

namespace {

// A length of its media that the clip was made with and that can bound it.
bool hasUsableMediaDuration(const TimelineTrackClip& clip) {
    // Tests for presence before reading the value. NaN, infinity, zero and negative lengths count
    // as having no length.
    return clip.mediaDuration && std::isfinite(*clip.mediaDuration) && *clip.mediaDuration > 0;
}

}  // namespace

// The clip's own length wins, then the project's source duration for a clip without a path, then
// the library. normalizedTrackClips repeats this order with an index, so a change to one belongs
// in both.
double clipSourceLimit(const TimelineProject& project, const TimelineTrackClip& clip) {
    if (hasUsableMediaDuration(clip)) return *clip.mediaDuration;
    const std::string path =
        clip.mediaRelativePath ? trimmedWhitespaceAndNewlines(*clip.mediaRelativePath) : "";
    if (path.empty()) return clampingSourceDuration(project);
    // The first item with this path and a usable length decides; a matching item with an unusable
    // length is passed over for a later one.
    for (const TimelineMediaItem& item : project.mediaLibrary)
        if (item.relativePath && std::isfinite(item.duration) && item.duration > 0 &&
            trimmedWhitespaceAndNewlines(*item.relativePath) == path)
            return item.duration;
    // Infinity means no upper bound, so a clamp against it leaves large source times alone.
    return std::numeric_limits<double>::infinity();
}

std::vector<TimelineTrackClip> normalizedTrackClips(const std::vector<TimelineTrackClip>& clips,
                                                    const TimelineProject& project,
                                                    double minimumLength) {
    const double D = clampingDuration(project);
    const double S = clampingSourceDuration(project);
    const double unbounded = std::numeric_limits<double>::infinity();

    // Lengths of the library's media by path. A clip of media the library does not list (a
    // voice-over take, say) is bounded by the length it was made with, or keeps its source
    // times when it has none.
    std::unordered_map<std::string, double> mediaLengths;
    // The index is built when the first clip needs it, so clips with their own length or without a
    // path never pay for it.
    bool lengthsBuilt = false;
    auto sourceLimit = [&](const TimelineTrackClip& clip) {
        if (hasUsableMediaDuration(clip)) return *clip.mediaDuration;
        std::string path =
            clip.mediaRelativePath ? trimmedWhitespaceAndNewlines(*clip.mediaRelativePath) : "";
        if (path.empty()) return S;
        if (!lengthsBuilt) {
            for (const TimelineMediaItem& item : project.mediaLibrary) {
                if (!item.relativePath || !std::isfinite(item.duration) || item.duration <= 0)
                    continue;
                // emplace keeps the first length stored for a path, which matches the first-match
                // search in clipSourceLimit.
                mediaLengths.emplace(trimmedWhitespaceAndNewlines(*item.relativePath),
                                     item.duration);
            }
            lengthsBuilt = true;
        }
        auto found = mediaLengths.find(path);
        return found == mediaLengths.end() ? unbounded : found->second;
    };

    std::vector<TimelineTrackClip> result = clips;
    for (TimelineTrackClip& c : result) {
        // An unusable length is removed from the result rather than carried on, so a stored
        // mediaDuration is finite and positive afterwards.
        if (!hasUsableMediaDuration(c)) c.mediaDuration.reset();
        const double limit = sourceLimit(c);
        c.start = clampedOr(c.start, 0, D, 0);
        c.end = clampedOr(c.end, 0, D, 0);
        c.sourceStart = clampedOr(c.sourceStart, 0, limit, 0);
        c.sourceEnd = clampedOr(c.sourceEnd, 0, limit, 0);
        // With no project length there is no room for a clip: its times become 0 and the steps
        // below are skipped, but the clip itself stays in the list.
        if (D <= 0) {
            c.start = c.end = c.sourceStart = c.sourceEnd = 0;
            // The speed is left alone here, but a speed that is not a number cannot be saved.
            if (!std::isfinite(c.speed)) c.speed = 1;
            continue;
        }
        // Reversed pairs are swapped rather than collapsed, so 8 to 3 becomes 3 to 8. This
        // precedes the steps below, which read start and end as an ordered range.
        if (c.start > c.end) std::swap(c.start, c.end);
        if (c.sourceStart > c.sourceEnd) std::swap(c.sourceStart, c.sourceEnd);
        TimelineTimeRange r = withMinimumLengthBothEnds(c.start, c.end, D, minimumLength);
        c.start = r.start;
        c.end = r.end;
        // Speed is limited before it is used to derive a source length below.
        c.speed = clampedNaNTo(c.speed, 0.2, 12, 1);
        // An empty source range is rebuilt from the timeline length, except for a hold, which may
        // keep it. At speed 2, a clip from 1 to 4 needs 6 of source; with sourceStart 5 and limit
        // 10, the end stops at 10 and the start moves back to 4. With a limit below 6, the range
        // is the whole 0 to limit.
        if (!(c.sourceEnd > c.sourceStart) && !c.isHold) {
            double length = std::max(c.speed * std::max(0.0, c.end - c.start), minimumLength);
            c.sourceEnd = std::min(c.sourceStart + length, limit);
            c.sourceStart = std::max(0.0, c.sourceEnd - length);
        }
    }
    return result;
}

// The cap is twice the shorter clip, but at most 5 and at least 0.08. For clips of length 1 and 3
// the cap is 2, so a request of 4 gives 2 and a request of 0.01 gives 0.08.
double clampedClipTransitionDuration(const TimelineTrackClip& leading,
                                     const TimelineTrackClip& trailing, double requested) {
    double leadingLength = leading.end - leading.start;
    double trailingLength = trailing.end - trailing.start;
    double limit = 0.08;
    if (!std::isnan(leadingLength) && !std::isnan(trailingLength))
        limit = std::max(0.08, std::min({2 * leadingLength, 2 * trailingLength, 5.0}));
    // NaN would pass through the max and min below unchanged, so it is caught here. An infinite
    // request also gets 0.45, not the cap, unless the cap is smaller.
    if (!std::isfinite(requested)) return std::min(limit, 0.45);
    return std::min(std::max(requested, 0.08), limit);
}

namespace {

std::optional<TimelineClipTransition> sanitizedClipTransitionBetween(
    const TimelineClipTransition& transition, const TimelineTrackClip* leading,
    const TimelineTrackClip* trailing) {
    if (!leading || !trailing) return std::nullopt;
    if (leading->trackID != transition.trackID || trailing->trackID != transition.trackID)
        return std::nullopt;
    // Ends up to 0.001 apart count as meeting: 4 and 4.0005 do, 4 and 4.01 don't. A NaN time fails
    // the comparison, so the transition is dropped.
    bool touching = std::abs(leading->end - trailing->start) <= 0.001 &&
                    leading->end <= trailing->start + 0.001;
    if (!touching) return std::nullopt;
    TimelineClipTransition t = transition;
    t.duration = clampedClipTransitionDuration(*leading, *trailing, transition.duration);
    t.intensity = clampedOr(transition.intensity, 0, 1, 0);
    t.color = transition.color.clamped();
    t.soundVolume = clampedOr(transition.soundVolume, 0, 1, 1);
    return t;
}

}  // namespace

std::optional<TimelineClipTransition> sanitizedClipTransition(
    const TimelineClipTransition& transition, const std::vector<TimelineTrackClip>& clips) {
    auto byID = [&](const Uuid& id) -> const TimelineTrackClip* {
        auto found = std::find_if(clips.begin(), clips.end(),
                                  [&](const TimelineTrackClip& c) { return c.id == id; });
        return found == clips.end() ? nullptr : &*found;
    };
    return sanitizedClipTransitionBetween(transition, byID(transition.leadingClipID),
                                          byID(transition.trailingClipID));
}

std::vector<TimelineClipTransition> sanitizedClipTransitions(
    const std::vector<TimelineClipTransition>& transitions,
    const std::vector<TimelineTrackClip>& clips) {
    std::vector<TimelineClipTransition> kept;
    if (transitions.empty()) return kept;
    // A few transitions search the clips; more share one index of them, as a search for each
    // made a plan of many transitions cost their count times the clips' at every edit.
    if (transitions.size() <= 16) {
        for (const TimelineClipTransition& transition : transitions)
            if (auto sanitized = sanitizedClipTransition(transition, clips))
                kept.push_back(std::move(*sanitized));
        return kept;
    }
    std::unordered_map<Uuid, const TimelineTrackClip*> byID;
    byID.reserve(clips.size());
    // With duplicate ids the first clip stays, as in the linear search, so both paths give the
    // same result. The pointers refer into clips, which must not change while the index is in use.
    for (const TimelineTrackClip& clip : clips) byID.emplace(clip.id, &clip);
    auto clipWithID = [&](const Uuid& id) -> const TimelineTrackClip* {
        auto found = byID.find(id);
        return found == byID.end() ? nullptr : found->second;
    };
    kept.reserve(transitions.size());
    for (const TimelineClipTransition& transition : transitions)
        if (auto sanitized =
                sanitizedClipTransitionBetween(transition, clipWithID(transition.leadingClipID),
                                               clipWithID(transition.trailingClipID)))
            kept.push_back(std::move(*sanitized));
    return kept;
}

// The cap is half the span between the in and out points, from 0.08 to 5. Points 2 and 8 give a
// cap of 3. An empty, reversed or NaN span fails the test and gives 0.08.
double clampedBoundaryTransitionDuration(const TimelineProject& project, double requested) {
    double span = project.outPoint - project.inPoint;
    double limit = span > 0 ? std::max(0.08, std::min(span / 2, 5.0)) : 0.08;
    if (!std::isfinite(requested)) return std::min(limit, 0.45);
    return std::min(std::max(requested, 0.08), limit);
}

TimelineBoundaryTransition normalizedBoundaryTransition(
    const TimelineBoundaryTransition& transition, TimelineBoundaryTransitionEdge edge,
    const TimelineProject& project) {
    TimelineBoundaryTransition t = transition;
    // The caller's edge replaces the stored one.
    t.edge = edge;
    t.duration = clampedBoundaryTransitionDuration(project, transition.duration);
    t.color = transition.color.clamped();
    t.intensity = clampedOr(transition.intensity, 0, 1, 0);
    return t;
}

std::unordered_map<std::string, std::vector<TimelineTrackClip>> clipsByTrack(
    const std::vector<TimelineTrackClip>& clips) {
    std::unordered_map<std::string, std::vector<TimelineTrackClip>> groups;
    // Clips are copied and keep their input order within a track; the order of the tracks is
    // unspecified.
    for (const TimelineTrackClip& clip : clips) groups[clip.trackID].push_back(clip);
    return groups;
}

bool hasOverlappingClips(const TimelineProject& project, double tolerance) {
    // The groups are copies, so sorting them leaves the project's clip order untouched.
    for (auto& [trackID, clips] : clipsByTrack(project.trackClips)) {
        stableSortByOrder(clips.begin(), clips.end(),
                          [](const TimelineTrackClip& a, const TimelineTrackClip& b) {
                              if (a.start != b.start) return a.start < b.start;
                              return a.end < b.end;
                          });
        // Neighbours are enough: if a clip runs past the start of any later one, it also runs past
        // the next one, which starts no later. With tolerance 0.01, clips 0 to 5.005 and 5 to 8
        // don't count as overlapping.
        for (std::size_t i = 1; i < clips.size(); ++i)
            if (clips[i - 1].end - tolerance > clips[i].start) return true;
    }
    return false;
}

}  // namespace vexelo
