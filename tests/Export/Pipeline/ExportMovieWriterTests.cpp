// The export's movie writer on the real encoders: container, key-frame distance, frame times and
// the colour conversion of composed frames, read back with FFmpeg.

#include <gtest/gtest.h>

#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <thread>
#include <vector>

#include "../../Support/TestMedia.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

namespace vexelo {
namespace {

// What the tests need to know of a finished movie. The defaults stand for a file that could not be
// opened, so expectations on it fail instead of reading stale values. keyFrames holds positions
// among the video packets, counted from 0.
struct WrittenVideo {
    std::string format;
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::vector<std::int64_t> keyFrames;
    int frames = 0;
    double duration = 0;
};

// Counts packets without decoding them: one video packet is taken as one frame, and the key flag
// set by the container tells where a player can start.
WrittenVideo readWrittenVideo(const std::filesystem::path& file) {
    WrittenVideo written;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return written;
    avformat_find_stream_info(format, nullptr);
    written.format = format->iformat->name;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    written.codec = format->streams[video]->codecpar->codec_id;
    // The stream's duration is in units of its own time base; the product is in seconds.
    written.duration =
        double(format->streams[video]->duration) * av_q2d(format->streams[video]->time_base);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) {
            // Stored before the count goes up, so a key frame in the first packet gives 0.
            if (packet->flags & AV_PKT_FLAG_KEY) written.keyFrames.push_back(written.frames);
            ++written.frames;
        }
        // av_read_frame hands over a new reference each time, so packets of other streams must be
        // released as well.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return written;
}

// The bytes of every video packet, in order.
std::vector<std::uint8_t> videoStreamBytes(const std::filesystem::path& file) {
    // Stays empty when the file cannot be opened; the caller checks for that before comparing.
    // Only packet data is gathered, so differences in the container's own headers play no part.
    std::vector<std::uint8_t> bytes;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return bytes;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video)
            bytes.insert(bytes.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return bytes;
}

// The picture depends on nothing but the index and the size, so two calls with the same arguments
// give the same bytes. The comparison of two movies further down relies on that.
PixelBuffer movingBarFrame(int i, int width, int height) {
    PixelBuffer frame(width, height);
    // A moving bar keeps the encoder from skipping everything.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = frame.row(y) + 4 * x;
            // The bar is 16 pixels wide and moves 4 pixels to the left each frame, wrapping at the
            // edge: in frame 1 of a 128-pixel picture it covers columns 124 to 127 and 0 to 11.
            const bool bar = (x + i * 4) % width < 16;
            p[0] = bar ? 255 : 40;
            // The cast wraps at 256, which keeps the gradient moving for any frame index.
            p[1] = std::uint8_t(y + i);
            p[2] = std::uint8_t(x);
            p[3] = 255;
        }
    return frame;
}

