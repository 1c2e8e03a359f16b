/*
 * Edits the blends between adjoining clips and the intro and outro transitions of a project. The
 * reduce overloads at the bottom unpack their payload and pass the project on to a helper, which
 * changes the stored transitions, the timeline selection or both. Adding and updating re-sort the
 * clip transition list afterwards, so positions in it do not outlive an edit and ids are used
 * instead. A false result covers requests that found nothing to act on as well as mere selection
 * changes, while the deletes report true whatever they found.
 */
#include <algorithm>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipMerge.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipTransitions.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceTransitionsCases.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineDeletion.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using Item = TimelineSelectionItem;

// A wish, not a guarantee: addClipTransition passes it through a clamp that also sees both clips.
constexpr double preferredClipTransitionDuration = 0.45;

// Adds a dissolve at the seam nearest to what clipPairAtSeam resolves for the time. Without a clip
// pair there nothing happens, not even to the selection.
bool addClipTransition(TimelineProject& project, double seamTime) {
    auto pair = clipPairAtSeam(project, seamTime);
    if (!pair) return false;
    // A seam that a plain split left behind plays on seamlessly: nothing to blend.
    if (canMergeAdjacentClips(project, pair->leading.id, pair->trailing.id)) return false;

    // A seam holds one transition at most, recognised by track and both clip ids together. Asking
    // again selects the one already there and reports false, since the document stays as it was.
    auto existing = std::find_if(project.clipTransitions.begin(), project.clipTransitions.end(),
                                 [&](const TimelineClipTransition& t) {
                                     return t.trackID == pair->leading.trackID &&
                                            t.leadingClipID == pair->leading.id &&
                                            t.trailingClipID == pair->trailing.id;
                                 });
    if (existing != project.clipTransitions.end()) {
        selectTimelineItem(project, Item::clipTransition(existing->id));
        return false;
    }

    TimelineClipTransition transition;
    transition.id = Uuid::random();
    transition.trackID = pair->leading.trackID;
    transition.leadingClipID = pair->leading.id;
    transition.trailingClipID = pair->trailing.id;
    transition.kind = TimelineClipTransitionKind::dissolve;
    transition.duration = clampedClipTransitionDuration(pair->leading, pair->trailing,
                                                        preferredClipTransitionDuration);
    transition.easing = TimelineAnnotationEasing::easeInOut;
    transition.direction = TimelineClipTransitionDirection::left;
    transition.color = TimelineRGBAColor{0, 0, 0, 1};
    transition.intensity = 1;
    transition.soundEnabled = true;
    transition.soundID = std::nullopt;
    transition.soundVolume = 1;
    // The id is copied out first because the transition is moved into the list on the next line,
    // and the sort may then place it anywhere.
    const Uuid id = transition.id;
    project.clipTransitions.push_back(std::move(transition));
    sortClipTransitions(project);
    selectTimelineItem(project, Item::clipTransition(id));
    return true;
}

// Replaces the stored transition that has the same id. An unknown id, or a value the sanitizer
// turns down, leaves the stored one untouched.
bool updateClipTransition(TimelineProject& project, const TimelineClipTransition& transition) {
    auto stored =
        std::find_if(project.clipTransitions.begin(), project.clipTransitions.end(),
                     [&](const TimelineClipTransition& t) { return t.id == transition.id; });
    if (stored == project.clipTransitions.end()) return false;
    // Checked against the project's current clips before anything is written, so a refused value
    // cannot leave a half-made change.
    auto sanitized = sanitizedClipTransition(transition, project.trackClips);
    if (!sanitized) return false;
    *stored = std::move(*sanitized);
    // Must follow the assignment: sorting moves elements, after which the iterator may point at
    // another transition.
    sortClipTransitions(project);
    return true;
}

// No id clears the timeline selection, a known id selects that transition, and an unknown id keeps
// the selection as it is. The result is false in all three cases because selecting does not change
// the document.
bool selectClipTransition(TimelineProject& project, const std::optional<Uuid>& id) {
    if (!id) {
        selectTimelineItem(project, std::nullopt);
    } else if (std::any_of(project.clipTransitions.begin(), project.clipTransitions.end(),
                           [&](const TimelineClipTransition& t) { return t.id == *id; })) {
        selectTimelineItem(project, Item::clipTransition(*id));
    }
    return false;
}

bool deleteClipTransition(TimelineProject& project, const Uuid& id) {
    erase_if(project.clipTransitions, [&](const TimelineClipTransition& t) { return t.id == id; });
    // The whole selection is dropped only when this transition was the primary one.
    if (project.selectedClipTransitionID == id) selectTimelineItem(project, std::nullopt);
    // The transition may also be part of a multiple selection without being the primary item, so
    // its entry is removed separately. Erasing an absent entry does nothing.
    project.selectedTimelineItems.erase(Item::clipTransition(id));
    return true;
}

// Stores the intro or the outro, replacing what was there, and selects it. The edge inside the
// payload decides which of the two slots is written.
bool setBoundaryTransition(TimelineProject& project, const TimelineBoundaryTransition& transition) {
    const TimelineBoundaryTransitionEdge edge = transition.edge;
    TimelineBoundaryTransition sanitized = normalizedBoundaryTransition(transition, edge, project);
    if (edge == TimelineBoundaryTransitionEdge::intro)
        project.introTransition = std::move(sanitized);
    else
        project.outroTransition = std::move(sanitized);
    selectTimelineItem(project, Item::boundaryTransition(edge));
    return true;
}

bool selectBoundaryTransition(TimelineProject& project,
                              const std::optional<TimelineBoundaryTransitionEdge>& edge) {
    if (!edge) {
        selectTimelineItem(project, std::nullopt);
        return false;
    }
    // The slot may be empty. In that case the request is ignored and the current selection stays,
    // so the selection does not come to name a boundary transition that does not exist.
    const auto& stored = *edge == TimelineBoundaryTransitionEdge::intro ? project.introTransition
                                                                        : project.outroTransition;
    if (stored) selectTimelineItem(project, Item::boundaryTransition(*edge));
    return false;
}

}  // namespace

namespace transitions {

bool reduce(TimelineEditContext& context, const Op::AddClipTransition& payload) {
    return addClipTransition(context.project, payload.seamTime);
}

bool reduce(TimelineEditContext& context, const Op::UpdateClipTransition& payload) {
    return updateClipTransition(context.project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::SelectClipTransition& payload) {
    return selectClipTransition(context.project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::DeleteClipTransition& payload) {
    return deleteClipTransition(context.project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::SetBoundaryTransition& payload) {
    return setBoundaryTransition(context.project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::SelectBoundaryTransition& payload) {
    return selectBoundaryTransition(context.project, payload.value);
}

// Goes straight to the shared deletion helper, so the clean-up rules are not repeated here.
bool reduce(TimelineEditContext& context, const Op::DeleteBoundaryTransition& payload) {
    deleteBoundaryTransition(context.project, payload.edge);
    return true;
}

}  // namespace transitions

}  // namespace vexelo
