#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Vexelo/UI/Hover/KelvarBoxBlur.h"

namespace vexelo {
namespace {

struct Plane {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Rows are padded beyond their pixels, as an image's are.
    std::ptrdiff_t stride = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t& at(int x, int y, int c) {
        return bytes[std::size_t(y * stride + x * channels + c)];
    }
};

Plane makePlane(int width, int height, int channels) {
    Plane p{width, height, channels, width * channels + 8, {}};
    // The padding holds a mark a pass must leave alone.
    p.bytes.assign(std::size_t(p.stride * height), 0xAB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) p.at(x, y, c) = 0;
    return p;
}

// The mean of each window, summed pixel by pixel: what a box pass is.
Plane referencePass(Plane p, int half, bool alongColumns) {
    Plane out = p;
    const int window = 2 * half + 1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < p.channels; ++c) {
                int sum = 0;
                for (int d = -half; d <= half; ++d) {
                    const int xx = alongColumns ? x : x + d;
                    const int yy = alongColumns ? y + d : y;
                    if (xx >= 0 && xx < p.width && yy >= 0 && yy < p.height) sum += p.at(xx, yy, c);
                }
                out.at(x, y, c) = std::uint8_t(sum / window);
            }
    return out;
}

// A panel as the shadows see it: one colour inside a clear margin, with a rounded-off corner
// and a stripe so that rows and columns differ near the edges.
Plane panel(int width, int height, int channels) {
    Plane p = makePlane(width, height, channels);
    for (int y = 6; y < height - 6; ++y)
        for (int x = 5; x < width - 7; ++x) {
            const bool corner = (x - 5) + (y - 6) < 4;
            for (int c = 0; c < channels; ++c)
                p.at(x, y, c) = corner ? 0 : std::uint8_t(c == channels - 1 ? 200 : 40 + 30 * c);
        }
    for (int x = 0; x < width; ++x) p.at(x, height / 2, 0) = 255;
    return p;
}

Plane noise(int width, int height, int channels) {
    Plane p = makePlane(width, height, channels);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) p.at(x, y, c) = std::uint8_t(random() % 256);
    return p;
}

TEST(KelvarBoxBlur, EachPassIsTheMeanOfItsWindowWithClearOutside) {
    struct Case {
        std::string name;
        Plane plane;
        int half;
    };
    const Case cases[] = {
        {"panel, alpha", panel(60, 48, 1), 3},
        {"panel, four channels", panel(60, 48, 4), 9},
        {"noise", noise(23, 17, 4), 2},
        {"one pixel", noise(1, 1, 4), 2},
        {"one row", noise(31, 1, 1), 4},
        {"one column", noise(1, 29, 4), 4},
        {"window wider than the plane", panel(20, 16, 4), 25},
        {"clear", makePlane(40, 30, 4), 5},
    };
    for (const Case& c : cases)
        for (const bool alongColumns : {false, true}) {
            SCOPED_TRACE(c.name + (alongColumns ? ", along columns" : ", along rows"));
            Plane blurred = c.plane;
            kelvarBoxBlurPass(blurred.bytes.data(), blurred.stride, blurred.width, blurred.height,
                              blurred.channels, c.half, alongColumns);
            EXPECT_EQ(blurred.bytes, referencePass(c.plane, c.half, alongColumns).bytes);
        }
}

}  // namespace
}  // namespace vexelo
