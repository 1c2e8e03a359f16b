#pragma once

// Whether this program may use the microphone or the camera. Linux has no per-program privacy
// prompt: the system answer is read from what the user can reach (the sound server lets every
// program of the user record; a camera node the user cannot open means access is denied).

#include <functional>
#include <string>

#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

// Raw values as the platform reports them; any other value is an unknown status.
enum class CaptureAuthorizationStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
};

class CaptureAuthorization {
public:
    virtual ~CaptureAuthorization() = default;
    virtual CaptureAuthorizationStatus authorizationStatus(CaptureMediaType type) const = 0;
    // Asks the user; `completion` may run on any thread.
    virtual void requestAccess(CaptureMediaType type,
                               std::function<void(bool granted)> completion) = 0;
};

class SystemCaptureAuthorization final : public CaptureAuthorization {
public:
    // `videoDeviceFolder` is where the camera nodes ("video" followed by a number) lie.
    explicit SystemCaptureAuthorization(std::string videoDeviceFolder = "/dev");

    CaptureAuthorizationStatus authorizationStatus(CaptureMediaType type) const override;
    void requestAccess(CaptureMediaType type,
                       std::function<void(bool granted)> completion) override;

private:
    std::string m_videoDeviceFolder;
};

CaptureAuthorization& systemCaptureAuthorization();

}  // namespace vexelo
