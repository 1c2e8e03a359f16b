#pragma once

// Pixel probes of BGRA frame buffers for tests: one pixel's channels, a fill, and the bounds of
// the pixels a test looks for.

#include <QRect>
#include <algorithm>
#include <cstdint>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::test_pixels {

struct Bgra {
    int b = 0;
    int g = 0;
    int r = 0;
    int a = 0;

    bool operator==(const Bgra&) const = default;
};

inline Bgra pixelAt(const PixelBuffer& buffer, int x, int y) {
    const std::uint8_t* p = buffer.row(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

inline void fill(PixelBuffer& buffer, Bgra colour) {
    for (int y = 0; y < buffer.height(); ++y) {
        std::uint8_t* p = buffer.row(y);
        for (int x = 0; x < buffer.width(); ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(colour.b);
            p[1] = static_cast<std::uint8_t>(colour.g);
            p[2] = static_cast<std::uint8_t>(colour.r);
            p[3] = static_cast<std::uint8_t>(colour.a);
        }
    }
}

// The pixel bounds of every pixel `matches` accepts; null when none does.
template <class Matches>
QRect boundsOf(const PixelBuffer& buffer, Matches matches) {
    int left = buffer.width(), top = buffer.height(), right = -1, bottom = -1;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            if (!matches(pixelAt(buffer, x, y))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace vexelo::test_pixels
