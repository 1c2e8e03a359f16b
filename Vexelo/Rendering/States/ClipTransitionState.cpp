#include "Vexelo/Rendering/States/ClipTransitionState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineAnnotationEasing.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

constexpr double shortestTransitionSpan = 0.0001;
constexpr double boundaryClipTolerance = 0.001;

const Uuid& boundaryTransitionID(TimelineBoundaryTransitionEdge edge) {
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
    transition.duration = clampedBoundaryTransitionDuration(project, boundary.duration);
    transition.easing = boundary.easing;
    transition.direction = boundary.direction;
    transition.color = boundary.color.clamped();
    transition.intensity = clampedOr(boundary.intensity, 0, 1, 0);
    transition.soundEnabled = true;
    transition.soundID = std::nullopt;
    transition.soundVolume = 1;
    return transition;
}

const TimelineTrackClip* clipWithID(const TimelineProject& project, const Uuid& id) {
    for (const TimelineTrackClip& clip : project.trackClips)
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
    const double span = clip.end - clip.start;
    const double divisor = span > shortestTransitionSpan ? span : shortestTransitionSpan;
    double p = (t - clip.start) / divisor;
    p = p > 0 ? std::min(p, 1.0) : 0.0;
    double source = clip.sourceStart + p * std::max(0.0, clip.sourceEnd - clip.sourceStart);
    if (source < 0) source = 0;
    double limit = clip.mediaRelativePath ? clip.sourceEnd : project.sourceDuration;
    if (limit < 0) limit = 0;
    return std::min(source, limit);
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
    std::stable_sort(
        clips.begin(), clips.end(),
        [](const TimelineTrackClip* a, const TimelineTrackClip* b) { return a->start < b->start; });

    auto covers = [&](const TimelineTrackClip* clip) {
        return clip->start - boundaryClipTolerance <= time &&
               time <= clip->end + boundaryClipTolerance;
    };
    if (edge == TimelineBoundaryTransitionEdge::intro) {
        for (const TimelineTrackClip* clip : clips)
            if (covers(clip)) return *clip;
        for (const TimelineTrackClip* clip : clips)
            if (clip->end >= time) return *clip;
        return *clips.front();
    }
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
    const double windowStart =
        intro ? project.inPoint : std::max(project.inPoint, project.outPoint - span);
    const double windowEnd =
        intro ? std::min(project.inPoint + span, project.outPoint) : project.outPoint;
    if (!(windowStart <= t && t <= windowEnd && windowEnd > windowStart)) return std::nullopt;
    std::optional<TimelineTrackClip> clip = boundaryScreenClip(project, edge, edgeTime);
    if (!clip) return std::nullopt;

    ClipTransitionState state;
    state.progress = clampedNaNTo(
        (t - windowStart) / std::max(shortestTransitionSpan, windowEnd - windowStart), 0, 1, 0);
    state.easedProgress = vexelo::easedProgress(boundary->easing, state.progress);
    state.dip = clampedNaNTo(intro ? 1 - state.easedProgress : state.easedProgress, 0, 1, 0);
    state.transition = transitionForBoundary(*boundary, edge, *clip, project);
    state.boundaryEdge = edge;
    state.seamTime = edgeTime;
    state.leadingClip = *clip;
    state.trailingClip = std::move(*clip);
    return state;
}

std::optional<ClipTransitionState> ClipTransitionState::evaluate(const TimelineProject& project,
                                                                 double t) {
    if (auto intro = evaluateBoundary(project, TimelineBoundaryTransitionEdge::intro, t))
        return intro;
    if (auto outro = evaluateBoundary(project, TimelineBoundaryTransitionEdge::outro, t))
        return outro;

    for (const TimelineClipTransition& transition : project.clipTransitions) {
        const TimelineTrackClip* leading = clipWithID(project, transition.leadingClipID);
        if (!leading) continue;
        const TimelineTrackClip* trailing = clipWithID(project, transition.trailingClipID);
        if (!trailing) continue;
        std::optional<TimelineClipTransition> sanitised =
            sanitizedClipTransition(transition, project.trackClips);
        if (!sanitised) continue;
        // The window is centred on the seam.
        const double half = std::max(shortestTransitionSpan, sanitised->duration * 0.5);
        const double seam = leading->end;
        if (!(seam - half <= t && t <= seam + half)) continue;

        ClipTransitionState state;
        state.progress =
            clampedNaNTo((t - (seam - half)) / std::max(shortestTransitionSpan, 2 * half), 0, 1, 0);
        state.easedProgress = vexelo::easedProgress(sanitised->easing, state.progress);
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
