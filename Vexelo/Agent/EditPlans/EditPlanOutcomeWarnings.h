#pragma once

// Warnings about what the store made of one operation's edits, read from the working project
// just before and just after them: a split the store skipped, a range edit it stopped short of
// what was asked, and an audio clip that reached the project's end and no longer does after a
// retime or a ripple moved that end.

#include <span>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

// Whether the warnings of an operation of this type need the project before its edits; the
// compiler keeps a copy only for those.
bool editPlanOutcomeNeedsReview(VexelEditPlanOperationType type);

// The warnings of one edit of the operation, which turned `before` into `after`: a skipped
// split, a range edit stopped short of what was asked.
void appendEditOutcomeWarnings(const VexelEditPlanOperation& operation,
                               const TimelineEditOperation& edit, const TimelineProject& before,
                               const TimelineProject& after, std::vector<std::string>& warnings);

// The warnings of the whole operation, whose `edits` turned `before` into `after`: an audio clip
// it left short of the project's end.
void appendOperationOutcomeWarnings(std::span<const TimelineEditOperation> edits,
                                    const TimelineProject& before, const TimelineProject& after,
                                    std::vector<std::string>& warnings);

}  // namespace vexelo
