/*
 * Keeps a project's duration, out point and playhead consistent with its content, and keeps the
 * per-kind selected ids in step with the multi-selection. An edit that alters the length reads the
 * out point's placement beforehand and hands it to the refresh afterwards. The selection functions
 * build on one another: selecting or toggling writes the multi-selection, then setPrimarySelection
 * clears the per-kind ids and sets at most one. They detect changes by comparing snapshots of the
 * selection fields.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <variant>

#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

namespace vexelo {

namespace {

constexpr double outPointAtEndTolerance = 0.001;

// A NaN written over a NaN is no change.
bool assignTime(double& field, double value) {
    // NaN is unequal to itself, so field != field is the test for it; equality alone would report
    // a change on each refresh.
    if (field == value || (field != field && value != value)) return false;
    field = value;
    return true;
}

// Every selection field, to tell whether a clear-then-set left them as they were.
auto selectionFields(const TimelineProject& p) {
    // The tuple holds copies, so a snapshot keeps its values while the project is edited. A
    // selection field left out of this list would change without being reported.
    return std::tuple(p.selectedClipID, p.selectedClipTransitionID, p.selectedZoomKeyframeID,
                      p.selectedZoomSegmentID, p.selectedPunch3DSegmentID, p.selectedAnnotationID,
                      p.selectedVisualAssetID, p.selectedSubtitleSegmentID,
                      p.selectedAutoEditSuggestionID, p.selectedRedactionDetectionID,
                      p.selectedTextReplacementOverlayID, p.selectedWebcamLayoutSegmentID,
                      p.selectedCursorVisibilitySegmentID, p.selectedIDEEventSignature,
                      p.selectedTimelineItems);
}

}  // namespace

bool refreshProjectDuration(TimelineProject& project) {
    double contentEnd = 0;
    forEachRangeLane([&](const auto& lane) {
        using Item = typename std::decay_t<decltype(lane)>::ItemType;
        // Suggestions propose edits; they never hold the project open.
        if constexpr (!std::is_same_v<Item, TimelineAutoEditSuggestion>) {
            for (const Item& item : lane.items(project)) {
                // Scanned secrets follow the recording, not the other way round: only drawn
                // ones count.
                if constexpr (std::is_same_v<Item, TimelineRedactionDetection>)
                    if (item.origin != TimelineRedactionOrigin::manual) continue;
                // With contentEnd as the first argument, std::max keeps it when an item's end is
                // NaN, so one bad item cannot spoil the result.
                contentEnd = std::max(contentEnd, item.*lane.end);
            }
        }
    });

    const double end = std::max(project.outPoint, contentEnd);
    // The minimum is applied last and wins even over a shorter source. With an out point of 12,
    // content up to 15 and a source of 14, the duration is 14. The argument order also keeps NaN
    // out: a NaN out point gives the source duration, and a NaN source duration gives the minimum.
    const double duration =
        std::max(timelineMinimumRangeLength, std::min(project.sourceDuration, end));
    bool changed = assignTime(project.duration, duration);
    // Relies on the duration written just above. This and the playhead line are upper bounds only,
    // and a NaN in either field is replaced by the duration.
    changed |= assignTime(project.outPoint, std::min(project.duration, project.outPoint));
    changed |= assignTime(project.playhead, std::min(project.duration, project.playhead));
    return changed;
}

// Has to be called before the edit, while out point and duration still belong together. An out
// point of 9.9995 in a project of 10 counts as at the end.
TimelineOutPointPlacement outPointPlacement(const TimelineProject& project) {
    return std::abs(project.outPoint - project.duration) < outPointAtEndTolerance
               ? TimelineOutPointPlacement::atProjectEnd
               : TimelineOutPointPlacement::inside;
}

bool refreshProjectDuration(TimelineProject& project, TimelineOutPointPlacement before) {
    if (before == TimelineOutPointPlacement::inside) return refreshProjectDuration(project);
    const double outPoint = project.outPoint;
    // A zero out point lets the content alone decide the new end.
    project.outPoint = 0;
    // If a project of 20 with its out point at 20 loses content so that the last item ends at 12,
    // the old out point would hold the duration at 20. With zero it becomes 12, and the out point
    // is then set to 12 as well.
    bool changed = refreshProjectDuration(project);
    changed |= assignTime(project.outPoint, project.duration);
    return changed || !(outPoint == project.outPoint);
}

bool clearItemSelections(TimelineProject& project) {
    const auto before = selectionFields(project);
    clearSelectionsExcept(project);
    return selectionFields(project) != before;
}

bool setPrimarySelection(TimelineProject& project,
                         const std::optional<TimelineSelectionItem>& item) {
    // Taken before the clear, so selecting the item that is already primary compares equal at the
    // end and reports no change.
    const auto before = selectionFields(project);
    clearItemSelections(project);
    if (!item) return selectionFields(project) != before;
    using I = TimelineSelectionItem;
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            // This lambda is compiled for each case of the variant, including those whose value is
            // not a Uuid; the type check keeps the assignment out of those.
            auto select = [&](std::optional<Uuid>& field) {
                if constexpr (std::is_same_v<std::decay_t<decltype(c.value)>, Uuid>)
                    field = c.value;
            };
            if constexpr (std::is_same_v<C, I::Clip>)
                select(project.selectedClipID);
            else if constexpr (std::is_same_v<C, I::ClipTransition>)
                select(project.selectedClipTransitionID);
            else if constexpr (std::is_same_v<C, I::ZoomSegment>)
                select(project.selectedZoomSegmentID);
            else if constexpr (std::is_same_v<C, I::Punch3DSegment>)
                select(project.selectedPunch3DSegmentID);
            else if constexpr (std::is_same_v<C, I::Annotation>)
                select(project.selectedAnnotationID);
            else if constexpr (std::is_same_v<C, I::VisualAsset>)
                select(project.selectedVisualAssetID);
            else if constexpr (std::is_same_v<C, I::SubtitleSegment>)
                select(project.selectedSubtitleSegmentID);
            else if constexpr (std::is_same_v<C, I::RedactionDetection>)
                select(project.selectedRedactionDetectionID);
            else if constexpr (std::is_same_v<C, I::TextReplacementOverlay>)
                select(project.selectedTextReplacementOverlayID);
            else if constexpr (std::is_same_v<C, I::WebcamLayoutSegment>)
                select(project.selectedWebcamLayoutSegmentID);
            else if constexpr (std::is_same_v<C, I::CursorVisibilitySegment>)
                select(project.selectedCursorVisibilitySegmentID);
            // Boundary transitions and gaps have no per-kind id: all stay cleared.
        },
        item->value);
    return selectionFields(project) != before;
}

bool selectTimelineItem(TimelineProject& project,
                        const std::optional<TimelineSelectionItem>& item) {
    const auto before = selectionFields(project);
    TimelineSelectionSet selection;
    if (item) selection.insert(*item);
    project.selectedTimelineItems = std::move(selection);
    // The result is ignored because it covers the per-kind ids alone; the outer snapshot also sees
    // the multi-selection replaced above.
    setPrimarySelection(project, item);
    return selectionFields(project) != before;
}

bool toggleTimelineItemSelection(TimelineProject& project, const TimelineSelectionItem& item) {
    const auto before = selectionFields(project);
    TimelineSelectionSet selection = project.selectedTimelineItems;
    if (!selection.erase(item)) selection.insert(item);
    // Runs after the toggle, so an item that was just added but does not exist is removed again
    // and cannot become primary.
    erase_if(selection, [&](const TimelineSelectionItem& member) {
        return !selectionItemExists(project, member);
    });

    // With A and B selected, toggling C makes C primary, while toggling B leaves A as primary. An
    // emptied selection leaves this unset, which clears the per-kind ids. It has to be chosen
    // before the set is moved into the project.
    std::optional<TimelineSelectionItem> primary;
    if (selection.contains(item))
        primary = item;
    else if (!selection.empty())
        primary = *selection.begin();

    project.selectedTimelineItems = std::move(selection);
    setPrimarySelection(project, primary);
    return selectionFields(project) != before;
}

}  // namespace vexelo
