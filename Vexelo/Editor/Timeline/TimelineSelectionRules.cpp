/*
 * Turns a click or a finished drag on a timeline item into a selection edit on the store and, when
 * a tab is given, an inspector focus. A Shift-click looks for its range first along one lane's
 * time order, then across lanes through the time both ends share, and settles for the clicked item
 * when neither gives an answer. Selection is read from two places in the project: the
 * multi-selection set and one optional id per kind of item. The switches on `casePosition()`
 * depend on the order of the item's cases, so a change of that order must reach each of them.
 */
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionFrames.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Item = TimelineSelectionItem;
using SelectionOp = TimelineEditOperation;

// Shared time ranges start this far inside the later start, so items that only touch stay out.
constexpr double rangeWindowInset = 0.0001;

// The ids of the items `keep` accepts, in a stable order by `key`.
template <class List, class Key, class Keep>
std::vector<Uuid> idsOrderedBy(const List& list, Key key, Keep keep) {
    // Equal keys keep the list's own order because the sort is stable: starts 2, 1, 2 for A, B, C
    // give B, A, C. Without that, a range ending on one of two items with the same start could
    // differ between sorts.
    std::vector<std::pair<double, Uuid>> keyed;
    for (const auto& item : list)
        if (keep(item)) keyed.emplace_back(double(key(item)), item.id);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Uuid> ids;
    ids.reserve(keyed.size());
    for (const auto& [k, id] : keyed) ids.push_back(id);
    return ids;
}

template <class List>
std::vector<Uuid> idsByStart(const List& list) {
    return idsOrderedBy(
        list, [](const auto& item) { return item.start; }, [](const auto&) { return true; });
}

template <class List>
std::vector<Uuid> idsByStartTime(const List& list) {
    return idsOrderedBy(
        list, [](const auto& item) { return item.startTime; }, [](const auto&) { return true; });
}

// The UUID an item carries, for the eleven cases that carry one.
std::optional<Uuid> carriedID(const Item& item) {
    // The lambda is compiled for each case, so each needs a member `value`, whatever its type; the
    // type alone decides whether an id comes back.
    return std::visit(
        [](const auto& c) -> std::optional<Uuid> {
            if constexpr (std::is_same_v<std::decay_t<decltype(c.value)>, Uuid>)
                return c.value;
            else
                return std::nullopt;
        },
        item.value);
}

// The per-kind selected id of the item's case; none for gaps and boundary transitions.
const std::optional<Uuid>* perKindSelectedID(const TimelineProject& project, const Item& item) {
    // A null result means the kind has no such field, while a pointer to an empty optional means
    // nothing of that kind is selected. The numbers are the same as in `sameLaneRangeSelection`,
    // and the compiler does not notice when they drift from the item's cases, since the default
    // takes the rest.
    switch (item.casePosition()) {
        case 0:
            return &project.selectedClipID;
        case 1:
            return &project.selectedClipTransitionID;
        case 3:
            return &project.selectedZoomSegmentID;
        case 4:
            return &project.selectedPunch3DSegmentID;
        case 5:
            return &project.selectedAnnotationID;
        case 6:
            return &project.selectedVisualAssetID;
        case 7:
            return &project.selectedSubtitleSegmentID;
        case 8:
            return &project.selectedRedactionDetectionID;
        case 9:
            return &project.selectedTextReplacementOverlayID;
        case 10:
            return &project.selectedWebcamLayoutSegmentID;
        case 11:
            return &project.selectedCursorVisibilitySegmentID;
        default:
            return nullptr;
    }
}

// The result points into `frames`, so the vector must outlive it. An item listed on several lanes
// resolves to its earliest frame, which need not be the row that was clicked.
const TimelineSelectionFrame* firstFrameOf(const std::vector<TimelineSelectionFrame>& frames,
                                           const Item& item) {
    for (const TimelineSelectionFrame& frame : frames)
        if (frame.item == item) return &frame;
    return nullptr;
}

}  // namespace

// The pointer leads into the project's clip list: use it before the project is edited and do not
// keep it.
const TimelineTrackClip* firstClipWithID(const TimelineProject& project, const Uuid& id) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.id == id) return &clip;
    return nullptr;
}

bool isTimelineItemSelected(const TimelineProject& project, const TimelineSelectionItem& item) {
    if (project.selectedTimelineItems.contains(item)) return true;
    const std::optional<Uuid>* selected = perKindSelectedID(project, item);
    const std::optional<Uuid> id = carriedID(item);
    // Optionals are compared here, so an empty selected id simply differs from the item's id and
    // nothing empty is dereferenced.
    return selected && id && *selected == id;
}

