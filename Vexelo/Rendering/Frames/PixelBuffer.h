#pragma once

// A 32-bit BGRA picture with premultiplied alpha (byte order B, G, R, A; the memory layout of
// QImage::Format_ARGB32_Premultiplied on little-endian machines). Rows start on 64-byte
// boundaries so kernels can work a row at a time with aligned loads. Copies share the pixels,
// as the platform's reference-counted pixel buffers do; `clone` makes an independent copy.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vexelo {

class PixelBuffer {
public:
    // An empty buffer: no pixels, `isEmpty` true.
    PixelBuffer() = default;
    // A new transparent-black buffer; throws std::invalid_argument for a size that is not
    // positive or too large to allocate.
    PixelBuffer(int width, int height);
    // The same, its memory paged in only where it is first written: for a picture drawn into a
    // small part of the frame. Reading the rest costs no memory of its own.
    static PixelBuffer pagedOnWrite(int width, int height);
    // A buffer over memory of the caller's: `height` rows of `alignedBytesPerRow(width)` bytes
    // from a 64-byte aligned start, released by the deleter of `pixels` once the last buffer
    // holding it goes. Throws std::invalid_argument for a bad size or a misaligned start.
    static PixelBuffer over(int width, int height, std::shared_ptr<std::uint8_t[]> pixels);
    // The row length of a buffer `width` pixels wide: its pixels' bytes rounded up to 64.
    static std::size_t alignedBytesPerRow(int width);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t bytesPerRow() const { return m_bytesPerRow; }
    bool isEmpty() const { return m_pixels == nullptr; }

    std::uint8_t* data() { return m_pixels.get(); }
    const std::uint8_t* data() const { return m_pixels.get(); }
    std::uint8_t* row(int y) {
        return m_pixels.get() + static_cast<std::size_t>(y) * m_bytesPerRow;
    }
    const std::uint8_t* row(int y) const {
        return m_pixels.get() + static_cast<std::size_t>(y) * m_bytesPerRow;
    }

    // Whether another buffer shares these pixels.
    bool sharesPixelsWith(const PixelBuffer& other) const { return m_pixels == other.m_pixels; }
    // Whether this is the only buffer holding its pixels, so a pool may hand them out again.
    bool isUniquelyHeld() const { return m_pixels && m_pixels.use_count() == 1; }
    PixelBuffer clone() const;
    // Sets every byte of every row to 0.
    void clear();

private:
    int m_width = 0;
    int m_height = 0;
    std::size_t m_bytesPerRow = 0;
    std::shared_ptr<std::uint8_t[]> m_pixels;
};

}  // namespace vexelo
