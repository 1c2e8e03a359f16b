#pragma once

// Moving several selected items of one group together: the shift that keeps the whole group on
// the timeline, and the order in which their range edits are applied so that none passes
// through another. The edits of one move are applied as one undo step (the store's
// applyAsOneStep).

#include <optional>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

using TimelineGroupMoveRanges = std::unordered_map<Uuid, TimelineSampleTimeRange>;

// The shift kept so that no seed starts before `lowerBound` nor ends after `endLimit` (the
// project's duration when none): the group never lengthens the project. When both cannot hold
// the end wins. No seeds: unchanged.
double clampedGroupMoveDelta(const TimelineProject& project, double proposedShift,
                             const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                             double lowerBound, std::optional<double> endLimit = std::nullopt);

// Moving right the latest start first, moving left the earliest; starts within 0.0001 s go by
// the id's text. A start is the seed's, else the preview's, else 0.
void sortIDsForGroupMove(std::vector<Uuid>& ids,
                         const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                         const TimelineGroupMoveRanges& previews, double shift);

// The ids of a finished move in the order their edits go: with two or more, sorted by the
// average shift from seed to final start (an id without either counts as 0).
std::vector<Uuid> groupMoveEditOrder(const std::unordered_map<Uuid, ClipGestureSeed>& seeds,
                                     const TimelineGroupMoveRanges& finalRanges);

}  // namespace vexelo
