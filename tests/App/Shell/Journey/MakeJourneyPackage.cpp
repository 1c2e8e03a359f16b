// Makes the project package the journey opens: a short movie turned into a package by the
// package builder, as "New Project from Video…" does. Arguments: the folder, the package name.

#include <cstdio>
#include <filesystem>

#include "../../../Support/TestMedia.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    const fs::path movie = fs::temp_directory_path() / (std::string(argv[2]) + ".mov");
    if (!vexelo::testmedia::runFFmpeg({"-f", "lavfi", "-i", "testsrc=s=320x180:r=30:d=1", "-c:v",
                                       "mpeg4", "-q:v", "3", movie.string()})) {
        std::fprintf(stderr, "ffmpeg could not make the journey movie\n");
        return 1;
    }
    try {
        const fs::path package =
            vexelo::ImportedMediaProjectBuilder::createProject({movie}, nullptr, folder);
        fs::remove(movie);
        std::printf("%s\n", package.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
