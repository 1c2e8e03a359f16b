/*
 * Covers the pixel buffers an export draws into, and the errors raised when they cannot be had.
 * Blank frames throw on a bad size, while output buffers come back empty. Output buffers are taken
 * from a pool when it fits and has one free, and are allocated afresh otherwise. Pool tests follow
 * ownership through shared pixels, and the last test asks the operating system how much memory a
 * pooled frame really occupies.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "Vexelo/Export/Setup/ExportFrameBuffers.h"
#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {
namespace {

using TimelineExporter::makeBlankFrame;
using TimelineExporter::makeOutputPixelBuffer;

// Looks only at the four bytes of each visible pixel; row padding beyond width * 4 is left out,
// since its content is not part of the picture.
bool everyByteIsZero(const PixelBuffer& buffer) {
    for (int y = 0; y < buffer.height(); ++y) {
        const std::uint8_t* row = buffer.row(y);
        if (!std::all_of(row, row + buffer.width() * 4, [](std::uint8_t b) { return b == 0; }))
            return false;
    }
    return true;
}

TEST(ExportFrameBuffers, EveryExportErrorCaseHasItsKindAndFixedMessage) {
    using K = TimelineExportError::Kind;
    struct Row {
        TimelineExportError error;
        K kind;
        const char* message;
    };
    // The writer and reader failures append the caller's detail to a fixed prefix; the other six
    // cases take no argument, so their whole text is fixed.
    const Row rows[] = {
        {TimelineExportError::writerFailed("disk full"), K::writerFailed,
         "Export writer failed: disk full"},
        {TimelineExportError::readerFailed("bad packet"), K::readerFailed,
         "Export reader failed: bad packet"},
        {TimelineExportError::videoTrackMissing(), K::videoTrackMissing,
         "Could not find a video track in source recording."},
        {TimelineExportError::failedToCreateWriter(), K::failedToCreateWriter,
         "Failed to create export writer."},
        {TimelineExportError::failedToCreateReader(), K::failedToCreateReader,
         "Failed to create export reader."},
        {TimelineExportError::failedToCreatePixelBufferPool(), K::failedToCreatePixelBufferPool,
         "Failed to create pixel buffer pool."},
        {TimelineExportError::failedToAllocatePixelBuffer(), K::failedToAllocatePixelBuffer,
         "Failed to allocate pixel buffer."},
        {TimelineExportError::cancelled(), K::cancelled, "Export cancelled."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.error.kind(), row.kind);
        EXPECT_STREQ(row.error.what(), row.message);
    }
}

TEST(ExportFrameBuffers, BlankFrameIsTransparentBlackOrAWriterFailureWithTheStatus) {
    const PixelBuffer blank = makeBlankFrame(64, 36);
    EXPECT_EQ(blank.width(), 64);
    EXPECT_EQ(blank.height(), 36);
    EXPECT_TRUE(everyByteIsZero(blank));

    // A zero size and a negative one must both be refused. The prefix in the expected text comes
    // from writerFailed itself, so makeBlankFrame supplies only the part after it.
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{-2, 10}}) {
        try {
            makeBlankFrame(width, height);
            // Records the failure without leaving the loop, so the second size is still tried.
            ADD_FAILURE() << "no error for " << width << " x " << height;
        } catch (const TimelineExportError& error) {
            EXPECT_EQ(error.kind(), TimelineExportError::Kind::writerFailed);
            EXPECT_EQ(std::string(error.what()),
                      "Export writer failed: Could not allocate blank frame (CVReturn -22)");
        }
    }
}

TEST(ExportFrameBuffers, OutputBuffersComeFromThePoolWhileItHasOneFree) {
    // No pool: a fresh buffer of the size asked for.
    const auto fresh = makeOutputPixelBuffer(nullptr, 32, 18);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->width(), 32);
    EXPECT_EQ(fresh->height(), 18);
    // A size that cannot be allocated gives an empty result here, where makeBlankFrame throws;
    // callers have to test what they get.
    EXPECT_FALSE(makeOutputPixelBuffer(nullptr, 0, 18));

    // Two buffers is the pool's limit, so first and second use it up.
    PixelBufferPool pool(32, 18, 2);
    auto first = makeOutputPixelBuffer(&pool, 32, 18);
    auto second = makeOutputPixelBuffer(&pool, 32, 18);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->sharesPixelsWith(*second));

    // Exhausted: a fresh buffer outside the pool.
    EXPECT_FALSE(pool.makeBuffer());
    // An exhausted pool does not stop the caller: the fallback allocates. Comparing with both held
    // buffers shows that neither was handed out twice.
    auto extra = makeOutputPixelBuffer(&pool, 32, 18);
    ASSERT_TRUE(extra);
    EXPECT_FALSE(extra->sharesPixelsWith(*first));
    EXPECT_FALSE(extra->sharesPixelsWith(*second));

    // A buffer given back is handed out again; one still held never is.
    const PixelBuffer keptCopy = *second;
    // Frees one of the two slots; the other stays taken by second and keptCopy, which share the
    // same pixels.
    first.reset();
    auto reused = pool.makeBuffer();
    ASSERT_TRUE(reused);
    EXPECT_FALSE(reused->sharesPixelsWith(keptCopy));
    second.reset();
    // Resetting second is not enough, because keptCopy still holds those pixels and reused holds
    // the others. A buffer returns to the pool only when its last copy is gone.
    EXPECT_FALSE(pool.makeBuffer());

    // A pool of another size is not asked.
    PixelBufferPool other(8, 8, 1);
    const auto sized = makeOutputPixelBuffer(&other, 16, 16);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width(), 16);
    // The pool's single buffer is still available, which shows that the mismatched request did not
    // use it up.
    EXPECT_TRUE(other.makeBuffer());

    EXPECT_THROW(PixelBufferPool(0, 8, 1), std::invalid_argument);
    EXPECT_THROW(PixelBufferPool(8, 8, 0), std::invalid_argument);
}

// Pages of the buffer's pixels the process holds in memory.
std::size_t residentPages(const PixelBuffer& buffer) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    // mincore accepts only a page-aligned start, so the address is rounded down and the length
    // grows by the bytes skipped. With 4096-byte pages, data 64 bytes into a page adds 64 to the
    // length.
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data()) / page * page;
    const std::size_t length = reinterpret_cast<std::uintptr_t>(buffer.data()) - start +
                               buffer.bytesPerRow() * std::size_t(buffer.height());
    std::vector<unsigned char> resident((length + page - 1) / page);
    // SIZE_MAX stands for a failed query, so that it cannot be mistaken for a frame that occupies
    // little memory.
    if (::mincore(reinterpret_cast<void*>(start), length, resident.data()) != 0) return SIZE_MAX;
    return std::size_t(std::count_if(resident.begin(), resident.end(),
                                     [](unsigned char r) { return (r & 1) != 0; }));
}

TEST(ExportFrameBuffers, APooledFrameTakesMemoryOnlyWhereItIsDrawnInto) {
    // Frames the compositor writes straight into the encoder's picture are never drawn into.
    PixelBufferPool pool(3840, 2160, 1);
    auto frame = pool.makeBuffer();
    ASSERT_TRUE(frame);
    const std::size_t frameBytes = frame->bytesPerRow() * 2160;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    // This has to be measured before everyByteIsZero, whose reads can bring pages in. With rows of
    // 3840 * 4 bytes the frame is 33,177,600 bytes, so fewer than 4,147,200 may be resident.
    EXPECT_LT(residentPages(*frame) * page, frameBytes / 8);
    EXPECT_TRUE(everyByteIsZero(*frame));
    // Writes all rows in one run, padding included, which relies on them lying back to back in
    // memory.
    std::fill(frame->row(0), frame->row(0) + frame->bytesPerRow() * 2160, std::uint8_t{7});
    EXPECT_GE(residentPages(*frame) * page, frameBytes);
}

}  // namespace
}  // namespace vexelo
