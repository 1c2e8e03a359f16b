/*
 * Finds the places where neighbouring clips of a track meet and turns them into positioned
 * controls that can be hit-tested and pressed. TimelineSeamIndex computes the merge and transition
 * seams once per track, and clipSeamControls asks it for a time range, decides which seams show
 * something and lays out the result. clipSeamControlAt then picks a control from that list and
 * pressClipSeamControl turns it into store edits. Times become row positions through one helper
 * that lays the whole project duration over laneWidth, so the same laneWidth has to be passed
 * throughout. The index holds only what it read when built, so it must be rebuilt once clipKey
 * changes.
 */
#include "Vexelo/Editor/Timeline/ClipSeams.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipMerge.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Applied to three different quantities in continues: timeline seconds, source seconds and speed.
constexpr double mergeTolerance = 0.0001;
// Ten times looser than mergeTolerance. Since both seam lists walk the same neighbours, every
// merge seam is therefore also a transition seam, which clipSeamControls relies on when it looks
// for split points.
constexpr double transitionTolerance = 0.001;
constexpr double controlSize = 24;
constexpr double mergeButtonSize = 16;

// The pointers lead into project.trackClips, so they hold only as long as that list is left
// unchanged.
std::vector<const TimelineTrackClip*> clipsInStartOrder(const TimelineProject& project,
                                                        const std::string& trackID) {
    std::vector<const TimelineTrackClip*> clips;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == trackID) clips.push_back(&clip);
    // Stable, so clips with equal starts keep their order in the project and the seams come out
    // the same on each call.
    std::stable_sort(clips.begin(), clips.end(),
                     [](const auto* a, const auto* b) { return a->start < b->start; });
    return clips;
}

// The absolute difference accepts a small overlap as well as a small gap. A left clip ending at
// 5.0005 and a right one starting at 5.0 differ by 0.0005: that is a transition seam but not a
// merge seam.
bool touches(const TimelineTrackClip& left, const TimelineTrackClip& right, double tolerance) {
    return std::abs(left.end - right.start) <= tolerance;
}

// Tells a plain split from a real cut. Splitting a clip where its source is at 4 leaves sourceEnd
// 4 and sourceStart 4, so the halves continue each other. If the right half then begins at source
// 5, material is missing between them and they no longer do, although they still touch on the
// timeline.
bool continues(const TimelineTrackClip& left, const TimelineTrackClip& right) {
    return touches(left, right, mergeTolerance) &&
           std::abs(left.sourceEnd - right.sourceStart) <= mergeTolerance &&
           std::abs(left.speed - right.speed) <= mergeTolerance;
}

// The seam's time is the left clip's end, not the right one's start, which may differ by up to the
// tolerance. Both seam lists use this, so one pair of clips has the same time in each.
TrackMergeSeam seamOf(const TimelineTrackClip& left, const TimelineTrackClip& right) {
    return {left.id, right.id, left.end};
}

const TimelineTrackClip* clipWithID(const TimelineProject& project, const Uuid& id) {
    return firstClipWithID(project, id);
}

// Laid over the full project duration, not the trimmed part between inPoint and outPoint.
double x(const TimelineProject& project, double t, double laneWidth) {
    return TimelineTimeConversions{project.duration}.timelineX(t, laneWidth);
}

bool nearHover(const TimelineProject& project, const TimelineEditorState& state, double t,
               double laneWidth, double radius) {
    // This check must come first: it includes hoverPreviewTime.has_value(), without which the
    // dereference below would be undefined. The distance is measured in points rather than
    // seconds, so the radius feels the same at every zoom.
    return seamHoverControlsAllowed(state) &&
           std::abs(x(project, t, laneWidth) - x(project, *state.hoverPreviewTime, laneWidth)) <=
               radius;
}

// The caller passes in the transition and the split-point answer, so a loop that already knows
// them does not look them up again. A split point wins over everything else and hides the control,
// even with a transition there. Otherwise a seam with a transition shows its chip, and an empty
// seam shows its button only near the pointer.
bool showsTransitionControlOf(const TimelineProject& project, const TimelineEditorState& state,
                              const TrackMergeSeam& seam, const TimelineClipTransition* transition,
                              bool splitPoint, double laneWidth) {
    if (splitPoint) return false;
    if (transition &&
        isTimelineItemSelected(project, TimelineSelectionItem::clipTransition(transition->id)))
        return true;
    if (nearHover(project, state, seam.t, laneWidth, transitionHoverRadius)) return true;
    return transition != nullptr;
}

