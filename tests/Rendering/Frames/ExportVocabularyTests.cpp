/*
 * Checks the small value types an export passes around: the error that carries a reason, the
 * cancel flag shared between threads, and the reference-counted pixel memory. The tests share no
 * state, so each can run alone and in any order. Pixel rows are reached through row(), since a row
 * can be longer than its pixels.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Vexelo/Rendering/Frames/ExportCancellationToken.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/Frames/TimelineExportError.h"

namespace vexelo {
namespace {

TEST(TimelineExportErrorTests, DescriptionsInsertPayloadsVerbatim) {
    struct Row {
        TimelineExportError error;
        const char* description;
    };
    const std::vector<Row> rows = {
        {TimelineExportError::writerFailed("unknown"), "Export writer failed: unknown"},
        {TimelineExportError::readerFailed(""), "Export reader failed: "},
        {TimelineExportError::videoTrackMissing(),
         "Could not find a video track in source recording."},
        {TimelineExportError::failedToCreatePixelBufferPool(),
         "Failed to create pixel buffer pool."},
        {TimelineExportError::cancelled(), "Export cancelled."},
    };
    for (const auto& row : rows) EXPECT_EQ(row.error.errorDescription(), row.description);
    EXPECT_EQ(rows[0].error.kind(), TimelineExportError::Kind::writerFailed);
    EXPECT_EQ(rows[0].error.payload(), "unknown");
}

TEST(ExportCancellationTokenTests, ACancelSeenFromAnotherThreadStays) {
    ExportCancellationToken token;
    EXPECT_FALSE(token.isCancelled());
    std::thread canceller([&] { token.cancel(); });
    // Joining before the read makes the cancel certain to have happened, so the check cannot race.
    canceller.join();
    EXPECT_TRUE(token.isCancelled());
    // A second cancel must not toggle the flag back.
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
}

TEST(PixelBufferTests, RowsAreAlignedAndCopiesShareUntilCloned) {
    PixelBuffer buffer(17, 3);
    EXPECT_EQ(buffer.bytesPerRow() % 64, 0u);
    EXPECT_GE(buffer.bytesPerRow(), 17u * 4);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.row(2)) % 64, 0u);
    // Byte 67 is the last of the 17 pixels: 16 × 4 + 3, its alpha.
    EXPECT_EQ(buffer.row(2)[67], 0);

    PixelBuffer shared = buffer;
    PixelBuffer independent = buffer.clone();
    // Written after the clone was taken, so the plain copy sees 200 and the clone keeps 0.
    buffer.row(1)[5] = 200;
    EXPECT_TRUE(shared.sharesPixelsWith(buffer));
    EXPECT_EQ(shared.row(1)[5], 200);
    EXPECT_EQ(independent.row(1)[5], 0);
    buffer.clear();
    EXPECT_EQ(shared.row(1)[5], 0);
}

TEST(PixelBufferTests, RefusesSizesItCannotHold) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, -1}, {1 << 20, 1 << 20}})
        EXPECT_THROW(PixelBuffer(w, h), std::invalid_argument) << w << "x" << h;
    EXPECT_TRUE(PixelBuffer().isEmpty());
}

}  // namespace
}  // namespace vexelo
