#pragma once

// What the image operations' files share: the OpenCV kernels (defined where OpenCV is
// included) and small pixel helpers.

#include <algorithm>
#include <cstdint>

#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"

namespace vexelo::imageoperations {

// Targets are sized by the caller; `target` may be `source` where both are planes.
void openCVGaussianBlur(const PixelBuffer& source, PixelBuffer& target, double radius);
void openCVGaussianBlur(const ImagePlane& source, ImagePlane& target, double radius);
void openCVMorphologyMaximum(const ImagePlane& source, ImagePlane& target, int radius);
void openCVLanczosScale(const ImagePlane& source, ImagePlane& target);
// False when the picture is not opaque (the caller then uses its own loops).
bool openCVApplyColorMatrixToOpaque(PixelBuffer& picture, const ColorMatrix& matrix);
PixelBuffer openCVBlendedWithMask(const PixelBuffer& foreground, const PixelBuffer& background,
                                  const ImagePlane& mask);

// Whether (x, y) lies in the disc used by the morphology maximum.
inline bool isInsideDilationDisc(int x, int y, int radius) {
    return x * x + y * y <= radius * radius;
}

inline std::uint8_t clampedByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace vexelo::imageoperations
