/*
 * Draws one wallpaper layer on its own transparent image, then blurs, silhouettes, shifts and
 * blends it onto the target. paintWallpaperLayer picks a resolution from the target's scale, lets
 * the caller draw in points, and hands the pixels to blurPremultipliedImage. That runs box passes
 * along rows into a scratch buffer and along columns back. The order matters: the silhouette is
 * made before the blur so its edge softens too, and the offset only moves the finished image.
 */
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
std::array<int, 3> gaussianBoxWidths(double sigma) {
    // With sigma 3 the ideal width is √37 ≈ 6.08, so lower becomes 5 and upper 7. The formula
    // gives m = 1.5, rounded to 2, and the widths are 5, 5 and 7. They must be odd so that each
    // box has a centre pixel.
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

// One box pass over a line of `count` pixels, read `inStride` and written `outStride` apart.
void boxBlurLine(const std::uint32_t* in, int inStride, std::uint32_t* out, int outStride,
                 int count, int radius) {
    // The input and output must be different buffers, since a pixel is read again when it leaves
    // the window, after its own position has been written.
    const int width = 2 * radius + 1;
    std::uint32_t sum[4] = {0, 0, 0, 0};
    // A sign of -1 becomes a huge unsigned factor, but the wrap-around arithmetic still subtracts
    // exactly.
    auto add = [&](std::uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[c] += static_cast<std::uint32_t>(sign) * ((p >> (8 * c)) & 0xFF);
    };
    for (int i = 0; i < std::min(radius, count); ++i) add(in[i * inStride], 1);
    for (int i = 0; i < count; ++i) {
        // The window covers i - radius to i + radius. Pixels beyond the line add nothing while the
        // divisor stays the full width, which fades the edges towards transparent.
        if (i + radius < count) add(in[(i + radius) * inStride], 1);
        if (i - radius - 1 >= 0) add(in[(i - radius - 1) * inStride], -1);
        std::uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) pixel |= ((sum[c] + width / 2) / width) << (8 * c);
        out[i * outStride] = pixel;
    }
}

}  // namespace

double painterPixelScale(const QPainter& painter) {
    // The root of the determinant is the mean scale by area, so rotation does not change it;
    // doubling both axes gives 2. A collapsed or non-finite transform falls back to 1.
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.05, 16.0) : 1.0;
}

void blurPremultipliedImage(QImage& image, double sigma) {
    // Written as a negation so that a NaN sigma also returns here.
    if (!(sigma > 0.3) || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint32_t> scratch(static_cast<std::size_t>(w) * h);
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    for (int width : gaussianBoxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        if (radius == 0) continue;
        for (int y = 0; y < h; ++y)
            boxBlurLine(pixels + static_cast<std::ptrdiff_t>(y) * stride, 1,
                        scratch.data() + static_cast<std::ptrdiff_t>(y) * w, 1, w, radius);
        for (int x = 0; x < w; ++x)
            boxBlurLine(scratch.data() + x, w, pixels + x, stride, h, radius);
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
    const int marginPixels =
        blurPixels > 0 ? static_cast<int>(std::ceil(3 * blur * layerScale)) : 0;
    const double margin = marginPixels / layerScale;
    const QSize pixels(static_cast<int>(std::ceil(size.width() * layerScale)) + 2 * marginPixels,
                       static_cast<int>(std::ceil(size.height() * layerScale)) + 2 * marginPixels);
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(layerScale, layerScale);
        p.translate(margin, margin);
        draw(p);
        if (effects.shadowOpacity) {
            // The fill rectangle is in layer pixels, so the point scale has to go first. SourceIn
            // then keeps the drawn alpha and replaces its colour.
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(layer.rect(),
                       QColor::fromRgbF(0, 0, 0, std::clamp(*effects.shadowOpacity, 0.0, 1.0)));
        }
    }
    blurPremultipliedImage(layer, blurPixels / downscale);
    // The extent comes from the rounded-up pixel size, so rounding does not stretch the drawing.
    const QRectF area(-margin + effects.offset.x(), -margin + effects.offset.y(),
                      pixels.width() / layerScale, pixels.height() / layerScale);
    target.save();
    target.setCompositionMode(effects.compositionMode);
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.drawImage(area, layer);
    target.restore();
}

}  // namespace vexelo
