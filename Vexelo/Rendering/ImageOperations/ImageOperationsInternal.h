#pragma once

// What the image operations' files share: the OpenCV kernels (in the vision module, which loads
// on their first call) and small pixel helpers.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"

namespace vexelo::imageoperations {

// Targets are sized by the caller; `target` may be `source` where both are planes. Each is
// false (nothing for the blend), with the target untouched, when the vision module cannot be
// loaded: the caller then uses its own loops.
bool openCVGaussianBlur(const PixelBuffer& source, PixelBuffer& target, double radius);
bool openCVGaussianBlur(const ImagePlane& source, ImagePlane& target, double radius);
bool openCVMorphologyMaximum(const ImagePlane& source, ImagePlane& target, int radius);
bool openCVLanczosScale(const ImagePlane& source, ImagePlane& target);
// False also when the picture is not opaque.
bool openCVApplyColorMatrixToOpaque(PixelBuffer& picture, const ColorMatrix& matrix);
std::optional<PixelBuffer> openCVBlendedWithMask(const PixelBuffer& foreground,
                                                 const PixelBuffer& background,
                                                 const ImagePlane& mask);

// Whether (x, y) lies in the disc used by the morphology maximum.
inline bool isInsideDilationDisc(int x, int y, int radius) {
    return x * x + y * y <= radius * radius;
}

inline std::uint8_t clampedByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace vexelo::imageoperations
