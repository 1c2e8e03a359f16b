/*
 * Filters for BGRA pictures and float planes: Gaussian blur, dilation, Lanczos resampling, colour
 * matrices and blending through a mask. The public functions settle empty input, radii and sizes
 * first, then try the OpenCV routine if that kernel was asked for, and run the implementation here
 * when it was not or when the routine declines. The implementations therefore count on non-empty
 * input. Blurring and resampling are separable, a pass along rows followed by one down columns,
 * and the blur changes method with its standard deviation: direct kernel, three box passes, or a
 * blur of a reduced picture.
 */
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Vexelo/Rendering/ImageOperations/ColorCube.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperationsInternal.h"

namespace vexelo {

using namespace imageoperations;

namespace {

// Below this standard deviation three box passes approximate a Gaussian poorly, so the
// kernel is convolved directly.
constexpr double directGaussianLimit = 2.0;

// Radii of three box passes whose combined variance matches sigma² (Kovesi's boxes for Gauss).
std::array<int, 3> gaussianBoxRadii(double sigma) {
    constexpr int n = 3;
    // The width at which three equal boxes would have exactly the variance sigma². It is seldom an
    // odd whole number, so the passes mix the odd widths below and above it. For sigma 3 it is
    // 6.08, which gives widths 5 and 7.
    const double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = static_cast<int>(std::floor(wIdeal));
    // Only an odd width has a centre pixel; an even one would shift the picture by half a pixel.
    if (wl % 2 == 0) --wl;
    wl = std::max(wl, 1);
    const int wu = wl + 2;
    // How many passes take the narrower box so that the variances add up closest to sigma². For
    // sigma 3 this is −36 / −24 = 1.5, rounded to 2: radii 2, 2 and 3, with a combined variance of
    // 8.
    const double mIdeal =
        (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i) radii[i] = ((i < m ? wl : wu) - 1) / 2;
    return radii;
}

std::vector<float> gaussianWeights(double sigma) {
    // Three standard deviations to each side hold nearly all of the curve: sigma 1.5 reaches 5
    // pixels and has 11 weights. Sigma must be above zero, as its square is a divisor below.
    const int reach = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<float> weights(2 * reach + 1);
    double total = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-0.5 * i * i / (sigma * sigma));
        weights[i + reach] = static_cast<float>(w);
        total += w;
    }
    // With a sum of 1, flat areas keep their value although the curve was cut off.
    for (float& w : weights) w = static_cast<float>(w / total);
    return weights;
}

// One box pass along rows of interleaved 8-bit channels, edges repeated.
void boxBlurRows(const PixelBuffer& source, PixelBuffer& target, int radius) {
    const int width = source.width();
    // The reciprocal of the window width in 1/65536ths, rounded to nearest, so that each pixel
    // needs a multiplication instead of a division. Radius 2 gives 65538 / 5 = 13107; a flat area
    // of 200 sums to 1000, and (1000 · 13107 + 32768) >> 16 is 200 again.
    const std::uint32_t inverse = (65536u + radius) / (2u * radius + 1u);
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* d = target.row(y);
        std::uint32_t sum[4];
        for (int c = 0; c < 4; ++c) {
            // The window of pixel 0 hangs over the left edge by `radius` pixels, all repeats of
            // the first one, which therefore counts radius + 1 times.
            sum[c] = s[c] * static_cast<std::uint32_t>(radius + 1);
            for (int i = 1; i <= radius; ++i) sum[c] += s[std::min(i, width - 1) * 4 + c];
        }
        for (int x = 0; x < width; ++x) {
            // Sliding the window by one pixel adds one value and drops one, so the cost does not
            // depend on the radius. The dropped pixel lies behind x, where the target is already
            // written, so source and target must be different buffers.
            const int added = std::min(x + radius + 1, width - 1) * 4;
            const int removed = std::max(x - radius, 0) * 4;
            for (int c = 0; c < 4; ++c) {
                d[x * 4 + c] = static_cast<std::uint8_t>((sum[c] * inverse + 32768u) >> 16);
                // The difference may wrap around below zero, but the unsigned sum wraps back to
                // the right value.
                sum[c] += static_cast<std::uint32_t>(s[added + c]) - s[removed + c];
            }
        }
    }
}

// One box pass down columns; the running sums of a whole row advance together.
void boxBlurColumns(const PixelBuffer& source, PixelBuffer& target, int radius,
                    std::vector<std::uint32_t>& sums) {
    // Same arithmetic as boxBlurRows, with one sum per byte of a row. Going through whole rows
    // reads memory in order, where following each column would jump a row at every step. Again the
    // source and target must differ.
    const int height = source.height();
    const int count = source.width() * 4;
    const std::uint32_t inverse = (65536u + radius) / (2u * radius + 1u);
    // The caller's vector is reused between passes, which saves allocating it anew.
    sums.assign(count, 0);
    {
        const std::uint8_t* first = source.row(0);
        for (int i = 0; i < count; ++i) sums[i] = first[i] * static_cast<std::uint32_t>(radius + 1);
        for (int k = 1; k <= radius; ++k) {
            const std::uint8_t* s = source.row(std::min(k, height - 1));
            for (int i = 0; i < count; ++i) sums[i] += s[i];
        }
    }
    std::uint32_t* sum = sums.data();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* d = target.row(y);
        for (int i = 0; i < count; ++i)
            d[i] = static_cast<std::uint8_t>((sum[i] * inverse + 32768u) >> 16);
        const std::uint8_t* added = source.row(std::min(y + radius + 1, height - 1));
        const std::uint8_t* removed = source.row(std::max(y - radius, 0));
        for (int i = 0; i < count; ++i) sum[i] += static_cast<std::uint32_t>(added[i]) - removed[i];
    }
}

