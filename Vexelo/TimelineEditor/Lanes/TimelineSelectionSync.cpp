/*
 * Keeps the multi-selection in line with what the project holds and resolves selected ids to
 * items. syncTimelineSelection first lets a single-kind select replace the set, then drops the
 * members that selectionItemExists rejects, so it has to run once the operation has already
 * changed the project. The per-kind selected ids are separate state that this code reads but does
 * not write; a stale one simply finds nothing.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using Item = TimelineSelectionItem;

// Within this a selected gap still matches the gap its lane has now.
constexpr double gapBoundsTolerance = 0.0001;

// The comparison with size() is the found test: an index at or past the end means that no item
// matched.
template <class List>
bool holdsID(const List& list, const Uuid& id) {
    // A piece-table lane is searched in its arrays, without copying each item out.
    if constexpr (requires { list.indexOfStored([](const auto&) { return true; }); })
        return list.indexOfStored([&](const auto& e) { return e.id == id; }) < list.size();
    else
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.id == id; });
}

// Returns a copy, so changing the result does not change the project. No id means nothing is
// selected and yields none, as does an id the list no longer holds.
template <class List>
auto firstWithID(const List& list, const std::optional<Uuid>& id)
    -> std::optional<std::decay_t<decltype(*list.begin())>> {
    if (!id) return std::nullopt;
    if constexpr (requires { list.indexOfStored([](const auto&) { return true; }); }) {
        const std::size_t i = list.indexOfStored([&](const auto& e) { return e.id == *id; });
        if (i < list.size()) return list[i];
    } else {
        for (const auto& e : list)
            if (e.id == *id) return e;
    }
    return std::nullopt;
}

// The multi-selection of a single-kind select: the one item its payload names, or nothing.
template <class Payload, class Make>
TimelineSelectionSet selectionOf(const Op& operation, Make make) {
    // Payload must be the type that belongs to the operation's case, because the pointer from
    // payloadIf is dereferenced unchecked. A payload without a value gives an empty set, so
    // selecting nothing of one kind clears the whole multi-selection.
    TimelineSelectionSet set;
    if (const auto& value = operation.payloadIf<Payload>()->value) set.insert(make(*value));
    return set;
}

// The multi-selection that replaces the current one before pruning, or none when the case
// leaves it to the reducer.
std::optional<TimelineSelectionSet> replacedSelection(const Op& operation) {
    using C = TimelineEditOperationCase;
    // Each select case pairs its payload type with the function that wraps the value as a
    // selection item, and the two must name the same kind. An empty set and none differ: the empty
    // set still replaces the current selection, while none leaves its members to the pruning
    // alone.
    switch (operation.operationCase()) {
        case C::selectClip:
            return selectionOf<Op::SelectClip>(operation, &Item::clip);
        case C::selectClipTransition:
            return selectionOf<Op::SelectClipTransition>(operation, &Item::clipTransition);
        case C::selectBoundaryTransition:
            return selectionOf<Op::SelectBoundaryTransition>(operation, &Item::boundaryTransition);
        case C::selectZoomSegment:
            return selectionOf<Op::SelectZoomSegment>(operation, &Item::zoomSegment);
        case C::selectPunch3DSegment:
            return selectionOf<Op::SelectPunch3DSegment>(operation, &Item::punch3DSegment);
        case C::selectCursorVisibilitySegment:
            return selectionOf<Op::SelectCursorVisibilitySegment>(operation,
                                                                  &Item::cursorVisibilitySegment);
        case C::selectAnnotation:
            return selectionOf<Op::SelectAnnotation>(operation, &Item::annotation);
        case C::selectVisualAsset:
            return selectionOf<Op::SelectVisualAsset>(operation, &Item::visualAsset);
        case C::selectSubtitleSegment:
            return selectionOf<Op::SelectSubtitleSegment>(operation, &Item::subtitleSegment);
        case C::selectRedactionDetection:
            return selectionOf<Op::SelectRedactionDetection>(operation, &Item::redactionDetection);
        case C::selectTextReplacementOverlay:
            return selectionOf<Op::SelectTextReplacementOverlay>(operation,
                                                                 &Item::textReplacementOverlay);
        case C::selectWebcamLayoutSegment:
            return selectionOf<Op::SelectWebcamLayoutSegment>(operation,
                                                              &Item::webcamLayoutSegment);
        // These kinds have no member in the multi-selection.
        case C::selectZoomKeyframe:
        case C::selectAutoEditSuggestion:
        case C::selectIDEEvent:
            return TimelineSelectionSet{};
        default:
            return std::nullopt;
    }
}

// A gap is matched by its bounds against the gaps its lane has now, and both ends must agree. A
// selected gap from 2 to 5 s still matches one from 2.00005 to 5, but is gone once an edit makes
// it 2 to 4.5.
bool gapExists(const TimelineProject& project, const TimelineGapSelection& gap) {
    for (const TimelineGapSelection& g : laneGaps(project, gap.lane, gap.trackID))
        if (std::abs(g.start - gap.start) <= gapBoundsTolerance &&
            std::abs(g.end - gap.end) <= gapBoundsTolerance)
            return true;
    return false;
}

}  // namespace

void syncTimelineSelection(TimelineProject& project, const TimelineEditOperation& operation) {
    // Replacing comes before pruning, so a select that names an item the project lacks ends with
    // an empty set rather than with the old selection.
    if (std::optional<TimelineSelectionSet> replaced = replacedSelection(operation))
        project.selectedTimelineItems = std::move(*replaced);
    erase_if(project.selectedTimelineItems,
             [&](const Item& item) { return !selectionItemExists(project, item); });
}

bool selectionItemExists(const TimelineProject& project, const TimelineSelectionItem& item) {
    const TimelineProject& p = project;
    return std::visit(
        [&](const auto& c) -> bool {
            using C = std::decay_t<decltype(c)>;
            // One branch per kind of item. A boundary transition has no list to search: its edge
            // picks the project's intro or outro transition, and that one must be set.
            if constexpr (std::is_same_v<C, Item::Clip>)
                return holdsID(p.trackClips, c.value);
            else if constexpr (std::is_same_v<C, Item::ClipTransition>)
                return holdsID(p.clipTransitions, c.value);
            else if constexpr (std::is_same_v<C, Item::BoundaryTransition>)
                return c.value == TimelineBoundaryTransitionEdge::intro
                           ? p.introTransition.has_value()
                           : p.outroTransition.has_value();
            else if constexpr (std::is_same_v<C, Item::ZoomSegment>)
                return holdsID(p.zoomSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::Punch3DSegment>)
                return holdsID(p.punch3DSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::Annotation>)
                return holdsID(p.annotations, c.value);
            else if constexpr (std::is_same_v<C, Item::VisualAsset>)
                return holdsID(p.visualAssets, c.value);
            else if constexpr (std::is_same_v<C, Item::SubtitleSegment>)
                return holdsID(p.subtitleSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::RedactionDetection>)
                return p.redactionDetections.indexOfStored([&](const auto& d) {
                    // Id and origin are tested on the same entry. Selecting a scanned detection
                    // therefore replaces the multi-selection and is pruned in the same call,
                    // leaving it empty, though selectedRedactionDetection can still find it by id.
                    return d.id == c.value && d.origin == TimelineRedactionOrigin::manual;
                }) < p.redactionDetections.size();
            else if constexpr (std::is_same_v<C, Item::TextReplacementOverlay>)
                return holdsID(p.textReplacementOverlays, c.value);
            else if constexpr (std::is_same_v<C, Item::WebcamLayoutSegment>)
                return holdsID(p.webcamLayoutSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::CursorVisibilitySegment>)
                return holdsID(p.cursorVisibilitySegments, c.value);
            else {
                // Gap is the one kind left here, so a kind added to the item without its own
                // branch stops the build instead of being treated as a gap.
                static_assert(std::is_same_v<C, Item::Gap>);
                return gapExists(p, c.value);
            }
        },
        item.value);
}

// Like the lookups after it, this goes by its own selected id and not by the multi-selection, so
// the two can name different items.
std::optional<TimelineZoomSegment> selectedZoomSegment(const TimelineProject& project) {
    return firstWithID(project.zoomSegments, project.selectedZoomSegmentID);
}

std::optional<TimelineClipTransition> selectedClipTransition(const TimelineProject& project) {
    return firstWithID(project.clipTransitions, project.selectedClipTransitionID);
}

std::optional<TimelinePunch3DSegment> selectedPunch3DSegment(const TimelineProject& project) {
    return firstWithID(project.punch3DSegments, project.selectedPunch3DSegmentID);
}

std::optional<TimelineAnnotation> selectedAnnotation(const TimelineProject& project) {
    return firstWithID(project.annotations, project.selectedAnnotationID);
}

std::optional<TimelineVisualAsset> selectedVisualAsset(const TimelineProject& project) {
    return firstWithID(project.visualAssets, project.selectedVisualAssetID);
}

std::optional<TimelineWebcamLayoutSegment> selectedWebcamLayoutSegment(
    const TimelineProject& project) {
    return firstWithID(project.webcamLayoutSegments, project.selectedWebcamLayoutSegmentID);
}

std::optional<TimelineRedactionDetection> selectedRedactionDetection(
    const TimelineProject& project) {
    return firstWithID(project.redactionDetections, project.selectedRedactionDetectionID);
}

std::optional<TimelineTextReplacementOverlay> selectedTextReplacementOverlay(
    const TimelineProject& project) {
    return firstWithID(project.textReplacementOverlays, project.selectedTextReplacementOverlayID);
}

std::optional<TimelineCursorVisibilitySegment> selectedCursorVisibilitySegment(
    const TimelineProject& project) {
    return firstWithID(project.cursorVisibilitySegments, project.selectedCursorVisibilitySegmentID);
}

std::optional<IDERecordedEventPayload> selectedIDEEvent(const TimelineProject& project) {
    if (!project.selectedIDEEventSignature) return std::nullopt;
    // Events are told apart by their signatures alone, so of several with the same signature the
    // earliest in the list is returned.
    for (const IDERecordedEventPayload& event : project.ideEvents)
        if (event.selectionSignature() == *project.selectedIDEEventSignature) return event;
    return std::nullopt;
}

std::optional<TimelineSubtitleSegment> subtitleSegment(const TimelineProject& project,
                                                       double time) {
    // The end is excluded so that touching segments do not both claim a time: with 0 to 2 and 2 to
    // 4, time 2 gives the second. Where segments overlap, the one earlier in the list wins, and a
    // segment of zero length never matches.
    for (const TimelineSubtitleSegment& s : project.subtitleSegments)
        if (s.start <= time && time < s.end) return s;
    return std::nullopt;
}

}  // namespace vexelo
