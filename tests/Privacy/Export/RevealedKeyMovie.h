#pragma once

// The movie of a terminal that prints an API key in the middle of a take and keeps it on screen
// to the end: 3 s at 30 frames a second, 1280 x 720, the key from frame 61 (2.033 s), a frame
// that falls between two of the scan's samples. Made at build time (Fixtures/).

#include <filesystem>
#include <string>
#include <vector>

#include "../Scan/ScanTestSupport.h"

namespace vexelo::revealed_key_movie {

inline const std::string key = "sk-proj-9fQ2xT7mZp4LkW8vR3nB";
inline constexpr int width = 1280;
inline constexpr int height = 720;
inline constexpr int fps = 30;
inline constexpr int frameCount = 90;
inline constexpr int firstKeyFrame = 61;

inline std::filesystem::path file(const std::filesystem::path& folder) {
    return folder / "revealed-key.mov";
}

inline std::vector<scan_test_support::TextLine> frameLines(int frame) {
    std::vector<scan_test_support::TextLine> lines = {{"$ cat deploy/.env", 80, 120},
                                                      {"Deploy log for staging", 80, 560}};
    if (frame >= firstKeyFrame) lines.push_back({key, 120, 300});
    return lines;
}

}  // namespace vexelo::revealed_key_movie
