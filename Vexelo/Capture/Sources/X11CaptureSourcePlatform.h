#pragma once

// The capture source platform of an X session: RandR monitors as displays and screens, the
// window manager's client list as windows (WM_CLASS as the application's bundle identifier,
// _NET_WM_PID as its process), _NET_WM_STATE_HIDDEN or an iconic WM_STATE as minimised, and
// GetImage grabs as screenshots. Each call opens its own connection, so calls may overlap on
// any threads; a display that cannot be reached lists nothing.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"

namespace vexelo {

class X11CaptureSourcePlatform final : public CaptureSourcePlatform {
public:
    // An empty display name means $DISPLAY.
    X11CaptureSourcePlatform(std::string displayName, std::string ownBundleIdentifier);

    std::optional<ShareableContent> shareableContent() override;
    std::vector<ScreenDescription> screens() override;
    std::optional<bool> isWindowMinimized(const ShareableWindow& window) override;
    bool windowServerKnows(std::uint32_t windowID) override;
    std::optional<QImage> screenshot(const CaptureContentFilter& filter, int width,
                                     int height) override;
    std::string ownBundleIdentifier() override { return m_ownBundleIdentifier; }

private:
    std::string m_displayName;
    std::string m_ownBundleIdentifier;
    // The minimised state of each window as the latest content read found it: a refresh asks
    // for every listed window right after that read, and a connection per window cost a
    // listing of 50 windows about 14 times the queries themselves.
    std::mutex m_mutex;
    std::map<std::uint32_t, bool> m_minimized;
};

}  // namespace vexelo
