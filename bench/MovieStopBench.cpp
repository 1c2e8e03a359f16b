// What a recording's stop makes the user wait for, for takes of 1, 10 and 60 minutes, and the
// first read of the movie beside copying it once.
//
// Stop/N is timed from the stop request to the editor holding the project: the writer's drain of
// what it still holds, its last fragment, the trailer and the movie's last sync; the rewrite
// handed to the background, which then runs beside the rest as it does after a real stop; the
// telemetry sidecar of the take written; the package resolved into a project. The take is
// written through the recording's own writer just before, so the page cache holds the movie as
// a take leaves it: 15 Mbit/s of video (pictures of noise, 640 × 360 so that an hour encodes in
// minutes, at the rate of the 1080p30 recording) and two AAC tracks, fed as fast as the writer
// takes them but for the last second, which comes in real time once the writer has caught up:
// more of the file is then on its way to the disk than after a take in real time.
// Its counters: finishSeconds (the writer's part), sessionSeconds (the sidecar), resolveSeconds
// (the package's resolution) and rewriteSeconds (the background rewrite, after the stop).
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
// VEXELO_BENCH_STOP_FOLDER names the folder for the movies (the system's temporary folder by
// default); a 60-minute take needs about 7 GB there, twice over while it is copied or rewritten.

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

#include "HourOfTelemetry.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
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

// The take's telemetry: the hour's, up to the take's end.
RecordingTelemetrySidecar telemetryOf(int minutes) {
    RecordingTelemetrySidecar sidecar = bench::hourOfTelemetry();
    const double end = minutes * 60.0;
    const auto within = [end](auto& list) {
        std::erase_if(list, [end](const auto& event) { return event.t >= end; });
    };
    within(sidecar.cursorSamples);
    within(sidecar.clickEvents);
    within(sidecar.keyEvents);
    if (sidecar.scrollEvents) within(*sidecar.scrollEvents);
    within(sidecar.contextEvents);
    sidecar.recordingDuration = end;
    return sidecar;
}

// Waits until the writer has encoded the `frames` it was given and its file has not grown for a
// fifth of a second: its sound, encoded beside the pictures, has caught up too.
void awaitIdle(const MovieFileWriter& writer, const fs::path& file, std::int64_t frames) {
    while (writer.videoFramesEncoded() < frames)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::uintmax_t size = fs::file_size(file);
    for (int still = 0; still < 20;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::uintmax_t now = fs::file_size(file);
        still = now == size ? still + 1 : 0;
        size = now;
    }
}

constexpr int takeWidth = 640;
// Sound buffers queued for the encoder at most: a thirtieth of a second each, as the frames come.
// Few, so that the sound keeps pace with pictures fed faster than real time: sound comes in real
// time in a take, and the writer has none of it to catch up with at the stop.
constexpr int audioQueue = 4;
constexpr int takeHeight = 360;

// A writer of the recording's kind, fed `minutes` of the take as fast as it takes them and left
// writing, as at the moment of the stop.
std::unique_ptr<MovieFileWriter> writeTake(const fs::path& file, int minutes) {
    MovieVideoTrackSettings video;
    video.width = takeWidth;
    video.height = takeHeight;
    video.frameRate = pictureRate;
    video.averageBitRate = recordingBitRate;
    video.preset = "ultrafast";
    std::vector<MovieAudioTrackSettings> sounds = {{48000, 2, 192000, "system_audio"},
                                                   {48000, 2, 192000, "microphone"}};
    auto writer = std::make_unique<MovieFileWriter>(
        file, video, sounds, MovieWriterLimits{movieVideoQueueLimit(1920, 1080), audioQueue},
        MovieContainer::quickTime, MovieLayout::fragmented);
    writer->startWriting();
    writer->startSession(0);
    // A second of pictures of noise, shown again and again: no picture is like the one before.
    static const std::vector<std::shared_ptr<std::vector<std::uint8_t>>> pictures = [] {
        std::mt19937 noise(11);
        std::vector<std::shared_ptr<std::vector<std::uint8_t>>> made;
        for (int i = 0; i < pictureRate; ++i) {
            auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(takeWidth) *
                                                                      takeHeight * 3 / 2);
            for (auto& pixel : *pixels) pixel = std::uint8_t(noise() & 0xff);
            made.push_back(std::move(pixels));
        }
        return made;
    }();
    static const auto tone = std::make_shared<std::vector<float>>(1600 * 2, 0.1f);
    const std::int64_t frameNanoseconds = 1'000'000'000 / pictureRate;
    const std::int64_t frames = std::int64_t(minutes) * 60 * pictureRate;
    for (std::int64_t i = 0; i < frames; ++i) {
        // The last second comes in real time, once the writer has caught up with the rest, as
        // a writer that keeps up with its take stands at the stop.
        if (i == frames - pictureRate) awaitIdle(*writer, file, i);
        if (i >= frames - pictureRate)
            std::this_thread::sleep_for(std::chrono::nanoseconds(frameNanoseconds));
        appendPictureAndSound(*writer, pictures[std::size_t(i % pictureRate)], takeWidth,
                              takeHeight, i * frameNanoseconds, tone);
    }
    return writer;
}

void Stop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const int minutes = int(state.range(0));
    const TakeFolder folder("stop-" + std::to_string(minutes) + ".vexelo");
    const fs::path movie = folder.path / "recording.mov";
    const fs::path sidecarURL = folder.path / "session.vexelo.json";
    const RecordingTelemetrySidecar sidecar = telemetryOf(minutes);
    double finishSeconds = 0, sessionSeconds = 0, resolveSeconds = 0, rewriteSeconds = 0;
    std::string failure;
    std::uintmax_t movieBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(movie);
        fs::remove(sidecarURL);
        std::unique_ptr<MovieFileWriter> writer = writeTake(movie, minutes);
        state.ResumeTiming();
        const auto stopped = Clock::now();
        std::promise<MovieFinishStatus> finished;
        writer->finishWriting([&](MovieFinishStatus status) {
            if (status.completed)
                rewriteMovieIndexedAtEndInBackground(movie, [&](const std::string& why) {
                    if (!why.empty()) failure = why;
                });
            finished.set_value(status);
        });
        const MovieFinishStatus status = finished.get_future().get();
        finishSeconds += since(stopped);
        if (!status.completed) failure = status.failureReason;
        const auto session = Clock::now();
        sidecar.write(sidecarURL);
        sessionSeconds += since(session);
        const auto resolving = Clock::now();
        const TimelineProject project = SidecarResolver::resolve(folder.path, nullptr);
        resolveSeconds += since(resolving);
        benchmark::DoNotOptimize(project.duration);
        state.PauseTiming();
        movieBytes = fs::file_size(movie);
        const auto rewriting = Clock::now();
        waitForBackgroundMovieRewrites(std::chrono::hours(1));
        rewriteSeconds += since(rewriting);
        writer.reset();
        state.ResumeTiming();
    }
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    const double runs = double(state.iterations());
    state.counters["finishSeconds"] = finishSeconds / runs;
    state.counters["sessionSeconds"] = sessionSeconds / runs;
    state.counters["resolveSeconds"] = resolveSeconds / runs;
    state.counters["rewriteSeconds"] = rewriteSeconds / runs;
    state.counters["movieMB"] = double(movieBytes) / 1e6;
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
    ->UseRealTime();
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
