/*
 * Turns one snapshot of the platform's content into the offered displays and windows, the filter
 * for a chosen source and a thumbnail size. The functions keep no state and reach the platform
 * just through the lookups they are given. Windows for the main list must pass `isListable`, while
 * minimised ones go through a shorter test. Both kinds become items in `captureWindowItem`, which
 * reads the title unchecked, so a caller has to test the title first.
 */
#include "Vexelo/Capture/Sources/CaptureSourceRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

namespace vexelo {

namespace {

// Applies to each side of displays and windows alike. The comparisons are strict, so a side of
// exactly 200 passes.
constexpr double minimumSourceSide = 200;
// Taken per side, not by area: on a 1440 × 900 screen a window needs at least 1036.8 × 648.
constexpr double coveredScreenFraction = 0.72;
constexpr double thumbnailMaxWidth = 260;

// Compared whole and with case, unlike the fragment lists below.
constexpr std::array<std::string_view, 5> systemBundleIdentifiers = {
    "com.apple.controlcenter", "com.apple.notificationcenterui", "com.apple.dock",
    "com.apple.WindowManager", "com.apple.loginwindow"};

// Entries must be lower case, since they are sought in a lowercased title. They match anywhere in
// it, so "System Tray" is dropped through "tray"; a short new entry can hide many windows.
constexpr std::array<std::string_view, 15> excludedTitleFragments = {"wallpaper",
                                                                     "backdrop",
                                                                     "backstop",
                                                                     "desktop picture",
                                                                     "desktop",
                                                                     "menu bar",
                                                                     "control center",
                                                                     "notification center",
                                                                     "mission control",
                                                                     "stage manager",
                                                                     "dock",
                                                                     "spotlight",
                                                                     "tray",
                                                                     "green_screen",
                                                                     "matte"};

constexpr std::array<std::string_view, 4> excludedApplicationFragments = {
    "windowserver", "dock", "control center", "notification center"};

// Changes ASCII letters alone, whatever the locale. The bytes of other UTF-8 characters lie
// outside A to Z and pass through unchanged.
std::string lowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

template <std::size_t N>
bool containsAny(const std::string& text, const std::array<std::string_view, N>& fragments) {
    return std::any_of(fragments.begin(), fragments.end(), [&](std::string_view fragment) {
        return text.find(fragment) != std::string::npos;
    });
}

// Compares sizes and ignores positions, so the window need not lie on the screen it is measured
// against. Screens without a number do not count.
bool coversMostOfAScreen(const CaptureSourceRect& frame,
                         const std::vector<ScreenDescription>& screens) {
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenDescription& screen) {
        return screen.number && frame.width >= coveredScreenFraction * screen.frame.width &&
               frame.height >= coveredScreenFraction * screen.frame.height;
    });
}

bool isListable(const ShareableWindow& window, const std::vector<ScreenDescription>& screens,
                const std::string& ownBundleIdentifier, const CaptureWindowLookups& lookups) {
    if (!window.title || window.title->empty()) return false;
    if (window.frame.width < minimumSourceSide || window.frame.height < minimumSourceSide)
        return false;
    // No lookup, or no answer from it, counts as not minimised, so the window stays in the
    // running. The size test comes first and spares small windows the question.
    if (lookups.isWindowMinimized && lookups.isWindowMinimized(window).value_or(false))
        return false;
    const auto& app = window.owningApplication;
    // A window without a known owner skips the application tests and is judged by its title, size
    // and visibility.
    if (app) {
        const auto& bundle = app->bundleIdentifier;
        if (bundle == ownBundleIdentifier ||
            std::find(systemBundleIdentifiers.begin(), systemBundleIdentifiers.end(), bundle) !=
                systemBundleIdentifiers.end())
            return false;
    }
    const std::string title = lowercased(*window.title);
    // "window" must be the whole title: "Window" is dropped, "Window 2" passes this test.
    if (title == "window" || containsAny(title, excludedTitleFragments)) return false;
    if (app && containsAny(lowercased(app->applicationName), excludedApplicationFragments))
        return false;
    // A window that is off screen is kept just when it is large and the window server still has
    // it. The size test comes first, so the server is not asked about smaller ones. A missing
    // lookup drops the window.
    if (window.isOnScreen) return true;
    return coversMostOfAScreen(window.frame, screens) && lookups.windowServerKnows &&
           lookups.windowServerKnows(window.windowID);
}

// The title must be set, as it is dereferenced without a test. Without an owning application the
// name, bundle and process fields keep their defaults.
CaptureSourceItem captureWindowItem(const ShareableWindow& window) {
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(window.windowID);
    item.title = *window.title;
    item.frame = window.frame;
    item.isOnScreen = window.isOnScreen;
    if (const auto& app = window.owningApplication) {
        item.appName = app->applicationName;
        item.appBundleID = app->bundleIdentifier;
        item.owningApplicationPID = app->processID;
    }
    return item;
}

}  // namespace

std::vector<CaptureSourceItem> captureDisplayItems(const ShareableContent& content,
                                                   const std::vector<ScreenDescription>& screens) {
    // Holds pointers into `screens`, which must not change while the map is in use. If two screens
    // share a number, emplace keeps the first.
    std::map<std::uint32_t, const ScreenDescription*> byNumber;
    for (const auto& screen : screens)
        if (screen.number) byNumber.emplace(*screen.number, &screen);
    std::vector<CaptureSourceItem> items;
    int position = 0;
    for (const auto& display : content.displays) {
        ++position;  // a dropped display still uses up its position
        if (display.frame.width < minimumSourceSide || display.frame.height < minimumSourceSide)
            continue;
        CaptureSourceItem item;
        item.id = CaptureSourceType::display(display.displayID);
        const auto screen = byNumber.find(display.displayID);
        if (screen != byNumber.end()) {
            item.frame = screen->second->frame;
            item.title = screen->second->localizedName;
        } else {
            // Without a matching screen just the size is kept and the origin becomes 0, 0. An
            // unmatched third display is titled "Screen 3" even when the second was dropped.
            item.frame = {0, 0, display.frame.width, display.frame.height};
            item.title = "Screen " + std::to_string(position);
        }
        item.isOnScreen = true;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<CaptureSourceItem> captureWindowItems(const ShareableContent& content,
                                                  const std::vector<ScreenDescription>& screens,
                                                  const std::string& ownBundleIdentifier,
                                                  const CaptureWindowLookups& lookups) {
    std::vector<CaptureSourceItem> items;
    for (const auto& window : content.windows)
        if (isListable(window, screens, ownBundleIdentifier, lookups))
            items.push_back(captureWindowItem(window));
    return items;
}

std::vector<CaptureSourceItem> minimizedWindowItems(const ShareableContent& content,
                                                    const std::string& ownBundleIdentifier,
                                                    const CaptureWindowLookups& lookups) {
    std::vector<CaptureSourceItem> items;
    // Without the lookup no window can be shown to be minimised, so the list is empty.
    if (!lookups.isWindowMinimized) return items;
    for (const auto& window : content.windows) {
        if (!window.title || window.title->empty()) continue;
        if (window.owningApplication &&
            window.owningApplication->bundleIdentifier == ownBundleIdentifier)
            continue;
        if (lookups.isWindowMinimized(window).value_or(false))
            items.push_back(captureWindowItem(window));
    }
    return items;
}

std::optional<CaptureContentFilter> captureContentFilter(const ShareableContent& content,
                                                         CaptureSourceType source,
                                                         const std::string& ownBundleIdentifier) {
    CaptureContentFilter filter;
    filter.source = source;
    // The kind of source picks the list to search, since a window and a display may carry the same
    // number. A window filter returns from here with no excluded applications.
    if (source.isWindow()) {
        const auto it = std::find_if(
            content.windows.begin(), content.windows.end(),
            [&](const ShareableWindow& window) { return window.windowID == source.number; });
        if (it == content.windows.end()) return std::nullopt;
        filter.window = *it;
        return filter;
    }
    const auto it = std::find_if(
        content.displays.begin(), content.displays.end(),
        [&](const ShareableDisplay& display) { return display.displayID == source.number; });
    if (it == content.displays.end()) return std::nullopt;
    filter.display = *it;
    // Keeps the application's own windows out of a display's picture, adding each matching entry.
    // An empty identifier would match applications that have none, hence the guard.
    if (!ownBundleIdentifier.empty())
        for (const auto& app : content.applications)
            if (app.bundleIdentifier == ownBundleIdentifier)
                filter.excludedApplications.push_back(app);
    return filter;
}

ThumbnailPixelSize thumbnailPixelSize(const CaptureSourceRect& frame) {
    // Written so that NaN sides end as 1.
    const double w = frame.width >= 1 ? frame.width : 1;
    const double h = frame.height >= 1 ? frame.height : 1;
    // The cap of 1 prevents enlarging: 1040 × 650 gives scale 0.25 and 260 × 162, while 200 × 300
    // stays as it is.
    const double scale = std::min(thumbnailMaxWidth / w, 1.0);
    // Truncates, then clamps: 2600 × 5 scales to a height of 0.5, which ends as 1. An infinite
    // width makes the scale 0 and the product NaN, which ends as 1 too. The upper limit concerns
    // the height, as the scaled width stays near 260 at most.
    const auto side = [](double v) {
        const double truncated = std::trunc(v);
        // Out-of-range sides never reach the integer cast.
        if (!(truncated >= 1)) return 1;
        return truncated > 1e9 ? 1000000000 : int(truncated);
    };
    return {side(w * scale), side(h * scale)};
}

}  // namespace vexelo
