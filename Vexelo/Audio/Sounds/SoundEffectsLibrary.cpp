#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"

#include "Vexelo/Audio/Sounds/CatalogLibraryCode.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

template class CatalogLibrary<SoundEffectsCatalog>;

SoundEffectsLibrary& SoundEffectsLibrary::shared() {
    static SoundEffectsLibrary library(
        [] { return SoundEffectsCatalog::load(applicationResourcesDirectory()); });
    return library;
}

}  // namespace vexelo
