/*
 * Holds captured pictures and sound in buffers that share their bytes, so samples can be copied
 * and retimed without copying pixels. Pixel buffers either allocate their own memory or wrap a
 * camera frame, and in both cases carry an owner that keeps the plane pointers valid. A sample
 * joins an optional picture or sound buffer with its timings. The file also supplies the monotonic
 * host clock and the test for whether a screen point lies on one of the program's own windows.
 */
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Vexelo/Platform/Camera/CameraCaptureSession.h"

namespace vexelo {

// A steady clock never jumps when the system time is changed, so differences between two readings
// are reliable. The value is not a calendar time.
HostTime captureHostTimeNow() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return HostTime{std::chrono::duration_cast<std::chrono::nanoseconds>(sinceBoot).count()};
}

// `planes` holds raw pointers, and `storage` is what keeps them alive. Its type is erased so that
// any owner will do, whether an allocated block or a camera's vector.
CapturePixelBuffer::CapturePixelBuffer(int width, int height, CapturePixelFormat format,
                                       std::vector<Plane> planes,
                                       std::shared_ptr<const void> storage)
    : m_width(width),
      m_height(height),
      m_format(format),
      m_planes(std::move(planes)),
      m_storage(std::move(storage)) {}

CapturePixelBuffer::~CapturePixelBuffer() = default;

// Puts all planes into one uninitialised block with each row padded to 64 bytes: a BGRA picture
// 100 pixels wide needs 400 bytes a row and gets 448. Readers must step by the row size, not by
// the width.
std::shared_ptr<CapturePixelBuffer> CapturePixelBuffer::allocate(int width, int height,
                                                                 CapturePixelFormat format) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("A picture needs a size above 0.");
    constexpr std::size_t alignment = 64;
    const auto aligned = [](std::size_t n) { return (n + alignment - 1) / alignment * alignment; };
    std::vector<std::pair<int, int>> layout;  // bytes a row, rows
    if (format == CapturePixelFormat::bgra) {
        layout.emplace_back(int(aligned(std::size_t(width) * 4)), height);
    } else {
        // The second plane has half the rows, so odd sizes are rounded up to cover the last pixel:
        // 101 by 51 gives rows for 102 pixels, padded to 128 bytes, and 26 rows in the second
        // plane.
        const int evenWidth = (width + 1) & ~1;
        layout.emplace_back(int(aligned(std::size_t(evenWidth))), height);
        layout.emplace_back(int(aligned(std::size_t(evenWidth))), (height + 1) / 2);
    }
    std::size_t total = 0;
    for (const auto& [row, rows] : layout) total += std::size_t(row) * rows;
    auto* bytes = static_cast<std::uint8_t*>(std::aligned_alloc(alignment, aligned(total)));
    if (!bytes) throw std::bad_alloc();
    // Memory from `aligned_alloc` must be released with `free`; the default deleter would call
    // `delete`.
    std::shared_ptr<std::uint8_t> storage(bytes, [](std::uint8_t* p) { std::free(p); });
    std::vector<Plane> planes;
    std::size_t offset = 0;
    for (const auto& [row, rows] : layout) {
        // Row sizes are multiples of 64, so each plane also starts on a 64-byte boundary.
        planes.push_back({bytes + offset, row, rows});
        offset += std::size_t(row) * rows;
    }
    return std::make_shared<CapturePixelBuffer>(width, height, format, std::move(planes),
                                                std::move(storage));
}

// Searches from the end of the list, and the first window containing the point decides, so later
// entries count as lying above earlier ones. Left and top edges belong to a window, right and
// bottom edges do not. A point on no window gives false.
bool CaptureKeyboardFocus::isOwnWindowAt(CaptureFramePoint point) const {
    for (auto it = screenWindows.rbegin(); it != screenWindows.rend(); ++it) {
        const CaptureFrameRect& r = it->rect;
        if (r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height)
            return it->isOwn;
    }
    return false;
}

CaptureSampleBuffer::CaptureSampleBuffer() = default;
CaptureSampleBuffer::CaptureSampleBuffer(std::shared_ptr<const CapturePixelBuffer> image,
                                         std::vector<CaptureSampleTiming> timing,
                                         CaptureFrameInfo info)
    : m_image(std::move(image)), m_timing(std::move(timing)), m_info(info) {}
CaptureSampleBuffer::CaptureSampleBuffer(std::shared_ptr<const CaptureAudioBuffer> audio,
                                         std::vector<CaptureSampleTiming> timing)
    : m_audio(std::move(audio)), m_timing(std::move(timing)) {}
CaptureSampleBuffer::~CaptureSampleBuffer() = default;
CaptureSampleBuffer::CaptureSampleBuffer(const CaptureSampleBuffer&) = default;
CaptureSampleBuffer::CaptureSampleBuffer(CaptureSampleBuffer&&) noexcept = default;
CaptureSampleBuffer& CaptureSampleBuffer::operator=(const CaptureSampleBuffer&) = default;
CaptureSampleBuffer& CaptureSampleBuffer::operator=(CaptureSampleBuffer&&) noexcept = default;

// A frame that cannot be used still yields a sample with its arrival time but no picture.
// `isValid` accepts such a sample, so callers that need pixels must check the image itself.
CaptureSampleBuffer CaptureSampleBuffer::fromCamera(const CameraSampleBuffer& frame,
                                                    HostTime arrival) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 ||
        frame.pixelFormat != cameraPixelFormatBGRA ||
        frame.pixels->size() < std::size_t(frame.bytesPerRow) * frame.height)
        return CaptureSampleBuffer(std::shared_ptr<const CapturePixelBuffer>{},
                                   {CaptureSampleTiming{std::nullopt, arrival, std::nullopt}});
    // The camera's bytes are shared, not copied: the pixel buffer keeps the frame's vector.
    auto image = std::make_shared<CapturePixelBuffer>(
        frame.width, frame.height, CapturePixelFormat::bgra,
        std::vector<CapturePixelBuffer::Plane>{
            {frame.pixels->data(), frame.bytesPerRow, frame.height}},
        frame.pixels);
    return CaptureSampleBuffer(std::move(image),
                               {CaptureSampleTiming{std::nullopt, arrival, std::nullopt}});
}

bool CaptureSampleBuffer::isValid() const {
    return m_image || m_audio || !m_timing.empty();
}

std::optional<HostTime> CaptureSampleBuffer::presentationTimeStamp() const {
    // An empty timing list has no first entry to read. When there are several, the first one
    // stands for the whole sample.
    if (m_timing.empty()) return std::nullopt;
    return m_timing.front().presentationTimeStamp;
}

// The copy shares picture and sound with the original, so only the timing list is new and the
// original keeps its own times.
CaptureSampleBuffer CaptureSampleBuffer::withTiming(std::vector<CaptureSampleTiming> timing) const {
    CaptureSampleBuffer copy = *this;
    copy.m_timing = std::move(timing);
    return copy;
}

}  // namespace vexelo
