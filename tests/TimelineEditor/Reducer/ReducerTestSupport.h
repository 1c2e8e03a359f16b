#pragma once

// Runs one edit operation on a bare project through the reducer entry, the way the store's
// `apply` calls it, and returns the reducer's changed flag. No snapshot, no selection sync and
// no revision bump happen here: the test sees exactly what the reducer did.

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/TimelineEditReducer.h"

namespace vexelo::reducertest {

// `store` is needed only by the cases that reach the user's annotation preset library.
inline bool reduceEdit(TimelineProject& project, const TimelineEditOperation& operation,
                       TimelineEditorStore* store = nullptr) {
    TimelineEditContext context{project, store};
    return reduceTimelineEdit(context, operation);
}

}  // namespace vexelo::reducertest
