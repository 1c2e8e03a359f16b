#pragma once

// What the capture source list reads of the platform: the shareable content (displays,
// windows and their applications), the screens, a window's minimised state, and still pictures
// through a content filter. Calls may come from any thread.

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"

namespace vexelo {

struct ShareableApplication {
    std::string bundleIdentifier;
    std::string applicationName;
    std::optional<std::int32_t> processID;

    bool operator==(const ShareableApplication&) const = default;
};

struct ShareableDisplay {
    std::uint32_t displayID = 0;
    // Points, in the screens' coordinates.
    CaptureSourceRect frame;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    std::optional<std::string> title;
    CaptureSourceRect frame;
    bool isOnScreen = false;
    std::optional<ShareableApplication> owningApplication;
};

struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableWindow> windows;
    std::vector<ShareableApplication> applications;
};

struct ScreenDescription {
    // Nothing for a screen the platform gives no number.
    std::optional<std::uint32_t> number;
    CaptureSourceRect frame;
    std::string localizedName;
};

// What a recording or a thumbnail of one source shows: one window alone, or one display without
// the listed applications' windows.
struct CaptureContentFilter {
    CaptureSourceType source;
    std::optional<ShareableDisplay> display;
    std::optional<ShareableWindow> window;
    std::vector<ShareableApplication> excludedApplications;
};

class CaptureSourcePlatform {
public:
    virtual ~CaptureSourcePlatform() = default;
    // Nothing when the content cannot be listed (no access to the screen).
    virtual std::optional<ShareableContent> shareableContent() = 0;
    // The primary screen first.
    virtual std::vector<ScreenDescription> screens() = 0;
    // Nothing when it cannot be told.
    virtual std::optional<bool> isWindowMinimized(const ShareableWindow& window) = 0;
    // Whether the window server still has the window.
    virtual bool windowServerKnows(std::uint32_t windowID) = 0;
    // One picture of the filter's content at the given pixel size; nothing when it fails.
    virtual std::optional<QImage> screenshot(const CaptureContentFilter& filter, int width,
                                             int height) = 0;
    // The application's own bundle identifier; empty when it has none.
    virtual std::string ownBundleIdentifier() = 0;
};

}  // namespace vexelo
