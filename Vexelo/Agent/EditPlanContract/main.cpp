// Writes the edit plan contract of this build's operation catalogue:
//     VexeloEditPlanContract <file>
// The file is replaced only when its text changes, so what depends on it is not made again.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "Vexelo/Agent/EditPlans/EditPlanContract.h"
#include "Vexelo/Foundation/PackageFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = argv[1];
    try {
        const std::string text = vexelo::editPlanContractText();
        std::error_code error;
        if (std::filesystem::exists(file, error) && vexelo::readFileText(file) == text) return 0;
        vexelo::writeFileAtomically(file, text);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), failure.what());
        return 1;
    }
    return 0;
}
