#include "Vexelo/Capture/Engine/CaptureError.h"

namespace vexelo {

CaptureError CaptureError::writerStartFailed(const std::string& reason) {
    return {Case::writerStartFailed, "Failed to start writing: " + reason};
}
CaptureError CaptureError::writerSetupFailed() {
    return {Case::writerSetupFailed, "Failed to set up the video writer."};
}
CaptureError CaptureError::stopCaptureTimedOut() {
    return {Case::stopCaptureTimedOut, "Timed out while stopping screen capture."};
}
CaptureError CaptureError::writerFinishTimedOut() {
    return {Case::writerFinishTimedOut, "Timed out while finalizing the recording file."};
}
CaptureError CaptureError::alreadyRecording() {
    return {Case::alreadyRecording, "A recording is already running."};
}
CaptureError CaptureError::alreadyStopping() {
    return {Case::alreadyStopping, "The recording is already stopping."};
}
CaptureError CaptureError::invalidFrameRate() {
    return {Case::invalidFrameRate, "The recording frame rate must be greater than 0."};
}
CaptureError CaptureError::streamFailed(const std::string& reason) {
    return {Case::streamFailed, "Screen capture stopped unexpectedly: " + reason};
}
CaptureError CaptureError::writerFailed(const std::string& reason) {
    return {Case::writerFailed, "The recording file could not be written: " + reason};
}
CaptureError CaptureError::noFramesRecorded() {
    return {Case::noFramesRecorded, "No screen frames were recorded."};
}
CaptureError CaptureError::webcamFinishTimedOut() {
    return {Case::webcamFinishTimedOut, "Timed out while finalizing the webcam file."};
}

}  // namespace vexelo
