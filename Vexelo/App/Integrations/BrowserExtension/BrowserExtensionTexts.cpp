/*
 * Turns a browser, its install availability and its shown name into the words of the install
 * button, its help and the unavailable note, with no state and no lookups of its own.
 */
#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionTexts.h"

namespace vexelo {

// The browser matters only when the kind is unavailable; the other titles follow from the kind
// alone.
std::string browserInstallActionTitle(BrowserTelemetryBrowser browser,
                                      const BrowserInstallAvailability& availability) {
    using Kind = BrowserInstallAvailability::Kind;
    // There is no default case, so a compiler can warn when a new kind lacks a title. The return
    // after the switch covers a value outside the enum.
    switch (availability.kind) {
        case Kind::webStore:
            return "Open Chrome Web Store";
        case Kind::localDevelopment:
            return "Reveal Extension Folder";
        case Kind::safariSettings:
            return "Open Safari Extensions";
        case Kind::unavailable:
            return browser == BrowserTelemetryBrowser::chrome ? "Extension Coming Soon"
                                                              : "Unavailable";
    }
    return {};
}

// shownName is used for Chrome only, where "Chromium" gives "The Chromium extension isn't
// published yet."
std::string browserUnavailableNote(BrowserTelemetryBrowser browser, std::string_view shownName) {
    if (browser != BrowserTelemetryBrowser::chrome)
        return "Safari was not found on this computer. Install or enable Safari to use Vexelo "
               "browser telemetry there.";
    return "The " + std::string(shownName) +
           " extension isn't published yet. It'll be installable right here as soon as it's "
           "live.";
}

std::string browserInstallHelpText(BrowserTelemetryBrowser browser,
                                   const BrowserInstallAvailability& availability,
                                   std::string_view shownName) {
    using Kind = BrowserInstallAvailability::Kind;
    switch (availability.kind) {
        case Kind::webStore:
            return "Open the Vexelo " + std::string(shownName) + " extension listing";
        case Kind::localDevelopment:
            return "Reveal the unpacked extension folder and copy its path for " +
                   std::string(shownName) + " Developer Mode";
        case Kind::safariSettings:
            return "Open Safari Extensions settings to enable Vexelo Browser Telemetry";
        case Kind::unavailable:
            // Shares the note that the manager sets as its status line, so the help and the
            // action's outcome read the same for one name.
            return browserUnavailableNote(browser, shownName);
    }
    return {};
}

}  // namespace vexelo
