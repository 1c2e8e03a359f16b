#pragma once

// The webcam layout lane: the segments that place the camera picture over time, added by a click
// on empty lane space (a 5-second window around the click, the one the hover ghost shows),
// selected, split, duplicated, deleted, moved and trimmed on the lane. Its drags are the segment
// strip's. Lives on the store's thread.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Timeline/SegmentStripLane.h"
#include "Vexelo/Model/TimelineWebcam.h"

namespace vexelo {

const SegmentStripKind& webcamLayoutLaneKind();

// "Fade" for a segment that fades in and out; "Fade / Cut" for one that fades in and cuts out.
std::string webcamLayoutTransitionLabel(const TimelineWebcamLayoutSegment& segment);

// Segments wider than this show their camera and transition label.
inline constexpr double webcamLayoutLabelMinimumWidth = 52;
// The length of the ghost and of a segment a click adds.
inline constexpr double webcamLayoutGhostLength = 5;

// The modifier keys of a click on the lane's background.
struct WebcamLayoutClickModifiers {
    bool shift = false;
    bool option = false;
    bool command = false;
};

class WebcamLayoutLane {
public:
    explicit WebcamLayoutLane(TimelineEditorStore& store, SegmentLanePorts ports = {});

    SegmentStripLane& strip() { return m_strip; }
    const std::optional<double>& hoverTime() const { return m_hoverTime; }

    // "Split Here" (inside 0.5 s of neither end), "Duplicate", "Set Project End to Segment End",
    // a separator, "Delete"; each acts on this one segment, never on a multi-selection.
    std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item);
    std::string label(std::size_t index) const;

    // A click on empty lane space at lane x on `scale`: with Option or Command over a gap selects
    // the gap; a plain click while anything is selected clears the selection; otherwise adds a
    // segment there and shows the Camera tab. Only in the select tool; the pinned header is no
    // exception here.
    void backgroundClick(const TimelineLaneScale& scale, double x,
                         WebcamLayoutClickModifiers modifiers);
    // The pointer over the lane at lane x, or gone; kept only in the select tool.
    void hover(const TimelineLaneScale& scale, std::optional<double> x);
    // The range the ghost shows now: around the hover time, inside the project, where no
    // segment is shown; none otherwise.
    std::optional<TimelineSampleTimeRange> ghostRange() const;

private:
    SegmentStripLane m_strip;
    std::optional<double> m_hoverTime;
};

}  // namespace vexelo