const char* edgeWord(TimelineBoundaryTransitionEdge edge) {
    return edge == TimelineBoundaryTransitionEdge::intro ? "Intro" : "Outro";
}

// Both ends' times of a trimmed project's edge control, by the rules of its width.
std::pair<double, double> boundarySpan(const TimelineProject& project,
                                       const TimelineBoundaryTransition& transition) {
    const double length = project.outPoint - project.inPoint;
    // The cap is half the trimmed length, but never under 0.08 s nor over 5 s. A 6 s project gives
    // 3, a 20 s one gives 5, and a 0.1 s one, whose half is 0.05, gives 0.08.
    const double cap = (length <= 0 || length * 0.5 <= 0.08) ? 0.08 : std::min(length * 0.5, 5.0);
    // The finite check comes before std::max, so NaN and infinity both become 0.45 instead of
    // reaching the arithmetic below.
    const double d =
        std::isfinite(transition.duration) ? std::max(0.08, transition.duration) : 0.45;
    // With 20 s between the points and a duration of 8 this is 5, so an outro covers the last 5 s.
    // The stored duration is not changed, only the drawn span.
    const double effective = std::min(cap, d);
    // The span is also held inside the in and out points, because the 0.08 s minimum can be longer
    // than a very short project.
    if (transition.edge == TimelineBoundaryTransitionEdge::intro)
        return {project.inPoint, std::min(project.inPoint + effective, project.outPoint)};
    return {std::max(project.inPoint, project.outPoint - effective), project.outPoint};
}

// Needs seams sorted by t, as the index's constructor leaves them. Both ends of the range are
// inclusive, and a range with from after to yields nothing.
std::vector<TrackMergeSeam> seamsBetween(const std::vector<TrackMergeSeam>& seams, double from,
                                         double to) {
    auto byTime = [](const TrackMergeSeam& s, double t) { return s.t < t; };
    auto begin = std::lower_bound(seams.begin(), seams.end(), from, byTime);
    std::vector<TrackMergeSeam> out;
    for (auto it = begin; it != seams.end() && it->t <= to; ++it) out.push_back(*it);
    return out;
}

}  // namespace

std::string transitionSeamID(const TrackMergeSeam& seam) {
    return "transition-" + seam.id();
}

// Only direct neighbours in start order are compared. With clips at 0-10, 2-4 and 10-12 the first
// and last touch, but the middle one stands between them, so there is no seam. A track with fewer
// than two clips gives an empty list.
std::vector<TrackMergeSeam> mergeSeams(const TimelineProject& project, const std::string& trackID) {
    const auto clips = clipsInStartOrder(project, trackID);
    std::vector<TrackMergeSeam> seams;
    for (std::size_t i = 1; i < clips.size(); ++i)
        if (continues(*clips[i - 1], *clips[i])) seams.push_back(seamOf(*clips[i - 1], *clips[i]));
    return seams;
}

// Walks the same neighbours as mergeSeams but ignores source and speed, so clips of unrelated
// recordings qualify too.
std::vector<TrackMergeSeam> transitionSeams(const TimelineProject& project,
                                            const std::string& trackID) {
    const auto clips = clipsInStartOrder(project, trackID);
    std::vector<TrackMergeSeam> seams;
    for (std::size_t i = 1; i < clips.size(); ++i)
        if (touches(*clips[i - 1], *clips[i], transitionTolerance))
            seams.push_back(seamOf(*clips[i - 1], *clips[i]));
    return seams;
}

TimelineSeamIndex::TimelineSeamIndex(const TimelineProject& project) {
    std::unordered_map<std::string, bool> seen;
    for (const TimelineTrackClip& clip : project.trackClips) {
        // emplace reports true only for the first clip of a track, so each track is worked out
        // once however many clips it has.
        if (seen.emplace(clip.trackID, true).second) {
            TrackSeams seams{mergeSeams(project, clip.trackID),
                             transitionSeams(project, clip.trackID)};
            // Left ends ascend with the starts unless clips overlap; binary search needs order.
            auto byTime = [](const TrackMergeSeam& a, const TrackMergeSeam& b) {
                return a.t < b.t;
            };
            std::stable_sort(seams.merge.begin(), seams.merge.end(), byTime);
            std::stable_sort(seams.transition.begin(), seams.transition.end(), byTime);
            // Tracks without seams are left out. The lookups below treat a missing track as having
            // none, so the two cases read the same.
            if (!seams.merge.empty() || !seams.transition.empty())
                m_tracks.emplace(clip.trackID, std::move(seams));
        }
    }
}

