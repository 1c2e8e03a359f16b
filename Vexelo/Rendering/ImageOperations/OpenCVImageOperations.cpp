#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "Vexelo/Rendering/ImageOperations/ImageOperationsInternal.h"

namespace vexelo::imageoperations {

namespace {

cv::Mat wrappedPixels(const PixelBuffer& picture) {
    return cv::Mat(picture.height(), picture.width(), CV_8UC4,
                   const_cast<std::uint8_t*>(picture.data()), picture.bytesPerRow());
}

cv::Mat wrappedPlane(const ImagePlane& plane) {
    return cv::Mat(plane.height, plane.width, CV_32FC1, const_cast<float*>(plane.values.data()));
}

}  // namespace

void openCVGaussianBlur(const PixelBuffer& source, PixelBuffer& target, double radius) {
    cv::Mat output = wrappedPixels(target);
    cv::GaussianBlur(wrappedPixels(source), output, cv::Size(0, 0), radius, radius,
                     cv::BORDER_REPLICATE);
}

void openCVGaussianBlur(const ImagePlane& source, ImagePlane& target, double radius) {
    cv::Mat output = wrappedPlane(target);
    cv::GaussianBlur(wrappedPlane(source), output, cv::Size(0, 0), radius, radius,
                     cv::BORDER_REPLICATE);
}

void openCVMorphologyMaximum(const ImagePlane& source, ImagePlane& target, int radius) {
    cv::Mat element(2 * radius + 1, 2 * radius + 1, CV_8UC1);
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            element.at<std::uint8_t>(y + radius, x + radius) =
                isInsideDilationDisc(x, y, radius) ? 1 : 0;
    cv::Mat output = wrappedPlane(target);
    cv::dilate(wrappedPlane(source), output, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
}

void openCVLanczosScale(const ImagePlane& source, ImagePlane& target) {
    cv::Mat output = wrappedPlane(target);
    cv::resize(wrappedPlane(source), output, output.size(), 0, 0, cv::INTER_LANCZOS4);
}

bool openCVApplyColorMatrixToOpaque(PixelBuffer& picture, const ColorMatrix& matrix) {
    cv::Mat pixels = wrappedPixels(picture);
    cv::Mat alpha;
    cv::extractChannel(pixels, alpha, 3);
    double minimumAlpha = 0;
    cv::minMaxLoc(alpha, &minimumAlpha);
    if (minimumAlpha < 255) return false;
    // Rows of the transform are output B, G, R, A over input B, G, R, A and a constant.
    const std::array<float, 4>* vectors[4] = {&matrix.bVector, &matrix.gVector, &matrix.rVector,
                                              &matrix.aVector};
    const int biasIndex[4] = {2, 1, 0, 3};
    cv::Matx<float, 4, 5> m;
    for (int row = 0; row < 4; ++row) {
        const auto& v = *vectors[row];
        m(row, 0) = v[2];
        m(row, 1) = v[1];
        m(row, 2) = v[0];
        m(row, 3) = v[3];
        m(row, 4) = matrix.biasVector[biasIndex[row]] * 255.0f;
    }
    cv::transform(pixels, pixels, m);
    return true;
}

PixelBuffer openCVBlendedWithMask(const PixelBuffer& foreground, const PixelBuffer& background,
                                  const ImagePlane& mask) {
    PixelBuffer result(foreground.width(), foreground.height());
    cv::Mat weights;
    cv::min(cv::max(wrappedPlane(mask), 0.0f), 1.0f, weights);
    cv::Mat inverse = 1.0f - weights;
    cv::Mat output = wrappedPixels(result);
    if (background.isEmpty()) {
        cv::Mat clear(foreground.height(), foreground.width(), CV_8UC4, cv::Scalar::all(0));
        cv::blendLinear(wrappedPixels(foreground), clear, weights, inverse, output);
    } else {
        cv::blendLinear(wrappedPixels(foreground), wrappedPixels(background), weights, inverse,
                        output);
    }
    return result;
}

}  // namespace vexelo::imageoperations
