#pragma once

// Separates the person in a camera frame from the background: the matte is 1 on the person,
// 0 on the background, at a resolution of the request's choosing (callers scale it).

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/ImageOperations/ImagePlane.h"

namespace vexelo {

enum class PersonSegmentationQualityLevel { balanced, accurate };

// A failed segmentation; `what()` is the user-facing description.
class PersonSegmentationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PersonSegmentationRequest {
public:
    virtual ~PersonSegmentationRequest();

    // The person matte of `frame`; throws PersonSegmentationError. Requests may keep what they
    // learnt from earlier frames of the same stream, so one request serves one stream.
    virtual ImagePlane perform(const PixelBuffer& frame) = 0;
};

// The face detector the segmentation seeds from, as OpenCV's data package (opencv-data) installs
// it: "opencv4/lbpcascades/lbpcascade_frontalface.xml" (or under "opencv") in the first of the
// data folders that holds it; nothing when none does.
std::optional<std::filesystem::path> locateFaceDetectorModel(
    const std::vector<std::filesystem::path>& dataFolders);
// The system's data folders: those of XDG_DATA_DIRS, else /usr/local/share and /usr/share.
std::vector<std::filesystem::path> systemDataFolders();

// Why no person can be separated on this machine, for the user; nothing when the face detector
// is there. Looked up once a process, and logged then.
const std::optional<std::string>& personSegmentationUnavailableReason();

// The request used by the processors: a face-seeded segmentation of our own (see its .cpp),
// working at a smaller size for `balanced` than for `accurate`. Nothing without the face
// detector (personSegmentationUnavailableReason says why).
std::unique_ptr<PersonSegmentationRequest> makePersonSegmentationRequest(
    PersonSegmentationQualityLevel qualityLevel);

}  // namespace vexelo
