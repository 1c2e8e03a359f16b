/*
 * Keeps width × height equal to the number of values, widening to size_t before multiplying so
 * that a large plane does not overflow int.
 */
#include "Vexelo/Rendering/ImageOperations/ImagePlane.h"

namespace vexelo {

ImagePlane::ImagePlane(int width, int height, float value) {
    if (width <= 0 || height <= 0) return;
    this->width = width;
    this->height = height;
    values.assign(static_cast<std::size_t>(width) * height, value);
}

void ImagePlane::resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        *this = ImagePlane();
        return;
    }
    this->width = width;
    this->height = height;
    // Old values keep their index, not their (x, y), when the width changes.
    values.resize(static_cast<std::size_t>(width) * height);
}

}  // namespace vexelo
