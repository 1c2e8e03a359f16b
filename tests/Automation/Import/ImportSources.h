#pragma once

// The files the import tests pick, made by the ffmpeg tool once when the tests are built
// (Fixtures/MakeImportSources.cpp) and only read by the tests: a movie with sound, a silent one,
// the silent one turned upright and without an extension, a sound file and a text file named as
// a movie.

#include <filesystem>
#include <string>

#include "../../Support/TestMedia.h"

namespace vexelo::importsources {

inline const char* const names[] = {"Demo.MP4",  "silent.mov", "portrait.mp4",
                                    "voice.m4a", "notes.mov",  "noextension"};

// True when every file was made in `root`.
inline bool make(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const bool ok =
        testmedia::runFFmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1.2",
                              "-f", "lavfi", "-i", "sine=frequency=440:duration=1.2", "-c:v",
                              "mpeg4", "-c:a", "aac", "-shortest", (root / "Demo.MP4").string()}) &&
        testmedia::runFFmpeg({"-f", "lavfi", "-i",
                              "testsrc=size=320x240:rate=30000/1001:duration=1", "-c:v", "mpeg4",
                              (root / "silent.mov").string()}) &&
        testmedia::runFFmpeg({"-i", (root / "silent.mov").string(), "-c", "copy", "-metadata:s:v:0",
                              "rotate=90", (root / "portrait.mp4").string()}) &&
        testmedia::runFFmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac",
                              (root / "voice.m4a").string()});
    if (!ok) return false;
    testmedia::writeBytes(root / "notes.mov", "These are notes, not a movie.\n");
    fs::copy_file(root / "silent.mov", root / "noextension", fs::copy_options::overwrite_existing);
    return true;
}

inline bool present(const std::filesystem::path& root) {
    for (const char* name : names)
        if (!std::filesystem::exists(root / name)) return false;
    return true;
}

}  // namespace vexelo::importsources
