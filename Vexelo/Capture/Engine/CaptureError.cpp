/*
 * Makes each capture failure through a named factory that pairs a case with its user-facing text
 * and, for some, a payload. The constructor is private, so new errors come from these factories
 * and a case cannot be given another's text. The text goes to std::runtime_error, so what() and
 * errorDescription() return the same words.
 */
#include "Vexelo/Capture/Engine/CaptureError.h"

#include <filesystem>

namespace vexelo {

CaptureError::CaptureError(Case kind, std::string payload, const std::string& text)
    : std::runtime_error(text), m_case(kind), m_payload(std::move(payload)) {}

CaptureError CaptureError::writerStartFailed(std::string description) {
    // Built before the call because description is moved into the payload there; arguments have no
    // fixed order of evaluation, so joining the text inside the call could read a moved-from
    // string.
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

CaptureError CaptureError::writerFinishTimedOut(std::optional<double> keptSeconds) {
    // Starts from the plain overload, so case and text stay the same; only keptSeconds() tells the
    // two apart, and not when it is nullopt.
    CaptureError error = writerFinishTimedOut();
    error.m_keptSeconds = keptSeconds;
    return error;
}

CaptureError CaptureError::writerFinishFailed(std::string reason) {
    const std::string text = "Failed to finalize the recording file: " + reason;
    return CaptureError(Case::writerFinishFailed, std::move(reason), text);
}

CaptureError CaptureError::alreadyRecording() {
    return CaptureError(Case::alreadyRecording, {}, "A recording is already running.");
}

CaptureError CaptureError::alreadyStopping() {
    return CaptureError(Case::alreadyStopping, {}, "The recording is already stopping.");
}

CaptureError CaptureError::invalidFrameRate() {
    return CaptureError(Case::invalidFrameRate, {},
                        "The recording frame rate must be greater than 0.");
}

CaptureError CaptureError::streamFailed(std::string reason) {
    const std::string text = "Screen capture stopped unexpectedly: " + reason;
    return CaptureError(Case::streamFailed, std::move(reason), text);
}

CaptureError CaptureError::noFramesRecorded() {
    return CaptureError(Case::noFramesRecorded, {}, "No screen frames were recorded.");
}

CaptureError CaptureError::webcamFinishTimedOut() {
    return CaptureError(Case::webcamFinishTimedOut, {},
                        "Timed out while finalizing the webcam file.");
}

CaptureError CaptureError::packageRemoved(std::string packagePath) {
    // The text shows the last path component only, while the payload keeps the whole path:
    // takes/Demo gives Demo. A path ending in a separator would give an empty name.
    const std::string name = std::filesystem::path(packagePath).filename().string();
    const std::string text = "The project package \u201c" + name +
                             "\u201d was deleted or moved to another disk while it recorded, so "
                             "the rest of the take could not be saved into it. A package moved "
                             "to another disk holds the take up to the move.";
    return CaptureError(Case::packageRemoved, std::move(packagePath), text);
}

}  // namespace vexelo