std::vector<TrackMergeSeam> TimelineSeamIndex::mergeSeamsBetween(const std::string& trackID,
                                                                 double from, double to) const {
    const auto it = m_tracks.find(trackID);
    return it == m_tracks.end() ? std::vector<TrackMergeSeam>{}
                                : seamsBetween(it->second.merge, from, to);
}

std::vector<TrackMergeSeam> TimelineSeamIndex::transitionSeamsBetween(const std::string& trackID,
                                                                      double from,
                                                                      double to) const {
    const auto it = m_tracks.find(trackID);
    return it == m_tracks.end() ? std::vector<TrackMergeSeam>{}
                                : seamsBetween(it->second.transition, from, to);
}

std::size_t TimelineSeamIndex::clipKey(const TimelineProject& project) {
    std::size_t key = project.trackClips.size();
    // Multiplying before the xor makes the result depend on order, so swapping two clips or two
    // fields counts as a change. List order matters because it settles the order of clips with
    // equal starts. The product may wrap, which is well defined for an unsigned type.
    auto mix = [&key](std::size_t v) { key = key * 1000003u ^ v; };
    for (const TimelineTrackClip& clip : project.trackClips) {
        mix(std::hash<std::string>{}(clip.trackID));
        mix(std::hash<Uuid>{}(clip.id));
        for (double v : {clip.start, clip.end, clip.sourceStart, clip.sourceEnd, clip.speed})
            mix(std::hash<double>{}(v));
    }
    return key;
}

// The direction counts: a transition from B to A does not match a seam from A to B. The pointer
// leads into project.clipTransitions and must not be kept across an edit of the project.
const TimelineClipTransition* seamTransition(const TimelineProject& project,
                                             const TrackMergeSeam& seam) {
    for (const TimelineClipTransition& transition : project.clipTransitions)
        if (transition.leadingClipID == seam.leftClipID &&
            transition.trailingClipID == seam.rightClipID)
            return &transition;
    return nullptr;
}

bool seamHoverControlsAllowed(const TimelineEditorState& state) {
    return state.interactionMode == TimelineInteractionMode::select && !state.activeDragClipID &&
           !state.activeZoomCameraKeyframeID && !state.isItemDragging &&
           state.hoverPreviewTime.has_value();
}

// For a single seam without an index. The split-point answer comes from canMergeAdjacentClips
// here, while clipSeamControls takes it from the indexed merge seams.
bool showsTransitionControl(const TimelineProject& project, const TimelineEditorState& state,
                            const TrackMergeSeam& seam, double laneWidth) {
    return showsTransitionControlOf(
        project, state, seam, seamTransition(project, seam),
        canMergeAdjacentClips(project, seam.leftClipID, seam.rightClipID), laneWidth);
}

double transitionControlWidth(const TimelineProject& project,
                              const TimelineClipTransition* transition, const TrackMergeSeam& seam,
                              double laneWidth) {
    if (!transition) return controlSize;
    // Half the duration lies on each side of the seam. The floor also catches NaN, since std::max
    // returns its first argument when the comparison is false.
    const double half = std::max(0.0001, transition->duration * 0.5);
    const TimelineTrackClip* left = clipWithID(project, seam.leftClipID);
    const TimelineTrackClip* right = clipWithID(project, seam.rightClipID);
    // For a seam at 10 s and a duration of 1 s the span is 9.5 to 10.5. If the left clip starts
    // only at 9.8, it shrinks to 9.8 to 10.5. A clip that is not found sets no limit on its side.
    const double from = left ? std::max(seam.t - half, left->start) : seam.t - half;
    const double to = right ? std::min(right->end, seam.t + half) : seam.t + half;
    return std::max(controlSize, x(project, to, laneWidth) - x(project, from, laneWidth));
}

bool isMergeSeamHovered(const TimelineProject& project, const TimelineEditorState& state,
                        const TrackMergeSeam& seam, double laneWidth) {
    return nearHover(project, state, seam.t, laneWidth, mergeHoverRadius);
}

// Both branches are lvalues of one type, so this returns a reference to the project's own optional
// without a copy. It is valid only as long as the project is.
const std::optional<TimelineBoundaryTransition>& boundaryTransition(
    const TimelineProject& project, TimelineBoundaryTransitionEdge edge) {
    return edge == TimelineBoundaryTransitionEdge::intro ? project.introTransition
                                                         : project.outroTransition;
}

