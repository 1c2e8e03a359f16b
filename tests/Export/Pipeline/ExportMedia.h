#pragma once

// The media of the end-to-end export's package, made by the ffmpeg tool once when the tests are
// built (Fixtures/MakeExportMedia.cpp): a 3 s recording of a black grid on white with a tone, a
// green camera movie, and two pictures. Tests copy them into packages of their own.

#include <filesystem>

#include "../../Support/TestMedia.h"

namespace vexelo::exportmedia {

inline const char* const names[] = {"recording.mov", "webcam.mov", "watermark-logo.png",
                                    "visual-asset-badge.png"};

// True when every file was made in `folder`.
inline bool make(const std::filesystem::path& folder) {
    return testmedia::runFFmpeg({"-f", "lavfi", "-i",
                                 "color=c=white:s=640x360:r=30:d=3,drawgrid=w=8:h=8:t=2:c=black",
                                 "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=3",
                                 "-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", "-shortest",
                                 (folder / "recording.mov").string()}) &&
           testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=0x00FF00:s=320x240:r=30:d=3", "-c:v",
                                 "mpeg4", "-q:v", "2", (folder / "webcam.mov").string()}) &&
           testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=red:s=200x100", "-frames:v", "1",
                                 (folder / "watermark-logo.png").string()}) &&
           testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=blue:s=120x120", "-frames:v", "1",
                                 (folder / "visual-asset-badge.png").string()});
}

}  // namespace vexelo::exportmedia
