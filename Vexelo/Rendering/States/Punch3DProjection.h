#pragma once

// The tilt of a 3D punch reduced to a plane projective mapping between the flat output frame and
// its tilted image. Positions are normalised output coordinates: (0, 0) top-left, (1, 1)
// bottom-right, y down.

#include <array>

namespace vexelo {

struct CanvasRect;
struct CanvasSize;

struct Punch3DProjection {
    using Float2 = std::array<float, 2>;
    using Float4 = std::array<float, 4>;

    // Rows of the inverse homography: an output position p = (x, y, 1) maps to the flat-frame
    // position (row0 · p, row1 · p) / (row2 · p). The defaults are the identity, zero corners
    // and no dim: what the compositor sends when no punch is active.
    Float4 invHomographyRow0{1, 0, 0, 0};
    Float4 invHomographyRow1{0, 1, 0, 0};
    Float4 invHomographyRow2{0, 0, 1, 0};
    Float2 cornerTL{};
    Float2 cornerTR{};
    Float2 cornerBL{};
    Float2 cornerBR{};
    Float2 srcCornerTL{};
    Float2 srcCornerTR{};
    Float2 srcCornerBL{};
    Float2 srcCornerBR{};
    // Darkening 0…0.6 when the plane faces away from the viewer.
    float backFaceDim = 0;

    bool operator==(const Punch3DProjection&) const = default;
};

// contentRect: the screen content in normalised output coordinates; its centre is the pivot.
// outputSize: output pixels. perspective: eye distance in pixels (below 100 counts as 100).
// lateralOffset: horizontal shift in fractions of the output width. Pure; never fails.
Punch3DProjection punch3DProjection(const CanvasRect& contentRect, const CanvasSize& outputSize,
                                    double rotateXDeg, double rotateYDeg, double rotateZDeg,
                                    double scale, double perspective, double lateralOffset);

}  // namespace vexelo
