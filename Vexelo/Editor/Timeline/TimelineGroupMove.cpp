/*
 * Limits the shift of a group drag and decides the order in which the moved items are edited. Both
 * work from the seeds, the ranges held when the drag began, while the final ranges supply the
 * targets and the ids.
 */
#include "Vexelo/Editor/Timeline/TimelineGroupMove.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

constexpr double groupMoveStartTolerance = 0.0001;

double groupMoveStart(const Uuid& id, const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                      const TimelineGroupMoveRanges& previews) {
    // The seed goes first because a preview may already hold the moved position, which would sort
    // by where an item goes, not where it came from.
    if (const auto seed = seeds.find(id); seed != seeds.end()) return seed->second.start;
    if (const auto preview = previews.find(id); preview != previews.end())
        return preview->second.lowerBound;
    return 0;
}

}  // namespace

double clampedGroupMoveDelta(const TimelineProject& project, double proposedShift,
                             const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                             double lowerBound, std::optional<double> endLimit) {
    // The overload called here takes the limit before the shift; both are doubles, so swapping
    // them would still compile.
    return clampedGroupMoveDelta(seeds, endLimit.value_or(project.duration), proposedShift,
                                 lowerBound);
}

void sortIDsForGroupMove(std::vector<Uuid>& ids,
                         const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                         const TimelineGroupMoveRanges& previews, double shift) {
    std::sort(ids.begin(), ids.end(), [&](const Uuid& a, const Uuid& b) {
        const double startA = groupMoveStart(a, seeds, previews);
        const double startB = groupMoveStart(b, seeds, previews);
        if (std::abs(startA - startB) > groupMoveStartTolerance)
            return shift >= 0 ? startA > startB : startA < startB;
        // Byte order is the order of the upper-case hyphenated text.
        return a < b;
    });
}

std::vector<Uuid> groupMoveEditOrder(const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                                     const TimelineGroupMoveRanges& finalRanges) {
    std::vector<Uuid> ids;
    ids.reserve(finalRanges.size());
    for (const auto& [id, range] : finalRanges) ids.push_back(id);
    // The map yields ids in no set order, but one edit or none needs no sorting.
    if (ids.size() < 2) return ids;
    double sum = 0;
    for (const Uuid& id : ids) {
        const auto seed = seeds.find(id);
        const auto range = finalRanges.find(id);
        if (seed != seeds.end() && range != finalRanges.end())
            sum += range->second.lowerBound - seed->second.start;
    }
    // Only the sign of the average matters to the sort; zero counts as moving right.
    sortIDsForGroupMove(ids, seeds, finalRanges, sum / double(ids.size()));
    return ids;
}

}  // namespace vexelo
