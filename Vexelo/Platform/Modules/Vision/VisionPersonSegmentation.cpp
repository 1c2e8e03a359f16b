#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <string>
#include <vector>

#include "Vexelo/Platform/Modules/Vision/VisionModuleCode.h"

namespace vexelo::vision {

namespace {

constexpr int faceSearchWidth = 320;

// No segmentation model that OpenCV can run ships under a licence we can use, so the person is
// cut out classically: a face detector places a head-and-shoulders prior, GrabCut fits colour
// models to it at a small size, and the previous frame's matte seeds the next when no face is
// seen. The matte comes back soft at the working size; the processor scales and refines it.
class FaceSeededPersonSegmenter final : public VisionPersonSegmenter {
public:
    FaceSeededPersonSegmenter(int workingWidth, int iterations, int detectionInterval,
                              const std::string& faceDetectorFile)
        : m_workingWidth(workingWidth),
          m_iterations(iterations),
          m_detectionInterval(detectionInterval) {
        if (!faceDetectorFile.empty()) m_hasFaceModel = m_faces.load(faceDetectorFile);
    }

    bool hasFaceModel() const override { return m_hasFaceModel; }
    bool segment(const VisionPixels& frame, std::vector<float>& matte, int& matteWidth,
                 int& matteHeight, std::string& error) override;

private:
    cv::Mat seedMask(const cv::Size& size, const std::vector<cv::Rect>& faces) const;

    int m_workingWidth;
    std::vector<cv::Rect> detectedFaces(const cv::Mat& searchColor, double toWorking);

    int m_iterations;
    // A face moves little between frames, so the balanced level looks for it every few frames
    // and keeps the last box in between.
    int m_detectionInterval;
    bool m_hasFaceModel = false;
    cv::CascadeClassifier m_faces;
    // What the last frame learnt, at the working size: the person (CV_8U, 255 on the person),
    // the face box, and the colour models GrabCut goes on from instead of starting afresh.
    cv::Mat m_previousForeground;
    std::vector<cv::Rect> m_lastFaces;
    int m_framesSinceDetection = 0;
    cv::Mat m_backgroundModel;
    cv::Mat m_foregroundModel;
};

void fillBody(cv::Mat& mask, const cv::Rect& face, double scale, std::uint8_t label) {
    const double cx = face.x + face.width / 2.0;
    const double cy = face.y + face.height / 2.0;
    const double fw = face.width * scale;
    const double fh = face.height * scale;
    cv::ellipse(mask, cv::Point(cvRound(cx), cvRound(cy)),
                cv::Size(cvRound(0.62 * fw), cvRound(0.8 * fh)), 0, 0, 360, cv::Scalar(label),
                cv::FILLED);
    const int bottom = mask.rows + 2;
    const std::vector<cv::Point> torso = {
        {cvRound(cx - 0.45 * fw), cvRound(cy + 0.5 * fh)},
        {cvRound(cx + 0.45 * fw), cvRound(cy + 0.5 * fh)},
        {cvRound(cx + 1.5 * fw), cvRound(cy + 1.35 * fh)},
        {cvRound(cx + 1.75 * fw), bottom},
        {cvRound(cx - 1.75 * fw), bottom},
        {cvRound(cx - 1.5 * fw), cvRound(cy + 1.35 * fh)},
    };
    cv::fillConvexPoly(mask, torso, cv::Scalar(label));
}

cv::Mat FaceSeededPersonSegmenter::seedMask(const cv::Size& size,
                                            const std::vector<cv::Rect>& faces) const {
    cv::Mat mask(size, CV_8U, cv::Scalar(cv::GC_BGD));
    if (!faces.empty()) {
        const cv::Rect& face = faces.front();
        fillBody(mask, face, 1.8, cv::GC_PR_BGD);
        fillBody(mask, face, 1.0, cv::GC_PR_FGD);
        const cv::Point centre(face.x + face.width / 2, face.y + face.height / 2);
        cv::ellipse(mask, centre, cv::Size(face.width * 3 / 10, face.height * 4 / 10), 0, 0, 360,
                    cv::Scalar(cv::GC_FGD), cv::FILLED);
        // Where the last frame saw the person but the prior does not reach, let colour decide.
        if (!m_previousForeground.empty()) {
            cv::Mat outside = (mask == cv::GC_BGD) & (m_previousForeground > 127);
            mask.setTo(cv::GC_PR_BGD, outside);
        }
        return mask;
    }
    if (!m_previousForeground.empty()) {
        cv::Mat near;
        cv::dilate(m_previousForeground, near,
                   cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9)));
        mask.setTo(cv::GC_PR_BGD, near > 127);
        mask.setTo(cv::GC_PR_FGD, m_previousForeground > 127);
        return mask;
    }
    // Nothing to go on: the classic rectangle start around the middle of the picture.
    mask.setTo(cv::GC_PR_BGD);
    const cv::Rect middle(size.width * 18 / 100, size.height / 10, size.width * 64 / 100,
                          size.height - size.height / 10);
    mask(middle).setTo(cv::GC_PR_FGD);
    return mask;
}

