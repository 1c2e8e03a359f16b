// Bars of known colours in HD recordings tagged BT.601, tagged BT.709, untagged (as FFmpeg's own
// tools write them: converted with BT.601) and written by the recorder's own writer, exported and
// decoded as the exported movie's tags say; the preview's frames reader must show the same.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../Rendering/Frames/TestMovieWriter.h"
#include "../../Support/OffscreenApplication.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {
namespace exportcolour {

constexpr int pictureWidth = 1280;
constexpr int pictureHeight = 720;
// 15 frames at 30 a second make half a second, and the frame with index 5 that the test reads lies
// well inside it.
constexpr int frameCount = 15;
constexpr int framesPerSecond = 30;

struct Colour {
    int r, g, b;
};

// Saturated and mixed colours, where the two matrices differ most.
constexpr std::array<Colour, 8> bars{{{0, 254, 0},
                                      {253, 0, 0},
                                      {0, 0, 250},
                                      {250, 250, 0},
                                      {0, 240, 240},
                                      {230, 0, 230},
                                      {128, 128, 128},
                                      {235, 235, 235}}};

// Eight bars over 1280 columns are 160 wide: x = 159 gives 1272 / 1280 = 0 and x = 160 gives 1. x
// must be from 0 to 1279, or the index leaves the array.
const Colour& barAt(int x) {
    return bars[std::size_t(x * int(bars.size()) / pictureWidth)];
}

enum class Tag { bt601, bt709, untagged };

// Video-range Y'CbCr of an 8-bit colour by the matrix with luma weights kr and kb.
std::array<double, 3> toYCbCr(const Colour& c, double kr, double kb) {
    // The result is in the order Y', Cb, Cr, which writeTaggedBars relies on when it indexes by
    // plane. The matrices part clearly on green: (0, 254, 0) has a luma of about 144 with the
    // BT.601 weights and about 172 with the BT.709 ones.
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    return {16 + 219 * y, 128 + 224 * (b - y) / (2 * (1 - kb)),
            128 + 224 * (r - y) / (2 * (1 - kr))};
}

// Clamps before rounding, so the cast to a byte cannot wrap round.
std::uint8_t level(double v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// A lossless H.264 movie of the bars, converted with the matrix its tag names; an untagged one is
// converted with BT.601, as FFmpeg's own tools convert what they leave untagged.
void writeTaggedBars(const std::filesystem::path& path, Tag tag) {
    const double kr = tag == Tag::bt709 ? 0.2126 : 0.299;
    const double kb = tag == Tag::bt709 ? 0.0722 : 0.114;
    // The bars do not change from top to bottom, so one converted colour for each column describes
    // the whole picture.
    std::vector<std::array<double, 3>> columns;
    for (int x = 0; x < pictureWidth; ++x) columns.push_back(toYCbCr(barAt(x), kr, kb));
    test_movies::MovieRecipe movie;
    movie.width = pictureWidth;
    movie.height = pictureHeight;
    movie.frames = frameCount;
    movie.fps = framesPerSecond;
    // SMPTE 170M carries the same matrix as BT.601. The unspecified value leaves the reader to
    // choose, which is the case the untagged row is about.
    movie.colorspace = tag == Tag::bt709   ? AVCOL_SPC_BT709
                       : tag == Tag::bt601 ? AVCOL_SPC_SMPTE170M
                                           : AVCOL_SPC_UNSPECIFIED;
    movie.painter = [&](int, int x, int, int, int) { return int(level(columns[x][0])); };
    // Chroma has half the luma's columns, so chroma column x takes the colour of picture column 2
    // * x. The bars are 160 wide, an even number, so no chroma sample straddles two of them.
    movie.chroma = [&](int, int plane, int x, int) { return int(level(columns[2 * x][plane])); };
    test_movies::writeMovie(path, movie);
}

// The bars as the recorder writes its screen: 32-bit frames through the movie writer.
void writeRecordedBars(const std::filesystem::path& path) {
    // Shared, because each sample carries a reference in its storage field: the pixels stay alive
    // for as long as the writer holds a frame, even past this function's own use of them.
    auto picture =
        std::make_shared<std::vector<std::uint8_t>>(std::size_t(pictureWidth) * pictureHeight * 4);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            std::uint8_t* p = picture->data() + (std::size_t(y) * pictureWidth + x) * 4;
            const Colour& c = barAt(x);
            // The bytes go in as blue, green, red, alpha, to match the bgra format the samples
            // declare.
            p[0] = std::uint8_t(c.b);
            p[1] = std::uint8_t(c.g);
            p[2] = std::uint8_t(c.r);
            p[3] = 255;
        }
    MovieVideoTrackSettings video;
    video.width = pictureWidth;
    video.height = pictureHeight;
    video.frameRate = framesPerSecond;
    video.averageBitRate = 20'000'000;
    video.preset = "ultrafast";
    MovieFileWriter writer(path, video, {});
    writer.startWriting();
    writer.startSession(0);
    for (int i = 0; i < frameCount; ++i) {
        MovieVideoFrame sample;
        sample.format = MoviePixelFormat::bgra;
        sample.width = pictureWidth;
        sample.height = pictureHeight;
        sample.planes[0] = picture->data();
        sample.bytesPerRow[0] = pictureWidth * 4;
        // Nanoseconds, multiplied before dividing so that rounding does not add up over the
        // frames: frame 1 is at 33333333 and frame 14 at 466666666.
        sample.presentationTime = std::int64_t(i) * 1'000'000'000 / framesPerSecond;
        sample.storage = picture;
        // Waits for room before each append, so a slow encoder does not lose frames; a wait that
        // runs out after 20 seconds or a refused frame ends the test with an error.
        if (!writer.waitForVideoSpace(std::chrono::seconds(20)) || !writer.appendVideo(sample))
            throw std::runtime_error("a bar frame was refused");
    }
    // The writer reports its end through a callback. Waiting on the promise keeps this function,
    // and the locals the callback refers to, alive until then, and the file is not read before it
    // is complete.
    std::promise<MovieFinishStatus> finished;
    writer.finishWriting([&](MovieFinishStatus status) { finished.set_value(status); });
    const MovieFinishStatus status = finished.get_future().get();
    if (!status.completed) throw std::runtime_error("bars movie: " + status.failureReason);
}

// RGB24 of a movie's frame `wanted`, converted with the matrix and range its stream is tagged
// with (BT.601 where it names none).
std::vector<std::uint8_t> decodeAsTagged(const std::filesystem::path& file, int wanted) {
    // Uses FFmpeg directly rather than the program's own reader, so the exported movie is judged
    // by its tags and not by the code under test. A file that cannot be opened, or one with too
    // few frames, gives an empty vector, which the caller's size check catches.
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return {};
    avformat_find_stream_info(format, nullptr);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* stream = format->streams[video];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    // Anything but a BT.709 tag falls to BT.601, the unspecified value included.
    const int matrix =
        stream->codecpar->color_space == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    // Only the JPEG range counts as full; an unspecified range is read as video range.
    const int fullRange = stream->codecpar->color_range == AVCOL_RANGE_JPEG;
    std::vector<std::uint8_t> rgb;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Shared by both calls of take, so the frames that come out at the flush go on with the same
    // numbering.
    int decoded = 0;
    const auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            // Counts from 0, so wanted = 5 takes the sixth frame in output order. The other frames
            // are still received, to drain the decoder.
            if (decoded++ != wanted) continue;
            rgb.assign(std::size_t(frame->width) * frame->height * 3, 0);
            // Source and target have the same size, so the point filter changes the pixel format
            // without blending neighbouring columns.
            SwsContext* toRGB = sws_getContext(
                frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
            // The target is full-range RGB (the 1); brightness is 0, and contrast and saturation
            // are 1.0 in 16.16 fixed point, 1 << 16, so the matrix and the range alone set the
            // levels.
            sws_setColorspaceDetails(toRGB, sws_getCoefficients(matrix), fullRange,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            std::uint8_t* planes[1] = {rgb.data()};
            const int strides[1] = {frame->width * 3};
            sws_scale(toRGB, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(toRGB);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) {
            avcodec_send_packet(decoder, packet);
            take();
        }
        // Done for packets of other streams too, as each read leaves a new reference in the
        // packet.
        av_packet_unref(packet);
    }
    // An empty packet tells the decoder that the input has ended. It may hold frames back for
    // reordering, and the wanted one can be among them.
    avcodec_send_packet(decoder, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return rgb;
}

// The middle of each bar: (x, y) in the picture.
int barCentre(std::size_t bar) {
    // Bar 0 gives 1280 / 16 = 80 and bar 7 gives 15 * 1280 / 16 = 1200. Each point is 80 columns
    // from its bar's edges, out of reach of the chroma blending there.
    return int((2 * bar + 1) * pictureWidth / (2 * bars.size()));
}

void ensureApplication() {
    testsupport::ensureOffscreenApplication<QGuiApplication>("ExportPipelineTests");
}

// A package around the recording, opened as the editor opens it, shown without a background.
TimelineProject packageProject(const std::filesystem::path& package) {
    // Writes a session file beside the recording and has the resolver build the project from it,
    // so the recording must already be in the package.
    RecordingTelemetrySidecar sidecar;
    sidecar.createdAt = "2026-12-19T10:00:00Z";
    sidecar.appVersion = "1.0";
    sidecar.sessionID = Uuid::random();
    sidecar.recordingFileName = "recording.mov";
    sidecar.recordingRelativePath = "recording.mov";
    sidecar.frameRate = framesPerSecond;
    sidecar.recordingDuration = double(frameCount) / framesPerSecond;
    sidecar.captureSize = {pictureWidth, pictureHeight};
    sidecar.captureSourceType = "display";
    // Worked out from the sidecar itself, so it comes after the fields above have been filled in.
    sidecar.tracks = recordingTimelineTracks(sidecar, RecordingTrackFacts{});
    sidecar.write(package / "session.vexelo.json");
    TimelineProject project = SidecarResolver::resolve(package, nullptr);
    // A background, a zoom or an annotation could move or cover the bars, and the test reads them
    // at fixed places.
    project.backgroundSettings.isEnabled = false;
    project.zoomSegments = {};
    project.annotations = {};
    return project;
}

// Each row writes its recording, exports it and decodes frame 5 of the movie, then reads frame 5
// of the recording through the preview's reader. Both are held against the colours the bars were
// made from, not just against each other, so a shift that both share fails too.
TEST(ExportColour, BarsKeepTheirColoursThroughExportAndPreviewForEveryTag) {
    ensureApplication();
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
    };
    const Row rows[] = {
        {"tagged BT.601", [](const auto& path) { writeTaggedBars(path, Tag::bt601); }},
        {"tagged BT.709", [](const auto& path) { writeTaggedBars(path, Tag::bt709); }},
        {"untagged, as FFmpeg writes it",
         [](const auto& path) { writeTaggedBars(path, Tag::untagged); }},
        {"a recording of our own", writeRecordedBars},
    };
    // Levels a lossy encode and two conversions may move a flat bar by.
    constexpr int tolerance = 6;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testmedia::TemporaryFolder folder;
        const std::filesystem::path package = folder / "bars.vexelo";
        std::filesystem::create_directories(package);
        row.write(package / "recording.mov");
        const TimelineProject project = packageProject(package);

        TimelineExportSettings settings;
        settings.container = TimelineExportContainer::mp4;
        settings.codec = TimelineExportCodec::h264;
        settings.fps = TimelineExportFPS::fps30;
        settings.quality = TimelineExportQuality::high;
        // The movie keeps the recording's 1280 x 720, so a bar's centre is at the same x in both
        // pictures.
        settings.resolutionPreset = TimelineExportResolutionPreset::source;
        TimelineExporter::ExportEnvironment quick;
        quick.encoderPreset = "ultrafast";
        const std::filesystem::path exported = folder / "bars.mp4";
        TimelineExporter::exportMovie(project, settings, exported, nullptr, {}, quick);
        const std::vector<std::uint8_t> rgb = decodeAsTagged(exported, 5);
        // Also guards the pointer arithmetic below, which would run past an empty or smaller
        // buffer.
        ASSERT_EQ(rgb.size(), std::size_t(pictureWidth) * pictureHeight * 3);

        AssetFrameProvider preview(package / "recording.mov", framesPerSecond,
                                   MovieTime::make(5, framesPerSecond), false,
                                   FrameRenderSize{pictureWidth, pictureHeight}, 1);
        const AssetFrame shown = preview.frame(MovieTime::make(5, framesPerSecond));
        ASSERT_TRUE(shown.buffer);

        for (std::size_t bar = 0; bar < bars.size(); ++bar) {
            const int x = barCentre(bar), y = pictureHeight / 2;
            // The decoded picture is packed RGB at 3 bytes a pixel, while the preview's rows hold
            // 4 bytes a pixel.
            const std::uint8_t* out = rgb.data() + (std::size_t(y) * pictureWidth + x) * 3;
            const std::uint8_t* in = shown.buffer->row(y) + std::size_t(x) * 4;
            const Colour& want = bars[bar];
            SCOPED_TRACE("bar " + std::to_string(bar) + " of " + std::to_string(want.r) + "," +
                         std::to_string(want.g) + "," + std::to_string(want.b));
            // A wrong matrix goes well past the tolerance: the green bar encoded with BT.709 and
            // decoded with BT.601 would show a red of about 20 instead of 0.
            EXPECT_NEAR(out[0], want.r, tolerance);
            EXPECT_NEAR(out[1], want.g, tolerance);
            EXPECT_NEAR(out[2], want.b, tolerance);
            // The preview's reader gives BGRA.
            EXPECT_NEAR(in[2], want.r, tolerance);
            EXPECT_NEAR(in[1], want.g, tolerance);
            EXPECT_NEAR(in[0], want.b, tolerance);
        }
    }
}

}  // namespace exportcolour
}  // namespace vexelo
