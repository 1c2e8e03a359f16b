// Makes the import tests' files in the folder named by its argument. Without ffmpeg it removes
// what it made and still succeeds, so the build goes on and the tests say what is missing.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "../Import/ImportSources.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::create_directories(root);
    if (!vexelo::importsources::make(root)) {
        std::fprintf(stderr, "ffmpeg could not make the import test files\n");
        std::filesystem::remove_all(root, ignored);
        std::filesystem::create_directories(root);
    }
    return 0;
}
