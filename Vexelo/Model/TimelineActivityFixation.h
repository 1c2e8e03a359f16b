#pragma once

// Screen activity grouped into fixations: stretches of time in which the activity stays around
// one spot of the frame. The zoom planners and the zoom camera's activity follow share it.

#include <optional>
#include <span>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {

struct TimelineActivityFixation {
    // Times of the first and the last sample it holds.
    double tStart = 0;
    double tEnd = 0;
    // The weight-weighted mean of its samples' positions, in the points' normalised units.
    double x = 0;
    double y = 0;
    // Sum of its samples' weights, each at least 0.001.
    double weight = 0;

    bool operator==(const TimelineActivityFixation&) const = default;
    void hashInto(Hasher& h) const;

    // The fixations of the points with from <= t <= to (either bound may be absent), in time
    // order and never overlapping. A point joins the running fixation when it lies within 0.22
    // of its centre and, unless `ignoresTimeGaps`, at most `maxGap` seconds after its last
    // sample; a fixation shorter than 0.6 s is then folded into the one before it.
    static std::vector<TimelineActivityFixation> cluster(
        const std::vector<TimelineActivityPoint>& points, std::optional<double> from,
        std::optional<double> to, double maxGap, bool ignoresTimeGaps);
    // The same for points already in time order, all of them kept: a caller that clusters many
    // stretches of one list sorts it once rather than walking all of it for each.
    static std::vector<TimelineActivityFixation> clusterInTimeOrder(
        std::span<const TimelineActivityPoint* const> points, double maxGap, bool ignoresTimeGaps);
};

}  // namespace vexelo