void boxBlurPlaneRows(const ImagePlane& source, ImagePlane& target, int radius) {
    const int width = source.width;
    // Floats need no fixed-point reciprocal; the sum stays unscaled and only the written value is
    // divided by the window width.
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int y = 0; y < source.height; ++y) {
        const float* s = source.row(y);
        float* d = target.row(y);
        float sum = s[0] * static_cast<float>(radius + 1);
        for (int i = 1; i <= radius; ++i) sum += s[std::min(i, width - 1)];
        for (int x = 0; x < width; ++x) {
            d[x] = sum * scale;
            sum += s[std::min(x + radius + 1, width - 1)] - s[std::max(x - radius, 0)];
        }
    }
}

void boxBlurPlaneColumns(const ImagePlane& source, ImagePlane& target, int radius,
                         std::vector<float>& sums) {
    const int width = source.width;
    const int height = source.height;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    // The sums start as row 0, which then counts radius + 1 times for itself and its repeats above
    // the top edge.
    sums.assign(source.row(0), source.row(0) + width);
    for (float& v : sums) v *= static_cast<float>(radius + 1);
    for (int k = 1; k <= radius; ++k) {
        const float* s = source.row(std::min(k, height - 1));
        for (int x = 0; x < width; ++x) sums[x] += s[x];
    }
    float* sum = sums.data();
    for (int y = 0; y < height; ++y) {
        float* d = target.row(y);
        for (int x = 0; x < width; ++x) d[x] = sum[x] * scale;
        const float* added = source.row(std::min(y + radius + 1, height - 1));
        const float* removed = source.row(std::max(y - radius, 0));
        for (int x = 0; x < width; ++x) sum[x] += added[x] - removed[x];
    }
}

// Direct separable convolution of a plane, edges repeated.
ImagePlane convolvedPlane(const ImagePlane& source, const std::vector<float>& weights) {
    // The weights come in odd numbers, 2 · reach + 1, so 11 weights give a reach of 5.
    const int reach = static_cast<int>(weights.size() / 2);
    const int width = source.width;
    const int height = source.height;
    ImagePlane horizontal(width, height);
    // The row with its edge pixels repeated `reach` times on both sides, so that the inner loop
    // needs no bounds checks.
    std::vector<float> padded(width + 2 * reach);
    for (int y = 0; y < height; ++y) {
        const float* s = source.row(y);
        for (int i = 0; i < reach; ++i) {
            padded[i] = s[0];
            padded[reach + width + i] = s[width - 1];
        }
        std::memcpy(padded.data() + reach, s, sizeof(float) * width);
        float* d = horizontal.row(y);
        std::fill(d, d + width, 0.0f);
        // Taps outside, pixels inside: each tap adds a shifted copy of the row. The tap k = reach
        // reads padded[reach + x], the source pixel x itself.
        for (int k = 0; k <= 2 * reach; ++k) {
            const float w = weights[k];
            const float* p = padded.data() + k;
            for (int x = 0; x < width; ++x) d[x] += w * p[x];
        }
    }
    ImagePlane result(width, height);
    for (int y = 0; y < height; ++y) {
        float* d = result.row(y);
        for (int k = -reach; k <= reach; ++k) {
            const float w = weights[k + reach];
            // The column pass needs no padded copy; repeating an edge row is just a matter of
            // clamping its index.
            const float* s = horizontal.row(std::clamp(y + k, 0, height - 1));
            for (int x = 0; x < width; ++x) d[x] += w * s[x];
        }
    }
    return result;
}

// From this standard deviation on, a picture is blurred at a quarter of its size and scaled
// back: the result is as smooth, for a sixteenth of the work and of the scratch memory.
constexpr double reducedGaussianLimit = 8.0;
// Has to be even for bilinearEnlarge. gaussianBlur takes the reduced path only if both sides
// measure at least twice this, 8 pixels.
constexpr int reductionFactor = 4;

