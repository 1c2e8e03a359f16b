#pragma once

// A colour lookup table: dimension³ entries of four floats (red, green, blue, alpha) for the
// grid colours (i, j, k) / (dimension − 1), entry index i + dimension·j + dimension²·k (red
// varies fastest). Lookups interpolate trilinearly between grid points.

#include <cstdint>
#include <memory>
#include <vector>

namespace vexelo {

class ColorCube {
public:
    // Throws std::invalid_argument when dimension is below 2 or `values` does not hold
    // 4 · dimension³ floats.
    ColorCube(int dimension, std::vector<float> values);

    int dimension() const { return m_dimension; }
    const std::vector<float>& values() const { return m_values; }

    // The interpolated entry for a colour whose components are 0 … 1 (clamped).
    void lookup(float r, float g, float b, float out[4]) const;

private:
    int m_dimension = 0;
    std::vector<float> m_values;
};

}  // namespace vexelo
