// Export CPU of a screen-recording project, as ratios to what the same movie costs without
// Vexelo, measured in the same run:
//
// - a plain libx264 encode of the export's own output frames read as YUV (decoded from the
//   exported movie by another process and piped in), in a process of its own at the same preset,
//   bit rate and key-frame interval: the encoder's floor, of which only the encoding process's CPU
//   counts;
// - for the composition cases, the export's floor: the same plain encode of its output frames in
//   a process that also decodes the package's recording (its picture and sound) and camera movie
//   and encodes the sound as the export's AAC track: all the export does but the composition;
// - for the composition cases, an ffmpeg filtergraph that makes the same composition from the
//   same inputs (the background, the padded rounded frame, the zooms, the camera circle, the
//   synthetic pointer and the sound), in a process of its own, with the same encoder settings,
//   frame count and sound (AAC, two channels, 48 kHz, the same bit rate). Its still pictures (the
//   background, the masks, the pointer) are read at the output's frame rate and converted to their
//   pixel format once, before they repeat;
// - for the cases without a composition, the earlier baseline, kept so its change shows: a bare
//   encode of already-decoded frames through the export's own movie writer, which converts them
//   from BGRA first.
//
// Where the work cannot be the same: the export eases into and out of each zoom and enlarges the
// whole frame (its corners and the pointer with it), where the filtergraph crops the zoom's region
// for the segment and scales it into the unchanged frame; the export smooths the pointer's path
// from the sidecar's samples, where the filtergraph moves the pointer along the formula those
// samples were made from, over the unzoomed frame. The same work per frame, not the same picture.
//
// The composition cases ("1080compose", 1080p for [seconds at 1080p]; "1080long", 1080p for
// [long export seconds]; "2160compose", 4K for [seconds at 4K]) print, after their rounds, one
// line "export/filtergraph R, export/plain R, export/floor R" of the medians, with the load
// averages before and after.
//
// The memory measure exports the full project at 1080p for [seconds at 1080p] (the rounds) and
// once for [long export seconds] between them, each in a process of its own, and prints the long
// export's peak resident memory as a ratio to the short ones' median: flat is 1.
//
// Each case runs an export that is not counted (a process's first meets memory the machine has
// not touched lately, which some virtual machines hand over slowly), then its export and its
// baselines alternately for several rounds (the order turning each round), and prints every round
// and the medians. CPU is user + system time of the process concerned (of this process for the
// export and the bare encode, of the child for the others), per second of output.
//
//     ExportBench [seconds at 1080p] [seconds at 4K] [long export seconds] [work folder]
//     (defaults: 60, 10, 600, $TMPDIR/vexelo-export-bench; inputs are kept between runs)
//
// VEXELO_EXPORT_BENCH_CASES (a list of "1080compose", "1080long", "2160compose", "1080h264",
// "1080hevc", "2160h264", "memory") runs only those measures; VEXELO_EXPORT_BENCH_ROUNDS (default
// 5) sets the rounds; VEXELO_EXPORT_BENCH_EXPORT_ONLY set runs the exports alone, for a profiler
// to see nothing else; VEXELO_EXPORT_BENCH_PRINT_GRAPH set prints the filtergraph on stderr;
// VEXELO_EXPORT_BENCH_CAPTURE set to a file runs one export of each case that also writes its
// composed frames there as raw NV12 (before their encode), to encode them apart. The full
// project adds annotations, burnt-in subtitles and click pulses to the composition.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "ForwardingExportWriter.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Foundation/ProcessMemory.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Composition/FrameCompositorSetup.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

extern char** environ;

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
        work / ("bench420-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                std::to_string(seconds) + ".vexelo");
    if (fs::exists(package / "session.vexelo.json")) return package;
    fs::create_directories(package);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string d = std::to_string(seconds);
    if (!run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=" + size +
             ":r=30:d=" + d + " -f lavfi -i sine=frequency=330:sample_rate=48000:d=" + d +
             " -c:v libx264 -preset ultrafast -crf 18 -c:a aac -shortest '" +
             (package / "recording.mov").string() + "'") ||
        // 4:2:0 as the recorder writes its camera movies (the pattern alone would make 4:4:4).
        !run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=s=640x480:r=30:d=" + d +
             " -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
             (package / "webcam.mov").string() + "'"))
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