// Each output pixel is the mean of a factor × factor block (fewer at the right and bottom).
template <int factor>
PixelBuffer areaReduced(const PixelBuffer& source) {
    // Rounded up so that a partial block still gets a pixel: a width of 10 makes 3 blocks, of 4, 4
    // and 2 columns.
    const int width = (source.width() + factor - 1) / factor;
    const int height = (source.height() + factor - 1) / factor;
    const int count = source.width() * 4;
    PixelBuffer result(width, height);
    // Rows are summed first, contiguously, so the adds vectorise; then blocks of columns.
    std::vector<std::uint16_t> columnSums(count);
    for (int y = 0; y < height; ++y) {
        const int rows = std::min(factor, source.height() - y * factor);
        const std::uint8_t* first = source.row(y * factor);
        // Sixteen bits are enough, since four rows of 255 add up to 1020.
        for (int i = 0; i < count; ++i) columnSums[i] = first[i];
        for (int k = 1; k < rows; ++k) {
            const std::uint8_t* s = source.row(y * factor + k);
            for (int i = 0; i < count; ++i) columnSums[i] += s[i];
        }
        std::uint8_t* d = result.row(y);
        for (int x = 0; x < width; ++x) {
            const int columns = std::min(factor, source.width() - x * factor);
            // Dividing by the pixels really present keeps the partial blocks at the edges from
            // turning darker.
            const float scale = 1.0f / static_cast<float>(rows * columns);
            const std::uint16_t* block = columnSums.data() + x * factor * 4;
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int j = 0; j < columns; ++j) sum += block[j * 4 + c];
                d[x * 4 + c] = static_cast<std::uint8_t>(static_cast<float>(sum) * scale + 0.5f);
            }
        }
    }
    return result;
}

// Bilinear enlargement by an even `factor` to width × height with sample centres aligned:
// output pixel factor·i + factor/2 + j lies (j + 0.5) / factor of the way from source pixel i
// to i + 1, so every pair of source pixels fills `factor` outputs with the same weights. Rows
// are widened first, at the small height; the tall pass then mixes whole rows, which vectorises.
template <int factor>
void bilinearEnlarge(const PixelBuffer& source, PixelBuffer& result) {
    const int width = result.width();
    const int height = result.height();
    static_assert(factor % 2 == 0);
    constexpr int half = factor / 2;
    const int sourceWidth = source.width();
    // Room for half a factor before the first source centre, `factor` pixels per neighbouring
    // pair, and the rest after the last centre. Three source pixels at factor 4 fill 2 + 8 + 6 =
    // 16 pixels. The result may be narrower than this line but not wider, because the tall pass
    // reads `width` pixels of it.
    const std::size_t lineBytes = static_cast<std::size_t>(sourceWidth + 1) * factor * 4;
    std::vector<std::uint8_t> wide(lineBytes * source.height());
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* p = source.row(y);
        std::uint8_t* out = wide.data() + lineBytes * y;
        // Left of the first centre there is nothing to mix with, so the first pixel is repeated.
        for (int j = 0; j < half; ++j) std::memcpy(out + j * 4, p, 4);
        for (int i = 0; i + 1 < sourceWidth; ++i) {
            const std::uint8_t* a = p + i * 4;
            std::uint8_t* o = out + (half + i * factor) * 4;
            for (int j = 0; j < factor; ++j) {
                // For factor 4 the weights are 32, 96, 160 and 224, symmetrical about the middle
                // of the pair.
                const int w = (2 * j + 1) * 128 / factor;  // (j + 0.5) / factor in 1/256ths
                for (int c = 0; c < 4; ++c)
                    o[j * 4 + c] =
                        static_cast<std::uint8_t>((a[c] * (256 - w) + a[4 + c] * w + 128) >> 8);
            }
        }
        const std::uint8_t* last = p + (sourceWidth - 1) * 4;
        for (int x = half + (sourceWidth - 1) * factor; x < (sourceWidth + 1) * factor; ++x)
            std::memcpy(out + x * 4, last, 4);
    }
    const int count = width * 4;
    for (int y = 0; y < height; ++y) {
        // The source row that the centre of output row y falls on, held at the first and last row.
        // With factor 4, row 5 lies at 5.5 / 4 − 0.5 = 0.875 and gets weight 224, just as the
        // columns do.
        const float position =
            std::clamp((y + 0.5f) / factor - 0.5f, 0.0f, static_cast<float>(source.height() - 1));
        // Stopping one row short lets the bottom be reached with weight 256 on the upper index. A
        // picture of a single row uses row 0 for both.
        const int lower = std::min(static_cast<int>(position), std::max(source.height() - 2, 0));
        const int upper = std::min(lower + 1, source.height() - 1);
        const std::uint16_t w = static_cast<std::uint16_t>(
            std::lround((position - static_cast<float>(lower)) * 256.0f));
        const std::uint8_t* a = wide.data() + lineBytes * lower;
        const std::uint8_t* b = wide.data() + lineBytes * upper;
        std::uint8_t* d = result.row(y);
        const std::uint16_t v = static_cast<std::uint16_t>(256 - w);
        // The two weights add up to 256, so the largest sum is 255 · 256 + 128 = 65408 and still
        // fits 16 unsigned bits.
        for (int i = 0; i < count; ++i)
            d[i] = static_cast<std::uint8_t>((a[i] * v + b[i] * w + 128) >> 8);
    }
}

// Declared early because reducedGaussianBlur calls it. It does not itself choose the reduced path,
// so a picture is shrunk at most once per blur.
PixelBuffer ownGaussianBlurred(const PixelBuffer& source, double radius);

