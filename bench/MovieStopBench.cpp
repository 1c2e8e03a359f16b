// What a recording's stop makes the user wait for, for takes of 1, 10 and 60 minutes, and the
// first read of the movie beside copying it once.
//
// Stop/N records a take of N minutes through the capture engine, in real time, and times it from
// the stop request to the editor's read of the package done, the project held: the engine's stop
// (the capture stream's, with the sound it still takes in, the trackers', the screen movie's
// drain, last fragment, trailer and last sync, the camera movie's finish, the session file, and
// each hop back to the main thread), then the editor's read of the package on a worker, as its
// window reads it, and the hop back with the project. The movie's rewrite with one index runs
// beside the read, as after a real stop. The take: a private 1920 × 1080 X server with bars
// sweeping across it and the pointer moving over it 60 times a second, the sound of a private
// sound server (a tone played into its output, and a sine microphone) and a pattern camera, at
// the recording window's defaults with both sounds and the camera on. Its counters:
// engineSeconds (the engine's part), openSeconds (the read and its hop), rewriteSeconds (the
// background rewrite, after the stop) and the sizes of the movie and of the session file.
//
// The other benchmarks read synthesised takes: two seconds of 1080p30 pictures at the recording's
// 15 Mbit/s, encoded once, then their packets repeated at later times into a movie of fragments
// of half a second, as the recording's writer lays it out.
//
//   OpenFragments/N   the first read of the movie (its probe) while it is still in fragments, as
//                     the editor opens it before the rewrite ends
//   OpenIndexed/N     the same read once the rewrite has given the movie its one index
//   CopyOnce/N        copying the movie once and syncing the copy: the named baseline
//
// VEXELO_BENCH_STOP_FOLDER names the folder for the movies (the temporary folder by default); a
// 60-minute take needs about 7 GB there, twice over while it is copied or rewritten. Stop/60
// records for an hour.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CaptureEngineTestSupport.h"
#include "PulseAudioServer.h"
#include "ServerProcess.h"
#include "SweepingScreen.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Editor/Window/EditorWindowController.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;
using namespace vexelo;

constexpr int pictureWidth = 1920;
constexpr int pictureHeight = 1080;
constexpr int pictureRate = 30;
constexpr std::int64_t recordingBitRate = 15'000'000;
constexpr int sourceSeconds = 2;
constexpr int noiseWidth = 480;
constexpr int noiseHeight = 160;

fs::path benchFolder() {
    const char* named = std::getenv("VEXELO_BENCH_STOP_FOLDER");
    fs::path folder = named && *named ? fs::path(named) : fs::temp_directory_path();
    folder /= "vexelo-movie-stop-bench-" + std::to_string(::getpid());
    fs::create_directories(folder);
    return folder;
}

void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    ::fsync(fd);
    ::close(fd);
}

