/*
 * Pins the texts of export errors and the lasting effect of cancelling a token. The two tests
 * share nothing: one compares a table of errors with complete strings, the other sets the token on
 * one thread and reads it on another.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {
namespace {

TEST(TimelineExportErrorTests, DescriptionsInsertPayloadsVerbatim) {
    struct Row {
        TimelineExportError error;
        const char* description;
    };
    // An empty payload still leaves the colon and the trailing space, since nothing is trimmed.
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
    // Joining first makes the cancel happen before the next read, so the result does not depend on
    // timing.
    canceller.join();
    EXPECT_TRUE(token.isCancelled());
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
}

}  // namespace
}  // namespace vexelo