// Reads the output size from `target`, which the caller must have allocated at the source's size.
void reducedGaussianBlur(const PixelBuffer& source, PixelBuffer& target, double radius) {
    constexpr int k = reductionFactor;
    // The block mean and the bilinear tent add variance of their own; the small blur makes up
    // the rest.
    const double added = (k * k - 1) / 12.0 + k * k / 6.0;
    // Variances add, so the part already contributed is subtracted before the root, and the
    // division turns it into pixels of the small picture. Here `added` is 1.25 + 2.67 = 3.92, so
    // radius 8 becomes √60.08 / 4 = 1.94, which goes through the direct kernel.
    const double reducedRadius = std::sqrt(std::max(0.0, radius * radius - added)) / k;
    const PixelBuffer small = ownGaussianBlurred(areaReduced<k>(source), reducedRadius);
    bilinearEnlarge<k>(small, target);
}

// `radius` is the standard deviation, not the reach of the kernel. The source is left alone and
// the result is a picture of its own.
PixelBuffer ownGaussianBlurred(const PixelBuffer& source, double radius) {
    if (radius <= 0) return source.clone();
    if (radius < directGaussianLimit) {
        // Small radii go channel by channel through the direct kernel.
        const auto weights = gaussianWeights(radius);
        PixelBuffer result(source.width(), source.height());
        ImagePlane channel(source.width(), source.height());
        for (int c = 0; c < 4; ++c) {
            for (int y = 0; y < source.height(); ++y) {
                const std::uint8_t* s = source.row(y);
                float* d = channel.row(y);
                for (int x = 0; x < source.width(); ++x) d[x] = s[x * 4 + c];
            }
            // Both passes of the convolution run in floats, and the values return to bytes once,
            // so no rounding happens between them.
            const ImagePlane blurred = convolvedPlane(channel, weights);
            for (int y = 0; y < source.height(); ++y) {
                const float* s = blurred.row(y);
                std::uint8_t* d = result.row(y);
                for (int x = 0; x < source.width(); ++x) d[x * 4 + c] = clampedByte(s[x]);
            }
        }
        return result;
    }
    const auto radii = gaussianBoxRadii(radius);
    PixelBuffer a(source.width(), source.height());
    PixelBuffer b(source.width(), source.height());
    // All row passes come before the column passes, which changes nothing but rounding, since box
    // filters can be applied in any order. The two buffers swap roles so that no pass reads what
    // it writes, and the sixth pass ends in `b`.
    boxBlurRows(source, a, radii[0]);
    boxBlurRows(a, b, radii[1]);
    boxBlurRows(b, a, radii[2]);
    std::vector<std::uint32_t> sums;
    boxBlurColumns(a, b, radii[0], sums);
    boxBlurColumns(b, a, radii[1], sums);
    boxBlurColumns(a, b, radii[2], sums);
    return b;
}

ImagePlane ownGaussianBlurred(const ImagePlane& source, double radius) {
    // Has no branch for a radius of zero: gaussianBlurInPlace turns such radii away, and
    // gaussianWeights could not divide by them.
    if (radius < directGaussianLimit) return convolvedPlane(source, gaussianWeights(radius));
    const auto radii = gaussianBoxRadii(radius);
    ImagePlane a(source.width, source.height);
    ImagePlane b(source.width, source.height);
    boxBlurPlaneRows(source, a, radii[0]);
    boxBlurPlaneRows(a, b, radii[1]);
    boxBlurPlaneRows(b, a, radii[2]);
    std::vector<float> sums;
    boxBlurPlaneColumns(a, b, radii[0], sums);
    boxBlurPlaneColumns(b, a, radii[1], sums);
    boxBlurPlaneColumns(a, b, radii[2], sums);
    return b;
}

// Gives each pixel the largest value within a disc around it. The work grows with the number of
// offsets in the disc, so roughly with the square of the radius.
ImagePlane ownMorphologyMaximum(const ImagePlane& source, int radius) {
    const int width = source.width;
    const int height = source.height;
    const int paddedWidth = width + 2 * radius;
    // Repeating the edges leaves the maximum unchanged and removes bounds checks from the loop.
    std::vector<float> padded(static_cast<std::size_t>(paddedWidth) * (height + 2 * radius));
    for (int py = 0; py < height + 2 * radius; ++py) {
        const float* s = source.row(std::clamp(py - radius, 0, height - 1));
        float* d = padded.data() + static_cast<std::size_t>(py) * paddedWidth;
        for (int i = 0; i < radius; ++i) {
            d[i] = s[0];
            d[radius + width + i] = s[width - 1];
        }
        std::memcpy(d + radius, s, sizeof(float) * width);
    }
    // Starting from the source counts the pixel itself and gives the comparisons below a value to
    // begin with.
    ImagePlane result = source;
    for (int y = 0; y < height; ++y) {
        float* d = result.row(y);
        for (int dy = -radius; dy <= radius; ++dy) {
            const float* s =
                padded.data() + static_cast<std::size_t>(y + radius + dy) * paddedWidth;
            for (int dx = -radius; dx <= radius; ++dx) {
                if (!isInsideDilationDisc(dx, dy, radius)) continue;
                // Now p[x] is the source pixel at (x + dx, y + dy). With the offset fixed in the
                // outer loops, the inner one is a plain maximum of two rows.
                const float* p = s + radius + dx;
                for (int x = 0; x < width; ++x) d[x] = std::max(d[x], p[x]);
            }
        }
    }
    return result;
}