// The faces in the picture, largest first, in working-size coordinates.
std::vector<cv::Rect> FaceSeededPersonSegmenter::detectedFaces(const cv::Mat& searchColor,
                                                               double toWorking) {
    cv::Mat grey;
    cv::cvtColor(searchColor, grey, cv::COLOR_BGRA2GRAY);
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> found;
    const int smallest = std::max(12, searchColor.cols / 14);
    m_faces.detectMultiScale(grey, found, 1.15, 3, 0, cv::Size(smallest, smallest));
    std::sort(found.begin(), found.end(),
              [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    std::vector<cv::Rect> faces;
    for (const cv::Rect& f : found)
        faces.emplace_back(cvRound(f.x * toWorking), cvRound(f.y * toWorking),
                           std::max(1, cvRound(f.width * toWorking)),
                           std::max(1, cvRound(f.height * toWorking)));
    return faces;
}

bool FaceSeededPersonSegmenter::segment(const VisionPixels& frame, std::vector<float>& matte,
                                        int& matteWidth, int& matteHeight, std::string& error) {
    const cv::Mat pixels(frame.height, frame.width, CV_8UC4, frame.data, frame.bytesPerRow);

    const int searchWidth = std::min(faceSearchWidth, frame.width);
    const int searchHeight = std::max(
        1, static_cast<int>(std::lround(double(frame.height) * searchWidth / frame.width)));
    cv::Mat searchColor;
    cv::resize(pixels, searchColor, cv::Size(searchWidth, searchHeight), 0, 0, cv::INTER_AREA);

    const int workingWidth = std::min(m_workingWidth, frame.width);
    const int workingHeight = std::max(
        1, static_cast<int>(std::lround(double(frame.height) * workingWidth / frame.width)));
    cv::Mat working;
    cv::resize(searchColor, working, cv::Size(workingWidth, workingHeight), 0, 0, cv::INTER_AREA);
    cv::cvtColor(working, working, cv::COLOR_BGRA2BGR);

    // A new picture size starts the stream afresh.
    if (m_previousForeground.size() != working.size()) {
        m_previousForeground.release();
        m_lastFaces.clear();
        m_backgroundModel.release();
        m_foregroundModel.release();
    }
    if (m_lastFaces.empty() || ++m_framesSinceDetection >= m_detectionInterval) {
        m_lastFaces = detectedFaces(searchColor, double(workingWidth) / searchWidth);
        m_framesSinceDetection = 0;
    }
    const std::vector<cv::Rect>& faces = m_lastFaces;

    cv::Mat mask = seedMask(working.size(), faces);
    const bool hasForeground = cv::countNonZero((mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD)) > 0;
    const bool hasBackground = cv::countNonZero((mask == cv::GC_BGD) | (mask == cv::GC_PR_BGD)) > 0;
    if (hasForeground && hasBackground) {
        // Going on from the last frame's colour models spares GrabCut its k-means start.
        const int mode = m_backgroundModel.empty() ? cv::GC_INIT_WITH_MASK : cv::GC_EVAL;
        try {
            cv::grabCut(working, mask, cv::Rect(), m_backgroundModel, m_foregroundModel,
                        m_iterations, mode);
        } catch (const cv::Exception& failure) {
            m_backgroundModel.release();
            m_foregroundModel.release();
            error = failure.what();
            return false;
        }
    }
    cv::Mat foreground = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    // Keep the piece that holds the face (or the largest) so stray background blobs drop out.
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(foreground, labels, stats, centroids, 8);
    if (count > 2) {
        int keep = 0;
        if (!faces.empty()) {
            const cv::Point centre(faces.front().x + faces.front().width / 2,
                                   faces.front().y + faces.front().height / 2);
            keep = labels.at<int>(std::clamp(centre.y, 0, labels.rows - 1),
                                  std::clamp(centre.x, 0, labels.cols - 1));
        }
        if (keep == 0)
            for (int i = 1; i < count; ++i)
                if (keep == 0 ||
                    stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(keep, cv::CC_STAT_AREA))
                    keep = i;
        foreground = labels == keep;
    }
    m_previousForeground = foreground;

    cv::Mat soft;
    foreground.convertTo(soft, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(soft, soft, cv::Size(0, 0), 0.8, 0.8, cv::BORDER_REPLICATE);
    matteWidth = workingWidth;
    matteHeight = workingHeight;
    matte.resize(static_cast<std::size_t>(workingWidth) * static_cast<std::size_t>(workingHeight));
    for (int y = 0; y < workingHeight; ++y)
        std::copy_n(soft.ptr<float>(y), workingWidth,
                    matte.data() + static_cast<std::size_t>(y) * workingWidth);
    return true;
}

}  // namespace

std::unique_ptr<VisionPersonSegmenter> ImageKernels::makePersonSegmenter(
    int workingWidth, int iterations, int detectionInterval,
    const std::string& faceDetectorFile) const {
    return std::make_unique<FaceSeededPersonSegmenter>(workingWidth, iterations, detectionInterval,
                                                       faceDetectorFile);
}

}  // namespace vexelo::vision
