// The readable windows of the target application, and the one at the centre of the window the
// request names.

#include <algorithm>

#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

namespace {

// The element itself and at most eleven ancestors.
constexpr int containingWindowLevels = 12;

// Appends at the end and keeps what is there in place, because list order decides between equal
// scores later on.
void appendUnlessListed(std::vector<WindowHelperElement>& list, WindowHelperElement element) {
    if (std::find(list.begin(), list.end(), element) == list.end()) list.push_back(element);
}

}  // namespace

// The focused and main windows are asked for separately, so an application whose list is empty or
// incomplete can still yield a window.
std::vector<WindowHelperElement> WindowResizeHelperService::applicationWindowElements(
    std::int32_t pid) {
    // Repeats the application lists are kept; only the focused and main windows are not added
    // twice.
    std::vector<WindowHelperElement> windows = m_system.applicationWindows(pid);
    if (const auto focused = m_system.focusedWindow(pid)) appendUnlessListed(windows, *focused);
    if (const auto main = m_system.mainWindow(pid)) appendUnlessListed(windows, *main);
    return windows;
}

// Empty when the frame cannot be read. The candidate search then skips the window, while the
// resize loop goes on with the last frame it knew.
std::optional<WindowResizeRect> WindowResizeHelperService::windowFrame(
    WindowHelperElement element) {
    return m_system.frame(element);
}

// Looks the window up by its window server ID, not through an accessibility element, so it can
// answer when no element has been found.
std::optional<WindowResizeRect> WindowResizeHelperService::cgWindowBounds(std::uint32_t windowID) {
    return m_system.windowServerBounds(windowID);
}

// Climbs from the element to the nearest window, counting the element itself. The fixed number of
// levels also ends the climb if the parents form a loop.
std::optional<WindowHelperElement> WindowResizeHelperService::containingWindow(
    WindowHelperElement element) {
    WindowHelperElement current = element;
    for (int level = 0; level < containingWindowLevels; ++level) {
        if (m_system.isWindow(current)) return current;
        // The last permitted level has been tested, so its parent is not asked for.
        if (level + 1 == containingWindowLevels) break;
        const auto parent = m_system.parent(current);
        // An element of 0 marks the end of the chain just as a missing parent does.
        if (!parent || *parent == 0) return std::nullopt;
        current = *parent;
    }
    return std::nullopt;
}

// Finds a window by hit-testing the screen at the middle of the bounds. Each failure is logged at
// debug level and returns empty instead of throwing, since the application's own list may be
// enough.
std::optional<WindowHelperElement> WindowResizeHelperService::systemWideWindowElement(
    const WindowResizeRequest& request) {
    const auto bounds = cgWindowBounds(request.windowID);
    if (!bounds) {
        logger().debug("No CGWindow bounds available for {}", request.title);
        return std::nullopt;
    }
    // Bounds at x 100 with a width of 800 are probed at x 500.
    const WindowHelperPoint centre{static_cast<float>(bounds->x + bounds->width / 2),
                                   static_cast<float>(bounds->y + bounds->height / 2)};
    const auto hit = m_system.elementAtPosition(centre);
    // Success alone is not enough, as the result may carry no element.
    if (hit.result != windowHelperResult::success || !hit.element) {
        logger().debug("AX element-at-position failed for {} with error {}", request.title,
                       hit.result);
        return std::nullopt;
    }
    const auto window = containingWindow(*hit.element);
    if (!window) {
        logger().debug("Element-at-position found no containing window for {}", request.title);
        return std::nullopt;
    }
    // Another application's window may cover that point, and taking it would resize the wrong
    // program's window. A process ID that cannot be read compares unequal and is refused too.
    if (m_system.processIdentifier(*window) != std::optional<std::int32_t>(request.pid)) {
        logger().debug("Element-at-position resolved pid mismatch for {}", request.title);
        return std::nullopt;
    }
    return window;
}

std::optional<WindowResizeHelperService::WindowCandidate> WindowResizeHelperService::candidate(
    WindowHelperElement element, const WindowResizeRequest& request) {
    // Skips the window on a definite yes; when the state cannot be read, the window stays in the
    // running.
    if (m_system.isMinimized(element) == std::optional<bool>(true)) {
        logger().debug("Skipping minimized AX window while resolving {}", request.title);
        return std::nullopt;
    }
    const auto frame = windowFrame(element);
    if (!frame) {
        logger().debug("Skipping AX window without readable frame while resolving {}",
                       request.title);
        return std::nullopt;
    }
    // A missing title becomes empty, which scores no title points, so such a window has to qualify
    // by its frame.
    return WindowCandidate{element, m_system.title(element).value_or(""), *frame};
}

// Returns at least one candidate or throws NoAccessibleWindows. The two throws differ in their
// debug stage: window-enumeration when no element was found, candidate-geometry when elements were
// found but none was usable.
std::vector<WindowResizeHelperService::WindowCandidate> WindowResizeHelperService::windowCandidates(
    const WindowResizeRequest& request) {
    std::vector<WindowHelperElement> elements = applicationWindowElements(request.pid);
    logger().debug("App-level AX enumeration returned {} raw elements for {}", elements.size(),
                   request.title);
    // Runs even when the application listed windows, and adds its find at the end unless it is
    // listed already.
    if (const auto fallback = systemWideWindowElement(request)) {
        logger().debug("System-wide AX fallback found a window element for {}", request.title);
        appendUnlessListed(elements, *fallback);
    }
    // An empty list here means the hit test failed as well, which is why the text can state
    // rawAX=0 and fallback=miss outright.
    if (elements.empty()) {
        const auto bounds = cgWindowBounds(request.windowID);
        const std::string pid = "pid=" + std::to_string(request.pid);
        const std::string cgBounds = "cgBounds=" + (bounds ? rectDescription(*bounds) : "nil");
        const std::string debug =
            debugText("window-enumeration", {"rawAX=0", pid, cgBounds, "fallback=miss"});
        logger().error("No AX windows found for source {} pid {}. {}", request.title, request.pid,
                       debug);
        throw WindowResizeHelperError(WindowResizeHelperError::NoAccessibleWindows{debug});
    }
    // Keeps the order of the elements, which the stable sort in scored() relies on for ties.
    std::vector<WindowCandidate> candidates;
    for (const auto element : elements)
        if (auto found = candidate(element, request)) candidates.push_back(std::move(*found));
    if (candidates.empty()) {
        const std::string rawAX = "rawAX=" + std::to_string(elements.size());
        const std::string pid = "pid=" + std::to_string(request.pid);
        const std::string debug = debugText("candidate-geometry", {rawAX, "usable=0", pid});
        logger().error("AX windows were present but none exposed usable geometry for {}. {}",
                       request.title, debug);
        throw WindowResizeHelperError(WindowResizeHelperError::NoAccessibleWindows{debug});
    }
    return candidates;
}

}  // namespace vexelo