// A four-second zoom every twelve seconds.
void addBenchZooms(TimelineProject& project, int seconds) {
    for (int start = 5; start + 4 <= seconds; start += 12) {
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = start;
        zoom.end = start + 4;
        zoom.region = {0.2, 0.2, 0.5, 0.5};
        project.zoomSegments.push_back(zoom);
    }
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
    // The recording has no pointer of its own: the export draws it.
    project.sourceVideoHasBakedCursor = false;
    project.cursorSettings.syntheticCursorEnabled = true;
    addBenchZooms(project, seconds);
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

// The composition alone, as the filtergraph makes it: the background, the padded rounded frame,
// the zooms, the camera circle, the synthetic pointer and the sound; no annotations or subtitles.
TimelineProject compositionProject(const fs::path& package, int seconds) {
    TimelineProject project = benchProject(package, seconds);
    project.backgroundSettings.shadow = 0;
    project.annotations.clear();
    project.subtitleSegments.clear();
    // The bench's zooms alone, none of those the import derived from the clicks; no clicks, whose
    // pulses and sounds the filtergraph does not make.
    project.zoomSegments = decltype(project.zoomSegments){};
    addBenchZooms(project, seconds);
    project.clickEvents = decltype(project.clickEvents){};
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

// The real writer, which also writes each composed frame's encoder picture (NV12 rows) to a
// raw file: the export's own output frames, before their encode.
class FrameCapturingWriter final : public ForwardingExportWriter {
public:
    FrameCapturingWriter(std::unique_ptr<ExportMovieWriter> writer, std::FILE* raw)
        : ForwardingExportWriter(std::move(writer)), m_raw(raw) {}
    bool waitForVideoReadiness(std::chrono::milliseconds timeout) const override {
        return writer().waitForVideoReadiness(timeout);
    }
    bool appendVideo(const PixelBuffer&, std::int64_t) override { return false; }
    ExportPreparedFrame encoderPicture() override { return writer().encoderPicture(); }
    // Only pictures the export composed into are captured: a frame converted apart fails.
    bool appendPreparedVideo(ExportPreparedFrame frame, std::int64_t frameIndex) override {
        const EncoderPicture& p = frame.encoded;
        if (!p.isUsable() || p.layout != EncoderPictureLayout::nv12) return false;
        for (int plane = 0; plane < 2; ++plane)
            for (int y = 0; y < (plane == 0 ? p.height : p.height / 2); ++y)
                if (std::fwrite(
                        p.planes[plane] + std::size_t(y) * std::size_t(p.bytesPerRow[plane]), 1,
                        std::size_t(p.width), m_raw) != std::size_t(p.width))
                    return false;
        return ForwardingExportWriter::appendPreparedVideo(std::move(frame), frameIndex);
    }

private:
    std::FILE* m_raw;
};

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

// Starts `args` (a program looked up on PATH) with its standard input and output on the given
// descriptors (-1 keeps this process's, or /dev/null for output); -1 when it could not start.
pid_t spawnProgram(const std::vector<std::string>& args, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), ::environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The child's CPU seconds (user + system) once it has ended; negative when it failed.
double waitForCPUSeconds(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The export's encoder settings as ffmpeg options: the writer's preset, the bit rate and the
// key-frame interval (two seconds; the least distance between key frames left to the encoder, as
// the writer leaves it).
std::vector<std::string> encoderOptions(TimelineExportCodec codec, int width, int height) {
    const std::int64_t bitRate =
        exportBitRate(codec, TimelineExportQuality::medium, 30, width, height);
    std::vector<std::string> options{
        "-c:v",    codec == TimelineExportCodec::hevc ? "libx265" : "libx264",
        "-preset", "veryfast",
        "-b:v",    std::to_string(bitRate),
        "-g",      "60"};
    if (codec == TimelineExportCodec::hevc) {
        options.push_back("-x265-params");
        options.push_back("log-level=error:keyint=60");
    }
    return options;
}

// CPU seconds of a plain encode of the movie's frames, read as YUV: another process decodes the
// movie into raw 4:2:0 frames and pipes them to the encoding process, whose CPU alone counts.
// With `package` given, the floor instead: the encoding process also decodes the package's
// recording (picture and sound) and camera movie, as the export does, and encodes the
// recording's sound as the export's AAC track; nothing is composed.
double plainEncodeCPUSeconds(const fs::path& movie, int width, int height,
                             TimelineExportCodec codec, const fs::path& out,
                             const fs::path& package = {}) {
    fs::remove(out);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const std::string pixelFormat = codec == TimelineExportCodec::hevc ? "yuv420p" : "nv12";
    const pid_t decoder =
        spawnProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", movie.string(), "-map",
                      "0:v", "-f", "rawvideo", "-pix_fmt", pixelFormat, "-"},
                     -1, pipeEnds[1]);
    ::close(pipeEnds[1]);
    std::vector<std::string> encoder{
        "ffmpeg",     "-hide_banner",
        "-loglevel",  "error",
        "-f",         "rawvideo",
        "-pix_fmt",   pixelFormat,
        "-s",         std::to_string(width) + "x" + std::to_string(height),
        "-framerate", "30",
        "-i",         "-"};
    const bool floor = !package.empty();
    if (floor)
        encoder.insert(encoder.end(),
                       {"-i", (package / "recording.mov").string(), "-i",
                        (package / "webcam.mov").string(), "-map", "0:v", "-map", "1:a"});
    for (const std::string& option : encoderOptions(codec, width, height))
        encoder.push_back(option);
    if (floor) {
        encoder.insert(encoder.end(), {"-c:a", "aac", "-b:a", "192000", "-ac", "2", "-ar", "48000",
                                       "-shortest", out.string()});
        // The recording's and the camera's pictures decoded and let go: the export's reading.
        encoder.insert(encoder.end(), {"-map", "1:v", "-map", "2:v", "-f", "null", "-"});
    } else {
        encoder.insert(encoder.end(), {"-an", out.string()});
    }
    const pid_t encoding = spawnProgram(encoder, pipeEnds[0], -1);
    ::close(pipeEnds[0]);
    const double cpu = waitForCPUSeconds(encoding);
    if (waitForCPUSeconds(decoder) < 0) return -1;
    return cpu;
}

int evenAtLeastTwo(double v) {
    return std::max(2, int(std::lround(v)) & ~1);
}

// A white shape on black, for a mask of the filtergraph.
void saveMask(const fs::path& path, int width, int height, double radius) {
    QImage mask(width, height, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, width, height), radius, radius);
    painter.end();
    mask.save(QString::fromStdString(path.string()));
}

