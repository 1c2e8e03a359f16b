#pragma once

// What a finished post-recording job brings into the open project: the agent's events, clock
// offset, prompt chapters, agent zooms, unedited agent annotations and agent suggestions of the
// freshly resolved package, over everything the user made meanwhile.

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStore;

// The open project `open` with the agent-derived parts of `resolved` merged in; the suggestion
// selection becomes the first agent suggestion of `resolved`, or none.
TimelineProject mergedPostRecordingProject(const TimelineProject& open,
                                           const TimelineProject& resolved);

// Installs the merge on the store as one undo step with a new revision (the redo history is
// dropped, as after any edit). Returns whether the project changed.
bool applyPostRecordingMerge(TimelineEditorStore& store, const TimelineProject& resolved);

}  // namespace vexelo
