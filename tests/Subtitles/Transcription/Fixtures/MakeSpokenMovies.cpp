// Makes the transcriber tests' movies in the folder named by its argument. Without espeak-ng or
// ffmpeg it leaves the folder without them and still succeeds, so the build goes on and the
// tests say what is missing.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "../SpokenMovies.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    if (!vexelo::spokenmovies::make(folder)) {
        std::fprintf(stderr, "espeak-ng or ffmpeg could not make the spoken movies\n");
        std::error_code ignored;
        for (const auto& movie :
             {vexelo::spokenmovies::twoTracks(folder), vexelo::spokenmovies::oneTrack(folder),
              vexelo::spokenmovies::shortTwoTracks(folder), vexelo::spokenmovies::speech(folder),
              vexelo::spokenmovies::silentMicrophone(folder),
              vexelo::spokenmovies::toneMicrophone(folder),
              vexelo::spokenmovies::plainMovie(folder)})
            std::filesystem::remove(movie, ignored);
    }
    return 0;
}
