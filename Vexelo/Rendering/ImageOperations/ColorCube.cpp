/*
 * Replaces the colours of pictures by interpolating in a three-dimensional table. A premultiplied
 * BGRA pixel is first turned back into plain colour, that colour selects a grid cell, and the
 * cell's eight corner entries are blended by the distance along each axis. Two functions walk a
 * picture, one writing premultiplied pixels and the other a float plane with a single channel,
 * while lookup answers for one float colour. The constructor's size check is what keeps the later
 * indexing in bounds, as the per-pixel code checks nothing.
 */
#include "Vexelo/Rendering/ImageOperations/ColorCube.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"

namespace vexelo {

namespace {

// For each 8-bit component value: the lower grid index along an axis and the fraction
// towards the next one, so the per-pixel work is loads and lerps only.
struct CubeAxis {
    // Never above dimension − 2, so the neighbour at lower + 1 exists on each axis.
    std::array<int, 256> lower{};
    std::array<float, 256> fraction{};

    explicit CubeAxis(int dimension) {
        for (int v = 0; v < 256; ++v) {
            const float position = static_cast<float>(v) / 255.0f * (dimension - 1);
            // Without the cap, 255 would start a cell beyond the grid. With dimension 33 it has
            // position 32 and becomes index 31 with fraction 1, while 128 has position 16.06 and
            // becomes index 16 with fraction 0.06.
            const int i = std::min(static_cast<int>(position), dimension - 2);
            lower[v] = i;
            fraction[v] = position - static_cast<float>(i);
        }
    }
};

// The colour a premultiplied pixel stands for, as 8-bit components.
inline void unpremultipliedComponents(const std::uint8_t* p, int& r, int& g, int& b) {
    if (p[3] == 255) {
        r = p[2], g = p[1], b = p[0];
    } else if (p[3] == 0) {
        // A transparent pixel has no colour to recover; black avoids dividing by zero.
        r = g = b = 0;
    } else {
        const float scale = 255.0f / p[3];
        // A byte of 64 at alpha 128 becomes 64 · 255 / 128 + 0.5 = 128. The limit matters when a
        // component exceeds its alpha, because the result indexes 256-entry tables.
        r = std::min(255, static_cast<int>(p[2] * scale + 0.5f));
        g = std::min(255, static_cast<int>(p[1] * scale + 0.5f));
        b = std::min(255, static_cast<int>(p[0] * scale + 0.5f));
    }
}

// The cell a colour falls in: `base` counts floats, not entries, up to its lowest corner, and the
// fractions say how far along red, green and blue the colour lies.
struct CubeCorner {
    std::size_t base;
    float fr, fg, fb;
};

inline CubeCorner cubeCorner(const CubeAxis& axis, int dimension, int r, int g, int b) {
    const std::size_t n = static_cast<std::size_t>(dimension);
    // For dimension 3 and r = g = b = 128 each lower index is 1, which gives (1 + 3 + 9) · 4 = 52.
    return {(axis.lower[r] + n * axis.lower[g] + n * n * axis.lower[b]) * 4, axis.fraction[r],
            axis.fraction[g], axis.fraction[b]};
}

inline float trilinear(const float* cube, const CubeCorner& c, std::size_t dy, std::size_t dz,
                       int channel) {
    // The next red entry is 4 floats on, the next green dy and the next blue dz. Four blends along
    // red leave a square, two along green leave an edge, and one along blue leaves the value.
    const float* p = cube + c.base + channel;
    const float c00 = p[0] + (p[4] - p[0]) * c.fr;
    const float c10 = p[dy] + (p[dy + 4] - p[dy]) * c.fr;
    const float c01 = p[dz] + (p[dz + 4] - p[dz]) * c.fr;
    const float c11 = p[dz + dy] + (p[dz + dy + 4] - p[dz + dy]) * c.fr;
    const float c0 = c00 + (c10 - c00) * c.fg;
    const float c1 = c01 + (c11 - c01) * c.fg;
    return c0 + (c1 - c0) * c.fb;
}

// The four channels of an entry at once (GCC's vector extension: one SSE register).
typedef float FourFloats __attribute__((vector_size(16)));

inline FourFloats entryAt(const float* p) {
    FourFloats v;
    // The table is only sure to be aligned for floats; a copy avoids the 16-byte alignment that
    // reading through a vector pointer would assume.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The same blends in the same order as trilinear, with each fraction applied to all four lanes.
inline FourFloats trilinearEntry(const float* cube, const CubeCorner& c, std::size_t dy,
                                 std::size_t dz) {
    const float* p = cube + c.base;
    const FourFloats c000 = entryAt(p), c100 = entryAt(p + 4);
    const FourFloats c010 = entryAt(p + dy), c110 = entryAt(p + dy + 4);
    const FourFloats c001 = entryAt(p + dz), c101 = entryAt(p + dz + 4);
    const FourFloats c011 = entryAt(p + dz + dy), c111 = entryAt(p + dz + dy + 4);
    const FourFloats c00 = c000 + (c100 - c000) * c.fr;
    const FourFloats c10 = c010 + (c110 - c010) * c.fr;
    const FourFloats c01 = c001 + (c101 - c001) * c.fr;
    const FourFloats c11 = c011 + (c111 - c011) * c.fr;
    const FourFloats c0 = c00 + (c10 - c00) * c.fg;
    const FourFloats c1 = c01 + (c11 - c01) * c.fg;
    return c0 + (c1 - c0) * c.fb;
}

}  // namespace

ColorCube::ColorCube(int dimension, std::vector<float> values)
    : m_dimension(dimension), m_values(std::move(values)) {
    // The values have already been moved, so the member is measured and not the parameter. The
    // dimension is tested first, which keeps a negative one out of the unsigned product.
    if (dimension < 2 ||
        m_values.size() != 4u * static_cast<std::size_t>(dimension) * dimension * dimension)
        throw std::invalid_argument("A colour cube needs 4 · dimension³ values, dimension ≥ 2");
}

void ColorCube::lookup(float r, float g, float b, float out[4]) const {
    const auto position = [&](float v, int& lower) {
        // Works on the exact float position, where the picture functions use the 256 steps of
        // CubeAxis.
        const float p = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(m_dimension - 1);
        lower = std::min(static_cast<int>(p), m_dimension - 2);
        return p - static_cast<float>(lower);
    };
    int ir = 0, ig = 0, ib = 0;
    const float fr = position(r, ir);
    const float fg = position(g, ig);
    const float fb = position(b, ib);
    const std::size_t n = static_cast<std::size_t>(m_dimension);
    const CubeCorner corner{(ir + n * ig + n * n * ib) * 4, fr, fg, fb};
    for (int c = 0; c < 4; ++c) out[c] = trilinear(m_values.data(), corner, n * 4, n * n * 4, c);
}

PixelBuffer appliedColorCube(const PixelBuffer& source, const ColorCube& cube) {
    PixelBuffer result;
    applyColorCube(source, cube, result);
    return result;
}

ImagePlane colorCubeChannel(const PixelBuffer& source, const ColorCube& cube, int channel) {
    ImagePlane result;
    colorCubeChannel(source, cube, channel, result);
    return result;
}

// Each pixel is read completely before its result is written, and a buffer of the right size is
// kept, so `source` and `result` may be the same object.
void applyColorCube(const PixelBuffer& source, const ColorCube& cube, PixelBuffer& result) {
    if (source.isEmpty()) {
        result = PixelBuffer();
        return;
    }
    const int n = cube.dimension();
    const CubeAxis axis(n);
    const std::size_t dy = static_cast<std::size_t>(n) * 4;
    const std::size_t dz = dy * n;
    const float* values = cube.values().data();
    const FourFloats zero = {0, 0, 0, 0};
    const FourFloats one = {1, 1, 1, 1};
    ensurePixelBuffer(result, source.width(), source.height());
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* d = result.row(y);
        for (int x = 0; x < source.width(); ++x, s += 4, d += 4) {
            int r = 0, g = 0, b = 0;
            unpremultipliedComponents(s, r, g, b);
            // Clamped lane-wise without branches; the products then stay within 0 … 255.
            FourFloats v = trilinearEntry(values, cubeCorner(axis, n, r, g, b), dy, dz);
            v = v < zero ? zero : v;
            v = v > one ? one : v;
            // The table's alpha scales the pixel's own, and multiplying the colour by the product
            // premultiplies it again. Table alpha 0.5 on a pixel with alpha 200 gives 100, and a
            // full red is then stored as 100.
            const float alpha = v[3] * static_cast<float>(s[3]);
            const FourFloats scaled = v * alpha + 0.5f;
            // The table's lanes run red, green, blue, while the bytes in memory run blue, green,
            // red.
            d[2] = static_cast<std::uint8_t>(scaled[0]);
            d[1] = static_cast<std::uint8_t>(scaled[1]);
            d[0] = static_cast<std::uint8_t>(scaled[2]);
            d[3] = static_cast<std::uint8_t>(alpha + 0.5f);
        }
    }
}

void colorCubeChannel(const PixelBuffer& source, const ColorCube& cube, int channel,
                      ImagePlane& result) {
    if (source.isEmpty()) {
        result = ImagePlane();
        return;
    }
    channel = std::clamp(channel, 0, 3);
    const int n = cube.dimension();
    const CubeAxis axis(n);
    const std::size_t dy = static_cast<std::size_t>(n) * 4;
    const std::size_t dz = dy * n;
    const float* values = cube.values().data();
    result.resize(source.width(), source.height());
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* s = source.row(y);
        float* d = result.row(y);
        for (int x = 0; x < source.width(); ++x, s += 4) {
            int r = 0, g = 0, b = 0;
            unpremultipliedComponents(s, r, g, b);
            // The channel is weighted by the source's alpha alone, not by the table's, and is not
            // clamped: table values outside 0 … 1 reach the plane.
            d[x] = trilinear(values, cubeCorner(axis, n, r, g, b), dy, dz, channel) *
                   (static_cast<float>(s[3]) * (1.0f / 255.0f));
        }
    }
}

}  // namespace vexelo
