// Decode + compose throughput of a 1080p30 screen movie, in frames per second, against a bare
// decode of the same file with libavcodec (decode only, no scaling or conversion) in the same
// run. Each output frame is read through AssetFrameProvider at the output size and composed by
// FrameCompositor as an export frame: gradient background, padded content with rounded corners
// and a shadow, light sharpening.
//
//     FrameThroughputBench [seconds of movie, default 15] [compositor threads, default 0: all]
//
// The movie is made with the ffmpeg command line in a temporary folder and removed afterwards.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

using namespace vexelo;

namespace {

constexpr int pictureWidth = 1920;
constexpr int pictureHeight = 1080;
constexpr int framesPerSecond = 30;

double wallSeconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every frame of the first video stream decoded, as the provider's decoder is set up (all
// cores, frame and slice threads), and dropped.
long bareDecode(const std::filesystem::path& movie) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0)
        std::exit(1);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) std::exit(1);
    AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec, decoder, nullptr) < 0) std::exit(1);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    long frames = 0;
    const auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            ++frames;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        receive();
    }
    avcodec_send_packet(codec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return frames;
}

FrameCompositorConfig exportFrameConfig() {
    FrameCompositorConfig c;
    // The content frame of a background with padding, as a fraction of the output.
    c.sourceContentRect = {0.06, 0.06, 0.88, 0.88};
    c.sourceCornerRadius = 1080 * 0.02f;
    c.sourceShadowRadius = 0.5f * 1080 * 0.12f;
    c.sourceShadowOpacity = 0.35f;
    c.sourceShadowOffsetPx = {0, 20};
    c.backgroundMode = 1;  // gradient
    c.backgroundStartColor = {0.35f, 0.2f, 0.7f, 1};
    c.backgroundEndColor = {0.95f, 0.5f, 0.4f, 1};
    c.backgroundGradientVector = {0.7071f, 0.7071f};
    c.backgroundGradientStopCount = 2;
    c.backgroundGradientStop0 = c.backgroundStartColor;
    c.backgroundGradientStop1 = c.backgroundEndColor;
    c.backgroundGradientStopPositions = {0, 1, 1, 1};
    c.backgroundGradientStopPosition4 = 1;
    c.sharpenAmount = 0.12f;
    return c;
}

struct Run {
    long frames = 0;
    double seconds = 0;
    double fps() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
};

Run readFrames(const std::filesystem::path& movie, long count, FrameCompositor* compositor) {
    Run run;
    const FrameCompositorConfig config = exportFrameConfig();
    run.seconds = wallSeconds([&] {
        AssetFrameProvider provider(movie, framesPerSecond, MovieTime::invalid(), true,
                                    {pictureWidth, pictureHeight});
        PixelBuffer output(pictureWidth, pictureHeight);
        for (long i = 0; i < count; ++i) {
            const AssetFrame frame = provider.frame(
                MovieTime::fromSeconds(static_cast<double>(i) / framesPerSecond, 600));
            if (!frame.buffer) std::exit(1);
            if (compositor)
                compositor->render(output, *frame.buffer, nullptr, nullptr, nullptr, nullptr,
                                   config);
            ++run.frames;
        }
    });
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 15;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    if (!(seconds > 0) || threads < 0) {
        std::fprintf(stderr, "usage: FrameThroughputBench [seconds] [compositor threads]\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vexelo-frame-throughput-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / "screen.mov";

    // A screen: a still desktop, a window whose contents change every frame moving across it,
    // and a scrolling panel, encoded as a recording would be.
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=0x202830:size=1920x1080:rate=30"
        " -f lavfi -i testsrc2=size=960x540:rate=30 -f lavfi -i "
        "smptehdbars=size=480x900:rate=30 -filter_complex "
        "\"[0][1]overlay=x='mod(t*120,900)':y=180:shortest=1[a];"
        "[2]scroll=vertical=0.004[s];[a][s]overlay=x=1380:y=90,format=yuv420p\" -t " +
        std::to_string(seconds) + " -c:v libx264 -preset veryfast -crf 23 -g 60 \"" +
        movie.string() + "\"";
    std::printf("making a %.0f s 1080p30 screen movie...\n", seconds);
    const double made = wallSeconds([&] {
        if (std::system(make.c_str()) != 0) std::exit(1);
    });
    std::printf("  made in %.1f s, %.1f MB\n", made,
                static_cast<double>(std::filesystem::file_size(movie)) / 1e6);

    long decoded = 0;
    const double bareSeconds = wallSeconds([&] { decoded = bareDecode(movie); });
    const Run bare{decoded, bareSeconds};
    const Run scaled = readFrames(movie, decoded, nullptr);
    FrameCompositor compositor(threads);
    const Run composed = readFrames(movie, decoded, &compositor);

    std::printf("cores: %u, compositor threads: %s\n", std::thread::hardware_concurrency(),
                threads == 0 ? "all" : std::to_string(threads).c_str());
    std::printf("bare decode (baseline):       %6ld frames, %7.1f fps\n", bare.frames, bare.fps());
    std::printf("provider decode + BGRA scale: %6ld frames, %7.1f fps, ratio %.2f\n", scaled.frames,
                scaled.fps(), scaled.fps() / bare.fps());
    std::printf(
        "provider + compose:           %6ld frames, %7.1f fps, ratio %.2f (%.2f ms a frame)\n",
        composed.frames, composed.fps(), composed.fps() / bare.fps(),
        1000.0 * composed.seconds / static_cast<double>(composed.frames));
    std::filesystem::remove_all(folder);
    return 0;
}