// The resampling recipe for one axis. The weights of output sample i start at i · reach, of which
// count[i] are used. `first` may be negative and first + count may pass the end; whoever reads the
// source has to clamp the index.
struct LanczosTaps {
    std::vector<int> first;      // first source index of each output sample
    std::vector<int> count;      // taps per output sample
    std::vector<float> weights;  // `reach` weights per output sample
    int reach = 0;
};

double lanczosWeight(double x) {
    constexpr double a = 3.0;
    // The formula below would be 0 / 0 here; 1 is its limit.
    if (x == 0) return 1.0;
    if (std::abs(x) >= a) return 0.0;
    const double px = std::numbers::pi * x;
    return a * std::sin(px) * std::sin(px / a) / (px * px);
}

// Lanczos-3 taps along one axis; the kernel widens when shrinking so it still filters.
LanczosTaps lanczosTaps(int sourceSize, int targetSize) {
    const double ratio = static_cast<double>(sourceSize) / targetSize;
    // When shrinking, the kernel is stretched by the ratio so that no source pixel is skipped.
    // Halving gives a support of 6 and a reach of 13, while any enlargement stays at 3 and 7.
    const double support = 3.0 * std::max(1.0, ratio);
    const double scale = std::max(1.0, ratio);
    LanczosTaps taps;
    taps.reach = static_cast<int>(std::ceil(support)) * 2 + 1;
    taps.first.resize(targetSize);
    taps.count.resize(targetSize);
    taps.weights.assign(static_cast<std::size_t>(targetSize) * taps.reach, 0.0f);
    for (int i = 0; i < targetSize; ++i) {
        // Aligns pixel centres, not corners. When halving, output 0 is centred at 0.5, midway
        // between source pixels 0 and 1, and its taps run from −5 to 6.
        const double centre = (i + 0.5) * ratio - 0.5;
        // A sample exactly `support` away has weight zero, so the first tap can start just after
        // it.
        const int first = static_cast<int>(std::floor(centre - support)) + 1;
        // The second limit keeps the taps inside this sample's `reach` slots.
        const int last =
            std::min(static_cast<int>(std::floor(centre + support)), first + taps.reach - 1);
        double total = 0;
        float* w = taps.weights.data() + static_cast<std::size_t>(i) * taps.reach;
        for (int k = first; k <= last; ++k) {
            const double v = lanczosWeight((k - centre) / scale);
            w[k - first] = static_cast<float>(v);
            total += v;
        }
        // The sampled kernel seldom adds up to exactly 1; dividing by the total keeps a constant
        // plane constant.
        if (total != 0)
            for (int k = 0; k <= last - first; ++k) w[k] = static_cast<float>(w[k] / total);
        taps.first[i] = first;
        taps.count[i] = last - first + 1;
    }
    return taps;
}

ImagePlane ownLanczosScaled(const ImagePlane& source, int width, int height) {
    const LanczosTaps horizontalTaps = lanczosTaps(source.width, width);
    const LanczosTaps verticalTaps = lanczosTaps(source.height, height);
    // Widths are resampled first, so the plane between the passes has the new width and the old
    // height.
    ImagePlane horizontal(width, source.height);
    for (int y = 0; y < source.height; ++y) {
        const float* s = source.row(y);
        float* d = horizontal.row(y);
        for (int x = 0; x < width; ++x) {
            const float* w =
                horizontalTaps.weights.data() + static_cast<std::size_t>(x) * horizontalTaps.reach;
            float v = 0;
            // Clamping the index repeats the edge pixels for taps that fall outside the row.
            for (int k = 0; k < horizontalTaps.count[x]; ++k)
                v += w[k] * s[std::clamp(horizontalTaps.first[x] + k, 0, source.width - 1)];
            d[x] = v;
        }
    }
    ImagePlane result(width, height);
    for (int y = 0; y < height; ++y) {
        float* d = result.row(y);
        const float* w =
            verticalTaps.weights.data() + static_cast<std::size_t>(y) * verticalTaps.reach;
        // Whole rows are weighted and added. The kernel has negative lobes and nothing is clamped
        // here, so values beside a sharp edge can leave the range of the source.
        for (int k = 0; k < verticalTaps.count[y]; ++k) {
            const float* s =
                horizontal.row(std::clamp(verticalTaps.first[y] + k, 0, source.height - 1));
            const float wk = w[k];
            for (int x = 0; x < width; ++x) d[x] += wk * s[x];
        }
    }
    return result;
}

// The matrix's colour rows for an opaque pixel as sums of per-component tables, in 1/65536ths
// of a byte step: nine lookups and adds per pixel instead of a division and sixteen products.
struct OpaqueColorMatrixTables {
    // terms[row · 3 + column][v] is what component value v of that column adds to that output row,
    // with rows and columns in the order red, green, blue.
    std::array<std::array<std::int32_t, 256>, 9> terms{};
    std::array<std::int32_t, 3> constant{};
    bool keepsOpaque = false;

