#pragma once

// Keeping a project's default annotation preset per kind valid when its presets are deleted or
// restyled. (The user's preset library lives on TimelineEditorStore.)

#include "Vexelo/TimelineEditor/Reducer/TimelineAnnotationDefaultPresetSlots.h"
