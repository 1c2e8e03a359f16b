// The on-screen secret scan of a 1080p screen recording on all cores, as a multiple of real
// time, against the same scan with one recogniser (the per-core baseline) over the movie's first
// seconds. A 10-minute recording takes too long to generate here, so a shorter one of the same
// kind (a code editor of 40 lines scrolling a line a second, one fake key among them) stands in
// and the figure is per second of recording, which is how the scan's cost grows.
//
// Below those figures, what the scan costs as the screen changes less or the take grows: the same
// editor standing still, standing still while a line is typed at a prompt, and scrolling for
// twice as long, each against the scrolling take (the named baseline), with the time of each of
// the scan's phases (reading the samples, re-sampling scrolls, reviewing the findings). Last, two
// terminals side by side that scroll apart (the editor's code beside a shell whose output comes
// in bursts), against the same baseline.
//
//     SecretScanBench [seconds of movie, default 20] [seconds for the baseline, default 3]
//     SecretScanBench --movie FILE SECONDS   (a recording of ones own, its first SECONDS)
//
// Pin it to the cores it may use (`taskset -c 0-7`): the scan runs one recogniser per core of
// its affinity.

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
#include <string_view>
#include <thread>
#include <vector>

#include "ScrollingCodeMovie.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Privacy/Scan/ScanFrameChange.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

using namespace vexelo;
using namespace vexelo::bench;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the scan's start to each phase's first report, and to its end.
struct PhaseTimes {
    double reading = 0;
    double resampling = 0;
    double reviewing = 0;
};

struct ScanFigures {
    double seconds = 0;
    // Processor time of the whole process (every thread), which a busy machine inflates less than
    // the wall time.
    double cpuSeconds = 0;
    std::vector<TimelineRedactionDetection> detections;
    PhaseTimes phases;
    TimelineApiKeyAnalyzer::ScanCost cost;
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
    const auto start = Clock::now();
    const double cpuStart = processCPUSeconds();
    // The phase a report belongs to, by its words, and when each began.
    enum Phase { preparing, reading, checking, resampling, reviewing, done };
    Phase phase = preparing;
    double began[done + 1] = {};
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const auto progress = [&](const std::string& message, double) {
        const std::string_view text = message;
        Phase now = phase;
        if (text.starts_with("Scanning frame"))
            now = reading;
        else if (text.starts_with("Checking movement"))
            now = checking;
        else if (text.starts_with("Re-sampling"))
            now = resampling;
        else if (text.starts_with("Reviewing"))
            now = reviewing;
        else if (text.starts_with("Scan complete") || text.starts_with("No sensitive"))
            now = done;
        for (int p = phase + 1; p <= now; ++p) began[p] = since();
        phase = now;
    };
    std::vector<TimelineRedactionDetection> found = analyzer.analyze(project, progress);
    ScanFigures figures{
        since(), processCPUSeconds() - cpuStart, std::move(found), {}, analyzer.lastScanCost()};
    figures.phases.reading = began[checking] - began[reading];
    // A scan without scroll windows goes from checking to reviewing at once.
    figures.phases.resampling = began[reviewing] - began[checking];
    figures.phases.reviewing = began[done] - began[reviewing];
    return figures;
}

// A key every 37 lines, each its own (two alike would read as one key that jumped between them).
QString keyLine(int k) {
    if (k % 37 != 12) return QString();
    QString key = "9fQ2xT7mZp4LkW8vR3nB";
    if (k != 12) {
        const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
        unsigned state = static_cast<unsigned>(k) * 2654435761u;
        for (QChar& c : key) {
            state = state * 1664525u + 1013904223u;
            c = QLatin1Char(alphabet[(state >> 16) % 57]);
        }
    }
    return QString("    const apiKey = \"sk-proj-%1%2\";").arg(key).arg(k);
}

