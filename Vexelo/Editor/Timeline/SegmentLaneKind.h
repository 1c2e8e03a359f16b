#pragma once

// What a feature fills in for one kind of item on a segment lane (a lane of timed items that
// move with a drag on their body and trim with a drag on an edge): where the kind's items are in
// a project, how they are selected, the one edit that gives an item a new range, the shortest
// span a drag leaves, the rows of an item's context menu and the tab a click opens. A kind is a
// constant table of plain functions; SegmentLane does the rest.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Model/TimelineTrack.h"

namespace vexelo {

struct TimelineProject;

// One item of a kind as a drag sees it: its id and stored range.
struct SegmentLaneSpan {
    Uuid id;
    double start = 0;
    double end = 0;

    bool operator==(const SegmentLaneSpan&) const = default;
};

// An item a drag takes, and its range when the drag began.
struct SegmentLaneDragTarget {
    Uuid id;
    ClipGestureSeed seed;
};

// One row of an item's context menu. `action` is the kind's own code for what the row does,
// handed back to the feature's menu handler; a row without one is a divider, unless it holds a
// submenu of rows of its own.
struct SegmentLaneMenuRow {
    std::string title;
    std::optional<int> action;
    bool isDestructive = false;
    // Shown with a check mark.
    bool isChecked = false;
    std::vector<SegmentLaneMenuRow> submenu;

    bool operator==(const SegmentLaneMenuRow&) const = default;
};

struct SegmentLaneKind {
    // Names the kind in messages and tests ("visual asset").
    const char* name = "";
    // The lane the kind's items show in, and the tab a click on one opens.
    TimelineTrackKind lane = TimelineTrackKind::unknown;
    InspectorTab tab = InspectorTab::background;
    // The shortest span a drag leaves an item, in seconds.
    double minimumLength = 0.1;
    // Whether a click selects an item in every tool, or only with the select tool.
    bool clicksInEveryTool = false;

    // A kind that drags fills in every function below; one that does not may leave all but
    // `items` and `menuRows` empty.
    // The items a drag may take, in project order.
    std::vector<SegmentLaneSpan> (*items)(const TimelineProject&) = nullptr;
    // The selection case of an item of the kind, and the id of a selection item of the kind.
    TimelineSelectionItem (*selectionItem)(const Uuid&) = nullptr;
    std::optional<Uuid> (*idOf)(const TimelineSelectionItem&) = nullptr;
    // The project's own cell for the one selected item of the kind, and the edit that sets it.
    const std::optional<Uuid>& (*selectedID)(const TimelineProject&) = nullptr;
    TimelineEditOperation (*select)(const Uuid&) = nullptr;
    // The one edit that gives an item its new range at the end of a drag in `mode`; none for a
    // kind whose items do not drag.
    TimelineEditOperation (*rangeEdit)(const Uuid&, const TimelineSampleTimeRange&,
                                       TimelineClipEditMode) = nullptr;
    // The rows of an item's context menu.
    std::vector<SegmentLaneMenuRow> (*menuRows)(const TimelineProject&, const Uuid&) = nullptr;
    // The kind's own rule for where a drag puts the items it takes (each with its range when the
    // drag began) after `delta` seconds, one range per target in order; none: the shared rule
    // (the whole group kept inside the project, each item at least `minimumLength` long).
    std::vector<TimelineSampleTimeRange> (*dragRanges)(
        const TimelineProject&, TimelineClipEditMode,
        const std::vector<SegmentLaneDragTarget>& targets, double delta) = nullptr;

    bool isDraggable() const { return rangeEdit != nullptr; }
};

// For the tables of kinds whose items are one list of the project: the spans of `list`'s items
// from their `start` and `end` members, the id of a selection item of `Case`, and the project's
// `cell` of the selected item.
template <auto list, auto start, auto end>
std::vector<SegmentLaneSpan> segmentLaneSpans(const TimelineProject& project) {
    std::vector<SegmentLaneSpan> spans;
    for (const auto& item : project.*list) spans.push_back({item.id, item.*start, item.*end});
    return spans;
}

template <class Case>
std::optional<Uuid> segmentLaneIDOf(const TimelineSelectionItem& item) {
    if (const auto* found = std::get_if<Case>(&item.value)) return found->value;
    return std::nullopt;
}

template <auto cell>
const std::optional<Uuid>& segmentLaneSelectedID(const TimelineProject& project) {
    return project.*cell;
}

}  // namespace vexelo