// The filtergraph's command for the project's composition: the background picture the export
// draws, the recording scaled into the export's content rectangle with its corners rounded (the
// zoomed stretches cropped to the zoom's region first), the camera cropped square and masked to a
// circle at the export's place, the recording's sound; the export's encoder settings.
std::vector<std::string> filtergraphCommand(const TimelineProject& project, const fs::path& package,
                                            int width, int height, int seconds,
                                            TimelineExportCodec codec, const fs::path& out) {
    FrameCompositorInputs inputs;
    inputs.width = width;
    inputs.height = height;
    inputs.sourceWidth = width;
    inputs.sourceHeight = height;
    inputs.hasBackgroundImage = true;
    inputs.hasWebcamFrame = true;
    inputs.webcam = WebcamCompositeState::evaluate(
        project, TimelineExporter::activeClip(TimelineTrackKind::webcam, project, 0), 0);
    const FrameCompositorSetup setup = frameCompositorConfig(project, inputs);
    const CanvasRect content = setup.geometry.contentRect;
    const int contentW = evenAtLeastTwo(content.width), contentH = evenAtLeastTwo(content.height);
    const int contentX = int(std::lround(content.x)) & ~1,
              contentY = int(std::lround(content.y)) & ~1;
    const CanvasRect camera = setup.config.webcamRect.value_or(
        CanvasRect{width * 0.75, height * 0.7, height * 0.2, height * 0.2});
    const int cameraSide = evenAtLeastTwo(std::min(camera.width, camera.height));
    // The camera's rectangle is measured from the bottom edge.
    const int cameraX = int(std::lround(camera.x)) & ~1,
              cameraY = int(std::lround(height - camera.y - camera.height)) & ~1;

    const fs::path folder = package / ("filtergraph-" + std::to_string(width));
    fs::create_directories(folder);
    // The export computes its gradient: the filtergraph gets it as a picture, drawn by the
    // compositor behind a transparent recording.
    PixelBuffer background(width, height);
    FrameCompositorConfig backgroundOnly = setup.config;
    backgroundOnly.webcamRect.reset();
    backgroundOnly.cursorPos = {-1, -1};
    FrameCompositor(1).render(background, PixelBuffer(width, height), nullptr, nullptr, nullptr,
                              nullptr, backgroundOnly);
    QImage(background.data(), width, height, qsizetype(background.bytesPerRow()),
           QImage::Format_ARGB32_Premultiplied)
        .save(QString::fromStdString((folder / "background.png").string()));
    saveMask(folder / "frame.png", contentW, contentH, setup.geometry.sourceCornerRadius);
    saveMask(folder / "camera.png", cameraSide, cameraSide, cameraSide / 2.0);
    // The synthetic pointer at the export's size, moved along the sidecar's path over the content
    // frame (the export also follows the zoom and smooths the path: the same work per frame).
    const SyntheticCursorAsset pointer = SyntheticCursorCatalog::asset(setup.config.cursorKind);
    const int pointerW = std::max(2, int(std::lround(setup.config.cursorSizePx[0]))),
              pointerH = std::max(2, int(std::lround(setup.config.cursorSizePx[1])));
    if (pointer.image.isNull() || setup.config.cursorPos[0] < 0)
        throw std::runtime_error("the bench project shows no pointer");
    pointer.image.scaled(pointerW, pointerH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32)
        .save(QString::fromStdString((folder / "pointer.png").string()));
    const auto along = [](int origin, int extent, const char* path, double hot) {
        return "'" + std::to_string(origin) + "+" + std::to_string(extent) + "*(" + path + ")-" +
               std::to_string(int(std::lround(hot))) + "'";
    };
    const std::string pointerX =
        along(contentX, contentW, "0.3+0.2*sin(t*0.7)", setup.config.cursorHotSpotPx[0]);
    const std::string pointerY =
        along(contentY, contentH, "0.5+0.2*cos(t*0.5)", setup.config.cursorHotSpotPx[1]);

    // The screen in stretches: plain, and zoomed where a zoom segment runs.
    std::vector<std::pair<double, double>> stretches;
    std::vector<bool> zoomed;
    std::vector<std::size_t> zoomIndex;
    std::vector<std::size_t> order(project.zoomSegments.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return project.zoomSegments[a].start < project.zoomSegments[b].start;
    });
    double at = 0;
    for (std::size_t index : order) {
        const TimelineZoomSegment& zoom = project.zoomSegments[index];
        const double end = std::min(zoom.end, double(seconds));
        if (zoom.start < at || end <= zoom.start) continue;
        if (zoom.start > at) {
            stretches.push_back({at, zoom.start});
            zoomed.push_back(false);
            zoomIndex.push_back(0);
        }
        stretches.push_back({zoom.start, end});
        zoomed.push_back(true);
        zoomIndex.push_back(index);
        at = end;
    }
    if (at < seconds) {
        stretches.push_back({at, double(seconds)});
        zoomed.push_back(false);
        zoomIndex.push_back(0);
    }
    const std::string fit = "scale=" + std::to_string(contentW) + ":" + std::to_string(contentH);
    std::string graph = "[0:v]split=" + std::to_string(stretches.size());
    for (std::size_t i = 0; i < stretches.size(); ++i) graph += "[s" + std::to_string(i) + "]";
    graph += ";";
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        graph += "[s" + std::to_string(i) + "]trim=start=" + std::to_string(stretches[i].first) +
                 ":end=" + std::to_string(stretches[i].second) + ",setpts=PTS-STARTPTS";
        if (zoomed[i]) {
            const auto& r = project.zoomSegments[zoomIndex[i]].region;
            graph += ",crop=iw*" + std::to_string(r.width) + ":ih*" + std::to_string(r.height) +
                     ":iw*" + std::to_string(r.x) + ":ih*" + std::to_string(r.y);
        }
        graph += "," + fit + "[p" + std::to_string(i) + "];";
    }
    for (std::size_t i = 0; i < stretches.size(); ++i) graph += "[p" + std::to_string(i) + "]";
    graph += "concat=n=" + std::to_string(stretches.size()) + ":v=1:a=0,format=yuva420p[screen];";
    // Each still converted once, then repeated at the output's frame rate.
    const std::string still = ",loop=loop=-1:size=1:start=0,setpts=N/30/TB";
    graph += "[2:v]format=yuv420p" + still + "[back];";
    graph += "[3:v]format=gray" + still + "[frameMask];";
    graph += "[4:v]format=gray" + still + "[cameraMask];";
    graph += "[5:v]format=yuva420p" + still + "[pointer];";
    graph += "[screen][frameMask]alphamerge[card];";
    graph += "[1:v]crop=ih:ih,scale=" + std::to_string(cameraSide) + ":" +
             std::to_string(cameraSide) + ",format=yuva420p[cam];";
    graph += "[cam][cameraMask]alphamerge[circle];";
    graph += "[back][card]overlay=" + std::to_string(contentX) + ":" + std::to_string(contentY) +
             ":shortest=1[framed];";
    graph += "[framed][pointer]overlay=x=" + pointerX + ":y=" + pointerY +
             ":eval=frame:shortest=1[pointed];";
    graph += "[pointed][circle]overlay=" + std::to_string(cameraX) + ":" + std::to_string(cameraY) +
             ":shortest=1,format=" + (codec == TimelineExportCodec::hevc ? "yuv420p" : "nv12") +
             "[out]";

    std::vector<std::string> command{"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-i",
                                     (package / "recording.mov").string(),
                                     "-i",
                                     (package / "webcam.mov").string()};
    // Stills read as one picture each at the output's rate: the graph's links, and so the
    // output, run at 30 frames a second, not the picture reader's 25.
    for (const char* still : {"background.png", "frame.png", "camera.png", "pointer.png"})
        command.insert(command.end(), {"-framerate", "30", "-i", (folder / still).string()});
    command.insert(command.end(),
                   {"-filter_complex", graph, "-map", "[out]", "-map", "0:a", "-frames:v",
                    std::to_string(exportFrameCount(seconds, 30)), "-t", std::to_string(seconds)});
    for (const std::string& option : encoderOptions(codec, width, height))
        command.push_back(option);
    // The export's sound: AAC of two channels at 48 kHz and its bit rate.
    command.insert(command.end(),
                   {"-c:a", "aac", "-b:a", "192000", "-ac", "2", "-ar", "48000", out.string()});
    if (std::getenv("VEXELO_EXPORT_BENCH_PRINT_GRAPH")) std::fprintf(stderr, "%s\n", graph.c_str());
    return command;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int benchRounds() {
    const char* rounds = std::getenv("VEXELO_EXPORT_BENCH_ROUNDS");
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 5;
}

