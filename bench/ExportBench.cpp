// Export throughput of a screen-recording project with a background, a zoom, the camera, the
// synthetic pointer, annotations and burnt-in subtitles, in frames per second, as a ratio to a
// bare encode of the same number of already-decoded frames by the same movie writer at the same
// preset and bit rate, in the same run: 1080p30 H.264, 1080p30 HEVC and 4K30 H.264. Then the
// peak memory of a short and a long export, each in a process of its own.
//
//     ExportBench [seconds at 1080p] [seconds at 4K] [long export seconds] [work folder]
//     (defaults: 60, 10, 600, $TMPDIR/vexelo-export-bench; inputs are kept between runs)
//
// Beside the rates it prints the CPU time of the whole process per frame, export and bare
// encode: the machine is shared by the encoder's threads, so what the export spends beside the
// encoder is what lowers the ratio. VEXELO_EXPORT_BENCH_CASES (a list of "1080h264", "1080hevc",
// "2160h264", "memory") runs only those measures.

#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Foundation/ProcessMemory.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace fs = std::filesystem;
using namespace vexelo;

namespace {

// CPU time of every thread of this process so far, in seconds.
double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Pages this process has touched for the first time so far: each is a page fault, which costs
// far more than the write itself on some virtual machines.
long processPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// With VEXELO_EXPORT_BENCH_MARKS set, the CLOCK_MONOTONIC time of each phase on stderr, to cut
// a profile recorded with `perf record -k mono` into its phases.
void mark(const char* phase, const char* name) {
    if (!std::getenv("VEXELO_EXPORT_BENCH_MARKS")) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "mark %s %s %ld.%06ld\n", name, phase, long(now.tv_sec),
                 long(now.tv_nsec / 1000));
}

bool wanted(const char* name) {
    const char* cases = std::getenv("VEXELO_EXPORT_BENCH_CASES");
    return !cases || !*cases || std::strstr(cases, name) != nullptr;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// A recording of moving test patterns (fast to make, costly to encode like real screens), a
// camera movie and a sidecar with pointer samples and clicks.
fs::path makePackage(const fs::path& work, int width, int height, int seconds) {
    const fs::path package =
        work / ("bench-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                std::to_string(seconds) + ".vexelo");
    if (fs::exists(package / "session.vexelo.json")) return package;
    fs::create_directories(package);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string d = std::to_string(seconds);
    if (!run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=" + size +
             ":r=30:d=" + d + " -f lavfi -i sine=frequency=330:sample_rate=48000:d=" + d +
             " -c:v libx264 -preset ultrafast -crf 18 -c:a aac -shortest '" +
             (package / "recording.mov").string() + "'") ||
        !run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=s=640x480:r=30:d=" + d +
             " -c:v libx264 -preset ultrafast '" + (package / "webcam.mov").string() + "'"))
        throw std::runtime_error("ffmpeg could not make the bench recording");

    RecordingTelemetrySidecar sidecar;
    sidecar.createdAt = "2026-12-17T10:00:00Z";
    sidecar.appVersion = "1.0";
    sidecar.sessionID = Uuid::random();
    sidecar.recordingFileName = "recording.mov";
    sidecar.recordingRelativePath = "recording.mov";
    sidecar.frameRate = 30;
    sidecar.captureSize = {width, height};
    sidecar.captureSourceType = "display";
    sidecar.captureSourceTitle = "Screen";
    for (int i = 0; i <= seconds * 10; ++i) {
        const double t = i * 0.1;
        sidecar.cursorSamples.push_back(
            {t, {0.3 + 0.2 * std::sin(t * 0.7), 0.5 + 0.2 * std::cos(t * 0.5)}, 1.0, std::nullopt});
        if (i % 30 == 0) sidecar.clickEvents.push_back({t, {0.4, 0.5}});
    }
    sidecar.webcamPresentationEvents = {{0.0, true, false}};
    sidecar.webcamStyle =
        WebcamStylePayload{"circle", "bottomRight", std::nullopt, std::nullopt, 0.2, 1.0f, 12};
    RecordingTrackFacts facts;
    facts.audioMode = RecordingAudioInputMode::microphone;
    facts.microphoneAudioReachedRecording = true;
    facts.cameraRecorded = true;
    facts.cameraFramesReachedRecording = true;
    sidecar.tracks = recordingTimelineTracks(sidecar, facts);
    sidecar.write(package / "session.vexelo.json");
    return package;
}

