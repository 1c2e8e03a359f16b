#pragma once

// Keeping a project's default annotation preset per kind valid when its presets are deleted or
// restyled.

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// After a preset was deleted: every default slot naming it is emptied. True when a slot was.
bool clearDefaultPresetSlots(TimelineProject& project, const Uuid& presetID);

// After a preset was edited: the slots of the other kinds no longer name it, since it now
// styles its own kind only. Its own kind's slot stays. True when a slot was emptied.
bool clearForeignDefaultPresetSlots(TimelineProject& project,
                                    const TimelineAnnotationPreset& preset);

}  // namespace vexelo
