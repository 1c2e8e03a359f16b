#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

namespace vexelo {
namespace planar_picture_conversion_tests {

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

Frame planarFrame(int width, int height) {
    Frame frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    // Rows padded past the picture, as a decoder's are.
    if (av_frame_get_buffer(frame.get(), 64) < 0) throw std::bad_alloc();
    return frame;
}

// The picture through libswscale as the movie readers configure it.
PixelBuffer scaledBySws(const AVFrame* frame, int colorspace, bool fullRange) {
    SwsContext* c = sws_alloc_context();
    av_opt_set_int(c, "srcw", frame->width, 0);
    av_opt_set_int(c, "srch", frame->height, 0);
    av_opt_set_int(c, "src_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(c, "dstw", frame->width, 0);
    av_opt_set_int(c, "dsth", frame->height, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(c, "threads", 1, 0);
    EXPECT_GE(sws_init_context(c, nullptr, nullptr), 0);
    sws_setColorspaceDetails(c, sws_getCoefficients(colorspace), fullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    PixelBuffer out(frame->width, frame->height);
    std::uint8_t* planes[4] = {out.data()};
    int strides[4] = {static_cast<int>(out.bytesPerRow())};
    sws_scale(c, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(c);
    return out;
}

// The frame's three planes as the converter takes them.
PlanarPicture pictureOf(const AVFrame* frame) {
    PlanarPicture picture;
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = frame->data[i];
        picture.strides[i] = frame->linesize[i];
    }
    picture.width = frame->width;
    picture.height = frame->height;
    return picture;
}

PixelBuffer convertedHere(const AVFrame* frame, int colorspace, bool fullRange) {
    const PlanarPicture picture = pictureOf(frame);
    PixelBuffer out(frame->width, frame->height);
    convertPlanarToBGRA(
        picture,
        planarToBGRAFactors(sws_getCoefficients(colorspace),
                            fullRange ? PictureLevelRange::full : PictureLevelRange::limited),
        out);
    return out;
}

// Bytes of the two pictures' rows that differ.
long differingBytes(const PixelBuffer& a, const PixelBuffer& b) {
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x) count += a.row(y)[x] != b.row(y)[x];
    return count;
}

struct Matrix {
    int colorspace;
    bool fullRange;
};
const Matrix matrices[] = {
    {SWS_CS_ITU709, false},    {SWS_CS_ITU709, true},    {SWS_CS_ITU601, false},
    {SWS_CS_ITU601, true},     {SWS_CS_BT2020, false},   {SWS_CS_BT2020, true},
    {SWS_CS_SMPTE240M, false}, {SWS_CS_SMPTE240M, true},
};

TEST(PlanarPictureConversion, EveryColourMatchesTheScalerInEachMatrixAndRange) {
    // Each 2 × 2 block holds four luma values under one chroma pair: 256 × 256 chroma pairs,
    // each with 64 blocks, reach every luma value with every pair.
    const int width = 512;
    const int height = 32768;
    Frame frame = planarFrame(width, height);
    for (int cy = 0; cy < height / 2; ++cy) {
        for (int cx = 0; cx < width / 2; ++cx) {
            frame->data[1][cy * frame->linesize[1] + cx] = static_cast<std::uint8_t>(cx);
            frame->data[2][cy * frame->linesize[2] + cx] = static_cast<std::uint8_t>(cy % 256);
            for (int k = 0; k < 4; ++k)
                frame->data[0][(2 * cy + k / 2) * frame->linesize[0] + 2 * cx + k % 2] =
                    static_cast<std::uint8_t>(cy / 256 * 4 + k);
        }
    }
    for (const Matrix& m : matrices) {
        SCOPED_TRACE("colour space " + std::to_string(m.colorspace) + " full range " +
                     std::to_string(m.fullRange));
        EXPECT_EQ(differingBytes(convertedHere(frame.get(), m.colorspace, m.fullRange),
                                 scaledBySws(frame.get(), m.colorspace, m.fullRange)),
                  0);
    }
}

TEST(PlanarPictureConversion, RowsOfAnySupportedWidthMatchTheScaler) {
    std::mt19937 random(7);
    // Whole vector blocks, blocks with a rest, and a picture narrower than one block.
    for (const auto& [width, height] : {std::pair{3840, 64}, {1376, 94}, {48, 30}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_TRUE(planarConversionFits(width, height));
        Frame frame = planarFrame(width, height);
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < (p ? height / 2 : height); ++y)
                for (int x = 0; x < (p ? width / 2 : width); ++x)
                    frame->data[p][y * frame->linesize[p] + x] =
                        static_cast<std::uint8_t>(random());
        for (const Matrix& m : {matrices[0], matrices[3]})
            EXPECT_EQ(differingBytes(convertedHere(frame.get(), m.colorspace, m.fullRange),
                                     scaledBySws(frame.get(), m.colorspace, m.fullRange)),
                      0);
    }
}

// Parts of a row convert to the whole picture's bytes there, widened to whole chroma pairs and
// no further: the bytes around them are left alone.
TEST(PlanarPictureConversion, PartsOfARowGiveTheWholePicturesBytes) {
    if (!planarConversionAvailable()) GTEST_SKIP() << "no vector instructions for the converter";
    constexpr int width = 1376;
    constexpr int height = 6;
    std::mt19937 random(11);
    Frame frame = planarFrame(width, height);
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? height / 2 : height); ++y)
            for (int x = 0; x < (p ? width / 2 : width); ++x)
                frame->data[p][y * frame->linesize[p] + x] = static_cast<std::uint8_t>(random());
    const PixelBuffer whole = convertedHere(frame.get(), SWS_CS_ITU709, false);
    const PlanarPicture picture = pictureOf(frame.get());
    const PlanarToBGRAFactors factors =
        planarToBGRAFactors(sws_getCoefficients(SWS_CS_ITU709), PictureLevelRange::limited);
    struct Part {
        int y, first, end;
        // The pixels written: the part widened to whole pairs within the picture.
        int writtenFirst, writtenEnd;
    };
    const Part parts[] = {
        {0, 0, width, 0, width},            // the whole row
        {1, 37, 1000, 36, 1000},            // odd start: its pair's first pixel too
        {2, 64, 129, 64, 130},              // odd end: its pair's second pixel too
        {3, 1300, width + 9, 1300, width},  // past the end: stops at the picture
        {5, -4, 3, 0, 4},                   // before the start: starts at the picture
    };
    for (const Part& part : parts) {
        SCOPED_TRACE("row " + std::to_string(part.y) + " [" + std::to_string(part.first) + ", " +
                     std::to_string(part.end) + ")");
        std::vector<std::uint8_t> row(std::size_t(width) * 4, 0xA5);
        convertPlanarRowToBGRA(picture, factors, part.y, part.first, part.end, row.data());
        for (int x = 0; x < width; ++x) {
            const bool written = x >= part.writtenFirst && x < part.writtenEnd;
            for (int c = 0; c < 4; ++c) {
                const int expected = written ? whole.row(part.y)[x * 4 + c] : 0xA5;
                ASSERT_EQ(row[std::size_t(x) * 4 + c], expected) << "pixel " << x;
            }
        }
    }
}

TEST(PlanarPictureConversion, SizesTheScalerRoundsOtherwiseAreLeftToIt) {
    EXPECT_TRUE(planarConversionFits(1920, 1080));
    EXPECT_FALSE(planarConversionFits(1366, 768));
    EXPECT_FALSE(planarConversionFits(640, 481));
}

}  // namespace planar_picture_conversion_tests
}  // namespace vexelo
