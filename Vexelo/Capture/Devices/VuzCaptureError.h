/*
 * Carries each failure both as a kind that code can branch on and as a finished sentence for the
 * user. Callers get an error through the static factories, which use the private constructor; that
 * has description build the sentence, and the runtime_error base keeps it for what().
 */
#pragma once

// The voice-over recorder's errors; the camera selection throws two of them and the webcam
// status shows their texts.

#include <stdexcept>
#include <string>

namespace vexelo {

class VuzCaptureError : public std::runtime_error {
public:
    enum class Kind {
        noCamera,
        configurationFailed,
        recordingFailed,
        microphonePermissionDenied,
        cameraPermissionDenied,
        noMicrophone,
    };

    // The braced returns here and below compile only while the two-argument constructor is not
    // explicit.
    static VuzCaptureError noCamera() { return {Kind::noCamera, {}}; }
    static VuzCaptureError noMicrophone() { return {Kind::noMicrophone, {}}; }
    static VuzCaptureError microphonePermissionDenied() {
        return {Kind::microphonePermissionDenied, {}};
    }
    static VuzCaptureError cameraPermissionDenied() { return {Kind::cameraPermissionDenied, {}}; }
    static VuzCaptureError configurationFailed(std::string text) {
        return {Kind::configurationFailed, std::move(text)};
    }
    static VuzCaptureError recordingFailed(std::string text) {
        return {Kind::recordingFailed, std::move(text)};
    }

    Kind kind() const { return m_kind; }
    // The text carried by configurationFailed and recordingFailed.
    const std::string& detail() const { return m_detail; }

private:
    // The base is initialised first, so description reads detail before the last initialiser moves
    // it away. With configurationFailed("no input"), what() ends in "configured: no input" while
    // detail() is just "no input".
    VuzCaptureError(Kind kind, std::string detail)
        : std::runtime_error(description(kind, detail)),
          m_kind(kind),
          m_detail(std::move(detail)) {}

    // Static because it runs before the members exist, so it can use only its parameters.
    static std::string description(Kind kind, const std::string& detail) {
        switch (kind) {
            case Kind::noCamera:
                return "No camera is available on this computer.";
            case Kind::configurationFailed:
                return "Voice-over recording could not be configured: " + detail;
            case Kind::recordingFailed:
                return "Voice-over recording failed: " + detail;
            case Kind::microphonePermissionDenied:
                return "Microphone access is required to record a dub.";
            case Kind::cameraPermissionDenied:
                return "Camera access is required to record webcam with the dub.";
            case Kind::noMicrophone:
                return "No microphone is available on this computer.";
        }
        // Reached only by a value outside the enumerators; with no default label, a compiler can
        // warn about a new kind without a text.
        return {};
    }

    Kind m_kind;
    std::string m_detail;
};

}  // namespace vexelo
