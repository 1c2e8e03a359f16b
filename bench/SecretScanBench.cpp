// The on-screen secret scan of a 1080p screen recording on all cores, as a multiple of real
// time, against the same scan with one recogniser (the per-core baseline) over the movie's first
// seconds. A 10-minute recording takes too long to generate here, so a shorter one of the same
// kind (a code editor of 40 lines scrolling a line a second, one fake key among them) stands in
// and the figure is per second of recording, which is how the scan's cost grows.
//
//     SecretScanBench [seconds of movie, default 20] [seconds for the baseline, default 3]

#include <sys/resource.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

using namespace vexelo;
using namespace vexelo::bench;

namespace {

struct ScanFigures {
    double seconds = 0;
    // Processor time of the whole process (every thread), which a busy machine inflates less than
    // the wall time.
    double cpuSeconds = 0;
    std::vector<TimelineRedactionDetection> detections;
};

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

ScanFigures scan(const std::filesystem::path& movie, double outPoint, int threads) {
    TimelineProject project;
    project.mediaURL = movie;
    project.outPoint = outPoint;
    TimelineApiKeyAnalyzer analyzer(TimelineApiKeyAnalyzer::Options{threads});
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCPUSeconds();
    std::vector<TimelineRedactionDetection> found = analyzer.analyze(project, nullptr);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processCPUSeconds() - cpuStart, std::move(found)};
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const double baselineSeconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Logger::setMinimumLevel(LogLevel::notice);

    char pattern[] = "/tmp/vexelo-scan-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path movie = folder / "recording.mov";
    writeScrollingCodeMovie(movie, seconds, [](int k) {
        return k % 37 == 12
                   ? QString("    const apiKey = \"sk-proj-9fQ2xT7mZp4LkW8vR3nB%1\";").arg(k)
                   : QString();
    });

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const ScanFigures baseline = scan(movie, baselineSeconds, 1);
    const ScanFigures all = scan(movie, seconds, cores);
    std::filesystem::remove_all(folder);

    const double baselinePerSecond = baseline.seconds / baselineSeconds;
    const double allPerSecond = all.seconds / seconds;
    std::printf("secret scan of a %dx%d recording (%d s, scrolling code, 12 samples/s)\n",
                pictureWidth, pictureHeight, seconds);
    std::printf(
        "  one recogniser : %.2f s per recorded second (%.2fx real time), %.1f s for %.0f s\n",
        baselinePerSecond, 1 / baselinePerSecond, baseline.seconds, baselineSeconds);
    std::printf(
        "  %d recognisers : %.2f s per recorded second (%.2fx real time), %.1f s, %zu "
        "detections\n",
        cores, allPerSecond, 1 / allPerSecond, all.seconds, all.detections.size());
    std::printf("  processor time : %.2f CPU-s per recorded second with one, %.2f with %d\n",
                baseline.cpuSeconds / baselineSeconds, all.cpuSeconds / seconds, cores);
    // What was found, to compare recall between builds.
    for (const TimelineRedactionDetection& d : all.detections)
        std::printf("  detection %.3f..%.3f s, %zu samples, %s\n", d.start, d.end, d.samples.size(),
                    d.preview.c_str());
    std::printf("  speed-up over one recogniser: %.2fx\n", baselinePerSecond / allPerSecond);
    std::printf("  a 10-minute recording, extrapolated: %.1f minutes on %d cores\n",
                allPerSecond * 600 / 60, cores);
    return 0;
}