// Polls with no deadline of its own and returns only when the writer reports room, which the
// append after it counts on.
void waitUntilReady(const ExportMovieWriter& writer) {
    while (!writer.isReadyForMoreVideo()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// ASSERT_TRUE leaves only this function: a refused frame ends the loop and marks the test as
// failed, but the caller goes on with its next line.
void writeFrames(ExportMovieWriter& writer, int count, int width, int height) {
    for (int i = 0; i < count; ++i) {
        const PixelBuffer frame = movingBarFrame(i, width, height);
        waitUntilReady(writer);
        ASSERT_TRUE(writer.appendVideo(frame, i));
    }
}

TEST(ExportMovieWriter, KeyFramesComeAtLeastEveryTwoSecondsInBothContainers) {
    struct Case {
        const char* name;
        TimelineExportContainer container;
        TimelineExportCodec codec;
        const char* extension;
        AVCodecID expected;
    };
    const Case cases[] = {
        {"H.264 in MPEG-4", TimelineExportContainer::mp4, TimelineExportCodec::h264, ".mp4",
         AV_CODEC_ID_H264},
        {"HEVC in QuickTime", TimelineExportContainer::mov, TimelineExportCodec::hevc, ".mov",
         AV_CODEC_ID_HEVC},
    };
    testmedia::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportVideoSettings video;
        video.codec = c.codec;
        video.width = 128;
        video.height = 72;
        video.averageBitRate = 2'000'000;
        video.frameRate = 24;
        video.maxKeyFrameIntervalSeconds = 2;
        video.preset = "ultrafast";
        // Each case needs a file of its own, since the writer refuses to start on one that exists;
        // here the extension tells them apart.
        const std::filesystem::path file = folder / (std::string("keys") + c.extension);
        auto writer = makeExportMovieWriter(file, c.container, video);
        ASSERT_TRUE(writer->startWriting()) << writer->errorDescription().value_or("");
        writeFrames(*writer, 150, 128, 72);
        writer->markVideoFinished();
        writer->finishWriting();
        EXPECT_EQ(writer->status(), ExportWriterStatus::completed);

        const WrittenVideo written = readWrittenVideo(file);
        // FFmpeg's name for a format can be a comma-separated list, so the container's name is
        // searched for inside it.
        EXPECT_NE(written.format.find(c.container == TimelineExportContainer::mp4 ? "mp4" : "mov"),
                  std::string::npos);
        EXPECT_EQ(written.codec, c.expected);
        EXPECT_EQ(written.frames, 150);
        // 150 frames at 24 fps, the last one lasting its own frame.
        EXPECT_NEAR(written.duration, 150.0 / 24, 1e-3);
        // Stops the test here if there are no key frames, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(written.keyFrames.empty());
        EXPECT_EQ(written.keyFrames.front(), 0);
        // Two seconds at 24 fps are 48 frames, the largest distance allowed between neighbouring
        // key frames.
        for (std::size_t k = 1; k < written.keyFrames.size(); ++k)
            EXPECT_LE(written.keyFrames[k] - written.keyFrames[k - 1], 48);
        // The loop measures only between neighbours and would accept a movie with a single key
        // frame. 150 frames with a key frame at least every 48 need them near 0, 48, 96 and 144,
        // so fewer than three is clearly wrong.
        EXPECT_GE(written.keyFrames.size(), 3u);
    }
}

// A recording that cuts between two screens every few frames (a window switch held down) must
// not become a movie of key frames: the encoder's own minimum distance turns the cuts that come
// soon after a key frame into ordinary intra frames.
TEST(ExportMovieWriter, CutsSoonAfterAKeyFrameDoNotMakeAnotherKeyFrame) {
    testmedia::TemporaryFolder folder;
    ExportVideoSettings video;
    video.codec = TimelineExportCodec::h264;
    video.width = 128;
    video.height = 72;
    video.averageBitRate = 2'000'000;
    video.frameRate = 30;
    video.maxKeyFrameIntervalSeconds = 2;
    // The export's own preset: the fastest ones look for no cuts.
    video.preset = "veryfast";
    const std::filesystem::path file = folder / "cuts.mp4";
    auto writer = makeExportMovieWriter(file, TimelineExportContainer::mp4, video);
    ASSERT_TRUE(writer->startWriting()) << writer->errorDescription().value_or("");
    constexpr int frames = 120;
    // 120 frames in groups of 3 make 40 screens, with a cut at frames 3, 6, 9 and so on.
    constexpr int framesPerScreen = 3;
    for (int i = 0; i < frames; ++i) {
        PixelBuffer frame = movingBarFrame(i, 128, 72);
        // Frames 0 to 2 keep the plain picture, 3 to 5 get the changed one, 6 to 8 the plain one
        // again.
        if ((i / framesPerScreen) % 2 != 0)
            for (int y = 0; y < 72; ++y)
                for (int x = 0; x < 128; ++x) {
                    std::uint8_t* p = frame.row(y) + 4 * x;
                    // Nearly every pixel has to change at once for the encoder to see a cut: the
                    // first and third bytes are inverted, so 40 becomes 215, and the second gets a
                    // different pattern.
                    p[0] = std::uint8_t(255 - p[0]);
                    p[1] = std::uint8_t((x * 7 + y * 13) & 0xff);
                    p[2] = std::uint8_t(255 - p[2]);
                }
        waitUntilReady(*writer);
        ASSERT_TRUE(writer->appendVideo(frame, i));
    }
    writer->markVideoFinished();
    writer->finishWriting();
    ASSERT_EQ(writer->status(), ExportWriterStatus::completed);

    const WrittenVideo written = readWrittenVideo(file);
    ASSERT_EQ(written.frames, frames);
    ASSERT_FALSE(written.keyFrames.empty());
    // Starts above any possible gap, as two of the 120 frames are at most 119 apart.
    std::int64_t closest = frames;
    for (std::size_t k = 1; k < written.keyFrames.size(); ++k)
        closest = std::min(closest, written.keyFrames[k] - written.keyFrames[k - 1]);
    // Every cut a key frame would put them framesPerScreen apart.
    EXPECT_GT(closest, framesPerScreen) << written.keyFrames.size() << " key frames";
    // The upper limit still holds with cuts in the picture: two seconds at 30 fps are 60 frames.
    for (std::size_t k = 1; k < written.keyFrames.size(); ++k)
        EXPECT_LE(written.keyFrames[k] - written.keyFrames[k - 1], 60);
}

// Writes the same frames twice, once through appendVideo and once through prepareVideo and
// appendPreparedVideo, and expects identical video packets. A difference means that the two ways
// of converting colours have drifted apart.
TEST(ExportMovieWriter, FramesConvertedOnTheCallersThreadsMakeTheSameMovieAsTheWritersOwn) {
    struct Case {
        const char* name;
        TimelineExportContainer container;
        TimelineExportCodec codec;
    };
    // Two-plane chroma for H.264, three planes for HEVC.
    const Case cases[] = {
        {"H.264", TimelineExportContainer::mp4, TimelineExportCodec::h264},
        {"HEVC", TimelineExportContainer::mov, TimelineExportCodec::hevc},
    };
    constexpr int width = 160;
    constexpr int height = 90;
    constexpr int count = 40;
    testmedia::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportVideoSettings video;
        video.codec = c.codec;
        video.width = width;
        video.height = height;
        video.averageBitRate = 2'000'000;
        video.preset = "ultrafast";
        // The movies are compared byte for byte: one encoder thread makes the encoder's own
        // choices the same in both, so only the conversions can differ.
        video.encoderThreads = 1;
        // EXPECT_TRUE is used because this lambda returns the writer, and the ASSERT macros work
        // only in functions returning void. The case's name goes into the file name so that no two
        // writers share a file.
        const auto start = [&](const char* name) {
            auto writer =
                makeExportMovieWriter(folder / (std::string(c.name) + name), c.container, video);
            EXPECT_TRUE(writer->startWriting()) << writer->errorDescription().value_or("");
            return writer;
        };

        auto own = start("-own");
        writeFrames(*own, count, width, height);
        own->finishWriting();

        // Converted on three threads at once, each with frames of its own, then queued in order.
        auto callers = start("-callers");
        // Sized before the threads start: each one fills different elements of a vector that never
        // reallocates, so no lock is needed.
        std::vector<ExportPreparedFrame> prepared(count);
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                // Thread 0 takes frames 0, 3, 6 up to 39, thread 1 takes 1, 4, 7 and thread 2
                // takes 2, 5, 8, so each index is converted exactly once.
                for (int i = t; i < count; i += 3)
                    prepared[std::size_t(i)] =
                        callers->prepareVideo(movingBarFrame(i, width, height));
            });
        // The elements may be read only after the joins; before that a thread could still be
        // writing them.
        for (std::thread& thread : threads) thread.join();
        for (int i = 0; i < count; ++i) {
            // Moved out one by one, so the vector gives up each converted frame as it is queued.
            ExportPreparedFrame frame = std::move(prepared[std::size_t(i)]);
            ASSERT_FALSE(frame.isEmpty());
            waitUntilReady(*callers);
            ASSERT_TRUE(callers->appendPreparedVideo(std::move(frame), i));
        }
        // A frame of another size is left to the writer's own conversion.
        EXPECT_TRUE(callers->prepareVideo(PixelBuffer(width / 2, height)).isEmpty());
        callers->finishWriting();
        ASSERT_EQ(callers->status(), ExportWriterStatus::completed);

        const std::vector<std::uint8_t> expected =
            videoStreamBytes(folder / (std::string(c.name) + "-own"));
        ASSERT_FALSE(expected.empty());
        // Checked apart from the bytes, so that a movie missing frames can be told from one whose
        // pictures differ.
        EXPECT_EQ(readWrittenVideo(folder / (std::string(c.name) + "-callers")).frames, count);
        EXPECT_TRUE(videoStreamBytes(folder / (std::string(c.name) + "-callers")) == expected);
    }
}

