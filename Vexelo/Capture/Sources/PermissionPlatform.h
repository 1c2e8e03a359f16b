#pragma once

// The platform's answers about the five privacy permissions, in the platform's own terms, and
// their stand-in here: X display reachable (screen, input monitoring with XInput, window
// control), a PulseAudio server that accepts a connection (microphone), a readable
// /dev/video* (camera). Linux asks the user nothing, so requests answer as checks do.

#include <memory>
#include <string>

#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

// Capture authorisation status values.
inline constexpr int captureStatusNotDetermined = 0;
inline constexpr int captureStatusRestricted = 1;
inline constexpr int captureStatusDenied = 2;
inline constexpr int captureStatusAuthorized = 3;

// Listen-event access values.
inline constexpr int listenAccessGranted = 0;
inline constexpr int listenAccessDenied = 1;
inline constexpr int listenAccessUnknown = 2;

class PermissionPlatform {
public:
    virtual ~PermissionPlatform() = default;
    virtual bool preflightScreenCaptureAccess() = 0;
    virtual bool requestScreenCaptureAccess() = 0;
    virtual int captureAuthorizationStatus(CaptureMediaType type) = 0;
    // Asks only while the status is not determined; answers whether access was granted.
    virtual bool requestCaptureAccess(CaptureMediaType type) = 0;
    virtual int checkListenEventAccess() = 0;
    virtual bool requestListenEventAccess() = 0;
    virtual bool isProcessTrusted() = 0;
};

class LinuxPermissionPlatform final : public PermissionPlatform {
public:
    struct Options {
        // Empty: $DISPLAY.
        std::string displayName;
        // The PulseAudio server ("unix:/path"); empty: the one the environment names.
        std::string pulseServer;
        // Where video devices ("video0", ...) are looked for.
        std::string videoDeviceFolder = "/dev";
    };

    explicit LinuxPermissionPlatform(Options options);

    bool preflightScreenCaptureAccess() override;
    bool requestScreenCaptureAccess() override;
    int captureAuthorizationStatus(CaptureMediaType type) override;
    bool requestCaptureAccess(CaptureMediaType type) override;
    int checkListenEventAccess() override;
    bool requestListenEventAccess() override;
    bool isProcessTrusted() override;

private:
    Options m_options;
};

// Whether the PulseAudio server (see Options above) answers and offers a source that is not a
// sink's monitor: something to record the user's voice from.
bool microphoneSourceExists(const std::string& server = {});

// Whether any "video*" device in the folder can be opened for reading.
bool readableVideoDeviceExists(const std::string& folder = "/dev");

}  // namespace vexelo
