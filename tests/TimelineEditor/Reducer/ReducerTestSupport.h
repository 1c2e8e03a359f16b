#pragma once

// Runs one edit operation on a bare project through the reducer entry, the way the store's
// `apply` calls it, and returns the reducer's changed flag. No snapshot, no selection sync and
// no revision bump happen here: the test sees exactly what the reducer did.

#include <limits>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::reducertest {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// `presetLibrary` is needed only by applying a preset the project does not hold, and
// `musicCatalog` only by the music choice.
inline bool reduceEdit(TimelineProject& project, const TimelineEditOperation& operation,
                       const TimelineAnnotationPresetLibraryReader* presetLibrary = nullptr,
                       const TimelineBackgroundMusicCatalogIndex* musicCatalog = nullptr) {
    TimelineEditContext context{project, presetLibrary, musicCatalog};
    return reduceTimelineEdit(context, operation);
}

}  // namespace vexelo::reducertest
