/*
 * Builds capture errors through their factory functions and holds each to its case and its exact
 * wording.
 */
#include <gtest/gtest.h>

#include "Vexelo/Capture/Engine/CaptureError.h"

namespace vexelo {
namespace {

TEST(CaptureError, TextsAreTheOnesTheUserReads) {
    // A reason handed to the factory follows the fixed opening unchanged, so "disk full" ends the
    // sentence without a full stop.
    const struct {
        CaptureError error;
        CaptureError::Case kind;
        const char* text;
    } rows[] = {
        {CaptureError::writerStartFailed("disk full"), CaptureError::Case::writerStartFailed,
         "Failed to start writing: disk full"},
        {CaptureError::writerStartFailed(""), CaptureError::Case::writerStartFailed,
         "Failed to start writing: "},
        {CaptureError::writerSetupFailed(), CaptureError::Case::writerSetupFailed,
         "Failed to set up the video writer."},
        {CaptureError::stopCaptureTimedOut(), CaptureError::Case::stopCaptureTimedOut,
         "Timed out while stopping screen capture."},
        {CaptureError::writerFinishTimedOut(), CaptureError::Case::writerFinishTimedOut,
         "Timed out while finalizing the recording file."},
    };
    for (const auto& row : rows) {
        // Case and text are checked separately: right wording on the wrong case still fails.
        EXPECT_EQ(row.error.kind(), row.kind);
        EXPECT_EQ(row.error.errorDescription(), row.text);
    }
}

}  // namespace
}  // namespace vexelo