void printRegions(const TimelineRedactionDetection& d) {
    std::printf("    regions at first, middle and last sample:");
    for (const std::size_t k : {std::size_t{0}, d.samples.size() / 2, d.samples.size() - 1}) {
        if (k >= d.samples.size()) break;
        const TimelineNormalizedRect& r = d.samples[k].region;
        std::printf(" (%.3f s: %.0f,%.0f %.0fx%.0f)", d.samples[k].t, r.x * pictureWidth,
                    r.y * pictureHeight, r.width * pictureWidth, r.height * pictureHeight);
    }
    std::printf("\n");
}

// One movie's scan against the scrolling take's, per recorded second.
void printAgainst(const char* name, const ScanFigures& figures, double seconds,
                  const ScanFigures& scrolling, double scrollingSeconds) {
    const double perSecond = figures.seconds / seconds;
    const double cpuPerSecond = figures.cpuSeconds / seconds;
    std::printf(
        "  %-22s: %.3f s per recorded second (%.1fx real time), %.2f CPU-s per recorded second, "
        "%.3f of the scrolling take's time and %.3f of its processor time; %zu detections\n",
        name, perSecond, 1 / perSecond, cpuPerSecond,
        perSecond / (scrolling.seconds / scrollingSeconds),
        cpuPerSecond / (scrolling.cpuSeconds / scrollingSeconds), figures.detections.size());
    std::printf("  %-22s  phases: reading %.2f s, re-sampling scrolls %.2f s, reviewing %.2f s\n",
                "", figures.phases.reading, figures.phases.resampling, figures.phases.reviewing);
    const TimelineApiKeyAnalyzer::ScanCost& c = figures.cost;
    const double frames = static_cast<double>(std::max<std::size_t>(1, c.frames));
    std::printf(
        "  %-22s  read: %zu frames (%zu re-sampled), %zu the same as the one before, %zu with "
        "nothing new, %zu whole; %.2f recogniser calls and %.1f pixel rows a frame\n",
        "", c.frames, c.resampledFrames, c.repeated, c.unchanged, c.readWhole,
        static_cast<double>(c.recognitions) / frames, static_cast<double>(c.rowsRead) / frames);
    std::printf(
        "  %-22s  %.0f pixels handed to the recogniser a frame; %zu frames told apart by "
        "window\n",
        "", static_cast<double>(c.pixelsRead) / frames, c.windowed);
}

// What the change detection lets through between two samples of the scrolling take (a scroll of
// two or three pixels and a sliver of a new line at the bottom), and what it costs.
struct ChangeFigures {
    ScanFrameChange change;
    // The comparison, and the later frame's signature it needs (made once a frame).
    double milliseconds = 0;
    double signatureMilliseconds = 0;
};

ChangeFigures changeBetweenSamples(const std::filesystem::path& movie, double at) {
    AssetFrameProvider frames(movie, framesPerSecond, MovieTime::invalid(), false,
                              {pictureWidth, pictureHeight});
    const PixelBuffer earlier = *frames.frame(MovieTime::fromSeconds(at, 600)).buffer;
    const PixelBuffer later = *frames.frame(MovieTime::fromSeconds(at + 1.0 / 12, 600)).buffer;
    ChangeFigures figures;
    constexpr int repeats = 20;
    const ScanFrameSignature before = scanFrameSignature(earlier);
    double signatures = 0;
    const auto start = Clock::now();
    for (int k = 0; k < repeats; ++k) {
        const auto signing = Clock::now();
        const ScanFrameSignature after = scanFrameSignature(later);
        signatures += std::chrono::duration<double, std::milli>(Clock::now() - signing).count();
        figures.change = scanWindowedFrameChange(before, after);
    }
    figures.milliseconds =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repeats;
    figures.signatureMilliseconds = signatures / repeats;
    return figures;
}