TimelineProject benchProject(const fs::path& package, int seconds) {
    TimelineProject project = SidecarResolver::resolve(package, nullptr);
    project.inPoint = 0;
    project.outPoint = seconds;
    project.backgroundSettings.isEnabled = true;
    project.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    project.backgroundSettings.gradientStart = {0.1, 0.2, 0.5, 1};
    project.backgroundSettings.gradientEnd = {0.6, 0.2, 0.4, 1};
    project.backgroundSettings.padding = 0.06;
    project.backgroundSettings.cornerRadius = 0.02;
    project.backgroundSettings.shadow = 0.5;
    project.backgroundSettings.shadowBlur = 0.4;
    project.sourceVideoHasBakedCursor = false;
    for (int start = 5; start + 4 <= seconds; start += 12) {
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = start;
        zoom.end = start + 4;
        zoom.region = {0.2, 0.2, 0.5, 0.5};
        project.zoomSegments.push_back(zoom);
    }
    for (int start = 0; start + 3 <= seconds; start += 6) {
        TitleCardStyle style;
        style.text = "Step " + std::to_string(start / 6 + 1);
        style.fontSize = 42;
        style.textColor = {1, 1, 1, 1};
        style.backgroundColor = {0.1, 0.1, 0.1, 1};
        style.backgroundOpacity = 0.8;
        style.paddingH = 24;
        style.paddingV = 12;
        TimelineAnnotation annotation;
        annotation.id = Uuid::random();
        annotation.kind = {style};
        annotation.position = {0.5, 0.15, TimelineAnnotationAnchor::center};
        annotation.startTime = start;
        annotation.endTime = start + 3;
        project.annotations.push_back(annotation);

        TimelineSubtitleSegment cue;
        cue.id = Uuid::random();
        cue.start = start;
        cue.end = start + 5;
        cue.text = "Now the export renders every overlay of step " + std::to_string(start / 6 + 1);
        project.subtitleSegments.push_back(cue);
    }
    for (TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::overlays) track.isVisible = true;
    return project;
}

TimelineExportSettings benchSettings(TimelineExportCodec codec) {
    TimelineExportSettings settings;
    settings.container = TimelineExportContainer::mp4;
    settings.codec = codec;
    settings.fps = TimelineExportFPS::fps30;
    settings.quality = TimelineExportQuality::medium;
    settings.resolutionPreset = TimelineExportResolutionPreset::source;
    settings.burnsInSubtitles = true;
    return settings;
}

struct Measure {
    double seconds = 0;
    double cpuSeconds = 0;
    long pageFaults = 0;
    // From the last frame handed to the writer to the end: the audio pass and the movie's end.
    double finishSeconds = 0;
};

Measure exportSeconds(const TimelineProject& project, const TimelineExportSettings& settings,
                      const fs::path& movie) {
    const double cpu = processCPUSeconds();
    const long faults = processPageFaults();
    const auto start = std::chrono::steady_clock::now();
    auto framesDone = start;
    // The frames make the first 85 % of the progress.
    const ExportProgress progress = [&](double value) {
        if (value <= 0.85) framesDone = std::chrono::steady_clock::now();
    };
    TimelineExporter::exportMovie(project, settings, movie, nullptr, progress);
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), processCPUSeconds() - cpu,
            processPageFaults() - faults, std::chrono::duration<double>(end - framesDone).count()};
}

// The same number of frames, decoded beforehand (a second of the recording, cycled), through
// the same writer at the same preset and bit rate: what encoding alone costs.
Measure bareEncodeSeconds(const fs::path& recording, int width, int height, std::int64_t frames,
                          TimelineExportCodec codec, const fs::path& movie) {
    std::vector<PixelBuffer> decoded;
    AssetFrameProvider reader(recording, 30, MovieTime::invalid(), true, {width, height});
    for (int i = 0; i < 30; ++i)
        if (auto frame = reader.frame(MovieTime::make(i * 20, 600)).buffer)
            decoded.push_back(frame->clone());
    ExportVideoSettings video;
    video.codec = codec;
    video.width = width;
    video.height = height;
    video.averageBitRate = exportBitRate(codec, TimelineExportQuality::medium, 30, width, height);
    video.frameRate = 30;
    fs::remove(movie);
    const double cpu = processCPUSeconds();
    const long faults = processPageFaults();
    const auto start = std::chrono::steady_clock::now();
    auto writer = makeExportMovieWriter(movie, TimelineExportContainer::mp4, video);
    if (!writer->startWriting()) throw std::runtime_error("the bare writer did not start");
    for (std::int64_t i = 0; i < frames; ++i) {
        while (!writer->isReadyForMoreVideo())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        writer->appendVideo(decoded[std::size_t(i) % decoded.size()], i);
    }
    writer->finishWriting();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processCPUSeconds() - cpu, processPageFaults() - faults};
}

