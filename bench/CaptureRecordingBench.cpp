// The screen recording's CPU time and dropped frames against ffmpeg's x11grab, in one run: our
// stream (MIT-SHM grab, one colour conversion, libx264) and `ffmpeg -f x11grab` record the same
// Xvfb screen, with textured windows moving on it, at the same rate, size, codec, preset, bit
// rate and pixel format for the same length of time, taking turns, at 720p, 1080p and 1440p.
// Each size runs idle and then loaded (busy loops of the bench's own keep half the cores busy),
// a few runs each; the figures are the medians. The X server's own CPU (its copies into the
// shared memory, the same for both) is reported beside them but counted for neither.
//
//   CaptureRecordingBench [--seconds S] [--runs N] [--sizes 720,1080,1440] [--display N]
//                         [--modes idle,loaded] [--load K] [--audio] [--ours-only]
//                         [--no-warm-up]
//
// --display N runs the servers on displays N, N+1 ... (one a size); without it each server
// picks a free number. --load K sets the busy loops (half the cores by default). --audio adds
// system audio and the microphone to our movie, and two real-time AAC tracks to ffmpeg's.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "PulseAudioServer.h"
#include "ServerProcess.h"
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"

using namespace vexelo;
namespace fs = std::filesystem;

namespace {

constexpr int frameRate = 30;

double cpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
           double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

rusage selfUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

// User and system time of another process so far, from /proc.
double processCpuSeconds(pid_t pid) {
    return std::max(0.0, bench::statCPUSeconds("/proc/" + std::to_string(pid) + "/stat"));
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", one, five, fifteen);
    return text;
}

struct Child {
    pid_t pid = -1;
    void stop() {
        test::stopServerProcess(pid);
        pid = -1;
    }
    ~Child() { stop(); }
};

// Each process that stands for another program (the X server, the moving windows, the other
// work) runs in a session of its own, as it would on a desktop, so that the scheduler weighs it
// against the recorders as it would there rather than as a part of the bench.
void ownSession(pid_t parent) {
    test::endWithParent(parent);
    ::setsid();
}

// An X server of the bench's own, on the display number given or one it picks.
struct Screen {
    Child server;
    std::string display;
    pid_t pid() const { return server.pid; }
};

bool reachable(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return ok;
}

std::unique_ptr<Screen> startScreen(int displayNumber, int width, int height) {
    auto screen = std::make_unique<Screen>();
    if (displayNumber >= 0 && reachable(":" + std::to_string(displayNumber))) {
        std::fprintf(stderr, "display :%d is already in use\n", displayNumber);
        return nullptr;
    }
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    // Made before the fork: the child only makes system calls.
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    const std::string given = ":" + std::to_string(displayNumber);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    screen->server.pid = fork();
    if (screen->server.pid == 0) {
        ownSession(parent);
        close(fds[0]);
        dup2(devNull, 1);
        dup2(devNull, 2);
        // The server writes its display's number once it takes connections.
        if (displayNumber >= 0)
            execlp("Xvfb", "Xvfb", given.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                   size.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        else
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (devNull >= 0) close(devNull);
    close(fds[1]);
    std::string number;
    for (;;) {
        pollfd readable{fds[0], POLLIN, 0};
        if (poll(&readable, 1, 10000) <= 0) break;
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return nullptr;
    screen->display = ":" + number;
    return screen;
}

// Lines of "text" in a pixmap: what a screen being demonstrated mostly shows, and harder for the
// encoder than flat colour.
xcb_pixmap_t textPixmap(xcb_connection_t* c, const xcb_screen_t* screen, int width, int height,
                        std::uint32_t paper, std::uint32_t ink, unsigned seed) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, std::uint16_t(width),
                      std::uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    std::uint32_t values[] = {paper};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, values);
    const xcb_rectangle_t all{0, 0, std::uint16_t(width), std::uint16_t(height)};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    values[0] = ink;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, values);
    std::vector<xcb_rectangle_t> glyphs;
    for (int y = 6; y + 10 < height; y += 16) {
        int x = 8 + int(seed % 40);
        while (x + 12 < width) {
            seed = seed * 1103515245u + 12345u;
            const int word = 3 + int((seed >> 16) % 8);
            for (int i = 0; i < word && x + 7 < width; ++i, x += 7) {
                seed = seed * 1103515245u + 12345u;
                glyphs.push_back({std::int16_t(x), std::int16_t(y + int((seed >> 20) % 3)), 5,
                                  std::uint16_t(7 + (seed >> 24) % 3)});
            }
            x += 7;
            if ((seed >> 8) % 9 == 0) break;
        }
    }
    for (std::size_t i = 0; i < glyphs.size(); i += 4096)
        xcb_poly_fill_rectangle(c, pixmap, gc,
                                std::uint32_t(std::min<std::size_t>(4096, glyphs.size() - i)),
                                glyphs.data() + i);
    xcb_free_gc(c, gc);
    return pixmap;
}

// A process of its own that keeps windows of text moving over a page of text, so that both
// recorders encode changing pictures.
void startAnimation(const std::string& display, int width, int height, Child& child) {
    const pid_t parent = getpid();
    child.pid = fork();
    if (child.pid != 0) return;
    ownSession(parent);
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) _exit(1);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t page = textPixmap(c, screen, width, height, 0x202428, 0xB0B8C0, 7);
    const std::uint32_t rootValues[] = {page};
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, rootValues);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    constexpr int count = 8;
    xcb_window_t windows[count];
    const std::uint32_t papers[count] = {0xF8F4E8, 0xE8F0F8, 0xFFFFFF, 0x303848,
                                         0xF0F8E8, 0x283040, 0xF8E8F0, 0xFFFFF0};
    for (int i = 0; i < count; ++i) {
        const int w = width / 4;
        const int h = height / 4;
        const std::uint32_t ink = (papers[i] & 0x808080) ? 0x202020 : 0xE0E0E0;
        const xcb_pixmap_t text = textPixmap(c, screen, w, h, papers[i], ink, 101u * (i + 1));
        windows[i] = xcb_generate_id(c);
        const std::uint32_t values[] = {text, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, windows[i], screen->root, 0, 0, std::uint16_t(w),
                          std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, windows[i]);
    }
    for (int frame = 0;; ++frame) {
        for (int i = 0; i < count; ++i) {
            const double phase = frame * 0.02 + i * 0.8;
            const std::uint32_t values[] = {
                std::uint32_t(int((std::sin(phase) * 0.5 + 0.5) * width * 0.75)),
                std::uint32_t(int((std::cos(phase * 1.3) * 0.5 + 0.5) * height * 0.75))};
            xcb_configure_window(c, windows[i], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        }
        xcb_flush(c);
        usleep(16000);
    }
}

