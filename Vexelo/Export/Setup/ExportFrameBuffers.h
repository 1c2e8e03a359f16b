#pragma once

// The two buffers of the frame loop: the one a frame is rendered into, and the transparent-black
// frame that stands in for the recording where no clip covers the output time.

#include <optional>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

// Buffers of one size handed out again once nobody holds them any more, up to a fixed number at
// a time, so an export's memory stays flat whatever its length. Not synchronised: one pool
// belongs to one task.
class PixelBufferPool {
public:
    // Throws std::invalid_argument for a size that is not positive or a count below 1.
    PixelBufferPool(int width, int height, int maximumBufferCount);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A buffer nobody else holds (its pixels as last left), or a new transparent one while
    // fewer than the maximum exist; nothing when all are in use.
    std::optional<PixelBuffer> makeBuffer();

private:
    int m_width;
    int m_height;
    int m_maximumBufferCount;
    std::vector<PixelBuffer> m_buffers;
};

namespace TimelineExporter {

// A buffer from the pool when it has one of this size free, else a new width × height buffer;
// nothing when neither can be had. Its pixels are not cleared: the compositor overwrites them.
std::optional<PixelBuffer> makeOutputPixelBuffer(PixelBufferPool* pool, int width, int height);

// A transparent-black width × height frame. Throws TimelineExportError.writerFailed ("Could not
// allocate blank frame (CVReturn <status>)") when the buffer cannot be made.
PixelBuffer makeBlankFrame(int width, int height);

}  // namespace TimelineExporter

}  // namespace vexelo
