/*
 * Compiles the catalogue reader's template code and hands out one instance for the whole process.
 */
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"

#include "Vexelo/Audio/Sounds/CatalogLibraryCode.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

template class CatalogLibrary<TimelineBackgroundMusicCatalog>;

TimelineBackgroundMusicLibrary& TimelineBackgroundMusicLibrary::shared() {
    // Constructed once, on the first call, even when several threads arrive together.
    static TimelineBackgroundMusicLibrary library(
        [] { return TimelineBackgroundMusicCatalog::load(applicationResourcesDirectory()); });
    return library;
}

}  // namespace vexelo
