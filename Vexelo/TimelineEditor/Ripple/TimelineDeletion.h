#pragma once

// Deleting what the user selected on the timeline: the selected clip, every kind of selected
// timeline item and selected gaps, each lifted (span left empty) or rippled (span closed on its
// own lane). A clip of a screencast track carries the recording's lanes with it, a clip of the
// microphone track the subtitles. A clip of the recording's screen takes the same span out of
// every track recorded with it (system audio, microphone, webcam), a clip of another linked track
// out of its partner only. Every operation changes the project in place, never throws and
// reports whether it changed anything.

#include <algorithm>
#include <optional>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// ---- The selected clip -------------------------------------------------------------------

// Deletes the clip named by `selectedClipID`; false (and no change) when none is named or the
// id names no clip.
bool deleteSelectedClip(TimelineProject& project, TimelineDeleteMode mode);

// Cuts a deleted screencast clip's span out of the recorded and editable lanes; with `ripple`
// the privacy lanes lose the span too and everything after it moves earlier. Clips of other
// tracks leave the lanes alone.
void rippleLanesForDeletedScreenClip(TimelineProject& project, const TimelineTrackClip& clip,
                                     bool ripple);

// ---- Selected timeline items -------------------------------------------------------------

// Deletes every selected item that still exists (or the single per-kind selection when the
// multi-selection names nothing that exists) and empties the selection, also when nothing could
// be deleted; the result says whether anything was.
bool deleteSelectedTimelineItems(TimelineProject& project, TimelineDeleteMode mode);

bool rippleDeleteItem(TimelineProject& project, const TimelineSelectionItem& item);
bool liftDeleteItem(TimelineProject& project, const TimelineSelectionItem& item);

// The item named by the first per-kind selected id that is set, in the inspector order.
std::optional<TimelineSelectionItem> singleSelectionItem(const TimelineProject& project);

// The item's time span (start not after end), used to delete latest first; none when the item
// is gone.
std::optional<TimelineTimeRange> selectionItemTimeRange(const TimelineProject& project,
                                                        const TimelineSelectionItem& item);

// Sets the edge's transition to none and drops it from the multi-selection; true when there was
// one.
bool deleteBoundaryTransition(TimelineProject& project, TimelineBoundaryTransitionEdge edge);

// Removes every item with `id` from `lane` and moves the items that start at or after its end
// earlier by its length (times clamped at 0). False, lane untouched, when the id is missing or
// the first such item is not longer than 0.
template <class Item, class StartField, class EndField>
bool rippleDeleteLaneItem(const Uuid& id, CowVector<Item>& lane, StartField startField,
                          EndField endField) {
    auto found = std::find_if(lane.begin(), lane.end(), [&](const Item& i) { return i.id == id; });
    if (found == lane.end()) return false;
    const double deletedEnd = (*found).*endField;
    const double length = deletedEnd - (*found).*startField;
    if (!(length > 0)) return false;
    erase_if(lane, [&](const Item& i) { return i.id == id; });
    for (Item& item : lane) {
        if (item.*startField >= deletedEnd) {
            item.*startField = std::max(0.0, item.*startField - length);
            item.*endField = std::max(0.0, item.*endField - length);
        }
    }
    return true;
}

// Moves the items that start at or after `from` earlier by `length` (times clamped at 0), with
// their nested times (a zoom segment's camera targets belong to the segment's own span). Items
// whose moved start cannot go below 0 move as whole slices.
template <class Item, class Timing, class StartField, class EndField>
void shiftLaneItemsFrom(RecordedLane<Item, Timing>& lane, StartField startField, EndField endField,
                        double from, double length) {
    const std::size_t tailFrom =
        lane.isSortedByTime() && from - length >= 0 ? lane.lowerBoundTime(from) : lane.size();
    lane.rewrite(
        tailFrom, LaneTimeMap{1, -length},
        [&](const Item& stored, const LaneTimeMap& map) { return map(stored.*startField) >= from; },
        [&](Item item, std::vector<Item>& out) {
            Timing::retime(item, LaneTimeMap{1, -length});
            item.*startField = std::max(0.0, item.*startField);
            item.*endField = std::max(0.0, item.*endField);
            if constexpr (requires { item.cameraPath; })
                for (auto& target : item.cameraPath) target.t = std::max(0.0, target.t);
            out.push_back(std::move(item));
        });
}

template <class Item, class Timing, class StartField, class EndField>
bool rippleDeleteLaneItem(const Uuid& id, RecordedLane<Item, Timing>& lane, StartField startField,
                          EndField endField) {
    auto found = std::find_if(lane.begin(), lane.end(), [&](const Item& i) { return i.id == id; });
    if (found == lane.end()) return false;
    const double deletedEnd = (*found).*endField;
    const double length = deletedEnd - (*found).*startField;
    if (!(length > 0)) return false;
    erase_if(lane, [&](const Item& i) { return i.id == id; });
    shiftLaneItemsFrom(lane, startField, endField, deletedEnd, length);
    return true;
}

// ---- Selected gaps -----------------------------------------------------------------------

// Whether the lane (and track) still has a gap within 0.0001 s of the selected one at both ends.
bool gapSelectionExists(const TimelineProject& project, const TimelineGapSelection& gap);

// Closes the gap: the lane's items after it move earlier by its length; a gap of a screencast
// track also cuts the span out of the recording's lanes. False when the gap no longer exists,
// is not longer than 0, or is a clip gap without a track id.
bool rippleDeleteGap(TimelineProject& project, const TimelineGapSelection& gap);

// Moves the items that start at or after `rangeEnd` earlier by the range's length (times
// clamped at 0); the lane's order is left alone.
template <class Item, class StartField, class EndField>
void shiftLaneItems(CowVector<Item>& lane, StartField startField, EndField endField,
                    double rangeStart, double rangeEnd) {
    const double length = std::max(0.0, rangeEnd - rangeStart);
    for (Item& item : lane) {
        if (item.*startField >= rangeEnd) {
            item.*startField = std::max(0.0, item.*startField - length);
            item.*endField = std::max(0.0, item.*endField - length);
        }
    }
}

template <class Item, class Timing, class StartField, class EndField>
void shiftLaneItems(RecordedLane<Item, Timing>& lane, StartField startField, EndField endField,
                    double rangeStart, double rangeEnd) {
    shiftLaneItemsFrom(lane, startField, endField, rangeEnd, std::max(0.0, rangeEnd - rangeStart));
}

}  // namespace vexelo
