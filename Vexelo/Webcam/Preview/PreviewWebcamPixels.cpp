/*
 * Picks the working size for a camera picture and makes the pixel copies used at that size. Sizes
 * are settled in floating point and become whole pixel sides only when a buffer is allocated.
 * Empty sources and failed allocations come back as an empty optional, so callers test the result
 * instead of catching.
 */
#include "Vexelo/Webcam/Preview/PreviewWebcamPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "Vexelo/Platform/Modules/VisionModule.h"

namespace vexelo {

namespace {

// NaN and infinity become 1, and the clamp comes before the cast so that a huge value cannot
// overflow int.
int roundedSide(double value) {
    const double rounded = std::isfinite(value) ? std::round(value) : 1.0;
    return static_cast<int>(std::clamp(rounded, 1.0, 65536.0));
}

std::optional<PixelBuffer> allocatedPixelBuffer(int width, int height) {
    try {
        return PixelBuffer(width, height);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A view into the buffer, not a copy: it starts at pixel (x, y), four bytes per pixel, and keeps
// the full row stride so a crop skips the rest of each row. The buffer must outlive it.
VisionPixels pixelsOf(const PixelBuffer& buffer, int x, int y, int width, int height) {
    return {const_cast<std::uint8_t*>(buffer.row(y)) + 4 * static_cast<std::size_t>(x), width,
            height, buffer.bytesPerRow()};
}

}  // namespace

CanvasSize previewWebcamPixelSize(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 1 || height <= 1)
        return {960, 540};
    const double shorter = std::min(width, height);
    // 1920 × 1080 has shorter side 1080, clamped to 720, so the scale is 2/3 and the result 1280 ×
    // 720; 320 × 180 is enlarged three times to 960 × 540.
    const double scale = std::clamp(shorter, 540.0, 720.0) / std::max(1.0, shorter);
    return {std::round(std::max(1.0, width * scale)), std::round(std::max(1.0, height * scale))};
}

std::optional<PixelBuffer> copyBGRAPixelBuffer(const PixelBuffer& source) {
    if (source.isEmpty() || source.width() <= 0 || source.height() <= 0) return std::nullopt;
    std::optional<PixelBuffer> copy = allocatedPixelBuffer(source.width(), source.height());
    if (!copy) return std::nullopt;
    // The two strides may differ, so each row copies only what fits in both.
    const std::size_t rowBytes = std::min(source.bytesPerRow(), copy->bytesPerRow());
    for (int y = 0; y < source.height(); ++y) std::memcpy(copy->row(y), source.row(y), rowBytes);
    return copy;
}

std::optional<PixelBuffer> scaledPixelBuffer(const PixelBuffer& source, CanvasSize size) {
    if (source.isEmpty() || source.width() <= 0 || source.height() <= 0) return std::nullopt;
    const VisionModule* vision = visionModule();
    if (!vision) return std::nullopt;
    const int width = roundedSide(size.width);
    const int height = roundedSide(size.height);
    std::optional<PixelBuffer> scaled = allocatedPixelBuffer(width, height);
    if (!scaled) return std::nullopt;

    // The part of the source that fills the output once scaled by s, centred.
    const double s = std::max(static_cast<double>(width) / source.width(),
                              static_cast<double>(height) / source.height());
    const double offsetX = std::max(0.0, (source.width() * s - width) / 2);
    const double offsetY = std::max(0.0, (source.height() * s - height) / 2);
    // The crop is found in source pixels by dividing by s. For 1920 × 1080 into 500 × 500, s is
    // about 0.463, offsetX about 194.4, and the crop is 1080 × 1080 starting at x = 420. The
    // clamps keep rounding from pushing it past the source's edge.
    const int cropX = std::clamp(static_cast<int>(std::lround(offsetX / s)), 0, source.width() - 1);
    const int cropY =
        std::clamp(static_cast<int>(std::lround(offsetY / s)), 0, source.height() - 1);
    const int cropWidth =
        std::clamp(static_cast<int>(std::lround(width / s)), 1, source.width() - cropX);
    const int cropHeight =
        std::clamp(static_cast<int>(std::lround(height / s)), 1, source.height() - cropY);

    // Area averaging when shrinking keeps fine detail from aliasing; linear when enlarging.
    vision->resize(pixelsOf(source, cropX, cropY, cropWidth, cropHeight),
                   pixelsOf(*scaled, 0, 0, width, height), s < 1);
    return scaled;
}

}  // namespace vexelo
