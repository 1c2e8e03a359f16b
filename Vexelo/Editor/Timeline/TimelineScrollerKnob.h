#pragma once

// The timeline's thin scroll bars: a knob at most 4 pt thick, centred across the bar and 1 pt
// in from both ends along it, and no track.

namespace vexelo {

struct TimelineKnobRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    bool operator==(const TimelineKnobRect&) const = default;
};

inline constexpr double timelineScrollerKnobThickness = 4;
inline constexpr double timelineScrollerKnobRadius = 2;
inline constexpr int timelineScrollerWidth = 6;

// `vertical` for a bar at least as tall as wide.
TimelineKnobRect timelineScrollerKnobRect(const TimelineKnobRect& part, bool vertical);

}  // namespace vexelo
