/*
 * Builds the errors an export can end with, one factory to a kind. Each fixes the kind, the
 * payload and the full description in one step, so the three always match. The writer and reader
 * failures take a message from the caller; the others have fixed text and an empty payload.
 */
#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {

// The message is kept twice: writerFailed("disk full") has the payload "disk full" and the
// description "Export writer failed: disk full".
TimelineExportError TimelineExportError::writerFailed(const std::string& message) {
    return {Kind::writerFailed, message, "Export writer failed: " + message};
}

TimelineExportError TimelineExportError::readerFailed(const std::string& message) {
    return {Kind::readerFailed, message, "Export reader failed: " + message};
}

TimelineExportError TimelineExportError::videoTrackMissing() {
    return {Kind::videoTrackMissing, {}, "Could not find a video track in source recording."};
}

TimelineExportError TimelineExportError::failedToCreateWriter() {
    return {Kind::failedToCreateWriter, {}, "Failed to create export writer."};
}

TimelineExportError TimelineExportError::failedToCreateReader() {
    return {Kind::failedToCreateReader, {}, "Failed to create export reader."};
}

TimelineExportError TimelineExportError::failedToCreatePixelBufferPool() {
    return {Kind::failedToCreatePixelBufferPool, {}, "Failed to create pixel buffer pool."};
}

TimelineExportError TimelineExportError::failedToAllocatePixelBuffer() {
    return {Kind::failedToAllocatePixelBuffer, {}, "Failed to allocate pixel buffer."};
}

TimelineExportError TimelineExportError::cancelled() {
    return {Kind::cancelled, {}, "Export cancelled."};
}

}  // namespace vexelo
