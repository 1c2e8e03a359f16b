#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexelo
