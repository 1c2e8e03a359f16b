// Writes the edit plan contract of this build's operation catalogue and of the music it ships:
//     VexeloEditPlanContract <file> <resources folder>
// The file is replaced only when its text changes, so what depends on it is not made again.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "Vexelo/Agent/EditPlans/EditPlanContract.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <resources folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = argv[1];
    const vexelo::TimelineBackgroundMusicCatalog music =
        vexelo::TimelineBackgroundMusicCatalog::load(argv[2]);
    // Without it the contract would name no music at all, and the plans' schema would say so.
    if (!music.manifest) {
        std::fprintf(stderr, "no music manifest in %s\n", argv[2]);
        return 1;
    }
    try {
        const vexelo::TimelineBackgroundMusicCatalogIndex index = music.normalizationIndex();
        const std::string text = vexelo::editPlanContractText(&index);
        std::error_code error;
        if (std::filesystem::exists(file, error) && vexelo::readFileText(file) == text) return 0;
        vexelo::writeFileAtomically(file, text);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), failure.what());
        return 1;
    }
    return 0;
}
