#include "Vexelo/Capture/Engine/CaptureError.h"

namespace vexelo {

CaptureError::CaptureError(Case kind, std::string payload, const std::string& text)
    : std::runtime_error(text), m_case(kind), m_payload(std::move(payload)) {}

CaptureError CaptureError::writerStartFailed(std::string description) {
    const std::string text = "Failed to start writing: " + description;
    return CaptureError(Case::writerStartFailed, std::move(description), text);
}

CaptureError CaptureError::writerSetupFailed() {
    return CaptureError(Case::writerSetupFailed, {}, "Failed to set up the video writer.");
}

CaptureError CaptureError::stopCaptureTimedOut() {
    return CaptureError(Case::stopCaptureTimedOut, {}, "Timed out while stopping screen capture.");
}

CaptureError CaptureError::writerFinishTimedOut() {
    return CaptureError(Case::writerFinishTimedOut, {},
                        "Timed out while finalizing the recording file.");
}

CaptureError CaptureError::writerFinishFailed(std::string reason) {
    const std::string text = "Failed to finalize the recording file: " + reason;
    return CaptureError(Case::writerFinishFailed, std::move(reason), text);
}

}  // namespace vexelo
