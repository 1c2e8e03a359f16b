#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/Modules/VisionModule.h"

namespace vexelo {

PersonSegmentationRequest::~PersonSegmentationRequest() = default;

namespace {

// No segmentation model that OpenCV can run ships under a licence we can use, so the person is
// cut out classically, in the vision module: a face detector places a head-and-shoulders prior,
// GrabCut fits colour models to it at a small size, and the previous frame's matte seeds the next
// when no face is seen. The module is opened at the first frame, on the processing thread.
class FaceSeededPersonSegmentationRequest final : public PersonSegmentationRequest {
public:
    explicit FaceSeededPersonSegmentationRequest(PersonSegmentationQualityLevel qualityLevel)
        : m_workingWidth(qualityLevel == PersonSegmentationQualityLevel::accurate ? 224 : 128),
          m_iterations(qualityLevel == PersonSegmentationQualityLevel::accurate ? 2 : 1),
          // A face moves little between frames, so the balanced level looks for it every few
          // frames and keeps the last box in between.
          m_detectionInterval(qualityLevel == PersonSegmentationQualityLevel::accurate ? 1 : 3) {}

    ImagePlane perform(const PixelBuffer& frame) override {
        if (frame.isEmpty()) throw PersonSegmentationError("The camera frame is empty");
        if (!m_segmenter) {
            const VisionModule* vision = visionModule();
            if (!vision)
                throw PersonSegmentationError("Background removal is unavailable: " +
                                              visionModuleError());
            const auto model = locateFaceDetectorModel(systemDataFolders());
            m_segmenter =
                vision->makePersonSegmenter(m_workingWidth, m_iterations, m_detectionInterval,
                                            model ? model->string() : std::string());
        }
        if (!m_segmenter->hasFaceModel())
            throw PersonSegmentationError(personSegmentationUnavailableReason().value_or(
                "The face detector could not be read."));
        const VisionPixels pixels{const_cast<std::uint8_t*>(frame.data()), frame.width(),
                                  frame.height(), frame.bytesPerRow()};
        std::vector<float> values;
        int width = 0;
        int height = 0;
        std::string error;
        if (!m_segmenter->segment(pixels, values, width, height, error))
            throw PersonSegmentationError(error);
        ImagePlane matte;
        matte.width = width;
        matte.height = height;
        matte.values = std::move(values);
        return matte;
    }

private:
    int m_workingWidth;
    int m_iterations;
    int m_detectionInterval;
    std::unique_ptr<VisionPersonSegmenter> m_segmenter;
};

}  // namespace

std::optional<std::filesystem::path> locateFaceDetectorModel(
    const std::vector<std::filesystem::path>& dataFolders) {
    for (const auto& folder : dataFolders)
        for (const char* opencv : {"opencv4", "opencv"}) {
            const auto file = folder / opencv / "lbpcascades" / "lbpcascade_frontalface.xml";
            std::error_code noFile;
            if (std::filesystem::is_regular_file(file, noFile)) return file;
        }
    return std::nullopt;
}

std::vector<std::filesystem::path> systemDataFolders() {
    std::vector<std::filesystem::path> folders;
    const char* listed = std::getenv("XDG_DATA_DIRS");
    std::string_view rest = listed && *listed ? listed : "/usr/local/share:/usr/share";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) folders.emplace_back(folder);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

const std::optional<std::string>& personSegmentationUnavailableReason() {
    static const std::optional<std::string> reason = []() -> std::optional<std::string> {
        if (locateFaceDetectorModel(systemDataFolders())) return std::nullopt;
        std::string text =
            "Background removal needs OpenCV's face detector, which is not installed (the "
            "opencv-data package).";
        Logger("PersonSegmentation").error("{}", text);
        return text;
    }();
    return reason;
}

std::unique_ptr<PersonSegmentationRequest> makePersonSegmentationRequest(
    PersonSegmentationQualityLevel qualityLevel) {
    if (personSegmentationUnavailableReason()) return nullptr;
    // The live camera view makes its request on the GUI thread and scales its first frame there
    // (PreviewWebcamPixels): the module is loaded meanwhile, not then.
    preloadVisionModule();
    return std::make_unique<FaceSeededPersonSegmentationRequest>(qualityLevel);
}

}  // namespace vexelo
