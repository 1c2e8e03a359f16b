#pragma once

// Separates the person in a camera frame from the background: the matte is 1 on the person,
// 0 on the background, at a resolution of the request's choosing (callers scale it).

#include <memory>
#include <stdexcept>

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

// The request used by the processors: a face-seeded segmentation of our own (see its .cpp),
// working at a smaller size for `balanced` than for `accurate`.
std::unique_ptr<PersonSegmentationRequest> makePersonSegmentationRequest(
    PersonSegmentationQualityLevel qualityLevel);

}  // namespace vexelo
