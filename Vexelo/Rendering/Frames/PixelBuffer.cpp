#include "Vexelo/Rendering/Frames/PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace vexelo {

namespace {

constexpr std::size_t kRowAlignment = 64;
// Far above any frame the system makes (8K is 33 M pixels); refuses sizes whose byte count
// would overflow or exhaust memory on a bad input.
constexpr std::size_t kMaximumPixels = std::size_t(1) << 28;

struct AlignedFree {
    void operator()(std::uint8_t* pixels) const { std::free(pixels); }
};

}  // namespace

PixelBuffer::PixelBuffer(int width, int height) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaximumPixels)
        throw std::invalid_argument("pixel buffer size out of range");
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    m_bytesPerRow = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const std::size_t total = m_bytesPerRow * static_cast<std::size_t>(height);
    auto* pixels = static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlignment, total));
    if (!pixels) throw std::bad_alloc();
    std::memset(pixels, 0, total);
    m_pixels = std::shared_ptr<std::uint8_t[]>(pixels, AlignedFree{});
    m_width = width;
    m_height = height;
}

PixelBuffer PixelBuffer::clone() const {
    if (isEmpty()) return {};
    PixelBuffer copy(m_width, m_height);
    std::memcpy(copy.data(), data(), m_bytesPerRow * static_cast<std::size_t>(m_height));
    return copy;
}

void PixelBuffer::clear() {
    if (!isEmpty()) std::memset(data(), 0, m_bytesPerRow * static_cast<std::size_t>(m_height));
}

}  // namespace vexelo