double boundaryTransitionWidth(const TimelineProject& project, TimelineBoundaryTransitionEdge edge,
                               double laneWidth) {
    const auto& transition = boundaryTransition(project, edge);
    if (!transition) return controlSize;
    const auto [from, to] = boundarySpan(project, *transition);
    return std::max(controlSize, x(project, to, laneWidth) - x(project, from, laneWidth));
}

TimelineBoundaryTransition defaultBoundaryTransition(TimelineBoundaryTransitionEdge edge) {
    TimelineBoundaryTransition transition;
    transition.edge = edge;
    transition.kind = TimelineClipTransitionKind::dissolve;
    // The same value boundarySpan falls back to. On a 0.5 s project it is still stored as 0.45,
    // but drawn as 0.25.
    transition.duration = 0.45;
    transition.easing = TimelineAnnotationEasing::easeInOut;
    transition.direction = TimelineClipTransitionDirection::left;
    transition.color = {0, 0, 0, 1};
    transition.intensity = 1;
    return transition;
}

std::string boundaryTransitionHelp(const TimelineProject& project,
                                   TimelineBoundaryTransitionEdge edge) {
    const auto& transition = boundaryTransition(project, edge);
    if (!transition) return std::string("Add ") + edgeWord(edge) + " transition";
    return std::string("Edit ") + edgeWord(edge) + " " + std::string(displayName(transition->kind));
}

std::string transitionSeamHelp(const TimelineClipTransition* transition) {
    return transition ? std::string(displayName(transition->kind)) : "Add transition";
}

std::vector<ClipSeamControl> clipSeamControls(const TimelineProject& project,
                                              const TimelineEditorState& state,
                                              const TimelineSeamIndex& seams,
                                              const TimelineTrack& track, double laneWidth,
                                              double laneHeight, double from, double to) {
    std::vector<ClipSeamControl> controls;
    using Kind = ClipSeamControl::Kind;
    const bool onScreen = track.kind == TimelineTrackKind::screencast;
    // The 24 pt controls rest on the row's bottom edge.
    const double controlY = laneHeight - controlSize;
    if (onScreen) {
        // A chip spans half its transition on each side of the seam and at least 12 pt, so seams
        // that far outside the range still reach into it.
        double reach = TimelineTimeConversions{project.duration}.timeSpan(controlSize, laneWidth);
        // The widest transition of the whole project sets the reach, as the time-sorted seams say
        // nothing about how far each one extends. Non-finite durations are skipped, since an
        // infinite one would make the range unbounded.
        for (const TimelineClipTransition& transition : project.clipTransitions)
            if (std::isfinite(transition.duration))
                reach = std::max(reach, transition.duration * 0.5);
        const auto transitionSeamsShown =
            seams.transitionSeamsBetween(track.id, from - reach, to + reach);
        // Queried over the same range as the transition seams. A pair has the same time in both
        // lists, so its merge seam cannot be missed at the edge of the range.
        const auto mergeShown = seams.mergeSeamsBetween(track.id, from - reach, to + reach);
        for (const TrackMergeSeam& seam : transitionSeamsShown) {
            // Compared by clip pair, not by time, as two seams of overlapping clips could share a
            // time.
            const bool splitPoint =
                std::any_of(mergeShown.begin(), mergeShown.end(), [&](const TrackMergeSeam& m) {
                    return m.leftClipID == seam.leftClipID && m.rightClipID == seam.rightClipID;
                });
            const TimelineClipTransition* transition = seamTransition(project, seam);
            if (!showsTransitionControlOf(project, state, seam, transition, splitPoint, laneWidth))
                continue;
            ClipSeamControl c;
            c.kind = transition ? Kind::transitionChip : Kind::addTransition;
            c.width = transitionControlWidth(project, transition, seam, laneWidth);
            c.height = controlSize;
            c.x = x(project, seam.t, laneWidth) - c.width / 2;
            c.y = controlY;
            c.seam = seam;
            c.help = transitionSeamHelp(transition);
            // Only chips carry an id, code and selection; on an add button transitionID stays
            // empty.
            if (transition) {
                c.transitionID = transition->id;
                c.code = std::string(shortLabel(transition->kind));
                c.selected = isTimelineItemSelected(
                    project, TimelineSelectionItem::clipTransition(transition->id));
            }
            controls.push_back(std::move(c));
        }
        // Both ends are added whatever from and to are, set or not, so an empty edge always offers
        // its button.
        for (TimelineBoundaryTransitionEdge edge :
             {TimelineBoundaryTransitionEdge::intro, TimelineBoundaryTransitionEdge::outro}) {
            ClipSeamControl c;
            c.kind = edge == TimelineBoundaryTransitionEdge::intro ? Kind::intro : Kind::outro;
            c.edge = edge;
            c.width = boundaryTransitionWidth(project, edge, laneWidth);
            c.height = controlSize;
            // The intro grows rightwards from the in point, the outro leftwards from the out
            // point, so both stay inside the trimmed part even at the 24 pt minimum, provided that
            // part is wide enough.
            c.x = edge == TimelineBoundaryTransitionEdge::intro
                      ? x(project, project.inPoint, laneWidth)
                      : x(project, project.outPoint, laneWidth) - c.width;
            c.y = controlY;
            c.help = boundaryTransitionHelp(project, edge);
            if (const auto& transition = boundaryTransition(project, edge)) {
                c.code = std::string(shortLabel(transition->kind));
                c.selected = isTimelineItemSelected(
                    project, TimelineSelectionItem::boundaryTransition(edge));
            }
            controls.push_back(std::move(c));
        }
    }
    // Checked once up front, so no merge seam is looked up while nothing can be hovered. This part
    // runs for every kind of track and comes last, which puts the merge buttons on top in the
    // list.
    if (seamHoverControlsAllowed(state)) {
        // A button drawn around a seam just outside the range still reaches into it.
        const double reach =
            TimelineTimeConversions{project.duration}.timeSpan(mergeButtonSize, laneWidth);
        for (const TrackMergeSeam& seam :
             seams.mergeSeamsBetween(track.id, from - reach, to + reach)) {
            if (!isMergeSeamHovered(project, state, seam, laneWidth)) continue;
            ClipSeamControl c;
            c.kind = Kind::merge;
            c.z = 7;
            c.width = c.height = mergeButtonSize;
            c.x = x(project, seam.t, laneWidth) - mergeButtonSize / 2;
            // Centred 17 pt above the row's middle, over the clips' upper edge.
            c.y = laneHeight / 2 - 17 - mergeButtonSize / 2;
            c.seam = seam;
            c.help = "Merge adjacent clips";
            controls.push_back(std::move(c));
        }
    }
    return controls;
}