// The machine's load averages over 1, 5 and 15 minutes: other work slows the same CPU time.
std::string loadAverages() {
    double one = -1, five = -1, fifteen = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) != 3) one = -1;
        std::fclose(file);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// Frames of the movie's video stream, counted by ffprobe; -1 when it cannot tell.
long movieFrameCount(const fs::path& movie) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets "
        "-of csv=p=0 '" +
        movie.string() + "'";
    std::FILE* probe = ::popen(command.c_str(), "r");
    if (!probe) return -1;
    long frames = -1;
    if (std::fscanf(probe, "%ld", &frames) != 1) frames = -1;
    ::pclose(probe);
    return frames;
}

// One case: rounds of the export, the plain encode of its frames, the filtergraph (for the
// composition) and the bare encode through the writer, in turn; each round's figures, then the
// medians.
void throughput(const fs::path& work, const char* name, int width, int height, int seconds,
                TimelineExportCodec codec, bool composition) {
    const fs::path package = makePackage(work, width, height, seconds);
    const TimelineProject project =
        composition ? compositionProject(package, seconds) : benchProject(package, seconds);
    const std::int64_t frames = exportFrameCount(seconds, 30);
    const fs::path exportMovie = work / (std::string(name) + "-export.mp4");
    const std::vector<std::string> graph =
        composition ? filtergraphCommand(project, package, width, height, seconds, codec,
                                         work / (std::string(name) + "-filtergraph.mp4"))
                    : std::vector<std::string>{};
    if (const char* capture = std::getenv("VEXELO_EXPORT_BENCH_CAPTURE")) {
        std::FILE* raw = std::fopen(capture, "wb");
        if (!raw) throw std::runtime_error(std::string("cannot write ") + capture);
        TimelineExporter::ExportEnvironment environment;
        environment.makeWriter = [raw](const fs::path& path, TimelineExportContainer container,
                                       const ExportVideoSettings& video) {
            return std::make_unique<FrameCapturingWriter>(
                makeExportMovieWriter(path, container, video), raw);
        };
        TimelineExporter::exportMovie(project, benchSettings(codec), exportMovie, nullptr, {},
                                      environment);
        std::fclose(raw);
        return;
    }
    std::vector<double> exportCPU, plainCPU, floorCPU, graphCPU, bareCPU, oldRatio;
    // The first large export of a process takes memory this machine has not used for a while,
    // which costs it several times as much to hand over as memory just freed; every baseline
    // below runs right after another measure has freed its memory. An export first, not counted,
    // puts the rounds' exports on the same footing.
    {
        mark("warm-up start", name);
        const Measure warmUp = exportSeconds(project, benchSettings(codec), exportMovie);
        std::printf(
            "%-16s warm-up export, not counted: CPU s per output s %.2f  (%.1f fps, page "
            "faults %ld)\n",
            name, warmUp.cpuSeconds / seconds, double(frames) / warmUp.seconds, warmUp.pageFaults);
        std::fflush(stdout);
    }
    const std::string loadBefore = loadAverages();
    const fs::path graphMovie = work / (std::string(name) + "-filtergraph.mp4");
    for (int round = 0; round < benchRounds(); ++round) {
        // The order turns round by round, so neither side always meets a cache or a neighbour's
        // work the other left.
        const bool exportFirst = round % 2 == 0;
        double filtergraph = -1;
        const auto runFiltergraph = [&] {
            if (!composition) return;
            mark("filtergraph start", name);
            filtergraph = waitForCPUSeconds(spawnProgram(graph, -1, -1));
        };
        if (!exportFirst) runFiltergraph();
        mark("export start", name);
        const Measure exported = exportSeconds(project, benchSettings(codec), exportMovie);
        if (std::getenv("VEXELO_EXPORT_BENCH_EXPORT_ONLY")) {
            std::printf(
                "%-16s round %d  export CPU s per output s %.2f  (%.1f fps, page faults %ld)\n",
                name, round + 1, exported.cpuSeconds / seconds, double(frames) / exported.seconds,
                exported.pageFaults);
            continue;
        }
        mark("plain start", name);
        const double plain = plainEncodeCPUSeconds(exportMovie, width, height, codec,
                                                   work / (std::string(name) + "-plain.mp4"));
        double floor = -1;
        if (composition) {
            mark("floor start", name);
            floor = plainEncodeCPUSeconds(exportMovie, width, height, codec,
                                          work / (std::string(name) + "-floor.mp4"), package);
        }
        if (exportFirst) runFiltergraph();
        if (plain <= 0 || (composition && (filtergraph <= 0 || floor <= 0)))
            throw std::runtime_error("a baseline of " + std::string(name) + " failed");
        if (composition && round == 0) {
            const long graphFrames = movieFrameCount(graphMovie),
                       exportFrames = movieFrameCount(exportMovie);
            if (graphFrames != frames || exportFrames != frames)
                throw std::runtime_error("frame counts differ: export " +
                                         std::to_string(exportFrames) + ", filtergraph " +
                                         std::to_string(graphFrames) + ", expected " +
                                         std::to_string(frames));
        }
        // The earlier baseline, for the cases without a composition.
        Measure bare;
        if (!composition) {
            mark("bare start", name);
            bare = bareEncodeSeconds(package / "recording.mov", width, height, frames, codec,
                                     work / (std::string(name) + "-bare.mp4"));
            mark("bare end", name);
        }
        exportCPU.push_back(exported.cpuSeconds / seconds);
        plainCPU.push_back(plain / seconds);
        if (composition) {
            graphCPU.push_back(filtergraph / seconds);
            floorCPU.push_back(floor / seconds);
            std::printf(
                "%-16s round %d  CPU s per output s: export %.2f  plain encode %.2f  floor %.2f  "
                "filtergraph %.2f  |  export/plain %.2f  export/floor %.2f  export/filtergraph "
                "%.2f  (export %.1f fps, page faults %ld, load %s)\n",
                name, round + 1, exportCPU.back(), plainCPU.back(), floorCPU.back(),
                graphCPU.back(), exportCPU.back() / plainCPU.back(),
                exportCPU.back() / floorCPU.back(), exportCPU.back() / graphCPU.back(),
                double(frames) / exported.seconds, exported.pageFaults, loadAverages().c_str());
        } else {
            bareCPU.push_back(bare.cpuSeconds / seconds);
            oldRatio.push_back(bare.seconds / exported.seconds);
            std::printf(
                "%-16s round %d  CPU s per output s: export %.2f  plain encode %.2f  bare writer "
                "encode %.2f  |  export/plain %.2f  export/bare %.2f  old fps ratio %.2f  (export "
                "%.1f fps, page faults %ld)\n",
                name, round + 1, exportCPU.back(), plainCPU.back(), bareCPU.back(),
                exportCPU.back() / plainCPU.back(), exportCPU.back() / bareCPU.back(),
                oldRatio.back(), double(frames) / exported.seconds, exported.pageFaults);
        }
        std::fflush(stdout);
    }
    if (exportCPU.empty()) return;
    std::vector<double> toPlain, toFloor, toGraph, toBare;
    for (std::size_t i = 0; i < exportCPU.size(); ++i) {
        toPlain.push_back(exportCPU[i] / plainCPU[i]);
        if (composition) toFloor.push_back(exportCPU[i] / floorCPU[i]);
        if (composition) toGraph.push_back(exportCPU[i] / graphCPU[i]);
        if (!composition) toBare.push_back(exportCPU[i] / bareCPU[i]);
    }
    if (composition) {
        std::printf(
            "%s %d s, median of %zu: export/filtergraph %.2f, export/plain %.2f, export/floor "
            "%.2f  |  CPU s per output s: export %.2f filtergraph %.2f plain %.2f floor %.2f  "
            "(load %s before, %s after)\n",
            name, seconds, exportCPU.size(), median(toGraph), median(toPlain), median(toFloor),
            median(exportCPU), median(graphCPU), median(plainCPU), median(floorCPU),
            loadBefore.c_str(), loadAverages().c_str());
    } else {
        std::printf(
            "%-16s median of %zu  CPU ratio export/plain encode %.2f  export/bare writer encode "
            "%.2f  old fps ratio %.2f  |  CPU s per output s: export %.2f plain %.2f bare %.2f  "
            "(load %s before, %s after)\n",
            name, exportCPU.size(), median(toPlain), median(toBare), median(oldRatio),
            median(exportCPU), median(plainCPU), median(bareCPU), loadBefore.c_str(),
            loadAverages().c_str());
    }
    std::fflush(stdout);
}

