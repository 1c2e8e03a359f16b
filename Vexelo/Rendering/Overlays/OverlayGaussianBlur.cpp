/*
 * Blurs with a separable kernel: a horizontal pass reads the bytes into a float buffer, and a
 * vertical pass writes the result back over the same bytes. Both share one table of normalised
 * weights and split their rows into bands for threads. They cover the rectangle of non-transparent
 * pixels, found first and widened by the kernel's reach. The first pass has to be finished before
 * the second starts, since the second overwrites what the first reads and needs its complete rows;
 * forEachRowBand ensures this by joining its threads before it returns.
 */
#include "Vexelo/Rendering/Overlays/OverlayGaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace vexelo {

namespace {

struct BlurBounds {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
    bool isEmpty() const { return right <= left || bottom <= top; }
};

// The smallest rectangle holding every pixel with some alpha; premultiplied pixels outside it
// are all zero.
BlurBounds opaqueBounds(const std::uint8_t* pixels, int width, int height,
                        std::size_t bytesPerRow) {
    // Starts inside out, so the first row with content sets all four edges, and a picture without
    // any stays empty: for 4 × 3 pixels left stays 4 and right stays 0.
    BlurBounds bounds{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * bytesPerRow;
        int first = -1;
        for (int x = 0; x < width; ++x)
            if (row[4 * x + 3] != 0) {
                first = x;
                break;
            }
        if (first < 0) continue;
        int last = first;
        for (int x = width - 1; x > first; --x)
            if (row[4 * x + 3] != 0) {
                last = x;
                break;
            }
        bounds.left = std::min(bounds.left, first);
        bounds.right = std::max(bounds.right, last + 1);
        bounds.top = std::min(bounds.top, y);
        // Rows are visited downwards, so the latest one with content is the lowest and no max is
        // needed.
        bounds.bottom = y + 1;
    }
    return bounds;
}

// Runs `work` over [first, end) in bands of rows, one thread per band, the calling thread
// taking the first. Small areas stay on the calling thread.
template <class Work>
void forEachRowBand(int first, int end, Work&& work) {
    constexpr int rowsPerBandAtLeast = 32;
    const int rows = end - first;
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 100 rows on 8 hardware threads give 100 / 32 = 3 bands; 20 rows give 0, which is raised to
    // 1. hardware_concurrency may report 0, and clamp needs an upper bound of at least 1.
    const int bands = std::clamp(rows / rowsPerBandAtLeast, 1, hardware);
    if (bands == 1) {
        work(first, end);
        return;
    }
    // The threads join when this vector is destroyed on return, so `work` and all it refers to
    // outlive them.
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(bands - 1));
    // Multiplying before dividing spreads the remainder and leaves no gap or overlap between
    // neighbours: 100 rows from 0 in 3 bands split at 33 and 66 and end at 100.
    const auto bandStart = [&](int band) { return first + rows * band / bands; };
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back(
            [&work, from = bandStart(band), to = bandStart(band + 1)] { work(from, to); });
    work(first, bandStart(1));
}

std::vector<float> gaussianWeights(double sigma, int reach) {
    std::vector<float> weights(static_cast<std::size_t>(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        weights[static_cast<std::size_t>(i + reach)] = static_cast<float>(w);
        sum += w;
    }
    // Dividing by the sum makes the weights add up to about 1, which keeps evenly filled areas at
    // their brightness although the curve is cut off at `reach`. For sigma 1 and reach 3 the sum
    // is about 2.506, so the centre weight becomes about 0.399.
    for (float& w : weights) w = static_cast<float>(w / sum);
    return weights;
}

}  // namespace

