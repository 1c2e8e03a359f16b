// Scrubbing the preview: from a request for the frame at a time to the editor preview's picture
// of it being ready (the exporter's frame drawing of the project at that time, at the size the
// editor shows it), against decoding bare from the key frame before the same time forward to it.
// One 1080p30 movie with a key frame every two seconds, made with the ffmpeg command line in a
// temporary folder and opened as a project as "New Project from Video…" does; the same random
// times for both, alternated, figures as p50 and p95.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {}  // namespace

int main(int argc, char** argv) {
    const int seeks = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vexelo-scrub-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / "screen.mp4";
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 60 "
        "-c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p '" +
        movie.string() + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the movie\n");
        return 1;
    }

    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0.0, 59.0);
    std::vector<double> times(static_cast<std::size_t>(seeks));
    for (double& t : times) t = anywhere(random);

    const std::filesystem::path package =
        ImportedMediaProjectBuilder::createProject({movie}, nullptr, folder);
    const TimelineProject project = SidecarResolver::resolve(package, nullptr);
    ComposedPreviewFrameSource preview;
    AssetFrameProvider bare(movie, 30, MovieTime::make(0, 600), true, {1920, 1080});

    std::vector<double> playerMs;
    std::vector<double> bareMs;
    std::mutex mutex;
    std::condition_variable done;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const MovieTime t = MovieTime::fromSeconds(times[i], 600);
        {
            const auto start = Clock::now();
            bool finished = false;
            preview.delivered = [&](PreviewFrame frame) {
                if (frame.pixels.isEmpty()) std::fprintf(stderr, "no picture at %.3f\n", times[i]);
                std::lock_guard lock(mutex);
                finished = true;
                done.notify_all();
            };
            // The size the editor's preview has in a 1920 x 1080 window.
            preview.request(project, {1, times[i], 1280, 720, false, 30});
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return finished; });
            playerMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        {
            const auto start = Clock::now();
            bare.restartReader(t);
            const AssetFrame frame = bare.frame(t);
            if (!frame.buffer) std::fprintf(stderr, "no frame at %.3f\n", times[i]);
            bareMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    const double p50 = bench::percentile(playerMs, 0.5), p95 = bench::percentile(playerMs, 0.95);
    const double b50 = bench::percentile(bareMs, 0.5), b95 = bench::percentile(bareMs, 0.95);
    std::printf("seeks %d on 1080p30, key frame every 2 s\n", seeks);
    std::printf("preview picture ready:     p50 %.1f ms  p95 %.1f ms\n", p50, p95);
    std::printf("bare key frame forward:     p50 %.1f ms  p95 %.1f ms\n", b50, b95);
    std::printf("p95 ratio preview / bare: %.2f\n", p95 / b95);
    return 0;
}
