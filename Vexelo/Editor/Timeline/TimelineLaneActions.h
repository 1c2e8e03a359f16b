#pragma once

// What every segment lane of the timeline does alike: the items an action or a drag acts on, the
// clamp of a group move, and a click on an item.

#include <functional>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// An item's range when a lane drag began.
struct ClipGestureSeed {
    double start = 0;
    double end = 0;

    bool operator==(const ClipGestureSeed&) const = default;
};

// Items an action on one of them carries to the others: the same case; clips also on the same
// track (a clip that no longer exists belongs to no group), gaps on the same lane and track, both
// boundary transitions together.
bool isSameSelectionGroup(const TimelineProject& project, const TimelineSelectionItem& a,
                          const TimelineSelectionItem& b);
// The selected members of the item's group when the item is selected and the group holds two or
// more, else the item alone.
std::vector<TimelineSelectionItem> timelineActionTargetItems(const TimelineProject& project,
                                                             const TimelineSelectionItem& item);
// With no seeds, delta; else delta kept so that the seeds neither start before `lowerBound` nor
// end after `limit`, the limit winning.
double clampedGroupMoveDelta(const std::unordered_map<Uuid, ClipGestureSeed>& seeds, double limit,
                             double delta, double lowerBound);
// A click on a lane item: Shift adds it to the multi-selection, Command toggles it, a plain click
// selects it alone.
void applyTimelineItemClick(TimelineEditorStore& store, const TimelineSelectionItem& item,
                            TimelineClickModifiers modifiers);

}  // namespace vexelo