// Processes that keep `count` cores busy while they run.
class BusyLoops {
public:
    explicit BusyLoops(int count) {
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                ownSession(parent);
                volatile std::uint64_t spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) m_pids.push_back(pid);
        }
    }
    ~BusyLoops() {
        for (pid_t pid : m_pids) kill(pid, SIGKILL);
        for (pid_t pid : m_pids) waitpid(pid, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> m_pids;
};

class WriterOutput : public CaptureStreamOutput {
public:
    explicit WriterOutput(std::shared_ptr<CaptureMediaWriter> writer)
        : m_writer(std::move(writer)) {}
    void didOutputSampleBuffer(CaptureStream&, const CaptureSampleBuffer& sample,
                               CaptureStreamOutputType type) override {
        auto writer = m_writer;
        if (type == CaptureStreamOutputType::screen) {
            if (sample.frameInfo().status != std::int64_t(CaptureFrameStatus::complete)) return;
            writer->queue().async([this, writer, sample] {
                writer->appendVideo(sample, [this](const CaptureVideoWriteResult& result) {
                    if (result.status == CaptureVideoWriteResult::Status::appended) ++appended;
                    if (result.status == CaptureVideoWriteResult::Status::dropped) ++dropped;
                });
            });
        } else {
            const auto source = type == CaptureStreamOutputType::microphone
                                    ? CaptureAudioSource::microphone
                                    : CaptureAudioSource::system;
            writer->queue().async(
                [writer, sample, source] { writer->appendAudio(sample, source, [](bool) {}); });
        }
    }
    std::atomic<long> appended{0};
    std::atomic<long> dropped{0};

private:
    std::shared_ptr<CaptureMediaWriter> m_writer;
};

struct RunFigures {
    double cpuPerSecond = 0;
    double serverCpuPerSecond = 0;
    // Pages the recorder faulted in: memory it touched for the first time.
    long pageFaults = 0;
    long frames = 0;
    // Frames that hold a picture of their own, not a copy of the one before.
    long pictures = 0;
    long dropped = 0;
    std::string detail;
    bool ok = false;
};

struct Settings {
    int width = 0;
    int height = 0;
    double seconds = 10;
    std::int64_t bitRate = 0;
    std::string preset;
    bool audio = false;
};

RunFigures recordOurs(const Screen& screen, const Settings& s, const fs::path& movie) {
    RunFigures figures;
    RecordingConfig config;
    config.frameRate = frameRate;
    config.audioMode = s.audio ? RecordingAudioInputMode::both : RecordingAudioInputMode::off;
    auto writer = std::make_shared<CaptureMediaWriter>(movie, config,
                                                       std::make_shared<RecordingPauseClock>());
    auto output = std::make_shared<WriterOutput>(writer);
    CaptureContentFilter filter;
    filter.display =
        ShareableDisplay{0, CaptureSourceRect{0, 0, double(s.width), double(s.height)}};
    // As a recording of the whole display sets its stream up.
    CaptureStreamConfiguration configuration;
    configuration.width = s.width;
    configuration.height = s.height;
    configuration.minimumFrameInterval = MediaTime{1, frameRate};
    configuration.queueDepth = 5;
    configuration.pixelFormat = CapturePixelFormat::yuv420vBiPlanar;
    configuration.scalesToFit = true;
    configuration.showsCursor = false;
    configuration.capturesAudio = s.audio;
    configuration.captureMicrophone = s.audio;
    auto stream = CaptureStream::create(filter, configuration, {}, screen.display);
    auto screenQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
    auto audioQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.audio");
    stream->addStreamOutput(output, CaptureStreamOutputType::screen, screenQueue);
    if (s.audio) {
        stream->addStreamOutput(output, CaptureStreamOutputType::audio, audioQueue);
        stream->addStreamOutput(output, CaptureStreamOutputType::microphone, audioQueue);
    }

    const rusage before = selfUsage();
    const double serverBefore = processCpuSeconds(screen.pid());
    std::promise<std::optional<CaptureStreamError>> started;
    stream->startCapture([&](auto error) { started.set_value(error); });
    if (auto error = started.get_future().get()) {
        std::fprintf(stderr, "stream did not start: %s\n", error->what());
        return figures;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(s.seconds));
    std::promise<std::optional<CaptureStreamError>> stopped;
    stream->stopCapture([&](auto error) { stopped.set_value(error); });
    stopped.get_future().get();
    screenQueue->sync([] {});
    audioQueue->sync([] {});
    const double serverCpu = processCpuSeconds(screen.pid()) - serverBefore;
    std::promise<CaptureFinishOutcome> finished;
    writer->finish(30.0, [&](CaptureFinishOutcome outcome) { finished.set_value(outcome); });
    const CaptureFinishOutcome outcome = finished.get_future().get();
    const rusage after = selfUsage();
    const double cpu = cpuSeconds(after) - cpuSeconds(before);
    figures.pageFaults = after.ru_minflt - before.ru_minflt;
    if (auto* error = std::get_if<CaptureError>(&outcome)) {
        std::fprintf(stderr, "movie not finished: %s\n", error->what());
        return figures;
    }
    const CaptureStreamStatistics statistics = stream->statistics();
    figures.cpuPerSecond = cpu / s.seconds;
    figures.serverCpuPerSecond = serverCpu / s.seconds;
    figures.frames = output->appended;
    figures.pictures = figures.frames;
    figures.dropped = long(statistics.framesDropped()) + output->dropped;
    char detail[160];
    std::snprintf(detail, sizeof detail, "dropped %ld at grab, %ld at delivery, %ld at encoder",
                  long(statistics.framesDroppedAtGrab), long(statistics.framesDroppedAtDelivery),
                  long(output->dropped));
    figures.detail = detail;
    figures.ok = true;
    return figures;
}

// The last value of `key=` in ffmpeg's progress file.
long progressValue(const std::string& text, const std::string& key) {
    long value = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) value = std::atol(line.c_str() + key.size() + 1);
    return value;
}

