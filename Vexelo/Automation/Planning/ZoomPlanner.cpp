/*
 * Turns activity points and semantic targets into scored zoom candidates, then keeps a spaced-out
 * few of the best. The recording is first cut into windows; within each, time-ordered focus points
 * are clustered into fixations, which are filtered, matched to a nearby target and scored. Targets
 * that may stand alone then fill in where that window produced no fixation candidate close by.
 * Scroll points never join a fixation and serve only to veto candidates near them. Candidates of
 * all windows compete together in the final selection, so spacing and the count limit hold across
 * window borders. No state outlives a call.
 */
#include "Vexelo/Automation/Planning/ZoomPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "Vexelo/Model/TimelineActivityFixation.h"

namespace vexelo {

namespace ZoomPlanner {

namespace {

// Seconds; the same minimum applies to windows, fixations and standalone zooms.
constexpr double shortestLength = 0.9;
constexpr double fixationMaxGap = 0.9;
// Fraction of the frame, compared with the larger of the x and y extents.
constexpr double largestSpread = 0.4;
constexpr double scrollVetoMargin = 0.2;
constexpr double targetMatchMargin = 0.9;
constexpr double semanticBonus = 1.0;
constexpr double typingBonus = 0.6;
constexpr double lengthFactor = 0.4;
// Seconds before and after the target's time: a target at 5.0 asks for 4.85 to 6.35, before
// clipping to its window.
constexpr double standaloneLead = 0.15;
constexpr double standaloneTail = 1.35;
constexpr double standaloneBonus = 1.2;
constexpr double standaloneExclusion = 0.9;
constexpr double leastCandidateDistance = 1.0;

bool isScrollSource(const std::string& source) {
    return source == "scroll" || source == "browserScroll";
}

// Weak sources add weight to a fixation that has a stronger one, but cannot carry a fixation by
// themselves.
bool isWeakSource(const std::string& source) {
    return source == "cursor" || source == "browserCursor" || source == "context" ||
           source == "browserContext" || isScrollSource(source);
}

// Scroll times, sorted.
bool anyScrollWithin(const std::vector<double>& scrollTimes, double from, double to) {
    // The first scroll at or after `from` decides the answer, as later ones lie further away. Both
    // ends count as inside.
    const auto first = std::lower_bound(scrollTimes.begin(), scrollTimes.end(), from);
    return first != scrollTimes.end() && *first <= to;
}

double regionCentreX(const TimelineNormalizedRect& r) {
    return r.x + r.width * 0.5;
}

double regionCentreY(const TimelineNormalizedRect& r) {
    return r.y + r.height * 0.5;
}

}  // namespace

bool SemanticTarget::operator==(const SemanticTarget&) const = default;

// Combines the same fields that the defaulted comparison covers, so a field added to the type
// needs a line here as well.
void SemanticTarget::hashInto(Hasher& h) const {
    h.combine(t);
    h.combine(region);
    h.combine(source);
    h.combine(weight);
    h.combine(targetKey);
    h.combine(allowsStandaloneFocus);
}

bool Candidate::operator==(const Candidate&) const = default;

void Candidate::hashInto(Hasher& h) const {
    h.combine(start);
    h.combine(end);
    h.combine(centerX);
    h.combine(centerY);
    h.combine(score);
    h.combine(sources);
    h.combine(semanticTarget);
}

std::vector<Window> candidateWindows(const std::vector<double>& boundaries, double duration) {
    std::vector<double> cuts{0, duration};
    // Values at or beyond the ends are dropped, as is NaN, which fails both comparisons and would
    // upset the sort.
    for (double b : boundaries)
        if (b > 0 && b < duration) cuts.push_back(b);
    std::sort(cuts.begin(), cuts.end());
    std::vector<Window> windows;
    // Repeated boundaries give zero-length pieces, which fall out here. Short pieces are dropped,
    // not merged: with duration 10 and boundaries 4 and 4.5, the windows are 0 to 4 and 4.5 to 10.
    for (std::size_t i = 1; i < cuts.size(); ++i)
        if (cuts[i] - cuts[i - 1] >= shortestLength) windows.push_back({cuts[i - 1], cuts[i]});
    return windows;
}

double spread(const std::vector<const TimelineActivityPoint*>& members) {
    if (members.empty()) return 0;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    for (const TimelineActivityPoint* p : members) {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
    return std::max(maxX - minX, maxY - minY);
}

// Greedy: the best score is taken first and blocks whatever lies too close, even if two
// lower-scored candidates would together have scored more. A limit of 0 gives an empty result.
std::vector<Candidate> selectCandidates(std::vector<Candidate> candidates, std::size_t limit) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.score != b.score) return a.score > b.score;
                         return a.start < b.start;
                     });
    std::vector<Candidate> accepted;
    for (Candidate& candidate : candidates) {
        if (accepted.size() >= limit) break;
        const bool apart =
            std::all_of(accepted.begin(), accepted.end(), [&](const Candidate& kept) {
                // Start and end times are compared, not centres: after keeping 3.0 to 5.0, a
                // candidate starting at 5.9 is refused and one starting at 6.0 passes.
                return kept.start >= candidate.end + leastCandidateDistance ||
                       candidate.start >= kept.end + leastCandidateDistance;
            });
        if (apart) accepted.push_back(std::move(candidate));
    }
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
    return accepted;
}