void blurPremultipliedBGRA(std::uint8_t* pixels, int width, int height, std::size_t bytesPerRow,
                           double radius) {
    if (!(radius > 0) || width < 1 || height < 1) return;
    const BlurBounds content = opaqueBounds(pixels, width, height, bytesPerRow);
    if (content.isEmpty()) return;

    // Three deviations hold all but a negligible part of the curve.
    const double reachLimit = std::max(width, height);
    // Taps further away than the longer side would meet only transparent pixels. The cap is
    // applied while the value is still a double, so a huge radius cannot overflow the int. A
    // radius of 2.5 gives ceil(7.5) = 8.
    const int reach = static_cast<int>(std::min(std::ceil(3 * radius), reachLimit));
    const std::vector<float> weights = gaussianWeights(radius, reach);
    const int taps = 2 * reach + 1;

    // With content in columns 10 to 19 of a 100 pixel wide picture and a reach of 8, the area runs
    // from 2 up to, but not including, 28.
    const BlurBounds area{std::max(0, content.left - reach), std::max(0, content.top - reach),
                          std::min(width, content.right + reach),
                          std::min(height, content.bottom + reach)};
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    const std::size_t rowFloats = static_cast<std::size_t>(areaWidth) * 4;

    // Horizontal pass into floats. Rows outside the content are zero and stay zero.
    std::vector<float> horizontal(rowFloats * static_cast<std::size_t>(areaHeight), 0.0f);
    forEachRowBand(content.top, content.bottom, [&](int firstRow, int endRow) {
        // Each band has its own row buffer, so threads share no scratch memory. The `reach` pixels
        // at either end stay zero and stand for transparent neighbours, which spares the inner
        // loop any bounds check.
        std::vector<float> padded(rowFloats + static_cast<std::size_t>(2 * reach) * 4, 0.0f);
        float* into = padded.data() + static_cast<std::size_t>(reach) * 4;
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t* source = pixels + static_cast<std::size_t>(y) * bytesPerRow +
                                         static_cast<std::size_t>(area.left) * 4;
            for (std::size_t j = 0; j < rowFloats; ++j) into[j] = source[j];
            float* out = horizontal.data() + static_cast<std::size_t>(y - area.top) * rowFloats;
            for (int t = 0; t < taps; ++t) {
                const float w = weights[static_cast<std::size_t>(t)];
                // Starting t pixels into the padded row pairs output pixel x with source pixel x +
                // t - reach. With a reach of 2, t = 0 reads two pixels to the left and t = 2 the
                // pixel itself.
                const float* shifted = padded.data() + static_cast<std::size_t>(t) * 4;
                for (std::size_t j = 0; j < rowFloats; ++j) out[j] += w * shifted[j];
            }
        }
    });

    // Vertical pass back into bytes.
    forEachRowBand(area.top, area.bottom, [&](int firstRow, int endRow) {
        std::vector<float> sum(rowFloats);
        for (int y = firstRow; y < endRow; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            // Rows beyond the area would only add zeros, so they are skipped. The remaining
            // weights are not scaled up to make good for them, which is why the blur fades at a
            // picture edge.
            const int from = std::max(area.top, y - reach);
            const int to = std::min(area.bottom - 1, y + reach);
            for (int yy = from; yy <= to; ++yy) {
                const float w = weights[static_cast<std::size_t>(yy - y + reach)];
                const float* row =
                    horizontal.data() + static_cast<std::size_t>(yy - area.top) * rowFloats;
                for (std::size_t j = 0; j < rowFloats; ++j) sum[j] += w * row[j];
            }
            std::uint8_t* target = pixels + static_cast<std::size_t>(y) * bytesPerRow +
                                   static_cast<std::size_t>(area.left) * 4;
            // Adding 0.5 makes the truncating cast round to nearest: 127.6 becomes 128. The clamp
            // keeps small excesses in the float sums within a byte.
            for (std::size_t j = 0; j < rowFloats; ++j)
                target[j] = static_cast<std::uint8_t>(std::clamp(sum[j] + 0.5f, 0.0f, 255.0f));
            // Rounding may lift a colour above its alpha; premultiplied colour never exceeds it.
            for (int x = 0; x < areaWidth; ++x) {
                std::uint8_t* pixel = target + 4 * x;
                for (int c = 0; c < 3; ++c) pixel[c] = std::min(pixel[c], pixel[3]);
            }
        }
    });
}

}  // namespace vexelo