RunFigures recordFFmpeg(const Screen& screen, const Settings& s, const fs::path& movie) {
    RunFigures figures;
    const fs::path log = movie.string() + ".log";
    const fs::path progress = movie.string() + ".progress";
    std::ostringstream command;
    command << "ffmpeg -nostdin -hide_banner -loglevel error -nostats -progress "
            << progress.string() << " -y -f x11grab -draw_mouse 0 -framerate " << frameRate
            << " -video_size " << s.width << "x" << s.height << " -i " << screen.display << "+0,0";
    if (s.audio)
        // ffmpeg's PulseAudio input holds its whole recording up by seconds against a private
        // server, so its two AAC tracks are fed by real-time tone generators: the same
        // encoding work, a little less capture work than ours.
        command << " -re -f lavfi -i "
                   "sine=frequency=1000:sample_rate=48000,aformat=channel_layouts=stereo"
                << " -re -f lavfi -i "
                   "sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo"
                << " -map 0:v -map 1:a -map 2:a -c:a aac -b:a 192k";
    // Our encoder's settings: libx264 at the preset and average bit rate, NV12, its own thread
    // count, the default key-frame distance, a QuickTime movie.
    command << " -c:v libx264 -preset " << s.preset << " -b:v " << s.bitRate << " -pix_fmt nv12 -t "
            << s.seconds << " " << movie.string() << " 2>" << log.string();
    Child child;
    const double serverBefore = processCpuSeconds(screen.pid());
    child.pid = fork();
    if (child.pid == 0) {
        execl("/bin/sh", "sh", "-c", command.str().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child.pid, &status, 0, &usage);
    child.pid = -1;
    const double serverCpu = processCpuSeconds(screen.pid()) - serverBefore;
    std::ifstream in(progress);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    figures.frames = progressValue(text, "frame");
    figures.dropped = progressValue(text, "drop_frames");
    const long duplicated = progressValue(text, "dup_frames");
    figures.cpuPerSecond = cpuSeconds(usage) / s.seconds;
    figures.pageFaults = usage.ru_minflt;
    figures.serverCpuPerSecond = serverCpu / s.seconds;
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    figures.pictures = figures.frames - duplicated;
    figures.detail = "duplicated " + std::to_string(duplicated);
    if (!figures.ok) {
        std::ifstream errors(log);
        std::fprintf(
            stderr, "ffmpeg failed: %s\n",
            std::string((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>())
                .c_str());
    }
    return figures;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Options {
    double seconds = 10;
    int runs = 3;
    std::vector<int> heights{720, 1080, 1440};
    std::vector<std::string> modes{"idle", "loaded"};
    int display = -1;
    int load = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN) / 2));
    bool audio = false;
    bool oursOnly = false;
    bool warmUp = true;
};

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

