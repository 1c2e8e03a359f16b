#include "Vexelo/Export/Setup/ExportFrameBuffers.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {

namespace {

// Status codes of a failed buffer allocation, negative error numbers as the media libraries
// report them.
constexpr int bufferSizeRefused = -EINVAL;
constexpr int bufferMemoryExhausted = -ENOMEM;

// A new buffer, or the status of its failure. A buffer paged in on write takes memory only where
// it is drawn into.
std::optional<PixelBuffer> newPixelBuffer(int width, int height, int& status,
                                          bool pagedOnWrite = false) {
    try {
        PixelBuffer buffer =
            pagedOnWrite ? PixelBuffer::pagedOnWrite(width, height) : PixelBuffer(width, height);
        status = 0;
        return buffer;
    } catch (const std::invalid_argument&) {
        status = bufferSizeRefused;
    } catch (const std::bad_alloc&) {
        status = bufferMemoryExhausted;
    }
    return std::nullopt;
}

}  // namespace

PixelBufferPool::PixelBufferPool(int width, int height, int maximumBufferCount)
    : m_width(width), m_height(height), m_maximumBufferCount(maximumBufferCount) {
    if (width <= 0 || height <= 0 || maximumBufferCount < 1)
        throw std::invalid_argument("pixel buffer pool size out of range");
}

std::optional<PixelBuffer> PixelBufferPool::makeBuffer() {
    for (const PixelBuffer& buffer : m_buffers)
        if (buffer.isUniquelyHeld()) return buffer;
    if (static_cast<int>(m_buffers.size()) >= m_maximumBufferCount) return std::nullopt;
    int status = 0;
    // An export frame the compositor writes straight into the encoder's picture is never written
    // itself: paged in at once, each buffer of the pool would clear a frame of memory for nothing.
    std::optional<PixelBuffer> buffer = newPixelBuffer(m_width, m_height, status, true);
    if (buffer) m_buffers.push_back(*buffer);
    return buffer;
}

namespace TimelineExporter {

std::optional<PixelBuffer> makeOutputPixelBuffer(PixelBufferPool* pool, int width, int height) {
    if (pool && pool->width() == width && pool->height() == height) {
        if (std::optional<PixelBuffer> pooled = pool->makeBuffer()) return pooled;
    }
    int status = 0;
    return newPixelBuffer(width, height, status);
}

PixelBuffer makeBlankFrame(int width, int height) {
    int status = 0;
    std::optional<PixelBuffer> buffer = newPixelBuffer(width, height, status);
    if (!buffer)
        throw TimelineExportError::writerFailed("Could not allocate blank frame (CVReturn " +
                                                std::to_string(status) + ")");
    // A new buffer is transparent black already.
    return std::move(*buffer);
}

}  // namespace TimelineExporter

}  // namespace vexelo
