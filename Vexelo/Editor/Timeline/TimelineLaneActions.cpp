/*
 * Decides which selected items take part in an action, how far a dragged group may shift, and how
 * a click changes the selection. Grouping reads the project without changing it, and clicks reach
 * the selection only as operations applied to the store. The clamp needs nothing but the seeds and
 * the bounds.
 */
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using SegmentLaneOp = TimelineEditOperation;

// The pointer refers into the project's clip list, so it holds only while that list is unchanged.
// Null means that no clip has the id.
const std::string* trackOfClip(const TimelineProject& project, const Uuid& id) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.id == id) return &clip.trackID;
    return nullptr;
}

}  // namespace

bool isSameSelectionGroup(const TimelineProject& project, const TimelineSelectionItem& a,
                          const TimelineSelectionItem& b) {
    // Equal cases are what let the std::get calls below read b by a's case without throwing.
    if (a.casePosition() != b.casePosition()) return false;
    using Item = TimelineSelectionItem;
    if (const auto* clipA = std::get_if<Item::Clip>(&a.value)) {
        const std::string* trackA = trackOfClip(project, clipA->value);
        const std::string* trackB = trackOfClip(project, std::get<Item::Clip>(b.value).value);
        return trackA && trackB && *trackA == *trackB;
    }
    if (const auto* gapA = std::get_if<Item::Gap>(&a.value)) {
        const TimelineGapSelection& gapB = std::get<Item::Gap>(b.value).value;
        return gapA->value.lane == gapB.lane && gapA->value.trackID == gapB.trackID;
    }
    return true;
}

std::vector<TimelineSelectionItem> timelineActionTargetItems(const TimelineProject& project,
                                                             const TimelineSelectionItem& item) {
    if (project.selectedTimelineItems.contains(item)) {
        std::vector<TimelineSelectionItem> group;
        for (const TimelineSelectionItem& member : project.selectedTimelineItems)
            if (isSameSelectionGroup(project, item, member)) group.push_back(member);
        // A selected clip that has left the project matches nothing, not even itself, so its group
        // is empty and the item is returned alone.
        if (group.size() > 1) return group;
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
    // With seeds 2–5 and 8–10, lower bound 0 and limit 12, a delta of 4 becomes 2 (12 - 10) and a
    // delta of -3 becomes -2 (0 - 2). Taking the min last is what lets the limit win when the
    // group is wider than the space.
    return std::min(std::max(delta, lowerBound - earliestStart), limit - latestEnd);
}

void applyTimelineItemClick(TimelineEditorStore& store, const TimelineSelectionItem& item,
                            TimelineClickModifiers modifiers) {
    // Shift is tested first, so Shift and Command together widen the selection and do not toggle.
    if (modifiers.shift) {
        // The set is copied because the project's selection changes through the operation, not in
        // place.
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
