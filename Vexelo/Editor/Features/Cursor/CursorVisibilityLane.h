#pragma once

// The cursor-visibility strip: the segments in which the recorded pointer is not drawn, edited
// on a thin band along the bottom of the screen-recording lane. New segments come from the clip
// menu and from edit plans, never from the strip. Lives on the store's thread.

#include <utility>
#include <vector>

#include "Vexelo/Editor/Timeline/SegmentStripLane.h"

namespace vexelo {

const SegmentStripKind& cursorVisibilityStripKind();

// The strip within a lane `laneHeight` tall: its top and height (22.4 and 13.6 in a 40-point lane).
std::pair<double, double> cursorVisibilityStripBand(double laneHeight);

// Items wider than this show "Cursor Off".
inline constexpr double cursorVisibilityLabelMinimumWidth = 56;
inline constexpr const char* cursorVisibilityLabel = "Cursor Off";

class CursorVisibilityLane {
public:
    explicit CursorVisibilityLane(TimelineEditorStore& store, SegmentLanePorts ports = {});

    SegmentStripLane& strip() { return m_strip; }
    // "Split Here" (inside 0.08 s of neither end), "Set Project End to Segment End", a
    // separator, "Delete".
    std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item);

private:
    SegmentStripLane m_strip;
};

}  // namespace vexelo
