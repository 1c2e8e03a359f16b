#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Vexelo/Platform/Encoding/VideoFrameConverter.h"

namespace vexelo {
namespace {

struct Planes {
    std::vector<std::uint8_t> luma;
    std::vector<std::uint8_t> chroma;
};

// A picture that differs in every row and column, so a band converted twice, late or not at all
// shows.
std::vector<std::uint8_t> pattern(int width, int height, int frame) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(x * 7 + frame * 13);
            p[1] = std::uint8_t(y * 5 + x);
            p[2] = std::uint8_t((x ^ y) + frame);
            p[3] = 255;
        }
    return pixels;
}

Planes convert(VideoFrameConverter& converter, int width, int height, int frame) {
    const std::vector<std::uint8_t> source = pattern(width, height, frame);
    Planes planes;
    planes.luma.assign(std::size_t(width) * height, 0);
    planes.chroma.assign(std::size_t(width) * (height / 2), 0);
    converter.convert({width, height, width, height, 0, 0, width, height}, source.data(), width * 4,
                      planes.luma.data(), width, planes.chroma.data(), width);
    return planes;
}

TEST(VideoFrameConverterTests, BandsOnKeptThreadsConvertAsOneBandDoes) {
    const int width = 640;
    const int height = 360;
    VideoFrameConverter whole(1);
    VideoFrameConverter banded(4);
    // Frame after frame, as a writer converts them: the band threads are reused.
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Planes expected = convert(whole, width, height, frame);
        const Planes got = convert(banded, width, height, frame);
        EXPECT_EQ(got.luma, expected.luma);
        EXPECT_EQ(got.chroma, expected.chroma);
    }
    // A conversion of another size sets its bands up anew on the same threads.
    EXPECT_EQ(convert(banded, 320, 240, 9).luma, convert(whole, 320, 240, 9).luma);
}

}  // namespace
}  // namespace vexelo