std::vector<Candidate> plan(const std::vector<TimelineActivityPoint>& points,
                            const std::vector<SemanticTarget>& semanticTargets,
                            const std::vector<double>& boundaries, double duration) {
    // The negated comparison also turns away a NaN duration.
    if (!(duration >= shortestLength) || !std::isfinite(duration)) return {};

    std::vector<double> scrolls;
    std::vector<TimelineActivityPoint> focus;
    for (const TimelineActivityPoint& p : points) {
        if (!isScrollSource(p.source))
            focus.push_back(p);
        else if (!std::isnan(p.t))
            scrolls.push_back(p.t);
    }
    std::sort(scrolls.begin(), scrolls.end());
    // Focus points by time, to find a fixation's members without walking every point. A point
    // without a time lies in no fixation.
    std::vector<std::size_t> byTime;
    for (std::size_t i = 0; i < focus.size(); ++i)
        if (!std::isnan(focus[i].t)) byTime.push_back(i);
    // Indices are sorted instead of the points, so that `focus` keeps the given order, which the
    // member list later relies on.
    std::stable_sort(byTime.begin(), byTime.end(),
                     [&](std::size_t a, std::size_t b) { return focus[a].t < focus[b].t; });
    // The same order for the fixations of each window: its points are one stretch of it, so
    // that a take of many windows is not walked whole for each of them.
    std::vector<const TimelineActivityPoint*> inTime;
    inTime.reserve(byTime.size());
    // These pointers reach into `focus`, which must not grow or be reordered from here on.
    for (std::size_t i : byTime) inTime.push_back(&focus[i]);
    std::vector<std::size_t> memberIndices;

    std::vector<Candidate> all;
    for (const Window& window : candidateWindows(boundaries, duration)) {
        const std::size_t firstOfWindow = all.size();
        const auto windowFirst =
            std::lower_bound(inTime.begin(), inTime.end(), window.start,
                             [](const TimelineActivityPoint* p, double t) { return p->t < t; });
        // Both window ends are inclusive, so a point exactly on a boundary is offered to the
        // windows on either side.
        const auto windowEnd =
            std::upper_bound(windowFirst, inTime.end(), window.end,
                             [](double t, const TimelineActivityPoint* p) { return t < p->t; });
        for (const TimelineActivityFixation& fixation :
             TimelineActivityFixation::clusterInTimeOrder(std::span(windowFirst, windowEnd),
                                                          fixationMaxGap, false)) {
            const double length = fixation.tEnd - fixation.tStart;
            if (length < shortestLength) continue;

            // Every focus point of the stretch, near the centre or not.
            const auto first =
                std::lower_bound(byTime.begin(), byTime.end(), fixation.tStart,
                                 [&](std::size_t i, double t) { return focus[i].t < t; });
            const auto last =
                std::upper_bound(first, byTime.end(), fixation.tEnd,
                                 [&](double t, std::size_t i) { return t < focus[i].t; });
            memberIndices.assign(first, last);
            // Back to the given order of the points, so the floating-point weight sum adds up in
            // that order and not by time.
            std::sort(memberIndices.begin(), memberIndices.end());
            std::vector<const TimelineActivityPoint*> members;
            std::set<std::string> sources;
            double memberWeight = 0;
            for (std::size_t i : memberIndices) {
                members.push_back(&focus[i]);
                sources.insert(focus[i].source);
                memberWeight += focus[i].weight;
            }
            // An empty source set is rejected here too, since `all_of` holds for it.
            if (std::all_of(sources.begin(), sources.end(), isWeakSource)) continue;
            if (spread(members) > largestSpread) continue;
            // A fixation from 3.0 to 4.5 is dropped by any scroll from 2.8 to 4.7.
            if (anyScrollWithin(scrolls, fixation.tStart - scrollVetoMargin,
                                fixation.tEnd + scrollVetoMargin))
                continue;

            const SemanticTarget* best = nullptr;
            double bestDistance = 0;
            // Among targets close enough in time, the one whose region centre is nearest the
            // fixation wins; on equal distance the earlier in the list stays.
            for (const SemanticTarget& target : semanticTargets) {
                if (target.t < fixation.tStart - targetMatchMargin ||
                    target.t > fixation.tEnd + targetMatchMargin)
                    continue;
                const double distance = std::hypot(regionCentreX(target.region) - fixation.x,
                                                   regionCentreY(target.region) - fixation.y);
                if (!best || distance < bestDistance) {
                    best = &target;
                    bestDistance = distance;
                }
            }
            const bool typed = sources.count("typing") > 0;
            // Only the nearest target is asked: one that needs typing discards the fixation even
            // if a farther target would have allowed it. A fixation with no match goes on.
            if (best && !best->allowsStandaloneFocus && !typed) continue;

            // For example, 2 s with member weight 3, typing and a matched target of weight 1
            // scores (1 + 1) + 0.8 + 3 + 0.6 = 6.4.
            const double score = (best ? best->weight + semanticBonus : 0) + lengthFactor * length +
                                 memberWeight + (typed ? typingBonus : 0);
            all.push_back({fixation.tStart, fixation.tEnd, fixation.x, fixation.y, score,
                           std::move(sources),
                           best ? std::optional<SemanticTarget>(*best) : std::nullopt});
        }
        // Marks off this window's fixation candidates. Standalone ones appended below do not
        // suppress each other; `selectCandidates` settles their overlaps. Indices stay valid when
        // `push_back` reallocates `all`.
        const std::size_t fixationCandidatesEnd = all.size();

        for (const SemanticTarget& target : semanticTargets) {
            if (!target.allowsStandaloneFocus || target.t < window.start || target.t > window.end)
                continue;
            const bool nearFixation =
                std::any_of(all.begin() + static_cast<std::ptrdiff_t>(firstOfWindow),
                            all.begin() + static_cast<std::ptrdiff_t>(fixationCandidatesEnd),
                            [&](const Candidate& c) {
                                return c.start - standaloneExclusion <= target.t &&
                                       target.t <= c.end + standaloneExclusion;
                            });
            if (nearFixation) continue;
            const double start = std::max(window.start, target.t - standaloneLead);
            const double end = std::min(target.t + standaloneTail, window.end);
            // Clipping can leave too little: in a window ending at 10, a target at 9.5 gives 9.35
            // to 10, only 0.65 s, and is skipped.
            if (end - start < shortestLength) continue;
            if (anyScrollWithin(scrolls, start - scrollVetoMargin, end + scrollVetoMargin))
                continue;
            all.push_back({start,
                           end,
                           regionCentreX(target.region),
                           regionCentreY(target.region),
                           target.weight + standaloneBonus,
                           {target.source},
                           target});
        }
    }

    // One zoom per started ten seconds: 25 s allows three, 4 s allows one.
    const auto limit = static_cast<std::size_t>(std::max(1.0, std::ceil(duration / 10)));
    return selectCandidates(std::move(all), limit);
}

}  // namespace ZoomPlanner

}  // namespace vexelo
