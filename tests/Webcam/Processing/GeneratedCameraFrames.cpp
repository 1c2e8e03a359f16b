/*
 * Draws the test person with OpenCV from back to front, each shape covering part of those before
 * it, then softens the picture and converts it into a PixelBuffer. Nothing random enters, so the
 * same arguments give the same frame.
 */
#include "GeneratedCameraFrames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace vexelo::testing {

PixelBuffer drawnPersonFrame(int width, int height, int personX) {
    // Colours are given in the order blue, green, red.
    cv::Mat img(height, width, CV_8UC3, cv::Scalar(90, 140, 60));
    // Lengths are meant for a width of 640 and scale with the width alone: px(90) is 45 in a frame
    // 320 wide.
    const double u = width / 640.0;
    const auto px = [u](double v) { return cvRound(v * u); };
    for (int i = 0; i < 40; ++i)
        cv::rectangle(img, cv::Rect(px((i * 53) % 640), px((i * 29) % 360), px(40), px(25)),
                      cv::Scalar((i * 37) % 255, (i * 91) % 255, (i * 53) % 255), cv::FILLED);
    const cv::Point c(personX, cvRound(height * 0.42));
    const int fw = px(90), fh = px(120);
    const std::vector<cv::Point> torso = {
        {c.x - px(50), c.y + px(100)},  {c.x + px(50), c.y + px(100)},
        {c.x + px(170), c.y + px(170)}, {c.x + px(190), height},
        {c.x - px(190), height},        {c.x - px(170), c.y + px(170)}};
    cv::fillConvexPoly(img, torso, cv::Scalar(140, 60, 40));
    cv::rectangle(img, cv::Rect(c.x - px(25), c.y + px(60), px(50), px(60)),
                  cv::Scalar(120, 150, 200), cv::FILLED);
    // With y growing downwards, 180° to 360° is the upper half. The ellipse exceeds the face by 6
    // units at the sides and 14 at the top, which stay visible as hair once the face covers the
    // rest.
    cv::ellipse(img, c, cv::Size(fw / 2 + px(6), fh / 2 + px(14)), 0, 180, 360,
                cv::Scalar(30, 30, 40), cv::FILLED);
    cv::ellipse(img, c, cv::Size(fw / 2, fh / 2), 0, 0, 360, cv::Scalar(130, 160, 210), cv::FILLED);
    cv::ellipse(img, cv::Point(c.x, c.y - fh / 2 + px(8)), cv::Size(fw / 2, px(16)), 0, 180, 360,
                cv::Scalar(30, 30, 40), cv::FILLED);
    for (const int side : {-1, 1}) {
        const cv::Point eye(c.x + side * px(20), c.y - px(12));
        cv::ellipse(img, cv::Point(eye.x, eye.y - px(13)), cv::Size(px(14), px(4)), 0, 0, 360,
                    cv::Scalar(40, 40, 50), cv::FILLED);
        cv::ellipse(img, eye, cv::Size(px(11), px(6)), 0, 0, 360, cv::Scalar(235, 235, 235),
                    cv::FILLED);
        cv::circle(img, eye, px(5), cv::Scalar(40, 30, 30), cv::FILLED);
    }
    cv::line(img, cv::Point(c.x, c.y - px(8)), cv::Point(c.x - px(5), c.y + px(16)),
             cv::Scalar(90, 110, 160), px(3));
    cv::ellipse(img, cv::Point(c.x, c.y + px(32)), cv::Size(px(18), px(6)), 0, 0, 360,
                cv::Scalar(70, 70, 150), cv::FILLED);
    cv::GaussianBlur(img, img, cv::Size(0, 0), 1.5 * u);

    PixelBuffer frame(width, height);
    // A view of the frame's own memory, row stride included. Its size and type match the
    // conversion's result, so cvtColor writes straight into the frame instead of allocating; the
    // alpha it adds is 255.
    cv::Mat target(height, width, CV_8UC4, frame.data(), frame.bytesPerRow());
    cv::cvtColor(img, target, cv::COLOR_BGR2BGRA);
    return frame;
}

}  // namespace vexelo::testing
