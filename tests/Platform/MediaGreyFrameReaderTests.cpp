#include <gtest/gtest.h>

#include "../Support/TestMedia.h"
#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaGreyFrameReader.h"

namespace vexelo {
namespace grey_frame_reader_tests {

// Mean grey of a block of the picture.
double meanGrey(const MediaGreyFrame& frame, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
    return sum / ((x1 - x0) * (y1 - y0));
}

// Two seconds at 10 frames a second: white on the left half, black on the right; with `rotate`,
// a copy tagged with that turn for showing.
bool makeHalves(const std::filesystem::path& file, const char* rotate) {
    const std::filesystem::path plain =
        rotate ? std::filesystem::path(file.string() + ".plain.mp4") : file;
    if (!testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=white:size=160x90:rate=10:duration=2",
                               "-vf", "drawbox=x=80:y=0:w=80:h=90:color=black:t=fill", "-c:v",
                               "libx264", "-pix_fmt", "yuv420p", plain.string()}))
        return false;
    if (!rotate) return true;
    return testmedia::runFFmpeg({"-i", plain.string(), "-c", "copy", "-metadata:s:v:0",
                                 std::string("rotate=") + rotate, file.string()});
}

TEST(MediaGreyFrameReader, FramesAreTakenWhereShownAndNowhereElse) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "halves.mp4";
    ASSERT_TRUE(makeHalves(movie, nullptr));
    const auto frames = readGreyFramesAt(movie, {1.5, -1, 0, 2.02, 2.5, 0.7}, 48, 27, 0.05);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_TRUE(frames[0] && frames[2] && frames[3] && frames[5]);
    EXPECT_FALSE(frames[1]) << "before the first frame";
    EXPECT_FALSE(frames[4]) << "past the last frame's end";
    const MediaGreyFrame& f = *frames[0];
    EXPECT_EQ(f.width, 48);
    EXPECT_EQ(f.height, 27);
    EXPECT_GT(meanGrey(f, 0, 0, 20, 27), 230);
    EXPECT_LT(meanGrey(f, 28, 0, 48, 27), 25);
}

TEST(MediaGreyFrameReader, TheStreamsTurnIsApplied) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "turned.mp4";
    ASSERT_TRUE(makeHalves(movie, "90"));
    const auto frames = readGreyFramesAt(movie, {0.5}, 48, 27, 0.05);
    ASSERT_TRUE(frames.at(0));
    // The tag gives a display matrix of a quarter turn counterclockwise (the ffmpeg command line
    // shows it so too): the white left half ends at the bottom.
    EXPECT_LT(meanGrey(*frames[0], 0, 0, 48, 11), 25);
    EXPECT_GT(meanGrey(*frames[0], 0, 16, 48, 27), 230);
}

TEST(MediaGreyFrameReader, TextThatIsNoMovieIsRefused) {
    testmedia::TemporaryFolder folder;
    const auto text = folder / "notes.mp4";
    testmedia::writeBytes(text, "just some text");
    EXPECT_THROW(readGreyFramesAt(text, {0}, 48, 27, 0.05), MediaFileError);
}

// The analyses read frames past the largest picture no more than the export does.
TEST(MediaGreyFrameReader, FramesPastTheLargestPictureAreNeverDecoded) {
    testmedia::TemporaryFolder folder;
    const auto movie = folder / "wide.nut";
    ASSERT_TRUE(testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=gray:s=16400x16:r=10:d=0.3",
                                      "-c:v", "rawvideo", "-pix_fmt", "yuv420p", movie.string()}));
    try {
        readGreyFramesAt(movie, {0.0, 0.1}, 48, 27, 0.05);
        ADD_FAILURE() << "read";
    } catch (const MediaFileError& error) {
        EXPECT_EQ(error.what(), frameDecodeRefusal("wide.nut", 16400, 16));
    }
}

}  // namespace grey_frame_reader_tests
}  // namespace vexelo