// The table's order is the priority: with a zoom segment and an annotation both set, the zoom
// segment is returned. Each row pairs a field with the function that wraps its id in the matching
// case, so the two must be kept in step. The multi-selection is not consulted, so a selection held
// only there gives none.
std::optional<TimelineSelectionItem> primarySelectionItem(const TimelineProject& project) {
    const std::pair<const std::optional<Uuid>*, Item (*)(Uuid)> order[] = {
        {&project.selectedClipID, &Item::clip},
        {&project.selectedClipTransitionID, &Item::clipTransition},
        {&project.selectedZoomSegmentID, &Item::zoomSegment},
        {&project.selectedPunch3DSegmentID, &Item::punch3DSegment},
        {&project.selectedAnnotationID, &Item::annotation},
        {&project.selectedVisualAssetID, &Item::visualAsset},
        {&project.selectedSubtitleSegmentID, &Item::subtitleSegment},
        {&project.selectedRedactionDetectionID, &Item::redactionDetection},
        {&project.selectedTextReplacementOverlayID, &Item::textReplacementOverlay},
        {&project.selectedWebcamLayoutSegmentID, &Item::webcamLayoutSegment},
        {&project.selectedCursorVisibilitySegmentID, &Item::cursorVisibilitySegment},
    };
    for (const auto& [id, make] : order)
        if (*id) return make(**id);
    return std::nullopt;
}

std::optional<TimelineSelectionSet> selectionItemsBetween(const Uuid& first, const Uuid& second,
                                                          std::span<const Uuid> ordered,
                                                          TimelineSelectionItem (*wrap)(Uuid)) {
    const auto i = std::find(ordered.begin(), ordered.end(), first);
    const auto j = std::find(ordered.begin(), ordered.end(), second);
    // Both ends must be found before the loop, which dereferences up to and including the later
    // one and would otherwise read past the list.
    if (i == ordered.end() || j == ordered.end()) return std::nullopt;
    TimelineSelectionSet items;
    // Either end may come first. In A, B, C, D with `first` D and `second` B the positions are 3
    // and 1, so the loop runs from 1 to 3 and gives B, C, D. The same id twice gives one item.
    for (auto it = std::min(i, j); it <= std::max(i, j); ++it) items.insert(wrap(*it));
    return items;
}

std::optional<TimelineSelectionSet> sameLaneRangeSelection(const TimelineProject& project,
                                                           const TimelineSelectionItem& start,
                                                           const TimelineSelectionItem& clicked) {
    // None tells `rangeSelection` to try the lanes instead; a returned set, even of one item, is
    // final.
    if (start.casePosition() != clicked.casePosition()) return std::nullopt;
    if (std::holds_alternative<Item::BoundaryTransition>(start.value)) return std::nullopt;
    if (std::holds_alternative<Item::Gap>(start.value)) return TimelineSelectionSet{clicked};
    // Both dereferences rely on the returns above: the cases without an id have left, and
    // `clicked` has the same case as `start`.
    const Uuid a = *carriedID(start);
    const Uuid b = *carriedID(clicked);
    // The ordered ids arrive as a temporary vector viewed through a span, which is fine because
    // the search ends within the call and the result holds items of its own.
    auto between = [&](const std::vector<Uuid>& ordered, Item (*wrap)(Uuid)) {
        return selectionItemsBetween(a, b, ordered, wrap);
    };
    switch (start.casePosition()) {
        case 0: {
            const TimelineTrackClip* clipA = firstClipWithID(project, a);
            const TimelineTrackClip* clipB = firstClipWithID(project, b);
            // Clips on separate tracks have no common order to walk, so they are left to the
            // cross-lane rule, as is a clip that is no longer in the project.
            if (!clipA || !clipB || clipA->trackID != clipB->trackID) return std::nullopt;
            const std::string track = clipA->trackID;
            return between(idsOrderedBy(
                               project.trackClips, [](const auto& c) { return c.start; },
                               [&](const TimelineTrackClip& c) { return c.trackID == track; }),
                           &Item::clip);
        }
        case 1: {
            // Pointers are sorted in place of the transitions themselves. The order comes from the
            // seams, which takes the project to work out, so the key-based helper does not fit
            // here.
            std::vector<const TimelineClipTransition*> transitions;
            for (const TimelineClipTransition& t : project.clipTransitions)
                transitions.push_back(&t);
            std::stable_sort(transitions.begin(), transitions.end(),
                             [&](const TimelineClipTransition* x, const TimelineClipTransition* y) {
                                 return clipTransitionSeamOrder(project, *x, *y);
                             });
            std::vector<Uuid> ids;
            for (const TimelineClipTransition* t : transitions) ids.push_back(t->id);
            return between(ids, &Item::clipTransition);
        }
        case 3:
            return between(idsByStart(project.zoomSegments), &Item::zoomSegment);
        case 4:
            return between(idsByStart(project.punch3DSegments), &Item::punch3DSegment);
        // Annotations and visual assets are ordered separately. A range from one kind to the other
        // has differing cases and so goes through the frames.
        case 5:
            return between(idsByStartTime(project.annotations), &Item::annotation);
        case 6:
            return between(idsByStartTime(project.visualAssets), &Item::visualAsset);
        case 7:
            return between(idsByStart(project.subtitleSegments), &Item::subtitleSegment);
        case 8:
            // Scanned redactions are left out of the order, so one lying between two manual ones
            // is not picked up, and one used as an end makes the search return none.
            return between(idsOrderedBy(
                               project.redactionDetections, [](const auto& r) { return r.start; },
                               [](const TimelineRedactionDetection& r) {
                                   return r.origin == TimelineRedactionOrigin::manual;
                               }),
                           &Item::redactionDetection);
        case 9:
            return between(idsByStart(project.textReplacementOverlays),
                           &Item::textReplacementOverlay);
        case 10:
            return between(idsByStart(project.webcamLayoutSegments), &Item::webcamLayoutSegment);
        case 11:
            return between(idsByStart(project.cursorVisibilitySegments),
                           &Item::cursorVisibilitySegment);
        default:
            return std::nullopt;
    }
}