// A recorded movie of the user's, scanned as the bench's are: `--movie FILE SECONDS`.
int scanOwnMovie(const std::filesystem::path& movie, double seconds) {
    const ScanFigures figures = scan(movie, seconds, 0);
    std::printf("secret scan of %s (%.1f s)\n", movie.c_str(), seconds);
    printAgainst("movie", figures, seconds, figures, seconds);
    for (const TimelineRedactionDetection& d : figures.detections)
        std::printf("  detection %.3f..%.3f s, %zu samples, %s\n", d.start, d.end, d.samples.size(),
                    d.preview.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string_view(argv[1]) == "--movie") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        Logger::setMinimumLevel(LogLevel::notice);
        return scanOwnMovie(argv[2], std::atof(argv[3]));
    }
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const double baselineSeconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Logger::setMinimumLevel(LogLevel::notice);

    char pattern[] = "/tmp/vexelo-scan-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path movie = folder / "recording.mov";
    const std::filesystem::path longer = folder / "longer.mov";
    const std::filesystem::path still = folder / "still.mov";
    const std::filesystem::path typed = folder / "typed.mov";
    const std::filesystem::path sideBySide = folder / "side-by-side.mov";
    writeScrollingCodeMovie(movie, seconds, keyLine);
    writeScrollingCodeMovie(longer, 2 * seconds, keyLine);
    writeStillCodeMovie(still, seconds, keyLine);
    writeTypedLineMovie(typed, seconds, keyLine,
                        "export OPENAI_API_KEY=sk-proj-Xw3Lm9Kd2vRt7YpQ1zNbX8cF4hJ6gT0s && git "
                        "commit -m 'The payment client retries a declined charge once' && ");
    writeSideBySideMovie(sideBySide, seconds, keyLine, [](int cycle) {
        if (cycle == 2)
            return QString("export OPENAI_API_KEY=sk-proj-Xw3Lm9Kd2vRt7YpQ1zNbX8cF4hJ6gT0s");
        return QString("git show --stat HEAD~%1 -- src/handlers").arg(cycle);
    });

    const int cores =
        TimelineApiKeyAnalyzer::recognitionThreadCount(TimelineApiKeyAnalyzer::Options{});
    const ScanFigures baseline = scan(movie, baselineSeconds, 1);
    const ScanFigures all = scan(movie, seconds, 0);
    const ScanFigures twice = scan(longer, 2 * seconds, 0);
    const ScanFigures unmoving = scan(still, seconds, 0);
    const ScanFigures typing = scan(typed, seconds, 0);
    const ScanFigures apart = scan(sideBySide, seconds, 0);
    const ChangeFigures change = changeBetweenSamples(movie, seconds / 2.0);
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

    std::printf("what the scan costs as the screen changes, against the scrolling take:\n");
    for (const TimelineRedactionDetection& d : all.detections) printRegions(d);
    printAgainst("scrolling", all, seconds, all, seconds);
    printAgainst("scrolling, twice as long", twice, 2 * seconds, all, seconds);
    std::printf("  %-22s  %.2fx the scrolling take's time, %.2fx its processor time\n", "",
                twice.seconds / all.seconds, twice.cpuSeconds / all.cpuSeconds);
    printAgainst("still screen", unmoving, seconds, all, seconds);
    printAgainst("one line typed", typing, seconds, all, seconds);
    for (const TimelineRedactionDetection& d : typing.detections)
        std::printf("  typed: detection %.3f..%.3f s, %zu samples, %s\n", d.start, d.end,
                    d.samples.size(), d.preview.c_str());
    std::printf("  change between two samples of the scroll: shift %d px, rows to read:",
                change.change.shift);
    for (const ScanRowBand& band : change.change.bands)
        std::printf(" %d..%d", band.top, band.bottom);
    std::printf("; %.1f ms to find a frame (%.1f of them its signature)\n", change.milliseconds,
                change.signatureMilliseconds);
    printAgainst("two terminals apart", apart, seconds, all, seconds);
    for (const TimelineRedactionDetection& d : apart.detections)
        std::printf("  apart: detection %.3f..%.3f s, %zu samples, %s\n", d.start, d.end,
                    d.samples.size(), d.preview.c_str());
    return 0;
}
