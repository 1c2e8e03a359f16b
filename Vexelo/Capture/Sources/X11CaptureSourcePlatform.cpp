/*
 * Answers capture source queries by opening an X connection, reading monitors or client windows,
 * and converting them to the platform's own types. `shareableContent` does the main listing and,
 * as a by-product, replaces the map of minimised windows that `isWindowMinimized` consults first.
 * That map is the only state that changes after construction, and the mutex guards it. The other
 * queries go to the X server afresh, so they can be called in any order.
 */
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"

#include <algorithm>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11Grab.h"
#include "Vexelo/Platform/X11/X11Screens.h"
#include "Vexelo/Platform/X11/X11WindowList.h"

namespace vexelo {

namespace {

CaptureSourceRect rectOf(int x, int y, int width, int height) {
    return {double(x), double(y), double(width), double(height)};
}

// `processNames` keeps the names read during one listing; an application's windows share one.
std::optional<ShareableApplication> applicationOf(
    const X11ClientWindow& window,
    std::map<std::uint32_t, std::optional<std::string>>& processNames) {
    // With neither a process id nor a class there is nothing to identify an application by. Such a
    // window is still listed, but without an owner, and `isWindowMinimized` then gives no answer
    // for it.
    if (!window.pid && !window.wmClass && !window.wmInstance) return std::nullopt;
    ShareableApplication app;
    app.bundleIdentifier = window.wmClass.value_or(window.wmInstance.value_or(""));
    std::optional<std::string> processName;
    if (window.pid) {
        // The entry is made before the name is read, so a failed read is remembered too and not
        // repeated. Three windows of process 4200 cause one read.
        auto [it, added] = processNames.try_emplace(*window.pid);
        if (added) it->second = x11ProcessName(*window.pid);
        processName = it->second;
    }
    // An unreadable process name falls back to the class, or to the instance when there is no
    // class.
    app.applicationName = processName.value_or(app.bundleIdentifier);
    // Process ids beyond the signed range are not ones this kernel hands out.
    if (window.pid && *window.pid <= 0x7FFFFFFFu) app.processID = std::int32_t(*window.pid);
    return app;
}

// Goes row by row through `scanLine`, which leaves the row stride to Qt. The grabbed pixels are
// packed without gaps: at a width of 640, row 2 starts at pixel 1280.
QImage imageOf(const X11Image& grabbed) {
    QImage image(grabbed.width, grabbed.height, QImage::Format_RGB32);
    for (int row = 0; row < grabbed.height; ++row)
        std::copy_n(grabbed.pixels.data() + std::size_t(row) * grabbed.width, grabbed.width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(row)));
    return image;
}

}  // namespace

X11CaptureSourcePlatform::X11CaptureSourcePlatform(std::string displayName,
                                                   std::string ownBundleIdentifier)
    : m_displayName(std::move(displayName)),
      m_ownBundleIdentifier(std::move(ownBundleIdentifier)) {}

std::optional<ShareableContent> X11CaptureSourcePlatform::shareableContent() {
    const auto x = X11Connection::open(m_displayName);
    if (!x) return std::nullopt;
    const auto monitors = x11Monitors(*x);
    const auto windows = x11ClientWindows(*x);
    // Either query failing gives no content at all rather than half a listing, and the minimised
    // map from the previous listing stays in place.
    if (!monitors || !windows) return std::nullopt;
    ShareableContent content;
    for (const auto& monitor : *monitors)
        content.displays.push_back(
            {monitor.number, rectOf(monitor.x, monitor.y, monitor.width, monitor.height)});
    std::map<std::uint32_t, std::optional<std::string>> processNames;
    std::map<std::uint32_t, bool> minimized;
    for (const auto& client : *windows) {
        // A window whose process has ended is one nobody can record or act on any more.
        if (client.pid && x11ProcessHasEnded(*client.pid)) continue;
        // Windows skipped above get no entry, so a later question about one goes to the X server.
        minimized[client.window] = client.isMinimized;
        ShareableWindow window;
        window.windowID = client.window;
        window.title = client.title;
        window.frame = rectOf(client.x, client.y, client.width, client.height);
        window.isOnScreen = client.isViewable && !client.isMinimized;
        window.owningApplication = applicationOf(client, processNames);
        // Applications are kept once each, in the order their first window appears, by comparing
        // whole values.
        if (window.owningApplication &&
            std::find(content.applications.begin(), content.applications.end(),
                      *window.owningApplication) == content.applications.end())
            content.applications.push_back(*window.owningApplication);
        content.windows.push_back(std::move(window));
    }
    {
        // The map is filled locally and the lock held just for the replacement, so other threads
        // do not wait on X queries. Replacing it whole also drops windows that have since closed.
        const std::lock_guard lock(m_mutex);
        m_minimized = std::move(minimized);
    }
    return content;
}

std::vector<ScreenDescription> X11CaptureSourcePlatform::screens() {
    std::vector<ScreenDescription> screens;
    const auto x = X11Connection::open(m_displayName);
    if (!x) return screens;
    if (const auto monitors = x11Monitors(*x))
        for (const auto& monitor : *monitors)
            screens.push_back({monitor.number,
                               rectOf(monitor.x, monitor.y, monitor.width, monitor.height),
                               monitor.name});
    return screens;
}

std::optional<bool> X11CaptureSourcePlatform::isWindowMinimized(const ShareableWindow& window) {
    if (!window.owningApplication) return std::nullopt;
    {
        // Answers from the latest listing, so a change since then shows only after the next one.
        // The lock is released before any connection is opened.
        const std::lock_guard lock(m_mutex);
        if (const auto it = m_minimized.find(window.windowID); it != m_minimized.end())
            return it->second;
    }
    const auto x = X11Connection::open(m_displayName);
    if (!x) return std::nullopt;
    const auto client = x11ClientWindow(*x, window.windowID);
    if (!client) return std::nullopt;
    return client->isMinimized;
}

bool X11CaptureSourcePlatform::windowServerKnows(std::uint32_t windowID) {
    const auto x = X11Connection::open(m_displayName);
    // An unreachable display gives false, the same as an unknown window.
    return x && x11ClientWindow(*x, windowID).has_value();
}

std::optional<QImage> X11CaptureSourcePlatform::screenshot(const CaptureContentFilter& filter,
                                                           int width, int height) {
    const auto x = X11Connection::open(m_displayName);
    if (!x) return std::nullopt;
    std::optional<X11Image> grabbed;
    // A window takes precedence over a display when the filter has both; with neither, nothing is
    // grabbed and the result is empty.
    if (filter.window) {
        grabbed = x11GrabWindow(*x, filter.window->windowID);
    } else if (filter.display) {
        const auto& frame = filter.display->frame;
        grabbed =
            x11GrabRootArea(*x, int(frame.x), int(frame.y), int(frame.width), int(frame.height));
    }
    // Rejects empty grabs before an image is built, so the scaling below has pixels to work on.
    if (!grabbed || grabbed->width <= 0 || grabbed->height <= 0) return std::nullopt;
    const QImage image = imageOf(*grabbed);
    if (image.width() == width && image.height() == height) return image;
    // Fills the requested size exactly, stretching if the proportions differ: a 1920 by 1080 grab
    // asked for at 1000 by 1000 is squeezed more across than down.
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vexelo
