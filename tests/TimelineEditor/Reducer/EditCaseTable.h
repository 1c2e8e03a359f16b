#pragma once

// A richly edited hour-long project and one real operation per edit case for it, shared by the
// reducer benchmark and the case sweep test.

#include <vector>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::editcases {

// What is applied first (a selection, a preset) and then the operation of the case.
struct EditCase {
    std::vector<TimelineEditOperation> setup;
    TimelineEditOperation operation;
};

// The recording after an afternoon of editing: every lane holds items, every track clips.
// `density` is the share of a real recording's rate of pointer samples, keys and other recorded
// events (1 is the full rate); the layout in time is the same at any density.
TimelineProject editedHourProject(double density = 1);

// One case per number, in order, for a project made by editedHourProject at `density`.
std::vector<EditCase> makeEditCases(const TimelineProject& project, double density = 1);

}  // namespace vexelo::editcases
