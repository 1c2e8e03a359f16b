// CPU time per second of recording a display: our stream (MIT-SHM grab, one colour conversion,
// libx264) with system audio and the microphone into the screen movie, against ffmpeg's own
// x11grab + libx264 at the same preset, size and bit rate on the same display, each for the same
// length of time. Both run on a private Xvfb with moving windows and a private PulseAudio.
//
//   CaptureRecordingBench [seconds]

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
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "PulseAudioServer.h"
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Platform/PulseAudio/PulseAudioDefaultSink.h"
#include "XvfbServer.h"

using namespace vexelo;
namespace fs = std::filesystem;

namespace {

double cpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
           double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

double selfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

struct Child {
    pid_t pid = -1;
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Child() { stop(); }
};

// A process of its own that keeps windows moving, so both recorders encode changing pictures.
void startAnimation(const std::string& display, int width, int height, Child& child) {
    child.pid = fork();
    if (child.pid != 0) return;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) _exit(1);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    constexpr int count = 8;
    xcb_window_t windows[count];
    const std::uint32_t colours[count] = {0xE04040, 0x40E040, 0x4040E0, 0xE0E040,
                                          0x40E0E0, 0xE040E0, 0xF0F0F0, 0x808080};
    for (int i = 0; i < count; ++i) {
        windows[i] = xcb_generate_id(c);
        const std::uint32_t values[] = {colours[i], 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, windows[i], screen->root, 0, 0,
                          std::uint16_t(width / 4), std::uint16_t(height / 4), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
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
    long frames = 0;
    long dropped = 0;
    bool ok = false;
};

RunFigures recordOurs(const std::string& display, int width, int height, double seconds,
                      const fs::path& movie) {
    RunFigures figures;
    RecordingConfig config;
    config.frameRate = 30;
    config.audioMode = RecordingAudioInputMode::both;
    auto writer = std::make_shared<CaptureMediaWriter>(movie, config,
                                                       std::make_shared<RecordingPauseClock>());
    auto output = std::make_shared<WriterOutput>(writer);
    CaptureContentFilter filter;
    filter.display = ShareableDisplay{0, CaptureSourceRect{0, 0, double(width), double(height)}};
    CaptureStreamConfiguration configuration;
    configuration.width = width;
    configuration.height = height;
    configuration.minimumFrameInterval = MediaTime{1, 30};
    configuration.queueDepth = 5;
    configuration.pixelFormat = CapturePixelFormat::yuv420vBiPlanar;
    configuration.scalesToFit = true;
    configuration.showsCursor = false;
    configuration.capturesAudio = true;
    configuration.captureMicrophone = true;
    auto stream = CaptureStream::create(filter, configuration, {}, display);
    auto screenQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
    auto audioQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.audio");
    stream->addStreamOutput(output, CaptureStreamOutputType::screen, screenQueue);
    stream->addStreamOutput(output, CaptureStreamOutputType::audio, audioQueue);
    stream->addStreamOutput(output, CaptureStreamOutputType::microphone, audioQueue);

    const double cpuBefore = selfCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::promise<std::optional<CaptureStreamError>> started;
    stream->startCapture([&](auto error) { started.set_value(error); });
    if (auto error = started.get_future().get()) {
        std::fprintf(stderr, "stream did not start: %s\n", error->what());
        return figures;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::promise<std::optional<CaptureStreamError>> stopped;
    stream->stopCapture([&](auto error) { stopped.set_value(error); });
    stopped.get_future().get();
    screenQueue->sync([] {});
    audioQueue->sync([] {});
    std::promise<CaptureFinishOutcome> finished;
    writer->finish(30.0, [&](CaptureFinishOutcome outcome) { finished.set_value(outcome); });
    const CaptureFinishOutcome outcome = finished.get_future().get();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = selfCpuSeconds() - cpuBefore;
    if (auto* error = std::get_if<CaptureError>(&outcome)) {
        std::fprintf(stderr, "movie not finished: %s\n", error->what());
        return figures;
    }
    const CaptureStreamStatistics statistics = stream->statistics();
    figures.cpuPerSecond = cpu / seconds;
    figures.frames = output->appended;
    figures.dropped = long(statistics.framesDropped()) + output->dropped;
    figures.ok = true;
    std::printf(
        "  ours:   %.1f s wall, %.2f CPU s, %ld frames, dropped %ld at grab + %ld at "
        "delivery + %ld at the encoder\n",
        wall, cpu, figures.frames, long(statistics.framesDroppedAtGrab),
        long(statistics.framesDroppedAtDelivery), long(output->dropped));
    return figures;
}

RunFigures recordFFmpeg(const std::string& display, int width, int height, double seconds,
                        std::int64_t bitRate, const std::string& preset, const fs::path& movie) {
    RunFigures figures;
    const fs::path log = movie.string() + ".log";
    std::ostringstream command;
    command
        << "ffmpeg -nostdin -hide_banner -loglevel error -stats -y -thread_queue_size 64"
        << " -f x11grab -draw_mouse 0 -framerate 30 -video_size " << width << "x" << height
        << " -i " << display
        << "+0,0"
        // ffmpeg's PulseAudio input holds its whole recording up by seconds against a
        // private server here, so its two AAC tracks are fed by real-time tone generators:
        // the same encoding work, a little less capture work than ours.
        << " -re -f lavfi -i sine=frequency=1000:sample_rate=48000,aformat=channel_layouts=stereo"
        << " -re -f lavfi -i sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo"
        << " -map 0:v -map 1:a -map 2:a -c:v libx264 -preset " << preset << " -b:v " << bitRate
        << " -pix_fmt nv12 -c:a aac -b:a 192k -t " << seconds << " " << movie.string() << " 2>"
        << log.string();
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        execl("/bin/sh", "sh", "-c", command.str().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const auto wallBefore = std::chrono::steady_clock::now();
    wait4(child.pid, &status, 0, &usage);
    child.pid = -1;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // The last progress line holds the totals.
    std::replace(all.begin(), all.end(), '\r', '\n');
    const std::regex progress(R"(frame=\s*(\d+).*?drop=\s*(\d+))");
    for (std::sregex_iterator it(all.begin(), all.end(), progress), end; it != end; ++it) {
        figures.frames = std::stol((*it)[1]);
        figures.dropped = std::stol((*it)[2]);
    }
    const std::regex dupRegex(R"(dup=\s*(\d+))");
    long duplicated = 0;
    for (std::sregex_iterator it(all.begin(), all.end(), dupRegex), end; it != end; ++it)
        duplicated = std::stol((*it)[1]);
    const double cpu = cpuSeconds(usage);
    figures.cpuPerSecond = cpu / seconds;
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("  ffmpeg: %.1f s wall, %.2f CPU s, %ld frames, dropped %ld, duplicated %ld%s\n",
                wall, cpu, figures.frames, figures.dropped, duplicated,
                figures.ok ? "" : " (ffmpeg failed)");
    if (!figures.ok) std::fprintf(stderr, "%s\n", all.c_str());
    return figures;
}

void benchSize(int width, int height, double seconds, bool withBaseline, const fs::path& folder) {
    const auto xvfb = test::XvfbServer::start(width, height);
    if (!xvfb) {
        std::printf("Xvfb did not start at %dx%d\n", width, height);
        return;
    }
    const std::string display = xvfb->display();
    Child animation;
    startAnimation(display, width, height, animation);
    RecordingConfig config;
    config.frameRate = 30;
    const std::int64_t bitRate = videoAverageBitRate(width, height, config);
    const std::string preset = CaptureMediaWriter::encoderPreset(width, height, 30);
    std::printf("%dx%d at 30 fps, %.1f s, %.1f Mbit/s, preset %s, audio on:\n", width, height,
                seconds, bitRate / 1e6, preset.c_str());
    const RunFigures ours = recordOurs(display, width, height, seconds,
                                       folder / ("ours-" + std::to_string(width) + ".mov"));
    if (!ours.ok) return;
    std::printf("  ours:   %.3f CPU s per s\n", ours.cpuPerSecond);
    if (!withBaseline) return;
    const RunFigures theirs = recordFFmpeg(display, width, height, seconds, bitRate, preset,
                                           folder / ("ffmpeg-" + std::to_string(width) + ".mov"));
    if (!theirs.ok) return;
    std::printf("  ffmpeg: %.3f CPU s per s\n", theirs.cpuPerSecond);
    std::printf("  ratio ours / ffmpeg: %.2f (dropped frames: ours %ld, ffmpeg %ld)\n",
                ours.cpuPerSecond / theirs.cpuPerSecond, ours.dropped, theirs.dropped);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!test::PulseAudioServer::isInstalled()) {
        std::printf("PulseAudio is not installed\n");
        return 1;
    }
    auto pulse = test::PulseAudioServer::start();
    if (!pulse) {
        std::printf("PulseAudio did not start\n");
        return 1;
    }
    // Something playing, so that system audio has sound to encode.
    if (std::system("pactl load-module module-sine sink=vexelo_null frequency=1000 >/dev/null") !=
        0)
        std::printf("(no sound played into the sink)\n");
    char pattern[] = "/tmp/vexelo-recording-bench-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    benchSize(1920, 1080, seconds, true, folder);
    benchSize(3840, 2160, seconds, true, folder);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
