#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"

#include "Vexelo/Audio/Sounds/CatalogLibraryCode.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

template class CatalogLibrary<SoundEffectsCatalog>;

SoundEffectsLibrary& SoundEffectsLibrary::shared() {
    static SoundEffectsLibrary library([] {
        SoundEffectsCatalog catalog = SoundEffectsCatalog::load(applicationResourcesDirectory());
        // The synthesised sounds are rendered here too: the editor's GUI thread, which gets the
        // catalogue only now, then finds their files made.
        SoundEffectsCatalog::renderGeneratedFiles(catalog);
        return catalog;
    });
    return library;
}

}  // namespace vexelo
