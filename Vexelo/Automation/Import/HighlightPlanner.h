#pragma once

// Chooses the moments of the automatic spotlights among clicks on small page elements: away
// from scrolling, away from automatic zooms, not too close together.

#include <string>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct TimelineZoomSegment;

namespace HighlightPlanner {

struct Candidate {
    // The click, seconds.
    double t = 0;
    // The clicked element's tight region, fractions of the captured frame.
    TimelineNormalizedRect rect;
    std::string targetKey;
    float confidence = 0;

    bool operator==(const Candidate&) const = default;
    void hashInto(Hasher& h) const;
};

struct Selection {
    double start = 0;
    double end = 0;
    TimelineNormalizedRect rect;
    std::string targetKey;
    float confidence = 0;

    bool operator==(const Selection&) const = default;
    void hashInto(Hasher& h) const;
};

// The spotlights in ascending start order; only `start` and `end` of the zoom segments are read.
std::vector<Selection> plan(const std::vector<Candidate>& candidates,
                            const std::vector<TimelineZoomSegment>& zoomSegments,
                            const std::vector<double>& scrollTimes, double duration);

}  // namespace HighlightPlanner

}  // namespace vexelo
