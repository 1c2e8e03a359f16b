// The picture-change measure of the smart trim over a long 1080p movie, as a multiple of real
// time, against decoding the same movie with the ffmpeg command line (decode only, no output).
//
//     FrameAnalysisBench [minutes, default 60] [frames per second, default 30]
//
// The movie is made with the ffmpeg command line at a low bit rate in a temporary folder and
// removed afterwards.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchUtil.h"
#include "Vexelo/Automation/Planning/TimelineSmartEditAnalyzer.h"
#include "Vexelo/Model/TimelineProject.h"

using namespace vexelo;

namespace {

double wallSeconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 60;
    const int fps = argc > 2 ? std::atoi(argv[2]) : 30;
    if (!(minutes > 0) || fps <= 0) {
        std::fprintf(stderr, "usage: FrameAnalysisBench [minutes] [fps]\n");
        return 2;
    }
    const double seconds = minutes * 60;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vexelo-frame-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / "screen.mp4";

    // A screen-like picture: a still desktop with one small moving window. One minute is
    // encoded and then repeated without re-encoding, which keeps making an hour short.
    const std::string rate = std::to_string(fps);
    const std::filesystem::path minute = folder / "minute.mp4";
    const std::string makeMinute =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=0x202830:size=1920x1080:rate=" +
        rate + " -f lavfi -i testsrc2=size=480x270:rate=" + rate +
        " -filter_complex \"[0][1]overlay=120:160:shortest=1,format=yuv420p\" -t 60"
        " -c:v libx264 -preset ultrafast -crf 36 -g 300 \"" +
        minute.string() + "\"";
    const std::string make = makeMinute + " && ffmpeg -nostdin -loglevel error -y -stream_loop " +
                             std::to_string(static_cast<long>(std::ceil(minutes)) - 1) + " -i \"" +
                             minute.string() + "\" -t " + std::to_string(seconds) + " -c copy \"" +
                             movie.string() + "\"";
    std::printf("making a %.0f-minute 1080p movie at %d fps...\n", minutes, fps);
    const double made = wallSeconds([&] {
        if (std::system(make.c_str()) != 0) std::exit(1);
    });
    std::printf("  made in %.1f s, %.1f MB\n", made,
                static_cast<double>(std::filesystem::file_size(movie)) / 1e6);

    const std::string decode =
        "ffmpeg -nostdin -loglevel error -i \"" + movie.string() + "\" -map 0:v -f null -";
    const double baseline = wallSeconds([&] {
        if (std::system(decode.c_str()) != 0) std::exit(1);
    });

    TimelineProject project;
    project.duration = seconds;
    project.mediaURL = movie;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    project.tracks = {screen};
    TimelineTrackClip clip;
    clip.trackID = "screen";
    clip.end = seconds;
    clip.sourceEnd = seconds;
    project.trackClips = {clip};

    std::printf("movie of %.0f s:\n", seconds);
    std::printf("  ffmpeg decode only (baseline)   %7.1f s  %6.1fx real time\n", baseline,
                seconds / baseline);
    for (double window : {0.25, 0.75}) {
        const auto grid = TimelineSmartEditAnalyzer::windowStarts(seconds, window);
        std::vector<double> visual;
        const double measured =
            wallSeconds([&] { visual = TimelineSmartEditAnalyzer::visualActivity(project, grid); });
        std::printf(
            "  visual activity, window %.2f s  %7.1f s  %6.1fx real time  (%.2fx the baseline's "
            "time), %zu frames\n",
            window, measured, seconds / measured, measured / baseline, visual.size());
    }
    std::filesystem::remove_all(folder);
    return 0;
}