void printRun(const char* who, const RunFigures& f) {
    std::printf(
        "    %-6s %.3f CPU s/s (server %.3f), %ld page faults, %ld frames, %ld dropped (%s)\n", who,
        f.cpuPerSecond, f.serverCpuPerSecond, f.pageFaults, f.frames, f.dropped, f.detail.c_str());
}

Settings settingsFor(int width, int height, const Options& options) {
    RecordingConfig config;
    config.frameRate = frameRate;
    Settings s;
    s.width = width;
    s.height = height;
    s.seconds = options.seconds;
    s.bitRate = videoAverageBitRate(width, height, config);
    s.preset = CaptureMediaWriter::encoderPreset(width, height, frameRate);
    s.audio = options.audio;
    return s;
}

// A short recording by each, not counted: the first encoder a process opens pays for memory the
// machine has not handed out for a while (a second of CPU at 1080p on a virtual machine), which
// would otherwise fall on whichever recorder goes first.
void warmUp(const Screen& screen, int width, int height, const Options& options,
            const fs::path& folder) {
    Settings s = settingsFor(width, height, options);
    s.seconds = std::min(2.0, options.seconds);
    std::error_code ignored;
    if (recordOurs(screen, s, folder / "warm-ours.mov").ok)
        fs::remove(folder / "warm-ours.mov", ignored);
    if (!options.oursOnly && recordFFmpeg(screen, s, folder / "warm-ffmpeg.mov").ok)
        fs::remove(folder / "warm-ffmpeg.mov", ignored);
}

