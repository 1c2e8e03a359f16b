/*
 * Supplies the cursor-visibility strip with its edits, its place within the lane and its item
 * menu. The constant table tells the generic segment strip how to find, select, move and split
 * these segments, and the lane passes that same table to the strip it owns. The menu adds this
 * lane's own split margin and delete operation.
 */
#include "Vexelo/Editor/Features/Cursor/CursorVisibilityLane.h"

#include <algorithm>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

using CursorOp = TimelineEditOperation;

// "Split Here" needs this much of the segment on each side of the playhead.
constexpr double cursorSplitMargin = 0.08;

constexpr SegmentStripKind cursorKind{
    .name = "cursor visibility segment",
    .tab = InspectorTab::cursor,
    .gapLane = TimelineGapLane::cursorVisibilitySegment,
    .count = segmentStripCount<&TimelineProject::cursorVisibilitySegments>,
    .spanAt = segmentStripSpanAt<&TimelineProject::cursorVisibilitySegments>,
    .selectionItem =
        [](const Uuid& id) { return TimelineSelectionItem::cursorVisibilitySegment(id); },
    .idOf = segmentLaneIDOf<TimelineSelectionItem::CursorVisibilitySegment>,
    .select = [](const Uuid& id) -> TimelineEditOperation {
        return CursorOp::SelectCursorVisibilitySegment{id};
    },
    .rangeEdit = [](const Uuid& id, double start, double end,
                    TimelineClipEditMode mode) -> TimelineEditOperation {
        return CursorOp::SetCursorVisibilitySegmentRange{id, start, end, mode};
    },
    .moveLimit = segmentStripProjectDuration,
    .split = [](const Uuid& id, double at) -> TimelineEditOperation {
        return CursorOp::SplitCursorVisibilitySegment{id, at};
    },
    .minimumItemWidth = 20,
};

}  // namespace

// The table has static lifetime, so the returned reference can be kept.
const SegmentStripKind& cursorVisibilityStripKind() {
    return cursorKind;
}

std::pair<double, double> cursorVisibilityStripBand(double laneHeight) {
    // Lanes under about 35.3 tall get the 12-unit minimum: 30 gives 10.2, raised to 12, with the
    // top at 14. The 4 subtracted below leaves a gap under the band.
    const double height = std::max(12.0, 0.34 * laneHeight);
    return {laneHeight - height - 4, height};
}

CursorVisibilityLane::CursorVisibilityLane(TimelineEditorStore& store, SegmentLanePorts ports)
    : m_strip(store, std::move(ports), cursorKind) {}

std::vector<SegmentStripMenuEntry> CursorVisibilityLane::menuEntries(const SegmentLaneSpan& item) {
    // A segment from 2 to 2.2 leaves the playhead about 2.08 to 2.12 for a split.
    return {m_strip.splitHereEntry(item, cursorSplitMargin),
            m_strip.setProjectEndEntry(item),
            {},
            m_strip.applyEntry("Delete", CursorOp::DeleteCursorVisibilitySegment{item.id})};
}

}  // namespace vexelo
