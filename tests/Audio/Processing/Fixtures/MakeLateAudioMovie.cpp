// Makes, in the folder named by its argument, "late-audio.mkv": 8 s of picture from 0 s and a
// steady 440 Hz tone from 1.9 s to 8 s, as a recording whose sound stream starts after its video.
// Without ffmpeg the folder stays empty and the build goes on; the test then says what is missing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i color=c=black:s=64x48:r=10:d=8 -itsoffset 1.9 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6.1 -c:v mpeg4 -c:a flac "
        "\"" +
        (folder / "late-audio.mkv").string() + "\"";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the late-audio movie\n");
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
    }
    return 0;
}
