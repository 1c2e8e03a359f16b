#pragma once

// Editing the user's annotation preset library that a store holds. Each change is one observed
// change of the store, then sorts (latest `updatedAt` first) and saves the library.

#include <optional>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"

namespace vexelo {

class TimelineEditorStore;

// The project's preset with this id, else the library's, else none.
std::optional<TimelineAnnotationPreset> annotationPreset(const TimelineEditorStore& store,
                                                         const Uuid& id);
// Adds a copy with scope `library` (a second preset with the same id included), then sorts and
// saves the library.
void addAnnotationPresetToLibrary(TimelineEditorStore& store,
                                  const TimelineAnnotationPreset& preset);
// Replaces the first library preset with the same id by a copy with scope `library`, then sorts
// and saves; a preset the library does not hold is ignored.
void updateAnnotationPresetInLibrary(TimelineEditorStore& store,
                                     const TimelineAnnotationPreset& preset);
// Removes every library preset with this id, then saves (also when none was removed).
void removeAnnotationPresetFromLibrary(TimelineEditorStore& store, const Uuid& id);
void sortAnnotationPresetLibrary(TimelineEditorStore& store);

}  // namespace vexelo