std::optional<TimelineSelectionSet> crossLaneRangeSelection(const TimelineProject& project,
                                                            const TimelineSelectionItem& start,
                                                            const TimelineSelectionItem& clicked) {
    const std::vector<TimelineSelectionFrame> frames = timelineSelectionFrames(project);
    const TimelineSelectionFrame* fa = firstFrameOf(frames, start);
    const TimelineSelectionFrame* ft = firstFrameOf(frames, clicked);
    if (!fa || !ft) return std::nullopt;
    const std::int64_t laneLo = std::min(fa->laneIndex, ft->laneIndex);
    const std::int64_t laneHi = std::max(fa->laneIndex, ft->laneIndex);
    // For a start item at 2 to 6 and a clicked one at 4 to 9, the window is 4.0001 to 6. An item
    // at 1 to 5 on a lane between is taken; one at 1 to 4 is not, since its end does not pass
    // 4.0001.
    const double windowStart = std::max(fa->start, ft->start) + rangeWindowInset;
    const double windowEnd = std::min(fa->end, ft->end);
    // Items that only meet, such as 2 to 4 and 4 to 6, give a window from 4.0001 to 4, which is
    // empty.
    if (windowEnd <= windowStart) return TimelineSelectionSet{clicked};
    TimelineSelectionSet items;
    for (const TimelineSelectionFrame& f : frames) {
        if (f.laneIndex < laneLo || f.laneIndex > laneHi) continue;
        // The inset applies at the far edge too: with a window ending at 6, an item starting at
        // 5.99995 stays out because its start is not below 5.9999. An item with frames on several
        // lanes is inserted more than once, but the set keeps one.
        if (f.end > windowStart && f.start < windowEnd - rangeWindowInset) items.insert(f.item);
    }
    return items;
}

TimelineSelectionSet rangeSelection(const TimelineProject& project,
                                    const std::optional<TimelineSelectionItem>& anchor,
                                    const TimelineSelectionItem& clicked) {
    // An anchor that is set wins even if its item has since been deleted; the primary selection is
    // not tried then, and the range falls back to the clicked item.
    const std::optional<Item> start = anchor ? anchor : primarySelectionItem(project);
    if (!start) return {clicked};
    // The same-lane rule has to come first. Two clips that follow each other on one track share no
    // time, so the cross-lane rule would select the clicked one alone and skip those between.
    if (auto same = sameLaneRangeSelection(project, *start, clicked)) return std::move(*same);
    if (auto cross = crossLaneRangeSelection(project, *start, clicked)) return std::move(*cross);
    return {clicked};
}

std::unordered_set<Uuid> actionTargetIDs(const TimelineProject& project,
                                         const TimelineSelectionItem& item) {
    std::unordered_set<Uuid> ids;
    // Targets without an id are dropped, so the result can be smaller than the group, or empty.
    for (const Item& target : timelineActionTargetItems(project, item))
        if (const std::optional<Uuid> id = carriedID(target)) ids.insert(*id);
    return ids;
}

