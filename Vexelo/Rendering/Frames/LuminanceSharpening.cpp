/*
 * Builds two float planes over the whole picture, the luminance and its horizontal blur, then
 * finishes the blur vertically while writing the output rows. Both passes go through
 * forEachRowBand, which returns only after its threads have joined, so the second pass finds both
 * planes complete. One set of weights from gaussianTaps serves both directions, because a Gaussian
 * blur splits into a horizontal and a vertical pass.
 */
#include "Vexelo/Rendering/Frames/LuminanceSharpening.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vexelo {

namespace {

// Rows [begin, end) of `rows`, split into bands over the machine's cores; small pictures run on
// the caller's thread.
template <class Work>
void forEachRowBand(int rows, const Work& work) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // One band per 64 rows, limited to eight and to the number of cores: 1080 rows ask for 16 and
    // get 8 on an eight-core machine, while 127 rows stay on the caller's thread.
    const int bands = std::clamp(rows / 64, 1, std::min(cores, 8));
    if (bands == 1) {
        work(0, rows);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(bands - 1));
    // Neighbouring bands share a boundary, so no row is skipped or done twice when the division is
    // uneven: 200 rows in 3 bands start at 0, 66 and 133.
    const auto bandStart = [&](int band) { return rows * band / bands; };
    for (int band = 1; band < bands; ++band)
        threads.emplace_back([&, band] { work(bandStart(band), bandStart(band + 1)); });
    work(0, bandStart(1));
    for (std::thread& t : threads) t.join();
}

// The weights reach three standard deviations to each side, and at least one pixel: sigma 1 gives
// 7 taps, sigma 0.2 gives 3.
std::vector<float> gaussianTaps(double sigma) {
    const int reach = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> taps(static_cast<std::size_t>(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        taps[static_cast<std::size_t>(i + reach)] = static_cast<float>(w);
        sum += w;
    }
    // Weights that add up to one make a flat area blur to itself, so it gets no detail added.
    for (float& t : taps) t = static_cast<float>(t / sum);
    return taps;
}

}  // namespace

void sharpenLuminance(const PixelBuffer& source, PixelBuffer& destination,
                      LuminanceSharpening parameters) {
    if (source.isEmpty()) return;
    if (destination.width() != source.width() || destination.height() != source.height())
        throw std::invalid_argument("sharpening needs a destination of the source's size");
    const int width = source.width();
    const int height = source.height();
    const double sigma = std::isfinite(parameters.radius) ? parameters.radius : 0;
    const float amount =
        std::isfinite(parameters.sharpness) ? static_cast<float>(parameters.sharpness) : 0.0f;
    // NaN and infinite parameters have become 0 by now and end in a plain copy. A negative
    // sharpness goes on and softens, since the detail is then subtracted.
    if (sigma <= 0 || amount == 0) {
        if (!destination.sharesPixelsWith(source))
            for (int y = 0; y < height; ++y)
                std::copy_n(source.row(y), static_cast<std::size_t>(width) * 4, destination.row(y));
        return;
    }
    const std::vector<float> taps = gaussianTaps(sigma);
    const int reach = static_cast<int>(taps.size() / 2);
    const std::size_t w = static_cast<std::size_t>(width);

    // Luminance (Rec. 709 weights) and its horizontal blur, then the vertical blur per row.
    std::vector<float> luma(w * static_cast<std::size_t>(height));
    std::vector<float> across(luma.size());
    forEachRowBand(height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* in = source.row(y);
            float* l = &luma[static_cast<std::size_t>(y) * w];
            for (std::size_t x = 0; x < w; ++x)
                l[x] = 0.0722f * in[4 * x] + 0.7152f * in[4 * x + 1] + 0.2126f * in[4 * x + 2];
            float* a = &across[static_cast<std::size_t>(y) * w];
            for (int x = 0; x < width; ++x) {
                float sum = 0;
                for (int k = -reach; k <= reach; ++k)
                    sum += taps[static_cast<std::size_t>(k + reach)] *
                           l[std::clamp(x + k, 0, width - 1)];
                a[x] = sum;
            }
        }
    });
    forEachRowBand(height, [&](int begin, int end) {
        std::vector<float> blurred(w);
        for (int y = begin; y < end; ++y) {
            std::fill(blurred.begin(), blurred.end(), 0.0f);
            // Whole weighted rows are summed instead of walking down columns, which keeps memory
            // access sequential. Rows past the top or bottom repeat the edge row.
            for (int k = -reach; k <= reach; ++k) {
                const float tap = taps[static_cast<std::size_t>(k + reach)];
                const float* a =
                    &across[static_cast<std::size_t>(std::clamp(y + k, 0, height - 1)) * w];
                for (std::size_t x = 0; x < w; ++x) blurred[x] += tap * a[x];
            }
            const float* l = &luma[static_cast<std::size_t>(y) * w];
            const std::uint8_t* in = source.row(y);
            std::uint8_t* out = destination.row(y);
            for (std::size_t x = 0; x < w; ++x) {
                // With amount 1, luminance 120 and blur 100, the detail is 20, and a pixel of 100,
                // 120, 130 becomes 120, 140, 150 if alpha allows it.
                const float detail = amount * (l[x] - blurred[x]);
                const float alpha = in[4 * x + 3];
                for (std::size_t c = 0; c < 3; ++c)
                    out[4 * x + c] = static_cast<std::uint8_t>(
                        std::clamp(in[4 * x + c] + detail, 0.0f, alpha) + 0.5f);
                out[4 * x + 3] = in[4 * x + 3];
            }
        }
    });
}

}  // namespace vexelo