    explicit OpaqueColorMatrixTables(const ColorMatrix& m) {
        const std::array<float, 4>* rows[3] = {&m.rVector, &m.gVector, &m.bVector};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                for (int v = 0; v < 256; ++v)
                    terms[row * 3 + column][v] =
                        static_cast<std::int32_t>(std::lround((*rows[row])[column] * v * 65536.0));
            // An opaque pixel has alpha 1, so the alpha column is as constant as the bias and
            // joins it. Both are in units of 0 … 1, hence the 255 to reach byte steps.
            constant[row] = static_cast<std::int32_t>(
                std::lround(((*rows[row])[3] + m.biasVector[row]) * 255.0 * 65536.0));
        }
        const float alpha = m.aVector[3] + m.biasVector[3];
        // True when alpha does not depend on the colour and an opaque pixel stays opaque. Only
        // then can the colours be written without being scaled by a new alpha.
        keepsOpaque = m.aVector[0] == 0 && m.aVector[1] == 0 && m.aVector[2] == 0 && alpha >= 1;
    }

    std::uint8_t apply(int row, int r, int g, int b) const {
        // Adding 32768 rounds to the nearest step. A coefficient of 0.5 on 200 contributes
        // 6553600, which comes out as 100. Negative sums stay negative after the shift and are
        // clamped to 0.
        const std::int32_t v = terms[row * 3][r] + terms[row * 3 + 1][g] + terms[row * 3 + 2][b] +
                               constant[row] + 32768;
        return static_cast<std::uint8_t>(std::clamp(v >> 16, 0, 255));
    }
};

void ownApplyColorMatrix(PixelBuffer& picture, const ColorMatrix& m) {
    const OpaqueColorMatrixTables tables(m);
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            // The tables assume alpha 255 both before and after; any other pixel takes the float
            // path. The alpha byte is left as it is.
            if (p[3] == 255 && tables.keepsOpaque) {
                const int r = p[2], g = p[1], b = p[0];
                p[2] = tables.apply(0, r, g, b);
                p[1] = tables.apply(1, r, g, b);
                p[0] = tables.apply(2, r, g, b);
                continue;
            }
            const float alpha = p[3];
            // Dividing by the alpha byte undoes the premultiplication and scales to 0 … 1 at once:
            // 64 at alpha 128 is 0.5. A transparent pixel counts as black, so only the bias can
            // give it a value.
            const float unpremultiply = alpha > 0 ? 1.0f / alpha : 0.0f;
            const float r = p[2] * unpremultiply;
            const float g = p[1] * unpremultiply;
            const float b = p[0] * unpremultiply;
            const float a = alpha * (1.0f / 255.0f);
            const auto apply = [&](const std::array<float, 4>& v, float bias) {
                return std::clamp(v[0] * r + v[1] * g + v[2] * b + v[3] * a + bias, 0.0f, 1.0f);
            };
            const float outA = apply(m.aVector, m.biasVector[3]);
            // The clamped output alpha in byte steps. Multiplying the colours by it premultiplies
            // them for the new alpha.
            const float scale = outA * 255.0f;
            p[2] = clampedByte(apply(m.rVector, m.biasVector[0]) * scale);
            p[1] = clampedByte(apply(m.gVector, m.biasVector[1]) * scale);
            p[0] = clampedByte(apply(m.bVector, m.biasVector[2]) * scale);
            p[3] = clampedByte(scale);
        }
    }
}

// Result = foreground · mask + background · (1 − mask), on premultiplied bytes, alpha included.
// The mask, and the background unless it is empty, must cover the foreground's size, as their rows
// are read without checks.
PixelBuffer ownBlendedWithMask(const PixelBuffer& foreground, const PixelBuffer& background,
                               const ImagePlane& mask) {
    const int width = foreground.width();
    const int count = width * 4;
    PixelBuffer result(width, foreground.height());
    // One 8-bit weight per byte, so the mixing loop reads everything contiguously and runs in
    // 16-bit lanes.
    std::vector<std::uint8_t> pixelWeights(width);
    std::vector<std::uint8_t> weights(count);
    for (int y = 0; y < foreground.height(); ++y) {
        const float* m = mask.row(y);
        for (int x = 0; x < width; ++x)
            pixelWeights[x] =
                static_cast<std::uint8_t>(std::clamp(m[x], 0.0f, 1.0f) * 255.0f + 0.5f);
        for (int x = 0; x < width; ++x) {
            // The multiplication copies the weight into all four bytes, 0x80 becoming 0x80808080,
            // so each channel finds its own weight next to it.
            const std::uint32_t w = pixelWeights[x] * 0x01010101u;
            std::memcpy(weights.data() + x * 4, &w, 4);
        }
        const std::uint8_t* f = foreground.row(y);
        std::uint8_t* d = result.row(y);
        // An empty background acts as transparent black: its term drops out and the foreground
        // fades in all four channels.
        if (background.isEmpty()) {
            for (int i = 0; i < count; ++i) {
                const std::uint16_t v = static_cast<std::uint16_t>(f[i] * weights[i] + 128);
                // Together with the 128 above, this is a division by 255 rounded to nearest,
                // without dividing. For 200 at weight 128, v is 25728, and (25728 + 100) >> 8 is
                // 100, as 25600 / 255 = 100.4.
                d[i] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
            }
        } else {
            const std::uint8_t* b = background.row(y);
            for (int i = 0; i < count; ++i) {
                // The weights add up to 255, so the sum is at most 255 · 255 + 128 = 65153 and
                // fits 16 bits.
                const std::uint16_t v =
                    static_cast<std::uint16_t>(f[i] * weights[i] + b[i] * (255 - weights[i]) + 128);
                d[i] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
            }
        }
    }
    return result;
}

