#include "Vexelo/UI/Hover/KelvarBoxBlur.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vexelo {

namespace {

// One box pass over a sequence of `count` lines (pixels of a row, or rows of a plane) of `size`
// bytes each (`Size` when known at compile time, so that a pixel's comparison and sums unroll).
// Where all lines of a window are alike their mean is that line, so long stretches of one colour
// (a panel's inside, the clear margin around it) are stepped over and only the edges are summed.
// Lines are read from `sourceLine` and written to `targetLine`, which starts as a copy of them.
template <std::size_t Size, typename SourceAt, typename TargetAt>
void boxBlurLines(int count, std::size_t runtimeSize, int half,
                  const std::vector<std::uint8_t>& quotient, const SourceAt& sourceLine,
                  const TargetAt& targetLine) {
    const std::size_t size = Size ? Size : runtimeSize;
    const int window = 2 * half + 1;
    // Padded position p is line p - half; positions outside the lines are clear.
    const int padded = count + 2 * half + 1;
    const auto lineAt = [&](int p) -> const std::uint8_t* {
        return p >= half && p < half + count ? sourceLine(p - half) : nullptr;
    };
    const auto alike = [&](int a, int b) {
        const std::uint8_t* la = lineAt(a);
        const std::uint8_t* lb = lineAt(b);
        if (la && lb) return std::memcmp(la, lb, size) == 0;
        const std::uint8_t* line = la ? la : lb;
        return !line || std::all_of(line, line + size, [](std::uint8_t v) { return v == 0; });
    };
    std::vector<unsigned> sums(size);
    const auto add = [&](int p) {
        if (const std::uint8_t* line = lineAt(p))
            for (std::size_t k = 0; k < size; ++k) sums[k] += line[k];
    };
    const auto remove = [&](int p) {
        if (const std::uint8_t* line = lineAt(p))
            for (std::size_t k = 0; k < size; ++k) sums[k] -= line[k];
    };
    bool summed = false;
    // The last position of the run of alike lines that holds position `runFrom` onwards; each
    // position is compared once.
    int runFrom = -1;
    int runEnd = -1;
    for (int i = 0; i < count;) {
        if (i > runEnd) {
            runFrom = i;
            runEnd = i;
            while (runEnd + 1 < padded && alike(runEnd, runEnd + 1)) ++runEnd;
        }
        // Line i's window is positions i to i + 2 * half.
        if (runFrom <= i && runEnd >= i + 2 * half) {
            i = std::min(count - 1, runEnd - 2 * half) + 1;
            summed = false;
            continue;
        }
        if (!summed) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int p = i; p < i + window; ++p) add(p);
            summed = true;
        }
        std::uint8_t* out = targetLine(i);
        for (std::size_t k = 0; k < size; ++k) out[k] = quotient[sums[k]];
        remove(i);
        add(i + window);
        ++i;
    }
}

}  // namespace

void kelvarBoxBlurPass(std::uint8_t* bits, std::ptrdiff_t stride, int width, int height,
                       int channels, int half, bool alongColumns) {
    if (half <= 0 || width <= 0 || height <= 0 || channels <= 0) return;
    const int window = 2 * half + 1;
    std::vector<std::uint8_t> quotient(static_cast<std::size_t>(255 * window + 1));
    for (std::size_t sum = 0; sum < quotient.size(); ++sum)
        quotient[sum] = static_cast<std::uint8_t>(sum / static_cast<std::size_t>(window));
    const std::size_t pixel = static_cast<std::size_t>(channels);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * pixel;
    if (!alongColumns) {
        std::vector<std::uint8_t> line(rowBytes);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = bits + y * stride;
            std::copy(row, row + rowBytes, line.begin());
            const auto from = [&](int x) -> const std::uint8_t* {
                return line.data() + std::size_t(x) * pixel;
            };
            const auto to = [&](int x) { return row + std::size_t(x) * pixel; };
            if (pixel == 1)
                boxBlurLines<1>(width, pixel, half, quotient, from, to);
            else if (pixel == 4)
                boxBlurLines<4>(width, pixel, half, quotient, from, to);
            else
                boxBlurLines<0>(width, pixel, half, quotient, from, to);
        }
        return;
    }
    std::vector<std::uint8_t> source(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy(bits + y * stride, bits + y * stride + static_cast<std::ptrdiff_t>(rowBytes),
                  source.begin() + static_cast<std::ptrdiff_t>(rowBytes * std::size_t(y)));
    boxBlurLines<0>(
        height, rowBytes, half, quotient,
        [&](int y) -> const std::uint8_t* { return source.data() + rowBytes * std::size_t(y); },
        [&](int y) { return bits + y * stride; });
}

}  // namespace vexelo
