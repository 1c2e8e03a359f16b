/*
 * Runs blurs, dilation, scaling, colour transforms and masked blending on the caller's pictures
 * with OpenCV. Each method wraps the caller's memory in cv::Mat headers without copying, so
 * results land straight in the target. That holds only while the target has the size and type
 * OpenCV would give the result; otherwise it allocates a new one and the target stays as it was.
 */
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "Vexelo/Platform/Modules/Vision/VisionModuleCode.h"

namespace vexelo::vision {

namespace {

cv::Mat wrappedPixels(const VisionPixels& picture) {
    return cv::Mat(picture.height, picture.width, CV_8UC4, picture.data, picture.bytesPerRow);
}

// No row step is passed, so the rows must follow one another without padding, width × 4 bytes
// each.
cv::Mat wrappedPlane(const VisionPlane& plane) {
    return cv::Mat(plane.height, plane.width, CV_32FC1, plane.values);
}

}  // namespace

void ImageKernels::gaussianBlur(const VisionPixels& source, const VisionPixels& target,
                                double radius) const {
    cv::Mat output = wrappedPixels(target);
    // The empty size lets OpenCV derive the kernel from `radius`, which serves as the standard
    // deviation and must be above zero. Edge pixels are repeated outwards, so the borders do not
    // fade.
    cv::GaussianBlur(wrappedPixels(source), output, cv::Size(0, 0), radius, radius,
                     cv::BORDER_REPLICATE);
}

void ImageKernels::gaussianBlur(const VisionPlane& source, const VisionPlane& target,
                                double radius) const {
    cv::Mat output = wrappedPlane(target);
    cv::GaussianBlur(wrappedPlane(source), output, cv::Size(0, 0), radius, radius,
                     cv::BORDER_REPLICATE);
}

void ImageKernels::morphologyMaximum(const VisionPlane& source, const VisionPlane& target,
                                     const std::uint8_t* element, int radius) const {
    // The element is a square of bytes, 5 × 5 for radius 2, centred on the pixel; its non-zero
    // cells choose the neighbours compared. OpenCV only reads it, hence the const_cast.
    const cv::Mat shape(2 * radius + 1, 2 * radius + 1, CV_8UC1,
                        const_cast<std::uint8_t*>(element));
    cv::Mat output = wrappedPlane(target);
    cv::dilate(wrappedPlane(source), output, shape, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
}

void ImageKernels::lanczosScale(const VisionPlane& source, const VisionPlane& target) const {
    cv::Mat output = wrappedPlane(target);
    cv::resize(wrappedPlane(source), output, output.size(), 0, 0, cv::INTER_LANCZOS4);
}

bool ImageKernels::transformOpaque(const VisionPixels& picture, const float matrix[4][5]) const {
    cv::Mat pixels = wrappedPixels(picture);
    cv::Mat alpha;
    cv::extractChannel(pixels, alpha, 3);
    double minimumAlpha = 0;
    cv::minMaxLoc(alpha, &minimumAlpha);
    // One pixel that is not fully opaque is enough to refuse, and the picture is then still
    // untouched.
    if (minimumAlpha < 255) return false;
    cv::Matx<float, 4, 5> m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column) m(row, column) = matrix[row][column];
    // Works in place. The fifth column is added in 0 to 255 units: a row of 0.5, 0, 0, 0, 64 turns
    // 200 into 164. Results are rounded and held within 0 to 255.
    cv::transform(pixels, pixels, m);
    return true;
}

void ImageKernels::blendWithMask(const VisionPixels& foreground, const VisionPixels& background,
                                 const VisionPlane& mask, const VisionPixels& target) const {
    cv::Mat weights;
    // Keeps both weights within 0 to 1: a mask value of 1.2 would otherwise give the background a
    // weight of -0.2.
    cv::min(cv::max(wrappedPlane(mask), 0.0f), 1.0f, weights);
    cv::Mat inverse = 1.0f - weights;
    cv::Mat output = wrappedPixels(target);
    if (!background.data) {
        // Without a background, all four channels fade towards zero: an alpha of 200 under a mask
        // of 0.25 becomes 50.
        cv::Mat clear(foreground.height, foreground.width, CV_8UC4, cv::Scalar::all(0));
        cv::blendLinear(wrappedPixels(foreground), clear, weights, inverse, output);
    } else {
        cv::blendLinear(wrappedPixels(foreground), wrappedPixels(background), weights, inverse,
                        output);
    }
}

void ImageKernels::resize(const VisionPixels& source, const VisionPixels& target,
                          bool shrinking) const {
    cv::Mat destination = wrappedPixels(target);
    // Area averaging takes in all the source pixels a smaller target pixel covers, where linear
    // sampling would skip some.
    cv::resize(wrappedPixels(source), destination, destination.size(), 0, 0,
               shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
}

}  // namespace vexelo::vision
