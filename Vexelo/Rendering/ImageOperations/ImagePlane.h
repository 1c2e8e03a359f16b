#pragma once

// A one-channel picture of floats, used for mattes: values are nominally 0 (background) … 1
// (foreground) but operations may push them outside that range; readers clamp.

#include <cstddef>
#include <vector>

namespace vexelo {

struct ImagePlane {
    int width = 0;
    int height = 0;
    std::vector<float> values;  // row-major, width × height

    ImagePlane() = default;
    // A plane of the given size filled with `value`; a size not above 0 gives an empty plane.
    ImagePlane(int width, int height, float value = 0);

    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Takes the given size, keeping the storage when it is large enough; values are left as
    // they were (callers overwrite them).
    void resize(int width, int height);
    float* row(int y) { return values.data() + static_cast<std::size_t>(y) * width; }
    const float* row(int y) const { return values.data() + static_cast<std::size_t>(y) * width; }
    float at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace vexelo
