// Makes the end-to-end export's media in the folder named by its argument. Without ffmpeg it
// leaves the folder empty and still succeeds, so the build goes on and the tests say what is
// missing.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "../ExportMedia.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    if (!vexelo::exportmedia::make(folder)) {
        std::fprintf(stderr, "ffmpeg could not make the export test media\n");
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
    }
    return 0;
}
