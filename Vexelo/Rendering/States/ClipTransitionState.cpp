/*
 * Finds the transition running at an output time and measures how far it has got. The intro and
 * outro are tried before the seams between clips, so a boundary transition wins over a seam that
 * overlaps it. Both paths work alike: build a time window, reject a t outside it, then derive
 * linear progress, eased progress and dip in that order. A boundary transition is rewritten as an
 * ordinary clip transition whose two sides are the same screen clip, so callers read one shape in
 * both cases.
 */
#include "Vexelo/Rendering/States/ClipTransitionState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineAnnotationEasing.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineRecordedFrame.h"

namespace vexelo {

namespace {

// Lower limit in seconds for window lengths and for the divisors of progress, so a zero duration
// cannot cause a division by zero.
constexpr double shortestTransitionSpan = 0.0001;
// Seconds of slack at both ends of a clip, so one starting 0.0005 s after the in point still
// counts as covering it.
constexpr double boundaryClipTolerance = 0.001;

const Uuid& boundaryTransitionID(TimelineBoundaryTransitionEdge edge) {
    // Parsed once, on the first call; the returned reference stays valid because both IDs are
    // static.
    static const Uuid intro = *Uuid::fromString("00000000-0000-0000-0000-000000000101");
    static const Uuid outro = *Uuid::fromString("00000000-0000-0000-0000-000000000102");
    return edge == TimelineBoundaryTransitionEdge::intro ? intro : outro;
}

TimelineClipTransition transitionForBoundary(const TimelineBoundaryTransition& boundary,
                                             TimelineBoundaryTransitionEdge edge,
                                             const TimelineTrackClip& clip,
                                             const TimelineProject& project) {
    TimelineClipTransition transition;
    transition.id = boundaryTransitionID(edge);
    transition.trackID = clip.trackID;
    transition.leadingClipID = clip.id;
    transition.trailingClipID = clip.id;
    transition.kind = boundary.kind;
    // evaluateBoundary passes the same duration through the same clamp for its window, so the two
    // must change together.
    transition.duration = clampedBoundaryTransitionDuration(project, boundary.duration);
    transition.easing = boundary.easing;
    transition.direction = boundary.direction;
    transition.color = boundary.color.clamped();
    transition.intensity = clampedOr(boundary.intensity, 0, 1, 0);
    // The sound fields are constants; nothing from the boundary transition feeds them.
    transition.soundEnabled = true;
    transition.soundID = std::nullopt;
    transition.soundVolume = 1;
    return transition;
}

// Sanitised seam transitions last at most 5 s, so a seam more than half that away from t has no
// window holding t; the margin only absorbs rounding.
constexpr double longestSeamHalfWindow = 2.5 + 0.001;

// Linear search where the first match wins if IDs repeat. The pointer refers into the vector and
// lasts only while that vector is unchanged.
const TimelineTrackClip* clipWithID(const std::vector<TimelineTrackClip>& clips, const Uuid& id) {
    for (const TimelineTrackClip& clip : clips)
        if (clip.id == id) return &clip;
    return nullptr;
}

}  // namespace

ClipTransitionState::ClipTransitionState() = default;
ClipTransitionState::ClipTransitionState(const ClipTransitionState&) = default;
ClipTransitionState::ClipTransitionState(ClipTransitionState&&) noexcept = default;
ClipTransitionState& ClipTransitionState::operator=(const ClipTransitionState&) = default;
ClipTransitionState& ClipTransitionState::operator=(ClipTransitionState&&) noexcept = default;
ClipTransitionState::~ClipTransitionState() = default;
bool ClipTransitionState::operator==(const ClipTransitionState&) const = default;

double clipSourceTime(const TimelineTrackClip& clip, const TimelineProject& project, double t) {
    return recordedSourceTime(clip, project, t);
}

std::optional<TimelineTrackClip> boundaryScreenClip(const TimelineProject& project,
                                                    TimelineBoundaryTransitionEdge edge,
                                                    double time) {
    std::unordered_set<std::string> screenTracks;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screenTracks.insert(track.id);
    std::vector<const TimelineTrackClip*> clips;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (screenTracks.contains(clip.trackID)) clips.push_back(&clip);
    if (clips.empty()) return std::nullopt;
    // Stable, so clips with equal starts keep their project order and the same one is picked on
    // each call.
    std::stable_sort(
        clips.begin(), clips.end(),
        [](const TimelineTrackClip* a, const TimelineTrackClip* b) { return a->start < b->start; });

    auto covers = [&](const TimelineTrackClip* clip) {
        return clip->start - boundaryClipTolerance <= time &&
               time <= clip->end + boundaryClipTolerance;
    };
    // Searches from the earliest clip: one covering the time, else the first that ends at or after
    // it, else the earliest of all. With clips at 0–4 and 6–9 and an in point of 5, this picks
    // 6–9, the clip after the gap.
    if (edge == TimelineBoundaryTransitionEdge::intro) {
        for (const TimelineTrackClip* clip : clips)
            if (covers(clip)) return *clip;
        for (const TimelineTrackClip* clip : clips)
            if (clip->end >= time) return *clip;
        return *clips.front();
    }
    // The mirror image, from the latest clip backwards. For the same clips and an out point of 5
    // it picks 0–4, the clip before the gap.
    for (auto it = clips.rbegin(); it != clips.rend(); ++it)
        if (covers(*it)) return **it;
    for (auto it = clips.rbegin(); it != clips.rend(); ++it)
        if ((*it)->start <= time) return **it;
    return *clips.back();
}

std::optional<ClipTransitionState> ClipTransitionState::evaluateBoundary(
    const TimelineProject& project, TimelineBoundaryTransitionEdge edge, double t) {
    const bool intro = edge == TimelineBoundaryTransitionEdge::intro;
    const std::optional<TimelineBoundaryTransition>& boundary =
        intro ? project.introTransition : project.outroTransition;
    if (!boundary) return std::nullopt;
    const double edgeTime = intro ? project.inPoint : project.outPoint;
    const double span = std::max(shortestTransitionSpan,
                                 clampedBoundaryTransitionDuration(project, boundary->duration));
    // The window is cut to the project's in and out points. With in 2, out 10 and a span of 1, the
    // intro runs 2–3 and the outro 9–10.
    const double windowStart =
        intro ? project.inPoint : std::max(project.inPoint, project.outPoint - span);
    const double windowEnd =
        intro ? std::min(project.inPoint + span, project.outPoint) : project.outPoint;
    // Written as a negated condition so that a NaN time is rejected too. The last test refuses an
    // empty range, where in and out points coincide.
    if (!(windowStart <= t && t <= windowEnd && windowEnd > windowStart)) return std::nullopt;
    std::optional<TimelineTrackClip> clip = boundaryScreenClip(project, edge, edgeTime);
    if (!clip) return std::nullopt;

    ClipTransitionState state;
    // Divides by the length of the cut window rather than the full span, so progress still reaches
    // 1 in a project shorter than the transition.
    state.progress = clampedNaNTo(
        (t - windowStart) / std::max(shortestTransitionSpan, windowEnd - windowStart), 0, 1, 0);
    state.easedProgress = vexelo::easedProgress(boundary->easing, state.progress);
    // The intro starts fully dipped and clears, the outro does the reverse: eased progress 0.25
    // gives 0.75 and 0.25.
    state.dip = clampedNaNTo(intro ? 1 - state.easedProgress : state.easedProgress, 0, 1, 0);
    state.transition = transitionForBoundary(*boundary, edge, *clip, project);
    state.boundaryEdge = edge;
    state.seamTime = edgeTime;
    state.leadingClip = *clip;
    // The move must come last, since the lines above still read the clip.
    state.trailingClip = std::move(*clip);
    return state;
}

std::optional<ClipTransitionState> ClipTransitionState::evaluate(const TimelineProject& project,
                                                                 double t) {
    if (auto intro = evaluateBoundary(project, TimelineBoundaryTransitionEdge::intro, t))
        return intro;
    if (auto outro = evaluateBoundary(project, TimelineBoundaryTransitionEdge::outro, t))
        return outro;

    // Only clips ending near t can lead a seam in progress; looking those up first keeps a long
    // project's per-frame cost at one pass over its clips.
    const std::vector<TimelineTrackClip>& clips = project.trackClips;
    std::vector<const TimelineTrackClip*> nearSeams;
    for (const TimelineTrackClip& clip : clips) {
        if (std::abs(clip.end - t) <= longestSeamHalfWindow) nearSeams.push_back(&clip);
    }
    for (const TimelineClipTransition& transition : project.clipTransitions) {
        const auto firstNear = std::find_if(
            nearSeams.begin(), nearSeams.end(),
            [&](const TimelineTrackClip* clip) { return clip->id == transition.leadingClipID; });
        if (firstNear == nearSeams.end()) continue;
        // The full list decides which clip owns the ID. If IDs repeat and its first holder ends
        // far from t, the near clip is a later duplicate and the transition is skipped, just as a
        // search without the shortcut would do.
        const TimelineTrackClip* leading = clipWithID(clips, transition.leadingClipID);
        if (leading != *firstNear) continue;
        const TimelineTrackClip* trailing = clipWithID(clips, transition.trailingClipID);
        if (!trailing) continue;
        // Left until both clips are found, so the cheaper lookups discard most candidates first;
        // an empty result drops the transition.
        std::optional<TimelineClipTransition> sanitised =
            sanitizedClipTransition(transition, clips);
        if (!sanitised) continue;
        // The window is centred on the seam.
        const double half = std::max(shortestTransitionSpan, sanitised->duration * 0.5);
        const double seam = leading->end;
        // With a seam at 12 and a duration of 2 the window is 11–13, and t = 11.5 gives progress
        // 0.25.
        if (!(seam - half <= t && t <= seam + half)) continue;

        ClipTransitionState state;
        state.progress =
            clampedNaNTo((t - (seam - half)) / std::max(shortestTransitionSpan, 2 * half), 0, 1, 0);
        state.easedProgress = vexelo::easedProgress(sanitised->easing, state.progress);
        // Rises to 1 at eased progress 0.5 and falls back to 0; 0.25 gives 0.5. The peak follows
        // the easing, so it need not fall exactly on the seam.
        state.dip = clampedNaNTo(1 - std::abs(2 * state.easedProgress - 1), 0, 1, 0);
        state.transition = std::move(*sanitised);
        state.seamTime = seam;
        state.leadingClip = *leading;
        state.trailingClip = *trailing;
        return state;
    }
    return std::nullopt;
}

}  // namespace vexelo
