/*
 * Derives the access status from the file permissions of the camera nodes, reading them again on
 * every call, so a changed permission shows up at the next query.
 */
#include "Vexelo/Capture/Devices/CaptureAuthorization.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace vexelo {

SystemCaptureAuthorization::SystemCaptureAuthorization(std::string videoDeviceFolder)
    : m_videoDeviceFolder(std::move(videoDeviceFolder)) {}

CaptureAuthorizationStatus SystemCaptureAuthorization::authorizationStatus(
    CaptureMediaType type) const {
    if (type == CaptureMediaType::audio) return CaptureAuthorizationStatus::authorized;
    // Without any camera node there is nothing to deny; discovery then finds no camera.
    bool anyNode = false;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the result is authorized.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_videoDeviceFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0) continue;
        anyNode = true;
        // One node open for reading and writing is enough: if video0 is refused but video1 is not,
        // the answer is authorized.
        if (::access(entry.path().c_str(), R_OK | W_OK) == 0)
            return CaptureAuthorizationStatus::authorized;
    }
    return anyNode ? CaptureAuthorizationStatus::denied : CaptureAuthorizationStatus::authorized;
}

// The completion runs inside this call, on the caller's thread, before it returns.
void SystemCaptureAuthorization::requestAccess(CaptureMediaType type,
                                               std::function<void(bool granted)> completion) {
    // Nobody can be asked: the answer is the current status.
    completion(authorizationStatus(type) == CaptureAuthorizationStatus::authorized);
}

CaptureAuthorization& systemCaptureAuthorization() {
    static SystemCaptureAuthorization authorization;
    return authorization;
}

}  // namespace vexelo
