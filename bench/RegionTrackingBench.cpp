// Tracking one drawn region through a real minute of 1080p screen recording (a code editor
// scrolling a line a second, the drawn region over one line), against two baselines measured in
// the same run: reading the sampled frames without recognising them (the decoding the tracking
// cannot avoid), and the bare text recognition of the same sampled frames (the CPU time of the
// recogniser's calls alone, each frame read whole). It prints the tracking's CPU time as a ratio
// to the bare recognition's, its wall time as a ratio to the recording's length, and how well it
// followed the line: the tracking reads only the rows that changed and carries the other lines,
// so it must still find the line on every sampled frame that shows it, where it is.
//
//     RegionTrackingBench [seconds of movie, default 60] [recognition threads, default: cores]

#include <sys/resource.h>
#include <time.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScrollingCodeMovie.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Tracking/TimelineManualRedactionAnalyzer.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

using namespace vexelo;
using namespace vexelo::bench;

namespace {

constexpr int trackedLine = 12;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of the whole process so far.
double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The CPU seconds the recogniser's own calls take over the frames, a batch of `threads` frames
// at a time on as many threads (each with its recogniser, loaded outside the measure).
double bareRecognitionCPUSeconds(AssetFrameProvider& reader, const std::vector<double>& times,
                                 int threads) {
    std::vector<std::unique_ptr<FrameTextRecognizer>> recognizers;
    for (int k = 0; k < threads; ++k)
        recognizers.push_back(std::make_unique<FrameTextRecognizer>());
    double total = 0;
    for (std::size_t first = 0; first < times.size(); first += std::size_t(threads)) {
        std::vector<PixelBuffer> frames;
        for (std::size_t i = first; i < std::min(times.size(), first + threads); ++i)
            if (auto frame = reader.frame(MovieTime::fromSeconds(times[i], 600)).buffer)
                frames.push_back(std::move(*frame));
        std::vector<std::future<double>> spent;
        for (std::size_t k = 0; k < frames.size(); ++k)
            spent.push_back(std::async(std::launch::async, [&, k] {
                const double start = threadCPUSeconds();
                recognizers[k]->recognize(frames[k]);
                return threadCPUSeconds() - start;
            }));
        for (auto& f : spent) total += f.get();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 60;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2]))
                                 : std::max(1, int(std::thread::hardware_concurrency()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Logger::setMinimumLevel(LogLevel::notice);

    char pattern[] = "/tmp/vexelo-tracking-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path movie = folder / "recording.mov";
    writeScrollingCodeMovie(movie, seconds, [](int k) {
        return k == trackedLine ? QString("    const apiKey = \"sk-proj-9fQ2xT7mZp4LkW8vR3nB\";")
                                : QString();
    });

    TimelineProject project;
    project.packageURL = folder;
    project.mediaURL = movie;
    project.outPoint = seconds;
    project.duration = seconds;
    project.sourceDuration = seconds;
    project.sourceAspectRatio = 16.0 / 9.0;

    const std::vector<double> times =
        TimelineManualRedactionAnalyzer::trackingSampleTimes(project, {});
    // Baseline: the frames the tracking pass reads, decoded and scaled, not recognised.
    auto start = std::chrono::steady_clock::now();
    {
        AssetFrameProvider reader(movie, 30, MovieTime::invalid(), false,
                                  {pictureWidth, pictureHeight});
        for (const double t : times) reader.frame(MovieTime::fromSeconds(t, 600));
    }
    const double decoding = secondsSince(start);
    double recognition = 0;
    {
        AssetFrameProvider reader(movie, 30, MovieTime::invalid(), false,
                                  {pictureWidth, pictureHeight});
        recognition = bareRecognitionCPUSeconds(reader, times, threads);
    }

    // The drawn region: the key's line as it stands at 1 s.
    const double anchorTime = 1.0;
    const double baseline =
        pictureHeight / 2.0 + trackedLine * lineHeight - pageTop(framesPerSecond);
    const TimelineNormalizedRect region{30.0 / pictureWidth, (baseline - 24) / pictureHeight,
                                        760.0 / pictureWidth, 34.0 / pictureHeight};
    const double cpuBefore = processCPUSeconds();
    start = std::chrono::steady_clock::now();
    const TimelineRedactionDetection detection = TimelineManualRedactionAnalyzer::analyze(
        project, Uuid::random(), region, anchorTime, std::nullopt, {}, nullptr, threads);
    const double tracking = secondsSince(start);
    const double trackingCPU = processCPUSeconds() - cpuBefore;
    std::filesystem::remove_all(folder);

    // How well it followed: the sampled frames that show the whole line and were matched, and
    // the farthest a sample's centre lies from the line's own.
    std::size_t showing = 0;
    for (const double t : times) {
        const double line = pictureHeight / 2.0 + trackedLine * lineHeight -
                            pageTop(static_cast<int>(std::lround(t * framesPerSecond)));
        showing += line > lineHeight && line < pictureHeight;
    }
    double farthest = 0;
    for (const TimelineRedactionSample& sample : detection.samples) {
        const double line = pictureHeight / 2.0 + trackedLine * lineHeight -
                            pageTop(static_cast<int>(std::lround(sample.t * framesPerSecond)));
        const double centre = (sample.region.y + sample.region.height / 2) * pictureHeight;
        farthest = std::max(farthest, std::abs(centre - (line - 7)));
    }

    std::printf(
        "tracking one drawn region through a %dx%d recording (%d s, scrolling code), "
        "%zu sampled frames, %d recognition threads of %u cores\n",
        pictureWidth, pictureHeight, seconds, times.size(), threads,
        std::thread::hardware_concurrency());
    std::printf("  frame reading alone            : %.2f s wall (%.2fx real time)\n", decoding,
                seconds / decoding);
    std::printf("  bare recognition (baseline)    : %.1f CPU s\n", recognition);
    std::printf(
        "  tracking                       : %.1f CPU s, %.1f s wall, %zu samples over "
        "%.1f…%.1f s\n",
        trackingCPU, tracking, detection.samples.size(), detection.start, detection.end);
    std::printf(
        "  followed                       : %zu samples of %zu sampled frames showing the "
        "line, farthest centre %.1f px off\n",
        detection.samples.size(), showing, farthest);
    std::printf("  tracking CPU / bare recognition: %.2fx (goal at most 1.5x)\n",
                trackingCPU / recognition);
    std::printf("  tracking wall / recording      : %.2fx (%.2fx real time; goal at most 1x)\n",
                tracking / seconds, seconds / tracking);
    return 0;
}
