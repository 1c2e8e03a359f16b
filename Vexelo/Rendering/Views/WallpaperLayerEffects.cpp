#include "Vexelo/Rendering/Views/WallpaperLayerEffects.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vexelo {

namespace {

// Box widths whose three passes give a Gaussian of the given standard deviation.
std::array<int, 3> wallpaperGaussianBoxWidths(double sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4);
    const int lowerCount = std::clamp(static_cast<int>(std::lround(m)), 0, passes);
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i) widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// The rounded mean of a box's channel sum, by a multiplication instead of a division per
// channel and pixel.
class WallpaperBoxAverage {
public:
    explicit WallpaperBoxAverage(int radius)
        : m_box(2 * static_cast<std::uint64_t>(radius) + 1), m_scale((1ull << 32) / m_box + 1) {}
    std::uint32_t operator()(std::uint32_t sum) const {
        return static_cast<std::uint32_t>(((sum + m_box / 2) * m_scale) >> 32);
    }

private:
    std::uint64_t m_box;
    std::uint64_t m_scale;
};

// One box pass along each row, from `in` to `out` (both `width` pixels per row, `inStride` and
// `outStride` pixels apart).
void wallpaperBoxBlurRows(const std::uint32_t* in, int inStride, std::uint32_t* out, int outStride,
                          int width, int height, int radius) {
    const WallpaperBoxAverage average(radius);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = in + static_cast<std::ptrdiff_t>(y) * inStride;
        std::uint32_t* target = out + static_cast<std::ptrdiff_t>(y) * outStride;
        std::uint32_t sum[4] = {0, 0, 0, 0};
        auto add = [&](std::uint32_t p) {
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        };
        auto remove = [&](std::uint32_t p) {
            for (int c = 0; c < 4; ++c) sum[c] -= (p >> (8 * c)) & 0xFF;
        };
        for (int x = 0; x < std::min(radius, width); ++x) add(row[x]);
        for (int x = 0; x < width; ++x) {
            if (x + radius < width) add(row[x + radius]);
            if (x - radius - 1 >= 0) remove(row[x - radius - 1]);
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) pixel |= average(sum[c]) << (8 * c);
            target[x] = pixel;
        }
    }
}

// One box pass down each column, walking the rows in order so that memory is read in sequence.
void wallpaperBoxBlurColumns(const std::uint32_t* in, int inStride, std::uint32_t* out,
                             int outStride, int width, int height, int radius) {
    const WallpaperBoxAverage average(radius);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 4, 0);
    auto accumulate = [&](int y, int sign) {
        const std::uint32_t* row = in + static_cast<std::ptrdiff_t>(y) * inStride;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                sums[x * 4 + c] += static_cast<std::uint32_t>(sign) * ((row[x] >> (8 * c)) & 0xFF);
    };
    for (int y = 0; y < std::min(radius, height); ++y) accumulate(y, 1);
    for (int y = 0; y < height; ++y) {
        if (y + radius < height) accumulate(y + radius, 1);
        if (y - radius - 1 >= 0) accumulate(y - radius - 1, -1);
        std::uint32_t* target = out + static_cast<std::ptrdiff_t>(y) * outStride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) pixel |= average(sums[x * 4 + c]) << (8 * c);
            target[x] = pixel;
        }
    }
}

}  // namespace

double painterPixelScale(const QPainter& painter) {
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.05, 16.0) : 1.0;
}

void blurPremultipliedImage(QImage& image, double sigma) {
    if (!(sigma > 0.3) || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint32_t> scratch(static_cast<std::size_t>(w) * h);
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    for (int width : wallpaperGaussianBoxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        if (radius == 0) continue;
        wallpaperBoxBlurRows(pixels, stride, scratch.data(), w, w, h, radius);
        wallpaperBoxBlurColumns(scratch.data(), w, pixels, stride, w, h, radius);
    }
}

void paintWallpaperLayer(QPainter& target, const QSizeF& size, const WallpaperLayerEffects& effects,
                         const std::function<void(QPainter&)>& draw) {
    if (size.isEmpty()) return;
    const double pixelScale = painterPixelScale(target);
    const double blur = std::isfinite(effects.blurRadius) ? std::max(0.0, effects.blurRadius) : 0;
    const double blurPixels = blur * pixelScale;
    // A wide blur leaves nothing finer than itself, so it is worked out on a coarser grid.
    const double downscale = blurPixels > 6 ? blurPixels / 3 : 1.0;
    const double layerScale = pixelScale / downscale;
    const double reach = blurPixels > 0 ? std::ceil(3 * blur * layerScale) / layerScale : 0;
    // The layer covers what is drawn and the blur's reach around it, as far as it can still
    // show on the canvas once moved by the offset.
    const QRectF canvas(-effects.offset.x(), -effects.offset.y(), size.width(), size.height());
    const QRectF drawn = effects.bounds ? *effects.bounds : canvas;
    const QRectF covered = drawn.adjusted(-reach, -reach, reach, reach)
                               .intersected(canvas.adjusted(-reach, -reach, reach, reach));
    if (covered.isEmpty()) return;
    const QPoint originPixels(static_cast<int>(std::floor(covered.x() * layerScale)),
                              static_cast<int>(std::floor(covered.y() * layerScale)));
    const QSize pixels(
        static_cast<int>(std::ceil(covered.right() * layerScale)) - originPixels.x(),
        static_cast<int>(std::ceil(covered.bottom() * layerScale)) - originPixels.y());
    if (pixels.isEmpty()) return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(layerScale, layerScale);
        p.translate(-originPixels.x() / layerScale, -originPixels.y() / layerScale);
        draw(p);
        if (effects.shadowOpacity) {
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(layer.rect(),
                       QColor::fromRgbF(0, 0, 0, std::clamp(*effects.shadowOpacity, 0.0, 1.0)));
        }
    }
    blurPremultipliedImage(layer, blurPixels / downscale);
    const QRectF area(originPixels.x() / layerScale + effects.offset.x(),
                      originPixels.y() / layerScale + effects.offset.y(),
                      pixels.width() / layerScale, pixels.height() / layerScale);
    target.save();
    target.setCompositionMode(effects.compositionMode);
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.drawImage(area, layer);
    target.restore();
}

}  // namespace vexelo
