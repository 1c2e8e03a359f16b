#pragma once

// Picture operations on premultiplied BGRA buffers and on float planes: Gaussian blur,
// dilation, Lanczos scaling, colour matrix, colour controls, 64-cube colour lookup and blending
// through a mask. Each operation has the kernel that measured fastest as its default; the other
// stays selectable so the benchmark and the tests can hold the two side by side.

#include <array>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/ImageOperations/ImagePlane.h"

namespace vexelo {

class ColorCube;

enum class ImageOperationKernel { openCV, ownLoops };

// A rectangle of whole pixels, origin at the top left.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

// Operations that take a `target` write into it, reusing its storage when it already has the
// right size, so a caller that keeps its targets (to itself) between frames allocates nothing
// in the steady state. The others return a new picture.

// Gaussian blur with standard deviation `radius` pixels; pixels past the edges repeat the
// edge (the picture is clamped to its extent before blurring). A radius not above 0 or not
// finite copies the picture unchanged.
PixelBuffer gaussianBlurred(const PixelBuffer& source, double radius,
                            ImageOperationKernel kernel = ImageOperationKernel::ownLoops);
void gaussianBlur(const PixelBuffer& source, PixelBuffer& target, double radius,
                  ImageOperationKernel kernel = ImageOperationKernel::ownLoops);
ImagePlane gaussianBlurred(const ImagePlane& source, double radius,
                           ImageOperationKernel kernel = ImageOperationKernel::openCV);
void gaussianBlurInPlace(ImagePlane& plane, double radius,
                         ImageOperationKernel kernel = ImageOperationKernel::openCV);

// Blurs the pixels of `region` (clipped to the frame) in place, reading only pixels inside
// the region, so nothing of the region's content spreads outside it and nothing outside it is
// written.
void gaussianBlurRegion(PixelBuffer& frame, PixelRect region, double radius,
                        ImageOperationKernel kernel = ImageOperationKernel::ownLoops);

// Morphology maximum (dilation) over a disc of `radius` pixels. A fractional radius blends the
// dilations of the two whole radii around it; a radius not above 0 changes nothing.
ImagePlane morphologyMaximum(const ImagePlane& source, double radius,
                             ImageOperationKernel kernel = ImageOperationKernel::openCV);
void morphologyMaximumInPlace(ImagePlane& plane, double radius,
                              ImageOperationKernel kernel = ImageOperationKernel::openCV);

// Lanczos resampling to width × height (each at least 1).
ImagePlane lanczosScaled(const ImagePlane& source, int width, int height,
                         ImageOperationKernel kernel = ImageOperationKernel::openCV);
void lanczosScale(const ImagePlane& source, ImagePlane& target, int width, int height,
                  ImageOperationKernel kernel = ImageOperationKernel::openCV);

// out = (R·c, G·c, B·c, A·c) + bias for the unpremultiplied colour c = (r, g, b, a), each
// component 0 … 1; the result is clamped and premultiplied again.
struct ColorMatrix {
    std::array<float, 4> rVector{1, 0, 0, 0};
    std::array<float, 4> gVector{0, 1, 0, 0};
    std::array<float, 4> bVector{0, 0, 1, 0};
    std::array<float, 4> aVector{0, 0, 0, 1};
    std::array<float, 4> biasVector{0, 0, 0, 0};

    bool operator==(const ColorMatrix&) const = default;

    static ColorMatrix identity() { return {}; }
    // The colour controls as one matrix: saturation around Rec. 709 luma, then brightness
    // added, then contrast around mid grey. Neutral values (0, 1, 1) give the identity.
    static ColorMatrix colorControls(double brightness, double contrast, double saturation);
    // This matrix applied after `first`.
    ColorMatrix after(const ColorMatrix& first) const;
};

void applyColorMatrix(PixelBuffer& picture, const ColorMatrix& matrix,
                      ImageOperationKernel kernel = ImageOperationKernel::ownLoops);
// Gain and bias on a plane: v · gain + bias, not clamped.
void applyGainBias(ImagePlane& plane, float gain, float bias);

// Colour lookup through a cube with trilinear interpolation; see ColorCube.h.
PixelBuffer appliedColorCube(const PixelBuffer& source, const ColorCube& cube);
void applyColorCube(const PixelBuffer& source, const ColorCube& cube, PixelBuffer& target);
// One output channel (0 red, 1 green, 2 blue, 3 alpha) of the lookup, as a plane.
ImagePlane colorCubeChannel(const PixelBuffer& source, const ColorCube& cube, int channel);
void colorCubeChannel(const PixelBuffer& source, const ColorCube& cube, int channel,
                      ImagePlane& target);

// Makes `target` a picture of the given size, keeping its pixels when it already has it.
void ensurePixelBuffer(PixelBuffer& target, int width, int height);

// foreground · m + background · (1 − m) per pixel, m = mask clamped to 0 … 1, in premultiplied
// colour; an empty background counts as transparent. Every input has the same size.
PixelBuffer blendedWithMask(const PixelBuffer& foreground, const PixelBuffer& background,
                            const ImagePlane& mask,
                            ImageOperationKernel kernel = ImageOperationKernel::ownLoops);

}  // namespace vexelo
