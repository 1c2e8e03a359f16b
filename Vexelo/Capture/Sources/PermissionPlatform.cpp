/*
 * Answers permission questions by trying the resource itself: the X display for the screen and for
 * input, PulseAudio for microphones and device nodes for cameras. Nothing but the options is kept,
 * so each call probes afresh and can give a new answer. The request methods repeat the matching
 * check and show no prompt.
 */
#include "Vexelo/Capture/Sources/PermissionPlatform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "Vexelo/Platform/PulseAudio/PulseAudioConnection.h"
#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

bool displayReachable(const std::string& displayName) {
    const auto x = X11Connection::open(displayName);
    return x && !x->hasError();
}

}  // namespace

bool microphoneSourceExists(const std::string& server) {
    try {
        PulseAudioConnection connection("vexelo-permission", std::chrono::milliseconds(1500),
                                        server);
        const auto sources = connection.sources();
        // A monitor source carries the sound an output plays, so it does not count as a
        // microphone.
        return std::any_of(sources.begin(), sources.end(),
                           [](const PulseAudioSource& source) { return !source.isMonitor; });
    } catch (const PulseAudioError&) {
        // A PulseAudio error reads as no microphone.
        return false;
    }
}

bool readableVideoDeviceExists(const std::string& folder) {
    std::error_code error;
    // With the error code passed in, a missing folder gives an empty iteration and the answer
    // false.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Searching from position 0 makes this a prefix test: "video0" passes, "my-video" does
        // not.
        if (name.rfind("video", 0) != 0) continue;
        // Opening proves read access, which a listed name does not. O_NONBLOCK keeps the open from
        // waiting on the device.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

LinuxPermissionPlatform::LinuxPermissionPlatform(Options options) : m_options(std::move(options)) {}

bool LinuxPermissionPlatform::preflightScreenCaptureAccess() {
    return displayReachable(m_options.displayName);
}

bool LinuxPermissionPlatform::requestScreenCaptureAccess() {
    return preflightScreenCaptureAccess();
}

int LinuxPermissionPlatform::captureAuthorizationStatus(CaptureMediaType type) {
    // Any type other than audio is checked as video.
    const bool available = type == CaptureMediaType::audio
                               ? microphoneSourceExists(m_options.pulseServer)
                               : readableVideoDeviceExists(m_options.videoDeviceFolder);
    return available ? captureStatusAuthorized : captureStatusDenied;
}

bool LinuxPermissionPlatform::requestCaptureAccess(CaptureMediaType type) {
    return captureAuthorizationStatus(type) == captureStatusAuthorized;
}

int LinuxPermissionPlatform::checkListenEventAccess() {
    const auto x = X11Connection::open(m_options.displayName);
    if (!x) return listenAccessDenied;
    // Input is read as XInput 2 raw events.
    const char name[] = "XInputExtension";
    xcb_generic_error_t* error = nullptr;
    // The length leaves out the terminating zero: 16 bytes in the array, 15 sent.
    X11Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        x->connection(), xcb_query_extension(x->connection(), sizeof name - 1, name), &error));
    // XCB leaves the error for the caller to free; a null pointer is harmless here.
    std::free(error);
    return reply && reply->present ? listenAccessGranted : listenAccessDenied;
}

bool LinuxPermissionPlatform::requestListenEventAccess() {
    return checkListenEventAccess() == listenAccessGranted;
}

bool LinuxPermissionPlatform::isProcessTrusted() {
    return displayReachable(m_options.displayName);
}

}  // namespace vexelo
