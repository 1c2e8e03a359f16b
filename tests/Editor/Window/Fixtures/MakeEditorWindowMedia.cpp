// Makes the movies the editor window's tests open: a short recording with sound and a segment.

#include <cstdio>
#include <filesystem>

#include "../../../Support/TestMedia.h"

int main(int argc, char** argv) {
    // Exit code 2 marks a missing folder argument and is kept apart from 1, which reports a failed
    // ffmpeg run.
    if (argc < 2) return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    using vexelo::testmedia::runFFmpeg;
    // The && stops at the first failure, so segment.mov is not attempted once recording.mov has
    // failed. The segment gets no audio stream.
    const bool made =
        runFFmpeg({"-f", "lavfi", "-i", "testsrc=s=320x180:r=30:d=2", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000:d=2", "-c:v", "mpeg4", "-q:v", "3", "-c:a",
                   "aac", "-shortest", (folder / "recording.mov").string()}) &&
        runFFmpeg({"-f", "lavfi", "-i", "color=c=blue:s=320x180:r=30:d=1.5", "-c:v", "mpeg4",
                   "-q:v", "3", (folder / "segment.mov").string()});
    if (!made) std::fprintf(stderr, "ffmpeg could not make the editor window media\n");
    return made ? 0 : 1;
}