void throughput(const fs::path& work, const char* name, int width, int height, int seconds,
                TimelineExportCodec codec) {
    const fs::path package = makePackage(work, width, height, seconds);
    const TimelineProject project = benchProject(package, seconds);
    const std::int64_t frames = exportFrameCount(seconds, 30);
    mark("export start", name);
    const Measure exported =
        exportSeconds(project, benchSettings(codec), work / (std::string(name) + "-export.mp4"));
    mark("bare start", name);
    const Measure bare = bareEncodeSeconds(package / "recording.mov", width, height, frames, codec,
                                           work / (std::string(name) + "-bare.mp4"));
    mark("bare end", name);
    const double exportFPS = double(frames) / exported.seconds;
    const double bareFPS = double(frames) / bare.seconds;
    const double perFrame = 1000.0 / double(frames);
    std::printf(
        "%-14s %5lld frames  export %7.1f fps  bare encode %7.1f fps  ratio %.2f  "
        "CPU ms/frame export %.1f bare %.1f  page faults export %ld bare %ld  "
        "export after its last frame %.2f s\n",
        name, static_cast<long long>(frames), exportFPS, bareFPS, exportFPS / bareFPS,
        exported.cpuSeconds * perFrame, bare.cpuSeconds * perFrame, exported.pageFaults,
        bare.pageFaults, exported.finishSeconds);
    std::fflush(stdout);
}

// The process's own peak resident memory in KiB (VmHWM), or -1 when it cannot be read.
long peakResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

// Peak resident memory of one export, run by this program in a process of its own, in MiB. The
// child reports its own peak: a forked child's getrusage figure would also count the pages it
// shared with this process before its exec.
double peakMemoryMiB(const fs::path& work, int seconds) {
    makePackage(work, 1920, 1080, seconds);
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    const std::string command = "'" + std::string(self, std::size_t(length)) + "' --memory " +
                                std::to_string(seconds) + " '" + work.string() + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child) return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, child)) std::sscanf(line, "peak %ld KiB", &kib);
    if (::pclose(child) != 0 || kib < 0) return -1;
    return double(kib) / 1024.0;
}

int exportForMemory(int seconds, const fs::path& work) {
    try {
        const TimelineProject project =
            benchProject(makePackage(work, 1920, 1080, seconds), seconds);
        TimelineExporter::exportMovie(project, benchSettings(TimelineExportCodec::h264),
                                      work / "memory-export.mp4");
        std::printf("peak %ld KiB\n", peakResidentKiB());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "export failed: %s\n", error.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // As the application does, so a long export's memory is measured as users see it.
    keepLargeBuffersOutOfTheHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    if (argc == 4 && std::string(argv[1]) == "--memory")
        return exportForMemory(std::atoi(argv[2]), argv[3]);

    const int seconds1080 = argc > 1 ? std::atoi(argv[1]) : 60;
    const int seconds4K = argc > 2 ? std::atoi(argv[2]) : 10;
    const int longSeconds = argc > 3 ? std::atoi(argv[3]) : 600;
    const fs::path work =
        argc > 4 ? fs::path(argv[4]) : fs::temp_directory_path() / "vexelo-export-bench";
    fs::create_directories(work);

    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    if (wanted("1080h264"))
        throughput(work, "1080p30 H.264", 1920, 1080, seconds1080, TimelineExportCodec::h264);
    if (wanted("1080hevc"))
        throughput(work, "1080p30 HEVC", 1920, 1080, seconds1080, TimelineExportCodec::hevc);
    if (wanted("2160h264"))
        throughput(work, "2160p30 H.264", 3840, 2160, seconds4K, TimelineExportCodec::h264);
    if (!wanted("memory")) return 0;
    const double shortPeak = peakMemoryMiB(work, std::max(1, longSeconds / 10));
    const double longPeak = peakMemoryMiB(work, longSeconds);
    std::printf("peak memory  %d s export %.0f MiB   %d s export %.0f MiB\n",
                std::max(1, longSeconds / 10), shortPeak, longSeconds, longPeak);
    return 0;
}