void benchSize(const Screen& screen, int width, int height, const std::string& mode,
               const Options& options, const fs::path& folder) {
    const Settings s = settingsFor(width, height, options);
    std::printf("%dx%d at %d fps, %s, %.1f s a run, libx264 %s at %.1f Mbit/s, NV12%s:\n", width,
                height, frameRate, mode.c_str(), s.seconds, s.preset.c_str(), s.bitRate / 1e6,
                s.audio ? ", audio" : "");
    std::vector<double> ours, theirs, ratios, pictureRatios;
    int oursClean = 0, theirsClean = 0;
    for (int run = 0; run < options.runs; ++run) {
        const std::string name = std::to_string(height) + "-" + mode + "-" + std::to_string(run);
        std::printf("  run %d (%s)\n", run + 1, loadAverage().c_str());
        RunFigures a, b;
        // Turns alternate, so that neither recorder always follows the other.
        const bool oursFirst = run % 2 == 0 || options.oursOnly;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == oursFirst) {
                a = recordOurs(screen, s, folder / ("ours-" + name + ".mov"));
                if (a.ok) printRun("ours", a);
            } else if (!options.oursOnly) {
                b = recordFFmpeg(screen, s, folder / ("ffmpeg-" + name + ".mov"));
                if (b.ok) printRun("ffmpeg", b);
            }
        }
        std::error_code ignored;
        fs::remove(folder / ("ours-" + name + ".mov"), ignored);
        fs::remove(folder / ("ffmpeg-" + name + ".mov"), ignored);
        if (a.ok) {
            ours.push_back(a.cpuPerSecond);
            if (a.dropped == 0) ++oursClean;
        }
        if (b.ok) {
            theirs.push_back(b.cpuPerSecond);
            if (b.dropped == 0) ++theirsClean;
        }
        if (a.ok && b.ok) ratios.push_back(a.cpuPerSecond / b.cpuPerSecond);
        if (a.ok && b.ok && a.pictures > 0 && b.pictures > 0)
            pictureRatios.push_back((a.cpuPerSecond / double(a.pictures)) /
                                    (b.cpuPerSecond / double(b.pictures)));
    }
    std::printf("  median: ours %.3f CPU s/s, no drop in %d of %d runs", median(ours), oursClean,
                options.runs);
    if (!options.oursOnly && !theirs.empty())
        std::printf(
            "; ffmpeg %.3f CPU s/s, no drop in %d of %d runs; ratio %.2f (median of the "
            "runs' ratios %.2f)",
            median(theirs), theirsClean, options.runs, median(ours) / median(theirs),
            median(ratios));
    // A recorder that falls behind fills its movie with copies, which cost the encoder little:
    // its CPU then covers fewer pictures than ours does.
    if (!options.oursOnly && !pictureRatios.empty())
        std::printf("; per picture encoded %.2f", median(pictureRatios));
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--seconds") {
            options.seconds = std::atof(value().c_str());
        } else if (arg == "--runs") {
            options.runs = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--sizes") {
            options.heights.clear();
            for (const std::string& item : splitList(value()))
                options.heights.push_back(std::atoi(item.c_str()));
        } else if (arg == "--modes") {
            options.modes = splitList(value());
        } else if (arg == "--display") {
            options.display = std::atoi(value().c_str());
        } else if (arg == "--load") {
            options.load = std::max(0, std::atoi(value().c_str()));
        } else if (arg == "--audio") {
            options.audio = true;
        } else if (arg == "--ours-only") {
            options.oursOnly = true;
        } else if (arg == "--no-warm-up") {
            options.warmUp = false;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--seconds S] [--runs N] [--sizes 720,1080,1440] "
                         "[--display N] [--modes idle,loaded] [--load K] [--audio] "
                         "[--ours-only] [--no-warm-up]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.seconds <= 0) options.seconds = 10;
    std::unique_ptr<test::PulseAudioServer> pulse;
    if (options.audio) {
        if (!test::PulseAudioServer::isInstalled()) {
            std::printf("PulseAudio is not installed\n");
            return 1;
        }
        pulse = test::PulseAudioServer::start();
        if (!pulse) {
            std::printf("PulseAudio did not start\n");
            return 1;
        }
        // Something playing, so that system audio has sound to encode.
        if (std::system(
                "pactl load-module module-sine sink=vexelo_null frequency=1000 >/dev/null") != 0)
            std::printf("(no sound played into the sink)\n");
    }
    char pattern[] = "/tmp/vexelo-recording-bench-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    std::printf("%ld cores; loaded runs add %d busy loops\n", sysconf(_SC_NPROCESSORS_ONLN),
                options.load);
    for (std::size_t i = 0; i < options.heights.size(); ++i) {
        const int height = options.heights[i];
        const int width = height * 16 / 9;
        const auto screen =
            startScreen(options.display < 0 ? -1 : options.display + int(i), width, height);
        if (!screen) {
            std::printf("Xvfb did not start at %dx%d\n", width, height);
            continue;
        }
        Child animation;
        startAnimation(screen->display, width, height, animation);
        // The animation's first pictures are drawn before anything is recorded.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (options.warmUp) warmUp(*screen, width, height, options, folder);
        for (const std::string& mode : options.modes) {
            std::unique_ptr<BusyLoops> load;
            if (mode == "loaded") load = std::make_unique<BusyLoops>(options.load);
            benchSize(*screen, width, height, mode, options, folder);
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