using bench::statusKiB;

struct PeakMemory {
    // VmHWM: counts the program's own code too, which the kernel drops and reads again as the
    // machine's other work needs memory.
    double residentMiB = -1;
    // The largest anonymous resident memory seen, sampled: the export's own data alone.
    double anonymousMiB = -1;
};

// Peak memory of one export, run by this program in a process of its own. The child reports its
// own peak: a forked child's getrusage figure would also count the pages it shared with this
// process before its exec.
PeakMemory peakMemory(const fs::path& work, int seconds) {
    makePackage(work, 1920, 1080, seconds);
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string command = "'" + std::string(self, std::size_t(length)) + "' --memory " +
                                std::to_string(seconds) + " '" + work.string() + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child) return {};
    long resident = -1, anonymous = -1;
    char line[256];
    while (std::fgets(line, sizeof line, child))
        std::sscanf(line, "peak %ld KiB anonymous %ld KiB", &resident, &anonymous);
    if (::pclose(child) != 0 || resident < 0 || anonymous < 0) return {};
    return {double(resident) / 1024.0, double(anonymous) / 1024.0};
}

int exportForMemory(int seconds, const fs::path& work) {
    try {
        const TimelineProject project =
            benchProject(makePackage(work, 1920, 1080, seconds), seconds);
        std::atomic<bool> exporting{true};
        std::atomic<long> anonymousPeak{statusKiB("RssAnon")};
        std::thread sampler([&] {
            while (exporting) {
                anonymousPeak = std::max(anonymousPeak.load(), statusKiB("RssAnon"));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        try {
            TimelineExporter::exportMovie(project, benchSettings(TimelineExportCodec::h264),
                                          work / "memory-export.mp4");
        } catch (...) {
            exporting = false;
            sampler.join();
            throw;
        }
        exporting = false;
        sampler.join();
        anonymousPeak = std::max(anonymousPeak.load(), statusKiB("RssAnon"));
        std::printf("peak %ld KiB anonymous %ld KiB\n", statusKiB("VmHWM"), anonymousPeak.load());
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
    if (wanted("1080compose"))
        throughput(work, "1080p30 compose", 1920, 1080, seconds1080, TimelineExportCodec::h264,
                   true);
    if (wanted("1080long"))
        throughput(work, "1080p30 long", 1920, 1080, longSeconds, TimelineExportCodec::h264, true);
    if (wanted("2160compose"))
        throughput(work, "2160p30 compose", 3840, 2160, seconds4K, TimelineExportCodec::h264, true);
    if (wanted("1080h264"))
        throughput(work, "1080p30 H.264", 1920, 1080, seconds1080, TimelineExportCodec::h264,
                   false);
    if (wanted("1080hevc"))
        throughput(work, "1080p30 HEVC", 1920, 1080, seconds1080, TimelineExportCodec::hevc, false);
    if (wanted("2160h264"))
        throughput(work, "2160p30 H.264", 3840, 2160, seconds4K, TimelineExportCodec::h264, false);
    if (!wanted("memory")) return 0;
    // The short export's rounds around the long one, as memory also depends on the machine's
    // load; the long one takes about half an hour for an hour of movie.
    std::vector<double> shortResident, shortAnonymous;
    PeakMemory longPeak;
    const int rounds = benchRounds();
    for (int round = 0; round <= rounds; ++round) {
        const bool isLong = round == (rounds + 1) / 2;
        const int seconds = isLong ? longSeconds : seconds1080;
        const PeakMemory peak = peakMemory(work, seconds);
        if (peak.residentMiB < 0) throw std::runtime_error("a memory export failed");
        if (isLong) {
            longPeak = peak;
        } else {
            shortResident.push_back(peak.residentMiB);
            shortAnonymous.push_back(peak.anonymousMiB);
        }
        std::printf("peak memory  %5d s export  resident %.1f MiB  anonymous %.1f MiB\n", seconds,
                    peak.residentMiB, peak.anonymousMiB);
        std::fflush(stdout);
    }
    std::printf(
        "peak memory  %d s / median of %zu %d s exports: resident %.1f / %.1f MiB = %.3f  "
        "anonymous %.1f / %.1f MiB = %.3f\n",
        longSeconds, shortResident.size(), seconds1080, longPeak.residentMiB, median(shortResident),
        longPeak.residentMiB / median(shortResident), longPeak.anonymousMiB, median(shortAnonymous),
        longPeak.anonymousMiB / median(shortAnonymous));
    return 0;
}