// Using >= lets the later of two overlapping controls with equal z win, matching the bottom-first
// order of the list. A merge button with z 7 beats a chip with z 6 wherever they stand. The
// pointer leads into controls and is invalid once that list is rebuilt.
const ClipSeamControl* clipSeamControlAt(const std::vector<ClipSeamControl>& controls, double px,
                                         double py) {
    const ClipSeamControl* hit = nullptr;
    for (const ClipSeamControl& c : controls)
        if (c.contains(px, py) && (!hit || c.z >= hit->z)) hit = &c;
    return hit;
}

void pressClipSeamControl(TimelineEditorStore& store, TimelineEditorState& state,
                          const ClipSeamControl& control, TimelineClickModifiers modifiers) {
    using Kind = ClipSeamControl::Kind;
    switch (control.kind) {
        case Kind::addTransition: {
            store.apply(TimelineEditOperation::AddClipTransition{control.seam.t});
            // The edit takes only a time, so the new transition's id is found by reading the
            // project again and matching the seam's clip pair. If none was added there, nothing is
            // selected, but the inspector is still focused.
            if (const TimelineClipTransition* added = seamTransition(store.project(), control.seam))
                store.apply(TimelineEditOperation::SelectTimelineItem{
                    TimelineSelectionItem::clipTransition(added->id)});
            focusInspector(state, InspectorTab::animation, std::nullopt);
            return;
        }
        case Kind::transitionChip:
            if (control.transitionID)
                handleTimelineItemClick(
                    store, state, TimelineSelectionItem::clipTransition(*control.transitionID),
                    InspectorTab::animation, modifiers);
            return;
        case Kind::merge:
            store.apply(TimelineEditOperation::MergeAdjacentClips{control.seam.leftClipID,
                                                                  control.seam.rightClipID});
            return;
        case Kind::intro:
        case Kind::outro:
            // Asks the store rather than the control, which may be older than the project. A
            // transition set since the layout is then selected instead of being overwritten by the
            // default.
            if (boundaryTransition(store.project(), control.edge)) {
                handleTimelineItemClick(store, state,
                                        TimelineSelectionItem::boundaryTransition(control.edge),
                                        InspectorTab::animation, modifiers);
                return;
            }
            // The edge travels inside the transition, so the edit needs no separate argument for
            // it.
            store.apply(TimelineEditOperation::SetBoundaryTransition{
                defaultBoundaryTransition(control.edge)});
            focusInspector(state, InspectorTab::animation, std::nullopt);
            return;
    }
}

}  // namespace vexelo
