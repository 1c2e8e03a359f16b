/*
 * Groups activity points into fixations in two passes. cluster filters and sorts the points, then
 * hands them to clusterInTimeOrder, which first joins neighbours in time and space and then folds
 * short groups into the one before.
 */
#include "Vexelo/Model/TimelineActivityFixation.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

constexpr double joinRadius = 0.22;
// Keeps the weight sums above zero, so the means below never divide by zero for points of weight
// 0.
constexpr double weightFloor = 0.001;
constexpr double minimumFixationLength = 0.6;

}  // namespace

void TimelineActivityFixation::hashInto(Hasher& h) const {
    h.combine(tStart);
    h.combine(tEnd);
    h.combine(x);
    h.combine(y);
    h.combine(weight);
}

std::vector<TimelineActivityFixation> TimelineActivityFixation::cluster(
    const std::vector<TimelineActivityPoint>& points, std::optional<double> from,
    std::optional<double> to, double maxGap, bool ignoresTimeGaps) {
    // Holds pointers into the caller's list, used only during this call.
    std::vector<const TimelineActivityPoint*> kept;
    for (const TimelineActivityPoint& p : points) {
        if (from && !(*from <= p.t)) continue;
        if (to && !(p.t <= *to)) continue;
        kept.push_back(&p);
    }
    // Grouping depends on order because the centre moves with each point; a stable sort keeps
    // points of equal time in their given order.
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const TimelineActivityPoint* a, const TimelineActivityPoint* b) { return a->t < b->t; });
    return clusterInTimeOrder(kept, maxGap, ignoresTimeGaps);
}

std::vector<TimelineActivityFixation> TimelineActivityFixation::clusterInTimeOrder(
    std::span<const TimelineActivityPoint* const> points, double maxGap, bool ignoresTimeGaps) {
    std::vector<TimelineActivityFixation> grouped;
    for (const TimelineActivityPoint* p : points) {
        const double w = std::max(p->weight, weightFloor);
        if (!grouped.empty()) {
            TimelineActivityFixation& last = grouped.back();
            const bool closeInTime = ignoresTimeGaps || p->t - last.tEnd <= maxGap;
            if (closeInTime && std::hypot(p->x - last.x, p->y - last.y) <= joinRadius) {
                last.tEnd = p->t;
                // The old weight must still be in place for both means. A centre at x 0.2 and a
                // point at 0.4, each of weight 1 and equal y, are 0.2 apart, so they join at 0.3.
                last.x = (last.x * last.weight + p->x * w) / (last.weight + w);
                last.y = (last.y * last.weight + p->y * w) / (last.weight + w);
                last.weight += w;
                continue;
            }
        }
        grouped.push_back({p->t, p->t, p->x, p->y, w});
    }

    // Short stays are glances on the way to the next spot, not places of their own.
    std::vector<TimelineActivityFixation> folded;
    for (const TimelineActivityFixation& f : grouped) {
        // The first group stays however short it is, having nothing before it. Distance is not
        // tested here: a glance from 2.1 to 2.3 s lasts 0.2 s and is folded wherever it lies, if
        // the gap allows, pulling the centre by its weight.
        if (!folded.empty() && f.tEnd - f.tStart < minimumFixationLength) {
            TimelineActivityFixation& previous = folded.back();
            if (ignoresTimeGaps || f.tStart - previous.tEnd <= maxGap) {
                const double total = previous.weight + f.weight;
                previous.tEnd = f.tEnd;
                previous.x = (previous.x * previous.weight + f.x * f.weight) / total;
                previous.y = (previous.y * previous.weight + f.y * f.weight) / total;
                previous.weight = total;
                continue;
            }
        }
        folded.push_back(f);
    }
    return folded;
}

}  // namespace vexelo