// Also turns away NaN and infinity, which would otherwise reach the conversions of radii to
// integers.
bool isUsableRadius(double radius) {
    return std::isfinite(radius) && radius > 0;
}

}  // namespace

// A buffer of the right size is kept with its old pixels, so the caller has to write every one of
// them.
void ensurePixelBuffer(PixelBuffer& target, int width, int height) {
    if (target.isEmpty() || target.width() != width || target.height() != height)
        target = PixelBuffer(width, height);
}

void gaussianBlur(const PixelBuffer& source, PixelBuffer& target, double radius,
                  ImageOperationKernel kernel) {
    if (source.isEmpty()) {
        target = PixelBuffer();
        return;
    }
    ensurePixelBuffer(target, source.width(), source.height());
    // An unusable radius means no blur, yet the target must still receive the picture.
    if (!isUsableRadius(radius)) {
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(target.row(y), source.row(y), static_cast<std::size_t>(source.width()) * 4);
        return;
    }
    if (kernel == ImageOperationKernel::openCV && openCVGaussianBlur(source, target, radius))
        return;
    // Pictures under 8 pixels on a side would shrink to a single row or column of blocks, so they
    // are blurred at full size whatever the radius.
    if (radius >= reducedGaussianLimit && source.width() >= 2 * reductionFactor &&
        source.height() >= 2 * reductionFactor) {
        reducedGaussianBlur(source, target, radius);
    } else {
        target = ownGaussianBlurred(source, radius);
    }
}

PixelBuffer gaussianBlurred(const PixelBuffer& source, double radius, ImageOperationKernel kernel) {
    PixelBuffer result;
    gaussianBlur(source, result, radius, kernel);
    return result;
}

void gaussianBlurInPlace(ImagePlane& plane, double radius, ImageOperationKernel kernel) {
    if (plane.isEmpty() || !isUsableRadius(radius)) return;
    // The own blur runs if another kernel was chosen or if the OpenCV call, which works in place
    // here, returns false.
    if (kernel != ImageOperationKernel::openCV || !openCVGaussianBlur(plane, plane, radius))
        plane = ownGaussianBlurred(plane, radius);
}

ImagePlane gaussianBlurred(const ImagePlane& source, double radius, ImageOperationKernel kernel) {
    ImagePlane result = source;
    gaussianBlurInPlace(result, radius, kernel);
    return result;
}

void gaussianBlurRegion(PixelBuffer& frame, PixelRect region, double radius,
                        ImageOperationKernel kernel) {
    if (frame.isEmpty() || !isUsableRadius(radius)) return;
    // The region may lie partly or wholly outside the frame. With x = −10 and width 50, the
    // columns 0 to 40 remain.
    const int left = std::clamp(region.x, 0, frame.width());
    const int top = std::clamp(region.y, 0, frame.height());
    // Using `left` as the lower bound keeps right from falling below it, so a region off the frame
    // comes out empty and is dropped below.
    const int right = std::clamp(region.x + std::max(region.width, 0), left, frame.width());
    const int bottom = std::clamp(region.y + std::max(region.height, 0), top, frame.height());
    if (right <= left || bottom <= top) return;
    // The blur sees a copy of the region alone, so pixels around it neither change nor bleed into
    // it.
    PixelBuffer patch(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        std::memcpy(patch.row(y - top), frame.row(y) + left * 4, patch.width() * 4);
    const PixelBuffer blurred = gaussianBlurred(patch, radius, kernel);
    for (int y = top; y < bottom; ++y)
        std::memcpy(frame.row(y) + left * 4, blurred.row(y - top), blurred.width() * 4);
}

// Dilation for fractional radii: the results of the two neighbouring whole radii are mixed. Radius
// 2.25 takes three quarters of radius 2 and one quarter of radius 3.
void morphologyMaximumInPlace(ImagePlane& plane, double radius, ImageOperationKernel kernel) {
    if (plane.isEmpty() || !isUsableRadius(radius)) return;
    const auto dilate = [&](const ImagePlane& source, ImagePlane& target, int r) {
        if (kernel != ImageOperationKernel::openCV || !openCVMorphologyMaximum(source, target, r))
            target = ownMorphologyMaximum(source, r);
    };
    const int lower = static_cast<int>(std::floor(radius));
    const float fraction = static_cast<float>(radius - lower);
    // A whole radius needs one dilation. It is at least 1 here, as zero was turned away above.
    if (fraction <= 0) {
        dilate(plane, plane, lower);
        return;
    }
    ImagePlane upper(plane.width, plane.height);
    // The larger radius has to come first, because the next step overwrites the plane that both
    // start from.
    dilate(plane, upper, lower + 1);
    // Below radius 1 the lower result is the plane itself, so 0.5 mixes the original evenly with
    // radius 1.
    if (lower > 0) dilate(plane, plane, lower);
    for (std::size_t i = 0; i < plane.values.size(); ++i)
        plane.values[i] += (upper.values[i] - plane.values[i]) * fraction;
}

ImagePlane morphologyMaximum(const ImagePlane& source, double radius, ImageOperationKernel kernel) {
    ImagePlane result = source;
    morphologyMaximumInPlace(result, radius, kernel);
    return result;
}

void lanczosScale(const ImagePlane& source, ImagePlane& target, int width, int height,
                  ImageOperationKernel kernel) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (source.isEmpty()) {
        // Without a source there is nothing to resample, but the caller still gets a plane of the
        // requested size.
        target = ImagePlane(width, height);
        return;
    }
    if (source.width == width && source.height == height) {
        if (&target != &source) target = source;
        return;
    }
    // The target is resized before the source is read, so for a real change of size they must be
    // two different planes.
    target.resize(width, height);
    if (kernel != ImageOperationKernel::openCV || !openCVLanczosScale(source, target))
        target = ownLanczosScaled(source, width, height);
}

