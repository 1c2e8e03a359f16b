#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"

namespace vexelo {

PersonSegmentationRequest::~PersonSegmentationRequest() = default;

}  // namespace vexelo
