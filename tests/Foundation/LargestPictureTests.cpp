/*
 * Checks which frame sizes are refused for decoding, by side length and by pixel count, and the
 * text of the refusal.
 */
#include <gtest/gtest.h>

#include "Vexelo/Foundation/LargestPicture.h"

namespace vexelo {
namespace {

TEST(LargestPicture, FramesPastEitherBoundAreNotDecoded) {
    struct Row {
        const char* name;
        std::int64_t width, height;
        bool decoded;
    };
    // Both limits are inclusive: 8192 × 8192 and 16384 × 4096 each give exactly 67108864. 16385 ×
    // 2 fails on its side alone. 2^40 × 2^40 wraps to 0 in 64 bits, so the product cannot be
    // trusted before the sides are checked.
    const Row rows[] = {
        {"8K", 7680, 4320, true},
        {"the whole count in a square", 8192, 8192, true},
        {"the whole count on the longest side", 16384, 4096, true},
        {"one line past the count", 8192, 8193, false},
        {"one column past the side", 16385, 2, false},
        {"16K wide", 15360, 8640, false},
        {"a side that a product overflows", std::int64_t{1} << 40, std::int64_t{1} << 40, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(!frameDecodeRefusal("m.mov", row.width, row.height), row.decoded) << row.name;
    EXPECT_EQ(frameDecodeRefusal("recording.mov", 15360, 8640),
              "The movie “recording.mov” is 15360 × 8640 pixels, more than Vexelo decodes (at "
              "most 16384 pixels on each side and 67108864 in all). Record or import a movie of at "
              "most that size.");
}

}  // namespace
}  // namespace vexelo