ImagePlane lanczosScaled(const ImagePlane& source, int width, int height,
                         ImageOperationKernel kernel) {
    ImagePlane result;
    lanczosScale(source, result, width, height, kernel);
    return result;
}

ColorMatrix ColorMatrix::colorControls(double brightness, double contrast, double saturation) {
    constexpr float luma[3] = {0.2125f, 0.7154f, 0.0721f};
    const float s = static_cast<float>(saturation);
    const float k = static_cast<float>(contrast);
    // Brightness is added before contrast, and contrast turns about mid-grey: k · (x + brightness
    // − 0.5) + 0.5. With contrast 2 and brightness 0 the bias is −0.5, so 0.5 stays at 0.5.
    const float bias = k * static_cast<float>(brightness) + 0.5f * (1.0f - k);
    ColorMatrix m;
    std::array<float, 4>* rows[3] = {&m.rVector, &m.gVector, &m.bVector};
    // Saturation mixes each component with the luma. At 0 all three rows are the same grey, at 1
    // only the diagonal is left. The weights add up to 1, so each row sums to k and greys stay
    // grey. The alpha row keeps ColorMatrix's defaults.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            (*rows[row])[column] = k * ((1.0f - s) * luma[column] + (row == column ? s : 0.0f));
        (*rows[row])[3] = 0;
        m.biasVector[row] = bias;
    }
    return m;
}

// One matrix that does the work of `first` followed by this one, so the order matters. Applied in
// one go, intermediate values are not clamped to 0 … 1 as they would be between two separate
// calls.
ColorMatrix ColorMatrix::after(const ColorMatrix& first) const {
    const std::array<float, 4>* second[4] = {&rVector, &gVector, &bVector, &aVector};
    const std::array<float, 4>* inner[4] = {&first.rVector, &first.gVector, &first.bVector,
                                            &first.aVector};
    ColorMatrix m;
    std::array<float, 4>* out[4] = {&m.rVector, &m.gVector, &m.bVector, &m.aVector};
    for (int row = 0; row < 4; ++row) {
        float bias = biasVector[row];
        // The first matrix's bias passes through this one's coefficients: 0.1 behind a gain of 2
        // adds 0.2.
        for (int k = 0; k < 4; ++k) bias += (*second[row])[k] * first.biasVector[k];
        m.biasVector[row] = bias;
        for (int column = 0; column < 4; ++column) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += (*second[row])[k] * (*inner[k])[column];
            (*out[row])[column] = v;
        }
    }
    return m;
}

void applyColorMatrix(PixelBuffer& picture, const ColorMatrix& matrix,
                      ImageOperationKernel kernel) {
    if (picture.isEmpty()) return;
    if (kernel == ImageOperationKernel::openCV && openCVApplyColorMatrixToOpaque(picture, matrix))
        return;
    ownApplyColorMatrix(picture, matrix);
}

void applyGainBias(ImagePlane& plane, float gain, float bias) {
    // Nothing is clamped, so values may leave 0 … 1. Gain −1 with bias 1 inverts a mask: 0.25
    // becomes 0.75.
    for (float& v : plane.values) v = v * gain + bias;
}

PixelBuffer blendedWithMask(const PixelBuffer& foreground, const PixelBuffer& background,
                            const ImagePlane& mask, ImageOperationKernel kernel) {
    if (foreground.isEmpty()) return {};
    if (kernel == ImageOperationKernel::openCV)
        if (std::optional<PixelBuffer> blended =
                openCVBlendedWithMask(foreground, background, mask))
            return std::move(*blended);
    return ownBlendedWithMask(foreground, background, mask);
}

}  // namespace vexelo