// Queues a picture of NV12 `pixels` at `time`, and a thirtieth of a second of `tone` beside it
// on both sound tracks, each waiting for the writer's room.
void appendPictureAndSound(MovieFileWriter& writer,
                           const std::shared_ptr<std::vector<std::uint8_t>>& pixels, int width,
                           int height, std::int64_t time,
                           const std::shared_ptr<std::vector<float>>& tone) {
    MovieVideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.planes[0] = pixels->data();
    frame.planes[1] = pixels->data() + std::size_t(width) * std::size_t(height);
    frame.bytesPerRow[0] = frame.bytesPerRow[1] = width;
    frame.presentationTime = time;
    frame.storage = pixels;
    while (!writer.appendVideo(frame)) writer.waitForVideoSpace(std::chrono::seconds(1));
    for (int track = 0; track < 2; ++track) {
        MovieAudioSamples sound;
        sound.samples = tone->data();
        sound.frames = 1600;
        sound.presentationTime = time;
        sound.storage = tone;
        while (!writer.appendAudio(track, sound))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Two seconds of the recording's movie, encoded as the recording encodes it, made once.
const fs::path& sourceMovie() {
    static const fs::path movie = [] {
        const fs::path file = benchFolder() / "source.mov";
        fs::remove(file);
        MovieVideoTrackSettings video;
        video.width = pictureWidth;
        video.height = pictureHeight;
        video.frameRate = pictureRate;
        video.averageBitRate = recordingBitRate;
        std::vector<MovieAudioTrackSettings> sounds = {{48000, 2, 192000, "system_audio"},
                                                       {48000, 2, 192000, "microphone"}};
        MovieFileWriter writer(file, video, sounds, MovieWriterLimits{8, 256});
        writer.startWriting();
        writer.startSession(0);
        std::mt19937 noise(7);
        const auto tone = std::make_shared<std::vector<float>>(1600 * 2, 0.1f);
        const std::int64_t frameNanoseconds = 1'000'000'000 / pictureRate;
        for (int i = 0; i < sourceSeconds * pictureRate; ++i) {
            auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(pictureWidth) *
                                                                      pictureHeight * 3 / 2);
            // A moving gradient, and noise in a corner: about the recording's rate.
            for (int y = 0; y < pictureHeight; ++y)
                for (int x = 0; x < pictureWidth; ++x)
                    (*pixels)[std::size_t(y) * pictureWidth + std::size_t(x)] =
                        y < noiseHeight && x < noiseWidth
                            ? std::uint8_t(noise() & 0xff)
                            : std::uint8_t((x + y + i * 7) % 220 + 16);
            std::fill(pixels->begin() + std::ptrdiff_t(pictureWidth) * pictureHeight, pixels->end(),
                      std::uint8_t(128));
            appendPictureAndSound(writer, pixels, pictureWidth, pictureHeight, i * frameNanoseconds,
                                  tone);
        }
        std::promise<MovieFinishStatus> done;
        writer.finishWriting([&](MovieFinishStatus status) { done.set_value(status); });
        const MovieFinishStatus status = done.get_future().get();
        if (!status.completed) throw std::runtime_error(status.failureReason);
        return file;
    }();
    return movie;
}

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// A take of `minutes` in fragments of half a second: the source's packets again and again.
void synthesiseTake(const fs::path& file, int minutes) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, sourceMovie().c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0)
        throw std::runtime_error("cannot read the source movie");
    std::vector<Packet> packets;
    for (;;) {
        Packet packet(av_packet_alloc());
        if (av_read_frame(input, packet.get()) < 0) break;
        packets.push_back(std::move(packet));
    }
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "mov", nullptr);
    int video = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* to = avformat_new_stream(output, nullptr);
        avcodec_parameters_copy(to->codecpar, input->streams[i]->codecpar);
        to->codecpar->codec_tag = 0;
        to->time_base = input->streams[i]->time_base;
        if (to->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video = int(i);
    }
    if (avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE) < 0)
        throw std::runtime_error("cannot write " + file.string());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+frag_custom+delay_moov+default_base_moof", 0);
    output->max_interleave_delta = AV_TIME_BASE / 4;
    if (avformat_write_header(output, &options) < 0) throw std::runtime_error("no header");
    av_dict_free(&options);
    double lastCut = -1;
    std::vector<std::int64_t> lastTimes(input->nb_streams, AV_NOPTS_VALUE);
    const int repeats = minutes * 60 / sourceSeconds;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (const Packet& source : packets) {
            Packet packet(av_packet_clone(source.get()));
            const AVStream* from = input->streams[packet->stream_index];
            const std::int64_t shift = av_rescale_q(std::int64_t(repeat) * sourceSeconds,
                                                    AVRational{1, 1}, from->time_base);
            packet->pts += shift;
            packet->dts += shift;
            packet->pos = -1;
            // The sound's frames overrun the two seconds a little: the next round's first ones
            // give way to them.
            std::int64_t& last = lastTimes[std::size_t(packet->stream_index)];
            if (last != AV_NOPTS_VALUE && packet->dts <= last) continue;
            last = packet->dts;
            const bool pacing = packet->stream_index == video;
            // Each picture lasts until the next, as the recording's writer gives it: a fragment
            // that ends on a picture of no length starts the next one at the wrong time.
            if (pacing)
                packet->duration = av_rescale_q(1, AVRational{1, pictureRate}, from->time_base);
            const double at = double(packet->dts) * av_q2d(from->time_base);
            av_packet_rescale_ts(packet.get(), from->time_base,
                                 output->streams[packet->stream_index]->time_base);
            if (av_interleaved_write_frame(output, packet.get()) < 0)
                throw std::runtime_error("cannot write a packet");
            if (pacing && (lastCut < 0 || at >= lastCut + 0.5)) {
                const bool first = lastCut < 0;
                lastCut = at;
                av_interleaved_write_frame(output, nullptr);
                av_write_frame(output, nullptr);
                if (first) av_write_frame(output, nullptr);
            }
        }
    }
    av_write_trailer(output);
    avio_closep(&output->pb);
    avformat_free_context(output);
    avformat_close_input(&input);
    syncFile(file);
}

