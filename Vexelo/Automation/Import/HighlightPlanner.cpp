/*
 * Turns clicks into spotlight intervals in one greedy pass over the candidates in time order. A
 * click is kept only if it passes the tests against the scrolls, the zoom segments and the
 * selections already made. Nothing accepted is taken back, so the earlier of two conflicting
 * clicks wins.
 */
#include "Vexelo/Automation/Import/HighlightPlanner.h"

#include <algorithm>
#include <map>

#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo::HighlightPlanner {

namespace {

constexpr double highlightEarliestClick = 0.75;
constexpr double highlightSameTargetSpacing = 1.2;
constexpr double highlightLeadIn = 0.35;
constexpr double highlightHold = 0.45;
constexpr double highlightShortest = 0.12;
constexpr double highlightScrollBefore = 0.35;
constexpr double highlightScrollAfter = 1.25;
constexpr double highlightGapAfterPrevious = 0.08;

}  // namespace

void Candidate::hashInto(Hasher& h) const {
    h.combine(t);
    h.combine(rect);
    h.combine(targetKey);
    h.combine(confidence);
}

void Selection::hashInto(Hasher& h) const {
    h.combine(start);
    h.combine(end);
    h.combine(rect);
    h.combine(targetKey);
    h.combine(confidence);
}

std::vector<Selection> plan(const std::vector<Candidate>& candidates,
                            const std::vector<TimelineZoomSegment>& zoomSegments,
                            const std::vector<double>& scrollTimes, double duration) {
    std::vector<Selection> selections;
    // Written as a negation so that a NaN duration also gives no selections.
    if (!(duration > 0)) return selections;
    std::vector<const Candidate*> sorted;
    sorted.reserve(candidates.size());
    for (const auto& candidate : candidates) sorted.push_back(&candidate);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Candidate* a, const Candidate* b) { return a->t < b->t; });

    std::map<std::string, double, std::less<>> lastSelectedTime;
    for (const Candidate* candidate : sorted) {
        const double t = candidate->t;
        if (!(t >= highlightEarliestClick)) continue;
        // Only accepted clicks are remembered, so a rejected one does not block the next click on
        // its target. After one accepted at 2.0, a click at 3.0 is dropped and one at 3.5 passes.
        if (const auto last = lastSelectedTime.find(candidate->targetKey);
            last != lastSelectedTime.end() && t - last->second < highlightSameTargetSpacing)
            continue;
        const double start = std::max(0.0, t - highlightLeadIn);
        // A click at 5.0 gives 4.65 to 5.45. With a duration of 5.0, a click at 5.3 leaves only
        // 4.95 to 5.0 and is dropped as too short.
        const double end = std::min(duration, t + highlightHold);
        if (end - start < highlightShortest) continue;
        // A spotlight on a page that is moving would light the wrong place.
        if (std::any_of(scrollTimes.begin(), scrollTimes.end(), [&](double s) {
                return t - highlightScrollBefore <= s && s <= t + highlightScrollAfter;
            }))
            continue;
        if (std::any_of(
                zoomSegments.begin(), zoomSegments.end(),
                [&](const TimelineZoomSegment& z) { return z.start < end && z.end > start; }))
            continue;
        // Comparing with the last selection is enough, because starts and ends never decrease in
        // click order.
        if (!selections.empty() && start < selections.back().end + highlightGapAfterPrevious)
            continue;
        selections.push_back(
            {start, end, candidate->rect, candidate->targetKey, candidate->confidence});
        lastSelectedTime[candidate->targetKey] = t;
    }
    return selections;
}

}  // namespace vexelo::HighlightPlanner