TEST(ExportMovieWriter, AWaitForRoomEndsWhenTheEncoderTakesAFrameNotAtItsTimeout) {
    testmedia::TemporaryFolder folder;
    ExportVideoSettings video;
    video.width = 640;
    video.height = 360;
    video.averageBitRate = 2'000'000;
    // A small queue fills after a few frames, which brings the writer to the busy state this test
    // needs.
    video.queuedFrames = 2;
    auto writer = makeExportMovieWriter(folder / "room.mp4", TimelineExportContainer::mp4, video);
    ASSERT_TRUE(writer->startWriting());
    std::int64_t index = 0;
    // Appends until the writer says it is full. The encoder takes frames out meanwhile, so the
    // number that fits is not fixed and the index counts it.
    for (; writer->isReadyForMoreVideo(); ++index)
        ASSERT_TRUE(writer->appendVideo(movingBarFrame(int(index), 640, 360), index));
    // Far longer than encoding the queued frames takes, even on a busy machine.
    constexpr auto timeout = std::chrono::seconds(30);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(writer->waitForVideoReadiness(
        std::chrono::duration_cast<std::chrono::milliseconds>(timeout)));
    // A wait that slept through to its timeout would take 30 s; ending within 15 s shows that it
    // was woken by the room itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, timeout / 2);
    // Nothing but this thread appends, so the room found by the wait cannot have been used up
    // since.
    EXPECT_TRUE(writer->isReadyForMoreVideo());
    writer->finishWriting();
    EXPECT_EQ(writer->status(), ExportWriterStatus::completed);
}

