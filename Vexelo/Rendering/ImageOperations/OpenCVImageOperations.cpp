/*
 * Wraps pictures and planes as pointer-and-size views and passes them to the vision module's
 * kernels, copying no pixels on this side. Each operation fetches the module before it prepares
 * anything else. What is prepared here is the disc for the dilation, the channel order of the
 * colour matrix and the result picture of the blend.
 */
#include "Vexelo/Platform/Modules/VisionModule.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperationsInternal.h"

namespace vexelo::imageoperations {

namespace {

// One view type serves sources and targets, so const is dropped here even for pictures that are
// only read. The view points into the picture, which must keep its storage for the whole call.
VisionPixels wrappedPixels(const PixelBuffer& picture) {
    return {const_cast<std::uint8_t*>(picture.data()), picture.width(), picture.height(),
            picture.bytesPerRow()};
}

VisionPlane wrappedPlane(const ImagePlane& plane) {
    return {const_cast<float*>(plane.values.data()), plane.width, plane.height};
}

}  // namespace

bool openCVGaussianBlur(const PixelBuffer& source, PixelBuffer& target, double radius) {
    const VisionModule* vision = visionModule();
    if (!vision) return false;
    vision->gaussianBlur(wrappedPixels(source), wrappedPixels(target), radius);
    return true;
}

bool openCVGaussianBlur(const ImagePlane& source, ImagePlane& target, double radius) {
    const VisionModule* vision = visionModule();
    if (!vision) return false;
    vision->gaussianBlur(wrappedPlane(source), wrappedPlane(target), radius);
    return true;
}

bool openCVMorphologyMaximum(const ImagePlane& source, ImagePlane& target, int radius) {
    const VisionModule* vision = visionModule();
    if (!vision) return false;
    const int side = 2 * radius + 1;
    // A row-major square with its centre at (radius, radius). Radius 1 gives 3 × 3: the corners
    // are 0, since 1 + 1 > 1, and the other five cells are 1.
    std::vector<std::uint8_t> element(static_cast<std::size_t>(side) * side);
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            element[static_cast<std::size_t>(y + radius) * side + (x + radius)] =
                isInsideDilationDisc(x, y, radius) ? 1 : 0;
    vision->morphologyMaximum(wrappedPlane(source), wrappedPlane(target), element.data(), radius);
    return true;
}

bool openCVLanczosScale(const ImagePlane& source, ImagePlane& target) {
    const VisionModule* vision = visionModule();
    if (!vision) return false;
    vision->lanczosScale(wrappedPlane(source), wrappedPlane(target));
    return true;
}

bool openCVApplyColorMatrixToOpaque(PixelBuffer& picture, const ColorMatrix& matrix) {
    const VisionModule* vision = visionModule();
    if (!vision) return false;
    // Rows of the transform are output B, G, R, A over input B, G, R, A and a constant.
    const std::array<float, 4>* vectors[4] = {&matrix.bVector, &matrix.gVector, &matrix.rVector,
                                              &matrix.aVector};
    // The bias is stored R, G, B, A while the rows run B, G, R, A, so row 0 (blue) takes entry 2.
    const int biasIndex[4] = {2, 1, 0, 3};
    float m[4][5];
    for (int row = 0; row < 4; ++row) {
        const auto& v = *vectors[row];
        m[row][0] = v[2];
        m[row][1] = v[1];
        m[row][2] = v[0];
        m[row][3] = v[3];
        // Gains are ratios and hold for bytes as they are, but the bias is in units of 0 … 1 and
        // must be brought to 0 … 255: 0.1 becomes 25.5.
        m[row][4] = matrix.biasVector[biasIndex[row]] * 255.0f;
    }
    return vision->transformOpaque(wrappedPixels(picture), m);
}

std::optional<PixelBuffer> openCVBlendedWithMask(const PixelBuffer& foreground,
                                                 const PixelBuffer& background,
                                                 const ImagePlane& mask) {
    const VisionModule* vision = visionModule();
    if (!vision) return std::nullopt;
    PixelBuffer result(foreground.width(), foreground.height());
    vision->blendWithMask(wrappedPixels(foreground),
                          background.isEmpty() ? VisionPixels{} : wrappedPixels(background),
                          wrappedPlane(mask), wrappedPixels(result));
    return result;
}

}  // namespace vexelo::imageoperations
