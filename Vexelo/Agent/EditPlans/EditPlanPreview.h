#pragma once

// Previewing a plan on a target store, and applying it. A preview compiles the plan against a
// copy of the target's project and applies the edits to private scratch copies; the target's
// project, revision, history, selection and autosave state stay as they were. Application
// compiles again against the live project and hands every edit to the store's `apply`: both
// compilations run before the first edit reaches the store, so a plan that fails changes
// nothing and leaves no undo step.

#include <string>

#include "Vexelo/Protocol/Agent/VexelEditPlan.h"
#include "Vexelo/Protocol/Agent/VexelEditPlanPreview.h"

namespace vexelo {

class TimelineEditorStore;

// `targetKind` is "window", "session" or "timelineAssistant". Fails with the compiler's error.
VexelEditPlanPreview previewEditPlan(const VexelEditPlan& plan, const TimelineEditorStore& store,
                                     const std::string& targetID, const std::string& targetKind);

// A dry run answers the preview. Otherwise every edit goes to the store, one undo step each
// where the store records one, and the answer is the preview with `dryRun` false and `after`
// the summary of the store's project as it now is.
VexelEditPlanPreview applyEditPlan(const VexelEditPlan& plan, TimelineEditorStore& store,
                                   const std::string& targetID, const std::string& targetKind,
                                   bool dryRun);

}  // namespace vexelo
