/*
 * Checks pixel memory across its whole life: made clear, shared by copies, duplicated by clone(),
 * released and possibly handed out again. The main tests run two rounds for each size and fill the
 * memory with 0xff before letting it go, so a second round can catch a buffer that is reused
 * without being cleared. Both ways of making a buffer must give the same layout and refuse the
 * same sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {
namespace {

TEST(PixelBufferTests, RowsAreAlignedAndCopiesShareUntilCloned) {
    // A small buffer and a frame-sized one, which is allocated another way.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{17, 3}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (int round = 0; round < 2; ++round) {
            PixelBuffer buffer(w, h);
            EXPECT_EQ(buffer.bytesPerRow() % 64, 0u);
            // 17 pixels need 68 bytes, so their rows must be padded to reach a multiple of 64.
            // 1920 pixels need 7680, which already is one.
            EXPECT_GE(buffer.bytesPerRow(), std::size_t(w) * 4);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.row(2)) % 64, 0u);
            // Transparent black, also where a released buffer of the last round lay.
            bool allZero = true;
            // The loop runs to bytesPerRow(), so the padding has to be zero as well.
            for (int y = 0; y < h; ++y)
                for (std::size_t x = 0; x < buffer.bytesPerRow(); ++x)
                    allZero &= buffer.row(y)[x] == 0;
            EXPECT_TRUE(allZero);

            PixelBuffer shared = buffer;
            // Set before the clone is taken, so the comparison below has a byte other than zero to
            // find.
            buffer.row(0)[3] = 7;
            PixelBuffer independent = buffer.clone();
            // The whole copy, padding included, even in memory released dirty last round.
            EXPECT_EQ(std::memcmp(independent.data(), buffer.data(),
                                  buffer.bytesPerRow() * std::size_t(h)),
                      0);
            buffer.row(1)[5] = 200;
            // The last byte of the last pixel, at the far end of the picture, where a copy that
            // stops short would show.
            buffer.row(h - 1)[w * 4 - 1] = 90;
            EXPECT_TRUE(shared.sharesPixelsWith(buffer));
            EXPECT_EQ(shared.row(1)[5], 200);
            EXPECT_EQ(independent.row(1)[5], 0);
            EXPECT_EQ(buffer.clone().row(h - 1)[w * 4 - 1], 90);
            // Clearing works on the shared memory in place, so the copy turns to zero too.
            buffer.clear();
            EXPECT_EQ(shared.row(1)[5], 0);
            // Released dirty: the next round's buffers may reuse this memory.
            for (PixelBuffer* dirty : {&buffer, &independent})
                std::memset(dirty->data(), 0xff, dirty->bytesPerRow() * std::size_t(h));
        }
    }
}

TEST(PixelBufferTests, ABufferPagedOnWriteIsLaidOutAndClearedAsAnyOther) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{17, 3}, {3840, 2160}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (int round = 0; round < 2; ++round) {
            PixelBuffer buffer = PixelBuffer::pagedOnWrite(w, h);
            ASSERT_FALSE(buffer.isEmpty());
            EXPECT_EQ(buffer.width(), w);
            EXPECT_EQ(buffer.height(), h);
            // Equal strides let code walk either kind of buffer in the same way.
            EXPECT_EQ(buffer.bytesPerRow(), PixelBuffer(w, h).bytesPerRow());
            bool allZero = true;
            for (int y = 0; y < h; ++y)
                for (std::size_t x = 0; x < buffer.bytesPerRow(); ++x)
                    allZero &= buffer.row(y)[x] == 0;
            EXPECT_TRUE(allZero);
            buffer.row(h - 1)[w * 4 - 1] = 90;
            EXPECT_EQ(buffer.clone().row(h - 1)[w * 4 - 1], 90);
            // Released dirty: buffers made afterwards may reuse this memory and start clear.
            std::memset(buffer.data(), 0xff, buffer.bytesPerRow() * std::size_t(h));
            // This buffer is the only holder of its pixels, as the clone above was a temporary
            // with its own. Assigning an empty one therefore releases them before the next buffer
            // is made.
            buffer = PixelBuffer();
            const PixelBuffer next(w, h);
            bool nextZero = true;
            for (int y = 0; y < h; ++y)
                nextZero &= next.row(y)[0] == 0 && next.row(y)[w * 4 - 1] == 0;
            EXPECT_TRUE(nextZero);
        }
    }
    // Zero, negative and far too large: 2^20 × 2^20 pixels at four bytes each come to 2^42 bytes.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, -1}, {1 << 20, 1 << 20}})
        EXPECT_THROW(PixelBuffer::pagedOnWrite(w, h), std::invalid_argument) << w << "x" << h;
}

TEST(PixelBufferTests, RefusesSizesItCannotHold) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, -1}, {1 << 20, 1 << 20}})
        EXPECT_THROW(PixelBuffer(w, h), std::invalid_argument) << w << "x" << h;
    // An empty buffer comes from the default constructor, not from asking for a size of zero.
    EXPECT_TRUE(PixelBuffer().isEmpty());
}

}  // namespace
}  // namespace vexelo
