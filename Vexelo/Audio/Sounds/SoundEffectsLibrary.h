#pragma once

// The sound-effects catalogue, read on a thread of the library's own.

#include "Vexelo/Audio/Sounds/CatalogLibrary.h"

namespace vexelo {

struct SoundEffectsCatalog;

class SoundEffectsLibrary : public CatalogLibrary<SoundEffectsCatalog> {
public:
    using CatalogLibrary::CatalogLibrary;

    // The library of the application's installed resources.
    static SoundEffectsLibrary& shared();
};

}  // namespace vexelo