TEST(ExportMovieWriter, AudioWaitsWithinTwoSecondsOfTheVideoUntilTheVideoIsComplete) {
    testmedia::TemporaryFolder folder;
    ExportVideoSettings video;
    video.width = 128;
    video.height = 72;
    video.averageBitRate = 1'000'000;
    video.frameRate = 30;
    video.preset = "ultrafast";
    auto writer = makeExportMovieWriter(folder / "paced.mp4", TimelineExportContainer::mp4, video);
    ASSERT_TRUE(writer->addAudioInput({48000, 2, 128000}));
    ASSERT_TRUE(writer->startWriting());
    // 30 frames at 30 fps put exactly one second of video in the movie, the point from which the
    // audio's lead is measured.
    writeFrames(*writer, 30, 128, 72);

    // A tenth of a second a block, as long as the writer takes them (twenty seconds at most):
    // the audio mixed ahead must not pile up in the muxer while the frames are still coming.
    const std::vector<std::int16_t> block(4800 * 2, 0);
    // Counts sample frames, not single samples, and is also the position at which the next block
    // starts.
    std::int64_t appended = 0;
    while (writer->isReadyForMoreAudio() && appended < 20 * 48000) {
        ASSERT_TRUE(writer->appendAudio(block.data(), 4800, 2, appended));
        appended += 4800;
    }
    // More than one second of audio must fit, so the sound may run ahead of the last frame.
    EXPECT_GT(appended, 48000);
    // One second of video plus the two seconds of lead are 3 * 48000 = 144000 sample frames.
    // Readiness is asked before a block goes in, so the last one may cross the limit by up to
    // 4800, giving 148800.
    EXPECT_LE(appended, 3 * 48000 + 4800);

    writer->markVideoFinished();
    // The same position was refused a moment ago: the limit is tied to the video still coming and
    // falls away once that is marked finished.
    EXPECT_TRUE(writer->isReadyForMoreAudio());
    writer->markAudioFinished();
    writer->finishWriting();
    EXPECT_EQ(writer->status(), ExportWriterStatus::completed);
}

TEST(ExportMovieWriter, NeverWritesOverAnExistingFileOrIntoAFolderItCannotWrite) {
    testmedia::TemporaryFolder folder;
    ExportVideoSettings video;
    video.width = 64;
    video.height = 64;
    video.averageBitRate = 2'000'000;
    testmedia::writeBytes(folder / "taken.mp4", "someone's movie");
    auto writer = makeExportMovieWriter(folder / "taken.mp4", TimelineExportContainer::mp4, video);
    // An existing file is reported by a failed start and an error text, not by an exception, and
    // its contents must stay as they were.
    EXPECT_FALSE(writer->startWriting());
    EXPECT_EQ(writer->status(), ExportWriterStatus::failed);
    EXPECT_NE(writer->errorDescription().value_or("").find("already exists"), std::string::npos);
    EXPECT_EQ(testmedia::readBytes(folder / "taken.mp4"), "someone's movie");
    // A folder that does not exist is noticed earlier, while the writer is being made, so here the
    // caller has to expect an exception.
    EXPECT_THROW(
        makeExportMovieWriter(folder / "missing" / "a.mp4", TimelineExportContainer::mp4, video),
        MovieWriterError);
}

}  // namespace
}  // namespace vexelo
