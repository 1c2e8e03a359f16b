// Tracking one drawn region through a 1080p screen recording, as a multiple of real time,
// against the baseline of reading the same frames without recognising them (the decoding the
// tracking cannot avoid). A minute of 1080p takes long to generate here, so a shorter recording
// of the same kind (a code editor scrolling a line a second, the drawn region over one line)
// stands in and the figures are per recorded second, extrapolated to one minute.
//
//     RegionTrackingBench [seconds of movie, default 6]

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "ScrollingCodeMovie.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Privacy/Tracking/TimelineManualRedactionAnalyzer.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

using namespace vexelo;
using namespace vexelo::bench;

namespace {

constexpr int trackedLine = 12;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 6;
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

    // Baseline: the frames the tracking pass reads, decoded and scaled, not recognised.
    auto start = std::chrono::steady_clock::now();
    {
        AssetFrameProvider reader(movie, 30, MovieTime::invalid(), false,
                                  {pictureWidth, pictureHeight});
        for (const double t : TimelineManualRedactionAnalyzer::trackingSampleTimes(project, {}))
            reader.frame(MovieTime::fromSeconds(t, 600));
    }
    const double decoding = secondsSince(start);

    // The drawn region: the key's line as it stands at 1 s.
    const double anchorTime = 1.0;
    const double baseline =
        pictureHeight / 2.0 + trackedLine * lineHeight - pageTop(framesPerSecond);
    const TimelineNormalizedRect region{30.0 / pictureWidth, (baseline - 24) / pictureHeight,
                                        760.0 / pictureWidth, 34.0 / pictureHeight};
    start = std::chrono::steady_clock::now();
    const TimelineRedactionDetection detection =
        TimelineManualRedactionAnalyzer::analyze(project, Uuid::random(), region, anchorTime);
    const double tracking = secondsSince(start);
    std::filesystem::remove_all(folder);

    const double perSecond = tracking / seconds;
    const double decodingPerSecond = decoding / seconds;
    std::printf("tracking one drawn region through a %dx%d recording (%d s, scrolling code)\n",
                pictureWidth, pictureHeight, seconds);
    std::printf("  frame reading alone (baseline): %.3f s per recorded second (%.3fx real time)\n",
                decodingPerSecond, 1 / decodingPerSecond);
    std::printf(
        "  tracking                      : %.3f s per recorded second (%.3fx real time), "
        "%zu samples over %.1f…%.1f s\n",
        perSecond, 1 / perSecond, detection.samples.size(), detection.start, detection.end);
    std::printf("  tracking / frame reading      : %.1fx\n", perSecond / decodingPerSecond);
    std::printf("  one minute of 1080p, extrapolated: %.1f s (%.3fx real time)\n", perSecond * 60,
                1 / perSecond);
    return 0;
}
