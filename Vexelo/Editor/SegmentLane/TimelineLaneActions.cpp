/*
 * Decides which items a lane action touches, how far a dragged group may travel and what a plain
 * click selects. The first two only compute from what they are given; the click alone changes the
 * store, always through an edit operation.
 */
#include "Vexelo/Editor/SegmentLane/TimelineLaneActions.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using SegmentLaneOp = TimelineEditOperation;

}  // namespace

std::vector<TimelineSelectionItem> timelineActionTargetItems(const TimelineProject& project,
                                                             const TimelineSelectionItem& item) {
    // An item outside the selection is acted on alone. Inside it, members that no longer exist are
    // dropped, and the group counts only if at least two remain.
    if (project.selectedTimelineItems.contains(item)) {
        std::vector<TimelineSelectionItem> existing;
        for (const TimelineSelectionItem& member : project.selectedTimelineItems)
            if (selectionItemExists(project, member)) existing.push_back(member);
        if (existing.size() > 1) return existing;
    }
    return {item};
}

double clampedGroupMoveDelta(const std::unordered_map<Uuid, ClipGestureSeed>& seeds, double limit,
                             double delta, double lowerBound) {
    if (seeds.empty()) return delta;
    double earliestStart = std::numeric_limits<double>::infinity();
    double latestEnd = -std::numeric_limits<double>::infinity();
    for (const auto& [id, seed] : seeds) {
        earliestStart = std::min(earliestStart, seed.start);
        latestEnd = std::max(latestEnd, seed.end);
    }
    // Seeds at 2 to 4 and 5 to 9 with bounds 0 and 10 keep delta within -2 to 1. If the group is
    // longer than the room, the limit at the end wins over lowerBound.
    return std::min(std::max(delta, lowerBound - earliestStart), limit - latestEnd);
}

void applyTimelineItemClick(TimelineEditorStore& store, const TimelineSelectionItem& item,
                            TimelineClickModifiers modifiers) {
    // Shift is tested first, so it wins when both keys are held.
    if (modifiers.shift) {
        TimelineSelectionSet widened = store.project().selectedTimelineItems;
        widened.insert(item);
        store.apply(SegmentLaneOp::SelectTimelineItems{std::move(widened)});
    } else if (modifiers.command) {
        store.apply(SegmentLaneOp::ToggleTimelineItemSelection{item});
    } else {
        store.apply(SegmentLaneOp::SelectTimelineItem{item});
    }
}

}  // namespace vexelo