// A folder of its own for one benchmark's take, removed after it.
struct TakeFolder {
    explicit TakeFolder(const std::string& name) : path(benchFolder() / name) {
        fs::create_directories(path);
    }
    ~TakeFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

// The take's world, made once for the run.
struct TakeWorld {
    std::unique_ptr<test::XvfbServer> display;
    pid_t animator = -1;
    std::unique_ptr<test::PulseAudioServer> sound;
    std::unique_ptr<QtCaptureRunLoop> runLoop;
    std::unique_ptr<test::EngineWorld> world;
    std::string failure;

    TakeWorld() {
        display = test::XvfbServer::start(screenWidth, screenHeight);
        if (!display) {
            failure = "Xvfb did not start";
            return;
        }
        animator = bench::startSweepingScreen(display->display(), screenWidth, screenHeight);
        sound = test::PulseAudioServer::start(true);
        if (!sound) {
            failure = "PulseAudio did not start";
            return;
        }
        // Something playing, so that the output's monitor carries sound.
        if (std::system("pactl load-module module-sine sink=vexelo_null frequency=660 "
                        ">/dev/null 2>&1") != 0) {
            failure = "no tone plays into the sound server";
            return;
        }
        test::ensureQtCoreApplication();
        runLoop = std::make_unique<QtCaptureRunLoop>();
        world =
            std::make_unique<test::EngineWorld>(display->display(), *runLoop, qtCaptureMainQueue());
    }
    ~TakeWorld() {
        if (world) world->webcam->stop();
        test::stopServerProcess(animator);
    }
};

TakeWorld& takeWorld() {
    static TakeWorld world;
    return world;
}

void pumpFor(std::chrono::milliseconds duration) {
    test::pumpEventsUntil([] { return false; }, duration);
}

void Stop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto between = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    TakeWorld& take = takeWorld();
    if (!take.failure.empty()) return state.SkipWithError(take.failure.c_str());
    const int minutes = int(state.range(0));
    double engineSeconds = 0, openSeconds = 0, rewriteSeconds = 0;
    std::uintmax_t movieBytes = 0, sessionBytes = 0;
    std::string failure;
    for (auto _ : state) {
        const TakeFolder folder("stop-" + std::to_string(minutes) + ".vexelo");
        const fs::path package = folder.path;
        CaptureEngine engine(take.world->environment);
        CaptureContentFilter filter;
        filter.source = CaptureSourceType::display(0);
        filter.display = ShareableDisplay{0, {0, 0, screenWidth, screenHeight}};
        RecordingConfig config;
        config.frameRate = 30;
        config.audioMode = RecordingAudioInputMode::both;
        config.capturesWebcam = true;
        config.webcamDeviceID = "cam";
        bool started = false;
        std::exception_ptr error;
        engine.startRecording(filter, config, package / "recording.mov", std::nullopt, std::nullopt,
                              {0, 0, screenWidth, screenHeight}, "Bench screen",
                              CaptureSourceType::display(0), [&](std::exception_ptr e) {
                                  error = e;
                                  started = true;
                              });
        test::pumpEventsUntil([&] { return started; }, std::chrono::seconds(30));
        if (!started || error) {
            failure = "the take did not start";
            break;
        }
        pumpFor(std::chrono::minutes(minutes));

        const auto stop = Clock::now();
        bool stopped = false;
        engine.stopRecording([&](std::optional<fs::path> movie, std::exception_ptr e) {
            if (!movie || e) failure = "the stop failed";
            stopped = true;
        });
        test::pumpEventsUntil([&] { return stopped; }, std::chrono::minutes(2));
        const auto engineDone = Clock::now();
        // The editor reads the package on a worker and takes the project on the main thread.
        std::future<EditorPackageRead> reading = std::async(
            std::launch::async, [&] { return readEditorPackage(package, nullptr, Date::now()); });
        test::pumpEventsUntil(
            [&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            std::chrono::minutes(2));
        const auto held = Clock::now();
        state.SetIterationTime(between(stop, held));
        engineSeconds += between(stop, engineDone);
        openSeconds += between(engineDone, held);
        EditorPackageRead read = reading.get();
        if (!read.project) failure = "the package did not open: " + read.failure;
        read.previewReaders.reset();
        const auto rewriting = Clock::now();
        waitForBackgroundMovieRewrites(std::chrono::hours(1));
        rewriteSeconds += between(rewriting, Clock::now());
        movieBytes = fs::file_size(package / "recording.mov");
        sessionBytes = fs::file_size(RecordingTelemetrySidecar::resolveURL(package));
        if (!stopped) break;
    }
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double runs = double(state.iterations());
    state.counters["engineSeconds"] = engineSeconds / runs;
    state.counters["openSeconds"] = openSeconds / runs;
    state.counters["rewriteSeconds"] = rewriteSeconds / runs;
    state.counters["movieMB"] = double(movieBytes) / 1e6;
    state.counters["sessionMB"] = double(sessionBytes) / 1e6;
}

// The editor's first read of the take, in fragments or once indexed at the end.
void probeTake(benchmark::State& state, bool indexed) {
    const int minutes = int(state.range(0));
    const TakeFolder folder((indexed ? "indexed-" : "open-") + std::to_string(minutes));
    const fs::path movie = folder.path / "recording.mov";
    synthesiseTake(movie, minutes);
    if (indexed) rewriteMovieIndexedAtEnd(movie);
    std::optional<double> length;
    for (auto _ : state) length = probeMediaFile(movie).duration;
    if (!length || std::abs(*length - minutes * 60.0) > 1)
        state.SkipWithError("the probe did not find the take's length");
    state.counters["movieMB"] = double(fs::file_size(movie)) / 1e6;
}

void OpenFragments(benchmark::State& state) {
    probeTake(state, false);
}

void OpenIndexed(benchmark::State& state) {
    probeTake(state, true);
}

void CopyOnce(benchmark::State& state) {
    const int minutes = int(state.range(0));
    const TakeFolder folder("copy-" + std::to_string(minutes));
    const fs::path movie = folder.path / "recording.mov";
    const fs::path copy = folder.path / "copy.mov";
    synthesiseTake(movie, minutes);
    for (auto _ : state) {
        fs::remove(copy);
        fs::copy_file(movie, copy);
        syncFile(copy);
    }
    state.counters["movieMB"] = double(fs::file_size(movie)) / 1e6;
}

BENCHMARK(Stop)
    ->Arg(1)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(OpenFragments)
    ->Arg(1)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenIndexed)
    ->Arg(1)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CopyOnce)
    ->Arg(1)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchFolder(), ignored);
    return 0;
}
