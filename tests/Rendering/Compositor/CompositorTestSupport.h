/*
 * Builds small BGRA frames and reads single pixels back for comparison. Colours go in straight
 * through setPixel, which solidFrame also uses, and come out of pixelAt premultiplied, so a
 * translucent pixel does not read back as it was given. Coordinates are not checked and must lie
 * inside the buffer.
 */
#pragma once

// Small frames and pixel probes shared by the compositor's tests.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::compositor_test_support {

// Straight colour in 0…255, opaque unless said; stored premultiplied.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline void setPixel(PixelBuffer& buffer, int x, int y, Rgba c) {
    std::uint8_t* p = buffer.row(y) + x * 4;
    // The integer division rounds down: red 200 at alpha 128 is stored as 100.
    p[0] = static_cast<std::uint8_t>(c.b * c.a / 255);
    p[1] = static_cast<std::uint8_t>(c.g * c.a / 255);
    p[2] = static_cast<std::uint8_t>(c.r * c.a / 255);
    p[3] = static_cast<std::uint8_t>(c.a);
}

inline PixelBuffer solidFrame(int w, int h, Rgba c) {
    PixelBuffer buffer(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) setPixel(buffer, x, y, c);
    }
    return buffer;
}

// The premultiplied pixel as stored.
inline Rgba pixelAt(const PixelBuffer& buffer, int x, int y) {
    const std::uint8_t* p = buffer.row(y) + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

// The tolerance is inclusive and holds for each channel by itself, alpha included.
inline bool near(Rgba a, Rgba b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace vexelo::compositor_test_support
