#include "Vexelo/Capture/Views/MetalPreviewRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"

namespace vexelo {

namespace {

constexpr float previewBackground = 0.08f;

void putFloats(FrameCompositorConfig& config, std::size_t byteOffset,
               std::initializer_list<float> values) {
    std::size_t index = byteOffset / sizeof(float);
    for (float value : values) config[index++] = value;
}

void putBackgroundColour(FrameCompositorConfig& config, std::size_t byteOffset) {
    putFloats(config, byteOffset, {previewBackground, previewBackground, previewBackground, 1.0f});
}

float blockValue(const FrameCompositorConfig& config, std::size_t byteOffset) {
    return config[byteOffset / sizeof(float)];
}

}  // namespace

FrameCompositorConfig previewCompositorConfig(int width, int height) {
    FrameCompositorConfig config{};
    putFloats(config, 0, {0, 0, 1, 1});
    putFloats(config, 16, {static_cast<float>(width), static_cast<float>(height)});
    putFloats(config, 24, {-1, -1});
    putFloats(config, 96, {0, 0, 1, 1});
    putBackgroundColour(config, 144);
    putBackgroundColour(config, 160);
    putFloats(config, 320, {1, 0, 0, 0});
    putFloats(config, 336, {0, 1, 0, 0});
    putFloats(config, 352, {0, 0, 1, 0});
    putFloats(config, 448, {1, 1});
    putFloats(config, 456, {0.5f, 0.5f});
    putFloats(config, 464, {0, 2});
    for (std::size_t stop : {480, 496, 512, 528, 544}) putBackgroundColour(config, stop);
    putFloats(config, 560, {0, 1, 1, 1});
    putFloats(config, 576, {1, 0});
    putFloats(config, 584, {0});
    for (std::size_t colour : {592, 608, 624, 640}) putBackgroundColour(config, colour);
    return config;
}

bool zoomComposite(const CapturePixelBuffer& source, const FrameCompositorConfig& config,
                   QImage& output) {
    if (source.pixelFormat() != CapturePixelFormat::bgra || source.planeCount() < 1) return false;
    const auto& plane = source.plane(0);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const int outWidth = std::min(static_cast<int>(blockValue(config, 16)), output.width());
    const int outHeight = std::min(static_cast<int>(blockValue(config, 20)), output.height());
    if (sourceWidth <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0) return false;

    // Zoom region within the content rectangle, the ranges the compositor clamps to.
    const float zoomX = std::clamp(blockValue(config, 0), 0.0f, 1.0f);
    const float zoomY = std::clamp(blockValue(config, 4), 0.0f, 1.0f);
    const float zoomW = std::clamp(blockValue(config, 8), 0.01f, 1.0f);
    const float zoomH = std::clamp(blockValue(config, 12), 0.01f, 1.0f);
    const float contentX = blockValue(config, 96);
    const float contentY = blockValue(config, 100);
    const float contentW = std::clamp(blockValue(config, 104), 0.01f, 1.0f);
    const float contentH = std::clamp(blockValue(config, 108), 0.01f, 1.0f);

    for (int y = 0; y < outHeight; ++y) {
        const double v = (y + 0.5) / outHeight;
        const double sv = contentY + (zoomY + v * zoomH) * contentH;
        const int sy = std::clamp(static_cast<int>(sv * sourceHeight), 0, sourceHeight - 1);
        const auto* sourceRow = reinterpret_cast<const std::uint32_t*>(
            plane.data + std::size_t(sy) * plane.bytesPerRow);
        auto* outRow = reinterpret_cast<std::uint32_t*>(output.scanLine(y));
        for (int x = 0; x < outWidth; ++x) {
            const double u = (x + 0.5) / outWidth;
            const double su = contentX + (zoomX + u * zoomW) * contentW;
            const int sx = std::clamp(static_cast<int>(su * sourceWidth), 0, sourceWidth - 1);
            // BGRA bytes are the drawable's 0xAARRGGBB words on a little-endian machine.
            outRow[x] = sourceRow[sx] | 0xFF000000u;
        }
    }
    return true;
}

MetalPreviewRenderer::MetalPreviewRenderer() = default;
MetalPreviewRenderer::~MetalPreviewRenderer() = default;

bool MetalPreviewRenderer::draw(QImage& drawable) const {
    const auto buffer = currentPixelBuffer;
    if (!buffer || drawable.isNull()) return false;
    if (buffer->width() <= 0 || buffer->height() <= 0 || drawable.width() <= 0 ||
        drawable.height() <= 0)
        return false;
    return zoomComposite(*buffer, previewCompositorConfig(drawable.width(), drawable.height()),
                         drawable);
}

}  // namespace vexelo
