#pragma once

// The edit reducer: carries one TimelineEditOperation out on the store's project in place and
// says whether the document changed. Each case belongs to exactly one of seven handlers (the
// group in TimelineEditOperationCases.def). The reducer does no file I/O, takes no snapshot,
// leaves the revision alone and never throws.

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStore;

// What a handler works on: the project in place and, for the few cases that reach the user's
// annotation preset library, the store that owns it. Without a store (a bare project in a test
// or a dry run) those cases change only the project.
struct TimelineEditContext {
    TimelineProject& project;
    TimelineEditorStore* store = nullptr;
};

// The single entry: hands the operation to the handler of its group and returns its flag.
bool reduceTimelineEdit(TimelineEditContext& context, const TimelineEditOperation& operation);

bool reduceProjectSettings(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceSelectionAndClips(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceTransitions(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceZoomAndCursor(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceOverlaysAndPrivacy(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceStyleSettings(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceWebcamLayout(TimelineEditContext& context, const TimelineEditOperation& operation);

// Brings a requested time onto the timeline: non-finite and negative times give 0, times past
// the end give the duration.
double clampedTimelineTime(const TimelineProject& project, double time);

}  // namespace vexelo
