#pragma once

// The one mapping between project time and x on a lane: the content starts after the lane's
// leading inset and stops 6 points before its right edge, and the whole project duration is
// stretched over the space between. Positions are in the lane's own points (0 at its left).

#include "Vexelo/Editor/Session/TimelineLaneScale.h"

namespace vexelo {

// The editor's layout constants.
struct TimelineEditorMetrics {
    static constexpr double primaryRowHeight = 40;
    static constexpr double secondaryRowHeight = 20;
    static constexpr double rowSpacing = 4;
    static constexpr double laneLabelWidth = 0;
    static constexpr double laneHeaderWidth = 56;
    static constexpr double laneContentLeadingInset = 56;
    static constexpr double rulerHeight = 22;
    static constexpr double rulerBottomPad = 4;
    static constexpr double clipInset = 2;
    static constexpr double minTimelineScale = 0.25;
    static constexpr double maxTimelineScale = 12;
    static constexpr double minBladeFragmentDuration = 0.25;
};

// The conversions for a project of `duration` seconds, read when the lane is drawn.
struct TimelineTimeConversions {
    double duration = 0;

    // The scale every lane of `laneWidth` points draws and drags with, the ruler's too.
    TimelineLaneScale laneScale(double laneWidth) const;
    // 0 when the duration is not positive; times outside the project stop at its ends.
    double timelineX(double time, double laneWidth) const;
    // Seconds that `distance` points stand for; not clamped, so it may be negative or exceed
    // the duration.
    double timeSpan(double distance, double laneWidth) const;
    // The time under x, clamped to the project.
    double timelineTime(double x, double laneWidth) const;
    // The share of the project a viewport of `viewportWidth` shows of lanes drawn `laneWidth`
    // wide; 0 for an empty project, never below 0.05 s otherwise.
    double visibleTimelineDuration(double viewportWidth, double laneWidth) const;
};

// The ruler's tick spacing for a span: 1, 2 or 5 times a power of ten, at least 0.05 s; 1 for a
// span that is not a finite positive number.
double niceTimelineTickInterval(double duration);

// Where scrolling back to the playhead goes: at the smallest zoom the whole timeline fits, so
// it jumps to the lanes' start; otherwise it centres the playhead, animated.
enum class TimelineScrollTarget { leadingAnchor, playheadAnchor };
TimelineScrollTarget timelineScrollTargetForPlayhead(double timelineScale);

}  // namespace vexelo