std::optional<InspectorTab> inspectorTabForItemClick(const TimelineProject& project,
                                                     const TimelineSelectionItem& item) {
    using Item = TimelineSelectionItem;
    // Every case named: a new kind of item does not compile until it has its tab (or none).
    struct TabOf {
        const TimelineProject& project;
        std::optional<InspectorTab> operator()(const Item::Clip& clip) const {
            const TimelineTrackClip* found = firstClipWithID(project, clip.value);
            if (found) {
                // The search ends at the first track with the clip's track id. A track of another
                // kind, a missing track and a missing clip all end at the info tab.
                for (const TimelineTrack& track : project.tracks) {
                    if (track.id != found->trackID) continue;
                    if (track.kind == TimelineTrackKind::audio) return InspectorTab::audio;
                    if (track.kind == TimelineTrackKind::webcam) return InspectorTab::camera;
                    break;
                }
            }
            return InspectorTab::info;
        }
        std::optional<InspectorTab> operator()(const Item::ClipTransition&) const {
            return InspectorTab::animation;
        }
        std::optional<InspectorTab> operator()(const Item::BoundaryTransition&) const {
            return InspectorTab::animation;
        }
        std::optional<InspectorTab> operator()(const Item::ZoomSegment&) const {
            return InspectorTab::zoom;
        }
        std::optional<InspectorTab> operator()(const Item::Punch3DSegment&) const {
            return InspectorTab::animation;
        }
        std::optional<InspectorTab> operator()(const Item::Annotation&) const {
            return InspectorTab::annotations;
        }
        std::optional<InspectorTab> operator()(const Item::VisualAsset&) const {
            return InspectorTab::annotations;
        }
        std::optional<InspectorTab> operator()(const Item::SubtitleSegment&) const {
            return InspectorTab::subtitles;
        }
        std::optional<InspectorTab> operator()(const Item::RedactionDetection&) const {
            return InspectorTab::privacy;
        }
        std::optional<InspectorTab> operator()(const Item::TextReplacementOverlay&) const {
            return InspectorTab::privacy;
        }
        std::optional<InspectorTab> operator()(const Item::WebcamLayoutSegment&) const {
            return InspectorTab::camera;
        }
        std::optional<InspectorTab> operator()(const Item::CursorVisibilitySegment&) const {
            return InspectorTab::cursor;
        }
        std::optional<InspectorTab> operator()(const Item::Gap&) const { return std::nullopt; }
    };
    return std::visit(TabOf{project}, item.value);
}

void focusInspector(TimelineEditorState& state, InspectorTab tab,
                    std::optional<TimelineSelectionItem> item) {
    // Passing no item clears an earlier request, so the tab does not open on an item left over
    // from a previous click.
    state.pendingInspectorFocusItem = std::move(item);
    state.selectedInspectorTab = tab;
    state.isAssistantPanelOpen = false;
}

void handleTimelineItemClick(TimelineEditorStore& store, TimelineEditorState& state,
                             const TimelineSelectionItem& item, std::optional<InspectorTab> tab,
                             TimelineClickModifiers modifiers) {
    if (modifiers.shift) {
        TimelineSelectionSet range =
            rangeSelection(store.project(), state.timelineSelectionAnchor, item);
        // With Ctrl the current selection is merged into the range before the edit, because the
        // edit is handed the complete set.
        if (modifiers.command)
            range.insert(store.project().selectedTimelineItems.begin(),
                         store.project().selectedTimelineItems.end());
        // The anchor stays put, so repeated Shift-clicks span from the same item: from anchor B,
        // Shift on D gives B to D, and Shift on A then gives A to B.
        store.apply(SelectionOp::SelectTimelineItems{std::move(range)});
    } else {
        if (modifiers.command)
            store.apply(SelectionOp::ToggleTimelineItemSelection{item});
        else
            store.apply(SelectionOp::SelectTimelineItem{item});
        // The item becomes the anchor even when Ctrl has just toggled it off, so the next
        // Shift-click still starts from it.
        state.timelineSelectionAnchor = item;
    }
    if (tab) focusInspector(state, *tab, item);
}

void selectAfterItemDrag(TimelineEditorStore& store, TimelineEditorState& state,
                         const TimelineSelectionItem& item, std::optional<InspectorTab> tab) {
    // Two or more targets mean the drag moved a group, and no edit is applied so that the group
    // stays selected.
    if (timelineActionTargetItems(store.project(), item).size() < 2)
        store.apply(SelectionOp::SelectTimelineItem{item});
    if (tab) focusInspector(state, *tab, item);
}

}  // namespace vexelo
