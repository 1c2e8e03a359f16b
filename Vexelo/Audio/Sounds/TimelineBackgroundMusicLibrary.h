#pragma once

// The background-music catalogue, read on a thread of the library's own.

#include "Vexelo/Audio/Sounds/CatalogLibrary.h"

namespace vexelo {

struct TimelineBackgroundMusicCatalog;

class TimelineBackgroundMusicLibrary : public CatalogLibrary<TimelineBackgroundMusicCatalog> {
public:
    using CatalogLibrary::CatalogLibrary;

    // The library of the application's installed resources.
    static TimelineBackgroundMusicLibrary& shared();
};

}  // namespace vexelo
