#include "Vexelo/Rendering/Frames/PixelBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/ProcessMemory.h"

namespace vexelo {

namespace {

constexpr std::size_t rowAlignment = 64;
// Far above any frame the system makes (8K is 33 M pixels); refuses sizes whose byte count
// would overflow or exhaust memory on a bad input.
constexpr std::size_t maximumPixels = std::size_t(1) << 28;

struct AlignedFree {
    void operator()(std::uint8_t* pixels) const { std::free(pixels); }
};

// Frame-sized buffers and larger are mapped on their own and filled with pages in one go: taking
// their pages one fault at a time, as the first writes to fresh memory from the allocator do,
// costs many times more (tens of milliseconds for a 4K frame on a virtual machine).
constexpr std::size_t mappedBytes = std::size_t(2) << 20;
// Released mappings kept for the next buffers of their size, so that a caller making a frame
// buffer per frame clears memory it already has instead of mapping new pages every frame.
constexpr std::size_t keptMappedBytes = std::size_t(128) << 20;

class KeptMappings {
public:
    // A mapping of `length` bytes, zero-filled when `zeroed` (a fresh one always is), or null
    // when none can be made.
    std::uint8_t* take(std::size_t length, bool zeroed) {
        std::uint8_t* kept = nullptr;
        {
            std::lock_guard lock(m_mutex);
            const auto found = std::find_if(
                m_kept.begin(), m_kept.end(),
                [&](const std::pair<std::uint8_t*, std::size_t>& k) { return k.second == length; });
            if (found != m_kept.end()) {
                kept = found->first;
                m_keptBytes -= length;
                m_kept.erase(found);
            }
        }
        if (!kept) return mapLargeBuffer(length, true);
        if (zeroed) std::memset(kept, 0, length);
        return kept;
    }

    void give(std::uint8_t* pixels, std::size_t length) {
        {
            std::lock_guard lock(m_mutex);
            if (m_keptBytes + length <= keptMappedBytes) {
                m_kept.emplace_back(pixels, length);
                m_keptBytes += length;
                return;
            }
        }
        unmapLargeBuffer(pixels, length);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::uint8_t*, std::size_t>> m_kept;
    std::size_t m_keptBytes = 0;
};

// Never destroyed: buffers may be released while the program exits.
KeptMappings& keptMappings() {
    static KeptMappings* mappings = new KeptMappings;
    return *mappings;
}

struct MappedFree {
    std::size_t length = 0;
    void operator()(std::uint8_t* pixels) const { keptMappings().give(pixels, length); }
};

// `total` bytes of pixels, zero-filled unless the caller writes every byte itself.
std::shared_ptr<std::uint8_t[]> allocatePixels(std::size_t total, bool zeroed) {
    if (total >= mappedBytes) {
        std::uint8_t* pixels = keptMappings().take(total, zeroed);
        if (!pixels) throw std::bad_alloc();
        return std::shared_ptr<std::uint8_t[]>(pixels, MappedFree{total});
    }
    auto* pixels = static_cast<std::uint8_t*>(std::aligned_alloc(rowAlignment, total));
    if (!pixels) throw std::bad_alloc();
    if (zeroed) std::memset(pixels, 0, total);
    return std::shared_ptr<std::uint8_t[]>(pixels, AlignedFree{});
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maximumPixels)
        throw std::invalid_argument("pixel buffer size out of range");
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    m_bytesPerRow = (rowBytes + rowAlignment - 1) / rowAlignment * rowAlignment;
    m_pixels = allocatePixels(m_bytesPerRow * static_cast<std::size_t>(height), true);
    m_width = width;
    m_height = height;
}

PixelBuffer PixelBuffer::pagedOnWrite(int width, int height) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maximumPixels)
        throw std::invalid_argument("pixel buffer size out of range");
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t bytesPerRow = (rowBytes + rowAlignment - 1) / rowAlignment * rowAlignment;
    const std::size_t total = bytesPerRow * static_cast<std::size_t>(height);
    if (total < mappedBytes) return PixelBuffer(width, height);
    std::uint8_t* pixels = mapLargeBuffer(total, false);
    if (!pixels) throw std::bad_alloc();
    PixelBuffer buffer;
    buffer.m_pixels = std::shared_ptr<std::uint8_t[]>(pixels, MappedFree{total});
    buffer.m_bytesPerRow = bytesPerRow;
    buffer.m_width = width;
    buffer.m_height = height;
    return buffer;
}

std::size_t PixelBuffer::alignedBytesPerRow(int width) {
    const std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 0)) * 4;
    return (rowBytes + rowAlignment - 1) / rowAlignment * rowAlignment;
}

PixelBuffer PixelBuffer::over(int width, int height, std::shared_ptr<std::uint8_t[]> pixels) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maximumPixels ||
        !pixels || reinterpret_cast<std::uintptr_t>(pixels.get()) % rowAlignment != 0)
        throw std::invalid_argument("pixel buffer memory does not fit");
    PixelBuffer buffer;
    buffer.m_pixels = std::move(pixels);
    buffer.m_bytesPerRow = alignedBytesPerRow(width);
    buffer.m_width = width;
    buffer.m_height = height;
    return buffer;
}

PixelBuffer PixelBuffer::clone() const {
    if (isEmpty()) return {};
    const std::size_t total = m_bytesPerRow * static_cast<std::size_t>(m_height);
    PixelBuffer copy;
    // Every byte, row padding included, is copied over: clearing the memory first would write a
    // whole frame for nothing.
    copy.m_pixels = allocatePixels(total, false);
    std::memcpy(copy.m_pixels.get(), data(), total);
    copy.m_bytesPerRow = m_bytesPerRow;
    copy.m_width = m_width;
    copy.m_height = m_height;
    return copy;
}

void PixelBuffer::clear() {
    if (!isEmpty()) std::memset(data(), 0, m_bytesPerRow * static_cast<std::size_t>(m_height));
}

}  // namespace vexelo
