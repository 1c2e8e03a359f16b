#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>

#include "../Support/TestMedia.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {
namespace {

TEST(MediaFileProbeTests, AMovieWithSound) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "clip.mp4";
    ASSERT_TRUE(testmedia::makeMovie(movie, 1.0, true));
    const MediaFileInfo info = probeMediaFile(movie);
    ASSERT_TRUE(info.duration);
    EXPECT_NEAR(*info.duration, 1.0, 0.1);
    ASSERT_EQ(info.videoStreams.size(), 1u);
    EXPECT_EQ(info.videoStreams[0].width, 320);
    EXPECT_EQ(info.videoStreams[0].height, 240);
    EXPECT_EQ(info.audioStreamCount, 1u);
}

TEST(MediaFileProbeTests, SoundOnlyAndCoverPictures) {
    testmedia::TemporaryFolder folder;
    const auto wav = folder / "tone.wav";
    testmedia::writeWAV(wav, 8000, 1, std::vector<std::int16_t>(8000, 1000));
    const MediaFileInfo wavInfo = probeMediaFile(wav);
    ASSERT_TRUE(wavInfo.duration);
    EXPECT_DOUBLE_EQ(*wavInfo.duration, 1.0);
    EXPECT_TRUE(wavInfo.videoStreams.empty());
    EXPECT_EQ(wavInfo.audioStreamCount, 1u);

    // A cover picture is not a video track.
    const auto cover = folder / "cover.png";
    ASSERT_TRUE(testmedia::makePicture(cover, 32, 32));
    const auto song = folder / "song.m4a";
    ASSERT_TRUE(testmedia::runFFmpeg({"-i", wav.string(), "-i", cover.string(), "-map", "0", "-map",
                                      "1", "-c:a", "aac", "-c:v", "png", "-disposition:v",
                                      "attached_pic", song.string()}));
    const MediaFileInfo songInfo = probeMediaFile(song);
    EXPECT_TRUE(songInfo.videoStreams.empty());
    EXPECT_EQ(songInfo.audioStreamCount, 1u);
}

TEST(MediaFileProbeTests, NamesAreFileNamesNotAddresses) {
    testmedia::TemporaryFolder folder;
    const auto colon = folder / "take 1: final.wav";
    testmedia::writeWAV(colon, 8000, 1, std::vector<std::int16_t>(4000, 0));
    EXPECT_EQ(probeMediaFile(colon).audioStreamCount, 1u);
}

TEST(MediaFileProbeTests, FilesThatAreNotMediaFailWithTheirName) {
    testmedia::TemporaryFolder folder;
    testmedia::writeBytes(folder / "notes.mov", "these are just words, not a movie");
    for (const char* name : {"notes.mov", "missing.mp4"}) {
        try {
            probeMediaFile(folder / name);
            ADD_FAILURE() << name;
        } catch (const MediaFileError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}

// A movie whose header states 2^31-1 ticks for 4 s of samples, in the layout a finished movie
// has and in the fragments of one being recorded: its stated length lies, where its samples end
// does not.
TEST(MediaFileProbeTests, TheSamplesEndWhereTheyEndWhateverTheHeaderStates) {
    testmedia::TemporaryFolder folder;
    struct Row {
        const char* name;
        std::vector<std::string> layout;
    };
    const Row rows[] = {
        {"plain.mov", {}},
        {"fragments.mov", {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto movie = folder / row.name;
        std::vector<std::string> arguments = {
            "-f",   "lavfi", "-i",   "testsrc=size=64x48:rate=25:duration=4",
            "-f",   "lavfi", "-i",   "sine=frequency=440:sample_rate=48000:duration=4",
            "-c:v", "mpeg4", "-c:a", "aac"};
        arguments.insert(arguments.end(), row.layout.begin(), row.layout.end());
        arguments.push_back(movie.string());
        ASSERT_TRUE(testmedia::runFFmpeg(arguments));
        const MediaFileInfo honest = probeMediaFile(movie, MediaProbeReach::samplesEnd);
        ASSERT_TRUE(honest.samplesEnd);
        EXPECT_NEAR(*honest.samplesEnd, 4.0, 0.05);

        // One movie header, and a track header and a media header per track.
        ASSERT_EQ(testmedia::stateMovieDuration(movie, 0x7fffffff), 5);
        const MediaFileInfo lying = probeMediaFile(movie, MediaProbeReach::samplesEnd);
        ASSERT_TRUE(lying.duration);
        EXPECT_GT(*lying.duration, 10'000.0) << "the header no longer lies";
        ASSERT_TRUE(lying.samplesEnd);
        EXPECT_NEAR(*lying.samplesEnd, 4.0, 0.05);
        // Only asked for, at the cost of reading the last packets.
        EXPECT_FALSE(probeMediaFile(movie).samplesEnd);
    }
}

// Neither a FIFO nor a device is opened as media: the probe says so at once instead of waiting
// for a writer that never comes.
TEST(MediaFileProbeTests, OnlyARegularFileIsOpened) {
    testmedia::TemporaryFolder folder;
    const auto fifo = folder / "recording.mov";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& file : {fifo, std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(file.string());
        auto probe = std::async(std::launch::async, [file] {
            try {
                probeMediaFile(file);
            } catch (const MediaFileError& error) {
                return std::string(error.what());
            }
            return std::string("opened");
        });
        if (probe.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // A writer lets the stuck open end, so that the failure is reported and not a hang.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the open waited";
        }
        EXPECT_NE(probe.get().find("not a regular file"), std::string::npos);
    }
}

}  // namespace
}  // namespace vexelo
