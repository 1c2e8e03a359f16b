#pragma once

// Reads a written movie back with FFmpeg's own prober: its streams in file order, with codec,
// size, packet count and duration.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vexelo::test {

struct ProbedMovieStream {
    std::string codecType;
    std::string codecName;
    int width = 0;
    int height = 0;
    long packets = 0;
    double duration = 0;
    double startTime = 0;
};

inline std::vector<ProbedMovieStream> probeMovieStreams(const std::filesystem::path& movie) {
    const std::string command =
        "ffprobe -v error -count_packets -show_entries "
        "stream=codec_type,codec_name,width,height,nb_read_packets,duration,start_time -of "
        "default=noprint_wrappers=0:nokey=0 '" +
        movie.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::vector<ProbedMovieStream> streams;
    if (!pipe) return streams;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text == "[STREAM]") {
            streams.emplace_back();
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos || streams.empty()) continue;
        const std::string key = text.substr(0, equals);
        const std::string value = text.substr(equals + 1);
        ProbedMovieStream& s = streams.back();
        try {
            if (key == "codec_type") s.codecType = value;
            if (key == "codec_name") s.codecName = value;
            if (key == "width") s.width = std::stoi(value);
            if (key == "height") s.height = std::stoi(value);
            if (key == "nb_read_packets") s.packets = std::stol(value);
            if (key == "duration") s.duration = std::stod(value);
            if (key == "start_time") s.startTime = std::stod(value);
        } catch (const std::exception&) {
            // "N/A" leaves the field at zero.
        }
    }
    return streams;
}

}  // namespace vexelo::test
