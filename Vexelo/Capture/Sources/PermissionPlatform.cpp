#include "Vexelo/Capture/Sources/PermissionPlatform.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

std::string defaultPulseSocket() {
    if (const char* server = std::getenv("PULSE_SERVER")) {
        std::string text = server;
        // Only a local socket is probed; a remote server is not this machine's microphone.
        if (text.rfind("unix:", 0) == 0) return text.substr(5);
        if (!text.empty() && text.front() == '/') return text;
        return {};
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        return std::string(runtime) + "/pulse/native";
    return {};
}

bool displayReachable(const std::string& displayName) {
    const auto x = X11Connection::open(displayName);
    return x && !x->hasError();
}

}  // namespace

bool pulseAudioServerReachable(const std::string& socketPath) {
    const std::string path = socketPath.empty() ? defaultPulseSocket() : socketPath;
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

bool readableVideoDeviceExists(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0) continue;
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
    const bool available = type == CaptureMediaType::audio
                               ? pulseAudioServerReachable(m_options.pulseServerSocket)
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
    X11Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        x->connection(), xcb_query_extension(x->connection(), sizeof name - 1, name), &error));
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
